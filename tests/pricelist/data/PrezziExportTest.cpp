// Export prices of a discount sheet, the rule that applies, rounding and small services.
#include <gtest/gtest.h>

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "pricelist/data/UDMPexoral.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::CampiExport;
using orv::RegolaSconto;
using orv::TDMPexoral;
using orv::test::CartellaListini;
using orv::test::EseguiSql;

// One rounding case: valore goes in with decimali places, and modo picks the direction. The cases
// below fix the letters: "v" goes to the nearest with halves away from zero, "d" goes down, "e"
// goes up, and "x" leaves the value as it was.
struct CasoRound {
  double valore;
  int decimali;
  const char* modo;
  double atteso;
};
// googletest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be shown as raw bytes.
void PrintTo(const CasoRound& c, std::ostream* os) {
  *os << c.valore << " " << c.decimali << " " << c.modo;
}
class Round : public ::testing::TestWithParam<CasoRound> {};

TEST_P(Round, ComeLaLibreria) {
  // RoundMioListini rounds its first argument in place, hence a copy of the read-only parameter.
  double v = GetParam().valore;
  orv::RoundMioListini(v, GetParam().decimali, GetParam().modo);
  EXPECT_DOUBLE_EQ(v, GetParam().atteso);
}

// Down and up follow the sign of the number, not its size: -1.231 scales to -123.1, "d" takes it
// to -124 and so to -1.24, while -1.239 with "e" rises from -123.9 to -123 and gives -1.23.
INSTANTIATE_TEST_SUITE_P(
    Listini, Round,
    ::testing::Values(CasoRound{2.5, 0, "v", 3}, CasoRound{-2.5, 0, "v", -3},
                      CasoRound{1.234, 2, "d", 1.23}, CasoRound{1.231, 2, "e", 1.24},
                      CasoRound{-1.231, 2, "d", -1.24}, CasoRound{-1.239, 2, "e", -1.23},
                      CasoRound{7.0000000004, 2, "e", 7},  // under 1e-7 once scaled: none
                      CasoRound{22.333333111, 5, "v", 22.33333}, CasoRound{1.23456, 2, "x", 1.23456}),
    [](const auto& info) { return "caso" + std::to_string(info.index); });

// Builds by hand the row that the price calculation reads. Each accumulated discount (SCACC,
// SCEACC) equals its first step, with steps two to five at zero, so the two ways of reading a
// discount agree. The last two arguments are the net prices already stored in the row.
QSqlRecord riga(double przPubblico, double scAcc, double sceAcc, double nettoBase = 0,
                double nettissimo = 0) {
  QSqlRecord r;
  auto aggiungi = [&r](const char* nome, double v) {
    // The field is typed Double even when the value is a plain 0, so the calculation meets the
    // same type in every column.
    QSqlField f(nome, QMetaType(QMetaType::Double));
    f.setValue(v);
    r.append(f);
  };
  aggiungi("PRZPUBBLICO", przPubblico);
  aggiungi("SC1", scAcc);
  for (const char* n : {"SC2", "SC3", "SC4", "SC5"}) aggiungi(n, 0);
  aggiungi("SCACC", scAcc);
  aggiungi("SCE1", sceAcc);
  for (const char* n : {"SCE2", "SCE3", "SCE4", "SCE5"}) aggiungi(n, 0);
  aggiungi("SCEACC", sceAcc);
  aggiungi("PRZNETTOBASE", nettoBase);
  aggiungi("PRZNETTISSIMO", nettissimo);
  return r;
}

// Inputs and expected results of one price calculation. scAcc and sceAcc are the row's own base
// and extra discounts. The regola fields are used only when conRegola is set, and substBase or
// substExtra at "S" makes the rule's discount take the place of the row's instead of adding to it.
struct CasoExport {
  const char* nome;
  double prezzo, scAcc, sceAcc;
  bool conRegola;
  const char* substBase;
  const char* substExtra;
  double regolaScAcc, regolaSceAcc, regolaRicAcc;
  // expected
  double baseLisAcc, nettoBase, nettissimo, vendita, ricarico;
};
void PrintTo(const CasoExport& c, std::ostream* os) { *os << c.nome; }
class Export : public ::testing::TestWithParam<CasoExport> {};

TEST_P(Export, CampiCalcolati) {
  const CasoExport& c = GetParam();
  // Left empty, the optional stands for a row to which no rule applies.
  std::optional<RegolaSconto> regola;
  if (c.conRegola) {
    RegolaSconto r;
    r.id = 7;
    r.idScheda = "S1";
    r.substBase = c.substBase;
    r.substExtra = c.substExtra;
    r.scAcc = c.regolaScAcc;
    // The first step repeats the accumulated discount, as riga() does for the row, so that S_SC[0]
    // can be checked against the same number.
    r.sc[0] = c.regolaScAcc;
    r.sceAcc = c.regolaSceAcc;
    r.ricAcc = c.regolaRicAcc;
    regola = r;
  }
  // The stored net prices 11 and 12 differ from each other and from every computed result, so a
  // case shows at once whether they were kept (no rule) or replaced (any rule).
  const CampiExport e = orv::CalcolaCampiExport(riga(c.prezzo, c.scAcc, c.sceAcc, 11, 12), regola);
  EXPECT_DOUBLE_EQ(e.S_BASELISACC, c.baseLisAcc);
  EXPECT_DOUBLE_EQ(e.PRZNETTOBASE, c.nettoBase);
  EXPECT_DOUBLE_EQ(e.PRZNETTISSIMO, c.nettissimo);
  EXPECT_DOUBLE_EQ(e.PREZZOVENDITA, c.vendita);
  EXPECT_DOUBLE_EQ(e.RICARICO, c.ricarico);
  EXPECT_DOUBLE_EQ(e.PRZPUBBLICO, c.prezzo);
  EXPECT_EQ(e.SCHEDA, c.conRegola ? "S1" : "");
  EXPECT_EQ(e.SUBST_BASE, c.conRegola ? c.substBase : "N");
  EXPECT_DOUBLE_EQ(e.S_SC[0], c.conRegola ? c.regolaScAcc : 0);
  // A rule that substitutes the base also blanks the row's base discount in the exported fields.
  // Otherwise the row's own step is still reported beside the rule's.
  EXPECT_DOUBLE_EQ(e.S_BASELIS[0], c.conRegola && QString(c.substBase) == "S" ? 0 : c.scAcc);
}

// Discounts are applied one after the other, not summed. In ScontiInCascataERicarico 100 less 20%
// is 80, less the rule's 10% is 72, less the row's extra 10% is 64.8, and the 25% markup gives 81.
// In ExtraSostituiti the row's 50% is dropped for the rule's 10%, so 100 becomes 90. In the last
// case 33.333333 less 33% is 22.33333311, cut to five decimals.
INSTANTIATE_TEST_SUITE_P(
    Listini, Export,
    ::testing::Values(
        // Without a rule the stored net prices stay and the selling price is the public one.
        CasoExport{"SenzaRegola", 100, 20, 10, false, "", "", 0, 0, 0, 20, 11, 12, 100, 0},
        CasoExport{"RegolaSostituisceLaBase", 100, 20, 0, true, "S", "N", 30, 0, 0, 0, 70, 70, 70, 0},
        CasoExport{"ScontiInCascataERicarico", 100, 20, 10, true, "N", "N", 10, 0, 25, 20, 72, 64.8,
                   81, 25},
        CasoExport{"ExtraSostituiti", 100, 0, 50, true, "N", "S", 0, 10, 0, 0, 100, 90, 90, 0},
        CasoExport{"ArrotondatoACinqueDecimali", 33.333333, 33, 0, true, "N", "N", 0, 0, 0, 33,
                   22.33333, 22.33333, 22.33333, 0}),
    [](const auto& info) { return std::string(info.param.nome); });

// --- the rule that applies ----------------------------------------------------------------

class SchedeSconto : public ::testing::Test {
 protected:
  // Starts from an empty table so that only the eight rules below compete.
  void SetUp() override {
    EseguiSql(db(), "delete from SCHEDESCONTO");
    struct R {
      const char* scheda;
      const char* listino;
      const char* sigla;
      const char* famsco;
      const char* famstat;
      const char* articolo;
      double scAcc;
    };
    // SCACC runs from 1 to 8 without repeats, so it also serves as the name of the rule: the tests
    // read it back to tell which one was chosen. Give a new rule a number of its own.
    for (const R& r : {R{"S1", "EDIL", "ABB", "", "", "", 1}, R{"S1", "EDIL", "ABB", "F1", "", "", 2},
                       R{"S1", "EDIL", "", "", "", "ABB123", 3}, R{"S1", "EDIL", "", "", "", "", 4},
                       R{"S1", "EDIL", "", "F9", "", "", 5}, R{"S1", "IDRO", "", "", "", "ABB777", 6},
                       R{"S1", "EDIL", "", "", "T1", "", 7}, R{"S1", "EDIL", "ABB", "F1", "T1", "", 8}})
      EseguiSql(db(),
                "insert into SCHEDESCONTO (ID, IDSCHEDA, LISTINO, SIGLA, FAMSCO, FAMSTAT, "
                "ARTICOLO, SCACC, SUBSTBASE, SUBSTEXTRA, RICACC) values (0, ?, ?, ?, ?, ?, ?, ?, "
                "'S', 'N', 10)",
                {r.scheda, r.listino, r.sigla, r.famsco, r.famstat, r.articolo, r.scAcc});
  }
  double regolaScelta(const char* listino, const char* sigla, const char* famsco,
                      const char* famstat, const char* articolo) {
    // The module answers with the ID of the rule, negative when none applies. The ID is turned
    // into the rule's SCACC, because the expectations are written in those numbers.
    const qint64 id = dm->SchedaSconti_Da_Applicare("S1", listino, sigla, famsco, famstat, articolo);
    if (id < 0) return -1;
    return orv::test::ValoreSql(db(), "select SCACC from SCHEDESCONTO where ID = ?", {id}).toDouble();
  }
  QSqlDatabase& db() { return dm->Connessione(); }
  // The folder must be declared before dm: dm is initialised from it, and members are destroyed in
  // reverse order, so the module is gone before its folder.
  CartellaListini cartella;
  std::unique_ptr<TDMPexoral> dm = cartella.avvia();
};

struct CasoRegola {
  const char* nome;
  const char* listino;
  const char* sigla;
  const char* famsco;
  const char* famstat;
  const char* articolo;
  double scelta;  // SCACC of the winning rule, -1 none
};
void PrintTo(const CasoRegola& c, std::ostream* os) { *os << c.nome; }
// Adds the parameter to the fixture through WithParamInterface, so SchedeSconto itself stays
// usable by plain TEST_F tests.
class Regola : public SchedeSconto, public ::testing::WithParamInterface<CasoRegola> {};

TEST_P(Regola, VinceLaPiuSpecifica) {
  const CasoRegola& c = GetParam();
  EXPECT_EQ(regolaScelta(c.listino, c.sigla, c.famsco, c.famstat, c.articolo), c.scelta);
}

// Several rules match most rows and the most specific must win. ABB, F1, ABB123 fits rules 1, 2, 3
// and 4, and the article's rule 3 is taken. With T1 added and another article, 8 beats 1, 2, 4 and
// 7. BTI with F2 is left with the list-wide rule 4. IDRO has a rule for ABB777 alone, so ABB123
// finds none there.
INSTANTIATE_TEST_SUITE_P(
    Listini, Regola,
    ::testing::Values(CasoRegola{"ArticoloPrimaDiTutto", "EDIL", "ABB", "F1", "", "ABB123", 3},
                      CasoRegola{"SiglaEFamigliaSopraLaSigla", "EDIL", "ABB", "F1", "", "ABB124", 2},
                      CasoRegola{"SiglaFamigliaEStatistica", "EDIL", "ABB", "F1", "T1", "ABB124", 8},
                      CasoRegola{"SoloSigla", "EDIL", "ABB", "F2", "", "ABB125", 1},
                      CasoRegola{"FamigliaDiversaNonCombacia", "EDIL", "BTI", "F2", "", "BTI1", 4},
                      CasoRegola{"SoloFamiglia", "EDIL", "BTI", "F9", "", "BTI1", 5},
                      CasoRegola{"AltroListinoNonSiApplica", "IDRO", "ABB", "F1", "", "ABB123", -1},
                      CasoRegola{"NessunaRegola", "TERMO", "ABB", "", "", "ABB1", -1}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(SchedeSconto, QExportApplicaLaSchedaScelta) {
  // The same row is calculated twice, before and after a sheet is chosen. The text fields added
  // below are what the rule is looked up by; they lead to rule 2 of SetUp.
  QSqlRecord r = riga(100, 20, 0);
  for (const auto& [nome, valore] : std::initializer_list<std::pair<const char*, const char*>>{
           {"SIGLA", "ABB"}, {"COD_FAMSCO", "F1"}, {"COD_FAMSTAT", ""}, {"SIGLACODICE", "ABB124"}}) {
    QSqlField f(nome, QMetaType(QMetaType::QString));
    f.setValue(QString(valore));
    r.append(f);
  }
  // Until the sheet and the list are set the module reports no calculated prices, and the selling
  // price stays the public one.
  EXPECT_FALSE(dm->QExportPrezziCalcolati());
  CampiExport e = dm->QExportCalcFields(r);
  EXPECT_EQ(e.SCHEDA, "");
  EXPECT_DOUBLE_EQ(e.PREZZOVENDITA, 100);
  dm->EsportaInBaseAScheda = "S1";
  dm->EsportaInBaseAListino = "EDIL";
  EXPECT_TRUE(dm->QExportPrezziCalcolati());
  e = dm->QExportCalcFields(r);
  EXPECT_EQ(e.SCHEDA, "S1");
  EXPECT_EQ(e.SUBST_BASE, "S");
  EXPECT_DOUBLE_EQ(e.S_BASELISACC, 0);
  EXPECT_DOUBLE_EQ(e.PRZNETTOBASE, 98);   // the rule's 2% alone
  // The 98 left after the discount plus the 10% RICACC that SetUp gives each rule: 98 x 1.10 =
  // 107.8.
  EXPECT_DOUBLE_EQ(e.PREZZOVENDITA, 107.8);
  EXPECT_DOUBLE_EQ(e.RICARICO, 10);
}

// --- small services -------------------------------------------------------------------------

struct CasoNome {
  const char* dato;
  const char* atteso;
};
void PrintTo(const CasoNome& c, std::ostream* os) { *os << c.dato; }
class NomeLogico : public ::testing::TestWithParam<CasoNome> {};

TEST_P(NomeLogico, IdentificativoDellaScheda) {
  // The cases hold UTF-8 bytes written as escapes, so they are decoded explicitly instead of
  // through an implicit conversion.
  EXPECT_EQ(TDMPexoral::Calc_Nome_Logico_Scheda_Sconto(QString::fromUtf8(GetParam().dato)),
            GetParam().atteso);
}

// Letters go to upper case, and blank, slash, dot, hyphen and backslash each become an underscore.
// The accented letters of the first case become plain ones, while in the last one nothing is left
// of what follows the S.
INSTANTIATE_TEST_SUITE_P(
    Listini, NomeLogico,
    ::testing::Values(CasoNome{"Citt\xc3\xa0 pi\xc3\xb9 2/B", "MenuItem_CITTA_PIU_2_B"},
                      CasoNome{"DEFAULT", "MenuItem_DEFAULT"},
                      CasoNome{"a.b-c\\d", "MenuItem_A_B_C_D"},
                      CasoNome{"Perch\xc3\xa9 s\xc3\xac!", "MenuItem_PERCHE_S"}),
    [](const auto& info) { return "caso" + std::to_string(info.index); });

// Differs from the logical name above: case and hyphen are kept, a blank becomes an underscore,
// and brackets, exclamation marks and accented letters are dropped without a replacement.
TEST(NomeCompValido, SoloCaratteriDaNomeDiComponente) {
  EXPECT_EQ(TDMPexoral::NomeCompValido("Listino Rossi-2 (nuovo)!"), "Listino_Rossi-2_nuovo");
  EXPECT_EQ(TDMPexoral::NomeCompValido(QString::fromUtf8("Citt\xc3\xa0")), "Citt");
}

}  // namespace
