// Markup schemes and sale prices on a copy of the current main database: the scheme chosen for
// an item among RICARICHI rows, and the eight prices from costs and markups.
#include <gtest/gtest.h>

#include "masterdata/prices/RegistraPrezzi.h"
#include "masterdata/prices/Ricarichi.h"
#include "platform/dataset/MemTable.h"
#include "tests/masterdata/SupportoAnagrafiche.h"

namespace {

using orv::array8prezzi;
using orv::MemTable;
using orv::Ricarichi;

// The points rank a rule for an item, and fewer is better: 1 is a full match, 300 no match at all.
struct CasoPunteggio {
  const char* nome;
  Ricarichi::Classificazione regola, articolo;
  int punti;
};

class Punteggi : public ::testing::TestWithParam<CasoPunteggio> {};

TEST_P(Punteggi, ComeLaTabella) {
  EXPECT_EQ(Ricarichi::Punteggio(GetParam().regola, GetParam().articolo), GetParam().punti);
}

// The five values are family, category, famsco, famstat and group, in the order used by every
// table here.
const Ricarichi::Classificazione kArt{"F", "C", "S", "T", "ABCD"};
// The group also counts when the rule holds just its beginning, and each letter in common takes
// one point off: with the other four equal "AB" gives 100 - 2 = 98, and alone "ABC" gives 200 - 3
// = 197. A star is no match, so a rule of stars stays at 300, and the comparison is case
// sensitive.
INSTANTIATE_TEST_SUITE_P(
    Ricarichi, Punteggi,
    ::testing::Values(CasoPunteggio{"Tutti", {"F", "C", "S", "T", "ABCD"}, kArt, 1},
                      CasoPunteggio{"QuattroEInizioGruppo", {"F", "C", "S", "T", "AB"}, kArt, 98},
                      CasoPunteggio{"Quattro", {"F", "C", "S", "T", "*"}, kArt, 100},
                      CasoPunteggio{"Tre", {"F", "C", "S", "*", "*"}, kArt, 101},
                      CasoPunteggio{"Due", {"F", "C", "*", "*", "*"}, kArt, 102},
                      CasoPunteggio{"Famiglia", {"F", "*", "*", "*", "*"}, kArt, 103},
                      CasoPunteggio{"FamscoFamstat", {"*", "*", "S", "T", "*"}, kArt, 104},
                      CasoPunteggio{"Famsco", {"*", "*", "S", "*", "*"}, kArt, 105},
                      CasoPunteggio{"Gruppo", {"*", "*", "*", "*", "ABCD"}, kArt, 106},
                      CasoPunteggio{"InizioGruppo", {"*", "*", "*", "*", "ABC"}, kArt, 197},
                      CasoPunteggio{"StellaNonEUguale", {"*", "*", "*", "*", "*"}, kArt, 300},
                      CasoPunteggio{"MaiuscoleContano", {"f", "*", "*", "*", "*"}, kArt, 300}),
    [](const auto& i) { return std::string(i.param.nome); });

// One RICARICHI row: id, customer, job, the five classification columns, cost range.
struct Regola {
  // A customer and a job of 0 mark a general scheme.
  qint64 id, cliente, cantiere;
  const char *famiglia, *categoria, *famsco, *famstat, *gruppo;
  // The default range covers the costs used here, so a rule is excluded by cost only where a case
  // narrows it.
  double da = 0, a = 10000000;
};

class SuRicarichi : public orv::test::SuDatabase {
 protected:
  void SetUp() override {
    // The pricing calls on dm rely on these services, so they are registered before anything else.
    orv::RegistraServiziPrezzi(dm);
    // The database is a copy with its own schemes: emptied, so that only the rows a test inserts
    // can compete.
    Esegui("delete from RICARICHI");
    // The item gets the same fields as the program's own memory table, then one row that is left
    // in editing for the tests to fill.
    articolo.CopiaStruttura(dm.TMemoArticolo());
    ASSERT_TRUE(articolo.Open());
    ASSERT_TRUE(articolo.Append());
    for (const char* c : {"FAMART", "CATART", "FAMSCO", "FAMSTAT", "GRUPPOMERC"})
      articolo.SetValue(c, "X");
    // Costs are divided by PRZQTA; with 1 they are already per piece.
    articolo.SetValue("PRZQTA", 1);
  }
  // The same markup goes into all eight levels, so a test can expect one price for all of them.
  // The values must follow the column order of the statement.
  void regola(const Regola& r, const char* partida = "L", double ric = 0,
              const char* eccede = "S", double ricmin = 0) {
    Esegui("insert into RICARICHI (ID, CLIENTE, CANTIERE, FAMIGLIA, CATEGORIA, FAMSCO, FAMSTAT, "
           "GRUPPOMERC, PARTIDA, RIC1, RIC2, RIC3, RIC4, RIC5, RIC6, RIC7, RIC8, IMPORTODA, "
           "IMPORTOA, CANEXCEED, RICMIN) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
           "?, ?, ?, ?, ?)",
           {r.id, r.cliente, r.cantiere, r.famiglia, r.categoria, r.famsco, r.famstat, r.gruppo,
            partida, ric, ric, ric, ric, ric, ric, ric, ric, r.da, r.a, eccede, ricmin});
  }
  // The three costs refer to qta pieces together: 100 with qta 10 is 10 per piece.
  void costi(double lordo, double netto, double nettissimo, int qta = 1) {
    articolo.SetValue("COSTOLORDO", lordo);
    articolo.SetValue("COSTONETTO", netto);
    articolo.SetValue("COSTONETTISSIMO", nettissimo);
    articolo.SetValue("PRZQTA", qta);
  }
  MemTable articolo;
};

// The rules are inserted in the listed order, and atteso is the ID of the chosen one, or 0 for
// none.
struct CasoScheda {
  const char* nome;
  QList<Regola> regole;
  Ricarichi::Classificazione articolo;
  double costo;
  qint64 cliente, cantiere, atteso;
};

class SceltaScheda : public SuRicarichi, public ::testing::WithParamInterface<CasoScheda> {};

TEST_P(SceltaScheda, ScegliLaRegolaAttesa) {
  const CasoScheda& c = GetParam();
  for (const Regola& r : c.regole) regola(r);
  // The names follow the order of Classificazione, since the values are taken from it by index.
  const char* campi[] = {"FAMART", "CATART", "FAMSCO", "FAMSTAT", "GRUPPOMERC"};
  for (int k = 0; k < 5; ++k) articolo.SetValue(campi[k], c.articolo[k]);
  // Ten times the cost for ten pieces, so the unit cost is still the one of the case: 50 / 10 = 5.
  costi(c.costo * 10, c.costo * 10, c.costo * 10, 10);
  EXPECT_EQ(dm.GetSchedaRicarichi(c.cliente, c.cantiere, articolo), c.atteso);
}

const Ricarichi::Classificazione kItem{"FAM", "CAT", "SCO", "STA", "ABCD"};
// The lowest score wins: a family match, 103, beats famsco with famstat, 104. A rule of stars
// scores 300 but is still eligible, whereas a value that differs from the item's, such as ALTRA,
// rules the row out and gives 0. On equal scores the lower ID is taken, 13 here, although 14 was
// inserted first. A customer's own scheme comes before the general ones whatever the score, so 11
// with its stars beats the exact 12.
INSTANTIATE_TEST_SUITE_P(
    Ricarichi, SceltaScheda,
    ::testing::Values(
        CasoScheda{"FamigliaBatteFamscoFamstat",
                   {{11, 0, 0, "*", "*", "SCO", "STA", "*"}, {12, 0, 0, "FAM", "*", "*", "*", "*"}},
                   kItem, 5, 0, 0, 12},
        CasoScheda{"EsattaBatteGenerale",
                   {{11, 0, 0, "*", "*", "*", "*", "*"},
                    {12, 0, 0, "FAM", "CAT", "SCO", "STA", "ABCD"}},
                   kItem, 5, 0, 0, 12},
        CasoScheda{"UnaSolaSenzaPunteggio", {{11, 0, 0, "*", "*", "*", "*", "*"}}, kItem, 5, 0, 0,
                   11},
        CasoScheda{"GruppoPiuCortoEscluso",
                   {{11, 0, 0, "*", "*", "*", "*", "AB"}, {12, 0, 0, "*", "*", "*", "*", "ABCDEF"}},
                   kItem, 5, 0, 0, 12},
        CasoScheda{"FuoriIntervallo",
                   {{11, 0, 0, "FAM", "*", "*", "*", "*", 10, 20},
                    {12, 0, 0, "*", "*", "*", "*", "*"}},
                   kItem, 5, 0, 0, 12},
        CasoScheda{"ParitaAllaPrimaLetta",
                   {{14, 0, 0, "FAM", "*", "*", "*", "*"}, {13, 0, 0, "FAM", "*", "*", "*", "*"}},
                   kItem, 5, 0, 0, 13},
        CasoScheda{"NessunaRegola", {{11, 0, 0, "ALTRA", "*", "*", "*", "*"}}, kItem, 5, 0, 0, 0},
        // General prices: a customer's scheme never competes.
        CasoScheda{"PrezziGeneraliSoloSchemiGenerali",
                   {{11, 7, 0, "FAM", "CAT", "SCO", "STA", "ABCD"},
                    {12, 0, 0, "*", "*", "*", "*", "*"}},
                   kItem, 5, 0, 0, 12},
        CasoScheda{"IlClienteHaIlSuo",
                   {{11, 7, 0, "*", "*", "*", "*", "*"},
                    {12, 0, 0, "FAM", "CAT", "SCO", "STA", "ABCD"}},
                   kItem, 5, 7, 0, 11},
        // The job's scheme excludes the cost: the search falls back to the general schemes,
        // never to another customer's or job's.
        CasoScheda{"RicercaDelCantiereRicadeSuiGenerali",
                   {{11, 0, 3, "*", "*", "*", "*", "*", 100, 200},
                    {12, 8, 0, "FAM", "CAT", "SCO", "STA", "ABCD"},
                    {13, 0, 4, "FAM", "CAT", "SCO", "STA", "ABCD"},
                    {14, 0, 0, "*", "*", "*", "*", "*"}},
                   kItem, 5, 0, 3, 14}),
    [](const auto& i) { return std::string(i.param.nome); });

// One pricing with the item's own markups (or a scheme): costs for `qta` pieces, base letter,
// markup, exceed flag, minimum markup; the expected price and markup of every level.
struct CasoPrezzo {
  const char* nome;
  double lordo, netto, nettissimo;
  int qta;
  const char* partida;
  double ricarico;
  const char* eccede;
  double ricmin;
  int decimali;
  double prezzo;
};

class Prezzi : public SuRicarichi, public ::testing::WithParamInterface<CasoPrezzo> {};

// The third argument false prices the item from its own PARTIDA, RICARICO, ECCEDILIS and RICMIN
// instead of a scheme. The results are checked twice, in the array and in the PV fields, because
// this call must fill both.
TEST_P(Prezzi, PropriRicarichi) {
  const CasoPrezzo& c = GetParam();
  costi(c.lordo, c.netto, c.nettissimo, c.qta);
  articolo.SetValue("PARTIDA", c.partida);
  articolo.SetValue("ECCEDILIS", c.eccede);
  articolo.SetValue("RICMIN", c.ricmin);
  for (int i = 1; i <= 8; ++i) articolo.SetValue(QStringLiteral("RICARICO%1").arg(i), c.ricarico);
  array8prezzi prezzi{};
  dm.RiCalcolaPrezzo(articolo, 0, 0, false, false, prezzi, 0, 0, c.decimali);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(prezzi[i], c.prezzo, 1e-9) << i;
    EXPECT_NEAR(articolo.Value(QStringLiteral("PV%1").arg(i + 1)).toDouble(), c.prezzo, 1e-9);
    // The markup stays as entered even when it did not decide the price: 80 is kept where the cap
    // gave 100, and 5 where the minimum of 10 was applied.
    EXPECT_DOUBLE_EQ(articolo.Value(QStringLiteral("RICARICO%1").arg(i + 1)).toDouble(),
                     c.ricarico);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ricarichi, Prezzi,
    ::testing::Values(
        // Net cost 40 % below list: 80 % passes the list price, capped; 50 % stays.
        CasoPrezzo{"OltreListinoLimitato", 100, 60, 60, 1, "N", 80, "N", 0, 5, 100},
        CasoPrezzo{"SottoListinoResta", 100, 60, 60, 1, "N", 50, "N", 0, 5, 90},
        CasoPrezzo{"MinimoConEccede", 100, 60, 60, 1, "I", 5, "S", 10, 5, 66},
        CasoPrezzo{"MinimoMaiSenzaEccede", 100, 60, 60, 1, "I", 5, "N", 10, 5, 63},
        CasoPrezzo{"Codice2030SulNetto", 100, 60, 50, 1, "L", 2030, "S", 0, 5, 78},
        CasoPrezzo{"Codice1000IlLordoPerPezzo", 100, 60, 50, 10, "N", 1000, "S", 0, 5, 10},
        CasoPrezzo{"Codice3000IlNettissimo", 100, 60, 50, 1, "L", 3000, "S", 0, 5, 50},
        // The list cap per unit is rounded up to 3 decimals: 10 / 3 gives 3.334.
        CasoPrezzo{"TettoArrotondatoPerEccesso", 10, 10, 10, 3, "L", 50, "N", 0, 5, 3.334},
        CasoPrezzo{"Decimali", 10, 10, 10, 3, "L", 10, "S", 0, 2, 3.67}),
    [](const auto& i) { return std::string(i.param.nome); });

// A locked price of 8 works backwards: on the net cost, 10, it is a markup of (8 - 10) / 10 = -20
// %. It prevails over the forced scheme 99, which has no row, and the item is written even though
// the fifth argument is true.
TEST_F(SuRicarichi, PrezzoBloccatoRicavaIRicarichi) {
  costi(12, 10, 9);
  articolo.SetValue("PARTIDA", "N");
  array8prezzi prezzi{1, 2, 3, 4, 5, 6, 7, 8};
  dm.RiCalcolaPrezzo(articolo, 0, 0, true, true, prezzi, 99, 8, 5);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_DOUBLE_EQ(articolo.Value(QStringLiteral("PV%1").arg(i)).toDouble(), 8);
    EXPECT_DOUBLE_EQ(articolo.Value(QStringLiteral("RICARICO%1").arg(i)).toDouble(), -20);
  }
  EXPECT_EQ(prezzi, (array8prezzi{1, 2, 3, 4, 5, 6, 7, 8}));  // left as given
}

// Forcing a scheme restricts the call to the items that would choose it. This item chooses 11, so
// with 12 nothing changes: the 1.5 put in PV1 is still there, RICARICO1 is null and the array is
// all zeros.
TEST_F(SuRicarichi, SchemaForzatoDiversoLasciaLArticolo) {
  regola({11, 0, 0, "*", "*", "*", "*", "*"}, "L", 50);
  costi(10, 10, 10);
  articolo.SetValue("PV1", 1.5);
  array8prezzi prezzi{};
  dm.RiCalcolaPrezzo(articolo, 0, 0, true, false, prezzi, 12, 0, 5);
  EXPECT_DOUBLE_EQ(articolo.Value("PV1").toDouble(), 1.5);
  EXPECT_TRUE(articolo.Value("RICARICO1").isNull());
  EXPECT_EQ(prezzi, array8prezzi{});
  // The item's own scheme forced: priced.
  dm.RiCalcolaPrezzo(articolo, 0, 0, true, false, prezzi, 11, 0, 5);
  EXPECT_DOUBLE_EQ(articolo.Value("PV1").toDouble(), 15);
  // Pricing by scheme also copies the scheme's base and exceed flag into the item, here L and S,
  // with 10 x 1.50 = 15 as the price.
  EXPECT_EQ(articolo.Value("PARTIDA").toString(), "L");
  EXPECT_EQ(articolo.Value("ECCEDILIS").toString(), "S");
}

// RICARICHI is empty after SetUp, so no scheme can be found. The item's own base N and markup 40
// are not used as a fallback: they are reset, and every level gets the list price.
TEST_F(SuRicarichi, SenzaSchemaPrezzoDiListino) {
  // 20 / 3 at 5 decimals is above the list price: capped at it, rounded up to 3 decimals.
  costi(20, 8, 7, 3);
  articolo.SetValue("PARTIDA", "N");
  articolo.SetValue("RICARICO1", 40);
  array8prezzi prezzi{};
  dm.RiCalcolaPrezzo(articolo, 0, 0, true, false, prezzi, 0, 0, 5);
  for (int i = 1; i <= 8; ++i) {
    EXPECT_DOUBLE_EQ(articolo.Value(QStringLiteral("PV%1").arg(i)).toDouble(), 6.667);
    EXPECT_DOUBLE_EQ(articolo.Value(QStringLiteral("RICARICO%1").arg(i)).toDouble(), 0);
  }
  EXPECT_EQ(articolo.Value("PARTIDA").toString(), "");
  EXPECT_EQ(articolo.Value("ECCEDILIS").toString(), "");
  EXPECT_DOUBLE_EQ(articolo.Value("RICMIN").toDouble(), 0);
}

// With the fifth argument true and no locked price, the result goes only to the array: 50 x 2 =
// 100 on the lowest cost. The item's fields must stay null, so a caller can ask for prices without
// altering the row.
TEST_F(SuRicarichi, SoloOttieniPrezziNonScrive) {
  regola({11, 0, 0, "*", "*", "*", "*", "*"}, "I", 100, "S");
  costi(100, 60, 50);
  array8prezzi prezzi{};
  dm.RiCalcolaPrezzo(articolo, 0, 0, true, true, prezzi, 0, 0, 5);
  EXPECT_DOUBLE_EQ(prezzi[7], 100);
  EXPECT_TRUE(articolo.Value("PV1").isNull());
  EXPECT_TRUE(articolo.Value("PARTIDA").isNull());
}

// The two calls treat the missing columns differently: pricing throws ErroreDati, while the choice
// of the scheme absorbs the error and returns 0, the same answer as when no rule fits.
TEST_F(SuRicarichi, CampoMancanteSegnalato) {
  MemTable povero;
  povero.AggiungiCampo("COSTOLORDO", orv::TipoDato::Reale);
  ASSERT_TRUE(povero.Open());
  ASSERT_TRUE(povero.Append());
  array8prezzi prezzi{};
  EXPECT_THROW(dm.RiCalcolaPrezzo(povero, 0, 0, false, false, prezzi, 0, 0, 5), orv::ErroreDati);
  EXPECT_EQ(dm.GetSchedaRicarichi(0, 0, povero), 0) << "a failed choice counts as no scheme";
}

}  // namespace
