// The job card's rules on a real main database: the next root code of the year, what a new
// root job and a sub-job take, the checks that refuse a save, close and reopen, the counters.
#include <gtest/gtest.h>

#include "jobs/SchedaCommessa.h"
#include "tests/jobs/SupportoCommesse.h"

namespace {

using namespace orv;
using namespace orv::test;

// Runs the numbering and refusal rules as tables of cases, then walks whole saves through
// SchedaCommessa. Each database test owns a ProgrammaDM, seeds it with helpers or plain SQL, acts,
// and checks the returned row or reads the table back. In the fixture tests order matters: Nuova
// only proposes a row, Salva returns it as stored, and that stored ID is what a sub-job needs as
// its parent.
struct CasoNumerazione {
  const char* nome;
  QList<QPair<const char*, QDate>> radici;  // code, opening date
  int atteso;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name when a case fails,
// so it has to stay in the same namespace as the struct.
void PrintTo(const CasoNumerazione& c, std::ostream* os) { *os << c.nome; }
class Numerazione : public ::testing::TestWithParam<CasoNumerazione> {};
TEST_P(Numerazione, ProssimoCodiceDellAnno) {
  ProgrammaDM p;
  // Pre-increment gives the first root id 101, the parent named by the sub-job inserted below.
  qint64 id = 100;
  for (const auto& [codice, data] : GetParam().radici)
    InserisciCommessa(p, Commessa{++id, 0, codice, 1, "A", data});
  // A sub-job's code never counts.
  InserisciCommessa(p, Commessa{900, 101, "999", 1, "A", QDate(2025, 6, 1)});
  // The sub-job is opened in 2025 with code 999, so counting it would give 1000 in place of the
  // expected value.
  EXPECT_EQ(ProssimoCodiceRadice(p.db(), 2025), GetParam().atteso);
}
// In "massimo numerico" both ends of 2025 count and 250 belongs to 2024, leaving 9 and 12.
// Compared as text "9" would win and give 10; compared as numbers 12 wins and gives 13. In "non
// intero" the answer falls back to 1 although code 4 exists.
INSTANTIATE_TEST_SUITE_P(
    Casi, Numerazione,
    ::testing::Values(
        CasoNumerazione{"nessuna", {}, 1},
        CasoNumerazione{"anno nuovo", {{"250", QDate(2024, 12, 31)}}, 1},
        CasoNumerazione{"massimo numerico",
                        {{"9", QDate(2025, 1, 1)}, {"12", QDate(2025, 12, 31)}, {"250", QDate(2024, 5, 5)}},
                        13},
        CasoNumerazione{"12-B ignorato", {{"3", QDate(2025, 2, 1)}, {"12-B", QDate(2025, 2, 2)}}, 4},
        CasoNumerazione{"lettere e simboli ignorati",
                        {{"4", QDate(2025, 2, 1)}, {"A7", QDate(2025, 2, 1)}, {"7/1", QDate(2025, 2, 1)},
                         {"#9", QDate(2025, 2, 1)}, {"8°", QDate(2025, 2, 1)}},
                        5},
        // A code that passes the characters but is no integer: the maximum cannot be made.
        CasoNumerazione{"non intero", {{"4", QDate(2025, 2, 1)}, {"1 2", QDate(2025, 2, 1)}}, 1}));

struct CasoSalva {
  const char* codice;
  const char* descrizione;
  bool salvabile;
};
class Controlli : public ::testing::TestWithParam<CasoSalva> {};
TEST_P(Controlli, SalvaDisabilitato) {
  RigaCommessa r{{"CODICESTR", GetParam().codice}, {"DESCRIZIONE", GetParam().descrizione}};
  // An empty reason means the row may be saved. "A.1" is refused: the dot is the separator in
  // CODICECOMPLETO, as in "1.B2" further down.
  EXPECT_EQ(MotivoNonSalvabile(r).isEmpty(), GetParam().salvabile);
}
// Codes and descriptions made only of spaces count as missing, just like an empty code.
INSTANTIATE_TEST_SUITE_P(Casi, Controlli,
                         ::testing::Values(CasoSalva{"A1", "Impianto", true},
                                           CasoSalva{"A.1", "Impianto", false},
                                           CasoSalva{"  ", "Impianto", false},
                                           CasoSalva{"", "Impianto", false},
                                           CasoSalva{"A1", "   ", false}));

class Scheda : public ::testing::Test {
 protected:
  void SetUp() override {
    // The delivery term gives the card a description to look up when it finds R1 on the customer.
    p.sql("insert into RESA (CODICE, DESCRESA) values ('R1', 'Franco destino')");
    InserisciSoggetto(p, 1, "Rossi", 0, "3");
    p.sql("update SOGGETTI set RESA = 'R1' where PROGRESSIVO = 1");
    InserisciSoggetto(p, 2, "Cantiere Verdi", 1);
  }
  // Must stay declared before the card, whose initialiser calls p.dm(); members are built in
  // declaration order and destroyed in reverse.
  ProgrammaDM p;
  SchedaCommessa scheda{p.dm()};
};

TEST_F(Scheda, NuovaRadicePrendeIlCliente) {
  // Parent 0 asks for a root job, and the second argument is the customer whose price list and
  // delivery term are copied.
  RigaCommessa r = scheda.Nuova(0, 1);
  EXPECT_EQ(r.value("CODICESTR").toString(), "1");
  EXPECT_EQ(r.value("LIVELLO").toInt(), 0);
  EXPECT_EQ(r.value("STATO").toString(), "A");
  // A new job carries this fixed date as its closing date, not a null.
  EXPECT_EQ(r.value("DATACHIU").toDate(), QDate(2000, 1, 1));
  EXPECT_EQ(r.value("LISTINO").toString(), "3");
  EXPECT_EQ(r.value("RAGSOC2").toString(), "Rossi");
  EXPECT_EQ(r.value("DESCRIZIONE_RESA").toString(), "Franco destino");
  EXPECT_EQ(r.value("FLAG_RIFORDINE").toString(), "N");
  // No description yet: refused, nothing written.
  QString motivo;
  // A refusal shows in two ways: the returned row is empty and the reason is filled in.
  EXPECT_TRUE(scheda.Salva(r, &motivo).isEmpty());
  EXPECT_FALSE(motivo.isEmpty());
  EXPECT_EQ(p.valore("select count(*) from CANTIERI").toInt(), 0);
  r["DESCRIZIONE"] = "Villa";
  // The same row is tried again with only the description added, so that was the one thing
  // missing.
  const RigaCommessa salvata = scheda.Salva(r, &motivo);
  ASSERT_FALSE(salvata.isEmpty());
  EXPECT_GT(salvata.value("ID").toLongLong(), 0);
  // The id path of a root is just its own id; a sub-job adds a dot and its id to the parent's
  // path.
  EXPECT_EQ(salvata.value("CODICECOMPLETO2").toString(), salvata.value("ID").toString());
  EXPECT_EQ(salvata.value("RESA").toString(), "R1");
  // The proposal follows the stored jobs: with code 1 now saved, the next root gets 2.
  EXPECT_EQ(scheda.Nuova(0, 1).value("CODICESTR").toString(), "2");
}

TEST_F(Scheda, SottocommessaEreditaDalPadre) {
  RigaCommessa radice = scheda.Nuova(0, 1);
  radice["DESCRIZIONE"] = "Villa";
  // The address differs from the customer on purpose: RAGSOC2 must then show "Cantiere Verdi", not
  // "Rossi".
  radice["INDIRIZZOCLIENTE"] = 2;
  radice["CLIENTEFINALE"] = 1;
  radice["CAPOCANT"] = 77;
  radice["RIFORDINE"] = "ORD-9";
  radice["SCHEDASCONTO"] = "Scheda A";
  // Takes back the stored row, because the sub-job needs its ID and the comparisons below need its
  // refreshed RAGSOC2. The reason pointer may be null.
  radice = scheda.Salva(radice, nullptr);
  // With a parent given the customer is passed as 0, and the committente comes from the parent.
  RigaCommessa figlia = scheda.Nuova(radice.value("ID").toLongLong(), 0);
  EXPECT_EQ(figlia.value("LIVELLO").toInt(), 1);
  // Automatic numbering is for roots only; a sub-job starts with an empty code.
  EXPECT_EQ(figlia.value("CODICESTR").toString(), "");
  for (const char* campo : {"COMMITTENTE", "INDIRIZZOCLIENTE", "LISTINO", "CAPOCANT", "RESA",
                            "RIFORDINE", "SCHEDASCONTO", "RAGSOC2"})
    EXPECT_EQ(figlia.value(campo), radice.value(campo)) << campo;
  EXPECT_EQ(figlia.value("RAGSOC2").toString(), "Cantiere Verdi");
  // Saved without a code (only the card refuses that): the database gives it its id.
  figlia["CODICESTR"] = "B2";
  figlia["DESCRIZIONE"] = "Bagno";
  const RigaCommessa salvata = scheda.Salva(figlia, nullptr);
  // Codes and ids form two separate paths: root code 1 and "B2" give "1.B2", while ids 7 and 8
  // would give "7.8".
  EXPECT_EQ(salvata.value("CODICECOMPLETO").toString(), "1.B2");
  EXPECT_EQ(salvata.value("CODICECOMPLETO2").toString(),
            radice.value("ID").toString() + "." + salvata.value("ID").toString());
}

TEST_F(Scheda, ChiudereNonToccaLeSottocommesse) {
  InserisciCommessa(p, Commessa{5, 0, "5"});
  InserisciCommessa(p, Commessa{6, 5, "A"});
  // A known old date on both jobs, so that today's date can only come from the closing.
  p.sql("update CANTIERI set DATACHIU = '2021-01-01'");
  scheda.ChiudiRiapri(5, true);
  EXPECT_EQ(p.valore("select STATO from CANTIERI where ID = 5").toString().trimmed(), "C");
  EXPECT_EQ(p.valore("select DATACHIU from CANTIERI where ID = 5").toDate(), QDate::currentDate());
  EXPECT_EQ(p.valore("select STATO from CANTIERI where ID = 6").toString().trimmed(), "A");
  // Closing has just written today's date; the old one is put back to see what reopening does with
  // it.
  p.sql("update CANTIERI set DATACHIU = '2021-01-01'");
  scheda.ChiudiRiapri(5, false);
  EXPECT_EQ(p.valore("select STATO from CANTIERI where ID = 5").toString().trimmed(), "A");
  // Reopening changes the status only and leaves the closing date as it was.
  EXPECT_EQ(p.valore("select DATACHIU from CANTIERI where ID = 5").toDate(), QDate(2021, 1, 1));
}

TEST_F(Scheda, ContatoriConESenzaSottocommesse) {
  InserisciCommessa(p, Commessa{5, 0, "5"});
  InserisciCommessa(p, Commessa{6, 5, "A"});
  // Id 50 starts with the same digit as 5, so a bare prefix match would wrongly count its
  // documents under job 5.
  InserisciCommessa(p, Commessa{50, 0, "50"});
  p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, TIPOSUCOMMESSA) values ('FAT', 'Fattura', "
        "'FATTURAZIONE')");
  p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE) values ('XX', 'Altro')");
  const QString doc = "insert into DOCT (PROGRESSIVO, TIPODOC, COMMESSA, DATAEMISS) values (?, ?, ?, ?)";
  // COMMESSA holds the id path, so the sub-job with code A is written "5.6".
  p.sql(doc, {1, "FAT", "5", QDate(2024, 3, 3)});
  p.sql(doc, {2, "XX", "5", QDate(2023, 3, 3)});
  p.sql(doc, {3, "FAT", "5.6", QDate(2024, 4, 4)});
  p.sql(doc, {4, "FAT", "50", QDate(2024, 4, 4)});
  // Without sub-jobs and dates, document 1 lands in the first counter and document 2, whose type
  // has no TIPOSUCOMMESSA, in the last.
  EXPECT_EQ(scheda.Contatori("5", false, "", ""), (QVector<int>{1, 0, 0, 0, 0, 1}));
  // Document 3 of job 5.6 joins the first counter, while document 4 of job 50 stays out.
  EXPECT_EQ(scheda.Contatori("5", true, "", ""), (QVector<int>{2, 0, 0, 0, 0, 1}));
  // The whole of 2024 drops the 2023 document from the last counter; March then keeps only
  // document 1.
  EXPECT_EQ(scheda.Contatori("5", true, "TUTTO L'ANNO", "2024"), (QVector<int>{2, 0, 0, 0, 0, 0}));
  EXPECT_EQ(scheda.Contatori("5", true, "Marzo", "2024"), (QVector<int>{1, 0, 0, 0, 0, 0}));
  // A blank job path gives zeros, not the documents of all jobs.
  EXPECT_EQ(scheda.Contatori(" ", true, "", ""), (QVector<int>{0, 0, 0, 0, 0, 0}));
}

}  // namespace
