/*
 * Search panel over one price list: two filter boxes and two buttons prepare a query, a grid shows
 * the rows the model has read, and a label tells how many of the total these are. InitFrame ties
 * the panel to a list and has to run before any search, because the list name kept there goes into
 * the queries, the layout file names, the selection and the documents. Cerca closes the old
 * result, lets dm_ prepare the new query and moves it into modello_, whose righeLette signal later
 * refreshes the label. Changes to documents or selection go through dm_ first, and then the
 * affected grid cells are brought up to date. One event filter serves boxes and grid, turning keys
 * into searches and mouse moves into article drags.
 */
#include "pricelist/ui/TFrameRicercaSuListino.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

#include "core/config/Configurazione.h"
#include "core/ui/FunzioniFinestre.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "pricelist/data/ComandiListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/ui/DelegatoRigaCorrente.h"
#include "pricelist/ui/UGauge.h"

namespace orv {
namespace {

// Compared with "greater than" against the total of a search: 15000 gives no warning, 15001 does.
constexpr int kSogliaParziale = 15000;

// Default look of one column. campo has to match a field name of the model; applicaLayoutStandard
// passes over names the model lacks.
struct Layout {
  const char* campo;
  bool visibile;
  // In pixels; 0 keeps whatever width the column has.
  int larghezza;
  const char* titolo;  // null: unchanged (the field's name)
};

// The standard layout; fields not listed are hidden.
const Layout kStandard[] = {
    {"SIGLACODICE", true, 120, "Codice"},       {"CODICE2", false, 120, "Codice 2"},
    {"EAN", false, 120, "Barcode"},             {"EANCONFEZIONE", false, 120, "Barcode conf."},
    {"DESCRIZIONE", true, 300, "Descrizione"},  {"UM", true, 25, "UM"},
    {"NPEZZI", true, 35, "Molt."},              {"PRZPUBBLICO", true, 70, "Listino"},
    {"SC1", false, 40, "sc. 1"},                {"SC2", false, 40, "sc. 2"},
    {"SC3", false, 40, "sc. 3"},                {"SC4", false, 40, "sc. 4"},
    {"SC5", false, 40, "sc. 5"},                {"SCACC", true, 40, "sc. acc."},
    {"PRZNETTOBASE", true, 70, "Netto"},        {"SCE1", false, 40, "extra 1"},
    {"SCE2", false, 40, "extra 2"},             {"SCE3", false, 40, "extra 3"},
    {"SCE4", false, 40, "extra 4"},             {"SCE5", false, 40, "extra 5"},
    {"SCEACC", false, 40, "extra acc."},        {"PRZNETTISSIMO", false, 70, "Nettissimo"},
    {"RAEE", true, 40, "RAEE"},                 {"QTARAEE", true, 60, "Q.tà RAEE"},
    {"RAEEVISIBLE", true, 40, "RAEE vis."},     {"ULTAGGIORNAMENTO", true, 60, "Ult. agg."},
    {"COD_FAMSCO", false, 80, "Fam. sco."},     {"FAMSCO", true, 150, "Descr. fam. sco."},
    {"COD_FAMSTAT", false, 0, "Fam. stat."},    {"FAMSTAT", true, 150, "Descr. fam. stat."},
    {"PRODUTTORE", true, 180, "Produttore"},    {"CATEGORIE_MERC", false, 50, "Gruppo merc."},
    {"VALUTA", false, 40, "Valuta"},            {"KIT", false, 20, "Kit"},
    {"STATO", false, 20, "Stato"},              {"SELEZIONATO", true, 20, " "},
    {"ELECTROCOD", false, 0, "Electrocod"},     {"QUALIFBARCODE", false, 30, "Q. barcode"},
    {"QUALIFBARCODECONF", false, 30, "Q. barcode conf."},
    {"NLISTINO", true, 60, "Nr. listino"},      {"DESCLISTINO", false, 80, "Descr. listino"},
    {"DATAVAR", false, 60, "Data imm./var."},   {"DATADECOR", true, 60, "Decorrenza"},
};

// The wholesalers' layout; fields not listed are hidden.
const Layout kGrossista[] = {
    {"SIGLACODICE", true, 120, "Codice"},       {"CODICE2", false, 120, "Cod. METEL"},
    {"EAN", false, 120, "Barcode"},             {"DESCRIZIONE", true, 300, "Descrizione"},
    {"UM", true, 25, "UM"},                     {"NPEZZI", true, 35, "Molt./Netto"},
    {"PRZPUBBLICO", true, 70, "Listino"},       {"SC1", false, 40, "sc. 1"},
    {"SC2", false, 40, "sc. 2"},                {"SC3", false, 40, "sc. 3"},
    {"SC4", false, 40, "sc. 4"},                {"SC5", false, 40, "sc. 5"},
    {"SCACC", true, 40, "sconto"},              {"PRZNETTOBASE", true, 70, "Netto"},
    {"SCE1", false, 40, "extra 1"},             {"SCE2", false, 40, "extra 2"},
    {"SCE3", false, 40, "extra 3"},             {"SCE4", false, 40, "extra 4"},
    {"SCE5", false, 40, "extra 5"},             {"SCEACC", false, 40, nullptr},
    {"PRZNETTISSIMO", false, 70, "Nettissimo"}, {"QTARAEE", true, 60, "Min.Acq."},
    {"COD_FAMSCO", false, 80, "Fam. sco."},     {"FAMSCO", true, 150, "Descr. fam. sco."},
    {"COD_FAMSTAT", false, 0, "Fam. stat."},    {"PRODUTTORE", false, 180, "Produttore"},
    {"CATEGORIE_MERC", false, 40, "IVA"},       {"VALRAME", true, 35, "Molt./Lis."},
    {"VALUTA", false, 40, "Valuta"},            {"STATO", true, 60, "Stato"},
    {"SELEZIONATO", false, 20, nullptr},
};

// Hidden by InitFrame after the layout is in place, so a saved layout that shows them does not
// bring them back on other lists.
const char* const kSoloMetel[] = {"ELECTROCOD", "QUALIFBARCODE", "QUALIFBARCODECONF", "NLISTINO",
                                  "DESCLISTINO", "DATAVAR", "DATADECOR", "FILLER"};

// Matches anywhere in the name and is case-sensitive. The answer picks the column table and
// decides whether the selection column moves to the front.
bool Grossista(const QString& gruppo) {
  for (const char* g : {"Dravoni", "Halveno", "Pelvaro"})
    if (gruppo.contains(QLatin1String(g))) return true;
  return false;
}

// Takes exactly 13 ASCII digits and verifies no check digit. Twelve digits, or thirteen with a
// space among them, are refused, so a code still being typed does not start a search.
bool Barcode(const QString& testo) {
  if (testo.size() != 13) return false;
  for (const QChar c : testo)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The per-user grid folder, as the host program's grids keep theirs.
QString CartellaGriglie(const TDMPexoral& dm) {
  QString c = IniLeggiValore(dm.FILE_CONFIGURAZIONE, QStringLiteral("Generale"),
                             QStringLiteral("ImpostazioniGriglie"))
                  .trimmed();
  // A missing or blank setting falls back to the "Griglie" folder under the user's own; the trim
  // above makes a value of spaces count as blank.
  if (c.isEmpty()) c = QDir(cartellaUtente()).filePath(QStringLiteral("Griglie"));
  return c;
}

// The icon of a documents flag: 1 picture, 2 product sheet, 3 both; none for 0.
QIcon IconaDocumenti(const QStyle* stile, int flag) {
  // The flag adds up as 1 + 2 = 3. Any other value yields a null icon, which the delegate tests
  // for before painting.
  switch (flag) {
    case 1:
      return stile->standardIcon(QStyle::SP_FileDialogContentsView);
    case 2:
      return stile->standardIcon(QStyle::SP_FileIcon);
    case 3:
      return stile->standardIcon(QStyle::SP_FileDialogDetailedView);
    default:
      return {};
  }
}

// The rows as the catalogue draws them: the current row in bold and no selection highlight, the
// documents column as an icon, other cells as one elided line. A cell's text is shaped once or
// twice, where the standard delegate lays it out three times over.
class DelegatoRicerca : public QStyledItemDelegate {
 public:
  // The view is the parent and frees the delegate. The model is only referenced, so it has to be
  // there whenever a cell is painted.
  DelegatoRicerca(QTableView* vista, const ModelloRicercaListino& modello)
      : QStyledItemDelegate(vista), vista_(vista), modello_(modello) {}

  void paint(QPainter* p, const QStyleOptionViewItem& opzione, const QModelIndex& i) const override {
    QStyleOptionViewItem o(opzione);
    // Cleared on the copy of the option, so the standard painting used for the selection column
    // shows no highlight or focus frame either.
    o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    // Index columns follow the model's order, not the order on screen, so this lookup holds after
    // the user has moved columns.
    const QString& campo = modello_.Campi().at(i.column());
    if (campo == QLatin1String("SELEZIONATO")) {
      QStyledItemDelegate::paint(p, o, i);
      return;
    }
    if (o.features & QStyleOptionViewItem::Alternate)
      p->fillRect(o.rect, o.palette.brush(QPalette::AlternateBase));
    if (campo == QLatin1String("IMMAGINI")) {
      // The flag comes through UserRole. The 16 pixel icon is centred across the cell: with left
      // 100 and width 40 it starts at 100 + 20 - 8 = 112.
      const QIcon icona = IconaDocumenti(vista_->style(), i.data(Qt::UserRole).toInt());
      if (!icona.isNull())
        icona.paint(p, QRect(o.rect.left() + o.rect.width() / 2 - 8, o.rect.top() + 1, 16, 16));
      return;
    }
    const QString testo = i.data(Qt::DisplayRole).toString();
    if (testo.isEmpty()) return;
    QFont f = o.font;
    // With no current cell the row is -1 and nothing turns bold. The weight is set before the
    // metrics are taken, because bold glyphs can be wider and the elision must allow for it.
    if (i.row() == vista_->currentIndex().row()) f.setBold(true);
    // A 120 pixel cell leaves 114 for text. If the widest glyph is 12 pixels, 9 characters need at
    // most 108 and are drawn unmeasured; 10 could need 120 and go through elidedText, which
    // returns them unchanged if they fit after all.
    const QRect r = o.rect.adjusted(3, 0, -3, 0);
    const QFontMetrics fm(f);
    // A text that fits even in the widest glyphs is not measured: most cells are short.
    const QString riga = testo.size() * fm.maxWidth() <= r.width()
                             ? testo
                             : fm.elidedText(testo, Qt::ElideRight, r.width());
    // The painter goes on to other cells, so font and pen are restored afterwards. The baseline is
    // the centring gap plus the ascent: a 20 pixel row, font height 14 and ascent 11 put it 3 + 11
    // = 14 pixels below the top.
    p->save();
    p->setFont(f);
    p->setPen(o.palette.color(QPalette::Text));
    // One line drawn at its baseline: no layout of a paragraph.
    p->drawText(QPoint(r.left(), r.top() + (r.height() - fm.height()) / 2 + fm.ascent()), riga);
    p->restore();
  }

 private:
  QTableView* vista_;
  const ModelloRicercaListino& modello_;
};

}  // namespace

// Builds the rich text of the status label from rows read and rows found. It touches no widget;
// aggiornaStato keeps the result for TestoStato as well.
QString TestoStatoRicerca(int lette, int totale, bool avviso) {
  QString t = QStringLiteral(
                  "<FONT  size=\"1\" face=\"Arial\">Articoli <B>%1</B> di <B>%2</B> rispondenti al "
                  "criterio di ricerca</FONT>")
                  .arg(lette)
                  .arg(totale);
  // Both conditions count: a total of 20000 is flagged right after a search, but not when the
  // label is refreshed because more rows were read.
  if (avviso && totale > kSogliaParziale)
    t.replace(QStringLiteral("</FONT>"), QStringLiteral("  -  <B>Attenzione: estrazione parziale!</B>"));
  return t;
}

// Builds the widgets and wires the signals without binding a list: sigle, column layout and list
// name come from InitFrame.
TFrameRicercaSuListino::TFrameRicercaSuListino(TDMPexoral& dm, ComandiListini& comandi,
                                               QWidget* parent)
    : QWidget(parent), dm_(dm), comandi_(comandi) {
  auto* radice = new QVBoxLayout(this);
  radice->setContentsMargins(0, 0, 0, 0);
  topBarra_ = new QWidget(this);
  topBarra_->setObjectName(QStringLiteral("TopBarra"));
  auto* barra = new QHBoxLayout(topBarra_);
  barra->setContentsMargins(2, 2, 2, 2);
  barra->addWidget(new QLabel(QStringLiteral("SIGLA/CODICE/BARCODE"), topBarra_));
  edCodice_ = new QComboBox(topBarra_);
  edCodice_->setObjectName(QStringLiteral("EdCodice"));
  edCodice_->setEditable(true);
  edCodice_->setMaxVisibleItems(16);
  // Without this, Enter in the editable box would add the typed text to the list of sigle.
  edCodice_->setInsertPolicy(QComboBox::NoInsert);
  barra->addWidget(edCodice_, 1);
  barra->addWidget(new QLabel(QStringLiteral("FILTRO AGGIUNTIVO (DESCR.)"), topBarra_));
  edFiltro_ = new QLineEdit(topBarra_);
  edFiltro_->setObjectName(QStringLiteral("EdFiltro"));
  barra->addWidget(edFiltro_, 1);
  bCerca0_ = new QPushButton(QStringLiteral("Cerca"), topBarra_);
  bCerca0_->setObjectName(QStringLiteral("BCerca0"));
  bCerca0_->setToolTip(QStringLiteral("RICERCA PER SIGLA (PIU' PERFORMANTE - F10)"));
  bCerca0_->setDefault(true);
  bCerca_ = new QPushButton(QStringLiteral("Ovunque"), topBarra_);
  bCerca_->setObjectName(QStringLiteral("BCerca"));
  bCerca_->setToolTip(QStringLiteral("RICERCA OVUNQUE (TIPO LIKE - F11)"));
  barra->addWidget(bCerca0_);
  barra->addWidget(bCerca_);
  radice->addWidget(topBarra_);

  griglia_ = new QTableView(this);
  griglia_->setObjectName(QStringLiteral("GrigliaListino"));
  // Has to come before the connection to selectionModel() below, since setting a model gives the
  // view a new selection model.
  griglia_->setModel(&modello_);
  griglia_->setSelectionBehavior(QAbstractItemView::SelectRows);
  griglia_->setSelectionMode(QAbstractItemView::SingleSelection);
  griglia_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  griglia_->verticalHeader()->setDefaultSectionSize(20);
  griglia_->verticalHeader()->setFixedWidth(15);
  // Moved columns are kept by SalvaLayout in the header state and put back in order by
  // applicaLayoutStandard.
  griglia_->horizontalHeader()->setSectionsMovable(true);
  griglia_->setContextMenuPolicy(Qt::CustomContextMenu);
  griglia_->setItemDelegate(new DelegatoRicerca(griglia_, modello_));
  SenzaColoriSelezione(griglia_);
  // The bold row follows the current one: both rows are drawn again, not just their cells.
  connect(griglia_->selectionModel(), &QItemSelectionModel::currentRowChanged, griglia_->viewport(),
          qOverload<>(&QWidget::update));
  radice->addWidget(griglia_, 1);
  statusBarra_ = new QLabel(this);
  statusBarra_->setObjectName(QStringLiteral("StatusBarra"));
  statusBarra_->setTextFormat(Qt::RichText);
  radice->addWidget(statusBarra_);

  // The model asks this for an article code. Code and list name must both match, since the
  // selection table holds articles of several lists. The name is read at call time, so a later
  // InitFrame needs no new callback.
  modello_.Selezionato = [this](const QString& codice) {
    MemTable& b = dm_.TMemSelezionati;
    if (!b.Active() || b.IsEmpty()) return false;
    const int l = b.FindField(QStringLiteral("LISTINO_PROVENIENZA"));
    const int c = b.FindField(QStringLiteral("SIGLACODICE"));
    // A linear scan for each question: its cost grows with the number of selected articles times
    // the rows being marked.
    for (int r = 0; r < b.RecordCount(); ++r)
      if (b.ValoreRiga(r, c).toString() == codice && b.ValoreRiga(r, l).toString() == nomeListino_)
        return true;
    return false;
  };
  // Passes false, so the partial-extraction warning of the search is dropped once further rows
  // have been read.
  connect(&modello_, &ModelloRicercaListino::righeLette, this, [this] { aggiornaStato(false); });
  connect(bCerca0_, &QPushButton::clicked, this, [this] { Cerca(0); });
  connect(bCerca_, &QPushButton::clicked, this, [this] { Cerca(1); });
  // Fires for typed text and for setEditText alike, so characters that the grid forwards to the
  // box can also complete a barcode.
  connect(edCodice_, &QComboBox::editTextChanged, this,
          &TFrameRicercaSuListino::testoCodiceCambiato);
  connect(griglia_, &QTableView::clicked, this, [this](const QModelIndex& i) {
    if (i.column() == modello_.Colonna(QStringLiteral("SELEZIONATO"))) CommutaSelezione(i.row());
  });
  connect(griglia_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) {
            // The point is in viewport coordinates. Outside any cell the column is -1, and Menu
            // then leaves out the decimals entry.
            MostraMenu(griglia_->viewport()->mapToGlobal(p), griglia_->indexAt(p).column());
          });
  // The combo box and its inner line edit are separate event receivers, and so are the grid (keys)
  // and its viewport (mouse); each needs the filter.
  edCodice_->installEventFilter(this);
  edCodice_->lineEdit()->installEventFilter(this);
  edFiltro_->installEventFilter(this);
  griglia_->installEventFilter(this);
  griglia_->viewport()->installEventFilter(this);
}

// Closes the running result while the model and the grid that shows it both still exist.
TFrameRicercaSuListino::~TFrameRicercaSuListino() { modello_.Svuota(); }

// Can be called again to switch to another list. nomeListino_ must be set before the layout steps,
// because FileLayout and applicaLayoutStandard both read it.
void TFrameRicercaSuListino::InitFrame(const QString& NL, int altezzabarra) {
  dm_.AdeguaTabellaListino(NL);
  // The bar is at least 25 high, and the font steps from 7 to 9 points at 30: a request for 20
  // gives 25 and 7 points, one for 32 gives 32 and 9 points.
  const int altezza = qMax(25, altezzabarra);
  QFont f = font();
  f.setPointSize(altezza < 30 ? 7 : 9);
  edCodice_->setFont(f);
  edFiltro_->setFont(f);
  topBarra_->setMinimumHeight(altezza);
  nomeListino_ = NL;
  setObjectName(QStringLiteral("FRAME_") + NL);
  edCodice_->clear();
  QStringList sigle;
  if (NL == QLatin1String(listino::Metel)) {
    CaricaListaDaQuery(QStringLiteral("SELECT DISTINCT SIGLA from ELENCOLIS where "
                                      "GRUPPO='LISTINI_METEL' order by SIGLA"),
                       dm_.Connessione(), sigle, QStringLiteral("SIGLA"), false, true);
  } else {
    // The list's sigle arrive joined by semicolons. Empty parts and repeats are dropped before
    // sorting, so "B;A;;B" becomes A, B.
    const QString s = comandi_.Listino2Sigle(NL);
    for (const QString& v : s.split(';', Qt::SkipEmptyParts))
      if (!sigle.contains(v)) sigle << v;
    sigle.sort();
  }
  edCodice_->addItems(sigle);
  // Filling an empty combo box selects its first entry; without this reset the first sigla would
  // act as a filter nobody asked for.
  edCodice_->setCurrentIndex(-1);
  edCodice_->setEditText(QString());
  modificaEdit_ = 1;
  if (QFile::exists(FileLayout())) {
    // The standard layout comes first even when a saved one exists: the header state carries
    // order, widths and visibility but not the titles. If the stored state cannot be restored, the
    // standard layout simply stays.
    applicaLayoutStandard();
    IniFile ini(FileLayout());
    ini.carica();
    griglia_->horizontalHeader()->restoreState(QByteArray::fromBase64(
        ini.valore(QStringLiteral("Griglia"), QStringLiteral("Stato"), QString()).toLatin1()));
  } else {
    applicaLayoutStandard();
  }
  // The Metel-only columns belong to the Metel and plumbing lists alone.
  const QString nome = FileLayout().toUpper();
  if (!nome.contains(QLatin1String("METEL")) && !nome.contains(QLatin1String("SULVANE")))
    for (const char* c : kSoloMetel) griglia_->setColumnHidden(modello_.Colonna(QLatin1String(c)), true);
  // Zero or less keeps the default height. This runs after the layouts, which would otherwise set
  // the selection column's width again.
  if (dm_._ARTICOLI_DATAROWHEIGHT > 0) {
    griglia_->verticalHeader()->setDefaultSectionSize(dm_._ARTICOLI_DATAROWHEIGHT);
    griglia_->setColumnWidth(modello_.Colonna(QStringLiteral("SELEZIONATO")), 50);
  }
  // Sets the font of the grid, from which the delegate starts for every cell.
  if (dm_._ARTICOLI_FONTSIZE > 0) {
    QFont g = griglia_->font();
    g.setPointSize(dm_._ARTICOLI_FONTSIZE);
    griglia_->setFont(g);
  }
}

// Resets order, visibility, widths and titles. Sections are moved in ascending order, so positions
// below i are already settled: C A B becomes A C B, then A B C.
void TFrameRicercaSuListino::applicaLayoutStandard() {
  QHeaderView* h = griglia_->horizontalHeader();
  // Sections back to the model's order first: a restored layout may have moved them.
  for (int i = 0; i < modello_.columnCount(); ++i) h->moveSection(h->visualIndex(i), i);
  // Everything is hidden first, so a field that the chosen table does not list stays hidden.
  for (int i = 0; i < modello_.columnCount(); ++i) griglia_->setColumnHidden(i, true);
  const bool grossista = Grossista(nomeListino_);
  // A generic lambda because the two tables are arrays of different length; taken by reference,
  // each keeps its size for the loop.
  auto applica = [&](const auto& tabella) {
    for (const Layout& l : tabella) {
      const int c = modello_.Colonna(QLatin1String(l.campo));
      if (c < 0) continue;
      griglia_->setColumnHidden(c, !l.visibile);
      if (l.larghezza > 0) griglia_->setColumnWidth(c, l.larghezza);
      if (l.titolo) modello_.setHeaderData(c, QString::fromUtf8(l.titolo));
    }
  };
  if (grossista)
    applica(kGrossista);
  else
    applica(kStandard);
  const int sel = modello_.Colonna(QStringLiteral("SELEZIONATO"));
  // Puts the selection column first on screen. The wholesalers' table hides that column, so its
  // place does not matter there.
  if (!grossista) h->moveSection(h->visualIndex(sel), 0);
}

// The path depends on the current list and on the configured folder, which is read again at each
// call.
QString TFrameRicercaSuListino::FileLayout() const {
  return QDir(CartellaGriglie(dm_)).filePath(QStringLiteral("GrigliaLis_") + nomeListino_ + ".ini");
}

QString TFrameRicercaSuListino::FileCodice2() const {
  return QDir(CartellaGriglie(dm_)).filePath(QStringLiteral("GrigliaLis2_") + nomeListino_ + ".ini");
}

// The binary header state is stored as Base64 so that it fits in a text value; InitFrame decodes
// it. If the folder cannot be made ready, nothing is saved and no message appears.
void TFrameRicercaSuListino::SalvaLayout() {
  if (!assicuraCartella(CartellaGriglie(dm_))) return;
  IniFile ini(FileLayout());
  ini.impostaValore(QStringLiteral("Griglia"), QStringLiteral("Stato"),
                    QString::fromLatin1(griglia_->horizontalHeader()->saveState().toBase64()));
  ini.salva();
}

// The file is deleted too, so the next InitFrame of this list also starts from the standard
// layout.
void TFrameRicercaSuListino::RipristinaLayout() {
  QFile::remove(FileLayout());
  applicaLayoutStandard();
}

// Records whether the second code column is shown. Hidden means no file at all; shown at 120
// pixels means a file with CODICE2=ON and CODICE_WIDTH=120.
void TFrameRicercaSuListino::SalvaCodice2() {
  const int c = modello_.Colonna(QStringLiteral("CODICE2"));
  if (griglia_->isColumnHidden(c)) {
    QFile::remove(FileCodice2());
    return;
  }
  if (!assicuraCartella(CartellaGriglie(dm_))) return;
  QFile f(FileCodice2());
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    f.write("CODICE2=ON\r\nCODICE_WIDTH=" + QByteArray::number(griglia_->columnWidth(c)) + "\r\n");
}

// Tag 1 searches anywhere, other values by code. Returns the number of rows found, or -1 when no
// query could be prepared; 0 is a valid, empty result.
int TFrameRicercaSuListino::Cerca(int tag) {
  // Whether the column is visible affects the query too, not just the display, so showing or
  // hiding it counts from the next search on.
  const bool codice2 = !griglia_->isColumnHidden(modello_.Colonna(QStringLiteral("CODICE2")));
  // The previous result's cursor is closed before the new search runs.
  modello_.Svuota();
  QueryListino q;
  const int n = dm_.PreparaQuery(q, QString(), nomeListino_, edCodice_->currentText(),
                                 edFiltro_->text(), tag == 1, -1, codice2);
  // The stored text is cleared with the label, so TestoStato does not go on reporting the previous
  // search.
  if (n < 0) {
    modello_.Svuota();
    stato_.clear();
    statusBarra_->clear();
    return -1;
  }
  // The model takes over the query, and q must not be used afterwards. The label is refreshed next
  // because its counts come from the model.
  modello_.Imposta(std::move(q), n);
  aggiornaStato(true);
  return n;
}

void TFrameRicercaSuListino::aggiornaStato(bool avviso) {
  // An emptied model that signals on its own writes nothing, while a search that finds nothing
  // still shows "0 di 0" because it passes avviso true.
  if (!modello_.Aperta() && modello_.Lette() == 0 && modello_.Totale() == 0 && !avviso) return;
  stato_ = TestoStatoRicerca(modello_.Lette(), modello_.Totale(), avviso);
  statusBarra_->setText(stato_);
}

// Lets a text document interpret the markup, so callers get the sentence without tags.
QString TFrameRicercaSuListino::TestoStato() const {
  QTextDocument d;
  d.setHtml(stato_);
  return d.toPlainText();
}

// A complete barcode starts the wide search without Enter. The text is selected first, so the next
// scan replaces it instead of being appended; selecting does not change the text and so does not
// call this again.
void TFrameRicercaSuListino::testoCodiceCambiato(const QString& testo) {
  if (!Barcode(testo)) return;
  edCodice_->lineEdit()->selectAll();
  Cerca(1);
}

// Returns what SelezionaArticolo reports for the article. False also stands for a row that was
// refused, in which case nothing changed and no callback ran.
bool TFrameRicercaSuListino::CommutaSelezione(int riga) {
  // The limit is the rows read so far, not the total found.
  if (riga < 0 || riga >= modello_.Lette()) return false;
  const QSqlRecord r = modello_.Riga(riga);
  if (r.value(QStringLiteral("SIGLACODICE")).toString().isEmpty()) return false;
  const bool dentro = dm_.SelezionaArticolo(nomeListino_, r);
  // The marks are refreshed before the callback, so a listener finds the grid already up to date.
  modello_.AggiornaSelezione();
  if (SelezioneCambiata) SelezioneCambiata();
  return dentro;
}

// An empty result means there is nothing to drag; the event filter relies on that to leave the
// drag unarmed.
QString TFrameRicercaSuListino::XmlRiga(int riga) {
  if (riga < 0 || riga >= modello_.Lette()) return {};
  const QSqlRecord r = modello_.Riga(riga);
  if (r.value(QStringLiteral("SIGLACODICE")).toString().isEmpty()) return {};
  return comandi_.XmlTrascinamento(nomeListino_, r);
}

// Builds the menu without showing it. The article comes from the current row and the decimals
// entry from the clicked column. Actions keep the row number, so the menu should not outlive the
// result it was built for.
std::unique_ptr<QMenu> TFrameRicercaSuListino::Menu(int colonna) {
  auto menu = std::make_unique<QMenu>(this);
  menu->addAction(QStringLiteral("Ripristina visualizzazione standard"), this,
                  &TFrameRicercaSuListino::RipristinaLayout);
  menu->addAction(QStringLiteral("Imposta come visualizzazione predefinita"), this,
                  &TFrameRicercaSuListino::SalvaLayout);
  const QModelIndex i = griglia_->currentIndex();
  const QString codice = modello_.Valore(i.row(), QStringLiteral("SIGLACODICE")).toString();
  if (i.isValid() && !codice.isEmpty())
    menu->addAction(QStringLiteral("Copia codice articolo"), this,
                    [codice] { QApplication::clipboard()->setText(codice); });
  if (colonna >= 0 && colonna < modello_.Campi().size() &&
      ModelloRicercaListino::ColonnaPrezzo(modello_.Campi().at(colonna))) {
    QMenu* decimali = menu->addMenu(QStringLiteral("Nr. decimali"));
    for (int d = 2; d <= 5; ++d) {
      QAction* a = decimali->addAction(QString::number(d), this, [this, d] { ImpostaDecimali(d); });
      a->setCheckable(true);
      a->setChecked(modello_.DecimaliPrezzi() == d);
    }
  }
  // With article documents switched off the menu ends here.
  if (!dm_.ImmaginiArticoli) return menu;
  menu->addSeparator();
  const bool articolo = i.isValid() && !codice.isEmpty();
  // Without an article the flag is 0: the "Rimuovi" submenu is left out and both open actions are
  // disabled.
  const int flag = articolo ? modello_.Valore(i.row(), QStringLiteral("IMMAGINI")).toInt() : 0;
  const int riga = i.row();
  QAction* immagine = menu->addAction(IconaDocumenti(style(), 1),
                                      QStringLiteral("Carica immagine prodotto (da file)"), this,
                                      [this, riga] { CollegaDaFile(riga, 1); });
  QAction* scheda = menu->addAction(IconaDocumenti(style(), 2),
                                    QStringLiteral("Carica scheda prodotto (da file)"), this,
                                    [this, riga] { CollegaDaFile(riga, 2); });
  immagine->setEnabled(articolo);
  scheda->setEnabled(articolo);
  QMenu* esterni = menu->addMenu(QStringLiteral("Carica files esterni (jpg/pdf da cartella)"));
  // The actions capture this helper by value, because the local one is gone by the time an entry
  // is chosen. A cancelled folder choice comes back empty and does nothing.
  auto daCartella = [this](int tag) {
    const QString cartella = SelezionaCartella(this, cartellaDesktop());
    if (!cartella.isEmpty()) CaricaFilesEsterni(tag, cartella);
  };
  esterni->addAction(QStringLiteral("...sui soli record a video"), this, [daCartella] { daCartella(1); })
      ->setEnabled(modello_.Lette() > 0);
  esterni->addAction(QStringLiteral("...su tutto il listino"), this, [daCartella] { daCartella(2); });
  // With flag 1 the picture and the "all" entries are enabled and the sheet entry is not; with 3
  // all of them are.
  if (flag > 0) {
    QMenu* rimuovi = menu->addMenu(QStringLiteral("Rimuovi"));
    rimuovi->addAction(QStringLiteral("...solo scheda immagine"), this, [this, riga] { Rimuovi(riga, 1); })
        ->setEnabled(flag == 1 || flag == 3);
    rimuovi->addAction(QStringLiteral("...solo scheda prodotto"), this, [this, riga] { Rimuovi(riga, 2); })
        ->setEnabled(flag == 2 || flag == 3);
    rimuovi->addAction(QStringLiteral("...rimuovi tutto"), this, [this, riga] { Rimuovi(riga, 3); });
  }
  menu->addAction(QStringLiteral("Apri immagine prodotto"), this, [this, riga] { Apri(riga, 1); })
      ->setEnabled(flag == 1 || flag == 3);
  menu->addAction(QStringLiteral("Apri scheda prodotto"), this, [this, riga] { Apri(riga, 2); })
      ->setEnabled(flag == 2 || flag == 3);
  return menu;
}

// The temporary pointer owns the menu until exec returns, so it lives as long as it is on screen.
void TFrameRicercaSuListino::MostraMenu(const QPoint& dove, int colonna) { Menu(colonna)->exec(dove); }

void TFrameRicercaSuListino::ImpostaDecimali(int decimali) { modello_.ImpostaDecimaliPrezzi(decimali); }

// Tag 1 starts from the articles of the current result and looks for their files; other values
// start from the files and look for articles in the whole list. Returns how many were linked.
int TFrameRicercaSuListino::CaricaFilesEsterni(int tag, const QString& cartella) {
  QPointer<TWGauge> gauge;
  QStringList codici;
  int collegati = 0;
  if (tag == 1) {
    // The model reads rows in portions. Without this, only the articles already scrolled to would
    // be considered.
    modello_.LeggiTutto();
    for (int r = 0; r < modello_.Lette(); ++r)
      codici << modello_.Valore(r, QStringLiteral("SIGLACODICE")).toString();
    ApriGauge(gauge, window(), codici.size(), true, QStringLiteral("Acquisizione immagini"));
    // codici goes in as the articles to look for and comes back as those that were linked, which
    // gives both the count and the rows to refresh.
    codici = dm_.ArticoliCollegatiDaCartella(nomeListino_, cartella, codici, [&gauge] {
      AvanzaGauge(gauge);
      // Lets a click on the progress window through while the loop runs. The window may be gone
      // afterwards, hence the guarded pointer and the test before Annullato.
      QCoreApplication::processEvents();
      return !(gauge && gauge->Annullato());
    });
    collegati = static_cast<int>(codici.size());
  } else {
    const QStringList file = TDMPexoral::DocumentiDellaCartella(cartella);
    // Returns before a progress window is opened for nothing.
    if (file.isEmpty()) return 0;
    ApriGauge(gauge, window(), static_cast<int>(file.size()), false,
              QStringLiteral("Acquisizione immagini"));
    collegati = dm_.CollegaDocumentiAlListino(nomeListino_, file, [&gauge] { AvanzaGauge(gauge); });
    // Only the last suffix is removed, then the name is put in upper case: "ab.12.jpg" is compared
    // as "AB.12". A name that matches no row has no effect on the grid.
    for (const QString& f : file) codici << QFileInfo(f).completeBaseName().toUpper();
  }
  ChiudiGauge(gauge);
  // The rows read show their articles' flags as they are now.
  const QSet<QString> toccati(codici.cbegin(), codici.cend());
  for (int r = 0; r < modello_.Lette(); ++r) {
    const QString codice = modello_.Valore(r, QStringLiteral("SIGLACODICE")).toString();
    if (toccati.contains(codice))
      modello_.ImpostaValore(r, QStringLiteral("IMMAGINI"), dm_.FlagDocumenti(nomeListino_, codice));
  }
  if (tag == 1 && modello_.Lette() > 0) griglia_->setCurrentIndex(modello_.index(0, 0));
  return collegati;
}

// quale is 1 for a picture and 2 for a product sheet. An unsupported format is reported to the
// user; a failed insert returns false and leaves the cell as it was.
bool TFrameRicercaSuListino::Collega(int riga, int quale, const QString& file) {
  const QString codice = modello_.Valore(riga, QStringLiteral("SIGLACODICE")).toString();
  if (codice.isEmpty()) return false;
  if (TDMPexoral::EstensioneDocumento(file, quale).isEmpty()) {
    dm_.interazione().Messaggio(QStringLiteral("Formato file NON suppportato."), TMInformazione,
                                QStringLiteral("Ok"));
    return false;
  }
  if (!dm_.InserisciDocumento(nomeListino_, codice, quale, file)) return false;
  // The flag is read back rather than computed here: adding a sheet to an article that has a
  // picture takes it from 1 to 3.
  modello_.ImpostaValore(riga, QStringLiteral("IMMAGINI"), dm_.FlagDocumenti(nomeListino_, codice));
  return true;
}

void TFrameRicercaSuListino::CollegaDaFile(int riga, int quale) {
  const QString file = ScegliFileOrigine(
      cartellaDesktop(), QString(),
      quale == 1 ? QStringLiteral("Collega immagine") : QStringLiteral("Collega documento PDF"),
      QString(), QString(), true, this);
  // A cancelled dialog gives an empty name and nothing is linked.
  if (!file.isEmpty()) Collega(riga, quale, file);
}

// Tag 1 removes the picture, 2 the sheet and 3 both. The cell then takes the flag that remains, so
// removing the picture from a 3 leaves 2.
bool TFrameRicercaSuListino::Rimuovi(int riga, int tag) {
  const QString codice = modello_.Valore(riga, QStringLiteral("SIGLACODICE")).toString();
  if (codice.isEmpty() || !dm_.RimuoviDocumenti(nomeListino_, codice, tag)) return false;
  modello_.ImpostaValore(riga, QStringLiteral("IMMAGINI"), dm_.FlagDocumenti(nomeListino_, codice));
  return true;
}

// The document is first copied out to a file, and that file is shown. An empty path means there
// was nothing to open.
QString TFrameRicercaSuListino::Apri(int riga, int quale) {
  const QString codice = modello_.Valore(riga, QStringLiteral("SIGLACODICE")).toString();
  const QString percorso = codice.isEmpty() ? QString() : dm_.CopiaDocumento(nomeListino_, codice, quale);
  if (!percorso.isEmpty()) dm_.interazione().MostraFile(percorso);
  return percorso;
}

bool TFrameRicercaSuListino::eventFilter(QObject* o, QEvent* e) {
  const bool casella = o == edCodice_ || o == edCodice_->lineEdit() || o == edFiltro_;
  if (casella && e->type() == QEvent::KeyPress) {
    const int tasto = static_cast<QKeyEvent*>(e)->key();
    if (tasto == Qt::Key_F10 || tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
      // Clicking the button instead of calling Cerca means a disabled button also blocks the key.
      // Returning true keeps Enter from reaching the box or a dialog's default button.
      bCerca0_->click();
      return true;
    }
    if (tasto == Qt::Key_F11) {
      bCerca_->click();
      return true;
    }
  }
  if (o == griglia_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Set again on every key, so the 0 left by Backspace does not stop the next character.
    modificaEdit_ = 1;
    if (k->key() == Qt::Key_Backspace) {
      QString t = edCodice_->currentText();
      t.chop(1);
      edCodice_->setEditText(t);
      modificaEdit_ = 0;
      return true;
    }
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      modificaEdit_ = 0;
      // Enter in the grid starts the wide search, whereas in the boxes it starts the one by code.
      bCerca_->click();
      modificaEdit_ = 1;
      return true;
    }
    // Printable characters typed on the grid are added to the code box in upper case: "AB" and
    // then c gives "ABC". Arrow keys carry no text and Ctrl+C a control character, so both still
    // reach the grid.
    const QString t = k->text();
    if (modificaEdit_ == 1 && t.size() == 1 && t.at(0).isPrint()) {
      edCodice_->setEditText(edCodice_->currentText() + t.toUpper());
      return true;
    }
  }
  if (o == griglia_->viewport()) {
    if (e->type() == QEvent::MouseButtonPress) {
      auto* m = static_cast<QMouseEvent*>(e);
      const QModelIndex i = griglia_->indexAt(m->position().toPoint());
      // Each press starts afresh. On the selection column the XML stays empty, so a click meant to
      // toggle the mark cannot turn into a drag.
      xmlTrascinamento_.clear();
      if (i.isValid() && i.column() != modello_.Colonna(QStringLiteral("SELEZIONATO"))) {
        inizioTrascinamento_ = m->position().toPoint();
        xmlTrascinamento_ = XmlRiga(i.row());
      }
    } else if (e->type() == QEvent::MouseMove && !xmlTrascinamento_.isEmpty()) {
      auto* m = static_cast<QMouseEvent*>(e);
      // The drag waits until the pointer has moved far enough with the left button down: with a
      // distance of 10, a move of 6 across and 4 down starts it. Smaller moves remain a click.
      if ((m->buttons() & Qt::LeftButton) &&
          (m->position().toPoint() - inizioTrascinamento_).manhattanLength() >=
              QApplication::startDragDistance()) {
        // Qt frees the drag object after use, and the drag takes ownership of its data, so neither
        // is deleted here.
        auto* drag = new QDrag(griglia_);
        auto* dati = new QMimeData;
        dati->setText(xmlTrascinamento_);
        drag->setMimeData(dati);
        // Cleared before exec, which handles events while it runs: a further mouse move would
        // otherwise start a second drag.
        xmlTrascinamento_.clear();
        drag->exec(Qt::CopyAction);
        return true;
      }
    }
  }
  // The press itself is passed on, so the grid still makes the pressed row current.
  return QWidget::eventFilter(o, e);
}

}  // namespace orv
