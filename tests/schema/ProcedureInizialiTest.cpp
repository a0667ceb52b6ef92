// The first upgrade step's placeholders: taken from the final procedures, they keep exactly
// their signatures, so that the triggers compiled against them survive the final step.
#include <QSqlQuery>

#include "core/util/OggettiDB.h"
#include "schema/procedures/Procedure.h"
#include "tests/schema/DatabaseSchemaTest.h"

namespace orv::test {
namespace {

// Checks the placeholder procedures in two ways: text cases compare the output of Segnaposto with
// a full expected statement, and a database test compares parameter signatures after the first
// step with those of a finished database. The text cases need no connection. The database test
// creates the domains first, then the initial procedures, and reads both catalogues through firme,
// whose maps are compared key by key.
struct CasoSegnaposto {
  const char* nome;
  const char* finale;
  const char* atteso;
};
void PrintTo(const CasoSegnaposto& c, std::ostream* os) { *os << c.nome; }

class SegnapostoDellaFinale : public ::testing::TestWithParam<CasoSegnaposto> {};

// The header must come back as written, with the case of AS untouched, while declarations and
// statements go. Each output is set to null, and a suspend is added only where the final body has
// one: Selezionabile gets it, UscitaSuUnaRiga does not. The comma inside NUMERIC(15,2) must not be
// read as the end of an output.
TEST_P(SegnapostoDellaFinale, IntestazioneConCorpoVuoto) {
  EXPECT_EQ(Segnaposto(IstruzioneSQL::daTesto(GetParam().finale)).testo(), GetParam().atteso);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, SegnapostoDellaFinale,
    ::testing::Values(
        CasoSegnaposto{"Eseguibile",
                       "create or alter procedure P (\n  A CHIAVE_INT)\nas\n"
                       "declare variable X integer;\nbegin\n  update T set A = :A;\nend",
                       "create or alter procedure P (\n  A CHIAVE_INT)\nas\nbegin\nend"},
        CasoSegnaposto{"Selezionabile",
                       "create or alter procedure P (\n  A CHIAVE_INT)\nreturns (\n  R STR_15,\n"
                       "  T NUMERIC(15,2))\nAS\nbegin\n  R = 'x';\n  SUSPEND;\nend",
                       "create or alter procedure P (\n  A CHIAVE_INT)\nreturns (\n  R STR_15,\n"
                       "  T NUMERIC(15,2))\nAS\nbegin\n  R = null;\n  T = null;\n  suspend;\nend"},
        CasoSegnaposto{"UscitaSuUnaRiga",
                       "create or alter procedure P returns (ID BIGINT, S varchar(8000))\nas\n"
                       "begin\n  ID = 1;\nend",
                       "create or alter procedure P returns (ID BIGINT, S varchar(8000))\nas\n"
                       "begin\n  ID = null;\n  S = null;\nend"},
        CasoSegnaposto{"SenzaParametri", "create or alter procedure P\nas\nbegin\n  exit;\nend",
                       "create or alter procedure P\nas\nbegin\nend"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Each parameter of every procedure: kind, position, name, domain (or the type of a column
// typed in place), its own default and null flag.
QMap<QString, QStringList> firme(QSqlDatabase& db) {
  QMap<QString, QStringList> out;
  QSqlQuery q(db);
  EXPECT_TRUE(q.exec(
      "SELECT TRIM(P.RDB$PROCEDURE_NAME), P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER, "
      "TRIM(P.RDB$PARAMETER_NAME), TRIM(P.RDB$FIELD_SOURCE), F.RDB$FIELD_TYPE, "
      "F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, F.RDB$CHARACTER_LENGTH, "
      "CAST(P.RDB$DEFAULT_SOURCE AS VARCHAR(200)), COALESCE(P.RDB$NULL_FLAG, 0), "
      "P.RDB$PARAMETER_MECHANISM FROM RDB$PROCEDURE_PARAMETERS P "
      "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
      "ORDER BY 1, 2, 3"));
  QSqlQuery p(db);
  // The loop below makes an entry, even an empty one, for each non-system procedure; one without
  // parameters gives no rows in the other query and would be missing from the count.
  EXPECT_TRUE(p.exec("SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES "
                     "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
  while (p.next()) out[p.value(0).toString()];
  while (q.next()) {
    const QString sorgente = q.value(4).toString();
    QStringList parti{q.value(1).toInt() == 0 ? "in" : "out", q.value(2).toString(),
                      q.value(3).toString()};
    // Firebird names the hidden domain of a type written in place RDB$ plus a number that can
    // differ between databases, so the type columns 5 to 9 are compared instead of the name.
    if (sorgente.startsWith(QLatin1String("RDB$")))
      for (int i = 5; i <= 9; ++i) parti << q.value(i).toString();
    else
      parti << sorgente;
    parti << q.value(10).toString().trimmed() << q.value(11).toString() << q.value(12).toString();
    out[q.value(0).toString()] << parti.join(' ');
  }
  return out;
}

class PrimoPasso : public DatabaseSchema {};

TEST_F(PrimoPasso, OgniSegnapostoHaLaFirmaDellaSuaProceduraFinale) {
  apriVuoto();
  // Procedure headers name domains such as CHIAVE_INT, which must exist before a procedure can use
  // them.
  ASSERT_TRUE(CreaDomini(db));
  tracciati->CreaStoredProcedureIniziali();
  ASSERT_TRUE(tracciati->StringListErrori.isEmpty()) << tracciati->StringListErrori.join('\n').toStdString();
  const QMap<QString, QStringList> dopoIlPrimo = firme(db);
  EXPECT_EQ(dopoIlPrimo.size(), ProcedureIniziali().size());

  QSqlDatabase finale = apriDatabase(copiaDatabaseCorrente(dir.path(), "FINALE.FDB"), nome + "_finale");
  {
    const QMap<QString, QStringList> dopoLUltimo = firme(finale);
    // Runs over the first step's procedures only, so the finished database may hold others.
    for (auto it = dopoIlPrimo.cbegin(); it != dopoIlPrimo.cend(); ++it) {
      ASSERT_TRUE(dopoLUltimo.contains(it.key())) << it.key().toStdString();
      EXPECT_EQ(it.value(), dopoLUltimo.value(it.key())) << it.key().toStdString();
    }
    // Among them the procedures that the final step completes.
    for (const char* procedura : {"SET_STATO_ORDINE2", "AGGIO_QTAEVASA", "CALCOLAPROVVMATELIQADATA"})
      EXPECT_FALSE(dopoIlPrimo.value(procedura).isEmpty()) << procedura;
  }
  finale.close();
  // The handle must be dropped before removeDatabase, or Qt warns that the connection is still in
  // use.
  finale = QSqlDatabase();
  QSqlDatabase::removeDatabase(nome + "_finale");
}

}  // namespace
}  // namespace orv::test
