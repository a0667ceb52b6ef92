// Older databases brought to the current structure: what is there is aligned, nothing lost.
#include <QSqlQuery>

#include "tests/schema/DatabaseSchemaTest.h"

namespace orv::test {
namespace {

// Each case is an older database in miniature: its statements run in an empty file, the upgrade is
// run over them, and one value is read back. The test then checks three things that must agree:
// the outcome flag of the run, the value, and the number of TRACCIATI rows. The printer and the
// name generator both use nome, so a failing case is reported by its name.
struct CasoVecchio {
  const char* nome;
  QStringList prima;     // statements that make the older database
  const char* verifica;  // a value read after the upgrade
  // Compared as text, so a number such as 50 and a string such as STR_50 can both be given here.
  QVariant atteso;
  // Also decides the TRACCIATI count expected at the end: 1 row after a good run, 0 after a failed
  // one.
  bool riuscito;
};
void PrintTo(const CasoVecchio& c, std::ostream* os) { *os << c.nome; }

class DatabaseVecchio : public DatabaseSchema, public ::testing::WithParamInterface<CasoVecchio> {};

TEST_P(DatabaseVecchio, Allineato) {
  const CasoVecchio& c = GetParam();
  apriVuoto();
  // Order matters, since the tables use domains created just before them. A failing statement
  // stops the case, so the upgrade does not run on a half-built database.
  for (const QString& s : c.prima) ASSERT_TRUE(eseguiSql(db, s)) << s.toStdString();
  // True is expected even in the case whose upgrade fails; the result of the steps is read from
  // UltimaEsecuzioneRiuscita.
  EXPECT_TRUE(tracciati->ControlloTracciati());
  EXPECT_EQ(tracciati->UltimaEsecuzioneRiuscita(), c.riuscito)
      << tracciati->StringListErrori.join('\n').toStdString();
  EXPECT_EQ(valore(db, c.verifica).toString().trimmed(), c.atteso.toString());
  // A run that left the structure short does not mark the database current.
  EXPECT_EQ(righeTracciati(), c.riuscito ? 1 : 0);
}

const QString lunghezza =
    "SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
    "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = '%1' "
    "AND RF.RDB$FIELD_NAME = '%2'";

// In DatiConservati the old ALIVA has no ALIQUOTA: the upgrade adds it, the existing row holds
// null there, and COALESCE turns that into -1, printed with the column's two decimals as -1.00.
INSTANTIATE_TEST_SUITE_P(
    Casi, DatabaseVecchio,
    ::testing::Values(
        CasoVecchio{"DominioAllargato",
                    {"CREATE DOMAIN STR_50 AS VARCHAR(40) DEFAULT ''"},
                    "SELECT RDB$CHARACTER_LENGTH FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'STR_50'",
                    50, true},
        CasoVecchio{"CampoSpostatoSulDominio",
                    {"CREATE DOMAIN STR_25 AS VARCHAR(25) DEFAULT ''",
                     "CREATE DOMAIN CHIAVE_STR3 AS CHAR(3) DEFAULT ''",
                     "CREATE TABLE ALIVA (CODICE CHIAVE_STR3 NOT NULL, DESCALIQUOTA STR_25)",
                     "INSERT INTO ALIVA (CODICE, DESCALIQUOTA) VALUES ('22', 'Ordinaria')"},
                    "SELECT TRIM(RDB$FIELD_SOURCE) FROM RDB$RELATION_FIELDS WHERE "
                    "RDB$RELATION_NAME = 'ALIVA' AND RDB$FIELD_NAME = 'DESCALIQUOTA'",
                    "STR_50", true},
        CasoVecchio{"DatiConservati",
                    {"CREATE DOMAIN STR_25 AS VARCHAR(25) DEFAULT ''",
                     "CREATE DOMAIN CHIAVE_STR3 AS CHAR(3) DEFAULT ''",
                     "CREATE TABLE ALIVA (CODICE CHIAVE_STR3 NOT NULL, DESCALIQUOTA STR_25)",
                     "INSERT INTO ALIVA (CODICE, DESCALIQUOTA) VALUES ('22', 'Ordinaria')"},
                    "SELECT DESCALIQUOTA || '/' || COALESCE(ALIQUOTA, -1) FROM ALIVA", "Ordinaria/-1.00",
                    true},
        CasoVecchio{"ResoNonNullo",
                    {"CREATE DOMAIN CHIAVE_STR3 AS CHAR(3) DEFAULT ''",
                     "CREATE TABLE ASPEST (CODICE CHIAVE_STR3)",
                     "INSERT INTO ASPEST (CODICE) VALUES ('A')"},
                    "SELECT RDB$NULL_FLAG FROM RDB$RELATION_FIELDS WHERE "
                    "RDB$RELATION_NAME = 'ASPEST' AND RDB$FIELD_NAME = 'CODICE'",
                    1, true},
        // A null key cannot become not null: reported, and the run is repeated next time.
        CasoVecchio{"NonNulloImpossibile",
                    {"CREATE DOMAIN CHIAVE_STR3 AS CHAR(3) DEFAULT ''",
                     "CREATE TABLE ASPEST (CODICE CHIAVE_STR3)",
                     "INSERT INTO ASPEST (CODICE) VALUES (NULL)"},
                    "SELECT COUNT(*) FROM ASPEST", 1, false}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace orv::test
