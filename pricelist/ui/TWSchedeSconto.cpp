/*
 * Shows the discount sheets as tabs, each with a check box for its active state, and edits the
 * selected one in a single frame below. A tab change saves and drops the old frame, then builds
 * one for the code held in the new tab's data. The window runs in two ways: with PerformOnShow it
 * loads every listed sheet at first show, while SchedaAlVolo opens it modally on one sheet and
 * reports how it ended. The flag cambiando_ silences the tab handler while code moves or inserts
 * tabs.
 */
#include "pricelist/ui/TWSchedeSconto.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QSqlQuery>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "pricelist/data/RegoleSchedaSconto.h"
#include "pricelist/data/RegoleSchede.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/data/UFunzioniUtili.h"
#include "pricelist/ui/TFramePersonalizzaSconti.h"

namespace orv {

namespace {
// Sheet tabs carry this prefix plus the code as data, the "+" tab the number below. A sheet named
// 100 holds "ADVOFFICEPAGE_100", which converts to 0 as a number, so it is not taken for the "+"
// tab.
constexpr char kPrefissoTab[] = "ADVOFFICEPAGE_";
constexpr int kTagNuova = 100;
}  // namespace

TWSchedeSconto::TWSchedeSconto(TDMPexoral& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("TWSchedeSconto"));
  setWindowTitle(QStringLiteral("Schede sconto"));
  resize(1000, 560);
  auto* colonna = new QVBoxLayout(this);
  colonna->setContentsMargins(2, 2, 2, 2);
  barra_ = new QWidget(this);
  barra_->setObjectName(QStringLiteral("Pmenu"));
  barra_->setFixedHeight(30);
  auto* rb = new QHBoxLayout(barra_);
  rb->setContentsMargins(0, 0, 0, 0);
  b1_ = new QToolButton(barra_);
  b1_->setObjectName(QStringLiteral("B1"));
  b1_->setText(QStringLiteral("Prepara tabella scheda sconti/ricarichi"));
  b2_ = new QToolButton(barra_);
  b2_->setObjectName(QStringLiteral("B2"));
  b2_->setText(QStringLiteral("Reimporta scheda sconti/ricarichi"));
  for (QToolButton* b : {b1_, b2_}) {
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rb->addWidget(b);
  }
  colonna->addWidget(barra_);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("PaginaPrinc"));
  tabs_->setFixedHeight(32);
  tabs_->setExpanding(false);
  const int nuova = tabs_->addTab(QStringLiteral("+"));
  tabs_->setTabData(nuova, kTagNuova);
  tabs_->setTabToolTip(nuova, QStringLiteral("Clicca qui per creare una nuova scheda sconto"));
  colonna->addWidget(tabs_);
  auto* spazio = new QWidget(this);
  area_ = new QVBoxLayout(spazio);
  area_->setContentsMargins(0, 0, 0, 0);
  colonna->addWidget(spazio, 1);
  connect(b1_, &QToolButton::clicked, this, &TWSchedeSconto::B1Click);
  connect(b2_, &QToolButton::clicked, this, &TWSchedeSconto::B2Click);
  connect(tabs_, &QTabBar::tabBarClicked, this, [this](int i) {
    // Deferred so that the name prompt opens only after the tab bar has finished handling the
    // click.
    if (i >= 0 && tabs_->tabData(i).toInt() == kTagNuova) QTimer::singleShot(0, this, [this] { PaginaPrincTabClick(); });
  });
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) {
    if (cambiando_) return;
    // The new-sheet tab is never the selected one.
    if (i >= 0 && tabs_->tabData(i).toInt() == kTagNuova) {
      // The "+" tab stays last, so the tab before it is the last sheet: with three tabs, 2 becomes
      // 1. When "+" is alone there is nothing to fall back to.
      if (tabs_->count() > 1) {
        cambiando_ = true;
        tabs_->setCurrentIndex(std::max(0, i - 1));
        cambiando_ = false;
      }
      return;
    }
    PaginaPrincChange();
  });
}

TWSchedeSconto::~TWSchedeSconto() = default;

QString TWSchedeSconto::CodiceScheda(int i) const {
  const QString n = tabs_->tabData(i).toString();
  return n.startsWith(QLatin1String(kPrefissoTab)) ? n.mid(int(qstrlen(kPrefissoTab))) : QString();
}

// Gives -1 when no tab has the code. An empty code matches the "+" tab, whose own code reads as
// empty.
int TWSchedeSconto::IndiceScheda(const QString& codice) const {
  int trovato = -1;
  for (int i = 0; i < tabs_->count(); ++i)
    if (CodiceScheda(i) == codice) trovato = i;  // the last match counts
  return trovato;
}

bool TWSchedeSconto::CreaLinguetta(const QString& nome) {
  cambiando_ = true;
  // Inserting at count - 1 keeps "+" at the end: with two sheets and "+", the new tab takes index
  // 2 and "+" moves to 3.
  const int i = tabs_->insertTab(tabs_->count() - 1, nome);
  tabs_->setTabData(i, QString::fromLatin1(kPrefissoTab) + nome);
  auto* box = new QCheckBox(tabs_);
  box->setObjectName(QStringLiteral("CK_") + nome);
  if (!dm_.TMemSchedeAttive.Active()) dm_.TMemSchedeAttive.Open();
  for (int r = 0; r < dm_.TMemSchedeAttive.RecordCount(); ++r)
    if (dm_.TMemSchedeAttive.ValoreRiga(r, 0).toString() == nome) box->setChecked(true);
  // Connected after the initial tick, so restoring the state does not write back to the table. The
  // index is looked up at each toggle because tabs shift as others are removed.
  connect(box, &QCheckBox::toggled, this, [this, nome](bool on) { PaginaPrincTabCheckBoxClick(IndiceScheda(nome), on); });
  tabs_->setTabButton(i, QTabBar::LeftSide, box);
  cambiando_ = false;
  return true;
}

// Keeps TMemSchedeAttive in step with the box: a tick adds the code only if it is absent, and
// clearing it deletes the row found. A row that cannot be posted is cancelled, so the table is not
// left in the middle of an insert.
void TWSchedeSconto::PaginaPrincTabCheckBoxClick(int indice, bool spuntata) {
  const QString codice = tabs_->tabText(indice).trimmed();
  MemTable& attive = dm_.TMemSchedeAttive;
  if (!attive.Active()) attive.Open();
  int riga = -1;
  for (int r = 0; r < attive.RecordCount(); ++r)
    if (attive.ValoreRiga(r, 0).toString() == codice) riga = r;
  if (spuntata && riga < 0) {
    attive.Append();
    attive.SetValue(0, codice);
    if (!attive.Post()) attive.Cancel();
  } else if (!spuntata && riga >= 0 && attive.MoveTo(riga)) {
    attive.Delete();
  }
}

void TWSchedeSconto::PaginaPrincChange() {
  if (fff_) {
    // Argument 1 saves the sheet's edits, 0 drops them, as closeEvent uses it.
    fff_->FinalizeFrame(1);
    // Released after the handler that caused the change has returned.
    fff_->hide();
    fff_->deleteLater();
    fff_ = nullptr;
  }
  const int i = tabs_->currentIndex();
  const QString codice = i >= 0 ? CodiceScheda(i) : QString();
  if (codice.isEmpty()) return;
  fff_ = new TFramePersonalizzaSconti(dm_, codice, this);
  fff_->ImpostaScontiListino(scontiListino_);
  fff_->Modale = !PerformOnShow;
  // Called when the sheet has been emptied. In the single-sheet window the tag set here makes
  // closeEvent skip both the question and the saving; otherwise just the tab goes. Both are
  // deferred because the call comes from the frame that is about to be released.
  fff_->SchedaSvuotata = [this, codice] {
    if (!PerformOnShow) {
      esitoChiusura_ = QDialog::Accepted;
      setProperty("tag", 1);
      QTimer::singleShot(0, this, [this] { close(); });
      return;
    }
    QTimer::singleShot(0, this, [this, codice] {
      // Searched again by code, since the index may have changed before the deferred call runs.
      const int k = IndiceScheda(codice);
      if (k >= 0) tabs_->removeTab(k);
      tabs_->setCurrentIndex(0);
      if (tabs_->count() == 1) tabVuota();
    });
  };
  area_->addWidget(fff_);
  fff_->InitFrame();
  fff_->BRefrescia2Click();
  fff_->show();
}

// Drops the frame without finalizing it, so nothing of the emptied sheet is written back.
void TWSchedeSconto::tabVuota() {
  if (fff_) {
    fff_->hide();
    fff_->deleteLater();
    fff_ = nullptr;
  }
}

// DEFAULT comes first, then the other codes in order; those starting with "__" get no tab.
void TWSchedeSconto::caricaSchede() {
  QStringList codici;
  QSqlQuery q(dm_.Connessione());
  if (ApriControllato(q, QStringLiteral("Select distinct IDSCHEDA from SCHEDESCONTO where IDSCHEDA='DEFAULT' order by IDSCHEDA")))
    while (q.next()) codici << q.value(0).toString();
  if (ApriControllato(q, QStringLiteral("Select distinct IDSCHEDA from SCHEDESCONTO where IDSCHEDA<>'DEFAULT' order by IDSCHEDA")))
    while (q.next())
      if (!q.value(0).toString().startsWith(QLatin1String("__"))) codici << q.value(0).toString();
  for (const QString& c : codici) CreaLinguetta(c);
  if (tabs_->count() > 1) {
    cambiando_ = true;
    tabs_->setCurrentIndex(0);
    cambiando_ = false;
    // Called directly because index 0 may already be current, in which case the tab bar would send
    // no change.
    PaginaPrincChange();
  }
}

void TWSchedeSconto::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Only the first show loads; showing the window again must not add the tabs twice.
  if (mostrata_) return;
  mostrata_ = true;
  if (PerformOnShow)
    caricaSchede();
  else if (fff_)
    fff_->BRefrescia2Click();
}

void TWSchedeSconto::PaginaPrincTabClick() {
  QString codice;
  if (Chiedi) {
    codice = Chiedi();
  } else {
    bool ok = false;
    codice = QInputDialog::getText(this, QStringLiteral("Richiesta codice/denominazione scheda"),
                                   QStringLiteral("Codice/Denominazione scheda:"), QLineEdit::Normal, QString(), &ok);
    if (!ok) codice.clear();
  }
  if (codice.isEmpty()) return;
  // An empty result means no sheet was created, so no tab is added. Otherwise selecting the new
  // tab below builds its frame through the change handler.
  const QString nuovo = schede::NuovoCodice(dm_, codice);
  if (nuovo.isEmpty()) return;
  CreaLinguetta(nuovo);
  tabs_->setCurrentIndex(IndiceScheda(nuovo));
}

void TWSchedeSconto::B1Click() { dm_.CreaSchedaSconti(); }

QString TWSchedeSconto::ImportaDaXLS(const QString& nf) {
  // The open sheet is saved first, so its pending edits go in before the import and not over the
  // imported values.
  if (fff_) fff_->FinalizeFrame(1);
  return dm_.ImportaSchedaScontiDaXLS(nf);
}

void TWSchedeSconto::B2Click() {
  const QString nf = ScegliFile ? ScegliFile()
                                : QFileDialog::getOpenFileName(this, QStringLiteral("Seleziona scheda sconti da importare:"),
                                                               dm_.PRGDIR, QStringLiteral("File MS Excel (*.xls *.xlsx)"));
  if (nf.isEmpty()) return;
  const QString nome = ImportaDaXLS(nf);
  if (nome.isEmpty()) return;
  if (IndiceScheda(nome) < 0) CreaLinguetta(nome);
  InviaMessaggioATutti(dm_.WM_DELETECACHE);
  const int i = IndiceScheda(nome);
  // Selecting the tab that is already current sends no change, so its frame is refreshed by hand;
  // another tab gets a new frame, which reads the imported data.
  if (i == tabs_->currentIndex()) {
    if (fff_) fff_->BRefrescia2Click();
  } else {
    tabs_->setCurrentIndex(i);
  }
}

// Settles whether to save before the frame is finalized. The question is asked only in the
// single-sheet window, where the second button, "No", discards the edits and gives Rejected; the
// window with all the sheets saves without asking.
void TWSchedeSconto::closeEvent(QCloseEvent* e) {
  bool salva = true;
  int esito = QDialog::Accepted;
  if (property("tag").toInt() != 0) {
    salva = false;
  } else if (!PerformOnShow) {
    const int r = dm_.interazione().Messaggio(QStringLiteral("Salvare le impostazioni della SCHEDA PERSONALIZZATA?"),
                                              TMDomanda, QStringLiteral("Sì;No"));
    if (r == PrimoPulsante + 1) {
      esito = QDialog::Rejected;
      salva = false;
    }
  }
  if (fff_) fff_->FinalizeFrame(salva ? 1 : 0);
  InviaMessaggioATutti(dm_.WM_DELETECACHE);
  esitoChiusura_ = esito;
  setResult(esito);
  QDialog::closeEvent(e);
  // QDialog's own close handling ends in a rejection, so the real outcome is set again for exec to
  // return.
  if (isModal()) done(esito);
}

bool TWSchedeSconto::SchedaAlVolo(TDMPexoral& dm, const QString& scheda, const QHash<QString, QString>& scontiListino,
                                  QWidget* parent) {
  TWSchedeSconto w(dm, parent);
  // Must be set before PaginaPrincChange and exec, which read it to choose the frame's mode and to
  // skip loading the other sheets.
  w.PerformOnShow = false;
  w.scontiListino_ = scontiListino;
  w.CreaLinguetta(scheda);
  // The "+" tab is hidden, so no other sheet can be created from here.
  w.tabs_->setTabVisible(w.tabs_->count() - 1, false);
  w.barra_->hide();
  w.cambiando_ = true;
  w.tabs_->setCurrentIndex(0);
  w.cambiando_ = false;
  w.PaginaPrincChange();
  w.setModal(true);
  const int r = w.exec();
  // The sheet emptied: the window ends with "Yes" and nothing of it is kept.
  if (w.property("tag").toInt() != 0) return true;
  return r == QDialog::Accepted;
}

}  // namespace orv
