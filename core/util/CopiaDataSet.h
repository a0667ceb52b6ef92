#pragma once
// Copying rows between datasets and saving a memory table to a database table by keys.
// Conventions honoured: a field named as a column carries it; "V_" + column is an alternative
// source; "OLD_" + key holds the key the row had in the database; CANCELLATO (or, when missing,
// _CANCELLATO) equal to "S" exactly marks a row to delete; NRIGA is the row number.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orv {

class Avanzamento;
class DataSet;
class MemTable;
class StruttureLetture;

// Copies the target's field `indice` from the source's field of the same name (case-blind),
// or from "V_" + name; calculated target fields are left alone; never fails.
void CopiaCampo(DataSet& destinazione, const DataSet& origine, int indice);
// Copies the source's current record into the target (appending unless it is being edited);
// NRIGA set when `numeroRiga` is not 0; true on success.
bool CopiaRecord(DataSet& destinazione, DataSet& origine, bool cancellaOrigine, bool posta,
                 int numeroRiga);
// Appends up to `massimo` rows (-1 every row) of a typed query to the target; "FIRST" or
// "LAST" positions it afterwards. "OK" or the text of the error that stopped it. The query's
// columns come from `strutture` when given (see QueryDataSet::UsaStrutture).
QString TrasferisciQueryInDataSet(const QString& sql, const QSqlDatabase& db,
                                  DataSet& destinazione, const QString& posizioneFinale,
                                  const QVariant& valori, const QVariant& tipi,
                                  const QString& caption, Avanzamento* barra, int massimo,
                                  StruttureLetture* strutture = nullptr);
// Appends to the target the rows of a local query over the source; errors are swallowed.
void FiltraMemTable(MemTable& origine, MemTable& destinazione, const QString& sql,
                    bool svuotaDestinazione);
// Appends every row of the source to the target ("NOGAUGE": no progress window).
void CopiaDataSet(DataSet& destinazione, DataSet& origine, const QString& caption,
                  bool annullabile);
// Deletes the rows whose key fields equal the values; no keys: nothing. False and the error
// text on failure.
bool CancellaPerChiave(const QString& tabella, const QSqlDatabase& db, const QStringList& chiavi,
                       const QVariantList& valori, QString* errore = nullptr);
// Updates the row found by the keys, or inserts one, from the source's current record; columns
// from `primoCampo` on take the source field of the same name or its V_ field, the others keep
// their value (their default on a new row).
bool ScriviPerChiave(const DataSet& origine, const QString& tabella, const QSqlDatabase& db,
                     const QStringList& chiavi, const QVariantList& valori, int primoCampo,
                     QString* errore = nullptr);
// Reloads one row of the table into the memory table (edits the row with that key, or
// appends one) when exactly one database row has the key.
bool RicaricaRecordDaDB(MemTable& tabellaMemoria, const QString& tabella, const QSqlDatabase& db,
                        const QString& campoChiave, const QVariant& valoreChiave,
                        QString* errore = nullptr);
// Writes every row of the memory table to the database table by key (deleted rows deleted,
// others updated or inserted; OLD_ keys find the row to move). Rows hidden by a filter are
// written too. All rows run in one transaction: on any failure it is rolled back whole and the
// table is as it was. When the connection already has a transaction open, the rows join it and
// committing or rolling back is left to its owner. The table's columns come from `strutture`
// when given, learnt there at the first save on the connection.
bool SalvaDataSetSuDB(MemTable& tabellaMemoria, const QString& tabella, const QSqlDatabase& db,
                      const QStringList& chiavi, QString* errore = nullptr,
                      StruttureLetture* strutture = nullptr);
// 0 integer, 1 fixed-point decimal, 2 text, 3 date or date-time, -1 other.
int TipoCampo(const DataSet& dataset, int indice);
// Open, browsing (not editing or inserting), and the named field (if any) not null.
bool DataSetInModifica(const DataSet& dataset, const QString& campo);

}  // namespace orv
