/*
 * Presents a dataset to Qt views as a flat table of chosen columns, and builds the grids that show
 * it. The model copies no rows: a cell is read from the dataset, or from the column's own
 * function, when the view asks for it. The dataset's signals drive the repaints, with a reset when
 * the rows change and dataChanged when a single row does. Edits travel the other way through
 * setData, which needs the dataset in an editing state before it writes. Text drops bypass the
 * model and reach the caller's functions through an event filter.
 */
#include "masterdata/ui/ColonneDataSet.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTableView>

#include "platform/FormatoItaliano.h"
#include "platform/dataset/DataSet.h"

namespace orv {

ColonneDataSet::ColonneDataSet(DataSet& dataset, QList<ColonnaGriglia> colonne, QObject* parent)
    : QAbstractTableModel(parent), dataset_(&dataset), colonne_(std::move(colonne)) {
  connect(&dataset, &DataSet::righeCambiate, this, &ColonneDataSet::ricarica);
  connect(&dataset, &DataSet::rigaCambiata, this, [this](int riga) {
    emit dataChanged(index(riga, 0), index(riga, columnCount() - 1));
  });
}

void ColonneDataSet::ricarica() {
  // Nothing stands between the two calls because no rows are cached here; the reset makes the
  // views drop their indexes and ask for the counts again.
  beginResetModel();
  endResetModel();
}

int ColonneDataSet::rowCount(const QModelIndex& parent) const {
  // A valid parent has no rows because the table is flat, and a closed or destroyed dataset counts
  // as empty.
  return parent.isValid() || !dataset_ || !dataset_->Active() ? 0 : dataset_->RecordCount();
}

int ColonneDataSet::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(colonne_.size());
}

QVariant ColonneDataSet::valore(int riga, const QString& campo) const {
  if (!dataset_ || riga < 0 || riga >= rowCount()) return {};
  const int c = dataset_->FindField(campo);
  return c < 0 ? QVariant() : dataset_->ValoreRiga(riga, c);
}

QVariant ColonneDataSet::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
  const ColonnaGriglia& colonna = colonne_.at(index.column());
  // A column with its own function is answered by it for both roles, without the formatting below.
  if (colonna.valore) return colonna.valore(index.row());
  const QString& campo = colonna.campo;
  const QVariant v = valore(index.row(), campo);
  const int c = dataset_->FindField(campo);
  const TipoDato t = c < 0 ? TipoDato::Testo : dataset_->Field(c).Tipo;
  if (role == Qt::DisplayRole && !v.isNull() && (t == TipoDato::Decimale || t == TipoDato::Reale))
    return formatoNumero(v.toDouble(), 2);
  if (role == Qt::DisplayRole && v.typeId() == QMetaType::QDate) return formatoData(v.toDate());
  return v;
}

QVariant ColonneDataSet::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal)
    return section >= 0 && section < colonne_.size() ? colonne_.at(section).caption : QVariant();
  return section + 1;
}

bool ColonneDataSet::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole || !colonne_.at(index.column()).modificabile)
    return false;
  DataSet& d = *dataset_;
  const bool inScrittura =
      d.State() == StatoDataSet::Modifica || d.State() == StatoDataSet::Inserimento;
  // MoveTo comes before Edit so that the row opened is the one of the index; if either refuses,
  // nothing is written.
  if (!inScrittura && (!d.MoveTo(index.row()) || !d.Edit())) return false;
  if (!d.SetValue(colonne_.at(index.column()).campo, value)) return false;
  emit dataChanged(index, index);
  return true;
}

Qt::ItemFlags ColonneDataSet::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (index.isValid() && colonne_.at(index.column()).modificabile) f |= Qt::ItemIsEditable;
  return f;
}

namespace {

class FiltroDrop : public QObject {
 public:
  FiltroDrop(QObject* parent, std::function<bool()> attivo,
             std::function<bool(const QString&)> caduto)
      : QObject(parent), attivo_(std::move(attivo)), caduto_(std::move(caduto)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      auto* d = static_cast<QDragMoveEvent*>(e);
      if (attivo_() && d->mimeData()->hasText())
        d->acceptProposedAction();
      else
        d->ignore();
      // Returning true keeps the event from the view's own drag handling, which would otherwise
      // decide again whether to accept it.
      return true;
    }
    if (e->type() == QEvent::Drop) {
      auto* d = static_cast<QDropEvent*>(e);
      if (attivo_() && caduto_(d->mimeData()->text())) d->acceptProposedAction();
      return true;
    }
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<bool()> attivo_;
  std::function<bool(const QString&)> caduto_;
};

}  // namespace

void AccettaTesto(QTableView* griglia, std::function<bool()> attivo,
                  std::function<bool(const QString&)> caduto) {
  griglia->viewport()->setAcceptDrops(true);
  // The filter sits on the viewport, where a scroll area receives its drag events, and is a child
  // of the grid so that it is deleted with it.
  griglia->viewport()->installEventFilter(
      new FiltroDrop(griglia, std::move(attivo), std::move(caduto)));
}

QTableView* NuovaGriglia(ColonneDataSet* modello, QWidget* parent) {
  auto* g = new QTableView(parent);
  g->setModel(modello);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  // Clicks and keys open no editor, even in columns marked modificabile, until a caller sets other
  // triggers.
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->horizontalHeader()->setStretchLastSection(true);
  g->verticalHeader()->hide();
  return g;
}

}  // namespace orv
