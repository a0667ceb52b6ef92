#pragma once
// A pivot of any dataset (several row and column fields, one data field): the distinct values of the row fields down, those of the column
// fields across, the sum of the data field in each cell, with the totals of rows and columns.
// The model shows it on Qt's views, with the four totals the pivot's menu switches.
#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

namespace orv {

class DataSet;

class TabellaPivot {
 public:
  QStringList campiRighe, campiColonne;
  QString campoDati;

  // The distinct keys in ascending order (a key joins its fields' values with " / "); false
  // with the reason for a field the dataset does not have.
  bool Calcola(const DataSet& d, QString* errore = nullptr);

  QStringList righe, colonne;
  QVector<QVector<double>> celle;  // [riga][colonna]
  QVector<double> totaliRighe, totaliColonne;
  double totale = 0;
};

class ModelloTabellaPivot : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit ModelloTabellaPivot(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  void Imposta(const TabellaPivot& p);
  const TabellaPivot& pivot() const { return p_; }
  // "Visualizzazione totali": di colonna (each row's total), di colonna globali (their sum),
  // di riga (each column's total), di riga globali (their sum).
  void ImpostaTotali(bool colonna, bool colonnaGlobali, bool riga, bool rigaGlobali);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& i, int ruolo = Qt::DisplayRole) const override;
  QVariant headerData(int sezione, Qt::Orientation o, int ruolo = Qt::DisplayRole) const override;

 private:
  TabellaPivot p_;
  bool colonna_ = true, colonnaGlobali_ = true, riga_ = true, rigaGlobali_ = true;
};

}  // namespace orv
