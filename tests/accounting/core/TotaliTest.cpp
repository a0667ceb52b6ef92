// Account totals: the period texts, the sums over movements and TOTALIZZA on the database.
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QThread>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Totali.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

// Exercises account totalling on three levels: functions that turn a year and two months into
// period texts, sums and splits over values held in memory, and the TDM methods that write totals
// into PDC. The in-memory rules run mostly from tables of cases. The database tests share a
// fixture that seeds one small chart of accounts and seven entries before each test, so their
// expected figures can be worked out from that seed. The last tests check who sees the totals: a
// caller with its own transaction, two desks at once, and a caller whose dates are invalid.
struct CasoPeriodo {
  const char* anno;
  const char* m1;
  const char* m2;
  const char* da;
  const char* a;
};
// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the type. Without it a failing case would be printed as raw bytes.
void PrintTo(const CasoPeriodo& c, std::ostream* os) { *os << c.anno << " " << c.m1 << "-" << c.m2; }

class Periodo : public ::testing::TestWithParam<CasoPeriodo> {};

TEST_P(Periodo, TestiDiTotalizza) {
  const auto [da, a] = PeriodoTotalizza(GetParam().anno, GetParam().m1, GetParam().m2);
  EXPECT_EQ(da, GetParam().da);
  EXPECT_EQ(a, GetParam().a);
}

// The month is left unpadded while the first day is written "01". The end is the real last day of
// the second month: 29 for February 2024, but 28 for 1900, a century year that is not leap.
INSTANTIATE_TEST_SUITE_P(Tabella, Periodo,
                         ::testing::Values(CasoPeriodo{"2024", "1", "2", "2024/1/01", "2024/2/29"},
                                           CasoPeriodo{"2023", "1", "2", "2023/1/01", "2023/2/28"},
                                           CasoPeriodo{"2022", "3", "12", "2022/3/01", "2022/12/31"},
                                           CasoPeriodo{"1900", "2", "2", "1900/2/01", "1900/2/28"}));

// Here the day is unpadded too: 5 March gives "2023/3/5", where the period texts above would write
// a first day as "01".
TEST(Totali, DataDiTotalizzaSenzaZeri) {
  EXPECT_EQ(TestoDataTotalizza(QDate(2023, 3, 5)), "2023/3/5");
  EXPECT_EQ(TestoDataTotalizza(QDate(2023, 12, 31)), "2023/12/31");
}

TEST(Totali, TotaleArrotondaOgniRigaEConteggioSegueIlFiltro) {
  const QList<MovimentoTotale> righe{{"A", QDate(2023, 1, 1), 0.125, 0},
                                     {"A", QDate(2023, 6, 30), 0, 0.375},
                                     {"a", QDate(2023, 1, 1), 100, 0},
                                     {"B", QDate(2023, 1, 1), 7, 0},
                                     {"A", QDate(2023, 7, 1), 50, 0}};
  // Debit less credit of the two "A" rows up to the limit: 0.125 - 0.375 = -0.25. The row dated 30
  // June counts because the limit date is included; the one of 1 July does not.
  EXPECT_NEAR(Totale(righe, {"A"}, QDate(2023, 6, 30)), -0.25, 1e-12);
  EXPECT_EQ(Conteggio(righe, {"A"}, QDate(2023, 6, 30)), 2);
  // An empty filter selects no rows; it does not mean every account.
  EXPECT_EQ(Conteggio(righe, {}, QDate(2030, 1, 1)), 0);
  // Three "A" rows and one "B" make 4. The row under "a" stays out, so codes are compared with
  // regard to case.
  EXPECT_EQ(Conteggio(righe, {"A", "B"}, QDate(2030, 1, 1)), 4);
  EXPECT_NEAR(Totale(righe, {"B"}, QDate(2030, 1, 1)), 7.0, 1e-12);
}

struct CasoCsp {
  const char* csp;
  const char* conto;
  const char* sottoconto;
  const char* partitario;
};
void PrintTo(const CasoCsp& c, std::ostream* os) { *os << c.csp; }

class Divisione : public ::testing::TestWithParam<CasoCsp> {};

TEST_P(Divisione, StampaBilancioBeforePost) {
  RigaStampaBilancio r;
  // Stale values are planted so that a code with fewer parts has to clear them: "1001" must leave
  // the last part empty, not "vecchio".
  r.ContoDare = "vecchio";
  r.PartitarioDare = "vecchio";
  r.CSPDare = GetParam().csp;
  r.CSPAvere = GetParam().csp;
  StampaBilancioBeforePost(r);
  for (const auto& [conto, sotto, part] : {std::tuple{r.ContoDare, r.SottoContoDare, r.PartitarioDare},
                                           std::tuple{r.ContoAvere, r.SottoContoAvere, r.PartitarioAvere}}) {
    EXPECT_EQ(conto, GetParam().conto);
    EXPECT_EQ(sotto, GetParam().sottoconto);
    EXPECT_EQ(part, GetParam().partitario);
  }
}

// Only the first two hyphens divide the code; later ones belong to the last part, so
// "1001-0002-C-7" ends in "C-7".
INSTANTIATE_TEST_SUITE_P(Tabella, Divisione,
                         ::testing::Values(CasoCsp{"1001-0002-C-7", "1001", "0002", "C-7"},
                                           CasoCsp{"1001", "1001", "", ""},
                                           CasoCsp{"1001-0002", "1001", "0002", ""},
                                           CasoCsp{"", "", "", ""}));

// Types "0" and "3" put the amount first in the pair and "4" puts it second. A type outside the
// rule, such as "9", yields zero on both sides.
TEST(Totali, DividiImportoMovimentoPerTipo) {
  EXPECT_EQ(DividiImportoMovimento("0", 10), std::make_pair(10.0, 0.0));
  EXPECT_EQ(DividiImportoMovimento("3", 10), std::make_pair(10.0, 0.0));
  EXPECT_EQ(DividiImportoMovimento("4", 10), std::make_pair(0.0, 10.0));
  EXPECT_EQ(DividiImportoMovimento("9", 10), std::make_pair(0.0, 0.0));
}

class TotalizzaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dm = cartella.apriTDM();
    for (const char* sql : {"INSERT INTO PDC (CONTO) VALUES ('1001')",
                            "INSERT INTO PDC (CONTO, SOTTOCONTO) VALUES ('1001', '0001')",
                            "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO) VALUES ('1001', '0001', 'C1')",
                            "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO) VALUES ('1001', '0001', 'C2')",
                            "INSERT INTO PDC (CONTO, SOTTOCONTO) VALUES ('1001', '0002')",
                            "INSERT INTO PDC (CONTO) VALUES ('2001')"})
      dm->ExecSql(sql);
    // Five entries fall in January and February 2024, two of them on the period's first and last
    // day. The other two carry 1000 and sit just outside, on 1 March 2024 and 31 December 2023, so
    // a wrong boundary shifts a total by a thousand.
    const QList<std::tuple<const char*, QDate, double, double>> righe{
        {"1001-0001-C1", QDate(2024, 1, 10), 100, 0}, {"1001-0001-C2", QDate(2024, 2, 29), 0, 30},
        {"1001-0001", QDate(2024, 1, 31), 5, 0},      {"1001-0002", QDate(2024, 1, 1), 7, 0},
        {"2001", QDate(2024, 1, 15), 0, 82},          {"1001-0001-C1", QDate(2024, 3, 1), 1000, 0},
        {"1001-0001-C1", QDate(2023, 12, 31), 1000, 0}};
    int n = 1;
    for (const auto& [csp, data, dare, avere] : righe)
      dm->ExecSql("INSERT INTO REGISTRAZIONI (NREG, DATA, CONTOSOTTOCONTO, DARE, AVERE) VALUES (?, ?, ?, ?, ?)",
                  {n++, data, QString(csp), dare, avere});
  }
  // Declared before the data module so that it is destroyed after it: the folder must outlive the
  // connection opened in it.
  test::CartellaLudrafin cartella;
  std::unique_ptr<TDM> dm;
};

TEST_F(TotalizzaTest, ContiSottocontiEPartitariNelPeriodo) {
  const TotaliConti t = dm->Totalizza("2024", "1", "2");
  // Amounts roll up the levels: 1001-0001 has 100 from C1 plus its own 5, giving 105, and 1001
  // adds the 7 of 1001-0002, giving 112. On the credit side 30 and 82 balance that 112.
  const QList<std::tuple<const char*, double, double>> attesi{
      {"1001-0001-C1", 100, 0}, {"1001-0001-C2", 0, 30}, {"1001-0001", 105, 30},
      {"1001-0002", 7, 0},      {"1001", 112, 30},       {"2001", 0, 82}};
  for (const auto& [csp, dare, avere] : attesi) {
    ASSERT_TRUE(t.contains(csp)) << csp;
    EXPECT_DOUBLE_EQ(t[csp].dare, dare) << csp;
    EXPECT_DOUBLE_EQ(t[csp].avere, avere) << csp;
  }
  // The figures also stay in the chart of accounts for the readers that look there.
  EXPECT_DOUBLE_EQ(ValoreContabile(dm->Conn(), "SELECT TOTDARE FROM PDC WHERE CSP = '1001'").toDouble(), 112);
  // Start and end are the same day, which works because both bounds are included: only the 1000 of
  // 1 March is counted.
  const TotaliConti marzo = dm->_Totalizza(1, QDate(2024, 3, 1), QDate(2024, 3, 1));
  EXPECT_DOUBLE_EQ(marzo["1001"].dare, 1000);
  EXPECT_DOUBLE_EQ(marzo["2001"].avere, 0);
  // December 2024 has no entries. The 1000 matches the entry of 31 December 2023, in the year
  // passed as first argument.
  const TotaliConti anno = dm->Totalizza1(2023, "2024", "12", "12");
  EXPECT_DOUBLE_EQ(anno["1001-0001-C1"].dare, 1000);
}

TEST_F(TotalizzaTest, DentroUnaTransazioneDelChiamanteLaUsa) {
  QSqlDatabase db = dm->Conn();
  ASSERT_TRUE(db.transaction());
  // Starts at a value no total can give, so a callback that never runs makes the test fail.
  double letto = -1;
  dm->TotalizzaELeggi(0, "2024/1/1", "2024/12/31", [&letto](const QSqlDatabase& c) {
    letto = ValoreContabile(c, "SELECT TOTDARE FROM PDC WHERE CSP = '1001'").toDouble();
  });
  // The whole of 2024 adds the March entry: 100 + 5 + 7 + 1000.
  EXPECT_DOUBLE_EQ(letto, 1112);
  ASSERT_TRUE(db.rollback());
  // The caller's rollback takes the totals away again, which shows that the call did not commit
  // them by itself.
  EXPECT_TRUE(ValoreContabile(db, "SELECT TOTDARE FROM PDC WHERE CSP = '1001'").isNull());
}

TEST_F(TotalizzaTest, DueScrivanieConPeriodiDiversiNonMescolanoIFigure) {
  auto altro = cartella.apriTDM();
  // The other desk totals March while this one is between its computation and its reading.
  double letto = -1;
  // Held outside the callback because the thread may still be running when the callback returns.
  std::unique_ptr<QThread> t;
  TotaliConti marzo;
  dm->TotalizzaELeggi(0, "2024/1/1", "2024/2/29", [&](const QSqlDatabase& c) {
    t.reset(QThread::create([&] {
      // A data module is bound to its thread: this one opens its own connection there.
      TDM secondo(cartella.cartella());
      secondo.AfterCreate();
      marzo = secondo._Totalizza(0, QDate(2024, 3, 1), QDate(2024, 3, 31));
    }));
    t->start();
    // Gives the other desk time to attempt its March totals before this one reads; the figure must
    // still be 112, not 1000.
    QThread::msleep(300);
    letto = ValoreContabile(c, "SELECT TOTDARE FROM PDC WHERE CSP = '1001'").toDouble();
  });
  // Joined only after the call has returned. If the second desk has to wait for the first to
  // finish, waiting inside the callback would never end. It must also come before marzo is read.
  t->wait();
  EXPECT_DOUBLE_EQ(letto, 112);
  EXPECT_DOUBLE_EQ(marzo["1001"].dare, 1000);
}

TEST_F(TotalizzaTest, DataNonValidaPassaLErroreAlChiamante) {
  // Month 13 must surface as an exception; the reader is left empty because no figures should
  // reach it.
  EXPECT_THROW(dm->TotalizzaELeggi(0, "2024/13/1", "2024/12/31", {}), ErroreDatabase);
  // The connection is usable afterwards.
  EXPECT_NO_THROW(dm->Totalizza("2024", "1", "1"));
}

}  // namespace
}  // namespace orv::contabilita
