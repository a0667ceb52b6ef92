/*
 * Prepares the database objects that price-list tables depend on, in two steps around the creation
 * of those tables. CreaOggettiIniziali goes first, with the domains, the discount procedure and
 * the sequence. CreaTriggerSchedeSconto follows once SCHEDESCONTO exists, because its trigger
 * names both that table and the sequence. Both look an object up before creating it, so a repeated
 * run just fills the gaps. Accorpa repeats the procedure's arithmetic in memory, so the two
 * formulas must stay alike.
 */
#include "pricelist/data/DatabaseIniziale.h"

#include <QSqlError>
#include <QSqlQuery>

#include "core/util/OggettiDB.h"
#include "pricelist/data/SqlListini.h"

namespace orv {
namespace {

struct DominioIniziale {
  const char* nome;
  // The text after AS in CREATE DOMAIN, so a default can travel with the type, as PERC's does.
  const char* tipo;
};

// Percentages default to 0 so that a row loaded with only some discounts still folds them.
const DominioIniziale kDomini[] = {
    {"STRINGA1", "VARCHAR(1)"},       {"STRINGA5", "VARCHAR(5)"},
    {"STRINGA10", "VARCHAR(10)"},     {"STRINGA25", "VARCHAR(25)"},
    {"STRINGA50", "VARCHAR(50)"},     {"STRINGA100", "VARCHAR(100)"},
    {"STRINGA150", "VARCHAR(150)"},   {"STRINGA500", "VARCHAR(500)"},
    {"CODICE18", "VARCHAR(18)"},      {"DESCR70", "VARCHAR(70)"},
    {"SIGLA3", "VARCHAR(3)"},         {"SI_NO_STR", "VARCHAR(1)"},
    {"INTERO_STD", "INTEGER"},        {"SOLDI", "DECIMAL(18,5)"},
    {"PERC", "DOUBLE PRECISION DEFAULT 0"}, {"DATAD_STD", "DATE"},
    {"TESTOMEMO", "BLOB SUB_TYPE TEXT"},    {"IMMAGINE", "BLOB SUB_TYPE 0"},
    {"NUMERO", "DOUBLE PRECISION"},   {"CODINTLUNGHI", "BIGINT"},
};

// Nulls count as 0; each percentage lowers what the previous ones left.
const char kAccorpa8S[] =
    "CREATE OR ALTER PROCEDURE ACCORPA8S (S1 DOUBLE PRECISION, S2 DOUBLE PRECISION, "
    "S3 DOUBLE PRECISION, S4 DOUBLE PRECISION, S5 DOUBLE PRECISION, S6 DOUBLE PRECISION, "
    "S7 DOUBLE PRECISION, S8 DOUBLE PRECISION) RETURNS (RISULTATO DOUBLE PRECISION) AS\r"
    "DECLARE VARIABLE R DOUBLE PRECISION;\r"
    "BEGIN\r"
    "  R = 100;\r"
    "  R = R - R * COALESCE(S1, 0) / 100;\r"
    "  R = R - R * COALESCE(S2, 0) / 100;\r"
    "  R = R - R * COALESCE(S3, 0) / 100;\r"
    "  R = R - R * COALESCE(S4, 0) / 100;\r"
    "  R = R - R * COALESCE(S5, 0) / 100;\r"
    "  R = R - R * COALESCE(S6, 0) / 100;\r"
    "  R = R - R * COALESCE(S7, 0) / 100;\r"
    "  R = R - R * COALESCE(S8, 0) / 100;\r"
    "  RISULTATO = 100 - R;\r"
    "  SUSPEND;\r"
    "END";

}  // namespace

// Starts from 100 and lets each percentage cut what is left: 50 and 10 leave 50, then 45, hence 55
// and not 60. An empty list gives 0.
double Accorpa(std::initializer_list<double> percentuali) {
  double r = 100;
  for (double p : percentuali) r = r - r * p / 100;
  return 100 - r;
}

bool CreaOggettiIniziali(QSqlDatabase& db, QString* errore) {
  bool ok = true;
  for (const DominioIniziale& d : kDomini) {
    const QString nome = QString::fromLatin1(d.nome);
    if (EsisteDominio(db, nome)) continue;
    // A failure is remembered in ok but does not end the loop, so the remaining domains are still
    // tried.
    if (!sql::Esegui(db, QStringLiteral("CREATE DOMAIN %1 AS %2").arg(nome, d.tipo), {},
                     errore))
      ok = false;
  }
  // The check comes before a CREATE OR ALTER, so an existing procedure is never altered: a change
  // to its text reaches just the databases that lack it.
  if (!sql::EsisteProcedura(db, "ACCORPA8S") &&
      !sql::Esegui(db, QString::fromLatin1(kAccorpa8S), {}, errore))
    ok = false;
  if (!sql::EsisteGeneratore(db, "GEN_SCHEDESCONTO_ID") &&
      !sql::Esegui(db, "CREATE SEQUENCE GEN_SCHEDESCONTO_ID", {}, errore))
    ok = false;
  return ok;
}

bool CreaTriggerSchedeSconto(QSqlDatabase& db, QString* errore) {
  if (sql::EsisteTrigger(db, "SCHEDESCONTO_BI")) return true;
  return sql::Esegui(db,
                     "CREATE OR ALTER TRIGGER SCHEDESCONTO_BI FOR SCHEDESCONTO ACTIVE BEFORE "
                     "INSERT POSITION 0 AS\rBEGIN\r  IF ((NEW.ID IS NULL) OR (NEW.ID = 0)) THEN "
                     "NEW.ID = NEXT VALUE FOR GEN_SCHEDESCONTO_ID;\rEND",
                     {}, errore);
}

}  // namespace orv
