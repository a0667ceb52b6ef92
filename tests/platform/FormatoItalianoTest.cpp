/*
 * Fixes how numbers and dates are written for Italian readers, for SQL and for file names, and how
 * typed text is read back. The writing tests compare with literal texts or with Qt's own date
 * pattern. The reading tests are mostly tables of typed text and expected result, where refused
 * input must give an empty optional and not a zero. The conversion of a QVariant is the exception,
 * since it counts 0 for what it cannot read.
 */
#include <gtest/gtest.h>

#include "platform/FormatoItaliano.h"

namespace {

TEST(FormatoItaliano, NumeriEDate) {
  EXPECT_EQ(orv::formatoNumero(1234567.891, 2), "1.234.567,89");
  // The third argument turns off the thousands separators while the decimal comma stays.
  EXPECT_EQ(orv::formatoNumero(1234.5, 2, false), "1234,50");
  EXPECT_EQ(orv::formatoData(QDate(2024, 3, 5)), "05/03/2024");
  // The SQL form puts the month first, which is how Firebird reads a date with hyphens: 5 March
  // becomes 03-05-2024.
  EXPECT_EQ(orv::dataSql(QDate(2024, 3, 5)), "03-05-2024");
  EXPECT_EQ(orv::dataFile(QDate(2024, 3, 5)), "20240305");
  // Without a count of decimals the number keeps just the digits it needs, with a point whatever
  // the Italian format says; with a count it is padded, so 2.5 gives 2.50.
  EXPECT_EQ(orv::numeroSql(0.1), "0.1");
  EXPECT_EQ(orv::numeroSql(12.12345), "12.12345");
  EXPECT_EQ(orv::numeroSql(2.5, 2), "2.50");
}

// The dates written by hand read as the pattern writes them, at the edges of four-digit years
// and on every day of a leap year; an invalid date gives nothing.
TEST(FormatoItaliano, DataComeIlModelloDdMmYyyy) {
  // The expected text comes from Qt, so years below 1000 and the five-digit year must follow what
  // Qt writes for them.
  for (const QDate& d : {QDate(1, 1, 1), QDate(999, 12, 31), QDate(1000, 1, 1), QDate(1999, 12, 31),
                         QDate(9999, 12, 31), QDate(10000, 1, 1)})
    EXPECT_EQ(orv::formatoData(d), d.toString("dd/MM/yyyy")) << d.year();
  // ASSERT stops at the first wrong day instead of reporting the same fault up to 366 times.
  for (QDate d(2024, 1, 1); d.year() == 2024; d = d.addDays(1))
    ASSERT_EQ(orv::formatoData(d), d.toString("dd/MM/yyyy"));
  EXPECT_EQ(orv::formatoData(QDate()), QString());
}

// When valido is false the expected number is not looked at, so those rows just carry a 0.
struct CasoNumero {
  const char* testo;
  bool valido;
  double atteso;
};

class LeggiNumero : public ::testing::TestWithParam<CasoNumero> {};

TEST_P(LeggiNumero, Casi) {
  const auto v = orv::leggiNumero(GetParam().testo);
  // Must be fatal: past this line a filled optional is known to belong to a valid case.
  ASSERT_EQ(v.has_value(), GetParam().valido);
  if (v) {
    EXPECT_DOUBLE_EQ(*v, GetParam().atteso);
  }
}

// With a comma present the points are thousands separators. Without one, a single point is the
// decimal mark in 1234.5, while the repeated points of 1.234.567 separate groups.
INSTANTIATE_TEST_SUITE_P(Tabella, LeggiNumero,
                         ::testing::Values(CasoNumero{"1.234,56", true, 1234.56},
                                           CasoNumero{"1234,5", true, 1234.5},
                                           CasoNumero{"1234.5", true, 1234.5},
                                           CasoNumero{"1.234.567", true, 1234567},
                                           CasoNumero{"-3", true, -3},
                                           CasoNumero{"", false, 0},
                                           CasoNumero{"abc", false, 0}));

// Differs from the previous table in what a point means. One group of three digits is enough for
// thousands, so 1.250 is 1250, but 0.125 stays a fraction and 1.2345 has four digits after the
// point, so it is a decimal too. Groups of the wrong length, as in 1.25.3 or 12.50,1, refuse the
// whole text.
class LeggiImportoDigitato : public ::testing::TestWithParam<CasoNumero> {};

TEST_P(LeggiImportoDigitato, Casi) {
  const auto v = orv::leggiImportoDigitato(GetParam().testo);
  ASSERT_EQ(v.has_value(), GetParam().valido) << GetParam().testo;
  if (v) {
    EXPECT_DOUBLE_EQ(*v, GetParam().atteso) << GetParam().testo;
  }
}

// A point is a thousands separator only beside a comma or before groups of three digits.
INSTANTIATE_TEST_SUITE_P(Tabella, LeggiImportoDigitato,
                         ::testing::Values(CasoNumero{"12.5", true, 12.5},
                                           CasoNumero{"1.250,00", true, 1250},
                                           CasoNumero{"1.250", true, 1250},
                                           CasoNumero{"1.250.000", true, 1250000},
                                           CasoNumero{"0.125", true, 0.125},
                                           CasoNumero{"1.2345", true, 1.2345},
                                           CasoNumero{"12,5", true, 12.5},
                                           CasoNumero{",5", true, 0.5},
                                           CasoNumero{" 7 ", true, 7},
                                           CasoNumero{"-12.5", true, -12.5},
                                           CasoNumero{"-1.250,00", true, -1250},
                                           CasoNumero{"1.25.3", false, 0},
                                           CasoNumero{"12.50,1", false, 0},
                                           CasoNumero{"1,2,3", false, 0},
                                           CasoNumero{"1-2", false, 0},
                                           CasoNumero{"", false, 0},
                                           CasoNumero{"-", false, 0},
                                           CasoNumero{"abc", false, 0}));

// A dialog's answer or a drag text's field: a number as it is, a text as Qt converts it, else as
// an amount typed; anything else counts 0.
TEST(FormatoItaliano, NumeroDiValore) {
  // The text 12.5 converts directly, while 12,5 and 1.250,00 fail Qt's conversion and are read as
  // typed amounts. The last entry is a null that still has the type double, unlike the plain
  // QVariant(), and must count 0 as well.
  const std::pair<QVariant, double> casi[] = {
      {QVariant(12.5), 12.5},        {QVariant(3), 3},
      {QVariant("12.5"), 12.5},      {QVariant("12,5"), 12.5},
      {QVariant(" 1.250,00 "), 1250}, {QVariant("-3,5"), -3.5},
      {QVariant("abc"), 0},          {QVariant(), 0},
      {QVariant(QString()), 0},      {QVariant(QMetaType(QMetaType::Double)), 0},
  };
  for (const auto& [valore, atteso] : casi)
    EXPECT_DOUBLE_EQ(orv::numeroDiValore(valore), atteso) << valore.toString().toStdString();
}

TEST(FormatoItaliano, LeggiData) {
  EXPECT_EQ(orv::leggiData("05/03/2024"), QDate(2024, 3, 5));
  EXPECT_EQ(orv::leggiData("5/3/24"), QDate(2024, 3, 5));
  EXPECT_EQ(orv::leggiData("05032024"), QDate(2024, 3, 5));
  // The form is right but the day does not exist, so the result is empty and does not roll over
  // into March.
  EXPECT_FALSE(orv::leggiData("31/02/2024").has_value());
  EXPECT_FALSE(orv::leggiData("x").has_value());
}

struct CasoData {
  const char* testo;
  std::optional<QDate> attesa;
};
// The quotes make leading and trailing blanks visible in a failure message.
void PrintTo(const CasoData& c, std::ostream* os) { *os << '"' << c.testo << '"'; }
class DateScritte : public ::testing::TestWithParam<CasoData> {};

TEST_P(DateScritte, LeFormeAmmesseESoloQuelle) {
  EXPECT_EQ(orv::leggiData(QString::fromUtf8(GetParam().testo)), GetParam().attesa);
}

// A two-digit year up to 49 falls in the 2000s and from 50 in the 1900s: 1/1/49 is 2049 and 1/1/50
// is 1950. Day and month take one or two digits, the year two or four, and the form without
// separators exactly eight, so seven or nine digits are refused. The calendar is checked there
// too: 29022024 is a date, 29022023 is not.
INSTANTIATE_TEST_SUITE_P(
    Casi, DateScritte,
    ::testing::Values(CasoData{"5.3.24", QDate(2024, 3, 5)}, CasoData{"05-03-1999", QDate(1999, 3, 5)},
                      CasoData{"5/3-24", QDate(2024, 3, 5)},  // the two separators may differ
                      CasoData{"1/1/49", QDate(2049, 1, 1)}, CasoData{"1/1/50", QDate(1950, 1, 1)},
                      CasoData{" 05/03/2024 ", QDate(2024, 3, 5)}, CasoData{"29022024", QDate(2024, 2, 29)},
                      CasoData{"29022023", std::nullopt}, CasoData{"00000000", std::nullopt},
                      CasoData{"0503202", std::nullopt}, CasoData{"050320245", std::nullopt},
                      CasoData{"05/03/", std::nullopt}, CasoData{"05/03/2024/", std::nullopt},
                      CasoData{"005/03/2024", std::nullopt}, CasoData{"05/003/2024", std::nullopt},
                      CasoData{"05/03/202", std::nullopt}, CasoData{"/03/2024", std::nullopt},
                      CasoData{"05//2024", std::nullopt}, CasoData{"05 03 2024", std::nullopt},
                      CasoData{"+5/3/24", std::nullopt}, CasoData{"", std::nullopt},
                      CasoData{"99999999999999999999", std::nullopt},
                      CasoData{"\xd9\xa0\xd9\xa5/\xd9\xa0\xd9\xa3/\xd9\xa2\xd9\xa0\xd9\xa2\xd9\xa4", std::nullopt},
                      CasoData{"05/03/2024\xc2\xa0", QDate(2024, 3, 5)}));

}  // namespace
