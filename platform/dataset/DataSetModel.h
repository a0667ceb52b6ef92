/*
 * Presents a DataSet to Qt's item views as a table, with reading, header and editing overrides
 * that serve one dataset given at construction.
 */
#pragma once
// Table model over any dataset, so that grids show its visible rows and fields.
#include <QAbstractTableModel>
#include <QPointer>

#include "platform/dataset/DataSet.h"

namespace orv {

class DataSetModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit DataSetModel(DataSet* dataset, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  DataSet* dataset() const { return dataset_; }

 private:
  // Not owned: a QPointer turns null when the dataset is destroyed first, so code that uses it
  // must test it before each use.
  QPointer<DataSet> dataset_;
  bool sospeso_ = false;
};

}  // namespace orv
