// The letter-of-intent check, the fulfilment state of an order and a type's release flag on a
// real main database; the display text of prices.
#include <gtest/gtest.h>

#include "jobs/ServiziDocumenti.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using orv::test::ProgrammaDM;

// The fixture holds its own ProgrammaDM, and since gtest builds a new fixture for each test,
// customers, documents and counters do not carry over from one test to the next. A test inserts a
// customer with soggetto and its documents with documento, calls FuoriPlafond, then reads with
// progressivi what that call wrote back to the customer.
class Plafond : public ::testing::Test {
 protected:
  // The two types differ in the sign they bring to the total: FTX (VEN) adds its amount, NCX (RVE)
  // takes it away. Both need TIPODOCEM rows before a document uses them.
  void SetUp() override {
    p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, TIPOSUCOMMESSA, FLAG_SYS) values "
          "('FTX', 'FATTURA', 'FATTURAZIONE', 'VEN')");
    p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, TIPOSUCOMMESSA, FLAG_SYS) values "
          "('NCX', 'NOTA CREDITO', 'FATTURAZIONE', 'RVE')");
  }
  // The letter's period is fixed to the whole of 2024, so the 1 June 2024 date that documento
  // writes falls inside it. The last two arguments are the ceilings on the number of operations
  // and on the amount.
  void soggetto(qint64 id, qint64 padre, const QString& iva, int operazioni, double importo) {
    p.sql("insert into SOGGETTI (PROGRESSIVO, IDPADRE, TIPOSOGG, RAGSOC, IVA, DI_DAL, DI_AL, "
          "DI_NROPERAZIONI, DI_IMPORTO) values (?, ?, 'C', 'CLIENTE', ?, ?, ?, ?, ?)",
          {id, padre, iva, QDate(2024, 1, 1), QDate(2024, 12, 31), operazioni, importo});
  }
  void documento(qint64 id, const char* tipo, qint64 cliente, double imponibile,
                 const char* iva = "N8I") {
    p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, FILIDESTDOC, DATAEMISS, CODIVA1, IMPO1) "
          "values (?, ?, ?, ?, ?, ?)",
          {id, tipo, cliente, QDate(2024, 6, 1), iva, imponibile});
  }
  // Both counters are joined in one text such as "1|9000.00", so a single comparison covers them.
  // In standard SQL a null in either makes the whole concatenation null.
  QString progressivi(qint64 id) {
    return p.valore("select DI_PROGR_OP || '|' || DI_PROGR_IMP from SOGGETTI where "
                    "PROGRESSIVO = ?",
                    {id})
        .toString();
  }
  ProgrammaDM p;
};

// The first three documents give 6000 + 5000 - 2000 = 9000 and 2 - 1 = 1 operation, both under the
// ceilings. Adding 1500 gives 10500 against 10000 while the operations are 2 of 5, so the amount
// alone trips the check.
TEST_F(Plafond, LeNoteDiCreditoScalanoEUnaDestinazioneValeComeIlCliente) {
  soggetto(40, 0, "N8I", 5, 10000);
  soggetto(41, 40, "", 0, 0);  // a destination address of customer 40
  documento(1, "FTX", 40, 6000);
  documento(2, "FTX", 40, 5000);
  documento(3, "NCX", 40, 2000);
  documento(4, "FTX", 40, 700, "22");  // another VAT code: not under the letter
  // The question is asked for address 41, yet the documents counted and the counters written
  // belong to its parent, customer 40.
  EXPECT_FALSE(p.dm().FuoriPlafond(41));
  EXPECT_EQ(progressivi(40), "1|9000.00");
  documento(5, "FTX", 40, 1500);
  EXPECT_TRUE(p.dm().FuoriPlafond(40));
  EXPECT_EQ(progressivi(40), "2|10500.00");
}

// A ceiling of zero operations is a real limit, not "no limit": with no invoice the count 0 does
// not exceed it, while one invoice of 10 does, although the amount ceiling is 100000.
TEST_F(Plafond, ZeroOperazioniSuperatoAllaPrimaFattura) {
  soggetto(50, 0, "N8I", 0, 100000);
  EXPECT_FALSE(p.dm().FuoriPlafond(50));
  documento(6, "FTX", 50, 10);
  EXPECT_TRUE(p.dm().FuoriPlafond(50));
  // Without a letter's code or period nothing is checked nor written.
  soggetto(51, 0, "", 0, 0);
  documento(7, "FTX", 51, 10);
  EXPECT_FALSE(p.dm().FuoriPlafond(51));
  EXPECT_TRUE(p.valore("select DI_PROGR_OP from SOGGETTI where PROGRESSIVO = 51").isNull());
  // A customer that does not exist is reported as within the limit rather than as an error.
  EXPECT_FALSE(p.dm().FuoriPlafond(999));
}

TEST(StatoOrdine, DalleQuantitaEvaseDelleRighe) {
  ProgrammaDM p;
  struct Caso {
    QList<std::tuple<double, QVariant, const char*>> righe;  // quantity, fulfilled, by hand
    const char* atteso;
  };
  // An order without rows counts as fully fulfilled, and a null fulfilled quantity counts as
  // nothing fulfilled. In the fifth case the row marked "S" would keep the order partial (0 of 10)
  // if it were not left out.
  const QList<Caso> casi = {
      {{}, "TOT. EVASO"},
      {{{10, 10, "N"}, {5, 5, "N"}}, "TOT. EVASO"},
      {{{10, 4, "N"}, {5, 5, "N"}}, "PARZ. EVASO"},
      {{{10, QVariant(), "N"}}, "PARZ. EVASO"},
      {{{10, 0, "S"}, {5, 5, "N"}}, "TOT. EVASO"},   // fulfilled by hand: left out
      {{{10, 12, "N"}, {5, 2, "N"}}, "PARZ. EVASO"}, // beyond its quantity: left out
  };
  // The row number runs on across the cases and each case has its own order, so keys stay unique
  // and rows of earlier cases do not enter the state of later ones.
  qint64 ordine = 0, riga = 0;
  for (const Caso& c : casi) {
    ++ordine;
    for (const auto& [qta, evasa, fix] : c.righe)
      p.sql("insert into DOCD (PROGRESSIVO, RIFTESTA, QTA, QTAEVASA, FIXEVASA) values (?, ?, ?, "
            "?, ?)",
            {++riga, ordine, qta, evasa, fix});
    EXPECT_EQ(p.dm().GetStatoOrdine(ordine), c.atteso) << "ordine " << ordine;
  }
  p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, DISIMPEGNA) values ('ORC', 'ORDINE', 'S')");
  EXPECT_EQ(p.dm().GetFlagDisimpegna("ORC"), "S");
  EXPECT_EQ(p.dm().GetFlagDisimpegna("ZZZ"), "");
}

struct CasoPrezzo {
  QVariant valore;
  const char* testo;
};
class TestoPrezzo : public ::testing::TestWithParam<CasoPrezzo> {};
TEST_P(TestoPrezzo, DaDueACinqueDecimaliInFormatoItaliano) {
  EXPECT_EQ(orv::TestoCampoFloat(GetParam().valore), GetParam().testo);
}
// At least two decimals are shown and more only when present, up to the fifth: 12.125 keeps three,
// while 2.000001 differs only at the sixth and gives "2,00". The negative case stays at two
// decimals. Null and text that is no number give "0,00".
INSTANTIATE_TEST_SUITE_P(
    Casi, TestoPrezzo,
    ::testing::Values(CasoPrezzo{12.5, "12,50"}, CasoPrezzo{12.125, "12,125"},
                      CasoPrezzo{0.00004, "0,00004"}, CasoPrezzo{-3.14159, "-3,14"},
                      CasoPrezzo{1234.1, "1.234,10"}, CasoPrezzo{1234567.1234, "1.234.567,1234"},
                      CasoPrezzo{7, "7,00"}, CasoPrezzo{0, "0,00"},
                      CasoPrezzo{QVariant("abc"), "0,00"}, CasoPrezzo{QVariant(), "0,00"},
                      CasoPrezzo{2.000001, "2,00"}));

}  // namespace
