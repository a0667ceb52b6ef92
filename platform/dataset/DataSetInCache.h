#pragma once
// A memory table over the rows of one database table, edited in memory and written back only
// when the caller asks (the cached updates of the journal's registration and VAT lines). It
// remembers the rows as read; ApplicaModifiche writes the differences by key: rows gone are
// deleted, rows changed are updated in the columns that changed, new rows are inserted.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include "platform/dataset/MemTable.h"

namespace orv {

class DataSetInCache : public MemTable {
  Q_OBJECT
 public:
  explicit DataSetInCache(QSqlDatabase db, QObject* parent = nullptr);

  // The table written back and its key field; the SELECT reads that table's columns, with
  // parameters bound by name (":nreg" is the parameter "nreg").
  QString Tabella;
  QString Chiave;
  void SetSQL(const QString& testo) { sql_ = testo; }
  void SetParametro(const QString& nome, const QVariant& valore);
  // Calculated or lookup fields added after the query's own (filled by OnCalcFields).
  void AggiungiCampoCalcolato(const QString& nome, TipoDato tipo, int dimensione = 0);

  // Runs the query: the fields are the query's columns, the rows its rows, and they become the
  // rows "as read". False with UltimoErrore() when the query fails (the table stays closed).
  bool Carica();
  // An empty set with the query's fields, no row read: the fields of the last Carica (run first
  // when there was none, its rows then dropped). False with UltimoErrore() as Carica.
  bool CaricaVuota();
  // Writes the differences on the connection, inside the transaction the caller opened (or
  // each statement in one of its own). False with the engine's words in `errore` at the first
  // refusal; the rows in memory and those remembered stay as they were.
  bool ApplicaModifiche(QString* errore = nullptr);
  // The rows in memory become the rows "as read" (after the caller committed).
  void SegnaScritte();
  // Whether ApplicaModifiche would write anything.
  bool Modificato() const;

 private:
  struct Diff {
    QVector<QVariant> eliminate;                      // keys
    QVector<QPair<QVariant, QVector<int>>> cambiate;  // key, changed data-field indexes
    QVector<int> nuove;                               // rows (visible order)
  };
  Diff differenze() const;
  QVector<QVector<QVariant>> righeCorrenti() const;
  int indiceChiave() const;
  QVector<int> campiDati() const;

  QSqlDatabase db_;
  QString sql_;
  QVector<QPair<QString, QVariant>> parametri_;
  QVector<CampoDataSet> calcolati_;
  // Rows as read, by key: their data fields in field order.
  QHash<QString, QVector<QVariant>> letti_;
};

}  // namespace orv
