#pragma once
// Values as a result row gives them. Firebird pads CHAR columns to their full width (in bytes,
// under UTF8: CHAR(1) 'S' reads as "S   "); callers compare flags exactly, so CHAR values lose
// their trailing pad blanks, as the original data layer gave them. VARCHAR values stay as
// stored.
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QVector>

namespace orv {

// True for a fixed-length CHAR column of a Firebird (QIBASE) result.
bool ColonnaCharFissa(const QSqlRecord& record, int colonna, const QSqlDatabase& db);
// The same for a result known only by its driver, as a query model holds it.
bool ColonnaCharFissa(const QSqlRecord& record, int colonna, const QSqlDriver* driver);
// True for a text BLOB (sub-type 1) of a Firebird result: QIBASE hands it over as bytes, the
// character set id in the field's precision (binary BLOBs have none).
bool ColonnaBlobTesto(const QSqlRecord& record, int colonna, const QSqlDatabase& db);
// One flag per column of the record (ColonnaCharFissa of each).
QVector<bool> ColonneCharFisse(const QSqlRecord& record, const QSqlDatabase& db);
// The text without its trailing blanks; any other value unchanged.
QVariant SenzaRiempimento(const QVariant& valore);
// The value of a column of the current row, CHAR pad removed when `charFissa`.
inline QVariant ValoreLetto(const QSqlQuery& query, int colonna, bool charFissa) {
  return charFissa ? SenzaRiempimento(query.value(colonna)) : query.value(colonna);
}

}  // namespace orv
