#pragma once
// Query helpers: every statement of the program runs through these. They leave transactions to
// the caller: inside an open one a statement simply joins it; without one, EseguiSQL and
// EseguiScriptSQL commit the statement at once, as the driver's automatic commit would, but
// check that commit (Firebird runs DDL at commit). Failures are reported only through the
// result; nothing is shown.
//
// Parameters are named P0, P1, ... in the text (":P0") and given as two parallel QVariantLists:
// the values and the type codes below. A values argument that is not a list (callers pass 1)
// means no parameters. Floating-point values keep their full double precision everywhere.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace orv {

class MemTable;

namespace TipoParametro {
constexpr int Testo = 1;
constexpr int Intero = 3;
constexpr int Reale = 6;
constexpr int Decimale = 8;
constexpr int Data = 9;
constexpr int DataOra = 11;
}  // namespace TipoParametro

using QueryPtr = std::unique_ptr<QSqlQuery>;

// A table, field, index or constraint name that may go into a statement: ^[A-Z_][A-Z0-9_$]*$
// after upper-casing.
bool IdentificatoreValido(const QString& nome);
// A parameter typed as integer (code 3): 32 bits, but a whole number beyond them is kept
// whole, so the engine stores it or refuses it instead of meeting a cut value.
QVariant ValoreIntero(const QVariant& valore);

// A forward-only query on `db` with `sql` prepared (nothing runs yet), ready for bindings by
// name and for repeated exec(): a prepared statement is reused by binding and running again.
// Preparing rewrites ":name" placeholders, so PSQL bodies go through EseguiScriptSQL instead.
bool CreaQuery(QueryPtr& query, const QString& sql, const QSqlDatabase& db);
// Finishes and frees the query; true also when it was already null.
bool LiberaQuery(QueryPtr& query);
// A parameter value converted by type code: 1 text, 3 32-bit integer, 6 and 8 double, 9 date,
// 11 date-time, others (and nulls) the value itself.
QVariant ValorePerTipo(const QVariant& valore, int tipo);
// Binds values[k] to ":P<k>" as ValorePerTipo converts it. False when the lists differ in
// length.
bool ImpostaParametri(QSqlQuery& query, const QVariant& valori, const QVariant& tipi);

// One statement that returns no rows. Without parameters the text reaches the server untouched
// (no placeholder rewriting, so PSQL ":variables" survive).
bool EseguiSQL(const QString& sql, const QSqlDatabase& db);
bool EseguiSQL(const QString& sql, const QSqlDatabase& db, const QVariant& valori,
               const QVariant& tipi);
// Same as EseguiSQL: the statement runs as given, so the triggers run.
bool EseguiSQLBulkLoad(const QString& sql, const QSqlDatabase& db);
// The lines, after an empty first line, sent as one single statement (line breaks kept).
bool EseguiScriptSQL(const QStringList& righe, const QSqlDatabase& db);

// One local statement over the memory table as DATASET. A statement whose first four
// characters are "SELE" (any case) is a query: each element of `risultato`, a field name on
// entry, becomes that field's value in the first result row (null values and false when the
// result is empty). Anything else runs as a command; `eventi` then posts the changed rows
// through the table's BeforePost/AfterPost.
bool EseguiSQLSuDataSet(MemTable& dataset, const QString& sql, const QVariant& valori,
                        const QVariant& tipi, QVariantList& risultato, bool eventi);
bool EseguiSQLSuDataSet(MemTable& dataset, const QString& sql, const QVariant& valori,
                        const QVariant& tipi, bool eventi);
// The named field of every row of a local query, as text; empty on any error.
bool ListaDaSQLSuDataSet(MemTable& dataset, const QString& sql, const QString& campo,
                         QStringList& lista);
// The same over a database query.
bool ListaDaSQL(const QSqlDatabase& db, const QString& sql, const QString& campo,
                QStringList& lista);
// Fills a drop-down list; a non-empty `testoCorrente` is replaced by the index (as text) of
// the equal line, or of the last line sorting before it (0 when none).
bool CaricaListaDaSQL(const QString& sql, const QSqlDatabase& db, QStringList& lista,
                      bool pulisci, bool primaVuota, const QString& campo,
                      QString& testoCorrente);
// The named field of every row joined by the separator (leading empty values leave no trace);
// empty on any error.
QString ConcatenaCampoSQL(const QString& sql, const QString& campo, const QString& separatore,
                          const QSqlDatabase& db);
// First field of the first row as text; an empty text when there is no row or on error.
QVariant SelectValore(const QString& sql, const QSqlDatabase& db);
// Runs a typed query: `righe` gets the row count, `valore` the named field of the first row
// (null with no rows, still true). False on error or a wrong field name (count still set).
bool LeggiValoreSQL(const QString& sql, const QVariant& valori, const QVariant& tipi,
                    const QSqlDatabase& db, const QString& campo, int& righe, QVariant& valore);
// True when the user table exists (campiAttesi -1) or has exactly that many fields; views and
// system tables never count; true as well when the check itself fails.
bool EsisteTabella(const QString& tabella, const QSqlDatabase& db, int campiAttesi = -1);

}  // namespace orv
