/*
 * Checks the rounding, percentage, discount and mark-up functions with tables of named cases. Each
 * table joins a struct of inputs and expected value, a fixture parameterised on it, one test body
 * and a list of cases whose names become the test names. RoundMio changes its argument in place,
 * so its tests work on a copy, while the other functions return their result. Rounded results are
 * compared for exact equality; a tolerance appears only for composed discounts, which stay
 * unrounded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>

#include "core/util/Arrotondamenti.h"

using namespace orv;

namespace {

struct CasoRound {
  // Becomes the end of the test's name, so it must be unique in its table and hold only letters,
  // digits and underscores, as GoogleTest requires.
  const char* nome;
  // The literal is stored as the nearest double: 1.005 is held slightly below that amount and 1.01
  // is still expected, so multiplying by 100, adding a half and truncating would fail here.
  double valore;
  // A negative count acts as zero: 2.5 at -2 decimals is expected to give 3.
  int decimali;
  // E goes towards plus infinity (-2.3 gives -2), D towards minus infinity (-2.3 gives -3), and V
  // to the nearest with halves away from zero (-2.5 gives -3). Other texts act as V: 2.3 with "EE"
  // gives 2, where E would give 3.
  const char* modo;
  double atteso;
};
// GoogleTest finds this overload through the namespace of the struct, so the two must stay
// together; without it a failure would show the struct's raw bytes.
void PrintTo(const CasoRound& c, std::ostream* os) { *os << c.nome; }
std::string nomeRound(const testing::TestParamInfo<CasoRound>& i) { return i.param.nome; }

class RoundMioCasi : public testing::TestWithParam<CasoRound> {};

// Exact equality on purpose: the rounded value is the data every subsystem compares.
TEST_P(RoundMioCasi, ValoreEsatto) {
  const CasoRound& c = GetParam();
  double v = c.valore;
  RoundMio(v, c.decimali, QString::fromUtf8(c.modo));
  // Seventeen significant digits tell any two doubles apart, so a difference in the last bit can
  // be read in the message.
  EXPECT_EQ(v, c.atteso) << std::setprecision(17) << v;
}

// The V cases fit a rounding to two further decimals first: at 0 decimals 2.495 passes through
// 2.50 to 3, and 2.4949 through 2.49 to 2. D follows the same path, so 2.996 carries to 3 and
// 2.994 stays at 2. E forgives an excess of 0.000004 but not of 0.00001. When the value multiplied
// by its power of ten passes 1e18 it must come back untouched, as 123456.789 does at 14 decimals.
INSTANTIATE_TEST_SUITE_P(
    Casi, RoundMioCasi,
    testing::Values(
        CasoRound{"V_2_345", 2.345, 2, "V", 2.35},
        CasoRound{"V_12_3449", 12.3449, 2, "V", 12.34},
        CasoRound{"V_1234567_125", 1234567.125, 2, "V", 1234567.13},
        CasoRound{"V_1_005_sotto_in_binario", 1.005, 2, "V", 1.01},
        CasoRound{"V_2_4949_a_zero", 2.4949, 0, "V", 2.0},
        CasoRound{"V_2_495_a_zero", 2.495, 0, "V", 3.0},
        CasoRound{"V_minuscolo_con_blank", 2.345, 2, " v ", 2.35},
        CasoRound{"D_2_994", 2.994, 0, "D", 2.0},
        CasoRound{"D_2_996_riporto", 2.996, 0, "D", 3.0},
        CasoRound{"D_12_3499", 12.3499, 2, "D", 12.34},
        CasoRound{"D_19_995", 19.995, 2, "D", 19.99},
        CasoRound{"d_minuscolo", 12.3499, 2, "d", 12.34},
        CasoRound{"E_2_000004_tollerato", 2.000004, 0, "E", 2.0},
        CasoRound{"E_2_00001", 2.00001, 0, "E", 3.0},
        CasoRound{"e_12_3451", 12.3451, 2, "e", 12.35},
        CasoRound{"E_7_intero", 7.0, 3, "E", 7.0},
        CasoRound{"E_negativo_verso_piu", -2.3, 0, "E", -2.0},
        CasoRound{"D_negativo_verso_meno", -2.3, 0, "D", -3.0},
        CasoRound{"V_negativo_simmetrico", -2.5, 0, "V", -3.0},
        CasoRound{"V_negativo_1_005", -1.005, 2, "V", -1.01},
        CasoRound{"modo_x_come_V", 2.5, 0, "x", 3.0},
        CasoRound{"modo_vuoto_come_V", 2.345, 2, "", 2.35},
        CasoRound{"modo_doppio_come_V", 2.3, 0, "EE", 2.0},
        CasoRound{"zero_V", 0.0, 2, "V", 0.0},
        CasoRound{"zero_E", 0.0, 2, "E", 0.0},
        CasoRound{"zero_D", 0.0, 2, "D", 0.0},
        CasoRound{"cinque_decimali", 0.123456, 5, "V", 0.12346},
        CasoRound{"piccolo_sotto_mezzo", 0.004, 2, "V", 0.0},
        CasoRound{"piccolo_mezzo", 0.005, 2, "V", 0.01},
        CasoRound{"piccolissimo_E", 1e-9, 2, "E", 0.0},
        CasoRound{"decimali_negativi_come_zero", 2.5, -2, "V", 3.0},
        CasoRound{"oltre_1e18_invariato", 1.5e18, 0, "V", 1.5e18},
        CasoRound{"scalato_oltre_1e18_invariato", 123456.789, 14, "V", 123456.789},
        CasoRound{"grande_sotto_1e18", 999999999999.994, 2, "V", 999999999999.99}),
    nomeRound);

// Amounts already at their decimals must come back unchanged in every mode, although most of
// them scale to a double just off the whole number (0.29 * 100 is 28.999999999999996).
TEST(RoundMio, ImportiGiaArrotondatiInvariati) {
  for (const char* modo : {"V", "E", "D"}) {
    for (int decimali : {2, 3}) {
      const double passo = decimali == 2 ? 100.0 : 1000.0;
      int diversi = 0;
      for (int k = -20000; k <= 200000; ++k) {
        // Dividing two exact whole numbers gives the double nearest to the amount, the same one
        // the literal would give: 29 / 100.0 is 0.29. Multiplying by 0.01 could land on a
        // neighbour and report false differences.
        const double x = k / passo;
        double v = x;
        RoundMio(v, decimali, modo);
        // The counter grows at each difference, but only the first three are printed, so a broken
        // mode does not flood the log with up to 220001 messages.
        if (v != x && ++diversi <= 3)
          ADD_FAILURE() << modo << " " << decimali << ": " << std::setprecision(17) << x
                        << " -> " << v;
      }
      EXPECT_EQ(diversi, 0) << modo << " " << decimali;
    }
  }
}

TEST(RoundMio, NonFinitiInvariati) {
  double inf = std::numeric_limits<double>::infinity();
  RoundMio(inf, 2, "V");
  EXPECT_TRUE(std::isinf(inf));
  double nan = std::numeric_limits<double>::quiet_NaN();
  RoundMio(nan, 2, "V");
  // NaN is not equal even to itself, so an equality check would fail on a correct result.
  EXPECT_TRUE(std::isnan(nan));
}

struct CasoFigura {
  const char* nome;
  // A plain function pointer, so the lambdas in the table cannot capture and must return exactly
  // double; that is why the MinIntero case casts its result.
  double (*calcola)();
  double atteso;
};
void PrintTo(const CasoFigura& c, std::ostream* os) { *os << c.nome; }
std::string nomeFigura(const testing::TestParamInfo<CasoFigura>& i) { return i.param.nome; }

class Figure : public testing::TestWithParam<CasoFigura> {};

TEST_P(Figure, Risultato) { EXPECT_EQ(GetParam().calcola(), GetParam().atteso); }

// A total of zero or less, or a quotient that overflows, counts as 100 percent, while a change
// from zero or a mark-up on zero cost counts as 0. Discounts apply one after the other: 100 less
// 50 percent is 50, less 10 percent is 45. A negative discount raises the price. 3 times 1.115 is
// 3.345, hence 3.35 with V and 3.34 with D.
INSTANTIATE_TEST_SUITE_P(
    Casi, Figure,
    testing::Values(
        CasoFigura{"Percentuale_totale_zero", [] { return CalcolaPercentuale(5, 0); }, 100},
        CasoFigura{"Percentuale_totale_negativo", [] { return CalcolaPercentuale(5, -3); }, 100},
        CasoFigura{"Percentuale_un_terzo", [] { return CalcolaPercentuale(1, 3); }, 33.33},
        CasoFigura{"Percentuale_overflow", [] { return CalcolaPercentuale(1e308, 1e-10); }, 100},
        CasoFigura{"Variazione_80_100", [] { return VariazionePercentuale(80, 100); }, 25},
        CasoFigura{"Variazione_uguali", [] { return VariazionePercentuale(100, 100); }, 0},
        CasoFigura{"Variazione_da_zero", [] { return VariazionePercentuale(0, 50); }, 0},
        CasoFigura{"Variazione_calo", [] { return VariazionePercentuale(200, 150); }, -25},
        CasoFigura{"Sconto_netto_zero", [] { return ScontoPercentuale(100, 0); }, 100},
        CasoFigura{"Sconto_listino_zero", [] { return ScontoPercentuale(0, 5); }, 0},
        CasoFigura{"Sconto_zero_su_zero", [] { return ScontoPercentuale(0, 0); }, 0},
        CasoFigura{"Sconto_arrotondato", [] { return ScontoPercentuale(3, 2); }, 33.33},
        CasoFigura{"Ricarico_150_100", [] { return RicaricoPercentuale(150, 100); }, 50},
        CasoFigura{"Ricarico_costo_zero", [] { return RicaricoPercentuale(150, 0); }, 0},
        CasoFigura{"Scontato_50_10_0", [] { return PrezzoScontato(100, 50, 10, 0, 2, "V"); }, 45},
        CasoFigura{"Scontato_negativo_rialza",
                   [] { return PrezzoScontato(100, -10, 0, 0, 2, "v"); }, 110},
        CasoFigura{"Scontato_arrotonda_E",
                   [] { return PrezzoScontato(10, 33, 0, 0, 0, "E"); }, 7},
        CasoFigura{"Scontato_overflow", [] { return PrezzoScontato(1e308, -1e10, 0, 0, 2, "V"); }, 0},
        CasoFigura{"Importo", [] { return CalcolaImporto(3, 1.115, 2, "V"); }, 3.35},
        CasoFigura{"Importo_D", [] { return CalcolaImporto(3, 1.115, 2, "D"); }, 3.34},
        CasoFigura{"MinIntero", [] { return double(MinIntero(3, -2)); }, -2},
        CasoFigura{"MinFloat", [] { return MinFloat(1.5, 2.5); }, 1.5},
        CasoFigura{"MaxFloat", [] { return MaxFloat(1.5, 2.5); }, 2.5}),
    nomeFigura);

// Composed discounts are not rounded: compared to the last bits only.
TEST(ScontiComposti, NonArrotondati) {
  EXPECT_DOUBLE_EQ(ComponiDueSconti(50, 10), 55);
  // Opposite discounts do not cancel out: 0.9 times 1.1 leaves 0.99 of the price, a discount of 1
  // percent.
  EXPECT_NEAR(ComponiDueSconti(10, -10), 1, 1e-12);
  EXPECT_EQ(ScontoComposto(0, 0, 0, 0, 0, 0), 0);
  EXPECT_DOUBLE_EQ(ScontoComposto(50, 0, 0, 0, 0, 0), 50);
  EXPECT_DOUBLE_EQ(ScontoComposto(0, 0, 0, 0, 0, 50), 50);
  EXPECT_DOUBLE_EQ(ScontoComposto(50, 50, 50, 0, 0, 0), 87.5);
  // Six steps of 10 percent leave 0.9 to the sixth, 0.531441, so the discount is 46.8559 and not
  // 60.
  EXPECT_NEAR(ScontoComposto(10, 10, 10, 10, 10, 10), 46.8559, 1e-9);
}

TEST(CalcolaImporto, OverflowArrivaAlChiamante) {
  // The product exceeds the range of a double and the infinity is handed on, unlike the overflow
  // case of PrezzoScontato, which expects 0.
  EXPECT_TRUE(std::isinf(CalcolaImporto(1e200, 1e200, 2, "V")));
}

struct CasoRicarico {
  const char* nome;
  // Quantity the cost refers to, with zero meaning no division: a net cost of 10 for 3 pieces
  // gives 3.33 each.
  double prezzoQta;
  const char* lettera;
  int decimali;
  // A percentage, or from 1000 on a code that overrides the letter: the thousands choose gross,
  // net or net-net and the rest is the percentage. 2050 is net 10 plus 50 percent, so 15.
  double ricarico;
  double atteso;
};
void PrintTo(const CasoRicarico& c, std::ostream* os) { *os << c.nome; }
std::string nomeRicarico(const testing::TestParamInfo<CasoRicarico>& i) { return i.param.nome; }

class PrezzoDaRicarico : public testing::TestWithParam<CasoRicarico> {};

// Costs: gross 20, net 10, net-net 8.
TEST_P(PrezzoDaRicarico, Prezzo) {
  const CasoRicarico& c = GetParam();
  // The three costs differ so that a wrong base shows in the price: 35 percent on the net gives
  // 13.5, on the gross 27.
  EXPECT_EQ(CalcolaPrezzoDaRicarico(c.prezzoQta, c.lettera, c.decimali, 20, 10, 8, c.ricarico),
            c.atteso);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, PrezzoDaRicarico,
    testing::Values(CasoRicarico{"netto_35", 0, "N", 2, 35, 13.5},
                    CasoRicarico{"lordo_30", 0, "L", 2, 30, 26},
                    CasoRicarico{"nettissimo_25", 0, "I", 2, 25, 10},
                    CasoRicarico{"lettera_ignota_su_lordo", 0, "X", 2, 10, 22},
                    CasoRicarico{"codice_1035_lordo", 0, "N", 2, 1035, 27},
                    CasoRicarico{"codice_1000_lordo", 0, "I", 2, 1000, 20},
                    CasoRicarico{"codice_2000_netto", 0, "L", 2, 2000, 10},
                    CasoRicarico{"codice_2050_netto", 0, "L", 2, 2050, 15},
                    CasoRicarico{"codice_3000_nettissimo", 0, "L", 2, 3000, 8},
                    CasoRicarico{"codice_3010_nettissimo", 0, "L", 2, 3010, 8.8},
                    CasoRicarico{"ricarico_negativo", 0, "N", 2, -20, 8},
                    CasoRicarico{"per_quantita", 3, "N", 2, 0, 3.33},
                    CasoRicarico{"per_quantita_zero_decimali", 3, "N", 0, 5, 4}),
    nomeRicarico);

}  // namespace
