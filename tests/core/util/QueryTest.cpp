/*
 * Checks the SQL helpers on two back ends: a Firebird database with a LISTINO table, and a memory
 * table that statements address as DATASET. The Firebird cases write rows through the helpers,
 * then read them back through another helper or a plain QSqlQuery, so that binding and reading are
 * both exercised. The memory-table cases declare the fields and open the table in SetUp, add
 * numbered rows, then run statements on them. Many output arguments start with a marker value,
 * which tells a result that was written from one left alone.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QSqlQuery>

#include "core/util/Query.h"
#include "platform/dataset/MemTable.h"
#include "tests/support/DatabaseVuotoTest.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace orv;

class QueryFirebird : public test::DatabaseVuotoTest {
 protected:
  void SetUp() override {
    DatabaseVuotoTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function. Without this test the create
    // would still run on a database that was not made ready.
    if (HasFatalFailure()) return;
    // The bigint key leaves room for values over 32 bits, and the five decimals of PREZZO are the
    // precision the price cases check.
    ASSERT_TRUE(EseguiSQL("create table LISTINO (ID bigint not null primary key, "
                          "CODICE varchar(20), PREZZO numeric(15,5), DATA date)",
                          db_));
  }
};

TEST_F(QueryFirebird, PrezzoACinqueDecimaliArrivaIntero) {
  // Types pair with values by position: the third entry makes PREZZO travel as a real here, while
  // the search below passes the same price as Decimale.
  const QVariantList tipi{TipoParametro::Intero, TipoParametro::Testo, TipoParametro::Reale,
                          TipoParametro::Data};
  // 0.00001 is the smallest step the column can hold, and 12345.99999 would show a carry if the
  // last decimal were rounded away.
  for (const double prezzo : {1.23457, 0.00001, 12345.99999, 2468.5}) {
    SCOPED_TRACE(prezzo);
    // Every round inserts key 1 again, so the previous row must go first or the primary key would
    // refuse it.
    ASSERT_TRUE(EseguiSQL("delete from LISTINO", db_));
    ASSERT_TRUE(EseguiSQL("insert into LISTINO (ID, CODICE, PREZZO, DATA) values (:P0, :P1, :P2, :P3)",
                          db_, QVariantList{1, "A", prezzo, QDate(2024, 5, 6)}, tipi));
    // No count can be -1, so a 1 afterwards proves that the helper wrote it.
    int righe = -1;
    QVariant valore;
    // The equality in the where clause is part of the check: the row comes back only if the bound
    // price and the stored one agree to the fifth decimal.
    ASSERT_TRUE(LeggiValoreSQL("select PREZZO from LISTINO where PREZZO = :P0", QVariantList{prezzo},
                               QVariantList{TipoParametro::Decimale}, db_, "PREZZO", righe, valore));
    EXPECT_EQ(righe, 1);
    EXPECT_DOUBLE_EQ(valore.toDouble(), prezzo);
  }
}

TEST_F(QueryFirebird, NessunPrezzoACinqueDecimaliTroncato) {
  // Doubles such as 1.00007 sit just below their decimal value: the stored price must still be
  // the one typed, not the one below it.
  QueryPtr q;
  ASSERT_TRUE(CreaQuery(q, "insert into LISTINO (ID, PREZZO) values (:P0, :P1)", db_));
  const QVariantList tipi{TipoParametro::Intero, TipoParametro::Reale};
  // Prices climb by 7 units of the fifth decimal, from 1.00000 at k = 0 to 1.02093 at k = 299, all
  // through one prepared query that is bound again for each row.
  for (int k = 0; k < 300; ++k)
    ASSERT_TRUE(ImpostaParametri(*q, QVariantList{k, 1.0 + k * 0.00007}, tipi) && q->exec());
  LiberaQuery(q);
  QSqlQuery l(db_);
  // Scaling inside the database gives whole numbers, so the comparison is exact. For k = 1 the
  // value must be 100007; a price cut to 1.00006 would give 100006.
  ASSERT_TRUE(l.exec("select ID, cast(PREZZO * 100000 as bigint) from LISTINO order by ID"));
  int letti = 0;
  while (l.next()) {
    const int k = l.value(0).toInt();
    EXPECT_EQ(l.value(1).toLongLong(), 100000 + 7 * k) << k;
    ++letti;
  }
  // The loop checks nothing if no row comes back, so the number of rows read has to be checked
  // too.
  EXPECT_EQ(letti, 300);
}

TEST_F(QueryFirebird, ChiaveOltre32BitTipataInteraNonColpisceAltreRighe) {
  // 2^32 + 5 cut to 32 bits would be 5: the delete must not reach the row with key 5.
  const qint64 grande = (qint64(1) << 32) + 5;
  // The same Intero type serves both the small key and the large one, so it must not narrow the
  // value it is given.
  const QVariantList tipi{TipoParametro::Intero};
  ASSERT_TRUE(EseguiSQL("insert into LISTINO (ID, CODICE) values (:P0, 'piccola')", db_,
                        QVariantList{5}, tipi));
  ASSERT_TRUE(EseguiSQL("insert into LISTINO (ID, CODICE) values (:P0, 'grande')", db_,
                        QVariantList{grande}, tipi));
  ASSERT_TRUE(EseguiSQL("delete from LISTINO where ID = :P0", db_, QVariantList{grande}, tipi));
  QSqlQuery l(db_);
  ASSERT_TRUE(l.exec("select ID, CODICE from LISTINO order by ID"));
  QStringList righe;
  while (l.next()) righe << l.value(0).toString() + ":" + l.value(1).toString();
  // Only the small row may remain. A key cut while inserting would have met the primary key 5
  // already there and failed earlier.
  EXPECT_EQ(righe, QStringList({"5:piccola"}));
}

TEST_F(QueryFirebird, QueryPreparataRiusataPerMoltiInserimenti) {
  QueryPtr q;
  ASSERT_TRUE(CreaQuery(q, "insert into LISTINO (ID, CODICE, PREZZO) values (:P0, :P1, :P2)", db_));
  const QVariantList tipi{TipoParametro::Intero, TipoParametro::Testo, TipoParametro::Reale};
  for (int i = 1; i <= 50; ++i) {
    // Eighths have at most three decimals and are exact in binary, so rounding plays no part in
    // this case.
    ASSERT_TRUE(ImpostaParametri(*q, QVariantList{i, QStringLiteral("C%1").arg(i), i / 8.0}, tipi));
    ASSERT_TRUE(q->exec());
  }
  // Two values against one type are refused. The query is not run after this, so the count below
  // stays at 50.
  EXPECT_FALSE(ImpostaParametri(*q, QVariantList{1, 2}, QVariantList{3}));
  // Releasing also sets the caller's pointer to null, as the next line checks.
  EXPECT_TRUE(LiberaQuery(q));
  EXPECT_EQ(q, nullptr);
  EXPECT_EQ(SelectValore("select count(*) from LISTINO", db_).toString(), "50");
  // A select with no rows and one on a table that does not exist both read as empty text, so a
  // caller cannot tell them apart by the text alone.
  EXPECT_EQ(SelectValore("select CODICE from LISTINO where ID = -1", db_).toString(), "");
  EXPECT_EQ(SelectValore("select NONCE from LISTINO", db_).toString(), "");
}

TEST_F(QueryFirebird, LeggiValoreConteggioCampoErratoENessunaRiga) {
  // One arg call fills both %1 marks, so the first row is 1 with code X1.
  for (int i = 1; i <= 3; ++i)
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into LISTINO (ID, CODICE) values (%1, 'X%1')").arg(i), db_));
  int righe = -1;
  QVariant valore;
  // The count covers the whole result, 3 rows, while the value comes from the first row only; the
  // order by makes that row X1.
  EXPECT_TRUE(LeggiValoreSQL("select * from LISTINO order by ID", 1, 1, db_, "CODICE", righe, valore));
  EXPECT_EQ(righe, 3);
  EXPECT_EQ(valore.toString(), "X1");
  // Reset so that the 3 expected after the failing call cannot be left over from the previous one.
  righe = -1;
  EXPECT_FALSE(LeggiValoreSQL("select * from LISTINO", 1, 1, db_, "MANCA", righe, valore));
  EXPECT_EQ(righe, 3) << "the count is written before the field is read";
  // Finding no row counts as success: the count is 0 and the value is null. A missing field, as
  // above, is a failure.
  EXPECT_TRUE(LeggiValoreSQL("select * from LISTINO where ID > :P0", QVariantList{10},
                             QVariantList{TipoParametro::Intero}, db_, "CODICE", righe, valore));
  EXPECT_EQ(righe, 0);
  EXPECT_TRUE(valore.isNull());
  EXPECT_FALSE(EseguiSQL("insert into NONCE values (1)", db_));
}

TEST_F(QueryFirebird, ScriptInviatoComeUnaSolaIstruzione) {
  // The trigger body has semicolons inside it, so it works only if the lines are sent whole; :N is
  // a variable of the trigger, not a parameter to bind.
  const QStringList righe{"CREATE OR ALTER TRIGGER LISTINO_BI FOR LISTINO",
                          "ACTIVE BEFORE INSERT POSITION 0", "AS", "DECLARE VARIABLE N INTEGER;",
                          "BEGIN", "  SELECT COUNT(*) FROM LISTINO INTO :N;",
                          "  IF (NEW.CODICE IS NULL) THEN NEW.CODICE = 'R' || :N;", "END"};
  ASSERT_TRUE(EseguiScriptSQL(righe, db_));
  ASSERT_TRUE(EseguiSQL("insert into LISTINO (ID) values (1)", db_));
  // The trigger fires before the row is stored, so it counts 0 rows and turns the null code into
  // R0.
  EXPECT_EQ(SelectValore("select CODICE from LISTINO", db_).toString(), "R0");
  const QString sorgente =
      SelectValore("select RDB$TRIGGER_SOURCE from RDB$TRIGGERS where RDB$TRIGGER_NAME='LISTINO_BI'",
                   db_)
          .toString();
  // The stored source shows that the lines were joined with a line feed, not a blank.
  EXPECT_TRUE(sorgente.contains("DECLARE VARIABLE N INTEGER;\nBEGIN")) << sorgente.toStdString();
  EXPECT_FALSE(EseguiScriptSQL({"CREATE TRIGGER", "broken"}, db_));
}

TEST_F(QueryFirebird, ListeConcatenazioneECaricaLista) {
  ASSERT_TRUE(EseguiSQL("create table L (N integer, V varchar(10))", db_));
  const QStringList valori{"GAMMA", "ALFA", "BETA"};
  for (int i = 0; i < valori.size(); ++i)
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into L values (%1, '%2')").arg(i).arg(valori[i]), db_));
  // The old entry must disappear: the list is replaced, not extended.
  QStringList lista{"vecchia"};
  EXPECT_TRUE(ListaDaSQL(db_, "select V from L order by V", "V", lista));
  EXPECT_EQ(lista, QStringList({"ALFA", "BETA", "GAMMA"}));
  // A missing field makes the call fail and also empties the list, so the three names read before
  // do not survive.
  EXPECT_FALSE(ListaDaSQL(db_, "select V from L", "MANCA", lista));
  EXPECT_TRUE(lista.isEmpty());

  struct Caso {
    const char* corrente;
    const char* atteso;
  };
  // The text goes in as a value and comes back as an index into the list, where the added blank
  // entry is 0. BETA gives 2. A value not in the list gets the last entry that sorts before it:
  // BAR falls after ALFA and gives 1, AAA gives 0 and ZETA gives 3.
  for (const Caso& c : {Caso{"BETA", "2"}, Caso{"BAR", "1"}, Caso{"AAA", "0"}, Caso{"ZETA", "3"}}) {
    SCOPED_TRACE(c.corrente);
    QStringList l{"x"};
    QString corrente = c.corrente;
    ASSERT_TRUE(CaricaListaDaSQL("select V from L order by V", db_, l, true, true, "V", corrente));
    EXPECT_EQ(l, QStringList({"", "ALFA", "BETA", "GAMMA"}));
    EXPECT_EQ(corrente, c.atteso);
  }

  ASSERT_TRUE(EseguiSQL("delete from L", db_));
  EXPECT_EQ(ConcatenaCampoSQL("select V from L", "V", "|", db_), "");
  // The leading empty value adds no separator, but the one between a and b does, hence a||b. The
  // order by on N is what fixes this sequence.
  const char* sparsi[] = {"", "a", "", "b"};
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(EseguiSQL(QStringLiteral("insert into L values (%1, '%2')").arg(i).arg(sparsi[i]), db_));
  EXPECT_EQ(ConcatenaCampoSQL("select V from L order by N", "V", "|", db_), "a||b");
  EXPECT_EQ(ConcatenaCampoSQL("select V from NONCE", "V", "|", db_), "");
}

TEST_F(QueryFirebird, EsisteTabellaEscludeViste) {
  ASSERT_TRUE(EseguiSQL("create view VISTA_LISTINO as select ID, CODICE from LISTINO", db_));
  EXPECT_TRUE(EsisteTabella("listino", db_));
  // The third argument is checked against the number of columns: LISTINO has four, so 4 is
  // accepted and 3 is not.
  EXPECT_TRUE(EsisteTabella("LISTINO", db_, 4));
  EXPECT_FALSE(EsisteTabella("LISTINO", db_, 3));
  EXPECT_FALSE(EsisteTabella("VISTA_LISTINO", db_));
  EXPECT_FALSE(EsisteTabella("RDB$RELATIONS", db_));
  EXPECT_FALSE(EsisteTabella("NONCE", db_));
  // Copies of a QSqlDatabase share one connection, so closing this copy closes db_ as well. That
  // is why this check comes last.
  QSqlDatabase chiuso = db_;
  chiuso.close();
  EXPECT_TRUE(EsisteTabella("NONCE", chiuso)) << "a failing check answers true";
}

// A name starts with a letter or an underscore and may contain a dollar sign. Empty text, a
// leading digit, blanks, semicolons and quotes are refused.
TEST(Identificatori, SoloNomiSicuri) {
  EXPECT_TRUE(IdentificatoreValido("ARTICOLI"));
  EXPECT_TRUE(IdentificatoreValido("rdb$x"));
  EXPECT_TRUE(IdentificatoreValido("_CANCELLATO"));
  EXPECT_FALSE(IdentificatoreValido(""));
  EXPECT_FALSE(IdentificatoreValido("1A"));
  EXPECT_FALSE(IdentificatoreValido("A B"));
  EXPECT_FALSE(IdentificatoreValido("A;DROP"));
  EXPECT_FALSE(IdentificatoreValido("\"A\""));
}

// Local SQL over a memory table.
class SqlLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    t.AggiungiCampo("ID", TipoDato::Intero);
    t.AggiungiCampo("SELEZIONATO", TipoDato::Testo, 1);
    t.AggiungiCampo("PREZZO", TipoDato::Reale);
    t.AggiungiCampo("DATA", TipoDato::Data);
    ASSERT_TRUE(t.Open());
  }
  // Row i gets key i, price i * 1.5 and the date of January i, so row 2 holds 3.0 and 2024-01-02.
  // Dates stay valid up to n = 31, and 0 leaves the table empty.
  void Righe(int n) {
    for (int i = 1; i <= n; ++i) {
      t.Append();
      t.SetValue("ID", i);
      t.SetValue("SELEZIONATO", "S");
      t.SetValue("PREZZO", i * 1.5);
      t.SetValue("DATA", QDate(2024, 1, i));
      t.Post();
    }
  }
  MemTable t;
};

struct CasoLocale {
  const char* nome;
  const char* sql;
  int righe;
  bool esito;
  QVariant primo;  // value of the first result field, or the marker left untouched
};
// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const CasoLocale& c, std::ostream* os) { *os << c.nome; }

// Joins the table fixture with the parameter interface, so the cases can use both Righe and
// GetParam.
class SqlLocaleCasi : public SqlLocale, public ::testing::WithParamInterface<CasoLocale> {};

TEST_P(SqlLocaleCasi, EsitoERisultato) {
  const CasoLocale& c = GetParam();
  Righe(c.righe);
  // The list carries field names in and values out. If the text ID is still there afterwards, the
  // statement was run as a command and no result was read.
  QVariantList risultato{"ID"};
  EXPECT_EQ(EseguiSQLSuDataSet(t, c.sql, 1, 1, risultato, false), c.esito);
  EXPECT_EQ(risultato.value(0), c.primo);
}

// A statement is read as a select only when its text starts with that word, in either letter case.
// With a leading blank it runs as a command, which succeeds but leaves the marker; with a
// parenthesis it fails. A select without rows returns false and a null value, whereas a command on
// an empty table still succeeds.
INSTANTIATE_TEST_SUITE_P(
    Casi, SqlLocaleCasi,
    ::testing::Values(
        CasoLocale{"ComandoSuTabellaVuota", "Update DATASET set SELEZIONATO='N'", 0, true, "ID"},
        CasoLocale{"SelectMinuscola", "select ID from DATASET where ID=2", 3, true, 2},
        CasoLocale{"SelectSenzaRighe", "SELECT ID from DATASET where ID=9", 3, false, QVariant()},
        CasoLocale{"BlankInizialeEComando", " select ID from DATASET", 3, true, "ID"},
        CasoLocale{"ParentesiEComando", "(select ID from DATASET)", 3, false, "ID"},
        CasoLocale{"TabellaErrata", "Update ALTRA set ID=1", 3, false, "ID"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(SqlLocale, ParametriTipatiAPienaPrecisione) {
  Righe(4);
  // Two names ask for two values, returned in the same positions.
  QVariantList risultato{"PREZZO", "DATA"};
  ASSERT_TRUE(EseguiSQLSuDataSet(t, "Update DATASET set PREZZO=:P0 where ID=:P1",
                                 QVariantList{2468.12345, 2},
                                 QVariantList{TipoParametro::Reale, TipoParametro::Intero}, false));
  ASSERT_TRUE(EseguiSQLSuDataSet(t, "Select PREZZO, DATA from DATASET where ID=:P0 and DATA=:P1",
                                 QVariantList{2, QDate(2024, 1, 2)},
                                 QVariantList{TipoParametro::Intero, TipoParametro::Data},
                                 risultato, false));
  EXPECT_DOUBLE_EQ(risultato[0].toDouble(), 2468.12345);
  EXPECT_EQ(risultato[1].toDate(), QDate(2024, 1, 2));
  // A price rounded to two decimals on its way in would become 0 here.
  ASSERT_TRUE(EseguiSQLSuDataSet(t, "Update DATASET set PREZZO=:P0 where ID=1", QVariantList{0.004},
                                 QVariantList{TipoParametro::Reale}, false));
  ASSERT_TRUE(t.Locate("ID", 1));
  EXPECT_DOUBLE_EQ(t.Value("PREZZO").toDouble(), 0.004);
  // The cursor sees the change made by the statement.
  ASSERT_TRUE(t.Locate("ID", 2));
  EXPECT_DOUBLE_EQ(t.Value("PREZZO").toDouble(), 2468.12345);
  // Rows 3 and 4 go, which leaves two.
  ASSERT_TRUE(EseguiSQLSuDataSet(t, "Delete from DATASET where ID>2", 1, 1, false));
  EXPECT_EQ(t.RecordCount(), 2);
}

TEST_F(SqlLocale, ListaDaSqlSuDataSet) {
  Righe(3);
  QStringList lista{"x"};
  EXPECT_TRUE(ListaDaSQLSuDataSet(t, "select DATA from DATASET order by ID desc", "DATA", lista));
  // Dates are listed as ISO text, and the descending order of the statement is kept.
  EXPECT_EQ(lista, QStringList({"2024-01-03", "2024-01-02", "2024-01-01"}));
  EXPECT_FALSE(ListaDaSQLSuDataSet(t, "select nonce from DATASET", "nonce", lista));
  EXPECT_TRUE(lista.isEmpty());
}

}  // namespace
