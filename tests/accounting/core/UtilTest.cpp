// Helper routines of the accounting program, one table of cases per rule.
#include <gtest/gtest.h>


#include "accounting/core/Util.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita::Util {
namespace {

// Checks the helper routines for text, numbers, rounding, dates and codes, mostly through tables
// run by one parameterised test each. Text cases carry their own call as a function, which lets a
// single test body cover routines with different signatures. The other tables hold plain arguments
// and the expected result, and a few plain tests cover dates and whole-number rounding.
struct CasoTesto {
  const char* nome;
  // Run in the test body rather than while the table is built, so a failure belongs to the named
  // case.
  std::function<QString()> calcolo;
  const char* atteso;
};
void PrintTo(const CasoTesto& c, std::ostream* os) { *os << c.nome; }

class RoutineDiTesto : public ::testing::TestWithParam<CasoTesto> {};

// The expected text is decoded as UTF-8 because some cases hold accented letters.
TEST_P(RoutineDiTesto, Risultato) { EXPECT_EQ(GetParam().calcolo(), QString::fromUtf8(GetParam().atteso)); }

// Centring puts the odd space on the right: "AB" in 5 gets one before and two after. Overlaying
// keeps the width of the first text, so "123" over "00" leaves "23" on the right side. Replica
// repeats whole copies until the length is reached: "ab" for 5 gives six characters. A negative
// count of spaces gives none. DataToStr writes the month first, so 5 March is "03/05/2024".
// Upper-casing leaves "à" alone, and the character after "9" is "A".
INSTANTIATE_TEST_SUITE_P(
    Tabella, RoutineDiTesto,
    ::testing::Values(
        CasoTesto{"CentraPari", [] { return Centra("AB", 6); }, "  AB  "},
        CasoTesto{"CentraDispari", [] { return Centra("AB", 5); }, " AB  "},
        CasoTesto{"CentraTroppoLungo", [] { return Centra("ABCDEFG", 5); }, "ABCDE"},
        CasoTesto{"SovrapponiADestra", [] { return SovrapponiADestra("000000", "123"); }, "000123"},
        CasoTesto{"SovrapponiADestraCorta", [] { return SovrapponiADestra("00", "123"); }, "23"},
        CasoTesto{"SovrapponiASinistra", [] { return SovrapponiASinistra("------", "ab"); }, "ab----"},
        CasoTesto{"SovrapponiASinistraCorta", [] { return SovrapponiASinistra("--", "abc"); }, "ab"},
        CasoTesto{"PadDestra", [] { return PadDestra("ab", 4); }, "ab  "},
        CasoTesto{"PadDestraTaglia", [] { return PadDestra("abcdef", 3); }, "abc"},
        CasoTesto{"PadSinistra", [] { return PadSinistra("ab", 4); }, "  ab"},
        CasoTesto{"ZeriSinistra", [] { return ZeriSinistra(" 42 ", 5); }, "00042"},
        CasoTesto{"Replica", [] { return Replica("ab", 5); }, "ababab"},
        CasoTesto{"Spazi", [] { return Spazi(3) + "|" + Spazi(-1); }, "   |"},
        CasoTesto{"DataToStr", [] { return DataToStr(QDate(2024, 3, 5)); }, "03/05/2024"},
        CasoTesto{"TraApici", [] { return TraApici("D'Amico"); }, "'D''Amico'"},
        CasoTesto{"MaiuscoloAscii", [] { return MaiuscoloAscii("abc-àz"); }, "ABC-àZ"},
        CasoTesto{"SoloAlfanumerici", [] { return SoloAlfanumerici("IT 01-23/é4"); }, "IT01234"},
        CasoTesto{"CapitalizzaParole", [] { return CapitalizzaParole("mario ROSSI-bianchi/x_y"); }, "Mario Rossi-Bianchi/X_Y"},
        CasoTesto{"CapitalizzaVuoto", [] { return CapitalizzaParole("   "); }, ""},
        CasoTesto{"NumeroIntero", [] { return NumeroToStr(2, false); }, "2"},
        CasoTesto{"NumeroDecimale", [] { return NumeroToStr(2.5, false); }, "2.5"},
        CasoTesto{"NumeroItaliano", [] { return NumeroToStr(2.5, true); }, "2,5"},
        CasoTesto{"NumeroNegativo", [] { return NumeroToStr(-0.125, false); }, "-0.125"},
        CasoTesto{"BoolToTesto", [] { return BoolToTesto(true) + BoolToTesto(false); }, "TrueFalse"},
        CasoTesto{"UnisciPercorso", [] { return UnisciPercorso("/dati/", "/a.txt"); }, "/dati/a.txt"},
        CasoTesto{"CarattereSuccessivo", [] { return CarattereSuccessivo("9") + CarattereSuccessivo("B"); }, "AC"}));

struct CasoNumero {
  const char* testo;
  double atteso;
};
// The quotes make the empty text and the surrounding spaces visible in a failure message.
void PrintTo(const CasoNumero& c, std::ostream* os) { *os << '"' << c.testo << '"'; }

class LetturaNumero : public ::testing::TestWithParam<CasoNumero> {};

TEST_P(LetturaNumero, StrToNumero) { EXPECT_DOUBLE_EQ(StrToNumero(GetParam().testo), GetParam().atteso); }

// With both signs present the dot groups thousands and the comma marks decimals, so "1.234,56" is
// read but "1,234.5" gives 0. A lone dot is a decimal point: "1.5" is 1.5, not 15. Unreadable or
// empty text gives 0 rather than an error.
INSTANTIATE_TEST_SUITE_P(Tabella, LetturaNumero,
                         ::testing::Values(CasoNumero{"1.234,56", 1234.56}, CasoNumero{"1,5", 1.5},
                                           CasoNumero{"1.5", 1.5}, CasoNumero{" -2,25 ", -2.25},
                                           CasoNumero{"abc", 0}, CasoNumero{"", 0},
                                           CasoNumero{"1,234.5", 0}));

struct CasoArrotonda {
  double valore;
  int decimali;
  // "V" rounds to the nearest, "E" rounds up and "D" cuts towards zero, so -7.9 becomes -7. The
  // unknown mode "X" gives 0, not the value unchanged.
  const char* modo;
  // A step of 0 leaves the rounding to the decimals. With 0.05 the result is a multiple of it:
  // 12.32 becomes 12.35 under "E" and 12.30 under "V".
  double passo;
  double atteso;
};
void PrintTo(const CasoArrotonda& c, std::ostream* os) {
  *os << c.valore << " dec " << c.decimali << " modo " << c.modo << " passo " << c.passo;
}

class Arrotondamento : public ::testing::TestWithParam<CasoArrotonda> {};

TEST_P(Arrotondamento, Arrotonda) {
  const CasoArrotonda& c = GetParam();
  EXPECT_NEAR(Arrotonda(c.valore, c.decimali, c.modo, c.passo), c.atteso, 1e-9);
}

// Under "V" 24.45 with no decimals gives 25, not 24: the result is the one reached by passing
// through 24.5 first. 1.005 must give 1.01 although its binary value lies slightly below the half.
// Under "E" an exact multiple such as 12.30 or 0.29 must not climb a further step.
INSTANTIATE_TEST_SUITE_P(
    Tabella, Arrotondamento,
    ::testing::Values(CasoArrotonda{1.005, 2, "V", 0, 1.01}, CasoArrotonda{24.45, 0, "V", 0, 25},
                      CasoArrotonda{-24.45, 0, "V", 0, -25}, CasoArrotonda{7.0, 0, "E", 0, 7},
                      CasoArrotonda{7.2, 0, "E", 0, 8}, CasoArrotonda{7.9, 0, "D", 0, 7},
                      CasoArrotonda{-7.9, 0, "D", 0, -7}, CasoArrotonda{7.9, 0, "X", 0, 0},
                      CasoArrotonda{12.30, 2, "E", 0.05, 12.30}, CasoArrotonda{12.32, 2, "E", 0.05, 12.35},
                      CasoArrotonda{12.34, 2, "D", 0.05, 12.30},
                      CasoArrotonda{12.34, 2, "E", 0.05, 12.35}, CasoArrotonda{0.29, 2, "E", 0.01, 0.29}, CasoArrotonda{12.32, 2, "V", 0.05, 12.30}));

TEST(Util, ArrotondaInteroMetaLontanoDaZero) {
  // Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, unlike rounding to
  // even.
  for (const auto& [v, atteso] : std::initializer_list<std::pair<double, qint64>>{
           {0.5, 1}, {-0.5, -1}, {1.49, 1}, {2.5, 3}, {-2.5, -3}})
    EXPECT_EQ(ArrotondaIntero(v), atteso) << v;
  // The number of digits comes first and the value second.
  EXPECT_NEAR(ParteDecimale(2, 3.14159), 0.14, 1e-9);
}

TEST(Util, GiorniDelMeseLeDueRegole) {
  // The two routines take month and year in opposite order and disagree on February 1900: 29 days
  // here, 28 by the Gregorian rule below. They are not interchangeable.
  EXPECT_EQ(GiorniMese(2, 1900), 29);
  EXPECT_EQ(GiorniNelMese(1900, 2), 28);
  EXPECT_EQ(GiorniNelMese(2024, 2), 29);
  EXPECT_EQ(GiorniMese(4, 2023), 30);
  // A month out of range gives 1 instead of failing.
  EXPECT_EQ(GiorniMese(13, 2023), 1);
  EXPECT_TRUE(AnnoBisestile(2000));
  EXPECT_FALSE(AnnoBisestile(2100));
  EXPECT_EQ(FineAnno(QDate(2024, 5, 6)), QDate(2024, 12, 31));
}

TEST(Util, DateValide) {
  // 30 December 1899 is the earliest date accepted; the day before is refused although it exists.
  EXPECT_TRUE(DataValida(QDate(1899, 12, 30)));
  EXPECT_FALSE(DataValida(QDate(1899, 12, 29)));
  // Texts are read day first, the reverse of what DataToStr writes.
  EXPECT_TRUE(StrDataValida("05/03/2024"));
  EXPECT_FALSE(StrDataValida("31/02/2024"));
  EXPECT_FALSE(StrDataValida("29/12/1899"));
  // Empty text passes, so a caller that needs at least one digit must check for that separately.
  EXPECT_TRUE(SoloCifre(""));
  EXPECT_FALSE(SoloCifre("12a"));
}

struct CasoCodice {
  const char* codice;
  const char* atteso;
};
void PrintTo(const CasoCodice& c, std::ostream* os) { *os << c.codice; }

class Incremento : public ::testing::TestWithParam<CasoCodice> {};

TEST_P(Incremento, IncrementaCodice) {
  QString errore;
  EXPECT_EQ(IncrementaCodice(GetParam().codice, [&errore](const QString& t) { errore = t; }),
            QString(GetParam().atteso));
  // The callback must speak exactly when the result is empty; for a successful increment the
  // message stays untouched.
  EXPECT_EQ(errore, QString(GetParam().atteso).isEmpty() ? QString("Errore.") : QString());
}

// An all-digit code counts in decimal until it is full, then its first character becomes a letter:
// "9999" gives "A000". After that the remaining places run from 0 to 9 and then A to Z, so "A09"
// gives "A0A", "A0Z" gives "A10" and "AZZ" gives "B00". "ZZ" has no successor and returns empty
// text. The length never grows.
INSTANTIATE_TEST_SUITE_P(Tabella, Incremento,
                         ::testing::Values(CasoCodice{"0099", "0100"}, CasoCodice{"9999", "A000"},
                                           CasoCodice{"999", "A00"}, CasoCodice{"A09", "A0A"},
                                           CasoCodice{"A0Z", "A10"}, CasoCodice{"AZZ", "B00"},
                                           CasoCodice{"ZZ", ""}));

}  // namespace
}  // namespace orv::contabilita::Util
