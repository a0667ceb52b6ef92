/*
 * Builds and runs the settings dialog, whose five pages save in different ways. The company and
 * outgoing mail pages edit one record held by azienda_, and keep their changes until Salva or
 * Annulla. The operating options are loaded on entering their page and written on leaving it or
 * closing. The archive page embeds four connection windows, and a skin is applied and stored as
 * soon as it is clicked. The pages are built once in the constructor; showEvent then opens the
 * record and fills the boxes, with caricando_ telling that filling apart from the user's edits.
 */
#include "core/ui/TWParametri.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/config/Connessioni.h"
#include "core/datamodule/TDM_RK.h"
#include "core/datamodule/TabelleFPA.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TFConfigDB.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv {

// One row of a company page: its label and the fields it holds side by side.
struct RigaPagina {
  const char* etichetta;
  // The field name also decides which widget creaPaginaAzienda makes; a name it does not know gets
  // a plain text box.
  QStringList campi;
};
// A titled group becomes a framed box, and the groups stand on the page in list order.
struct GruppoPagina {
  const char* titolo;  // nullptr: rows without a frame
  QList<RigaPagina> righe;
};

namespace {

// Layout of the company page as data. The row of REA_SU and REA_LIQ has an empty label because its
// check boxes carry their own text.
const QList<GruppoPagina>& gruppiPagina0() {
  static const QList<GruppoPagina> g{
      {nullptr,
       {{"CODICE AZIENDA", {"CODDITTA"}},
        {"RAGIONE SOCIALE", {"RAGSOC"}},
        {"TITOLO/NOME/COGNOME", {"TITOLO", "NOME", "COGNOME"}},
        {"INDIRIZZO", {"INDIRIZZO"}},
        {"CAP/CITTA'/PROV.", {"CAP", "CITTA", "PROV"}},
        {"SIGLA NAZ./PART.IVA/C.FISC.", {"NAZIONE", "PIVA", "CFISC"}},
        {"TEL./FAX/E-MAIL", {"TELEF", "FAX", "EMAIL"}},
        {"CODICE IVA (SE FISSO)", {"ESENZIONEIVA"}},
        {"COD. SIA (x RI.BA)", {"CODSIA"}},
        {"PEC", {"PEC"}}}},
      {"ISCRIZIONE ALBO PROFESSIONALE",
       {{"DENOMINAZIONE", {"ALBO_DENOM"}},
        {"NR. ISCR.", {"ALBO_ISCR"}},
        {"DATA ISCR. (AAAA-MM-GG)", {"ALBO_DATA"}},
        {"PROV.", {"ALBO_PROV"}}}},
      {"ISCRIZIONE REGISTRO IMPRESE (REA)",
       {{"UFFICIO", {"REA_UFF"}},
        {"NUMERO REA", {"REA_NUM"}},
        {"CAP. SOC.", {"REA_CAPSOC"}},
        {"", {"REA_SU", "REA_LIQ"}}}},
      {"FATTURAZIONE ELETTRONICA",
       {{"PROGR. INVIO", {"FPA_PROGR"}},
        {"Codice UNIVOCO", {"FPA_CODUNIVOCO"}},
        {"URL INTERMEDIARIO", {"FPA_URL"}},
        {"UTENTE", {"FPA_UTENTE"}},
        {"PASSWORD", {"FPA_PWD"}},
        {"REGIME FISCALE", {"ALBO_REGFISC"}}}}};
  return g;
}

// These fields belong to the same record as those of the company page, so one Salva covers both
// pages.
const QList<GruppoPagina>& gruppiPagina2() {
  static const QList<GruppoPagina> g{
      {nullptr,
       {{"CASELLA DI POSTA", {"EMAILINVIO"}},
        {"NOME DEL SERVER", {"HOSTSMTP"}},
        {"PORTA SMTP", {"PORTASMTP"}},
        {"SICUREZZA CONNESSIONE", {"SICUREZZASMTP"}},
        {"METODO DI AUT.", {"METODOSMTP"}},
        {"NOME UTENTE", {"USERINVIO"}},
        {"PASSWORD", {"PWDINVIO"}},
        {"MESSAGGIO", {"MSGINVIO"}}}}};
  return g;
}

// The check boxes of the companies register store the e-invoice codes, not S/N.
struct SpuntaCodificata {
  const char* campo;
  const char* testo;
  // Value stored when the box is ticked; `no` is the one stored when it is not. REA_SU, for
  // example, becomes "SU" or "SM".
  const char* si;
  const char* no;
};
constexpr SpuntaCodificata SpunteRea[] = {{"REA_SU", "SOCIO UNICO", "SU", "SM"},
                                         {"REA_LIQ", "IN LIQUIDAZIONE", "LS", "LN"}};

// The pointer goes into a static array, so the lambdas of creaPaginaAzienda may keep it. Null
// means the field is not such a check box.
const SpuntaCodificata* spuntaRea(const QString& campo) {
  for (const SpuntaCodificata& s : SpunteRea)
    if (campo == QLatin1String(s.campo)) return &s;
  return nullptr;
}

}  // namespace

TWParametri::TWParametri(TDM_RK& dm, QWidget* parent)
    : QDialog(parent),
      dm_(dm),
      funzionamento_(dm.FILE_CONFIGURAZIONE, dm.Cartella_Temporanea_Locale, dm.Cartella_Programma),
      azienda_(std::make_unique<ParametriAzienda>(dm)) {
  setWindowTitle(QStringLiteral("Parametri di configurazione"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* l = new QVBoxLayout(this);
  pagine_ = new QTabWidget(this);
  l->addWidget(pagine_);
  const QStringList titoli{"PARAMETRI AZIENDA", "PARAMETRI DI FUNZIONAMENTO",
                           "CONFIGURAZIONE POSTA IN USCITA", "CONFIGURAZIONE ARCHIVI", "ASPETTO"};
  // The content widgets in tab order: p[i] is the page at index i, which the code below and
  // paginaCambiata count on.
  QList<QWidget*> p;
  for (const QString& t : titoli) {
    auto* w = new QWidget;
    p << w;
    auto* s = new QScrollArea;
    s->setWidget(w);
    s->setWidgetResizable(true);
    pagine_->addTab(s, t);
  }
  // Must run before the password connections below, since these two calls create pwdFPA_ and
  // pwdPosta_.
  creaPaginaAzienda(p[0], gruppiPagina0());
  creaPaginaAzienda(p[2], gruppiPagina2());
  // Typing a password only marks the record as modified. The text stays in its box and reaches
  // azienda_ in Salva.
  for (QLineEdit* pwd : {pwdFPA_, pwdPosta_})
    connect(pwd, &QLineEdit::textEdited, this, [this] {
      if (caricando_) return;
      azienda_->Modifica();
      aggiornaPulsanti();
    });

  // Page 1: the options of CFGDB.txt, each under its control's name.
  auto* f1 = new QFormLayout(p[1]);
  for (const OpzioneConfigurazione& o : OpzioniConfigurazione()) {
    const QString nome = QString::fromLatin1(o.controllo);
    QWidget* w = nullptr;
    QWidget* riga = nullptr;
    switch (o.tipo) {
      case OpzioneConfigurazione::Spunta:
        w = new QCheckBox(QString::fromUtf8(o.etichetta), p[1]);
        break;
      case OpzioneConfigurazione::Scelta: {
        auto* c = new QComboBox(p[1]);
        c->addItems(ScelteFiltroPeriodo());
        w = c;
        break;
      }
      default: {
        auto* e = new QLineEdit(p[1]);
        w = e;
        // True makes the "..." button choose a folder. EdNoteCantiere gets the button too, but
        // chooses a file.
        const bool cartella = o.tipo == OpzioneConfigurazione::Cartella ||
                              o.tipo == OpzioneConfigurazione::CartellaGriglie ||
                              nome == QLatin1String("EdDestinazioneXML");
        if (cartella || nome == QLatin1String("EdNoteCantiere")) {
          riga = new QWidget(p[1]);
          auto* h = new QHBoxLayout(riga);
          h->setContentsMargins(0, 0, 0, 0);
          h->addWidget(e);
          auto* b = new QToolButton(riga);
          b->setText(QStringLiteral("..."));
          h->addWidget(b);
          connect(b, &QToolButton::clicked, this, [this, e, cartella] {
            const QString scelto =
                cartella ? QFileDialog::getExistingDirectory(this, QString(), e->text())
                         : QFileDialog::getOpenFileName(this, QString(), e->text());
            // A cancelled chooser returns an empty string, which must not wipe the path already
            // there.
            if (!scelto.isEmpty()) e->setText(scelto);
          });
        }
        break;
      }
    }
    w->setObjectName(nome);
    // The control's name is the key by which loading and saving find the widget again.
    controlli_.insert(nome, w);
    // With a chooser button the visible unit is the container; hiding only the edit would leave
    // the button on the page.
    QWidget* mostrato = riga ? riga : w;
    if (o.tipo == OpzioneConfigurazione::Spunta)
      f1->addRow(mostrato);
    else
      f1->addRow(QString::fromUtf8(o.etichetta), mostrato);
    // A hidden option keeps its widget, because loading and saving go through all options and
    // carry its value in it.
    if (!o.mostrato) {
      mostrato->setVisible(false);
      if (QWidget* label = f1->labelForField(mostrato)) label->setVisible(false);
    }
  }
  memoAssociazioni_ = new QPlainTextEdit(p[1]);
  memoAssociazioni_->setObjectName(QStringLiteral("MemoAssociazioni"));
  memoAssociazioni_->setReadOnly(true);
  f1->addRow(QStringLiteral("ASSOCIAZIONE  DOCUMENTI IN TRASCINAMENTO:"), memoAssociazioni_);
  memoAssociazioni_->setVisible(false);
  if (QWidget* label = f1->labelForField(memoAssociazioni_)) label->setVisible(false);

  // Page 3: four embedded connection windows.
  auto* archivi = new QTabWidget(p[3]);
  auto* l3 = new QVBoxLayout(p[3]);
  l3->addWidget(archivi);
  // One row for each connection window. The loop further down pairs db[i] with connessioni_[i], so
  // both must keep the same order.
  const struct { const char* titolo; const char* sezione; const char* file; } db[] = {
      {"PRINCIPALE", "Archivio", "OVRK.FDB"},
      {"LISTINI", "Listini", "PEXORAL.FDB"},
      {"CONTABILITA'", "Ludrafin", "LUDRAFIN.FDB"},
      {"IMPORTATORE DOC. DEI GROSSISTI", "Documenti_Importati", "IMPORTATI.FDB"}};
  int n = 1;
  for (const auto& d : db) {
    auto* c = new TFConfigDB(nullptr, dm.Cartella_Programma);
    c->setObjectName(QStringLiteral("WConf%1").arg(n++));
    // Plain widget flags turn the window into an ordinary child; the tab widget then takes it over
    // as its parent.
    c->setWindowFlags(Qt::Widget);
    archivi->addTab(c, QString::fromUtf8(d.titolo));
    connessioni_ << c;
  }
  auto* l1 = new QLabel(p[3]);
  l1->setObjectName(QStringLiteral("L1"));
  l1->setText(QStringLiteral("Utente: (") + qEnvironmentVariable("USER").toUpper() +
              QStringLiteral(" da ") + PrimoIndirizzoIp() + u')');
  l3->addWidget(l1);
  for (int i = 0; i < connessioni_.size(); ++i) {
    // Kept as properties on each window, from which showEvent reads them back for PreShow.
    connessioni_[i]->setProperty("orvSezione", QString::fromUtf8(db[i].sezione));
    connessioni_[i]->setProperty("orvFile", QString::fromUtf8(db[i].file));
  }

  // Page 4: the skins.
  auto* l4 = new QVBoxLayout(p[4]);
  gruppoStile_ = new QButtonGroup(this);
  for (int i = 0; i < TDMSkin::NumeroSkin; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(TDMSkin::skin(i).nome), p[4]);
    // The button's id is the skin's index, which ScegliSkin receives and paginaCambiata looks up.
    gruppoStile_->addButton(r, i);
    l4->addWidget(r);
  }
  connect(gruppoStile_, &QButtonGroup::idClicked, this, &TWParametri::ScegliSkin);

  auto* barra = new QHBoxLayout;
  bAnnulla_ = new QPushButton(QStringLiteral("Annulla"), this);
  bAnnulla_->setObjectName(QStringLiteral("BAnnulla"));
  bAnnulla_->setToolTip(QStringLiteral("Annulla"));
  bSalva_ = new QPushButton(QStringLiteral("Salva"), this);
  bSalva_->setObjectName(QStringLiteral("BSalva"));
  bSalva_->setToolTip(QStringLiteral("Salva"));
  barra->addStretch();
  barra->addWidget(bAnnulla_);
  barra->addWidget(bSalva_);
  l->addLayout(barra);
  connect(bSalva_, &QPushButton::clicked, this, [this] { Salva(); });
  connect(bAnnulla_, &QPushButton::clicked, this, &TWParametri::Annulla);
  // Connected after the tabs have been added, as adding the first one already emits
  // currentChanged.
  connect(pagine_, &QTabWidget::currentChanged, this, &TWParametri::paginaCambiata);
  if (dm.skin()) dm.skin()->SettaGrafica(this, 0, true);
  aggiornaPulsanti();
  resize(900, 650);
}

TWParametri::~TWParametri() = default;

// Turns the layout data into widgets. Except for the passwords, each field gets a connection that
// writes the user's change to the record and an entry in caricatori_ that puts the record's value
// back into the widget.
void TWParametri::creaPaginaAzienda(QWidget* pagina, const QList<GruppoPagina>& gruppi) {
  auto* v = new QVBoxLayout(pagina);
  // The common path of a user's change. It does nothing while caricaCampi fills the boxes,
  // otherwise opening the dialog would already mark the record as modified. The lambdas below keep
  // a copy, as this one ends with the method.
  const auto modificato = [this](const QString& campo, const QVariant& valore) {
    if (caricando_) return;
    azienda_->Modifica();
    azienda_->QParametri().SetValue(campo, valore);
    aggiornaPulsanti();
  };
  for (const GruppoPagina& g : gruppi) {
    QWidget* contenitore = g.titolo ? new QGroupBox(QString::fromUtf8(g.titolo), pagina)
                                    : new QWidget(pagina);
    auto* f = new QFormLayout(contenitore);
    for (const RigaPagina& r : g.righe) {
      auto* riga = new QHBoxLayout;
      for (const QString& c : r.campi) {
        QWidget* w = nullptr;
        // Passwords get no loader, so a stored one is not put into the box; caricaCampi only hints
        // at it with a placeholder.
        if (c == QLatin1String("FPA_PWD") || c == QLatin1String("PWDINVIO")) {
          auto* e = new QLineEdit(contenitore);
          e->setEchoMode(QLineEdit::Password);
          (c == QLatin1String("FPA_PWD") ? pwdFPA_ : pwdPosta_) = e;
          w = e;
        } else if (const SpuntaCodificata* s = spuntaRea(c)) {
          auto* b = new QCheckBox(QString::fromUtf8(s->testo), contenitore);
          // toggled also fires on setChecked, so loading passes through here and is stopped by
          // caricando_.
          connect(b, &QCheckBox::toggled, this, [modificato, c, s](bool si) {
            modificato(c, QString::fromLatin1(si ? s->si : s->no));
          });
          // Just the `si` code ticks the box; an empty or unknown value leaves it clear.
          caricatori_.insert(c, [b, s](const QVariant& v) {
            b->setChecked(v.toString().trimmed() == QLatin1String(s->si));
          });
          w = b;
        } else if (c == QLatin1String("ALBO_REGFISC") || c == QLatin1String("SICUREZZASMTP")) {
          auto* b = new QComboBox(contenitore);
          // Text and data are the same here, while the items of ALBO_REGFISC are filled in by
          // caricaCampi.
          if (c == QLatin1String("SICUREZZASMTP"))
            for (const char* t : {"nessuna", "STARTTLS", "SSL/TLS"}) b->addItem(t, t);
          connect(b, &QComboBox::activated, this, [modificato, c, b] {
            modificato(c, b->currentData());
          });
          // A value that is not among the items gives index -1, which leaves the box without a
          // selection.
          caricatori_.insert(c, [b](const QVariant& v) {
            b->setCurrentIndex(b->findData(v.toString().trimmed()));
          });
          if (c == QLatin1String("ALBO_REGFISC")) regimeFiscale_ = b;
          w = b;
        } else if (c == QLatin1String("MSGINVIO")) {
          auto* e = new QPlainTextEdit(contenitore);
          // textChanged fires on setPlainText as well, so this too relies on the caricando_ guard.
          connect(e, &QPlainTextEdit::textChanged, this,
                  [modificato, c, e] { modificato(c, e->toPlainText()); });
          caricatori_.insert(c, [e](const QVariant& v) { e->setPlainText(v.toString()); });
          w = e;
        } else {
          auto* e = new QLineEdit(contenitore);
          connect(e, &QLineEdit::textEdited, this, [this, modificato, c](const QString& t) {
            // Read as the windows read numbers and dates; what is no value of the field waits for
            // the check on saving.
            const QVariant v = DataSet::DaTestoDigitato(t, tipoParametro(c));
            modificato(c, v.isValid() ? v : QVariant(t));
          });
          caricatori_.insert(c, [e](const QVariant& v) { e->setText(v.toString().trimmed()); });
          // Salva goes through this list to check the typed texts, and uses the row's label in its
          // message.
          digitati_ << std::tuple{c, QString::fromUtf8(r.etichetta), e};
          w = e;
        }
        w->setObjectName(QStringLiteral("Ed") + c);
        controlli_.insert(c, w);
        // The short codes (title, postcode, province, country) keep narrow boxes.
        const bool corto = c == QLatin1String("TITOLO") || c == QLatin1String("CAP") ||
                           c == QLatin1String("PROV") || c == QLatin1String("NAZIONE");
        // The numbers are stretch factors: TITOLO, NOME and COGNOME share their row as 1, 3 and 3.
        // Check boxes keep their natural width.
        if (qobject_cast<QCheckBox*>(w))
          riga->addWidget(w);
        else
          riga->addWidget(w, corto ? 1 : 3);
      }
      // The trailing stretch takes the spare width, so check boxes stay together on the left.
      if (r.campi.size() > 1 && qobject_cast<QCheckBox*>(controlli_.value(r.campi.first())))
        riga->addStretch(1);
      f->addRow(QString::fromUtf8(r.etichetta), riga);
    }
    v->addWidget(contenitore);
  }
  v->addStretch(1);
}

// Fills the boxes of both record pages from azienda_, which must be open by then. Used on showing,
// after a successful save and after a cancel.
void TWParametri::caricaCampi() {
  caricando_ = true;
  // The items must exist before the loaders run, because the loader of this box searches them for
  // the stored code.
  if (regimeFiscale_) {
    regimeFiscale_->clear();
    // Blank entry for a record without a code, which also lets the user clear the choice.
    regimeFiscale_->addItem(QString(), QString());
    // The user sees code and description, but the item's data, which is what gets stored, is the
    // code alone.
    for (const CodiceDescrizione& r : dm_.tabelleFPA().tabella(TabelleFPA::TRegimeFiscale))
      regimeFiscale_->addItem(r.CODICE + QStringLiteral("  ") + r.DESCRIZIONE, r.CODICE);
  }
  MemTable& q = azienda_->QParametri();
  for (auto it = caricatori_.begin(); it != caricatori_.end(); ++it) it.value()(q.Value(it.key()));
  // Emptied on each load, since Salva takes any text in these boxes as a new password.
  for (QLineEdit* pwd : {pwdFPA_, pwdPosta_}) pwd->clear();
  pwdFPA_->setPlaceholderText(azienda_->PasswordPresente(ParametriAzienda::CampoPasswordFPA)
                                  ? QStringLiteral("(memorizzata)") : QString());
  pwdPosta_->setPlaceholderText(azienda_->PasswordPresente(ParametriAzienda::CampoPasswordPosta)
                                    ? QStringLiteral("(memorizzata)") : QString());
  caricando_ = false;
}

// The two buttons show only while the record is being modified, so each path that may change that
// state calls this afterwards.
void TWParametri::aggiornaPulsanti() {
  const bool modifica = azienda_->InModifica();
  bSalva_->setVisible(modifica);
  bAnnulla_->setVisible(modifica);
}

void TWParametri::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Opened before caricaCampi, which reads both the values and the presence of the passwords from
  // it.
  azienda_->Apri();
  caricaCampi();
  for (TFConfigDB* c : connessioni_) {
    c->PreShow(true, dm_.FILE_CONFIGURAZIONE, c->property("orvSezione").toString(),
               c->property("orvFile").toString(), QStringLiteral("IB"));
    c->BtnBackup()->setVisible(true);
    c->BtnBackup()->setEnabled(false);
  }
  aggiornaPulsanti();
}

// Reads the file, then sets each widget according to its type: a check box by truth value, a combo
// box by index, an edit by text.
void TWParametri::CaricaFileIniDiConfigurazione() {
  funzionamento_.CaricaFileIniDiConfigurazione();
  for (const OpzioneConfigurazione& o : OpzioniConfigurazione()) {
    QWidget* w = controlli_.value(QString::fromLatin1(o.controllo));
    const QVariant v = funzionamento_.valore(QString::fromLatin1(o.controllo));
    if (auto* c = qobject_cast<QCheckBox*>(w)) c->setChecked(v.toBool());
    else if (auto* s = qobject_cast<QComboBox*>(w)) s->setCurrentIndex(v.toInt());
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(v.toString());
  }
  memoAssociazioni_->setPlainText(funzionamento_.Associazioni().join(u'\n'));
}

// The reverse of loading, with the same types. The associations are shown again afterwards as
// funzionamento_ holds them after the save.
void TWParametri::SalvaFileIniDiConfigurazione() {
  for (const OpzioneConfigurazione& o : OpzioniConfigurazione()) {
    const QString nome = QString::fromLatin1(o.controllo);
    QWidget* w = controlli_.value(nome);
    if (auto* c = qobject_cast<QCheckBox*>(w)) funzionamento_.imposta(nome, c->isChecked());
    else if (auto* s = qobject_cast<QComboBox*>(w)) funzionamento_.imposta(nome, s->currentIndex());
    else if (auto* e = qobject_cast<QLineEdit*>(w)) funzionamento_.imposta(nome, e->text());
  }
  funzionamento_.SalvaFileIniDiConfigurazione();
  memoAssociazioni_->setPlainText(funzionamento_.Associazioni().join(u'\n'));
}

// paginaCorrente_ still names the page being left. Going from the options to the skins, for
// example, first writes the options and then ticks the current skin.
void TWParametri::paginaCambiata(int nuova) {
  if (paginaCorrente_ == Funzionamento) SalvaFileIniDiConfigurazione();
  if (nuova == Funzionamento) CaricaFileIniDiConfigurazione();
  if (nuova == Aspetto && dm_.skin()) {
    const QSignalBlocker b(gruppoStile_);
    QAbstractButton* r = gruppoStile_->button(dm_.skin()->Idx_Skin);
    // An index without a button falls back to the first skin.
    if (!r) r = gruppoStile_->button(0);
    r->setChecked(true);
  }
  paginaCorrente_ = nuova;
}

// Takes effect at once, outside Salva and Annulla: the index is stored and all top-level windows
// are restyled.
void TWParametri::ScegliSkin(int indice) {
  TDMSkin* skin = dm_.skin();
  if (!skin) return;
  skin->Idx_Skin = indice;
  skin->ScriviConfigurazione(QStringLiteral("IDXSKIN"), QString::number(indice));
  for (QWidget* w : QApplication::topLevelWidgets()) skin->SettaGrafica(w, 0, true);
}

// The declared type of a field, by which typed text is read; a name missing from the record counts
// as text.
TipoDato TWParametri::tipoParametro(const QString& campo) {
  const MemTable& q = azienda_->QParametri();
  const int i = q.FindField(campo);
  return i < 0 ? TipoDato::Testo : q.Field(i).Tipo;
}

// Checks the typed texts, hands record and passwords to azienda_, and reloads the boxes on
// success. The first invalid box gets the focus and nothing is saved.
bool TWParametri::Salva() {
  // A box whose text is no value of its field (letters in a number) is refused, not saved empty.
  if (azienda_->InModifica())
    for (const auto& [campo, etichetta, casella] : digitati_) {
      if (DataSet::DaTestoDigitato(casella->text(), tipoParametro(campo)).isValid()) continue;
      dm_.interazione().Messaggio(DataSet::ValoreNonValido(etichetta, casella->text().trimmed()),
                                  TMAvviso, QStringLiteral("Ok"));
      casella->setFocus();
      return false;
    }
  const QString posta = pwdPosta_->text(), fpa = pwdFPA_->text();
  // An empty password box is passed as null, which tells "nothing typed" apart from a new
  // password.
  const bool ok = azienda_->Salva(posta.isEmpty() ? nullptr : &posta, fpa.isEmpty() ? nullptr : &fpa);
  // After a failed save the boxes are not reloaded, so what the user typed, passwords included, is
  // still there.
  if (ok) caricaCampi();
  aggiornaPulsanti();
  return ok;
}

// The boxes are filled again after azienda_ has cancelled, so they show its values and lose any
// typed password.
void TWParametri::Annulla() {
  azienda_->Annulla();
  caricaCampi();
  aggiornaPulsanti();
}

void TWParametri::closeEvent(QCloseEvent* e) {
  // Closing does not change the page, so paginaCambiata does not run and the options must be
  // written here. This happens even if the close is then refused.
  if (pagine_->currentIndex() == Funzionamento) SalvaFileIniDiConfigurazione();
  // With unsaved changes in the record the window stays open until the user chooses Salva or
  // Annulla.
  if (azienda_->InModifica()) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

}  // namespace orv
