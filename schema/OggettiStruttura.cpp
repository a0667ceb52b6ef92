/*
 * Brings a Firebird structure up to date by looking objects up in the RDB$ system tables and
 * sending the DDL they need. Domains come first, because AdeguaCampo declares columns by domain
 * name; keys and indices then need those columns. Each statement has its own transaction, so a
 * failure leaves the earlier changes in place. Only CreaDomini reports success or failure to its
 * caller.
 */
#include "schema/OggettiStruttura.h"

#include "schema/IstruzioniDDL.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace orv::struttura {

namespace {

struct Dominio {
  const char* nome;
  const char* tipo;
  // SQL text placed after DEFAULT as it stands, so a string default carries its own quotes.
  const char* predefinito;  // nullptr = none
};

// Types other than BLOB must be spelled exactly as tipoDichiarato writes them: "NUMERIC(15, 2)"
// with a space would never match the stored type, and an ALTER would be sent on each run.
constexpr Dominio Domini[] = {
    {"BARCODE13", "CHAR(13)", "''"},
    {"CHIAVE_INT", "BIGINT", "0"},
    {"INTERO_STD", "INTEGER", nullptr},
    {"NUMERI_15_2", "NUMERIC(15,2)", "0"},
    {"NUMERI_15_5", "NUMERIC(15,5)", "0"},
    {"DATA_STD", "DATE", nullptr},
    {"DATA_TIME_STD", "TIMESTAMP", nullptr},
    {"FLAG_CHAR", "CHAR(1)", "''"},
    {"SI_NO", "CHAR(1)", "'S'"},
    {"CHIAVE_STR3", "CHAR(3)", "''"},
    {"CHIAVE_STR5", "CHAR(5)", "''"},
    {"STR_5", "VARCHAR(5)", "''"},
    {"STR_15", "VARCHAR(15)", "''"},
    {"STR_25", "VARCHAR(25)", "''"},
    {"STR_50", "VARCHAR(50)", "''"},
    {"STR_70", "VARCHAR(70)", "''"},
    {"STR_100", "VARCHAR(100)", "''"},
    {"STR_250", "VARCHAR(250)", "''"},
    {"STR_INF", "BLOB SUB_TYPE 1 SEGMENT SIZE 80", nullptr},
    {"PARTITARIO_DOM", "VARCHAR(25)", "''"},
    {"IBAN_DOM", "VARCHAR(27)", "''"},
    {"MOVMAG_TYPE", "CHAR(7)", "'nessuno'"},
    {"FOTO", "BLOB SUB_TYPE 0 SEGMENT SIZE 80", nullptr},
    {"MYBLOB", "BLOB SUB_TYPE 0 SEGMENT SIZE 80", nullptr},
};

// Quoted names are case-sensitive in Firebird, so the upper-casing makes them match names that
// were created without quotes.
QString q(const QString& nome) { return '"' + nome.trimmed().toUpper() + '"'; }

QString campiQuotati(const QString& lista) {
  QStringList out;
  for (const QString& c : lista.split(',')) out << q(c);
  return out.join(", ");
}

bool esegui(QSqlDatabase& db, const QString& sql) { return EseguiDDL(db, sql); }

// A query that fails also answers false, so the callers then go on to create the object.
bool esiste(QSqlDatabase& db, const QString& sql, const QString& valore) {
  QSqlQuery query(db);
  query.prepare(sql);
  query.addBindValue(valore);
  return query.exec() && query.next();
}

// The stored type as the text we declare it with, to tell a real change from a no-op.
QString tipoDichiarato(int tipo, int sottotipo, int scala, int precisione, int caratteri) {
  switch (tipo) {
    case 7: return "SMALLINT";
    // Firebird stores the scale as a negative number: precision 15 with scale -2 reads as
    // NUMERIC(15,2).
    case 8: return scala < 0 ? QStringLiteral("NUMERIC(%1,%2)").arg(precisione).arg(-scala) : "INTEGER";
    case 16:
      // A positive subtype marks a NUMERIC even when its scale is 0, which would otherwise look
      // like a plain BIGINT.
      return scala < 0 || sottotipo > 0 ? QStringLiteral("NUMERIC(%1,%2)").arg(precisione).arg(-scala)
                                        : "BIGINT";
    case 12: return "DATE";
    case 13: return "TIME";
    case 35: return "TIMESTAMP";
    case 14: return QStringLiteral("CHAR(%1)").arg(caratteri);
    case 37: return QStringLiteral("VARCHAR(%1)").arg(caratteri);
    // An empty text equals no declared type, so creaDominio treats an unlisted stored type as a
    // change, except where the declared type is a BLOB.
    default: return QString();
  }
}

bool creaDominio(QSqlDatabase& db, const Dominio& d) {
  const QString tipo = d.tipo;
  QSqlQuery query(db);
  query.prepare("SELECT RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE, RDB$FIELD_SCALE, RDB$FIELD_PRECISION, "
                "RDB$CHARACTER_LENGTH FROM RDB$FIELDS WHERE RDB$FIELD_NAME = ?");
  query.addBindValue(d.nome);
  if (query.exec() && query.next()) {
    const QString attuale =
        tipoDichiarato(query.value(0).toInt(), query.value(1).toInt(), query.value(2).toInt(),
                       query.value(3).toInt(), query.value(4).toInt());
    query.finish();
    // A same-type ALTER still changes metadata, and waits for every attachment using a table
    // of that domain: only a real change is sent.
    if (tipo.contains("BLOB") || attuale == tipo) return true;
    // Only the type is altered; a differing default is neither detected nor changed. A stored
    // VARCHAR(10) grows to VARCHAR(15), but Firebird refuses to shorten a character domain, and
    // that failure stops CreaDomini.
    return esegui(db, QStringLiteral("ALTER DOMAIN %1 TYPE %2").arg(d.nome, tipo));
  }
  query.finish();
  QString sql = QStringLiteral("CREATE DOMAIN %1 AS %2").arg(d.nome, tipo);
  if (d.predefinito) sql += QStringLiteral(" DEFAULT ") + d.predefinito;
  return esegui(db, sql);
}

}  // namespace

// Stops at the first failure. Domains already handled stay as they are, and a later run passes
// over those that match.
bool CreaDomini(QSqlDatabase& db, bool soloStr15) {
  for (const Dominio& d : Domini) {
    if (soloStr15 && qstrcmp(d.nome, "STR_15") != 0) continue;
    if (!creaDominio(db, d)) return false;
  }
  return true;
}

// Handles three cases: an existing column is adjusted, a missing column is added, and a missing
// table is created with this column as its first. Calling it once per column therefore builds a
// whole table.
void AdeguaCampo(QSqlDatabase& db, const QString& tabella, const QString& campo,
                 const QString& dominio, bool nonNullo) {
  const QString t = tabella.trimmed().toUpper(), c = campo.trimmed().toUpper(),
                d = dominio.trimmed().toUpper();
  QSqlQuery query(db);
  // System names can come back padded with blanks, and the QString comparison below would count
  // them, hence the TRIM.
  query.prepare(
      "SELECT TRIM(RF.RDB$FIELD_SOURCE), RF.RDB$NULL_FLAG FROM RDB$RELATION_FIELDS RF "
      "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
      "WHERE R.RDB$VIEW_BLR IS NULL AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
      "AND UPPER(RF.RDB$RELATION_NAME) = ? AND UPPER(RF.RDB$FIELD_NAME) = ?");
  query.addBindValue(t);
  query.addBindValue(c);
  if (query.exec() && query.next()) {
    const QString attuale = query.value(0).toString();
    // The flag is 1 for a NOT NULL column; a database NULL reads as 0 and means nullable.
    const bool giaNonNullo = query.value(1).toInt() == 1;
    query.finish();
    // A column declared with a direct type has an automatic RDB$ domain as its source, so it
    // differs here and is moved to the named one.
    if (attuale != d) esegui(db, QStringLiteral("ALTER TABLE %1 ALTER %2 TYPE %3").arg(q(t), q(c), d));
    // The constraint is only ever added: passing false leaves an existing NOT NULL in place.
    if (nonNullo && !giaNonNullo)
      esegui(db, QStringLiteral("ALTER TABLE %1 ALTER %2 SET NOT NULL").arg(q(t), q(c)));
    return;
  }
  query.finish();
  const QString definizione = q(c) + ' ' + d + (nonNullo ? " NOT NULL" : "");
  if (esiste(db, "SELECT 1 FROM RDB$RELATION_FIELDS WHERE UPPER(RDB$RELATION_NAME) = ?", t))
    esegui(db, QStringLiteral("ALTER TABLE %1 ADD %2").arg(q(t), definizione));
  else
    esegui(db, QStringLiteral("CREATE TABLE %1 (%2)").arg(q(t), definizione));
}

// The constraint name alone decides, so other fields under an existing name change nothing.
// Firebird requires key columns to be NOT NULL, so AdeguaCampo must have set that first.
void CreaChiavePrimaria(QSqlDatabase& db, const QString& tabella, const QString& nome,
                        const QString& campi) {
  if (esiste(db, "SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = ?",
             nome.trimmed().toUpper()))
    return;
  esegui(db, QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)")
                 .arg(q(tabella), q(nome), campiQuotati(campi)));
}

void CreaIndice(QSqlDatabase& db, const QString& tabella, const QString& campi, bool unico,
                const QString& prefisso) {
  // Semicolons and commas both separate fields. Table "Articoli" with "codice;data" gives the
  // index name ARTICOLI_IDX_CODICE_DATA when no prefix is passed.
  const QString lista = QString(campi).replace(';', ',').toUpper();
  const QString nome = (prefisso.isEmpty() ? tabella.trimmed() : prefisso.trimmed()).toUpper() +
                       "_IDX_" + QString(lista).remove(' ').replace(',', '_');
  if (esiste(db, "SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?", nome)) return;
  esegui(db, QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                 .arg(unico ? "UNIQUE " : "", q(nome), q(tabella), campiQuotati(lista)));
}

void CreaGeneratore(QSqlDatabase& db, const QString& tabella, const QString& campo) {
  const QString t = tabella.trimmed().toUpper(), c = campo.trimmed().toUpper();
  const QString gen = "GEN_" + t + "_ID";
  // An existing generator is left alone, so its count goes on; the trigger and the procedure are
  // rewritten on each call.
  if (!esiste(db, "SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = ?", gen))
    esegui(db, "CREATE GENERATOR " + q(gen));
  // An insert that brings its own nonzero key keeps it and does not advance the generator.
  esegui(db, QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR %2\n"
                            "ACTIVE BEFORE INSERT POSITION 0\n"
                            "AS\n"
                            "BEGIN\n"
                            "  IF (NEW.%3 IS NULL OR NEW.%3 = 0) THEN NEW.%3 = GEN_ID(%4, 1);\n"
                            "END")
                 .arg(q(t + "_BI"), q(t), q(c), q(gen)));
  // Lets a caller take a number before inserting, which the trigger then leaves untouched.
  // Generators work outside transactions, so a rollback leaves a gap.
  esegui(db, QStringLiteral("CREATE OR ALTER PROCEDURE %1\n"
                            "RETURNS (ID INTEGER)\n"
                            "AS\n"
                            "BEGIN\n"
                            "  ID = GEN_ID(%2, 1);\n"
                            "  SUSPEND;\n"
                            "END")
                 .arg(q("SP_GEN_" + t + "_ID"), q(gen)));
}

}  // namespace orv::struttura
