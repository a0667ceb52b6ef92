/*
 * Lets the user edit the database connection settings, try them, save them, create a database and
 * start a backup. PreShow loads the fields from the configuration file and must run before the
 * dialog is used, since Salva writes back to the file and section it records. Test, Salva and Crea
 * all go through Prova, which builds its parameters from the fields as they stand and opens and
 * closes a connection private to this dialog. Backup hands that same connection to Do_Backup.
 */
#include "core/ui/TFConfigDB.h"

#include <QPointer>

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config/Configurazione.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/util/FileCsvExcel.h"
#include "core/ui/MostraMessaggio.h"
#include "platform/Percorsi.h"

namespace orv {

namespace {

constexpr char TitoloErrore[] = "Connessione al server DB";

// The hourglass for as long as the test runs, also when it leaves early.
class CursoreAttesa {
 public:
  // Qt keeps override cursors on a stack, so each one set needs exactly one restore.
  CursoreAttesa() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~CursoreAttesa() { ripristina(); }
  // Can be called before the end of the scope: attivo_ then stops the destructor from removing a
  // cursor that somebody else has set.
  void ripristina() {
    if (attivo_) QGuiApplication::restoreOverrideCursor();
    attivo_ = false;
  }

 private:
  bool attivo_ = true;
};

}  // namespace

// The connection name contains this object's address in hexadecimal, so two dialogs alive together
// never share a connection.
TFConfigDB::TFConfigDB(QWidget* parent, const QString& cartellaProgramma)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      cartellaProgramma_(cartellaProgramma.isEmpty() ? orv::cartellaProgramma()
                                                     : cartellaProgramma),
      nomeConnessione_(QStringLiteral("TFConfigDB_%1")
                           .arg(reinterpret_cast<quintptr>(this), 0, 16)) {
  setObjectName(QStringLiteral("TFConfigDB"));
  setWindowTitle(QStringLiteral("Configurazione DB"));
  setFixedSize(573, 222);

  auto campo = [this](const char* nome) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(nome));
    return e;
  };
  edUtente_ = campo("EdUtente");
  edPassword_ = campo("EdPassword");
  edPassword_->setEchoMode(QLineEdit::Password);
  edServer_ = campo("EdServer");
  edIstanza_ = campo("EdIstanza");
  edDatabase_ = campo("EdDatabase");

  auto* generale = new QGroupBox(QStringLiteral(" Generale "), this);
  auto* g = new QGridLayout(generale);
  g->addWidget(new QLabel(QStringLiteral("Utente"), generale), 0, 0);
  g->addWidget(edUtente_, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Password"), generale), 0, 2);
  g->addWidget(edPassword_, 0, 3);
  g->addWidget(new QLabel(QStringLiteral("Server"), generale), 1, 0);
  g->addWidget(edServer_, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Nome istanza"), generale), 1, 2);
  g->addWidget(edIstanza_, 1, 3);

  auto* database = new QGroupBox(QStringLiteral(" Database "), this);
  auto* d = new QHBoxLayout(database);
  d->addWidget(new QLabel(QStringLiteral("File di database (*.FDB):"), database));
  d->addWidget(edDatabase_, 1);
  btnAggancia_ = new QToolButton(database);
  btnAggancia_->setObjectName(QStringLiteral("BtnAggancia"));
  btnAggancia_->setText(QStringLiteral("..."));
  btnAggancia_->setToolTip(QStringLiteral("Aggancia archivio"));
  btnCrea_ = new QToolButton(database);
  btnCrea_->setObjectName(QStringLiteral("BtnCrea"));
  btnCrea_->setText(QStringLiteral("+"));
  d->addWidget(btnAggancia_);
  d->addWidget(btnCrea_);

  auto pulsante = [this](const char* nome, const QString& testo) {
    auto* b = new QPushButton(testo, this);
    b->setObjectName(QLatin1String(nome));
    // In a dialog a focused auto-default button takes over Enter. Turning this off keeps Enter on
    // the save button, the one made default below.
    b->setAutoDefault(false);
    return b;
  };
  btnTest_ = pulsante("BtnTest", QStringLiteral("Test"));
  btnSalva_ = pulsante("BtnSalva", QStringLiteral("Salva impostazioni ed esci"));
  btnSalva_->setDefault(true);
  btnEsci_ = pulsante("BtnEsci", QStringLiteral("Esci senza salvare"));
  btnBackup_ = pulsante("BtnBackup", QStringLiteral("Esegui BACKUP dell'archivio"));
  btnBackup_->hide();  // the embedding host shows it

  auto* pulsanti = new QHBoxLayout;
  pulsanti->addWidget(btnTest_);
  pulsanti->addWidget(btnBackup_);
  pulsanti->addStretch(1);
  pulsanti->addWidget(btnSalva_);
  pulsanti->addWidget(btnEsci_);

  auto* v = new QVBoxLayout(this);
  v->addWidget(generale);
  v->addWidget(database);
  v->addStretch(1);
  v->addLayout(pulsanti);

  connect(btnTest_, &QPushButton::clicked, this, &TFConfigDB::Test);
  connect(btnSalva_, &QPushButton::clicked, this, &TFConfigDB::Salva);
  connect(btnEsci_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnBackup_, &QPushButton::clicked, this, &TFConfigDB::Backup);
  connect(btnAggancia_, &QToolButton::clicked, this, &TFConfigDB::Aggancia);
  connect(btnCrea_, &QToolButton::clicked, this, &TFConfigDB::Crea);

  // Registers the connection under its own name without opening it, which leaves the application's
  // default connection untouched.
  QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nomeConnessione_);
}

TFConfigDB::~TFConfigDB() {
  {
    // The inner block matters: this handle must be gone before removeDatabase, or Qt warns that
    // the connection is still in use. The false argument stops the lookup from opening it.
    QSqlDatabase c = QSqlDatabase::database(nomeConnessione_, false);
    if (c.isOpen()) c.close();
  }
  QSqlDatabase::removeDatabase(nomeConnessione_);
}

// Returns a handle to the shared connection, not a separate one, and does not open it.
QSqlDatabase TFConfigDB::connessioneTest() const {
  return QSqlDatabase::database(nomeConnessione_, false);
}

int TFConfigDB::messaggio(const QString& testo, int tipo, const QString& titolo) {
  return MostraMessaggio(testo, tipo, QStringLiteral("Ok"), this, titolo);
}

// Fills the fields, then tries the connection with them, so the order inside matters. The
// parameters kept in members are what Salva later uses to write the file.
void TFConfigDB::PreShow(bool embedded, const QString& fileConfigurazione, const QString& sezione,
                         const QString& fileDefault, const QString& nomeDriver) {
  embedded_ = embedded;
  fileConfigurazione_ = fileConfigurazione;
  sezione_ = sezione;
  fileDefault_ = fileDefault;
  nomeDriver_ = nomeDriver;

  // Looks in the given section, then in Generale, then takes the fixed value, treating an empty
  // value as missing. With no Server in either section the field shows 127.0.0.1.
  auto leggi = [&](const char* chiave, const QString& fisso) {
    const QString v = IniLeggiValore(fileConfigurazione, sezione, chiave, QString());
    if (!v.isEmpty()) return v;
    return IniLeggiValore(fileConfigurazione, cfg::Generale, chiave, fisso);
  };
  // The effective Protocol, as the connection routine applies Generale's: an embedded section
  // is tested and saved as embedded.
  protocollo_ = leggi(cfg::Protocol, QString());
  if (protocollo_.isEmpty()) protocollo_ = QStringLiteral("TCPIP");
  edUtente_->setText(leggi(cfg::UserName, cfg::UtenteAmministratore));
  edPassword_->setText(leggi(cfg::Password, cfg::PasswordAmministratore));
  edServer_->setText(leggi(cfg::Server, QStringLiteral("127.0.0.1")));
  QString istanza = leggi(cfg::InstanceName, QStringLiteral("DefaultInstance"));
  // A name made of spaces passes the check for empty values, so it needs this second one.
  if (istanza.trimmed().isEmpty()) istanza = QStringLiteral("DefaultInstance");
  edIstanza_->setText(istanza);
  // The database path is read from its own section alone, without falling back on Generale. When
  // empty, the default file name is resolved against the program folder; QDir leaves an absolute
  // one as it is.
  const QString db = IniLeggiValore(fileConfigurazione, sezione, cfg::Database, QString());
  edDatabase_->setText(db.isEmpty() ? QDir(cartellaProgramma_).filePath(fileDefault) : db);

  // A silent attempt: opening the window shows no error, and saving stays disabled until a
  // connection works.
  btnSalva_->setEnabled(Prova(true, false));

  if (embedded) {
    btnEsci_->hide();
    btnSalva_->setText(QStringLiteral("Salva impostazioni"));
    // Qt::Widget drops the dialog's window nature so that it can sit inside a host. The limits set
    // by setFixedSize in the constructor must then be lifted, or the width could not follow the
    // host.
    setWindowFlags(Qt::Widget);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setFixedHeight(215);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    btnSalva_->setText(QStringLiteral("Salva impostazioni ed esci"));
  }
}

// An embedded protocol is kept as it was read; anything else is used and saved as TCPIP.
QString TFConfigDB::protocolloFinestra() const {
  return ProtocolloEmbedded(protocollo_) ? protocollo_ : QStringLiteral("TCPIP");
}

// Reads the fields at the moment of the call, so edits not yet saved are what gets tested. The
// creation key is added on request alone, which keeps an ordinary test from asking for a new
// database.
ParametriDb TFConfigDB::parametriFinestra(bool crea) const {
  ParametriDb p;
  p.imposta(cfg::UserName, edUtente_->text());
  p.imposta(cfg::Password, edPassword_->text());
  p.imposta(cfg::Server, edServer_->text());
  p.imposta(cfg::InstanceName, edIstanza_->text());
  p.imposta(cfg::Protocol, protocolloFinestra());
  p.imposta(cfg::DriverID, QStringLiteral("IB"));
  p.imposta(cfg::Database, edDatabase_->text());
  if (crea) p.imposta(chiavidb::CreateDatabase, QStringLiteral("True"));
  return p;
}

// Answers whether the connection ended up open, and closes it again in either case. With
// silenzioso the failure is reported through the result alone.
bool TFConfigDB::Prova(bool silenzioso, bool crea) {
  CursoreAttesa cursore;
  QSqlDatabase c = connessioneTest();
  DestinazioneDb d = DestinazioneDa(parametriFinestra(crea));
  const FbEsito e = ApriConnessione(c, d);
  if (!e.ok && !silenzioso) {
    // The hourglass goes before the message, which would otherwise wait for a click under a busy
    // cursor.
    cursore.ripristina();
    switch (e.tipo) {
      case FbEsito::Tipo::Login:
        messaggio(QStringLiteral("Nome utente o password non corretti"), TMErrore, TitoloErrore);
        break;
      case FbEsito::Tipo::Rete:
        messaggio(QStringLiteral("Il server database non risponde\rContattare l'amministratore "
                                 "di sistema."),
                  TMErrore, TitoloErrore);
        break;
      default:
        // Any other failure gets a second attempt without creation, and the message appears only
        // if that fails too. When it succeeds the connection is open and Prova answers true.
        d.creaDatabase = false;
        if (!ApriConnessione(c, d).ok)
          messaggio(QStringLiteral("Errore generico di configurazione.\rVerificare che il "
                                   "percorso ") +
                        edDatabase_->text() + QStringLiteral(" sia corretto."),
                    TMErrore, TitoloErrore);
    }
  }
  cursore.ripristina();
  // Read before close(), after which it would be false. It is the connection's state that counts,
  // not the first outcome in e, since the second attempt may have opened it.
  const bool aperta = c.isOpen();
  c.close();
  return aperta;
}

// On failure the user can see two messages, the specific cause from Prova and then the general one
// here.
void TFConfigDB::Test() {
  const bool ok = Prova(false, false);
  btnSalva_->setEnabled(ok);
  if (ok)
    messaggio(QStringLiteral("Connessione stabilita con successo."), TMInformazione);
  else
    messaggio(QStringLiteral("Impossibile stabilire connessione con il server."), TMErrore);
  // isHidden() tells whether the button itself was hidden; isVisible() would also be false
  // whenever the window around it is not shown.
  if (!btnBackup_->isHidden()) btnBackup_->setEnabled(ok);
}

void TFConfigDB::Salva() {
  // Tests again because the fields may have changed since the button was enabled. On failure
  // nothing is written and the dialog stays open.
  if (!Prova(true, false)) return;
  // The values are matched by position and are all text, so swapping two would compile and save
  // them under the wrong keys.
  const ParametriConnessione valori{edUtente_->text(),  edPassword_->text(),
                                    protocolloFinestra(), edServer_->text(),
                                    edIstanza_->text(), nomeDriver_,
                                    edDatabase_->text()};
  // Closing as if saved when the file could not be written would lose the user's settings.
  if (!IniScriviParametriConnessione(fileConfigurazione_, sezione_, valori)) {
    messaggio(QStringLiteral("Impossibile scrivere il file di configurazione: ") +
                  fileConfigurazione_,
              TMErrore);
    return;
  }
  // An embedded panel stays in place after saving; only the stand-alone dialog closes.
  if (!embedded_) accept();
}

void TFConfigDB::Aggancia() {
  const QString scelto =
      ScegliFileOrigine(QDir(cartellaProgramma_).filePath(CartellaArchivio), fileDefault_,
                        QStringLiteral("Aggancia archivio"), QStringLiteral("*.FDB"),
                        QStringLiteral("Firebird SQL DB"), true, this);
  // An empty choice keeps the current path. The new one is not tried here: Test or Salva does
  // that.
  if (!scelto.isEmpty()) edDatabase_->setText(scelto);
}

// Prova closes the connection it opened, and the configuration file is not touched, so using the
// database still takes a separate save.
void TFConfigDB::Crea() {
  if (Prova(false, true))
    messaggio(QStringLiteral("Database creato con successo."), TMInformazione);
  else
    messaggio(QStringLiteral("Operazione NON riuscita."), TMErrore);
}

void TFConfigDB::Backup() { Do_Backup(connessioneTest()); }

bool TFConfigDB::Do_Backup(const QSqlDatabase& connessione) {
  // The lambda limits the hourglass to the backup itself: the cursor is restored as it returns,
  // before the message opens.
  const bool ok = [&] {
    CursoreAttesa cursore;
    return BackupDatabase(connessione).ok;
  }();
  messaggio(ok ? QStringLiteral("Backup completato con successo.")
               : QStringLiteral("Backup fallito."),
            TMInformazione);
  return ok;
}

void MostraImpostazioniConnessione(const QString& cartellaProgramma,
                                   const QString& fileConfigurazione, const QString& sezione,
                                   const QString& fileDefault) {
  // The dialog has no parent, and with WA_DeleteOnClose it may already be gone when exec()
  // returns. The guarded pointer then reads null and the final deleteLater() is skipped.
  QPointer<TFConfigDB> f = new TFConfigDB(nullptr, cartellaProgramma);
  f->setAttribute(Qt::WA_DeleteOnClose);
  f->PreShow(false, fileConfigurazione, sezione, fileDefault, QStringLiteral("IB"));
  f->exec();
  if (f) f->deleteLater();
}

}  // namespace orv
