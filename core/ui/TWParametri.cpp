#include "core/ui/TWParametri.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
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
#include "core/ui/TDMSkin.h"
#include "core/ui/TFConfigDB.h"
#include "platform/dataset/MemTable.h"

namespace orv {
namespace {

const QStringList& campiPagina0() {
  static const QStringList c{"CODDITTA", "RAGSOC", "TITOLO", "NOME", "COGNOME", "INDIRIZZO", "CAP",
                             "CITTA", "PROV", "NAZIONE", "PIVA", "CFISC", "TELEF", "FAX", "EMAIL",
                             "ESENZIONEIVA", "CODSIA", "PEC", "ALBO_DENOM", "ALBO_ISCR", "ALBO_DATA",
                             "ALBO_PROV", "REA_UFF", "REA_NUM", "REA_CAPSOC", "REA_SU", "REA_LIQ",
                             "FPA_PROGR", "FPA_CODUNIVOCO", "FPA_URL", "FPA_UTENTE", "ALBO_REGFISC"};
  return c;
}

const QStringList& campiPagina2() {
  static const QStringList c{"EMAILINVIO", "HOSTSMTP", "PORTASMTP", "SICUREZZASMTP",
                             "METODOSMTP", "USERINVIO", "MSGINVIO"};
  return c;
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
  QList<QWidget*> p;
  for (const QString& t : titoli) {
    auto* w = new QWidget;
    p << w;
    auto* s = new QScrollArea;
    s->setWidget(w);
    s->setWidgetResizable(true);
    pagine_->addTab(s, t);
  }
  creaPaginaAzienda(p[0], campiPagina0());
  pwdFPA_ = new QLineEdit(p[0]);
  pwdFPA_->setObjectName(QStringLiteral("EdFPA_PWD"));
  pwdFPA_->setEchoMode(QLineEdit::Password);
  static_cast<QFormLayout*>(p[0]->layout())->addRow(QStringLiteral("PASSWORD"), pwdFPA_);
  creaPaginaAzienda(p[2], campiPagina2());
  pwdPosta_ = new QLineEdit(p[2]);
  pwdPosta_->setObjectName(QStringLiteral("EdPWDINVIO"));
  pwdPosta_->setEchoMode(QLineEdit::Password);
  static_cast<QFormLayout*>(p[2]->layout())->addRow(QStringLiteral("PASSWORD"), pwdPosta_);
  for (QLineEdit* pwd : {pwdFPA_, pwdPosta_})
    connect(pwd, &QLineEdit::textEdited, this, [this] {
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
            if (!scelto.isEmpty()) e->setText(scelto);
          });
        }
        break;
      }
    }
    w->setObjectName(nome);
    controlli_.insert(nome, w);
    QWidget* mostrato = riga ? riga : w;
    if (o.tipo == OpzioneConfigurazione::Spunta)
      f1->addRow(mostrato);
    else
      f1->addRow(QString::fromUtf8(o.etichetta), mostrato);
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
  const struct { const char* titolo; const char* sezione; const char* file; } db[] = {
      {"PRINCIPALE", "Archivio", "OVRK.FDB"},
      {"LISTINI", "Listini", "PEXORAL.FDB"},
      {"CONTABILITA'", "Ludrafin", "LUDRAFIN.FDB"},
      {"IMPORTATORE DOC. DEI GROSSISTI", "Documenti_Importati", "IMPORTATI.FDB"}};
  int n = 1;
  for (const auto& d : db) {
    auto* c = new TFConfigDB(nullptr, dm.Cartella_Programma);
    c->setObjectName(QStringLiteral("WConf%1").arg(n++));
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
    connessioni_[i]->setProperty("orvSezione", QString::fromUtf8(db[i].sezione));
    connessioni_[i]->setProperty("orvFile", QString::fromUtf8(db[i].file));
  }

  // Page 4: the skins.
  auto* l4 = new QVBoxLayout(p[4]);
  gruppoStile_ = new QButtonGroup(this);
  for (int i = 0; i < TDMSkin::NumeroSkin; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(TDMSkin::skin(i).nome), p[4]);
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
  connect(pagine_, &QTabWidget::currentChanged, this, &TWParametri::paginaCambiata);
  if (dm.skin()) dm.skin()->SettaGrafica(this, 0, true);
  aggiornaPulsanti();
  resize(900, 650);
}

TWParametri::~TWParametri() = default;

void TWParametri::creaPaginaAzienda(QWidget* pagina, const QStringList& campi) {
  auto* f = new QFormLayout(pagina);
  for (const QString& c : campi) {
    auto* e = new QLineEdit(pagina);
    e->setObjectName(QStringLiteral("Ed") + c);
    f->addRow(c, e);
    campiAzienda_.insert(c, e);
    connect(e, &QLineEdit::textEdited, this, [this, c](const QString& t) {
      if (caricando_) return;
      azienda_->Modifica();
      azienda_->QParametri().SetValue(c, t);
      aggiornaPulsanti();
    });
  }
}

void TWParametri::caricaCampi() {
  caricando_ = true;
  MemTable& q = azienda_->QParametri();
  for (auto it = campiAzienda_.begin(); it != campiAzienda_.end(); ++it)
    it.value()->setText(q.Value(it.key()).toString().trimmed());
  for (QLineEdit* pwd : {pwdFPA_, pwdPosta_}) pwd->clear();
  pwdFPA_->setPlaceholderText(azienda_->PasswordPresente(ParametriAzienda::CampoPasswordFPA)
                                  ? QStringLiteral("(memorizzata)") : QString());
  pwdPosta_->setPlaceholderText(azienda_->PasswordPresente(ParametriAzienda::CampoPasswordPosta)
                                    ? QStringLiteral("(memorizzata)") : QString());
  caricando_ = false;
}

void TWParametri::aggiornaPulsanti() {
  const bool modifica = azienda_->InModifica();
  bSalva_->setVisible(modifica);
  bAnnulla_->setVisible(modifica);
}

void TWParametri::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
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

void TWParametri::paginaCambiata(int nuova) {
  if (paginaCorrente_ == Funzionamento) SalvaFileIniDiConfigurazione();
  if (nuova == Funzionamento) CaricaFileIniDiConfigurazione();
  if (nuova == Aspetto && dm_.skin()) {
    const QSignalBlocker b(gruppoStile_);
    QAbstractButton* r = gruppoStile_->button(dm_.skin()->Idx_Skin);
    if (!r) r = gruppoStile_->button(0);
    r->setChecked(true);
  }
  paginaCorrente_ = nuova;
}

void TWParametri::ScegliSkin(int indice) {
  TDMSkin* skin = dm_.skin();
  if (!skin) return;
  skin->Idx_Skin = indice;
  skin->ScriviConfigurazione(QStringLiteral("IDXSKIN"), QString::number(indice));
  for (QWidget* w : QApplication::topLevelWidgets()) skin->SettaGrafica(w, 0, true);
}

bool TWParametri::Salva() {
  const QString posta = pwdPosta_->text(), fpa = pwdFPA_->text();
  const bool ok = azienda_->Salva(posta.isEmpty() ? nullptr : &posta, fpa.isEmpty() ? nullptr : &fpa);
  if (ok) caricaCampi();
  aggiornaPulsanti();
  return ok;
}

void TWParametri::Annulla() {
  azienda_->Annulla();
  caricaCampi();
  aggiornaPulsanti();
}

void TWParametri::closeEvent(QCloseEvent* e) {
  if (pagine_->currentIndex() == Funzionamento) SalvaFileIniDiConfigurazione();
  if (azienda_->InModifica()) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

}  // namespace orv
