/*
 * Lets the user enter and test the connection to the accounting database, and decides at startup
 * whether that window is needed at all. ConfigDB_OK first tries the stored settings silently and
 * shows the window only if they fail or the file is missing. The fields are copied into config_
 * before each test made from the window, and the result is kept in config_.TestOk, where 0 means
 * passed. That value governs both whether the window may close and whether the settings are saved.
 */
#include "accounting/ui/TFConfigDB.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "accounting/core/StrutturaLudrafin.h"
#include "accounting/ui/UtilFinestre.h"
#include "core/config/Configurazione.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"

namespace orv::contabilita {

TFConfigDB::TFConfigDB(const QString& cartellaProgramma, const QString& fileConf, QWidget* parent)
    : QDialog(parent, Qt::Tool),
      config_(cartellaProgramma, fileConf),
      database_(new QLineEdit(this)),
      sfoglia_(new QToolButton(this)),
      utente_(new QLineEdit(this)),
      password_(new QLineEdit(this)),
      server_(new QLineEdit(this)),
      istanza_(new QLineEdit(this)),
      test_(new QPushButton("Test", this)),
      conferma_(new QPushButton("Conferma", this)),
      annulla_(new QPushButton("Annulla", this)) {
  setObjectName("TFConfigDB");
  setWindowTitle("Configurazione DB");
  // The default way of asking and telling; it is a pointer so that a caller can put another one in
  // its place before a test runs.
  interazione = &finestre_;

  auto* gruppoDb = new QGroupBox(" Database ", this);
  auto* rigaDb = new QHBoxLayout;
  rigaDb->addWidget(database_);
  sfoglia_->setText("...");
  rigaDb->addWidget(sfoglia_);
  auto* formDb = new QFormLayout(gruppoDb);
  formDb->addRow("Database LUDRAFIN", rigaDb);

  auto* gruppoGen = new QGroupBox(" Generale ", this);
  auto* formGen = new QFormLayout(gruppoGen);
  password_->setEchoMode(QLineEdit::Password);
  formGen->addRow("Utente", utente_);
  formGen->addRow("Password", password_);
  formGen->addRow("Server", server_);
  formGen->addRow("Nome istanza", istanza_);
  auto* nota = new QLabel("Se non sapete cosa fate lasciate le impostazioni predefinite. "
                          "Altrimenti contattate l'assistenza.", this);
  nota->setWordWrap(true);
  formGen->addRow(nota);

  auto* pulsanti = new QHBoxLayout;
  pulsanti->addWidget(test_);
  pulsanti->addStretch();
  pulsanti->addWidget(conferma_);
  pulsanti->addWidget(annulla_);
  conferma_->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gruppoDb);
  layout->addWidget(gruppoGen);
  layout->addLayout(pulsanti);

  connect(sfoglia_, &QToolButton::clicked, this, [this] {
    const QString f = QFileDialog::getOpenFileName(this, "File database LUDRAFIN",
                                                   config_.cartellaProgramma());
    // An empty name means that the file choice was cancelled, and the path already entered is
    // kept.
    if (!f.isEmpty()) database_->setText(f);
  });
  connect(test_, &QPushButton::clicked, this, [this] { Test(); });
  connect(conferma_, &QPushButton::clicked, this, [this] {
    // Runs the test only if none has passed yet. accept() can be called in either case, because it
    // ends in done(), which refuses to close while TestOk is not 0.
    if (config_.TestOk != 0) Test();
    accept();
  });
  connect(annulla_, &QPushButton::clicked, this, [this] {
    // Must be set before reject(), which goes through done() and would otherwise be refused after
    // a failed test.
    canClose_ = true;
    reject();
  });
  configACampi();
}

void TFConfigDB::configACampi() {
  database_->setText(config_.Database);
  utente_->setText(config_.Utente);
  password_->setText(config_.Password);
  server_->setText(config_.Server);
  istanza_->setText(config_.NomeIstanza);
}

void TFConfigDB::campiAConfig() {
  config_.Database = database_->text();
  config_.Utente = utente_->text();
  config_.Password = password_->text();
  config_.Server = server_->text();
  // A blank instance name is stored as "DefaultInstance"; the field on the screen stays blank.
  config_.NomeIstanza = istanza_->text().isEmpty() ? QStringLiteral("DefaultInstance") : istanza_->text();
}

bool TFConfigDB::GoTestGui() {
  // Copied first, so the test runs on what is typed now and not on the settings loaded at the
  // start.
  campiAConfig();
  config_.TestOk = config_.GoTest(true, *interazione);
  return config_.TestOk == 0;
}

void TFConfigDB::Test() {
  if (GoTestGui())
    interazione->Messaggio(QStringLiteral("Connessione ai database riuscita."), TMAvviso,
                           QStringLiteral("OK"));
}

// accept(), reject(), Escape and the window's close button all arrive here, so this single
// condition holds the window open for each of them.
void TFConfigDB::done(int r) {
  // Only a passed test or "Annulla" lets the window go.
  if (canClose_ || config_.TestOk == 0) QDialog::done(r);
}

void TFConfigDB::showEvent(QShowEvent* event) {
  // Comes before the move, since the position is computed from the final height.
  Util::AdattaAltezzaForm(this);
  if (QScreen* s = screen()) {
    const QRect g = s->geometry();
    // Centred across, but placed in the upper half: on a screen 1080 high, a window of 400 goes to
    // (540 - 400) / 2 = 70. One of 700 would give -80, and max() keeps its title bar on the
    // screen.
    move((g.width() - width()) / 2, std::max(0, (g.height() / 2 - height()) / 2));
  }
  QDialog::showEvent(event);
}

// Returns 0 when the connection works, otherwise the TestOk value left by the window. If mostra is
// given, it is called in place of exec(), so the caller runs the window itself.
int ConfigDB_OK(const QString& cartellaProgramma, const std::function<void(TFConfigDB&)>& mostra) {
  const QString file = trovaFile(cartellaProgramma, cfg::FileConfigurazione);
  TFConfigDB finestra(cartellaProgramma, file);
  ConfigDB& config = finestra.config();
  // A one-desk start before any other program made the accounting database: it is made here,
  // as the main program makes its own.
  QString errore;
  // The order of the conditions matters: creation is attempted only if the settings file exists
  // and EmbeddedSenzaFile() holds. A failure is kept in Motivo, which the warning below can show.
  if (QFileInfo::exists(file) && config.EmbeddedSenzaFile() &&
      !StrutturaLudrafin::CreaDatabase(config.Database, config.Utente, config.Password, &errore))
    config.Motivo = errore;
  int risultato;
  // The silent test accepts a result of 0 or more, whereas the window accepts only 0; TestOk is
  // therefore set to 0 here, so that the save at the end takes place.
  if (QFileInfo::exists(file) && config.GoTest(false, *finestra.interazione) >= 0) {
    config.TestOk = 0;
    risultato = 0;
  } else {
    // The window comes only after a real failure, and says why first.
    if (QFileInfo::exists(file) && !config.Motivo.isEmpty())
      InterazioneAttiva().Avviso(QStringLiteral("Impossibile aprire il database LUDRAFIN.\r") +
                                 config.Motivo);
    if (mostra)
      mostra(finestra);
    else
      finestra.exec();
    risultato = finestra.TestOk();
  }
  // Covers both paths: settings are written after the silent test or after one passed in the
  // window, and not while the last result is a failure.
  if (finestra.TestOk() == 0) config.SalvaImpostazioni();
  return risultato;
}

}  // namespace orv::contabilita
