/*
 * Shows the item list in a window that serves both as the menu's list and as a modal picker. The
 * controls are copied by LeggiFiltri into the filters of elenco_, which runs the query and fills
 * the tables behind the two grids; Caricato then brings the window back to rest. While a load
 * runs, Progresso lets events through, so the search button can stop it. Menu entries pass a
 * handler name and a number through Comando to elenco_, and drops reach it through FiltroCaduta.
 * The window keeps the widgets, the keys and the dragging; elenco_ holds the data and carries out
 * the commands.
 */
#include "masterdata/ui/TWArticoli_RK.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QToolBox>
#include <QUrl>
#include <QVBoxLayout>

#include "core/datamodule/ServiziAnagrafiche.h"
#include "core/datamodule/TDM_RK.h"
#include "core/ui/ApriFinestre.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWRicarichi_RK.h"
#include "core/util/DatePeriodi.h"
#include "masterdata/items/Comuni.h"
#include "masterdata/ui/ColonneDataSet.h"
#include "masterdata/ui/TFrameAlberoArticoli_RK.h"
#include "masterdata/ui/TFrameInventario_RK.h"
#include "platform/Excel.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"

namespace orv {

namespace {

// The icon number a column shows for a value above 0.
int IconaColonna(const QString& campo) {
  // A field without an icon gives -1, which data() tests with >= 0 before treating the column as
  // an icon column.
  static const QHash<QString, int> icone = {
      {"NDISTINTA", 54}, {"NCONNESSIONI", 154}, {"NALTERNATIVI", 59}, {"NCOMPLETAMENTO", 73},
      {"QTAOAF", 26},    {"QTAODC", 60},        {"GIORNIOBSOLESCENZA", 22}};
  return icone.value(campo, -1);
}

// Numbers 154 and 58 share one picture: the NCONNESSIONI column uses 154 and the legend 58, so
// both must stay on the same case. An unknown number gives a null icon.
QIcon Icona(int numero) {
  QStyle* s = QApplication::style();
  switch (numero) {
    case 54: return s->standardIcon(QStyle::SP_FileDialogListView);
    case 154:
    case 58: return s->standardIcon(QStyle::SP_DriveNetIcon);
    case 59: return s->standardIcon(QStyle::SP_BrowserReload);
    case 73: return s->standardIcon(QStyle::SP_FileDialogNewFolder);
    case 26: return s->standardIcon(QStyle::SP_ArrowDown);
    case 60: return s->standardIcon(QStyle::SP_ArrowUp);
    case 22: return s->standardIcon(QStyle::SP_MessageBoxWarning);
    default: return {};
  }
}

// A null counts as 0, so an empty quantity neither shows an icon nor shifts the stock sum.
double Reale(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The grids over the list's tables: the tick as a check box, the stock colours, the icons.
class ModelloArticoli : public ColonneDataSet {
 public:
  // The base is built before the members, so it has read the column list before the move empties
  // it. With selezioni true the model serves the lower grid: no icons or stock colours, and ticks
  // go to SpuntaSelezione.
  ModelloArticoli(ElencoArticoli& elenco, MemTable& tabella, QList<ColonnaGriglia> colonne,
                  bool selezioni, QObject* parent)
      : ColonneDataSet(tabella, colonne, parent), elenco_(elenco), selezioni_(selezioni),
        colonne_(std::move(colonne)) {}

  // A column out of range gives an empty field name, which matches none of the special cases.
  QString Campo(int colonna) const { return colonne_.value(colonna).campo; }
  int Colonna(const QString& campo) const {
    for (int k = 0; k < colonne_.size(); ++k)
      if (colonne_[k].campo == campo) return k;
    return -1;
  }

  // The order of the cases matters: tick, icons, stock colours, then the grey of unmanaged items.
  // A GIAC cell with a stock colour therefore keeps it on a grey row. What no case answers goes to
  // the base model.
  QVariant data(const QModelIndex& i, int role) const override {
    if (!i.isValid()) return {};
    const QString campo = Campo(i.column());
    if (campo == QLatin1String("SELEZIONATO")) {
      if (role == Qt::CheckStateRole)
        return valore(i.row(), campo).toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked;
      // The stored letter is withheld, otherwise "S" would be drawn beside the check box.
      if (role == Qt::DisplayRole) return {};
    }
    if (!selezioni_) {
      const int icona = IconaColonna(campo);
      if (icona >= 0) {
        // The number itself is not displayed, just its icon when above 0. Qt::UserRole gives the
        // icon number, or 0 when none is shown, so the state can be read without comparing
        // pictures.
        const bool mostra = Reale(valore(i.row(), campo)) > 0;
        if (role == Qt::DisplayRole) return {};
        if (role == Qt::DecorationRole) return mostra ? Icona(icona) : QVariant();
        if (role == Qt::UserRole) return mostra ? icona : 0;
      }
      const bool nonGestito = valore(i.row(), "GESTITO").toString().trimmed() == QLatin1String("N");
      if (campo == QLatin1String("GIAC") && (role == Qt::BackgroundRole || role == Qt::ForegroundRole)) {
        const double giac = Reale(valore(i.row(), "GIAC"));
        // Stock left after the minimum, plus the QTAOAF quantity and minus the QTAODC one. With
        // GIAC 5, SCMIN 10, QTAOAF 3 and QTAODC 0 it is -2, so the cell turns yellow with red
        // text; with QTAOAF 6 it is 1 and keeps the normal colours.
        const double resto = giac - Reale(valore(i.row(), "SCMIN")) +
                             Reale(valore(i.row(), "QTAOAF")) - Reale(valore(i.row(), "QTAODC"));
        // Negative stock is tested first, so red wins over yellow when both conditions hold.
        if (giac < 0) return role == Qt::BackgroundRole ? QColor(Qt::red) : QColor(Qt::yellow);
        if (resto < 0) return role == Qt::BackgroundRole ? QColor(Qt::yellow) : QColor(Qt::red);
      }
      if (nonGestito && role == Qt::BackgroundRole) return QColor(Qt::gray);
      if (nonGestito && role == Qt::ForegroundRole) return QColor(Qt::white);
    }
    return ColonneDataSet::data(i, role);
  }

  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = ColonneDataSet::flags(i) | Qt::ItemIsDragEnabled;
    if (Campo(i.column()) == QLatin1String("SELEZIONATO")) f |= Qt::ItemIsUserCheckable;
    return f;
  }

  // Just the tick and the quantity can be written. The item is addressed by its PROGRESSIVO, not
  // by its row, and the list makes the change; the return value is the list's answer.
  bool setData(const QModelIndex& i, const QVariant& v, int role) override {
    if (!i.isValid()) return false;
    const qint64 id = valore(i.row(), "PROGRESSIVO").toLongLong();
    const QString campo = Campo(i.column());
    if (campo == QLatin1String("SELEZIONATO") && role == Qt::CheckStateRole) {
      const bool s = v.toInt() == Qt::Checked;
      return selezioni_ ? elenco_.SpuntaSelezione(id, s) : elenco_.Spunta(id, s);
    }
    if (campo == QLatin1String("_QTASEL") && role == Qt::EditRole) {
      // Typed text that does not convert to a valid value is refused before it reaches the list,
      // and the quantity stays as it was.
      const QVariant q = DataSet::DaTestoDigitato(v.toString(), TipoDato::Reale);
      return q.isValid() && elenco_.ImpostaQuantita(id, q.toDouble());
    }
    return false;
  }

 private:
  // Not owned: both grids' models work on the window's one list.
  ElencoArticoli& elenco_;
  bool selezioni_;
  QList<ColonnaGriglia> colonne_;
};

// nascosta hides the column in the view alone; the model still has it, so the user can be shown it
// and its index does not change.
struct Colonna {
  const char* caption;
  const char* campo;
  bool nascosta;
};
// The order here is the model's column order, and other code relies on the positions: 0 and 2 to 8
// are the narrow columns, 9 is PROGRESSIVO, 13 CODCOMPOSTO and 17 DESCRIZIONE. A column inserted
// in the middle means changing the constructor and Caricato too.
const Colonna kColonneGriglia[] = {
    {"", "SELEZIONATO", false},          {"Qtà sel.", "_QTASEL", true},
    {"D", "NDISTINTA", false},           {"C", "NCONNESSIONI", false},
    {"AA", "NALTERNATIVI", false},       {"AC", "NCOMPLETAMENTO", false},
    {"OC", "QTAODC", false},             {"OF", "QTAOAF", false},
    {"!", "GIORNIOBSOLESCENZA", false},  {"Progr.", "PROGRESSIVO", false},
    {"Cod. 1", "FAMART", false},         {"Cod. 2", "CATART", false},
    {"Cod. 3", "CODART", true},          {"Codice", "CODCOMPOSTO", false},
    {"Fornitore", "FILIFORNITORE", true}, {"Codice alternativo", "CODFORNITORE", false},
    {"EAN 13", "CODICEEAN13", false},    {"Descr.", "DESCRIZIONE", false},
    {"Descr. 3", "DESCR3", true},        {"UM", "UM", false},
    {"Scorta", "SCMIN", true},           {"Giacenza", "GIAC", false},
    {"Molt. prezzo", "PRZQTA", true},    {"Costo nettissimo", "COSTONETTISSIMO", false},
    {"Prezzo a lis. 1", "PV1", false},   {"Prezzo a lis. 2", "PV2", false},
    {"Prezzo a lis. 3", "PV3", false},   {"Prezzo a lis. 4", "PV4", false},
    {"Prezzo a lis. 5", "PV5", false},   {"Prezzo a lis. 6", "PV6", false},
    {"Prezzo a lis. 7", "PV7", false},   {"Prezzo a lis. 8", "PV8", false},
    {"Inventariabile", "INVENT", true},  {"Gestito", "GESTITO", true},
    {"Fam. di sconto", "FAMSCO", true},  {"Fam. statistica", "FAMSTAT", true},
    {"Gruppo merc.", "GRUPPOMERC", true}, {"Disp.", "DISPO", false},
    {"Colloc. 1", "POSIZIONE1", false},  {"Colloc. 2", "POSIZIONE2", true},
    {"Netto base", "COSTONETTO", true},
};

// Turns the drag and drop events of a widget into two callbacks: attivo_ says whether drops are
// taken now, caduta_ does the work and says whether it succeeded. Widgets thus become drop targets
// without being subclassed.
class FiltroCaduta : public QObject {
 public:
  using Caduta = std::function<bool(const QMimeData&)>;
  FiltroCaduta(QObject* parent, std::function<bool()> attivo, Caduta caduta)
      : QObject(parent), attivo_(std::move(attivo)), caduta_(std::move(caduta)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both. The event is consumed
    // even when refused, which keeps the widget's own drag handling out of it.
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      auto* d = static_cast<QDragMoveEvent*>(e);
      if (attivo_()) d->acceptProposedAction(); else d->ignore();
      return true;
    }
    if (e->type() == QEvent::Drop) {
      auto* d = static_cast<QDropEvent*>(e);
      // attivo_ is asked again at the drop, and when it says no caduta_ is not run at all.
      if (attivo_() && caduta_(*d->mimeData())) d->acceptProposedAction();
      return true;
    }
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<bool()> attivo_;
  Caduta caduta_;
};

// The filter is a child of the widget it watches, so it is deleted along with it.
void AccettaCadute(QWidget* w, std::function<bool()> attivo, FiltroCaduta::Caduta caduta) {
  w->setAcceptDrops(true);
  w->installEventFilter(new FiltroCaduta(w, std::move(attivo), std::move(caduta)));
}

}  // namespace

// The build order matters. elenco_ exists first because the models take references to its tables;
// the filter controls come before the drop targets that use them, and the menus before the rights
// that disable them. No query runs here: the first load waits for showEvent.
TWArticoli_RK::TWArticoli_RK(TDM_RK& dm, bool modale, QWidget* parent)
    : QDialog(parent), dm_(dm), modale_(modale), elenco_(std::make_unique<ElencoArticoli>(dm)) {
  elenco_->modale = modale;
  setObjectName(QLatin1String(modale ? NomeModale : NomeMenu));
  setWindowTitle(modale ? QStringLiteral("Seleziona un articolo") : QString::fromLatin1(Caption));
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  resize(1100, 720);
  // 1. Look and the stored place.
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  int t = 0, l = 0, w = 0, h = 0;
  // Comes after resize(), which would otherwise overwrite a restored size with 1100 x 720.
  // Operation 3 is the one used at opening; WMSysCommand uses 2 and 4 with the same "ARTICOLI"
  // key.
  dm_.SalvaRipristinaPosizione(this, QStringLiteral("ARTICOLI"), 3, t, l, w, h);

  auto* radice = new QVBoxLayout(this);
  barra_ = new QMenuBar(this);
  radice->setMenuBar(barra_);

  // Toolbar with the import area.
  auto* tb = new QHBoxLayout;
  for (const char* c : {"Nuovo", "Visualizza/Modifica", "Cancella", "Clona"}) {
    auto* b = new QPushButton(QString::fromUtf8(c), this);
    toolbar_ << b;
    tb->addWidget(b);
  }
  // Command numbers for B0Click in button order: "Nuovo" 0, "Visualizza/Modifica" 2, "Cancella" 3,
  // "Clona" 1. Each lambda copies its own number, since k has moved on by the time of the click.
  const int numeri[] = {0, 2, 3, 1};
  for (int k = 0; k < 4; ++k)
    connect(toolbar_[k], &QPushButton::clicked, this,
            [this, n = numeri[k]] { elenco_->B0Click(n, IdCorrente()); });
  areaImporta_ = new QLabel(QStringLiteral("TRASCINA QUI FILE .XLS PER IMPORTARE ANAGRAFICHE E FILE "
                                           "DI COLLOCAZIONI"),
                            this);
  areaImporta_->setFrameShape(QFrame::Box);
  areaImporta_->setAlignment(Qt::AlignCenter);
  tb->addWidget(areaImporta_, 1);
  radice->addLayout(tb);

  auto* corpo = new QHBoxLayout;
  auto* sinistra = new QVBoxLayout;
  CostruisciFiltri(this);
  // CostruisciFiltri returns nothing, so its group box is found by object name; the name set there
  // must stay equal to this one.
  auto* pannelloFiltri = findChild<QGroupBox*>(QStringLiteral("PFiltri"));
  sinistra->addWidget(pannelloFiltri);

  // The item grid.
  QList<ColonnaGriglia> colonne;
  for (const Colonna& c : kColonneGriglia)
    colonne << ColonnaGriglia{QLatin1String(c.campo), QString::fromUtf8(c.caption), false};
  modello_ = new ModelloArticoli(*elenco_, elenco_->TMemArt(), colonne, false, this);
  gview_ = new QTableView(this);
  gview_->setObjectName(QStringLiteral("GView"));
  gview_->setModel(modello_);
  gview_->setSelectionBehavior(QAbstractItemView::SelectRows);
  gview_->setSelectionMode(QAbstractItemView::SingleSelection);
  // This stops editors from opening, but not the ticks: the delegate toggles a check box whatever
  // the edit triggers are.
  gview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gview_->verticalHeader()->hide();
  gview_->verticalHeader()->setDefaultSectionSize(25);
  for (int k = 0; k < colonne.size(); ++k) {
    // colonne was filled from kColonneGriglia entry by entry, so the same k is valid in both.
    gview_->setColumnHidden(k, kColonneGriglia[k].nascosta);
    if (k == 0 || (k >= 2 && k <= 8)) gview_->setColumnWidth(k, 30);  // the tick and the icons
  }
  gview_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Both objects need the filter: mouse events arrive at the viewport, key events at the view
  // itself.
  gview_->viewport()->installEventFilter(this);
  gview_->installEventFilter(this);
  sinistra->addWidget(gview_, 1);

  // Legend.
  auto* legenda = new QGroupBox(QStringLiteral("LEGENDA"), this);
  auto* ll = new QHBoxLayout(legenda);
  const QList<QPair<QString, int>> voci = {{"Distinta", 54},      {"Conness.", 58},
                                           {"Art. alternativi", 59}, {"Art. complem.", 73},
                                           {"Ord. fornitore", 26}, {"Ord. cliente", 60},
                                           {"Prezzo obsoleto", 22}};
  for (const auto& [testo, icona] : voci) {
    auto* x = new QLabel(legenda);
    x->setPixmap(Icona(icona).pixmap(16, 16));
    ll->addWidget(x);
    ll->addWidget(new QLabel(testo, legenda));
    ll->addSpacing(18);
  }
  ll->addStretch(1);
  sinistra->addWidget(legenda);

  // Selections.
  pSelezioni_ = new QGroupBox(QStringLiteral("ARTICOLI SELEZIONATI"), this);
  auto* ls = new QVBoxLayout(pSelezioni_);
  // In this grid column 5 is DESCRIZIONE, stretched below, and column 6 is ORDINE, hidden when the
  // rows are not sorted by it. Those numbers follow this list, not kColonneGriglia.
  modello2_ = new ModelloArticoli(
      *elenco_, elenco_->TMemSelezioni(),
      {{"SELEZIONATO", ""}, {"_QTASEL", "Qtà sel.", true}, {"PROGRESSIVO", "Progr."},
       {"CODCOMPOSTO", "Codice"}, {"CODFORNITORE", "Codice alternativo"},
       {"DESCRIZIONE", "Descr."}, {"ORDINE", "Ord."}},
      true, this);
  gview2_ = new QTableView(pSelezioni_);
  gview2_->setObjectName(QStringLiteral("GView2"));
  gview2_->setModel(modello2_);
  gview2_->verticalHeader()->hide();
  gview2_->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
  gview2_->setColumnWidth(0, 30);
  gview2_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
  gview2_->viewport()->installEventFilter(this);
  gview2_->setContextMenuPolicy(Qt::CustomContextMenu);
  ls->addWidget(gview2_);
  auto* rimuovi = new QPushButton(QStringLiteral("RIMUOVI SELEZIONI"), pSelezioni_);
  connect(rimuovi, &QPushButton::clicked, this, [this] { elenco_->Rimuoviselezioni1Click(); });
  ls->addWidget(rimuovi);
  sinistra->addWidget(pSelezioni_);
  // 2. The selections in the order they were ticked, when the configuration says so.
  IniFile ini(dm_.FILE_CONFIGURAZIONE);
  ini.carica();
  // A missing key reads as "F", so without a configured "S" the selections are sorted by
  // CODCOMPOSTO.
  if (ini.valore(QStringLiteral("GENERALE"), QStringLiteral("ORDINAMENTO_ARTICOLI_SELEZIONATI"),
                 QStringLiteral("F")) == QLatin1String("S")) {
    elenco_->TMemSelezioni().SetIndexFieldNames(QStringLiteral("ORDINE"));
  } else {
    elenco_->TMemSelezioni().SetIndexFieldNames(QStringLiteral("CODCOMPOSTO"));
    gview2_->setColumnHidden(6, true);
  }

  // Status bar of the load.
  stato_ = new QWidget(this);
  auto* lst = new QHBoxLayout(stato_);
  etichetta_ = new QLabel(QStringLiteral("ESTRAZIONE ARTICOLI..."), stato_);
  barraCarico_ = new QProgressBar(stato_);
  lst->addWidget(etichetta_);
  lst->addWidget(barraCarico_, 1);
  // Stays hidden until the first call of Progresso, and Caricato hides it again.
  stato_->hide();
  sinistra->addWidget(stato_);
  corpo->addLayout(sinistra, 1);

  // Classification bar, collapsed.
  classificazioni_ = new QToolBox(this);
  classificazioni_->setObjectName(QStringLiteral("ClassificazioneArticoli"));
  // The two pages start empty; ClassificazioneArticoliPanelActivate puts a tree in a page the
  // first time it is opened.
  classificazioni_->addItem(new QWidget(classificazioni_), QStringLiteral("GRUPPI MERCEOLOGICI"));
  classificazioni_->addItem(new QWidget(classificazioni_), QStringLiteral("CODICE 1 . CODICE 2"));
  auto* barraAlberi = barraAlberi_ = new QGroupBox(QStringLiteral("Classificazioni ad albero"), this);
  barraAlberi->setCheckable(true);
  barraAlberi->setChecked(false);
  // Unchecking a group box disables its children but does not hide them, so the tool box is hidden
  // explicitly here and in the toggled handler.
  classificazioni_->setVisible(false);
  auto* la = new QVBoxLayout(barraAlberi);
  la->addWidget(classificazioni_);
  // Connected after setChecked and addItem, whose own signals would otherwise build a tree during
  // construction, before anyone opens the bar.
  connect(barraAlberi, &QGroupBox::toggled, this, [this](bool aperta) {
    classificazioni_->setVisible(aperta);
    if (aperta) ClassificazioneArticoliPanelActivate(classificazioni_->currentIndex());
  });
  connect(classificazioni_, &QToolBox::currentChanged, this,
          [this](int p) { ClassificazioneArticoliPanelActivate(p); });
  corpo->addWidget(barraAlberi);
  radice->addLayout(corpo, 1);

  CostruisciMenu();

  // 3-4. The list's events, the drop targets.
  elenco_->progresso = [this](int c, int n) { Progresso(c, n); };
  elenco_->selezioniCambiate = [this] { AggiornaSelezioni(); };
  elenco_->cercaSvuotata = [this] {
    QApplication::beep();
    // Without the blocker, clear() would fire textChanged and read the filters again in the middle
    // of the list's own call.
    const QSignalBlocker b(edCerca_);
    edCerca_->clear();
    Caricato();
  };
  // Evaluated at each drag event, so a change in the list's state takes effect at once on the
  // targets that share it.
  const auto attivo = [this] { return elenco_->AccettaDrop(); };
  AccettaCadute(gview_->viewport(), attivo, [this](const QMimeData& m) {
    return m.hasText() && elenco_->AccettatoreDragDrop(m.text());
  });
  AccettaCadute(areaImporta_, attivo, [this](const QMimeData& m) {
    QStringList file;
    for (const QUrl& u : m.urls()) file << u.toLocalFile();
    // An exception must not travel through Qt's event delivery, so it ends here and the drop
    // counts as refused.
    try {
      return elenco_->AccettaArticoliXLSDrop(file);
    } catch (...) {
      return false;  // the imports said what went wrong
    }
  });
  for (QComboBox* c : {pos1_, pos2_})
    AccettaCadute(c, attivo, [this](const QMimeData& m) {
      // Both positions are sent whichever box received the drop, with the texts shown at that
      // moment.
      return m.hasText() &&
             elenco_->AccettatoreCollocazioneDrop(m.text(), pos1_->currentText(), pos2_->currentText());
    });
  AccettaCadute(edGruppo_, attivo, [this](const QMimeData& m) {
    return m.hasText() && elenco_->AccettatoreGruppoMercDrop(m.text(), edGruppo_->text());
  });

  // 5. The user's rights.
  if (ArticoliSolaLettura(dm_)) {
    for (QPushButton* b : toolbar_) b->setEnabled(false);
    menuPrezzi_->setEnabled(false);
  }
  // Just an "N" takes the prints away; an empty or missing value leaves them enabled.
  if (dm_.QUtente.value(QStringLiteral("STAMPA_ART")).toString().trimmed() == QLatin1String("N"))
    menuStampe_->setEnabled(false);

  connect(gview_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    const qint64 id = modello_->valore(i.row(), "PROGRESSIVO").toLongLong();
    if (id == 0) return;
    if (modale_) {
      // In the picker a result of 6 from Scegli closes the window with that same code; with
      // another result it stays open for a new choice.
      if (elenco_->Scegli(id) == 6) done(6);
    } else if (toolbar_[1]->isVisible() && toolbar_[1]->isEnabled()) {
      elenco_->B0Click(2, id);
    }
  });
  connect(gview_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
    // The first popup entry depends on the current item: its caption and number are set just
    // before the menu opens, and its handler reads the number back from the action when clicked.
    const ElencoArticoli::VoceGestito v = elenco_->PopupGrigliaPopup(IdCorrente());
    voceGestito_->setText(v.caption);
    voceGestito_->setData(v.numero);
    popup_->popup(gview_->viewport()->mapToGlobal(p));
  });
  connect(gview2_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
    popup_->popup(gview2_->viewport()->mapToGlobal(p));
  });
}

// The body runs before elenco_ and the child widgets are destroyed, so from here on the list
// cannot call back into a window that is being taken apart.
TWArticoli_RK::~TWArticoli_RK() {
  elenco_->progresso = nullptr;
  elenco_->selezioniCambiate = nullptr;
  elenco_->cercaSvuotata = nullptr;
}

// Builds the controls and their connections but applies no filter: the values reach the query when
// LeggiFiltri copies them.
void TWArticoli_RK::CostruisciFiltri(QWidget* p) {
  auto* g = new QGroupBox(QStringLiteral("Ricerca"), p);
  g->setObjectName(QStringLiteral("PFiltri"));
  auto* l = new QGridLayout(g);
  edCerca_ = new QLineEdit(g);
  edCerca_->setObjectName(QStringLiteral("EdCerca"));
  l->addWidget(edCerca_, 0, 0, 1, 4);
  bQuery_ = new QPushButton(QStringLiteral("Cerca"), g);
  bQuery_->setObjectName(QStringLiteral("BQuery"));
  bAnnulla_ = new QPushButton(QStringLiteral("Annulla caricamento"), g);
  l->addWidget(bQuery_, 0, 4);
  l->addWidget(bAnnulla_, 0, 5);
  auto* modi = new QHBoxLayout;
  auto* gruppo = new QButtonGroup(g);
  const char* nomi[] = {"Progressivo", "Codice%", "%Codice%", "Codice alt.%", "%Codice alt.%", "Barcode"};
  // The position in this list is the search mode itself: LeggiFiltri stores the index of the
  // checked button, so "%Codice%" is 2, the default, and "Barcode" is 5. Reordering the captions
  // changes what gets searched.
  for (int k = 0; k < 6; ++k) {
    auto* r = new QRadioButton(QString::fromUtf8(nomi[k]), g);
    r->setObjectName(QStringLiteral("Modo%1").arg(k));
    gruppo->addButton(r);
    modi_ << r;
    modi->addWidget(r);
  }
  ovunque_ = new QRadioButton(QStringLiteral("Ovunque"), g);
  ovunque_->setObjectName(QStringLiteral("Ovunque"));
  // Exclusive with the six modes but not in modi_. When it is chosen no mode button is checked, so
  // LeggiFiltri gives modo 0 together with ovunque true.
  gruppo->addButton(ovunque_);
  modi->addWidget(ovunque_);
  modi_[2]->setChecked(true);
  l->addLayout(modi, 1, 0, 1, 6);
  soloGestiti_ = new QCheckBox(QStringLiteral("Solo gestiti"), g);
  soloGestiti_->setChecked(true);
  giacenza_ = new QCheckBox(QStringLiteral("Solo con giacenza positiva"), g);
  sottoscorta_ = new QCheckBox(QStringLiteral("Solo sottoscorta"), g);
  l->addWidget(soloGestiti_, 2, 0);
  l->addWidget(giacenza_, 2, 1);
  l->addWidget(sottoscorta_, 2, 2);
  gruppo_ = new QCheckBox(QStringLiteral("Solo gruppo merceol."), g);
  edGruppo_ = new QLineEdit(g);
  edGruppo_->setReadOnly(true);
  l->addWidget(gruppo_, 3, 0);
  l->addWidget(edGruppo_, 3, 1, 1, 2);
  cod1_ = new QCheckBox(QStringLiteral("Filtro su cod.1"), g);
  cod2_ = new QCheckBox(QStringLiteral("Filtro su cod.2"), g);
  edCodice_ = new QLineEdit(g);
  edCodice_->setReadOnly(true);
  l->addWidget(cod1_, 3, 3);
  l->addWidget(cod2_, 3, 4);
  l->addWidget(edCodice_, 3, 5);
  movimentati_ = new QCheckBox(QStringLiteral("Solo movimentati dal/al"), g);
  dal_ = new QDateEdit(InizioAnnoCorrente(), g);
  al_ = new QDateEdit(FineAnnoCorrente(), g);
  for (QDateEdit* d : {dal_, al_}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
  l->addWidget(movimentati_, 4, 0);
  l->addWidget(dal_, 4, 1);
  l->addWidget(al_, 4, 2);
  l->addWidget(new QLabel(QStringLiteral("Collocazione"), g), 4, 3);
  pos1_ = new QComboBox(g);
  pos2_ = new QComboBox(g);
  // Editable, so a position that is not among the proposals can be typed as well.
  for (QComboBox* c : {pos1_, pos2_}) c->setEditable(true);
  l->addWidget(pos1_, 4, 4);
  l->addWidget(pos2_, 4, 5);
  l->addWidget(new QLabel(QStringLiteral("Fam. di sconto"), g), 5, 0);
  famsco_ = new QComboBox(g);
  famsco_->setEditable(true);
  l->addWidget(famsco_, 5, 1);
  auto* sconti = new QPushButton(QStringLiteral("VISUALIZZA/CONFIGURA SCONTI PER FAMIGLIA"), g);
  connect(sconti, &QPushButton::clicked, this, [this] {
    // The family is read at the click, so the discounts open on the one shown in the box at that
    // moment.
    dm_.OperazioneSuFinestra(161, QVariantList{QString(), famsco_->currentText()});
  });
  l->addWidget(sconti, 5, 2);
  descrizione_ = new QCheckBox(QStringLiteral("Filtro su descrizione articolo"), g);
  edDescrizione_ = new QLineEdit(g);
  auto* descrAnd = new QRadioButton(QStringLiteral("AND"), g);
  descrOr_ = new QRadioButton(QStringLiteral("OR"), g);
  // A group of its own keeps AND/OR independent of the search modes, although the buttons share
  // one parent.
  auto* gAndOr = new QButtonGroup(g);
  gAndOr->addButton(descrAnd);
  gAndOr->addButton(descrOr_);
  descrAnd->setChecked(true);
  l->addWidget(descrizione_, 6, 0);
  l->addWidget(edDescrizione_, 6, 1, 1, 3);
  l->addWidget(descrAnd, 6, 4);
  l->addWidget(descrOr_, 6, 5);

  connect(bQuery_, &QPushButton::clicked, this, [this] { BQueryClick(); });
  connect(bAnnulla_, &QPushButton::clicked, this, [this] { elenco_->Ferma(); });
  // The barcode reader: 13 characters in mode "Barcode" load at once.
  connect(edCerca_, &QLineEdit::textChanged, this, [this] {
    // Typing is possible during a load because Progresso processes events; the filters must not
    // change under the running query.
    if (elenco_->InCaricamento()) return;
    // Read as it is typed, not written back: a blank typed between two words stays.
    LeggiFiltri(false);
    // True means that the list has run a query for this text, so the window is refreshed just as
    // after a click on "Cerca".
    if (elenco_->EdCercaPropertiesChange()) Caricato();
  });
  for (QWidget* w : std::initializer_list<QWidget*>{edCerca_, edGruppo_, edCodice_, pos1_, pos2_,
                                                    famsco_, edDescrizione_})
    w->installEventFilter(this);
  // Proposal lists, filled on entering them.
  pos1_->installEventFilter(this);
  pos2_->installEventFilter(this);
  famsco_->installEventFilter(this);
}

void TWArticoli_RK::CostruisciMenu() {
  // Adds an entry that sends its handler name and number to Comando. The name chooses the
  // operation and the number its variant: "Controllanuoveconnessioni1Click" serves four entries
  // with 0, 1, 3 and 4.
  const auto voce = [this](QMenu* m, const QString& testo, const QString& handler, int numero) {
    QAction* a = m->addAction(testo);
    a->setData(numero);
    connect(a, &QAction::triggered, this, [this, a, handler] { Comando(handler, a->data().toInt()); });
    return a;
  };
  menuPrezzi_ = barra_->addMenu(QStringLiteral("Aggiornamento prezzi/Listini"));
  voce(menuPrezzi_, QStringLiteral("Sincronizzazione con listini"), "Sincronizzazione1Click", 0);
  voce(menuPrezzi_, QStringLiteral("Controlla nuove connessioni (solo su articoli a video)"),
       "Controllanuoveconnessioni1Click", 0);
  voce(menuPrezzi_, QStringLiteral("Elimina connessioni nulle (solo su articoli a video)"),
       "Controllanuoveconnessioni1Click", 1);
  voce(menuPrezzi_, QStringLiteral("Aggancia barcode a listino grossista - sovrascrivi tutti"),
       "Controllanuoveconnessioni1Click", 3);
  voce(menuPrezzi_, QStringLiteral("Aggancia barcode a listino grossista - mantieni esistenti"),
       "Controllanuoveconnessioni1Click", 4);
  QAction* manuale = menuPrezzi_->addAction(QStringLiteral("Aggiornamento manuale"));
  connect(manuale, &QAction::triggered, this, [this] { dm_.AggiornamentoManualeArticoli(elenco_->TMemArt()); });
  voce(menuPrezzi_, QStringLiteral("Aggiorna in base all'ultimo acquisto"),
       "Aggiornainbaseallultimoacquisto1Click", 0);
  voce(menuPrezzi_, QStringLiteral("Impostazione aliquota I.V.A. su articoli a video"),
       "ImpostazionealiquotaIVAsuarticoliavideo1Click", 0);
  voce(menuPrezzi_, QStringLiteral("Genera barcode automatico uso interno - su tutti gli articoli - sovrascrivi tutti"),
       "Generabarcodedifantasia1Click", 3);
  voce(menuPrezzi_, QStringLiteral("Genera barcode automatico uso interno - solo su articoli che ne sono privi"),
       "Generabarcodedifantasia1Click", 4);

  menuStampe_ = barra_->addMenu(QStringLiteral("Stampe"));
  QMenu* video = menuStampe_->addMenu(QStringLiteral("Articoli a video"));
  connect(video->addAction(QStringLiteral("Formato griglia")), &QAction::triggered, this, [this] {
    dm_.StampaComponenti(*modello_, QStringLiteral("AnagraficaArticoli"),
                         QStringLiteral("Anagrafica articoli"), 1);
  });
  connect(video->addAction(QStringLiteral("Formato RTM")), &QAction::triggered, this, [this] {
    // The report works on the same table the grid shows, so repainting is suspended until it is
    // done.
    gview_->setUpdatesEnabled(false);
    dm_.FinestrinaDiStampa(&elenco_->TMemArt(), &elenco_->TMemArt(), QString(),
                           QStringLiteral("AnagraficaArticoli.rtm"), QStringLiteral("ARTICOLI"),
                           QStringLiteral("rtm"));
    gview_->setUpdatesEnabled(true);
  });
  connect(menuStampe_->addAction(QStringLiteral("Esporta videata su file .xls")), &QAction::triggered,
          this, [this] {
            // When sceltaFileEsportazione is set it supplies the file name in place of the dialog.
            // An empty name means the choice was cancelled, and nothing is exported.
            const QString f = sceltaFileEsportazione ? sceltaFileEsportazione()
                                                     : QFileDialog::getSaveFileName(
                                                           this, QString(),
                                                           QDir(QStandardPaths::writableLocation(
                                                                    QStandardPaths::DesktopLocation))
                                                               .filePath(QStringLiteral("~TEMPEXPORTFROMOV.xlsx")),
                                                           QStringLiteral("Cartella MS Excel (*.xlsx *.xls)"));
            if (!f.isEmpty()) EsportaVideata(f);
          });

  QMenu* altro = barra_->addMenu(QStringLiteral("Visualizza"));
  connect(altro->addAction(QStringLiteral("Visualizza movimenti")), &QAction::triggered, this, [this] {
    dm_.OperazioneSuFinestra(100, QVariantList{0, 0, 0, QString(), QString()});
  });
  connect(altro->addAction(QStringLiteral("Situazione ordini")), &QAction::triggered, this, [this] {
    dm_.OperazioneSuFinestra(43, QVariantList{"0", "0", 0, QString(), QStringLiteral("Situazione ordini")});
  });
  connect(altro->addAction(QStringLiteral("Inventario")), &QAction::triggered, this,
          [this] { Inventario1Click(); });

  QMenu* finestra = barra_->addMenu(QStringLiteral("Finestra"));
  connect(finestra->addAction(QStringLiteral("Memorizza posizione")), &QAction::triggered, this,
          [this] { WMSysCommand(1025); });
  connect(finestra->addAction(QStringLiteral("Annulla memorizzazione della posizione")),
          &QAction::triggered, this, [this] { WMSysCommand(1026); });

  popup_ = new QMenu(this);
  voceGestito_ = popup_->addAction(QStringLiteral("Imposta come \"NON GESTITO\""));
  connect(voceGestito_, &QAction::triggered, this,
          [this] { Comando("ImpostacomeGESTITO1Click", voceGestito_->data().toInt()); });
  voce(popup_, QStringLiteral("Ricalcola giacenza e quantità ordinate"), "ImpostacomeGESTITO1Click", 3);
  voce(popup_, QStringLiteral("Sincronizza costi/prezzi in base alle connessioni con i grossisti (solo sui selezionati)"),
       "ImpostacomeGESTITO1Click", 4);
  popup_->addSeparator();
  voce(popup_, QStringLiteral("Seleziona tutto"), "Selezionatutto1Click", 201);
  voce(popup_, QStringLiteral("Deseleziona tutto"), "Selezionatutto1Click", 202);
  voce(popup_, QStringLiteral("Inverti selezione"), "Selezionatutto1Click", 203);
  voce(popup_, QStringLiteral("Rimuovi selezioni"), "Rimuoviselezioni1Click", 0);
  voce(popup_, QStringLiteral("Azzera tutte le selezioni"), "Rimuoviselezioni1Click", 0);
  popup_->addSeparator();
  voce(popup_, QStringLiteral("Imposta quantità=giacenza"), "Impostaquantitgiacenza1Click", 1);
  voce(popup_, QStringLiteral("Imposta quantità=-giacenza"), "Impostaquantitgiacenza1Click", 2);
  voce(popup_, QStringLiteral("Imposta quantità=1"), "Impostaquantitgiacenza1Click", 3);
  QMenu* aspetto = popup_->addMenu(QStringLiteral("Aspetto griglia"));
  // The position is the operation passed to SalvaRipristinaGriglia, 0 to 3 in this order;
  // showEvent uses 4. Captions and numbers must be moved together.
  const char* aspetti[] = {"Imposta come visualizzazione predefinita", "Reset visualizzazione predefinita",
                           "Salva impostazione delle colonne", "Carica impostazione delle colonne"};
  for (int k = 0; k < 4; ++k)
    connect(aspetto->addAction(QString::fromUtf8(aspetti[k])), &QAction::triggered, this,
            [this, k] { dm_.SalvaRipristinaGriglia(gview_, QStringLiteral("ARTICOLI"), k, QString()); });
}

// Everything after the base call runs once per window. A show event also comes when a hidden
// window is shown again, and the guard property then keeps the loaded rows, the filters and the
// focus as the user left them.
void TWArticoli_RK::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  static const char kMostrata[] = "_mostrata";
  if (property(kMostrata).toBool()) return;
  setProperty(kMostrata, true);
  dm_.SalvaRipristinaGriglia(gview_, QStringLiteral("ARTICOLI"), 4, QString());
  typeAhead_ = true;
  edCerca_->setFocus();
  // The picker switches controls off and never on, so it cannot undo the limits set by the user's
  // rights in the constructor.
  if (modale_) {
    for (QPushButton* b : toolbar_) b->setEnabled(false);
    menuPrezzi_->setEnabled(false);
    menuStampe_->setEnabled(false);
  }
  // The hidden controls are still read by LeggiFiltri, which in this mode turns the description
  // filter on whatever its check box says.
  if (elenco_->Ricerca_Omni) {
    for (QRadioButton* r : modi_) r->hide();
    ovunque_->hide();
    descrizione_->hide();
    descrOr_->hide();
  }
  // LeggiFiltri is not called before this first query, so the controls are not copied into
  // elenco_->filtri here.
  elenco_->EseguiQueryArticoli(100);
  Caricato();
  // The focus ends on the grid, where typed characters are passed to the search box by
  // eventFilter.
  gview_->setFocus();
}

// Copies the state of the controls into the list's filters; code that runs a query on the user's
// input calls it first. The search text is always trimmed for the filter, but rewritten in the box
// only with mostraRipulito: " AB 12 " becomes "AB 12" in both, while during typing "AB " stays on
// screen and the filter gets "AB".
void TWArticoli_RK::LeggiFiltri(bool mostraRipulito) {
  FiltriArticoli& f = elenco_->filtri;
  const QString t = edCerca_->text().trimmed();
  if (mostraRipulito && t != edCerca_->text()) {
    // Blocked so that writing back the trimmed text does not start the textChanged handler again.
    const QSignalBlocker b(edCerca_);
    edCerca_->setText(t);
  }
  f.cerca = t;
  // The value kept when none of the six mode buttons is checked, as happens with "Ovunque".
  f.modo = 0;
  for (int k = 0; k < modi_.size(); ++k)
    if (modi_[k]->isChecked()) f.modo = k;
  f.ovunque = ovunque_->isChecked();
  f.soloGestiti = soloGestiti_->isChecked();
  f.giacenzaPositiva = giacenza_->isChecked();
  f.sottoscorta = sottoscorta_->isChecked();
  f.gruppo = gruppo_->isChecked();
  f.testoGruppo = edGruppo_->text();
  f.cod1 = cod1_->isChecked();
  f.cod2 = cod2_->isChecked();
  f.testoCodice = edCodice_->text();
  f.movimentati = movimentati_->isChecked();
  f.dal = dal_->date();
  f.al = al_->date();
  f.posizione1 = pos1_->currentText();
  f.posizione2 = pos2_->currentText();
  f.famsco = famsco_->currentText();
  f.descrizione = descrizione_->isChecked() || elenco_->Ricerca_Omni;
  f.testoDescrizione = edDescrizione_->text();
  f.descrizioneOr = descrOr_->isChecked();
}

// One button both starts and stops. During a load it just asks the list to stop and returns before
// the filters are read, so no second query starts inside the first.
void TWArticoli_RK::BQueryClick() {
  if (elenco_->InCaricamento()) {
    elenco_->Ferma();
    return;
  }
  LeggiFiltri();
  elenco_->BQueryClick();
  Caricato();
}

void TWArticoli_RK::Progresso(int copiate, int totale) {
  // 37 marks a load in progress and 39, set by Caricato, the rest state, so the button and the bar
  // are switched at the first call of a load and not at each step.
  if (immagineQuery_ != 37) {
    immagineQuery_ = 37;
    bQuery_->setText(QStringLiteral("Ferma"));
    stato_->show();
  }
  // A maximum of 0 would turn the bar into a busy indicator, so it is at least 1. The value is
  // capped because QProgressBar ignores one beyond its maximum: 120 of 100 is set as 100.
  barraCarico_->setMaximum(qMax(1, totale));
  barraCarico_->setValue(qMin(copiate, qMax(1, totale)));
  etichetta_->setText(QStringLiteral("ESTRAZIONE ARTICOLI  ( %1 di %2 )...").arg(copiate).arg(totale));
  // Lets the bar repaint and a click on "Ferma" arrive. It also lets other input in, which is why
  // BQueryClick and the textChanged handler check InCaricamento first.
  QCoreApplication::processEvents();
}

// Must follow each load: it restores the button and the status bar, selects the table's current
// record in the grid, fits the columns and refreshes the selections.
void TWArticoli_RK::Caricato() {
  stato_->hide();
  immagineQuery_ = 39;
  bQuery_->setText(QStringLiteral("Cerca"));
  const int r = elenco_->TMemArt().RecNo();
  // A negative record number means there is no current record, and the grid's selection is left
  // alone.
  if (r >= 0) {
    gview_->selectionModel()->setCurrentIndex(modello_->index(r, 9),
                                              QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    // Scrolls to column 0, not to column 9 where the current index is, so that the left edge of
    // the row comes into view.
    gview_->scrollTo(modello_->index(r, 0));
  }
  // "Codice" and "Descr." fitted to what was loaded, the description within reason.
  gview_->resizeColumnToContents(13);
  gview_->resizeColumnToContents(17);
  // A description fitted to 600 pixels is cut to 420, one of 300 keeps its width.
  gview_->setColumnWidth(17, qMin(gview_->columnWidth(17), 420));
  AggiornaSelezioni();
}

// The list decides the height from the room the item grid has. A height of 1 or less means
// collapsed: the grid disappears and the box shrinks to 40. Otherwise the box may grow 60 beyond
// it, so 150 gives 210.
void TWArticoli_RK::AggiornaSelezioni() {
  pSelezioni_->setTitle(elenco_->CaptionSelezioni());
  const int h = elenco_->AltezzaSelezioni(gview_->height());
  pSelezioni_->setMaximumHeight(h <= 1 ? 40 : h + 60);
  gview2_->setVisible(h > 1);
}

// The ids of the rows on screen, in row order and without the hidden ones. Comando passes them on
// for the operations limited to the items shown.
QList<qint64> TWArticoli_RK::Mostrati() const {
  QList<qint64> ids;
  for (int r = 0; r < modello_->rowCount(); ++r)
    if (!gview_->isRowHidden(r)) ids << modello_->valore(r, "PROGRESSIVO").toLongLong();
  return ids;
}

// Gives 0 when there is no current row; Comando then skips the positioning.
qint64 TWArticoli_RK::IdCorrente() const {
  const QModelIndex i = gview_->currentIndex();
  return i.isValid() ? modello_->valore(i.row(), "PROGRESSIVO").toLongLong() : 0;
}

// The shown ids and the current one are gathered before the list acts, since the operation may
// change the rows. The list gets a pointer to a local variable, valid just for this call. The
// selections are refreshed afterwards whatever the result.
bool TWArticoli_RK::Comando(const QString& handler, int numero) {
  const QList<qint64> mostrati = Mostrati();
  const qint64 id = IdCorrente();
  if (id > 0) elenco_->PosizionaMemArt(id);
  const bool ok = elenco_->Comando(handler, numero, id, &mostrati);
  AggiornaSelezioni();
  return ok;
}

QWidget* TWArticoli_RK::Inventario1Click() {
  QVariant r;
  // An answer other than 1 ends the command, and so does an invalid date. The caller gets nullptr
  // in both cases, otherwise the result of opening the inventory.
  if (dm_.DoDialogs(static_cast<int>(TipoDialogs::Data), QStringLiteral("Calcola inventario al..."),
                    {}, {}, QDate::currentDate(), r, true) != 1)
    return nullptr;
  const QDate d = PrimoDellaRisposta(r).toDate();
  if (!d.isValid()) return nullptr;
  // A window of that year already open is shown as it is, without computing again.
  return ApriFinestre::di(dm_).OperazioneSuFinestra(45, QVariantList{false, false, d.year(), d});
}

// Writes what the grid shows: hidden columns and rows are left out, and the columns follow the
// model's order even if the user has moved them. The file is opened for the user only after it has
// been saved.
bool TWArticoli_RK::EsportaVideata(const QString& file) {
  // An earlier file of that name goes first, so a failed save cannot leave old data looking like
  // the new export.
  QFile::remove(file);
  CartellaExcel c;
  c.nuova(QStringLiteral("Foglio1"));
  FoglioExcel& f = c.foglio(1);
  int col = 0;
  for (int k = 0; k < modello_->columnCount(); ++k) {
    if (gview_->isColumnHidden(k)) continue;
    ++col;
    // The cast holds because the constructor gives modello_ a ModelloArticoli.
    const QString campo = static_cast<ModelloArticoli*>(modello_)->Campo(k);
    // A column without a caption takes its field name: the tick column is headed "SELEZIONATO".
    f.impostaCella(1, col, modello_->headerData(k, Qt::Horizontal).toString().isEmpty()
                               ? campo
                               : modello_->headerData(k, Qt::Horizontal).toString());
    int riga = 1;
    for (int r = 0; r < modello_->rowCount(); ++r) {
      if (gview_->isRowHidden(r)) continue;
      ++riga;
      // The table's value, not what data() displays: icon columns export their number and ticks
      // their letter. A null leaves its cell blank, but its line has already been counted.
      const QVariant v = modello_->valore(r, campo);
      if (v.isNull()) continue;
      const int tipo = v.typeId();
      const bool numero = tipo == QMetaType::Double || tipo == QMetaType::LongLong ||
                          tipo == QMetaType::Int;
      // Numbers are written as doubles and dates as dates, so the sheet can calculate with them.
      // The rest becomes text, which keeps the leading zeros of a code such as "00123".
      f.impostaCella(riga, col, numero ? QVariant(v.toDouble())
                                : tipo == QMetaType::QDate ? v : QVariant(v.toString()));
    }
  }
  QString errore;
  if (!c.salva(file, &errore)) {
    Mostra(errore);
    return false;
  }
  dm_.interazione().MostraFile(file);
  return true;
}

// Checking the bar fires its toggled handler, which shows the tool box and builds the current tree
// if it is not there yet. If the bar is already open nothing is fired.
void TWArticoli_RK::EspandiNavigatore() {
  gruppo_->setChecked(true);
  barraAlberi_->setChecked(true);
}

// Command 1025 stores the window's present place and 1026 cancels the stored one; the latter
// passes zeros, as it has no place to give. Another command returns false and does nothing.
bool TWArticoli_RK::WMSysCommand(int comando) {
  int t = 0, l = 0, w = 0, h = 0;
  if (comando == 1025) {
    t = y(), l = x(), w = width(), h = height();
    dm_.SalvaRipristinaPosizione(this, QStringLiteral("ARTICOLI"), 2, t, l, w, h);
    return true;
  }
  if (comando == 1026) {
    dm_.SalvaRipristinaPosizione(this, QStringLiteral("ARTICOLI"), 4, t, l, w, h);
    return true;
  }
  return false;
}

void TWArticoli_RK::Mostra(const QString& messaggio) {
  dm_.interazione().Messaggio(messaggio, TMErrore, QStringLiteral("Ok"));
}

// Builds each tree once, when its page is first opened; later calls return at once. The index can
// be -1 when the tool box has no current page, hence the range check. Page 0 is tied to the group
// box of the filters, page 1 to the code box, and the tie is made before InitAlbero.
void TWArticoli_RK::ClassificazioneArticoliPanelActivate(int pannello) {
  if (pannello < 0 || pannello > 1 || alberi_[pannello]) return;
  QWidget* pagina = classificazioni_->widget(pannello);
  auto* f = new TFrameAlberoArticoli_RK(dm_, pagina);
  f->setObjectName(QStringLiteral("FRAME_GRUPPI_%1").arg(pannello));
  f->SpazioEdit = pannello == 0 ? edGruppo_ : edCodice_;
  auto* l = new QVBoxLayout(pagina);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(f);
  f->show();
  f->InitAlbero(pannello);
  alberi_[pannello] = f;
}

// One filter for three kinds of object: the filter inputs, the item grid and the viewports of both
// grids. Returning true means the event has been used and its widget will not see it.
bool TWArticoli_RK::eventFilter(QObject* o, QEvent* e) {
  // Keys of the filter inputs: F1, F9 and Enter run the query.
  if (e->type() == QEvent::KeyPress && o != gview_ && o != gview_->viewport()) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (o == edDescrizione_) descrizione_->setChecked(!edDescrizione_->text().isEmpty());
    if (k->key() == Qt::Key_F1 || k->key() == Qt::Key_F9 || k->key() == Qt::Key_Return ||
        k->key() == Qt::Key_Enter) {
      BQueryClick();
      // Consumed so that Enter does not go on to the dialog, where it could press a default
      // button.
      return true;
    }
  }
  if (e->type() == QEvent::FocusIn && (o == famsco_ || o == pos1_ || o == pos2_)) {
    // The proposal lists, filled on entering them; the text typed stays.
    auto* c = static_cast<QComboBox*>(o);
    const QStringList lista = elenco_->Proposte(o == famsco_ ? ElencoArticoli::Proposta::FamigliaSconto
                                                : o == pos1_ ? ElencoArticoli::Proposta::Posizione1
                                                             : ElencoArticoli::Proposta::Posizione2,
                                                pos1_->currentText());
    // clear() on an editable box also empties its text, so the text is saved before and put back
    // after the list is filled, even when it is not among the proposals.
    const QString t = c->currentText();
    c->clear();
    c->addItems(lista);
    c->setCurrentText(t);
  }
  // Type-ahead in the item grid.
  if (o == gview_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // The key shortens the search text although the focus is on the grid. On an empty text it
    // changes nothing.
    if (k->key() == Qt::Key_Backspace) {
      edCerca_->setText(edCerca_->text().left(edCerca_->text().size() - 1));
      typeAhead_ = false;
      return true;
    }
    if (k->key() == Qt::Key_F1 || k->key() == Qt::Key_F9 || k->key() == Qt::Key_Return ||
        k->key() == Qt::Key_Enter) {
      typeAhead_ = false;
      LeggiFiltri();
      elenco_->EseguiQueryArticoli(-1);
      Caricato();
      return true;
    }
    typeAhead_ = true;
    const QString t = k->text();
    // Printable characters are appended to the search box and kept from the view, whose own
    // keyboard search would otherwise move the current row. Arrows and similar keys have no
    // printable text and go on to the grid.
    if (!t.isEmpty() && t.at(0).isPrint() && !(k->modifiers() & Qt::ControlModifier)) {
      edCerca_->setText(edCerca_->text() + t);
      return true;
    }
  }
  // Dragging out of either grid.
  if ((o == gview_->viewport() || o == gview2_->viewport()) &&
      (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove)) {
    auto* m = static_cast<QMouseEvent*>(e);
    auto* vista = o == gview_->viewport() ? gview_ : gview2_;
    auto* modello = static_cast<ModelloArticoli*>(vista->model());
    if (e->type() == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
      const QModelIndex i = vista->indexAt(m->position().toPoint());
      const QString campo = i.isValid() ? modello->Campo(i.column()) : QString();
      // A press on the tick or the quantity stores 0, so those cells can be clicked and edited
      // without starting a drag. The press itself is not consumed, and the grid still selects the
      // row.
      idTrascina_ = (i.isValid() && campo != QLatin1String("SELEZIONATO") &&
                     campo != QLatin1String("_QTASEL"))
                        ? modello->valore(i.row(), "PROGRESSIVO").toLongLong()
                        : 0;
      inizioTrascina_ = m->position().toPoint();
    } else if (e->type() == QEvent::MouseMove && (m->buttons() & Qt::LeftButton) && idTrascina_ != 0 &&
               (m->position().toPoint() - inizioTrascina_).manhattanLength() >=
                   QApplication::startDragDistance()) {
      const QString testo = elenco_->TestoTrascinamento(idTrascina_);
      // Reset before the drag starts, so further moves with the button held do not start a second
      // one.
      idTrascina_ = 0;
      if (testo.isEmpty()) return false;
      // When avviaTrascinamento is set it receives the grid and the text, and no real drag is
      // started.
      if (avviaTrascinamento) {
        avviaTrascinamento(vista, testo);
        return true;
      }
      // The drag takes ownership of the mime data. The text it carries is what the drop targets
      // set up in the constructor read back with m.text().
      auto* drag = new QDrag(vista);
      auto* mime = new QMimeData;
      mime->setText(testo);
      drag->setMimeData(mime);
      drag->exec(Qt::CopyAction);
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

// Registers the list under kinds 20 and 21. The creator keeps a reference to dm, which must
// therefore live as long as the registration. The inventory frame is registered here as well, so
// one call covers both.
void RegistraElencoArticoli(TDM_RK& dm) {
  VoceFinestra v;
  v.crea = [&dm](int, const QVariant&) -> QWidget* { return new TWArticoli_RK(dm, false); };
  v.nome = [](int, const QVariant&) { return QString::fromLatin1(TWArticoli_RK::NomeMenu); };
  v.classe = &TWArticoli_RK::staticMetaObject;
  ApriFinestre::di(dm).registra(20, v);
  // Copied once v is complete, so kind 21 has the same creator, name and class as kind 20 and
  // differs in its hidden flag and its action.
  VoceFinestra nascosta = v;
  nascosta.nascosta = true;
  // Kind 21: the menu's list, made when missing but not shown, with its selections cleared.
  nascosta.azione = [](QWidget* w, int, const QVariant& parametri) {
    auto* f = qobject_cast<TWArticoli_RK*>(w);
    if (!f) return;
    f->elenco().Rimuoviselezioni1Click();
    // With parameter 1 a window already visible is brought to the front; a hidden one stays
    // hidden.
    if (parametri.toInt() == 1 && f->isVisible()) {
      f->raise();
      f->activateWindow();
    }
  };
  ApriFinestre::di(dm).registra(21, nascosta);
  RegistraFrameInventario(dm);
}

}  // namespace orv
