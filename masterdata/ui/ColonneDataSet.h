#pragma once
// A grid model over chosen fields of a dataset, each under its caption, numbers in the Italian
// format: the grids of the item card's pages show their rows through it.
#include <QAbstractTableModel>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <functional>

class QTableView;
class QWidget;

namespace orv {

class DataSet;

struct ColonnaGriglia {
  QString campo;
  QString caption;
  bool modificabile = false;
  // A column read elsewhere (a lookup), by row; none: the dataset's field.
  std::function<QVariant(int riga)> valore = {};
};

class ColonneDataSet : public QAbstractTableModel {
  Q_OBJECT
 public:
  ColonneDataSet(DataSet& dataset, QList<ColonnaGriglia> colonne, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  DataSet& dataset() const { return *dataset_; }
  // The field shown in that column.
  QString campo(int colonna) const { return colonne_.value(colonna).campo; }
  // The dataset's value of the field at that row.
  QVariant valore(int riga, const QString& campo) const;
  // Rows read again (the dataset was reopened).
  void ricarica();

 private:
  QPointer<DataSet> dataset_;
  QList<ColonnaGriglia> colonne_;
};

// Text dropped on a grid goes to `caduto` while `attivo` says drops are taken (the grids of
// the item card's pages take drag texts of the item list and of the price-list library).
void AccettaTesto(QTableView* griglia, std::function<bool()> attivo,
                  std::function<bool(const QString&)> caduto);

// A read-only grid of whole rows, one selected at a time, with the text shown when it is empty.
QTableView* NuovaGriglia(ColonneDataSet* modello, QWidget* parent);

}  // namespace orv
