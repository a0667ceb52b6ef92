// The head: number text, modification mark, totals, empty VAT slots, zero amounts, transport
// VAT and withholding tax.
#include <gtest/gtest.h>

#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv;
using namespace orv::test;

// Types values into the head table and checks what the table works out by itself. Transport VAT
// and withholding tax follow as soon as a field is set, so they are checked before any Post; the
// number text, the modification mark, the emptying of unused fields and the totals come with Post.
// The totals also need the head's Tag to be 0. Loading a stored document must bypass the
// calculations, or the saved amounts would be replaced.
struct CasoNumerazione {
  const char* nome;
  const char* famiglia;
  QVariant numero;
  const char* suffisso;
  const char* codice;
  const char* atteso;
};
void PrintTo(const CasoNumerazione& c, std::ostream* os) { *os << c.nome; }

class NumerazioneTesta : public ::testing::TestWithParam<CasoNumerazione> {
 protected:
  Ambiente a{false};
};

TEST_P(NumerazioneTesta, DalNumeroODalCodiceDellaControparte) {
  const CasoNumerazione& c = GetParam();
  // All four fields are given in every case, so that the family alone decides which are used and
  // the others are seen to be ignored.
  a.Nuovo({{"TIPODOC_FLAG", c.famiglia},
           {"NUMERO", c.numero},
           {"SUFFISSO", c.suffisso},
           {"CODICE", c.codice}});
  ASSERT_TRUE(a.testa().Post());
  EXPECT_EQ(a.testa().Value("NUMERAZIONE").toString(), c.atteso);
}

// ACQ and RAC take the counterpart's code and ignore the number 9. VEN joins number and suffix and
// ignores the code "X". A null number adds nothing, so the result is "/B" and not "0/B".
INSTANTIATE_TEST_SUITE_P(
    Famiglie, NumerazioneTesta,
    ::testing::Values(CasoNumerazione{"AcquistoNumeroDelFornitore", "ACQ", 9, "", "A/57", "A/57"},
                      CasoNumerazione{"ResoAcquisto", "RAC", 9, "", "R-3", "R-3"},
                      CasoNumerazione{"VenditaConSuffisso", "VEN", 15, "/B", "X", "15/B"},
                      CasoNumerazione{"SenzaNumeroSoloIlSuffisso", "VEN", QVariant(), "/B", "",
                                      "/B"}));

TEST_F(DocumentoInMemoria, IlSegnoDiModificaNPoiSEsempreSPerUnNuovo) {
  // With an id the first post after Nuovo leaves "N" and the next edit turns it to "S". Without an
  // id, as in the second half, the first post already gives "S".
  a.Nuovo({{"PROGRESSIVO", 12}});
  ASSERT_TRUE(a.testa().Post());
  EXPECT_EQ(a.testa().Value("_MODIFICATO").toString(), "N");
  ASSERT_TRUE(a.testa().Edit());
  ASSERT_TRUE(a.testa().Post());
  EXPECT_EQ(a.testa().Value("_MODIFICATO").toString(), "S");
  a.testa().Close();
  a.Nuovo({});
  ASSERT_TRUE(a.testa().Post());
  EXPECT_EQ(a.testa().Value("_MODIFICATO").toString(), "S");
}

TEST_F(DocumentoInMemoria, PostareLaTestaPostaLaRigaETotalizzaSoloConTagZero) {
  ServiziDiProva* servizi = a.RegistraServizi();
  a.Nuovo({});
  // The row is left unposted on purpose: posting the head has to post it first, or its amounts
  // would be missing from the totals.
  ASSERT_TRUE(a.righe().Append());
  a.righe().SetValue("PREZZO", 10);
  a.righe().SetValue("QTA", 2);
  a.righe().SetValue("CODIVAART", "022");
  a.righe().SetValue("COSTONETTOUNIT", 8);
  ASSERT_TRUE(a.testa().Post());
  EXPECT_EQ(a.righe().State(), StatoDataSet::Consultazione);
  EXPECT_EQ(servizi->totali, 1);
  // Deleted rows and rows without a VAT code stay out of the margins.
  ASSERT_TRUE(a.testa().Edit());
  // The prices 500 and 700 are large so that either row, if counted by mistake, would show at once
  // in the revenue of 20.
  ASSERT_TRUE(a.Riga({{"QTA", 1}, {"PREZZO", 500}, {"CODIVAART", "022"}, {"CANCELLATO", "S"}}));
  ASSERT_TRUE(a.Riga({{"QTA", 1}, {"PREZZO", 700}}));
  ASSERT_TRUE(a.testa().Post());
  EXPECT_EQ(servizi->totali, 2);
  EXPECT_DOUBLE_EQ(a.testa().Value("_TOTRICAVI").toDouble(), 20);
  EXPECT_DOUBLE_EQ(a.testa().Value("_TOTCOSTI").toDouble(), 16);
  // The margin is on cost: revenue 2 x 10 = 20, cost 2 x 8 = 16, and 4 / 16 = 25%. On revenue it
  // would be 20%.
  EXPECT_DOUBLE_EQ(a.testa().Value("_MARGINE_PERC").toDouble(), 25);
  // Any later post with this Tag leaves the counter of totals at 2.
  a.testa().Tag = 1;
  ASSERT_TRUE(a.testa().Edit());
  ASSERT_TRUE(a.testa().Post());
  EXPECT_EQ(servizi->totali, 2);
}

TEST_F(DocumentoInMemoria, SlotIvaVuotiEImportiAZeroSiSvuotano) {
  // Slot 1 has a code and stays. Slot 2 has no code and only zero amounts, so even its rate of 10
  // goes. Slot 3 has no code either, but keeps its amount of 5.
  a.Nuovo({{"CODIVA1", "022"},
           {"ALIVA1", 22},
           {"IMPO1", 100},
           {"IVA1", 22},
           {"TOTALE1", 122},
           {"ALIVA2", 10},
           {"IMPO2", 0},
           {"IVA2", 0},
           {"TOTALE2", 0},
           {"DESCIVA3", "Esente"},
           {"IMPO3", 5},
           {"SPESEBOLLI", 0},
           {"SPESEDOC", 2}});
  ASSERT_TRUE(a.testa().Post());
  const MemTable& t = a.testa();
  EXPECT_DOUBLE_EQ(t.Value("TOTALE1").toDouble(), 122);
  for (const char* c : {"ALIVA2", "IMPO2", "IVA2", "TOTALE2", "ALIVA4", "SPESEBOLLI"})
    EXPECT_TRUE(t.IsNull(c)) << c;
  EXPECT_DOUBLE_EQ(t.Value("IMPO3").toDouble(), 5);
  EXPECT_DOUBLE_EQ(t.Value("SPESEDOC").toDouble(), 2);
}

TEST_F(DocumentoSuDatabase, IvaDelTrasportoEAzzeramento) {
  a.Nuovo({{"TRASPORTO", 10.0}, {"CODIVATRASP", "022"}});
  MemTable& t = a.testa();
  EXPECT_DOUBLE_EQ(t.Value("ALIVATRASP").toDouble(), 22);
  EXPECT_DOUBLE_EQ(t.Value("IVATRASP").toDouble(), 2.2);
  EXPECT_DOUBLE_EQ(t.Value("TOTTRASPORTO").toDouble(), 12.2);
  // 22% of 12.35 is 2.717, rounded to 2.72. No post is needed for the recalculation.
  t.SetValue("TRASPORTO", 12.35);
  EXPECT_DOUBLE_EQ(t.Value("IVATRASP").toDouble(), 2.72);
  ASSERT_TRUE(t.Post());
  EXPECT_EQ(t.Value("_IVATRASP").toString(), "022");
  ASSERT_TRUE(t.Edit());
  // A transport of 0 clears its code, rate and tax as well when posted, so no VAT code is left
  // without an amount.
  t.SetValue("TRASPORTO", 0);
  ASSERT_TRUE(t.Post());
  for (const char* c : {"TRASPORTO", "CODIVATRASP", "ALIVATRASP", "IVATRASP", "TOTTRASPORTO"})
    EXPECT_TRUE(t.IsNull(c)) << c;
}

TEST_F(DocumentoSuDatabase, ConIvaForzataIlTrasportoPrendeIlCodiceForzato) {
  a.Nuovo({{"FORZAIVA", "010"}, {"TRASPORTO", 10.0}});
  MemTable& t = a.testa();
  // The typed code is replaced at once by the forced one, so the tax is 10% of 10 and not 22%.
  t.SetValue("CODIVATRASP", "022");
  EXPECT_EQ(t.Value("CODIVATRASP").toString(), "010");
  EXPECT_DOUBLE_EQ(t.Value("ALIVATRASP").toDouble(), 10);
  EXPECT_DOUBLE_EQ(t.Value("IVATRASP").toDouble(), 1);
  EXPECT_DOUBLE_EQ(t.Value("TOTTRASPORTO").toDouble(), 11);
}

struct CasoRitenuta {
  const char* nome;
  double imponibile, percentuale, quota, importo;
  double suImportoAtteso, ritenutaAttesa;
};
void PrintTo(const CasoRitenuta& c, std::ostream* os) { *os << c.nome; }

class Ritenuta : public ::testing::TestWithParam<CasoRitenuta> {
 protected:
  Ambiente a{false};
};

TEST_P(Ritenuta, SullaQuotaDellImponibileOSullImportoScritto) {
  const CasoRitenuta& c = GetParam();
  // In alphabetical order, as the fields are typed in any order.
  a.Nuovo({{"CALCRITENUTASUIMPORTO", c.importo},
           {"IMPOPERCRIT", c.quota},
           {"PERCENTRITENUTA", c.percentuale},
           {"TOTIMPONIBILE", c.imponibile}});
  EXPECT_DOUBLE_EQ(a.testa().Value("CALCRITENUTASUIMPORTO").toDouble(), c.suImportoAtteso);
  EXPECT_DOUBLE_EQ(a.testa().Value("RITACC").toDouble(), c.ritenutaAttesa);
}

// Half of 1000 is 500, and 20% of it is 100. With a share of 0 the typed 300 stays the base and
// gives 60. 23% of 1234.57 is 283.9511, rounded to 283.95. With a percentage of 0 the share is not
// applied: the typed 7 stays and nothing is withheld.
INSTANTIATE_TEST_SUITE_P(
    Casi, Ritenuta,
    ::testing::Values(CasoRitenuta{"MetaDellImponibile", 1000, 20, 50, 0, 500, 100},
                      CasoRitenuta{"ImportoScritto", 1000, 20, 0, 300, 300, 60},
                      CasoRitenuta{"AlCentesimo", 1234.57, 23, 100, 0, 1234.57, 283.95},
                      CasoRitenuta{"SenzaPercentualeNulla", 1000, 0, 50, 7, 7, 0}));

TEST_F(DocumentoSuDatabase, CaricandoTrasportoERitenutaRestanoQuelliScritti) {
  // The stored amounts are deliberately not what the calculation gives, 2 against 2.2 and 1
  // against 100, so any recalculation during the load would show.
  a.Esegui(
      "insert into DOCT (PROGRESSIVO, TIPODOC, TRASPORTO, CODIVATRASP, ALIVATRASP, "
      "IVATRASP, TOTTRASPORTO, TOTIMPONIBILE, PERCENTRITENUTA, IMPOPERCRIT, RITACC) values "
      "(40, 'FAT', 10, '022', 20, 2, 12, 1000, 20, 50, 1)");
  ASSERT_TRUE(a.doc().CaricaDocumento(40));
  EXPECT_DOUBLE_EQ(a.testa().Value("IVATRASP").toDouble(), 2);
  EXPECT_DOUBLE_EQ(a.testa().Value("RITACC").toDouble(), 1);
  // The load must leave the Tag at 0, or later posts of this head would skip the totals.
  EXPECT_EQ(a.testa().Tag, 0);
  EXPECT_EQ(a.testa().Value("_MODIFICATO").toString(), "S");
}

}  // namespace
