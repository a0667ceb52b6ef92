#pragma once
// The rows of a price-list search as a table model that fetches them as the view scrolls: the
// columns of a partition table with the calculated selection column after IMMAGINI.
#include <QAbstractTableModel>
#include <QSqlRecord>
#include <QStringList>
#include <QVector>
#include <functional>

#include "pricelist/data/UDMPexoral.h"

namespace orv {

class ModelloRicercaListino : public QAbstractTableModel {
  Q_OBJECT
 public:
  // Rows read from the query at each fetch.
  static constexpr int RighePerLettura = 100;

  explicit ModelloRicercaListino(QObject* parent = nullptr);

  // The fields, in order (the partition columns and SELEZIONATO).
  const QStringList& Campi() const { return campi_; }
  int Colonna(const QString& campo) const { return campi_.indexOf(campo); }

  // Takes a search already opened by PreparaQuery; `totale` is its count.
  void Imposta(QueryListino&& query, int totale);
  void Svuota();
  bool Aperta() const { return query_.aperta; }
  int Totale() const { return totale_; }
  int Lette() const { return static_cast<int>(righe_.size()); }
  // Reads every row still waiting.
  void LeggiTutto();
  // The row as a record of the query's columns.
  QSqlRecord Riga(int r) const;
  QVariant Valore(int r, const QString& campo) const;
  // A value of a row read already (a flag written back after a change).
  void ImpostaValore(int r, const QString& campo, const QVariant& v);
  // Whether an article is in the basket (the selection column); set by the frame.
  std::function<bool(const QString& siglacodice)> Selezionato;
  // Tells the views that the selection column may have changed.
  void AggiornaSelezione();
  // Decimals shown by the list price and both net prices ("Nr. decimali"), 2 to 5.
  void ImpostaDecimaliPrezzi(int decimali);
  int DecimaliPrezzi() const { return decimaliPrezzi_; }
  static bool ColonnaPrezzo(const QString& campo);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  void setHeaderData(int section, const QString& testo);

 signals:
  void righeLette();

 private:
  void togliRighe();
  QStringList campi_;
  QStringList titoli_;
  QueryListino query_;
  // The values only, in the query's column order: a record per row costs its column names.
  QVector<QVector<QVariant>> righe_;
  QSqlRecord struttura_;
  QVector<int> colonnaQuery_;  // per model column, the query's column (-1 none)
  int totale_ = 0;
  bool finite_ = true;
  int decimaliPrezzi_ = 2;
};

}  // namespace orv
