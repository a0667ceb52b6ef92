/*
 * Shows the subject list as a grid of subjects above a grid of addresses, and turns user actions
 * into calls on ElencoSoggetti, which holds the data. A search copies the check boxes and the
 * search text into the filters, runs the query there, then puts the current row, the status text
 * and the addresses back in step. The constructor builds everything but doesn't query; the first
 * showEvent does, once the job box and the grid layout are set. The row commands share the current
 * grid row, while the bulk ones work on the ids of the rows not hidden. Buttons, boxes and grid
 * columns are addressed by position in several places, so their order is part of the logic. The
 * free functions at the end open subject cards and register the window for its two kinds.
 */
#include "masterdata/ui/TWSoggetti_RK.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTime>
#include <QUrl>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/ApriFinestre.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWImportaXLSToTable.h"
#include "core/util/CopiaDataSet.h"
#include "masterdata/subjects/SchedaSoggetto.h"
#include "masterdata/ui/ColonneDataSet.h"
#include "masterdata/ui/TWSoggetto_RK.h"
#include "platform/Interazione.h"

namespace orv {

namespace {

// The order is fixed: SettaChi and LeggiFiltri address the boxes by index, from 0 "CLIENTI" to 5
// "CANCELLATI". The seventh, index 6, is handled apart, because showEvent shows and ticks it in
// job mode only.
const char* const kCaselle[] = {"CLIENTI", "FORNITORI", "CORRIERI", "AGENTI", "LIQUIDATORI", "CANCELLATI",
                                "SOLO CLIENTE/FORNITORI CON CANTIERI APERTI"};

// Deleted rows in yellow on red; the check box column as a tick.
class ModelloSoggetti : public ColonneDataSet {
 public:
  using ColonneDataSet::ColonneDataSet;
  QVariant data(const QModelIndex& i, int role) const override {
    // CANCELLATO has no column of its own in the grid, so it is read by field name from the row.
    // The result colours every cell of that row, whatever its column.
    const bool cancellato = valore(i.row(), QStringLiteral("CANCELLATO")).toString() == QLatin1String("S");
    if (role == Qt::BackgroundRole && cancellato) return QBrush(Qt::red);
    if (role == Qt::ForegroundRole && cancellato) return QBrush(Qt::yellow);
    if (i.column() == 0 && role == Qt::CheckStateRole)
      return valore(i.row(), QStringLiteral("SELEZIONATO")).toString() == QLatin1String("S") ? Qt::Checked
                                                                                             : Qt::Unchecked;
    // The tick already tells the state; without this empty text the field's own value would be
    // drawn beside it.
    if (i.column() == 0 && role == Qt::DisplayRole) return {};
    return ColonneDataSet::data(i, role);
  }
};

// Files dropped on the import image.
class FiltroFile : public QObject {
 public:
  FiltroFile(QObject* parent, std::function<void(const QStringList&)> f) : QObject(parent), f_(std::move(f)) {}
  // Handles a drag in two steps: the enter event must be accepted or Qt sends no drop, and the
  // drop then hands the local paths to the callback. Both events are consumed by returning true,
  // even when the drag carries no URLs and is left unaccepted.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::DragEnter) {
      auto* d = static_cast<QDragEnterEvent*>(e);
      if (d->mimeData()->hasUrls()) d->acceptProposedAction();
      return true;
    }
    if (e->type() == QEvent::Drop) {
      auto* d = static_cast<QDropEvent*>(e);
      QStringList file;
      for (const QUrl& u : d->mimeData()->urls()) file << u.toLocalFile();
      f_(file);
      d->acceptProposedAction();
      return true;
    }
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void(const QStringList&)> f_;
};

}  // namespace

// Builds the window in dependency order: ElencoSoggetti and the address table first, then the
// widgets and models bound to them, then the menus and connections that read the grid, and last
// the user's rights and the default kinds.
TWSoggetti_RK::TWSoggetti_RK(TDM_RK& dm, bool modale, bool cantieri, QWidget* parent)
    : QDialog(parent),
      dm_(dm),
      modale_(modale),
      elenco_(std::make_unique<ElencoSoggetti>(dm, cantieri)),
      indirizziMostrati_(std::make_unique<MemTable>()) {
  elenco_->modale = modale;
  // A private table for the address grid. AggiornaIndirizzi refills it with the current subject's
  // rows, so the full address table in ElencoSoggetti stays unfiltered.
  StrutturaTabellaSoggetti(*indirizziMostrati_, false);
  indirizziMostrati_->Open();
  setObjectName(QLatin1String(cantieri ? NomeCantieri : NomeMenu));
  setWindowTitle(modale ? QStringLiteral("Seleziona un soggetto") : QString::fromLatin1(Caption));
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  resize(1100, 700);
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  int t = 0, l = 0, w = 0, h = 0;
  // Runs after resize(), so 1100 x 700 can't overwrite what it sets. The key "SOGGETTI" is the
  // same for the list, the job list and the picker, and WMSysCommand uses it too.
  dm_.SalvaRipristinaPosizione(this, QStringLiteral("SOGGETTI"), 3, t, l, w, h);

  auto* radice = new QVBoxLayout(this);
  barra_ = new QWidget(this);
  auto* tb = new QHBoxLayout(barra_);
  tb->setContentsMargins(0, 0, 0, 0);
  // The positions matter: 0 to 2 are the tags of B0Click, while 3 and 4 get drop-down menus in
  // CostruisciMenu and so have no click handler here. The rights below are applied by the same
  // indexes.
  for (const char* c : {"Nuovo", "Visualizza/Modifica", "Cancella", "Comandi avanzati", "Stampa"}) {
    auto* b = new QPushButton(QString::fromUtf8(c), barra_);
    toolbar_ << b;
    tb->addWidget(b);
  }
  for (int k = 0; k < 3; ++k) connect(toolbar_[k], &QPushButton::clicked, this, [this, k] { B0Click(k); });
  areaImporta_ = new QLabel(QStringLiteral("XLS"), barra_);
  areaImporta_->setToolTip(QStringLiteral("TRASCINA QUI FILE .XLS PER IMPORTARE ANAGRAFICHE"));
  areaImporta_->setAcceptDrops(true);
  // The filter is a child of the label, so it lives exactly as long as the label does. The list is
  // queried again only when the import reports success.
  areaImporta_->installEventFilter(new FiltroFile(areaImporta_, [this](const QStringList& f) {
    if (elenco_->ImportaFoglio(f)) BQueryClick();
  }));
  tb->addStretch();
  tb->addWidget(areaImporta_);
  radice->addWidget(barra_);

  auto* filtri = new QGroupBox(QStringLiteral("RICERCA/FILTRA CLIENTI E FORNITORI"), this);
  auto* lf = new QHBoxLayout(filtri);
  edCerca_ = new QLineEdit(filtri);
  edCerca_->setObjectName(QStringLiteral("EdCerca"));
  bQuery_ = new QPushButton(QStringLiteral("Cerca"), filtri);
  bQuery_->setObjectName(QStringLiteral("BQuery"));
  lf->addWidget(edCerca_, 1);
  lf->addWidget(bQuery_);
  for (const char* c : kCaselle) {
    auto* b = new QCheckBox(QString::fromLatin1(c), filtri);
    caselle_ << b;
    lf->addWidget(b);
  }
  radice->addWidget(filtri);
  connect(bQuery_, &QPushButton::clicked, this, &TWSoggetti_RK::BQueryClick);
  connect(edCerca_, &QLineEdit::returnPressed, this, &TWSoggetti_RK::BQueryClick);

  // Other code relies on these positions: 0 is the tick, 1 the job column, 6 the company name that
  // Caricato makes current, 16 and 17 the two mail columns tested for the privacy mailing. The
  // field list in the context-menu handler repeats the same order. A column added or moved here
  // must be followed in all of them.
  const QList<ColonnaGriglia> colonne = {
      {"SELEZIONATO", ""},         {"CANTIERE", "Cant."},         {"TIPOSOGG", "C/F"},
      {"PRIVACY", "Privacy"},      {"CONDIZIONI", "!"},           {"PROGRESSIVO", "Codice"},
      {"RAGSOC", "Ragione sociale"}, {"CAP", "CAP"},              {"CITTA", "Città"},
      {"PROV", "Prov."},           {"PIVA", "P.IVA"},             {"CFISC", "C.Fisc."},
      {"TELEF", "Tel. 1"},         {"TELEF2", "Tel. 2"},          {"CELLULARE", "Nr. cell."},
      {"FAX", "Fax"},              {"EMAIL", "EMail"},            {"EMAILCERT", "EMai cert."},
      {"CATMERC", "Cat. merceol."}, {"ZONA", "Zona"},             {"LISTINO", "Listino"},
      {"RAGSOCAGENTE", "Agente"},  {"PARTITARIO", "Mastrino contabilità"}, {"DATAPRIVACY", "Data priv."},
      {"IPA", "Cod. univoco"}};
  modello_ = new ModelloSoggetti(elenco_->TMemSoggetti(), colonne, this);
  gview_ = NuovaGriglia(modello_, this);
  gview_->setObjectName(QStringLiteral("GView"));
  gview_->setColumnWidth(0, 28);
  // The columns hidden at first are found by caption, so each text must match one in the list
  // above exactly; one that doesn't match hides nothing. "EMai cert.", for example, hides column
  // 17.
  for (const char* nascosta : {"P.IVA", "C.Fisc.", "Nr. cell.", "EMai cert.", "Cat. merceol.", "Zona", "Listino",
                               "Data priv."})
    for (int c = 0; c < colonne.size(); ++c)
      if (colonne.at(c).caption == QString::fromUtf8(nascosta)) gview_->setColumnHidden(c, true);
  gview_->setColumnHidden(1, !cantieri);
  gview_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Two filters are needed because key presses reach the view itself, while mouse events go to its
  // viewport.
  gview_->installEventFilter(this);
  gview_->viewport()->installEventFilter(this);
  radice->addWidget(gview_, 3);
  modelloIndirizzi_ = new ColonneDataSet(*indirizziMostrati_,
                                         {{"PROGRESSIVO", "Codice"},
                                          {"TIPOINDIRIZZO", "Tipo"},
                                          {"INDIRIZZO", "Indirizzo"},
                                          {"CAP", "CAP"},
                                          {"CITTA", "Città"},
                                          {"PROV", "Prov."}},
                                         this);
  gviewIndirizzi_ = NuovaGriglia(modelloIndirizzi_, this);
  gviewIndirizzi_->setObjectName(QStringLiteral("GViewIndirizzi"));
  radice->addWidget(gviewIndirizzi_, 1);
  stato_ = new QLabel(QStringLiteral(" Selezionati: nessuno"), this);
  stato_->setObjectName(QStringLiteral("Stato"));
  stato_->installEventFilter(this);
  radice->addWidget(stato_);

  // The title-bar commands as the window's own menu and shortcuts.
  const AzioniPosizione azioni = CreaAzioniPosizione(this, [this](int comando) { WMSysCommand(comando); });
  memorizza_ = azioni.memorizza;
  annullaPosizione_ = azioni.annulla;

  // Has to come after the grid and its model exist, since building the popup already asks for the
  // current subject.
  CostruisciMenu();
  elenco_->selezioniCambiate = [this] { stato_->setText(elenco_->TestoSelezionati()); };
  elenco_->chiediCartella = [this] { return SelezionaCartella(this, QString()); };
  connect(gview_, &QTableView::doubleClicked, this, &TWSoggetti_RK::DoppioClic);
  // A click on the tick column passes code 0, the same as "Seleziona/Deseleziona" in the popup.
  // Clicks on other columns only move the current row.
  connect(gview_, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (i.column() != 0) return;
    const qint64 id = modello_->valore(i.row(), QStringLiteral("PROGRESSIVO")).toLongLong();
    elenco_->Seleziona(0, id);
  });
  // The connection belongs to the selection model the grid has now. Giving the grid another model
  // would create a new one, and the address grid would stop following the current row.
  connect(gview_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { AggiornaIndirizzi(); });
  // Addresses can be chosen only in the picker. Result 6 closes it with that code; with another
  // result the window stays open.
  connect(gviewIndirizzi_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    if (!modale_) return;
    const int r = elenco_->ScegliIndirizzo(modelloIndirizzi_->valore(i.row(), QStringLiteral("PROGRESSIVO")).toLongLong());
    if (r == 6) done(6);
  });
  connect(gview_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
    const QModelIndex i = gview_->indexAt(p);
    if (i.isValid()) {
      // Field names in the order of the grid's columns, so a right click in column 18 gives
      // "CATMERC". A click outside the rows leaves both the remembered field and the current cell
      // as they were.
      static const QStringList campi = {"SELEZIONATO", "CANTIERE", "TIPOSOGG", "PRIVACY", "CONDIZIONI",
                                        "PROGRESSIVO", "RAGSOC", "CAP", "CITTA", "PROV", "PIVA", "CFISC",
                                        "TELEF", "TELEF2", "CELLULARE", "FAX", "EMAIL", "EMAILCERT",
                                        "CATMERC", "ZONA", "LISTINO", "RAGSOCAGENTE", "PARTITARIO",
                                        "DATAPRIVACY", "IPA"};
      colonnaCliccata_ = campi.value(i.column());
      // Makes the clicked cell current before the popup is built, because the popup and its
      // actions find their subject through IdCorrente().
      gview_->setCurrentIndex(i);
    }
    CostruisciPopup();
    popup_->popup(gview_->viewport()->mapToGlobal(p));
  });

  // The user's rights.
  const auto no = [this](const char* c) {
    return dm_.QUtente.value(QLatin1String(c)).toString().trimmed() == QLatin1String("N");
  };
  if (no("INSEMOD_CLI"))
    for (int k = 0; k < 3; ++k) toolbar_[k]->setEnabled(false);
  if (no("COMUNICAZIONI_CLI")) toolbar_[3]->setEnabled(false);
  if (no("STAMPA_CLI")) toolbar_[4]->setEnabled(false);
  // The starting choice is customers and suppliers. Nothing is queried yet; the first showEvent
  // reads these boxes.
  SettaChi(true, true, false, false, false, false);
}

// Both callbacks capture this window, so they are emptied before elenco_ is destroyed; nothing it
// does while going away can then reach a window half torn down.
TWSoggetti_RK::~TWSoggetti_RK() {
  elenco_->selezioniCambiate = nullptr;
  elenco_->chiediCartella = nullptr;
}

QCheckBox* TWSoggetti_RK::Casella(const QString& caption) const {
  for (QCheckBox* c : caselle_)
    if (c->text() == caption) return c;
  return nullptr;
}

QPushButton* TWSoggetti_RK::Pulsante(const QString& caption) const {
  for (QPushButton* b : toolbar_)
    if (b->text() == caption) return b;
  return nullptr;
}

// The parameters don't follow the order of the boxes, so the array puts them in it: "cancellati"
// is the third argument but goes to box 5, and "corrieri" is the last but goes to box 2. The job
// box is left alone.
void TWSoggetti_RK::SettaChi(bool clienti, bool fornitori, bool cancellati, bool liquidatori, bool agenti,
                             bool corrieri) {
  const bool v[] = {clienti, fornitori, corrieri, agenti, liquidatori, cancellati};
  for (int k = 0; k < 6; ++k) caselle_[k]->setChecked(v[k]);
  elenco_->SettaChi(clienti, fornitori, cancellati, liquidatori, agenti, corrieri);
}

void TWSoggetti_RK::LeggiFiltri() {
  FiltriSoggetti& f = elenco_->filtri;
  f.clienti = caselle_[0]->isChecked();
  f.fornitori = caselle_[1]->isChecked();
  f.corrieri = caselle_[2]->isChecked();
  f.agenti = caselle_[3]->isChecked();
  f.liquidatori = caselle_[4]->isChecked();
  f.cancellati = caselle_[5]->isChecked();
  // The job filter counts only while its box is on screen. isVisible() is also false when the
  // whole window is hidden, so filters read before the window is shown never have it set.
  f.soloCantieri = caselle_[6]->isVisible() && caselle_[6]->isChecked();
  f.cerca = edCerca_->text();
}

// The button's enabled state doubles as a guard. Return in the search box, a key in the grid and
// an import also end up here, and a call arriving while a query is running goes straight back.
void TWSoggetti_RK::BQueryClick() {
  if (!bQuery_->isEnabled()) return;
  bQuery_->setEnabled(false);
  LeggiFiltri();
  elenco_->BQueryClick();
  bQuery_->setEnabled(true);
  Caricato();
}

void TWSoggetti_RK::Caricato() {
  // The check box of "CANCELLATI" may have been ticked by a delete.
  caselle_[5]->setChecked(elenco_->filtri.cancellati);
  // The table's record position becomes the grid's current row, in the company name column. A
  // position outside the rows, as with an empty result, sets none.
  const int r = elenco_->TMemSoggetti().RecNo();
  if (r >= 0 && r < modello_->rowCount()) gview_->setCurrentIndex(modello_->index(r, 6));
  stato_->setText(elenco_->TestoSelezionati());
  // Called outright because currentRowChanged stays silent when the row number is the same as
  // before, although another subject may now stand there.
  AggiornaIndirizzi();
}

// Copies the rows whose IDPADRE is the current subject into the address grid's own table, then
// reloads its model. With no current row the id is 0, so the filter becomes IDPADRE=0.
void TWSoggetti_RK::AggiornaIndirizzi() {
  const qint64 id = IdCorrente();
  FiltraMemTable(elenco_->TMemIndi(), *indirizziMostrati_,
                 QStringLiteral("select * from DATASET where IDPADRE=%1").arg(id), true);
  modelloIndirizzi_->ricarica();
}

// Gives the ids of the rows not hidden, from top to bottom. This is what "soggetti a video" means
// to the bulk commands, whether or not the rows are ticked.
QList<qint64> TWSoggetti_RK::Mostrati() const {
  QList<qint64> r;
  for (int k = 0; k < modello_->rowCount(); ++k)
    if (!gview_->isRowHidden(k)) r << modello_->valore(k, QStringLiteral("PROGRESSIVO")).toLongLong();
  return r;
}

// Returns 0 when the grid has no current cell, so callers that need a subject must test for it.
qint64 TWSoggetti_RK::IdCorrente() const {
  const QModelIndex i = gview_->currentIndex();
  return i.isValid() ? modello_->valore(i.row(), QStringLiteral("PROGRESSIVO")).toLongLong() : 0;
}

void TWSoggetti_RK::B0Click(int tag) {
  if (tag == 2) {
    if (elenco_->Cancella(IdCorrente())) Caricato();
    return;
  }
  // The id in the window name keeps one card per subject: asking for subject 42 twice looks for
  // "Visualizza_Soggetto_42" and brings the open card back.
  if (tag == 1) {
    const qint64 id = IdCorrente();
    if (id != 0)
      ApriSchedaSoggetto(dm_, QStringLiteral("Visualizza_Soggetto_%1").arg(id), id, elenco_->TipoDiRiga(id));
    return;
  }
  const QString tipo = elenco_->TipoNuovo();
  if (tipo.isEmpty()) return;
  // A new card has no id yet, so its name uses the second of the day: 10:00:05 gives
  // "Nuovo_Soggetto_36005". A second click within the same second finds that card instead of
  // opening another.
  const QString nome = QStringLiteral("Nuovo_Soggetto_%1").arg(QTime::currentTime().msecsSinceStartOfDay() / 1000);
  QWidget* w = ApriSchedaSoggetto(dm_, nome, 0, tipo);
  if (auto* s = qobject_cast<TWSoggetto_RK*>(w); s && !s->isVisible()) s->show();
}

// In the picker, ElencoSoggetti decides: results 6 and 7 close the window with that code, others
// leave it open. In the list, a double click opens the card only if "Visualizza/Modifica" is
// enabled, so it respects the same right as the button.
void TWSoggetti_RK::DoppioClic(const QModelIndex& i) {
  const qint64 id = modello_->valore(i.row(), QStringLiteral("PROGRESSIVO")).toLongLong();
  if (modale_) {
    const int r = elenco_->Scegli(id);
    if (r == 6 || r == 7) done(r);
  } else if (id > 0 && toolbar_[1]->isEnabled()) {
    B0Click(1);
  }
}

// The menu object is kept but its entries are rebuilt at each opening, since the last ones depend
// on the clicked column and the current subject.
void TWSoggetti_RK::CostruisciPopup() {
  if (!popup_) popup_ = new QMenu(this);
  popup_->clear();
  const char* const selezioni[] = {"Seleziona/Deseleziona", "Seleziona tutto", "Deseleziona tutto",
                                   "Inverti selezione"};
  for (int k = 0; k < 4; ++k)
    connect(popup_->addAction(QString::fromLatin1(selezioni[k])), &QAction::triggered, this, [this, k] {
      // The index of the entry is the code given to Seleziona. The ids are gathered when the entry
      // is triggered, and the list is local, so the pointer is good only for the duration of the
      // call.
      const QList<qint64> m = Mostrati();
      elenco_->Seleziona(k, IdCorrente(), &m);
      stato_->setText(elenco_->TestoSelezionati());
    });
  if (elenco_->ValoreAlVoloOfferto(colonnaCliccata_, IdCorrente())) {
    popup_->addSeparator();
    connect(popup_->addAction(QStringLiteral("Modifica valore al volo: ") +
                              modello_->headerData(gview_->currentIndex().column(), Qt::Horizontal).toString()),
            &QAction::triggered, this, [this] { elenco_->ValoreAlVolo(colonnaCliccata_, IdCorrente()); });
  }
  QMenu* aspetto = popup_->addMenu(QStringLiteral("Aspetto griglia"));
  const char* const aspetti[] = {"Imposta come visualizzazione predefinita", "Reset visualizzazione predefinita",
                                 "Salva impostazione delle colonne", "Carica impostazione delle colonne"};
  for (int k = 0; k < 4; ++k)
    connect(aspetto->addAction(QString::fromLatin1(aspetti[k])), &QAction::triggered, this,
            [this, k] { dm_.SalvaRipristinaGriglia(gview_, QStringLiteral("SOGGETTI"), k, QString()); });
}

// Turns 1025 into operation 2 and 1026 into operation 4 on the stored position, passing top, left,
// width and height in that order. Any other command returns false and does nothing.
bool TWSoggetti_RK::WMSysCommand(int comando) {
  if (comando != MemorizzaPosizione && comando != AnnullaPosizione) return false;
  int t = y(), l = x(), w = width(), h = height();
  dm_.SalvaRipristinaPosizione(this, QStringLiteral("SOGGETTI"), comando == MemorizzaPosizione ? 2 : 4, t, l, w, h);
  return true;
}

void TWSoggetti_RK::ImportazioneGuidata() {
  const QString file = dm_.Aprifile(QString(), QString(), QStringLiteral("Seleziona file in formato .xls)"),
                                    QStringLiteral("*.xls"), QStringLiteral("MS Excel"), true, 0);
  // An empty name means no file was chosen, and no import window is created. Otherwise the method
  // returns while that window is still open, so the list isn't read again from here.
  if (file.isEmpty()) return;
  auto* w = new TWImportaXLSToTable(dm_);  // modeless, frees itself when closed
  w->Tabella = QStringLiteral("SOGGETTI");
  w->NomeFile = file;
  w->show();
}

void TWSoggetti_RK::CostruisciMenu() {
  CostruisciPopup();
  if (!comandi_) {
    comandi_ = new QMenu(this);
    toolbar_[3]->setMenu(comandi_);
    // The commands are rebuilt just before they open, while the print menu below is built once
    // because its entries never change. The check on comandi_ keeps a second call from attaching
    // everything twice.
    connect(comandi_, &QMenu::aboutToShow, this, &TWSoggetti_RK::CostruisciComandi);
    auto* stampa = new QMenu(this);
    connect(stampa->addAction(QStringLiteral("Stampa griglia")), &QAction::triggered, this, [this] {
      dm_.StampaComponenti(*modello_, QStringLiteral("ClientiFornitori"), QStringLiteral("Anagrafica"), 1);
    });
    connect(stampa->addAction(QStringLiteral("Esporta su Excel")), &QAction::triggered, this, [this] {
      const QString f = sceltaFile ? sceltaFile(QStringLiteral("~TEMPEXPORTFROMOV"), QStringLiteral(".xlsx"))
                                   : ScegliFileDestinazione(QStringLiteral("~TEMPEXPORTFROMOV"), QString(),
                                                            QStringLiteral(".xlsx"), QStringLiteral("Cartella MS Excel"),
                                                            false, false, {}, this);
      // The file is shown only if the export succeeds. A name ending in ".xls" is shown with an
      // "x" added, so "elenco.xls" becomes "elenco.xlsx".
      if (elenco_->EsportaExcel(f)) dm_.interazione().MostraFile(f.endsWith(QLatin1String(".xls")) ? f + u'x' : f);
    });
    connect(stampa->addAction(QStringLiteral("Esporta su fil CSV")), &QAction::triggered, this, [this] {
      const QString f = sceltaFile ? sceltaFile(QStringLiteral("~ANAGRAFICAOV"), QStringLiteral(".csv"))
                                   : ScegliFileDestinazione(QStringLiteral("~ANAGRAFICAOV"), QString(),
                                                            QStringLiteral(".csv"), QStringLiteral("File csv"), false,
                                                            false, {}, this);
      elenco_->EsportaCSV(f);
    });
    toolbar_[4]->setMenu(stampa);
  }
}

// Starts from an empty menu each time, because the agents, the current category, the linked
// address book, the privacy documents and the visible mail columns can all differ from the last
// opening.
void TWSoggetti_RK::CostruisciComandi() {
  comandi_->clear();
  QMenu* conta = comandi_->addMenu(QStringLiteral("Contabilità"));
  connect(conta->addAction(QStringLiteral("Crea partitario per i clienti/fornitori selezionati")),
          &QAction::triggered, this, [this] {
            elenco_->CreaPartitari();
            modello_->ricarica();
          });
  connect(comandi_->addAction(QStringLiteral("Controllo massivo PART. IVA e COD. FISCALE")), &QAction::triggered,
          this, [this] {
            elenco_->ControlloMassivo();
            modello_->ricarica();
          });
  QMenu* agenti = comandi_->addMenu(QStringLiteral("Assegna/Rimuovi agente"));
  connect(agenti->addAction(QStringLiteral("Nessun agente")), &QAction::triggered, this,
          [this] { elenco_->ImpostaAgente(0, Mostrati()); });
  agenti->addSeparator();
  // The id is copied into a named capture because structured bindings can't be captured directly
  // before C++20. Id 0, used above, stands for no agent.
  for (const auto& [id, nome] : elenco_->Agenti())
    connect(agenti->addAction(nome), &QAction::triggered, this, [this, id = id] { elenco_->ImpostaAgente(id, Mostrati()); });
  QMenu* zona = comandi_->addMenu(QStringLiteral("Assegnazione zona"));
  QMenu* cat = comandi_->addMenu(QStringLiteral("Categoria merceologica"));
  // One method serves both menus through the tag: 0 and 1 remove and assign the zone, 2 and 3 do
  // the same for the category.
  const std::tuple<QMenu*, const char*, int> voci[] = {{zona, "Rimuovi su soggetti a video", 0},
                                                       {zona, "Assegna ai soggetti a video...", 1},
                                                       {cat, "Rimuovi sui soggetti a video", 2},
                                                       {cat, "Assegna ai soggetti a video...", 3}};
  for (const auto& [m, c, tag] : voci)
    connect(m->addAction(QString::fromLatin1(c)), &QAction::triggered, this,
            [this, tag = tag] { elenco_->ImpostaZona(tag, Mostrati()); });
  cat->addSeparator();
  connect(cat->addAction(QStringLiteral("Visualizza scheda sconti (generale)")), &QAction::triggered, this,
          [this] { dm_.OperazioneSuFinestra(160, 1); });
  // The category comes from the table's current record, not from the grid's current cell. It is
  // captured by value, so the entry opens the category named in its text; when empty, the entry is
  // disabled.
  const QString catmerc = elenco_->TMemSoggetti().RecordCount() > 0
                              ? elenco_->TMemSoggetti().Value("CATMERC").toString()
                              : QString();
  QAction* perCat = cat->addAction(QStringLiteral("Visulizza scheda sconti per categoria merceologica \"") + catmerc +
                                   QLatin1Char('"'));
  perCat->setEnabled(!catmerc.isEmpty());
  connect(perCat, &QAction::triggered, this,
          [this, catmerc] { dm_.OperazioneSuFinestra(162, QVariantList{catmerc, QString()}); });
  QMenu* google = comandi_->addMenu(QStringLiteral("Google contacts"));
  google->setEnabled(dm_.GoogleContactsAttivato);
  QAction* aggancia = google->addAction(dm_.RubricaGoogleAttiva.isEmpty()
                                            ? QStringLiteral("Collega rubrica...")
                                            : QStringLiteral("Rubrica collegata: \"%1\"").arg(dm_.RubricaGoogleAttiva));
  aggancia->setCheckable(true);
  // A click flips the tick by itself, so it may not match the outcome; the next opening sets it
  // again from the name of the linked address book.
  aggancia->setChecked(!dm_.RubricaGoogleAttiva.isEmpty());
  connect(aggancia, &QAction::triggered, this, [this] { elenco_->AgganciaRubrica(); });
  google->addSeparator();
  QAction* sincro = google->addAction(QStringLiteral("Sincronizza contatti a video"));
  sincro->setEnabled(!dm_.RubricaGoogleAttiva.isEmpty());
  connect(sincro, &QAction::triggered, this, [this] { elenco_->SincronizzaContatti(Mostrati()); });
  connect(comandi_->addAction(QStringLiteral("Invia comunicazione ai soggetti selezionati")), &QAction::triggered,
          this, [this] {
            const QList<qint64> m = Mostrati();
            elenco_->InviaComunicazione(&m);
          });
  QMenu* gdpr = comandi_->addMenu(QStringLiteral("GDPR"));
  QMenu* informative = gdpr->addMenu(QStringLiteral("Menù informative"));
  connect(informative->addAction(QStringLiteral("Carica informativa PDF")), &QAction::triggered, this,
          [this] { elenco_->CaricaInformativa(); });
  QMenu* apri = informative->addMenu(QStringLiteral("Visualizza/Apri"));
  QMenu* rimuovi = informative->addMenu(QStringLiteral("Rimuovi"));
  QMenu* invia = gdpr->addMenu(QStringLiteral("Invia informativa (soggetti selezionati)"));
  // The mailing uses the addresses whose columns are visible: with "EMail" shown and "EMai cert."
  // hidden, email is true and pec is false. Both are fixed when the menu is built.
  const bool email = !gview_->isColumnHidden(16), pec = !gview_->isColumnHidden(17);
  for (const QString& n : elenco_->Informative()) {
    connect(invia->addAction(n), &QAction::triggered, this, [this, n, email, pec] { elenco_->Privacy(1, n, email, pec); });
    connect(apri->addAction(n), &QAction::triggered, this, [this, n] { elenco_->Privacy(4, n); });
    connect(rimuovi->addAction(n), &QAction::triggered, this, [this, n] { elenco_->Privacy(5, n); });
  }
  connect(gdpr->addAction(QStringLiteral("Modulo già inviato (per i soggetti selezionati)")), &QAction::triggered, this,
          [this] {
            elenco_->Privacy(2, QString());
            modello_->ricarica();
          });
  connect(gdpr->addAction(QStringLiteral("Modulo già rientrato (per i soggetti selezionati)")), &QAction::triggered,
          this, [this] {
            elenco_->Privacy(3, QString());
            modello_->ricarica();
          });
}

void TWSoggetti_RK::showEvent(QShowEvent* e) {
  // Only the first showing prepares and queries; showing the window again keeps its rows,
  // selection and filters.
  if (!mostrata_) {
    mostrata_ = true;
    if (modale_) {
      // A picker creates, opens and deletes nothing.
      toolbar_[3]->setEnabled(false);
      toolbar_[4]->setEnabled(false);
      // Clears any result left by an earlier picker before the user can choose.
      dm_.RisultatoModale = -1;
      barra_->hide();
    }
    // Must come before BQueryClick, because LeggiFiltri reads both the visibility and the tick of
    // this box.
    caselle_[6]->setVisible(elenco_->Is_Cantieri);
    caselle_[6]->setChecked(elenco_->Is_Cantieri);
    dm_.SalvaRipristinaGriglia(gview_, QStringLiteral("SOGGETTI"), 4, QString());
    BQueryClick();
    gview_->setFocus();
  }
  QDialog::showEvent(e);
}

bool TWSoggetti_RK::eventFilter(QObject* o, QEvent* e) {
  if (o == stato_ && e->type() == QEvent::MouseButtonDblClick) {
    ImportazioneGuidata();
    return true;
  }
  if (o == gview_->viewport() && e->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(e);
    const QModelIndex i = gview_->indexAt(m->position().toPoint());
    // Any cell but the tick: the subject goes with the mouse if it starts a drag.
    inizioTrascina_ = m->position().toPoint();
    // Only remembers where the press fell and on which subject; the event goes on, so the grid
    // still selects the row. An id of 0, for the tick column or the empty area, means no drag can
    // start.
    idTrascina_ = i.isValid() && i.column() != 0 ? modello_->valore(i.row(), QStringLiteral("PROGRESSIVO")).toLongLong() : 0;
  }
  if (o == gview_->viewport() && e->type() == QEvent::MouseMove && idTrascina_ > 0) {
    auto* m = static_cast<QMouseEvent*>(e);
    // A drag starts only with the left button held and the pointer far enough away, counting both
    // axes: with a threshold of 10 pixels, a move of 6 across and 4 down is just enough.
    if ((m->buttons() & Qt::LeftButton) &&
        (m->position().toPoint() - inizioTrascina_).manhattanLength() >= QApplication::startDragDistance()) {
      const QString testo = elenco_->TestoTrascinamento(idTrascina_);
      // Cleared before exec(), which runs its own event loop until the drop, so one press starts
      // at most one drag.
      idTrascina_ = 0;
      if (!testo.isEmpty()) {
        auto* dati = new QMimeData;
        dati->setText(testo);
        auto* trascina = new QDrag(gview_);
        trascina->setMimeData(dati);
        trascina->exec(Qt::CopyAction);
      }
      return true;
    }
  }
  // Typing in the grid edits the search box without moving the focus: Return searches, Backspace
  // drops the last character, and a printable key is added in capitals, "r" as "R". Keys without
  // text, such as the arrows, pass on and still move through the rows.
  if (o == gview_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      BQueryClick();
      return true;
    }
    if (k->key() == Qt::Key_Backspace) {
      QString t = edCerca_->text();
      t.chop(1);
      edCerca_->setText(t);
      return true;
    }
    if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
      edCerca_->setText(edCerca_->text() + k->text().toUpper());
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

// Looks among the top-level windows for a card with this object name and brings it to the front;
// the subject and kind passed in are then ignored. Otherwise it creates a card and names it, so
// that the next call can find it.
QWidget* ApriSchedaSoggetto(TDM_RK& dm, const QString& nome, qint64 soggetto, const QString& tipo) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* c = qobject_cast<TWSoggetto_RK*>(w); c && c->objectName() == nome) {
      c->show();
      c->raise();
      c->activateWindow();
      return c;
    }
  auto* c = new TWSoggetto_RK(dm, soggetto, tipo);
  c->setObjectName(nome);
  c->show();
  return c;
}

void RegistraElencoSoggetti(TDM_RK& dm) {
  for (int codice : {30, 31}) {
    VoceFinestra v;
    // The data module is captured by reference, so it must outlive the registration. Both kinds
    // open the non-modal list, and 31 turns on job mode.
    v.crea = [&dm](int quale, const QVariant&) -> QWidget* { return new TWSoggetti_RK(dm, false, quale == 31); };
    // Has to give the same name the constructor sets as object name: 30 gives "WSoggetti_Da_Menu"
    // and 31 "WCantieri_Da_Menu".
    v.nome = [](int quale, const QVariant&) {
      return QString::fromLatin1(quale == 31 ? TWSoggetti_RK::NomeCantieri : TWSoggetti_RK::NomeMenu);
    };
    v.classe = &TWSoggetti_RK::staticMetaObject;
    ApriFinestre::di(dm).registra(codice, v);
  }
}

}  // namespace orv
