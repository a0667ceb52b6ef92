// An item put into a document's rows by its id: the price by the head's list, the row kind
// by the item's group, the translated description, the quantity added to a row of the item.
#include "masterdata/services/InserimentoArticolo.h"

#include "platform/dataset/MemTable.h"
#include "tests/masterdata/SupportoAnagrafiche.h"

namespace {

using orv::MemTable;
using orv::TipoDato;

// Fixture with the document's head and rows as in-memory tables, while the items come from the
// test database. Each test starts with one head record, no rows and item 41 stored.
class InserimentoSuDb : public orv::test::SuDatabase {
 protected:
  void SetUp() override {
    for (const char* c : {"LISTINO", "FORZAIVA", "MOVMAG", "TIPODOC", "TIPODOC_FLAG",
                          "MAGAZZINO_DEST", "NAZIONE1", "NAZIONE2"})
      testa.AggiungiCampo(c, TipoDato::Testo, 30);
    testa.AggiungiCampo("PROGRESSIVO", TipoDato::Intero64);
    testa.AggiungiCampo("AGE", TipoDato::Intero64);
    testa.AggiungiCampo("PROVVBASE", TipoDato::Reale);
    ASSERT_TRUE(testa.Open());
    testa.Append();
    testa.SetValue("PROGRESSIVO", 900);
    testa.SetValue("TIPODOC", "FAT");
    testa.SetValue("TIPODOC_FLAG", "VEN");
    testa.SetValue("PROVVBASE", 10.0);
    testa.SetValue("MAGAZZINO_DEST", "PRI");
    ASSERT_TRUE(testa.Post());
    for (const char* c : {"TIPORIGA", "CODCOMPOSTO", "DESCRIZIONE", "UM", "CODIVAART",
                          "CALCOLALO", "STAMPALO", "NASCONDIPREZZI", "PRZFISSO", "MOVMAG", "ODC",
                          "OAF", "CONTABILITA", "MAG", "LTIPODOC"})
      righe.AggiungiCampo(c, TipoDato::Testo, 250);
    for (const char* c : {"PROGRESSIVO", "RIFTESTA", "RIGAPADRE", "ARTICOLO", "PROVENIENZA",
                          "AGE"})
      righe.AggiungiCampo(c, TipoDato::Intero64);
    for (const char* c : {"QTA", "PREZZO", "SCONTO1", "SCONTO2", "SCONTO3", "PREZZONETTO",
                          "TOTPARZ", "COSTONETTOUNIT", "TOTCOSTO", "PROVV", "IMPORTOPROVV"})
      righe.AggiungiCampo(c, TipoDato::Reale);
    ASSERT_TRUE(righe.Open());
    // The figures of item 41 are chosen to agree: PRZQTA 2 turns the gross cost 200 into 100 a
    // piece and the net 136.8 into 68.4, and 100 less 10%, 5% and 20% is again 68.4.
    Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, DESCRIZIONE, UM, "
           "GRUPPOMERC, COSTOLORDO, SCONTOF1, SCONTOF2, SCONTOE1, COSTONETTISSIMO, PRZQTA, "
           "PV1, PV3, CATIVA, CONTAB_VEND) values (41, 'F', 'C', 'A41', 'Tubo', 'MT', "
           "'SPESE.X', 200, 10, 5, 20, 136.8, 2, 30, 12.3456789, '022', 'RICAVI')");
  }
  // Fixes the two flags no test varies. With autopost the new row is posted at once; edita asks
  // for the quantity to be added to an existing row of the item instead of a new row.
  void Inserisci(qint64 articolo, double qta = 3, bool autopost = true, bool edita = false) {
    dm.InseArticoloPerCodice(articolo, testa, righe, qta, false, true, autopost, edita);
  }
  MemTable testa, righe;
};

TEST_F(InserimentoSuDb, ListinoTreDaPV3SenzaSconti) {
  // The list is set on the head before the insertion, because the price is chosen from the head's
  // current record.
  testa.Edit();
  testa.SetValue("LISTINO", "3");
  testa.Post();
  Inserisci(41);
  ASSERT_EQ(righe.RecordCount(), 1);
  // PV3 is rounded to five decimals, 12.3456789 to 12.34568. The row total is 3 x 12.34568 =
  // 37.03704, stored as 37.04, and the 10% commission of the head on it gives 3.704, stored as
  // 3.7.
  EXPECT_DOUBLE_EQ(righe.Value("PREZZO").toDouble(), 12.34568);
  EXPECT_DOUBLE_EQ(righe.Value("PREZZONETTO").toDouble(), 12.34568);
  EXPECT_DOUBLE_EQ(righe.Value("SCONTO1").toDouble(), 0);
  EXPECT_DOUBLE_EQ(righe.Value("TOTPARZ").toDouble(), 37.04);
  EXPECT_DOUBLE_EQ(righe.Value("COSTONETTOUNIT").toDouble(), 68.4);
  EXPECT_EQ(righe.Value("TIPORIGA").toString(), "P");
  EXPECT_EQ(righe.Value("CONTABILITA").toString(), "RICAVI");
  EXPECT_EQ(righe.Value("CODIVAART").toString(), "022");
  EXPECT_EQ(righe.Value("RIFTESTA").toLongLong(), 900);
  EXPECT_DOUBLE_EQ(righe.Value("IMPORTOPROVV").toDouble(), 3.7);
}

// LISTINO is left unset, so the price is the gross cost per piece, 200 / 2 = 100, and the supplier
// discounts go into the row.
TEST_F(InserimentoSuDb, SenzaListinoAlCostoConScontiComposti) {
  Inserisci(41);
  const double prezzo = righe.Value("PREZZO").toDouble();
  EXPECT_DOUBLE_EQ(prezzo, 100);
  // SCONTOF1 and SCONTOF2 are merged by compounding, not by adding: 1 - 0.90 x 0.95 = 14.5%, not
  // 15%. SCONTOE1 stays apart as the second discount, and the two together must lead to the net
  // price.
  EXPECT_NEAR(righe.Value("SCONTO1").toDouble(), 14.5, 1e-9);
  EXPECT_NEAR(righe.Value("SCONTO2").toDouble(), 20, 1e-9);
  EXPECT_NEAR(prezzo * (1 - righe.Value("SCONTO1").toDouble() / 100) *
                  (1 - righe.Value("SCONTO2").toDouble() / 100),
              righe.Value("PREZZONETTO").toDouble(), 1e-9);
}

TEST_F(InserimentoSuDb, NazioneMinuscolaConSpazioTrovaLaTraduzione) {
  Esegui("insert into TRADUZIONI (PROGRESSIVO, ARTICOLO, PAESE, TRADUZIONE) "
         "values (0, 41, 'UK', 'Pipe')");
  testa.Edit();
  // The country is matched after trimming and upper-casing, so "uk " finds the translation stored
  // under UK and replaces the item's own description, Tubo.
  testa.SetValue("NAZIONE2", "uk ");
  testa.Post();
  Inserisci(41);
  EXPECT_EQ(righe.Value("DESCRIZIONE").toString(), "Pipe");
}

TEST_F(InserimentoSuDb, PrzQtaZeroContaUnPezzoELaRigaSiRegistra) {
  Esegui("insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, COSTOLORDO, "
         "COSTONETTISSIMO, PRZQTA) values (42, 'F', 'C', 'A42', 8, 6, 0)");
  // A PRZQTA of 0 is treated as 1 instead of being divided by: the price stays 8, the unit cost 6,
  // and two pieces cost 12. The browse state shows that the row was posted.
  Inserisci(42, 2);
  ASSERT_EQ(righe.RecordCount(), 1);
  EXPECT_EQ(righe.State(), orv::StatoDataSet::Consultazione);
  EXPECT_DOUBLE_EQ(righe.Value("PREZZO").toDouble(), 8);
  EXPECT_DOUBLE_EQ(righe.Value("COSTONETTOUNIT").toDouble(), 6);
  EXPECT_DOUBLE_EQ(righe.Value("TOTCOSTO").toDouble(), 12);
}

TEST_F(InserimentoSuDb, SoloLaPrimaRigaDelloStessoArticoloCresce) {
  Inserisci(41, 1);
  Inserisci(41, 2);
  // Without edita the second call adds a second row for the same item. With it the first matching
  // row grows from 1 to 6 and its total is computed again, while the row of 2 is untouched.
  Inserisci(41, 5, true, true);
  ASSERT_EQ(righe.RecordCount(), 2);
  righe.First();
  EXPECT_DOUBLE_EQ(righe.Value("QTA").toDouble(), 6);
  EXPECT_DOUBLE_EQ(righe.Value("TOTPARZ").toDouble(), 6 * righe.Value("PREZZONETTO").toDouble());
  righe.Next();
  EXPECT_DOUBLE_EQ(righe.Value("QTA").toDouble(), 2);
}

TEST_F(InserimentoSuDb, ArticoloInesistenteNonCambiaNulla) {
  // Both an unknown id and 0 must stop before a row is appended; otherwise the table would be left
  // in an insert state, which the last check would catch.
  Inserisci(4242);
  Inserisci(0);
  EXPECT_EQ(righe.RecordCount(), 0);
  EXPECT_EQ(righe.State(), orv::StatoDataSet::Consultazione);
}

struct CasoGruppo {
  const char* nome;
  const char* gruppo;
  const char* tipo;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure, instead of the bytes of the struct.
void PrintTo(const CasoGruppo& c, std::ostream* os) { *os << c.nome; }
class TipoRiga : public ::testing::TestWithParam<CasoGruppo> {};

// The part before the point decides on its own: SPESE.X gives P, whereas OPERAI/TECNICI after the
// point counts for nothing and the row falls back to A, as it does for an empty group.
TEST_P(TipoRiga, DalGruppoPrimaDelPunto) {
  EXPECT_EQ(orv::TipoRigaDaGruppo(GetParam().gruppo), GetParam().tipo);
}

// The names become part of the test names, so they must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Casi, TipoRiga,
    ::testing::Values(CasoGruppo{"spese_sottogruppo", "SPESE.X", "P"},
                      CasoGruppo{"varie", "VARIE", "G"},
                      CasoGruppo{"automezzi", "AUTOMEZZI.FURGONI", "U"},
                      CasoGruppo{"operai", "SQUADRA OPERAI/TECNICI.A", "O"},
                      CasoGruppo{"operai_dopo_il_punto", "ALTRO.OPERAI/TECNICI", "A"},
                      CasoGruppo{"vuoto", "", "A"}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
