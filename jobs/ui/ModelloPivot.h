#pragma once
// A pivot of a dataset: its rows grouped by one field (and spread by a second one when given),
// each cell the sum of a data field; a total row at the foot.
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QVector>

namespace orv {

class DataSet;

class ModelloPivot : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ModelloPivot(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // `righe` groups the rows; `colonne` (may be empty) spreads the columns; `dati` are summed.
  void Imposta(const DataSet* d, const QString& righe, const QString& colonne,
               const QStringList& dati);
  void Ricalcola();

  int rowCount(const QModelIndex& = {}) const override;
  int columnCount(const QModelIndex& = {}) const override;
  QVariant data(const QModelIndex& i, int ruolo = Qt::DisplayRole) const override;
  QVariant headerData(int s, Qt::Orientation o, int ruolo = Qt::DisplayRole) const override;

  // The sum of `dato` for that row value and column value (empty column: the whole row).
  double Somma(const QString& riga, const QString& colonna, const QString& dato) const;

 private:
  const DataSet* d_ = nullptr;
  QString righe_, colonne_;
  QStringList dati_;
  QStringList chiaviRighe_, chiaviColonne_;
  // [row][column * data + k]; the last row is the total.
  QVector<QVector<double>> somme_;
};

}  // namespace orv
