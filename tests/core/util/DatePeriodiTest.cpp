/*
 * Checks the date, period, text and hour helpers against tables of known results. A table pairs a
 * case struct with a parameterized suite: the struct holds the inputs and the expected value, the
 * TEST_P body makes the call, and the instantiation lists the cases by name. Shorter groups of
 * checks loop over a local array inside a single TEST. Where the answer depends on today, the
 * expected value is worked out from the current date instead of being written down.
 */
#include <gtest/gtest.h>

#include "tests/support/CasiCalcolati.h"

#include <QComboBox>
#include <functional>

#include "core/ui/FunzioniFinestre.h"
#include "core/util/DatePeriodi.h"

using namespace orv;

namespace {

// Comparing dates as text makes a failure readable and gives every invalid date the same form. An
// expected QDate() therefore matches an impossible date such as 30 February as well as a null one.
std::string testo(const QDate& d) {
  return d.isValid() ? d.toString("dd/MM/yyyy").toStdString() : "invalida";
}

// --- due dates and composed dates -------------------------------------------------------

struct CasoScadenza {
  // Becomes the last part of the test name, so it must be unique within the suite and hold only
  // ASCII letters, digits and underscores.
  const char* nome;
  int giorni;
  // Only a capital "S" asks for the end of the month; the lower-case "s" case expects the same
  // result as an ordinary due date.
  const char* modo;
  QDate inizio;
  QDate attesa;
};
// GoogleTest finds this overload through the namespace of the struct. Without it, a failing case
// would be printed as raw bytes.
void PrintTo(const CasoScadenza& c, std::ostream* os) { *os << c.nome; }
// Gives cases a readable suffix, as in Casi/Scadenza.Data/zero_giorni, where GoogleTest would
// otherwise use the position in the list. That lets a case be filtered by name and keep it when
// others are inserted.
std::string nomeScadenza(const testing::TestParamInfo<CasoScadenza>& i) { return i.param.nome; }

class Scadenza : public testing::TestWithParam<CasoScadenza> {};

TEST_P(Scadenza, Data) {
  const CasoScadenza& c = GetParam();
  EXPECT_EQ(testo(CalcolaDataScadenza(c.giorni, c.modo, c.inizio)), testo(c.attesa));
}

// Multiples of 30 count as whole months and keep the day where they can: 390 is 13 months, so
// 10/11/2025 gives 10/12/2026, and 31 January plus 30 stops at 28 February. Other counts are plain
// days, so 31 January plus 31 is 3 March. With "S", 45 days run from the end of the starting
// month: 31 January plus 45 is 17 March. A two-digit year is taken as 20xx, and an invalid start
// stays invalid.
INSTANTIATE_TEST_SUITE_P(
    Casi, Scadenza,
    testing::Values(
        CasoScadenza{"trenta_da_fine_gennaio", 30, "", QDate(2025, 1, 31), QDate(2025, 2, 28)},
        CasoScadenza{"trentuno_giorni_semplici", 31, "", QDate(2025, 1, 31), QDate(2025, 3, 3)},
        CasoScadenza{"tredici_mesi", 390, "", QDate(2025, 11, 10), QDate(2026, 12, 10)},
        CasoScadenza{"sessanta_sono_due_mesi", 60, "", QDate(2025, 1, 15), QDate(2025, 3, 15)},
        CasoScadenza{"fine_mese_novanta", 90, "S", QDate(2025, 11, 15), QDate(2026, 2, 28)},
        CasoScadenza{"fine_mese_trenta_bisestile", 30, "S", QDate(2024, 1, 10),
                     QDate(2024, 2, 29)},
        CasoScadenza{"fine_mese_piu_giorni", 45, "S", QDate(2025, 1, 10), QDate(2025, 3, 17)},
        CasoScadenza{"zero_giorni", 0, "", QDate(2025, 1, 10), QDate(2025, 1, 10)},
        CasoScadenza{"zero_giorni_fine_mese", 0, "S", QDate(2025, 1, 10), QDate(2025, 1, 31)},
        CasoScadenza{"s_minuscola_non_fine_mese", 30, "s", QDate(2025, 1, 10),
                     QDate(2025, 2, 10)},
        CasoScadenza{"anno_due_cifre", 10, "", QDate(25, 3, 1), QDate(2025, 3, 11)},
        CasoScadenza{"meno_trenta_mese_prima", -30, "", QDate(2025, 1, 15),
                     QDate(2024, 12, 15)},
        CasoScadenza{"inizio_invalido", 30, "", QDate(), QDate()}),
    nomeScadenza);

struct CasoComponi {
  const char* nome;
  // The month may lie outside 1 to 12; the excess or shortfall moves the year.
  int giorno, mese, anno;
  bool fineMese;
  QDate attesa;
};
void PrintTo(const CasoComponi& c, std::ostream* os) { *os << c.nome; }
std::string nomeComponi(const testing::TestParamInfo<CasoComponi>& i) { return i.param.nome; }

class Componi : public testing::TestWithParam<CasoComponi> {};

TEST_P(Componi, Data) {
  const CasoComponi& c = GetParam();
  EXPECT_EQ(testo(ComponiData(c.giorno, c.mese, c.anno, c.fineMese)), testo(c.attesa));
}

// Month 13 of 2025 is January 2026, 24 is December 2026 and 25 is January 2027. Going down, 0 is
// December 2024 and -11 is January 2024. A day too high for the month is cut to its last day, so
// 31/2/2024 gives 29 February, but day 0 is not raised to 1 and gives an invalid date. With
// fineMese set, day 1 of April becomes 30.
INSTANTIATE_TEST_SUITE_P(
    Casi, Componi,
    testing::Values(CasoComponi{"febbraio_bisestile", 31, 2, 2024, false, QDate(2024, 2, 29)},
                    CasoComponi{"febbraio_normale", 30, 2, 2025, false, QDate(2025, 2, 28)},
                    CasoComponi{"mese_24", 15, 24, 2025, false, QDate(2026, 12, 15)},
                    CasoComponi{"mese_13", 15, 13, 2025, false, QDate(2026, 1, 15)},
                    CasoComponi{"mese_25", 31, 25, 2025, false, QDate(2027, 1, 31)},
                    CasoComponi{"fine_mese", 1, 4, 2025, true, QDate(2025, 4, 30)},
                    CasoComponi{"mese_zero", 10, 0, 2025, false, QDate(2024, 12, 10)},
                    CasoComponi{"mese_meno_undici", 10, -11, 2025, false, QDate(2024, 1, 10)},
                    CasoComponi{"giorno_zero", 0, 3, 2025, false, QDate()}),
    nomeComponi);

// Months 13 and 0 expect the length of February in the given year: 29 for 2024, 28 for 2023. The
// years 2100 and 2000 cover the century rule, under which only centuries divisible by 400 are leap
// years.
TEST(GiorniDelMese, Tabella) {
  struct {
    int mese, anno, giorni;
  } casi[] = {{2, 2100, 28}, {2, 2024, 29}, {13, 2024, 29}, {2, 2000, 29}, {2, 2025, 28},
              {0, 2023, 28}, {1, 2025, 31},  {4, 2025, 30},  {8, 2025, 31}, {11, 2025, 30},
              {12, 2025, 31}};
  for (const auto& c : casi)
    EXPECT_EQ(GiorniDelMese(c.mese, c.anno), c.giorni) << c.mese << "/" << c.anno;
}

// ISO week 1 is the one that holds 4 January, so its Monday can fall in the previous year. 1
// January 2026 is a Thursday and its week starts on 29/12/2025; 1 January 2021 is a Friday, still
// in the last week of 2020, so week 1 starts on the 4th.
TEST(Settimane, PrimaSettimanaIso) {
  EXPECT_EQ(testo(InizioPrimaSettimana(2026)), "29/12/2025");
  EXPECT_EQ(testo(InizioPrimaSettimana(2024)), "01/01/2024");
  EXPECT_EQ(testo(InizioPrimaSettimana(2021)), "04/01/2021");
  // Over many years: always a Monday in ISO week 1 of the year asked.
  for (int anno = 1990; anno <= 2060; ++anno) {
    const QDate d = InizioPrimaSettimana(anno);
    // weekNumber() stores here the year the week belongs to, which can differ from the calendar
    // year of the date: 29/12/2025 is in week 1 of 2026. Checking d.year() instead would fail for
    // such years.
    int annoIso = 0;
    EXPECT_EQ(d.dayOfWeek(), 1) << anno;
    EXPECT_EQ(d.weekNumber(&annoIso), 1) << anno;
    EXPECT_EQ(annoIso, anno);
  }
}

// Sunday closes the week, so 11 January 2026 goes back six days to the 5th, with 10:30 kept. A
// Monday returns itself, and Thursday 1 January 2026 goes back into December 2025.
TEST(Settimane, LunediConservaOra) {
  const QDateTime domenica(QDate(2026, 1, 11), QTime(10, 30));
  EXPECT_EQ(LunediDellaSettimana(domenica), QDateTime(QDate(2026, 1, 5), QTime(10, 30)));
  EXPECT_EQ(LunediDellaSettimana(QDate(2026, 1, 5)), QDate(2026, 1, 5));
  EXPECT_EQ(LunediDellaSettimana(QDate(2026, 1, 1)), QDate(2025, 12, 29));
}

TEST(PrimiUltimi, GiorniDiMeseEAnno) {
  const QDate d(2024, 2, 17);
  EXPECT_EQ(PrimoGiornoMese(d), QDate(2024, 2, 1));
  EXPECT_EQ(UltimoGiornoMese(d), QDate(2024, 2, 29));
  EXPECT_EQ(PrimoGiornoAnno(d), QDate(2024, 1, 1));
  EXPECT_EQ(UltimoGiornoAnno(d), QDate(2024, 12, 31));
  const int anno = QDate::currentDate().year();
  EXPECT_EQ(InizioAnnoCorrente(), QDate(anno, 1, 1));
  EXPECT_EQ(FineAnnoCorrente(), QDate(anno, 12, 31));
  EXPECT_EQ(PrimoGiornoAnnoCorrenteStr(), QStringLiteral("01/01/%1").arg(anno));
  EXPECT_EQ(UltimoGiornoAnnoCorrenteStr(), QStringLiteral("31/12/%1").arg(anno));
}

// --- periods ------------------------------------------------------------------------------

struct CasoPeriodo {
  const char* nome;
  // Name of a month or quarter, or the whole-year entry; upper and lower case are equivalent.
  QString periodo;
  QString anno;
  QDate primo, ultimo;
};
void PrintTo(const CasoPeriodo& c, std::ostream* os) { *os << c.nome; }
std::string nomePeriodo(const testing::TestParamInfo<CasoPeriodo>& i) { return i.param.nome; }

class Periodo : public testing::TestWithParam<CasoPeriodo> {};

TEST_P(Periodo, PrimoEUltimo) {
  const CasoPeriodo& c = GetParam();
  // Both start out invalid, so a case fails if DatePeriodo leaves either one unwritten.
  QDate primo, ultimo;
  DatePeriodo(c.periodo, c.anno, primo, ultimo);
  EXPECT_EQ(testo(primo), testo(c.primo));
  EXPECT_EQ(testo(ultimo), testo(c.ultimo));
}

// An empty year wins over the period and opens the range from 1900 to 2050, even with "Giugno"
// given. A year that is not a number becomes 1999, while an empty period means the whole year.
// Quarter n runs from month 3n-2 to month 3n, so the third covers July to September.
INSTANTIATE_TEST_SUITE_P(
    Casi, Periodo,
    testing::Values(
        CasoPeriodo{"febbraio_minuscolo", "febbraio", "2024", QDate(2024, 2, 1),
                    QDate(2024, 2, 29)},
        CasoPeriodo{"anno_vuoto", "Giugno", "", QDate(1900, 1, 1), QDate(2050, 12, 31)},
        CasoPeriodo{"mese_maiuscolo", "DICEMBRE", "2025", QDate(2025, 12, 1),
                    QDate(2025, 12, 31)},
        CasoPeriodo{"primo_trimestre", "1° trimestre", "2025", QDate(2025, 1, 1),
                    QDate(2025, 3, 31)},
        CasoPeriodo{"secondo_trimestre", "2° TRIMESTRE", "2025", QDate(2025, 4, 1),
                    QDate(2025, 6, 30)},
        CasoPeriodo{"terzo_trimestre", "3° Trimestre", "2025", QDate(2025, 7, 1),
                    QDate(2025, 9, 30)},
        CasoPeriodo{"quarto_trimestre", "4° trimestre", "2025", QDate(2025, 10, 1),
                    QDate(2025, 12, 31)},
        CasoPeriodo{"tutto_anno", "TUTTO L'ANNO", "2025", QDate(2025, 1, 1),
                    QDate(2025, 12, 31)},
        CasoPeriodo{"periodo_vuoto", "", "2025", QDate(2025, 1, 1), QDate(2025, 12, 31)},
        CasoPeriodo{"anno_non_numero", "Febbraio", "abc", QDate(1999, 2, 1),
                    QDate(1999, 2, 28)}),
    nomePeriodo);

// The period combo of the list windows, laid out as they define it.
void riempiComboPeriodo(QComboBox& c) {
  // The order matters, because the test below works with positions: 0 is the whole year, 1 is
  // blank, months take 2 to 13, 14 is blank and quarters take 15 to 18. Month m is thus at m + 1.
  c.addItem("TUTTO L'ANNO");
  c.addItem("");
  for (const QString& m : NomiMesi()) c.addItem(m.toUpper());
  c.addItem("");
  for (const QString& t : NomiTrimestri()) c.addItem(t.toUpper());
  c.addItem("");
}

// Mode "0" selects the current month, "1" the current quarter and "2" the whole year. Empty or
// non-numeric text acts like "1", while an unknown number such as "7" leaves the period alone. The
// year list is refilled in each case. Being widgets, the combos need a live QApplication.
TEST(CaricaComboPeriodo, AnniEPeriodoSecondoModo) {
  const QDate oggi = QDate::currentDate();
  // In May, (5 - 1) / 3 is 1, which gives item 16, the second quarter.
  const int trimestre = 15 + (oggi.month() - 1) / 3;
  struct {
    const char* modo;
    int indice;  // -1: keeps the earlier selection (item 1)
  } casi[] = {{"0", oggi.month() + 1}, {"1", trimestre}, {"", trimestre}, {"abc", trimestre},
              {"2", 0}, {"7", 1}};
  for (const auto& c : casi) {
    QComboBox periodo, anno;
    // In an editable combo currentText() reads the edit field, so the later check also proves that
    // the visible text follows the selected index.
    periodo.setEditable(true);
    anno.setEditable(true);
    riempiComboPeriodo(periodo);
    // Starting from item 1 makes a move to item 0 visible and gives mode "7" a selection to
    // preserve.
    periodo.setCurrentIndex(1);
    // This leftover entry must disappear: the count of 10 below holds only if the list is cleared
    // before it is filled.
    anno.addItem("vecchio");
    CaricaComboPeriodo(&periodo, &anno, c.modo);

    EXPECT_EQ(periodo.currentIndex(), c.indice) << c.modo;
    EXPECT_EQ(periodo.currentText(), periodo.itemText(c.indice)) << c.modo;
    // One blank item plus the nine years from four before to four after the current one, which
    // puts the current year at index 5.
    ASSERT_EQ(anno.count(), 10);
    EXPECT_EQ(anno.itemText(0), QString());
    EXPECT_EQ(anno.itemText(1), QString::number(oggi.year() - 4));
    EXPECT_EQ(anno.itemText(9), QString::number(oggi.year() + 4));
    EXPECT_EQ(anno.currentIndex(), 5);
    EXPECT_EQ(anno.currentText(), QString::number(oggi.year()));
  }
  // A combo with fewer items keeps its selection; no combo at all is harmless.
  QComboBox corto;
  // Mode "0" would want item 2 or higher, which a one-item combo does not have.
  corto.addItem("TUTTO L'ANNO");
  CaricaComboPeriodo(&corto, nullptr, "0");
  EXPECT_EQ(corto.currentIndex(), 0);
  // There is nothing to compare here; the check is that the call returns.
  CaricaComboPeriodo(nullptr, nullptr, "1");
}

// --- texts of dates -----------------------------------------------------------------------

using orv::test::CasoTesto;
using orv::test::nomeTesto;

class TestoData : public testing::TestWithParam<CasoTesto> {};

// The helper is called inside the test body, so a wrong text is reported under the name of its own
// case.
TEST_P(TestoData, Testo) { EXPECT_EQ(GetParam().calcola(), GetParam().atteso); }

// At namespace scope these can be used by the lambdas below without a capture, and 5 January 2026
// is a Monday, which the weekday texts rely on.
const QDate k5Gen2026(2026, 1, 5);
const QDate k5Mar2026(2026, 3, 5);

// Years below 100 gain 2000, so 25 reads 2025 and 5 reads 2005, while 1900 stays as it is. The SQL
// form puts the month first with dashes: 5 March 2026 is "03-05-2026". DataGGMMAA shortens the
// year from 2000 on, but writes 1999 in full, so the length of its result varies between 6 and 8
// characters. An invalid date falls back to today in AnnoQuattroCifre and NomeMese.
INSTANTIATE_TEST_SUITE_P(
    Casi, TestoData,
    testing::Values(
        CasoTesto{"Anno4_due_cifre", [] { return AnnoQuattroCifre(QDate(25, 1, 1)); }, "2025"},
        CasoTesto{"Anno4_una_cifra", [] { return AnnoQuattroCifre(QDate(5, 1, 1)); }, "2005"},
        CasoTesto{"Anno4_pieno", [] { return AnnoQuattroCifre(k5Mar2026); }, "2026"},
        CasoTesto{"Anno4_invalida_oggi", [] { return AnnoQuattroCifre(QDate()); },
                  QString::number(QDate::currentDate().year())},
        CasoTesto{"AnnoStr_basso", [] { return AnnoStr(25); }, "2025"},
        CasoTesto{"AnnoStr_pieno", [] { return AnnoStr(2030); }, "2030"},
        CasoTesto{"Mese_nove", [] { return MeseDueCifre(9); }, "09"},
        CasoTesto{"Mese_dieci", [] { return MeseDueCifre(10); }, "10"},
        CasoTesto{"Giorno_uno", [] { return GiornoDueCifre(1); }, "01"},
        CasoTesto{"AAAAMMGG_separato", [] { return DataAAAAMMGG(true, k5Mar2026); },
                  "2026/03/05"},
        CasoTesto{"AAAAMMGG_unito", [] { return DataAAAAMMGG(false, k5Mar2026); }, "20260305"},
        CasoTesto{"AAAAMMGG_anno_1999", [] { return DataAAAAMMGG(false, QDate(1999, 12, 31)); },
                  "19991231"},
        CasoTesto{"MMGGAAAA", [] { return DataMMGGAAAA(k5Mar2026); }, "03/05/2026"},
        CasoTesto{"SQL", [] { return DataPerSQL(QDateTime(k5Mar2026, QTime(13, 45))); },
                  "03-05-2026"},
        CasoTesto{"SQL_1900_resta_1900", [] { return DataPerSQL(QDate(1900, 1, 1)); },
                  "01-01-1900"},
        CasoTesto{"SQL_anno_due_cifre", [] { return DataPerSQL(QDate(26, 3, 5)); },
                  "03-05-2026"},
        CasoTesto{"GGMMAA_2000", [] { return DataGGMMAA(QDate(2000, 3, 7)); }, "070300"},
        CasoTesto{"GGMMAA_2026", [] { return DataGGMMAA(QDate(2026, 3, 7)); }, "070326"},
        CasoTesto{"GGMMAA_1999_pieno", [] { return DataGGMMAA(QDate(1999, 3, 7)); },
                  "07031999"},
        CasoTesto{"Estesa", [] { return DataEstesa(k5Gen2026); }, "Lunedì, 5 Gennaio 2026"},
        CasoTesto{"NomeGiorno_domenica", [] { return NomeGiorno(QDate(2026, 1, 11)); },
                  "Domenica"},
        CasoTesto{"NomeGiorno_mercoledi", [] { return NomeGiorno(QDate(2026, 1, 7)); },
                  "Mercoledì"},
        CasoTesto{"BreveENumero", [] { return GiornoBreveENumero(k5Gen2026); }, "Lun 5"},
        CasoTesto{"NumeroENomeBreve", [] { return GiornoENomeBreve(k5Gen2026); }, "05  (Lun)"},
        CasoTesto{"NomeMese", [] { return NomeMese(QDate(2026, 12, 5)); }, "Dicembre"},
        CasoTesto{"NomeMese_invalida_oggi", [] { return NomeMese(QDate()); },
                  NomiMesi().at(QDate::currentDate().month() - 1)}),
    nomeTesto);

// The value changes with the clock, so only its range is checked: a day has 24 * 3600 = 86400
// seconds, numbered from 0.
TEST(SecondiDelGiorno, DentroIlGiorno) {
  const int s = SecondiDelGiorno();
  EXPECT_GE(s, 0);
  EXPECT_LT(s, 86400);
}

// --- dates from texts ---------------------------------------------------------------------

struct CasoDaTesto {
  const char* nome;
  // A plain function pointer lets one table drive several readers, as long as each takes only the
  // text. A reader with a further argument needs a wrapper such as soloIso.
  QDate (*leggi)(const QString&);
  QString testo;
  QDate attesa;
};
void PrintTo(const CasoDaTesto& c, std::ostream* os) { *os << c.nome; }
std::string nomeDaTesto(const testing::TestParamInfo<CasoDaTesto>& i) { return i.param.nome; }

class DataDaTesto : public testing::TestWithParam<CasoDaTesto> {};

TEST_P(DataDaTesto, Data) {
  EXPECT_EQ(testo(GetParam().leggi(GetParam().testo)), testo(GetParam().attesa));
}

// Fixes the fallback at 3 February 2001, a date that no text in the table spells out, so a result
// equal to it can only come from the default.
QDate soloIso(const QString& t) { return DataDaISOOppureDefault(t, QDate(2001, 2, 3)); }

// The compact readers replace each unreadable part by itself: year by 2000, month by 1, day by 1,
// so "202603" gives 1 March 2026. Parts that are numbers but form no real date, as in "20260230",
// give an invalid date instead. The ISO readers replace the whole date with today or the given
// default, and ignore a time after the date.
INSTANTIATE_TEST_SUITE_P(
    Casi, DataDaTesto,
    testing::Values(
        CasoDaTesto{"compatta", DataDaAAAAMMGG, "20260305", QDate(2026, 3, 5)},
        CasoDaTesto{"compatta2", DataDaAAAAMMGG2, "20260305", QDate(2026, 3, 5)},
        CasoDaTesto{"anno_non_numero", DataDaAAAAMMGG, "xxxx0305", QDate(2000, 3, 5)},
        CasoDaTesto{"mese_non_numero", DataDaAAAAMMGG, "2026xx05", QDate(2026, 1, 5)},
        CasoDaTesto{"giorno_non_numero", DataDaAAAAMMGG, "202603", QDate(2026, 3, 1)},
        CasoDaTesto{"vuota", DataDaAAAAMMGG, "", QDate(2000, 1, 1)},
        CasoDaTesto{"impossibile", DataDaAAAAMMGG, "20260230", QDate()},
        CasoDaTesto{"trattini", DataDaAAAA_MM_GG, "2026-03-05", QDate(2026, 3, 5)},
        CasoDaTesto{"trattini_impossibile", DataDaAAAA_MM_GG, "2026-13-05", QDate()},
        CasoDaTesto{"iso_valida", DataDaISOOppureOggi, "2026-03-05", QDate(2026, 3, 5)},
        CasoDaTesto{"iso_mese_13_oggi", DataDaISOOppureOggi, "2026-13-01",
                    QDate::currentDate()},
        CasoDaTesto{"iso_vuota_oggi", DataDaISOOppureOggi, "", QDate::currentDate()},
        CasoDaTesto{"iso_con_ora", soloIso, "2026-03-05T10:00:00", QDate(2026, 3, 5)},
        CasoDaTesto{"iso_default", soloIso, "2026-02-30", QDate(2001, 2, 3)},
        CasoDaTesto{"iso_non_numero_default", soloIso, "abcd-03-05", QDate(2001, 2, 3)}),
    nomeDaTesto);

// --- hours --------------------------------------------------------------------------------

TEST(Ore, SeparaEDaStringa) {
  // Text must be two whole numbers around a single colon, with spaces allowed; otherwise both
  // parts become 0, so "12:3x" does not keep its 12. Decimal hours are rounded to two places: one
  // minute is 0.01666..., hence 0.02.
  struct {
    const char* testo;
    int ore, minuti;
    double decimali;
  } casi[] = {{"7:45", 7, 45, 7.75}, {"7", 0, 0, 0},     {"a:30", 0, 0, 0},
              {"12:3x", 0, 0, 0},    {" 8 : 30 ", 8, 30, 8.5}, {"0:01", 0, 1, 0.02},
              {"", 0, 0, 0},         {"1:2:3", 0, 0, 0}};
  for (const auto& c : casi) {
    // Starting from -1 shows that rejected text still sets the outputs to 0 and does not leave
    // them untouched.
    int o = -1, m = -1;
    SeparaOreMinuti(c.testo, o, m);
    EXPECT_EQ(o, c.ore) << c.testo;
    EXPECT_EQ(m, c.minuti) << c.testo;
    double d = -1;
    OreDaStringa(c.testo, d);
    EXPECT_DOUBLE_EQ(d, c.decimali) << c.testo;
  }
}

struct CasoOre {
  const char* nome;
  double decimali;
  // For negative times both parts carry the sign: -1.5 is -1 and -30. Below one hour only the
  // minutes can show it, since the hours are 0.
  int ore, minuti;
  QString testo;
};
void PrintTo(const CasoOre& c, std::ostream* os) { *os << c.nome; }
std::string nomeOre(const testing::TestParamInfo<CasoOre>& i) { return i.param.nome; }

class OreMinuti : public testing::TestWithParam<CasoOre> {};

TEST_P(OreMinuti, PartiETesto) {
  const CasoOre& c = GetParam();
  // -99 is used because -1 is a valid result here, the hours of -1.5.
  int o = -99, m = -99;
  OreDecimaliToOreMinuti(c.decimali, o, m);
  EXPECT_EQ(o, c.ore);
  EXPECT_EQ(m, c.minuti);
  EXPECT_EQ(OreToStr(c.decimali), c.testo);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, OreMinuti,
    testing::Values(CasoOre{"un_quarto", 0.25, 0, 15, "00:15"},
                    CasoOre{"una_e_mezza", 1.5, 1, 30, "01:30"},
                    CasoOre{"oltre_cento", 125.5, 125, 30, "125:30"},
                    CasoOre{"mai_sessanta_minuti", 1.999, 2, 0, "02:00"},
                    CasoOre{"quasi_un_ora", 0.9999, 1, 0, "01:00"},
                    CasoOre{"zero", 0, 0, 0, "00:00"},
                    CasoOre{"decimo", 1.1, 1, 6, "01:06"},
                    CasoOre{"negativa", -1.5, -1, -30, "-01:30"},
                    CasoOre{"negativa_sotto_ora", -0.25, 0, -15, "-00:15"},
                    CasoOre{"negativa_mai_sessanta", -1.999, -2, 0, "-02:00"}),
    nomeOre);

TEST(Ore, OreMinutiToStrEDecimali) {
  EXPECT_EQ(OreMinutiToStr(7, 45), "07:45");
  EXPECT_EQ(OreMinutiToStr(1, 59), "01:59");
  // Minutes above 59 are carried over: 90 minutes become one hour and 30.
  EXPECT_EQ(OreMinutiToStr(0, 90), "01:30");
  double d = 0;
  OreMinutiToOreDecimali(1, 30, d);
  EXPECT_DOUBLE_EQ(d, 1.5);
  OreMinutiToOreDecimali(0, 1, d);
  EXPECT_DOUBLE_EQ(d, 0.02);
  // 20 minutes are 0.3333... of an hour, so the two-place result is 2.33 and converting it back
  // does not give an exact 2:20.
  OreMinutiToOreDecimali(2, 20, d);
  EXPECT_DOUBLE_EQ(d, 2.33);
}

// Seconds are rounded to the nearest: 1.5083333 hours are 5429.99988 seconds, which must count as
// 5430, or 1:30:30, where cutting off the fraction would give 29 seconds. The hours do not wrap at
// 24, so 25.0002778 stays at 25 hours and 1 second.
TEST(Ore, DecimaliToHMS) {
  struct {
    double decimali;
    int ore, minuti, secondi;
  } casi[] = {{1.5083333, 1, 30, 30}, {0, 0, 0, 0}, {2.75, 2, 45, 0}, {25.0002778, 25, 0, 1}};
  for (const auto& c : casi) {
    int o = -1, m = -1, s = -1;
    OreDecimaliToHMS(c.decimali, o, m, s);
    EXPECT_EQ(o, c.ore) << c.decimali;
    EXPECT_EQ(m, c.minuti) << c.decimali;
    EXPECT_EQ(s, c.secondi) << c.decimali;
  }
}

}  // namespace
