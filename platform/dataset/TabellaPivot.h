#pragma once
// A pivot of any dataset (several row and column fields, one data field): the distinct values of the row fields down, those of the column
// fields across, the sum of the data field in each cell, with the totals of rows and columns.
// The model shows it on Qt's views, with the four totals the pivot's menu switches; several
// pivots of the same row and column fields (one data field each) stand side by side in it.
#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVector>

namespace orv {

class DataSet;

class TabellaPivot {
 public:
  QStringList campiRighe, campiColonne;
  QString campoDati;

  // The distinct keys in ascending order, dates by the calendar (a key joins its fields' values,
  // dates dd/mm/yyyy, with " / "; without
  // column fields, one empty column key); false with the reason for a field the dataset does
  // not have.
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
  // Pivots of the same row and column fields, one data field each: a value column per column
  // key and data field ("key - field", or the field alone for the empty key), and a total column
  // per data field. An empty list (nothing computed) shows nothing.
  void Imposta(const QList<TabellaPivot>& pivot);
  // The first data field's pivot (an empty one when nothing is shown).
  const TabellaPivot& pivot() const;
  // "Visualizzazione totali": di colonna (each row's total), di colonna globali (their sum),
  // di riga (each column's total), di riga globali (their sum).
  void ImpostaTotali(bool colonna, bool colonnaGlobali, bool riga, bool rigaGlobali);
  // The captions the headers show for the row and data fields (a field without one: its name).
  void ImpostaTitoli(const QHash<QString, QString>& titoli);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& i, int ruolo = Qt::DisplayRole) const override;
  QVariant headerData(int sezione, Qt::Orientation o, int ruolo = Qt::DisplayRole) const override;

  // The cell of that row key, column key and data field; 0 when one of them is not there.
  double Somma(const QString& riga, const QString& colonna, const QString& dato) const;

 private:
  QString titolo(const QString& campo) const { return titoli_.value(campo, campo); }

  QList<TabellaPivot> p_{TabellaPivot()};
  QHash<QString, QString> titoli_;
  bool colonna_ = true, colonnaGlobali_ = true, riga_ = true, rigaGlobali_ = true;
};

}  // namespace orv
