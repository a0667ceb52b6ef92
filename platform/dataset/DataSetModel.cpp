/*
 * Presents a DataSet to Qt's views as a flat table, one row per visible record and one column per
 * field. Reads go through ValoreRiga and leave the cursor where it is, while an edit in a cell
 * moves the cursor and runs a whole edit and post. The dataset's signals become model signals,
 * except during the model's own edit.
 */
#include "platform/dataset/DataSetModel.h"

#include "platform/FormatoItaliano.h"

namespace orv {

DataSetModel::DataSetModel(DataSet* dataset, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset) {
  if (!dataset_) return;
  connect(dataset_, &DataSet::righeCambiate, this, [this] {
    beginResetModel();
    endResetModel();
  });
  connect(dataset_, &DataSet::rigaCambiata, this, [this](int riga) {
    if (sospeso_) return;
    emit dataChanged(index(riga, 0), index(riga, columnCount() - 1));
  });
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !dataset_ || !dataset_->Active()) return 0;
  return dataset_->RecordCount();
}

// Unlike rowCount, does not ask whether the dataset is active: a closed one still shows its
// columns, without rows.
int DataSetModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !dataset_) return 0;
  return dataset_->FieldCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
  if (!dataset_ || !index.isValid()) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
  const QVariant v = dataset_->ValoreRiga(index.row(), index.column());
  if (role == Qt::DisplayRole) {
    // Dates show in the Italian form whatever the machine's locale.
    if (v.metaType().id() == QMetaType::QDate) return formatoData(v.toDate());
    if (v.metaType().id() == QMetaType::QDateTime) return formatoDataOra(v.toDateTime());
  }
  return v;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (!dataset_ || role != Qt::DisplayRole) return {};
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= dataset_->FieldCount()) return {};
    return dataset_->Field(section).Nome;
  }
  return section + 1;
}

// Each step runs only if the one before succeeded, and a failure at any of them ends in Cancel.
// sospeso_ silences rigaCambiata meanwhile, so the edit is announced once, for its own cell.
bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!dataset_ || !index.isValid() || role != Qt::EditRole || !dataset_->Editabile())
    return false;
  if (dataset_->Field(index.column()).Calcolato) return false;
  sospeso_ = true;
  bool ok = dataset_->MoveTo(index.row()) && dataset_->Edit() &&
            dataset_->SetValue(index.column(), value) && dataset_->Post();
  if (!ok) dataset_->Cancel();
  sospeso_ = false;
  if (ok) emit dataChanged(index, index);
  return ok;
}

// Offers editing under the same conditions that setData checks, so a view does not open an editor
// on a calculated field.
Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (dataset_ && index.isValid() && dataset_->Editabile() &&
      !dataset_->Field(index.column()).Calcolato)
    f |= Qt::ItemIsEditable;
  return f;
}

}  // namespace orv
