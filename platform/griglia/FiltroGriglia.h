#pragma once
// Filter and sort stage of the grid: per column a set of allowed values and/or a text to
// contain, plus one search text over every column; sorting by one column.
#include <QHash>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

namespace orv {

class FiltroGriglia : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  explicit FiltroGriglia(QObject* parent = nullptr);

  // Texts are compared as testoCella shows them.
  // Rows whose shown text of the column is one of `valori` (exact). Empty list: no condition.
  void setFiltroValori(int colonna, const QStringList& valori);
  QStringList filtroValori(int colonna) const;
  // Rows whose shown text of the column contains `testo`, without regard to case.
  void setFiltroTesto(int colonna, const QString& testo);
  QString filtroTesto(int colonna) const;
  // Rows where any column contains the text, without regard to case.
  void setTestoRicerca(const QString& testo);
  QString testoRicerca() const { return ricerca_; }
  void rimuoviFiltri();
  bool haFiltri() const;

 protected:
  bool filterAcceptsRow(int riga, const QModelIndex& padre) const override;
  bool lessThan(const QModelIndex& a, const QModelIndex& b) const override;

 private:
  QHash<int, QSet<QString>> valori_;
  QHash<int, QString> testi_;
  QString ricerca_;
};

}  // namespace orv
