/*
 * Shows a workbook's first sheet in a grid and turns a column dragged from it onto an edit into
 * that field's setting. The constructor builds the widgets, then FormShow reads the workbook and
 * its layout, and the window's scale is applied after that. One event filter serves both ends of
 * the drag: the grid's viewport starts it with the column number as MIME data, and the edits
 * accept only that type. If the workbook does not open, the grid stays empty but the layout is
 * still loaded.
 */
#include "importer/ui/TWXLS.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "importer/TracciatiSalvati.h"
#include "importer/UDMMolvrade.h"

namespace orv {
namespace {

// A, B ... Z, AA ...
QString lettereColonna(int c) {
  // There is no zero digit, hence the c - 1 in both places: 26 gives "Z" and stops, while 28 gives
  // "B", then continues with 1 for "A", making "AB".
  QString s;
  for (; c > 0; c = (c - 1) / 26) s.prepend(QChar(u'A' + (c - 1) % 26));
  return s;
}

}  // namespace

TWXLS::TWXLS(TDMMolvrade& dm, const QString& nomeFile, QWidget* parent)
    : FinestraTracciato(dm, nomeFile, TipoTracciato::XLS, parent) {
  setObjectName(QStringLiteral("WXLS"));
  setWindowTitle(QStringLiteral("Importazione foglio Excel"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(4, 4, 4, 4);
  v->addWidget(CreaAnteprima());
  v->addWidget(CreaTracciato(false));
  Griglia00 = new QTableWidget;
  Griglia00->setObjectName(QStringLiteral("Griglia00"));
  Griglia00->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Griglia00->setWordWrap(false);
  // An item view receives its mouse events on the viewport, so a filter on the table itself would
  // miss them.
  Griglia00->viewport()->installEventFilter(this);
  v->addWidget(Griglia00, 1);
  Tabs00 = new QTabBar;
  Tabs00->setObjectName(QStringLiteral("Tabs00"));
  Tabs00->setShape(QTabBar::RoundedSouth);
  v->addWidget(Tabs00);
  v->addWidget(BImporta, 0, Qt::AlignRight);
  for (const QString& c : TracciatoImportazione::Impostazioni(TipoTracciato::XLS))
    for (QLineEdit* e : {Edit(c), Edit(TracciatoImportazione::Predefinito(c))}) {
      e->setAcceptDrops(true);
      e->installEventFilter(this);
    }
  // Runs before the connection below: adding the first tab already changes the current one, and
  // would fill the grid a second time.
  FormShow();
  ImpostaDimensioniProgetto({801, 539});
  // The import reads the first sheet only, so the grid shows it whatever tab is picked.
  connect(Tabs00, &QTabBar::currentChanged, this, [this](int) { FillGrid(1); });
}

TWXLS::~TWXLS() = default;

void TWXLS::FormShow() {
  QStringList fogli;
  if (dm_.ApriXLS(NomeFile, Xls00, &fogli, true)) {
    for (const QString& f : fogli) Tabs00->addTab(f);
    FillGrid(1);
  }
  TracciatoAperto aperto = ApriTracciato(dm_, NomeFile, TipoTracciato::XLS);
  origine_ = aperto.origine;
  avvisi_ = aperto.avvisi;
  Carica(std::move(aperto.tracciato));
}

void TWXLS::FillGrid(int nfoglio) {
  Griglia00->setUpdatesEnabled(false);
  Griglia00->clear();
  // Only sheet 1 has cells here; another number, or no workbook, gives an empty grid.
  const TSparseCellArray* celle = Xls00 && nfoglio == 1 ? dm_.CellData.get() : nullptr;
  const int righe = celle ? celle->RowCount() : 0, colonne = celle ? celle->ColCount() : 0;
  Griglia00->setRowCount(righe);
  Griglia00->setColumnCount(colonne);
  QStringList intestazioni;
  for (int c = 1; c <= colonne; ++c) intestazioni << lettereColonna(c);
  Griglia00->setHorizontalHeaderLabels(intestazioni);
  // The cells count from 1 and the grid from 0, so cell (1, 1) becomes item (0, 0). Empty cells
  // get no item.
  for (int r = 1; r <= righe; ++r)
    for (int c = 1; c <= colonne; ++c)
      if (const QString t = celle->GetValue(r, c); !t.isEmpty()) Griglia00->setItem(r - 1, c - 1, new QTableWidgetItem(t));
  ResizeGrid();
  Griglia00->setUpdatesEnabled(true);
}

void TWXLS::ResizeGrid() {
  QHeaderView* intestazione = Griglia00->horizontalHeader();
  QHeaderView* numeri = Griglia00->verticalHeader();
  intestazione->setFixedHeight(Scala(20));
  numeri->setFixedWidth(Scala(50));
  // Without this the style's minimum section size would widen the sheet's narrow columns and rows.
  for (QHeaderView* h : {intestazione, numeri}) h->setMinimumSectionSize(0);
  // With no workbook to measure, cells are 64 by 18 design pixels, which is 96 by 27 at 144 pixels
  // per inch.
  if (!Xls00) {
    intestazione->setDefaultSectionSize(Scala(64));
    numeri->setDefaultSectionSize(Scala(18));
    return;
  }
  // The grid shows the first sheet: its own widths and heights (a legacy .xls keeps none, so
  // the spreadsheet's standard cell).
  const MisureFoglio misure = Xls00->Info().misure.value(0);
  // Column and row 0 are none of the sheet's: its defaults.
  intestazione->setDefaultSectionSize(Scala(misure.pixelColonna(0)));
  numeri->setDefaultSectionSize(Scala(misure.pixelRiga(0)));
  // The sheet's measures count from 1, so grid column 0 takes the width of sheet column 1.
  for (int c = 0; c < Griglia00->columnCount(); ++c) Griglia00->setColumnWidth(c, Scala(misure.pixelColonna(c + 1)));
  for (int r = 0; r < Griglia00->rowCount(); ++r) Griglia00->setRowHeight(r, Scala(misure.pixelRiga(r + 1)));
}

void TWXLS::AdattaAllaScala() {
  FinestraTracciato::AdattaAllaScala();
  ResizeGrid();
}

bool TWXLS::eventFilter(QObject* oggetto, QEvent* evento) {
  if (oggetto == Griglia00->viewport()) {
    if (evento->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(evento);
      const int c = Griglia00->columnAt(int(e->position().x()));
      // Kept from 1 as the sheet's columns are; a press beside the columns gives -1, and the moves
      // that follow start no drag.
      DragFrom = c >= 0 ? c + 1 : -1;
      inizioTrascinamento_ = e->position().toPoint();
    } else if (evento->type() == QEvent::MouseMove && DragFrom > 0) {
      auto* e = static_cast<QMouseEvent*>(evento);
      // A drag starts only after the platform's minimum distance, so a click that shakes a little
      // stays a click.
      if ((e->buttons() & Qt::LeftButton) &&
          (e->position().toPoint() - inizioTrascinamento_).manhattanLength() >= QApplication::startDragDistance()) {
        auto* drag = new QDrag(Griglia00);
        auto* dati = new QMimeData;
        dati->setData(QString::fromLatin1(TipoColonna), QByteArray::number(DragFrom));
        drag->setMimeData(dati);
        drag->exec(Qt::CopyAction);
      }
    }
    // The grid still handles its own mouse events.
    return false;
  }
  auto* edit = qobject_cast<QLineEdit*>(oggetto);
  if (!edit) return FinestraTracciato::eventFilter(oggetto, evento);
  if (evento->type() == QEvent::DragEnter || evento->type() == QEvent::DragMove) {
    // The enter event derives from the move event, so one cast serves both.
    auto* e = static_cast<QDragMoveEvent*>(evento);
    if (e->mimeData()->hasFormat(QString::fromLatin1(TipoColonna))) e->acceptProposedAction();
    else e->ignore();
    return true;
  }
  if (evento->type() == QEvent::Drop) {
    auto* e = static_cast<QDropEvent*>(evento);
    bool ok = false;
    const int colonna = e->mimeData()->data(QString::fromLatin1(TipoColonna)).toInt(&ok);
    if (ok && colonna > 0) {
      e->acceptProposedAction();
      // The field is the edit's object name without its first two characters, so that prefix must
      // keep its length. Column 3 is posted as "3".
      ImpostaCampo(edit->objectName().mid(2), QString::number(colonna));
    }
    return true;
  }
  return FinestraTracciato::eventFilter(oggetto, evento);
}

// Once a value is posted the dragged column is forgotten, and further mouse moves start nothing
// until the next press.
void TWXLS::DopoRegistrazione() {
  DragFrom = -1;
  FinestraTracciato::DopoRegistrazione();
}

}  // namespace orv
