/*
 * Edits administrative tables through TabelleAmministrate and then queries the database with SQL
 * to see what was stored. The number given to the constructor picks the table: 0 is BAPP, 2 ALIVA,
 * 5 MODTRASP, 7 PAGAMENTI and 10 TIPODOCEM. Rows go in as Nuovo, SetValue, Post, and the expected
 * values show what the save step changed on the way. Questions to the user are answered from a
 * list filled beforehand.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "core/amministrazione/TabelleAmministrate.h"
#include "platform/dataset/MemTable.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using namespace orv;

// The order of the members matters: t is built from p's database and interaction object, and being
// declared later it is destroyed first.
struct Pagina {
  test::ProgrammaDM p;
  std::unique_ptr<TabelleAmministrate> t;
  explicit Pagina(int n) {
    t = std::make_unique<TabelleAmministrate>(p.db(), p.interazione, n);
    EXPECT_TRUE(t->Carica());
  }
  MemTable& d() { return t->dati(); }
  // Stops before touching a field when Nuovo refuses; otherwise the outcome is that of Post, where
  // the row is saved.
  bool nuovo(const QList<QPair<QString, QVariant>>& campi) {
    if (!t->Nuovo()) return false;
    for (const auto& [c, v] : campi) d().SetValue(c, v);
    return d().Post();
  }
};

struct CasoConto {
  const char* codice;
  const char* iban;
  const char* atteso;
};
void PrintTo(const CasoConto& c, std::ostream* os) { *os << "codice_" << c.codice << "_" << c.atteso; }

class ContiCorrenti : public ::testing::TestWithParam<CasoConto> {};

TEST_P(ContiCorrenti, CodiceDaIbanOAbiCab) {
  Pagina g(0);
  ASSERT_TRUE(g.nuovo({{"CODICE", GetParam().codice}, {"IBAN", GetParam().iban},
                       {"ABI", "05428"}, {"CAB", "11101"}}));
  // INTERNO is not among the fields set above, so the count of 1 also checks that saving fills it
  // in.
  EXPECT_EQ(g.p.valore("select count(*) from BAPP where CODICE = ? and INTERNO = 'S'",
                       {GetParam().atteso}).toInt(), 1);
}

// A given IBAN becomes the code. Without one, both an empty code and AUTOMATICO give ABI-CAB,
// 05428-11101.
INSTANTIATE_TEST_SUITE_P(Casi, ContiCorrenti,
                         ::testing::Values(CasoConto{"", "IT60X0542811101000000123456",
                                                     "IT60X0542811101000000123456"},
                                           CasoConto{"AUTOMATICO", "", "05428-11101"},
                                           CasoConto{"", "", "05428-11101"}));

TEST(TabelleAmministrate, QuoteDiPagamentoFannoCento) {
  Pagina g(7);
  ASSERT_TRUE(g.nuovo({{"CODICE", "R3"}, {"DESCR", "tre rate"}, {"P1", 30}, {"P2", 30}, {"P3", 30},
                       {"MOVPN", "CASSA"}}));
  // The three shares add up to 90; the missing 10 goes to the first, so P1 is 30 + 10 = 40.
  EXPECT_EQ(g.p.valore("select P1 from PAGAMENTI where CODICE = 'R3'").toDouble(), 40.0);
  EXPECT_EQ(g.p.valore("select DESCR from PAGAMENTI where CODICE = 'R3'").toString(), "TRE RATE");
  EXPECT_EQ(g.p.valore("select MOVPN from PAGAMENTI where CODICE = 'R3'").toString().trimmed(), "cassa");
}

TEST(TabelleAmministrate, UnaSolaAliquotaPredefinita) {
  Pagina g(2);
  ASSERT_TRUE(g.nuovo({{"CODICE", "10"}, {"ALIQUOTA", 10}, {"PREDEF", "S"}}));
  ASSERT_TRUE(g.nuovo({{"CODICE", "22"}, {"ALIQUOTA", 22}, {"PREDEF", "S"}}));
  EXPECT_EQ(g.p.valore("select count(*) from ALIVA where PREDEF = 'S'").toInt(), 1);
  EXPECT_EQ(g.p.valore("select CODICE from ALIVA where PREDEF = 'S'").toString().trimmed(), "22");
  int predefinite = 0;
  // The loaded rows must agree with the database without a new Carica, so the flag of code 10 has
  // to be cleared in the dataset too.
  for (g.d().First(); !g.d().Eof(); g.d().Next())
    predefinite += g.d().Value("PREDEF").toString() == "S";
  EXPECT_EQ(predefinite, 1);
}

TEST(TabelleAmministrate, CancellaERipristinaUnTipoDiDocumento) {
  Pagina g(10);
  ASSERT_TRUE(g.nuovo({{"CODICE", "ZZ"}, {"DESCRIZIONE", "prova"}, {"MOVMAG", "carico"}}));
  // The stock box was not ticked: no movement.
  EXPECT_EQ(g.p.valore("select MOVMAG from TIPODOCEM where CODICE = 'ZZ'").toString().trimmed(), "nessuno");
  EXPECT_EQ(g.p.valore("select NUMERAZIONE from TIPODOCEM where CODICE = 'ZZ'").toString().trimmed(), "ZZ");
  ASSERT_TRUE(g.d().Locate("CODICE", "ZZ"));
  // Cancella asks for confirmation, so the answer has to be queued before the call.
  g.p.interazione.risposte = {PrimoPulsante};
  ASSERT_TRUE(g.t->Cancella());
  EXPECT_EQ(g.p.interazione.messaggi.last().testo, "Confermi cancellazione del record: [ZZ].");
  // Deletion only marks the row: it stays in the table with CANCELLATO = S and disappears from the
  // dataset.
  EXPECT_EQ(g.p.valore("select CANCELLATO from TIPODOCEM where CODICE = 'ZZ'").toString().trimmed(), "S");
  EXPECT_FALSE(g.d().Locate("CODICE", "ZZ"));
  // Brings the marked row into view; on such a row Cancella works the other way and sets
  // CANCELLATO back to N.
  g.t->AlternaCancellati();
  ASSERT_TRUE(g.d().Locate("CODICE", "ZZ"));
  g.p.interazione.risposte = {PrimoPulsante};
  ASSERT_TRUE(g.t->Cancella());
  EXPECT_EQ(g.p.valore("select CANCELLATO from TIPODOCEM where CODICE = 'ZZ'").toString().trimmed(), "N");
  // With the box ticked the movement stays, in lower case.
  ASSERT_TRUE(g.t->Modifica());
  g.t->ImpostaMovimentoMagazzino(true);
  g.d().SetValue("MOVMAG", "CARICO");
  ASSERT_TRUE(g.d().Post());
  EXPECT_EQ(g.p.valore("select MOVMAG from TIPODOCEM where CODICE = 'ZZ'").toString().trimmed(), "carico");
}

TEST(TabelleAmministrate, ModalitaDiTrasportoSoloPredefinito) {
  // Pagina is not used here because the rows must exist before Carica reads them.
  test::ProgrammaDM p;
  p.sql("insert into MODTRASP (CODICE, PREDEF) values ('A', 'S')");
  p.sql("insert into MODTRASP (CODICE, PREDEF) values ('B', 'N')");
  TabelleAmministrate t(p.db(), p.interazione, 5);
  ASSERT_TRUE(t.Carica());
  EXPECT_FALSE(t.Nuovo());
  EXPECT_FALSE(t.Cancella());
  ASSERT_TRUE(t.dati().Locate("CODICE", "B"));
  ASSERT_TRUE(t.ImpostaPredefinito());
  EXPECT_EQ(p.valore("select CODICE from MODTRASP where PREDEF = 'S'").toString().trimmed(), "B");
  // A has lost the flag that B gained, so exactly one N remains.
  EXPECT_EQ(p.valore("select count(*) from MODTRASP where PREDEF = 'N'").toInt(), 1);
}

}  // namespace
