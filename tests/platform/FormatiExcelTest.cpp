// The text a cell shows under its number format, in the Italian regional format, and the
// strict reading of a number typed that way.
#include <gtest/gtest.h>

#include <QDateTime>

#include "platform/FormatiExcel.h"
#include "platform/FormatoItaliano.h"
#include "platform/Percorsi.h"

namespace {

// The flag for the 1904 date system comes last with a default, so only the row that needs it has
// to name it.
struct CasoFormato {
  const char* nome;
  double valore;
  const char* codice;
  const char* atteso;
  bool data1904 = false;
};
// gtest finds this by overload and prints the case name in a failure instead of the raw bytes of
// the struct.
void PrintTo(const CasoFormato& c, std::ostream* os) { *os << c.nome; }
class TestoFormattato : public ::testing::TestWithParam<CasoFormato> {};

TEST_P(TestoFormattato, ComeLoMostraLaCella) {
  const CasoFormato& c = GetParam();
  // Codes and expected texts hold characters such as the euro sign, so both sides go through
  // UTF-8.
  EXPECT_EQ(orv::testoNumeroFormattato(c.valore, QString::fromUtf8(c.codice), c.data1904).toStdString(),
            c.atteso);
}

// Halves round away from zero: 0.125 as a whole percentage is 12.5 and gives 13%, and 2.675 gives
// 2,68 although its binary value lies just below the half. A comma after the last digit divides by
// a thousand, so 1234567 becomes 1234.567 and shows 1.235. The letters mm mean minutes beside
// hours or seconds and the month elsewhere. Brackets let hours pass 24: 1.5 days are 36 hours. The
// 1904 system starts 1462 days later, which moves serial 45000 from 15/03/2023 to 16/03/2027.
INSTANTIATE_TEST_SUITE_P(
    Excel, TestoFormattato,
    ::testing::Values(
        CasoFormato{"GeneraleDecimaleConVirgola", 12.5, "General", "12,5"},
        CasoFormato{"GeneraleIntero", 1234567, "General", "1234567"},
        CasoFormato{"GeneraleUndiciCaratteri", 1.0 / 3, "General", "0,333333333"},
        CasoFormato{"GeneraleNegativo", -2.25, "General", "-2,25"},
        CasoFormato{"GeneraleGrandeConEsponente", 123456789012345.0, "General", "1,23457E+14"},
        CasoFormato{"DueDecimali", 3.14159, "0.00", "3,14"},
        CasoFormato{"MetaArrotondataComeExcel", 2.675, "0.00", "2,68"},
        CasoFormato{"Migliaia", 1234567.891, "#,##0.00", "1.234.567,89"},
        CasoFormato{"MigliaiaSenzaDecimali", 1234.5, "#,##0", "1.235"},
        CasoFormato{"ZeroConCancelletto", 0, "#", ""},
        CasoFormato{"ZeriIniziali", 42, "00000", "00042"},
        CasoFormato{"Percento", 0.125, "0%", "13%"},
        CasoFormato{"PercentoDecimali", 0.1234, "0.00%", "12,34%"},
        CasoFormato{"Scientifico", 12345, "0.00E+00", "1,23E+04"},
        CasoFormato{"ValutaTraVirgolette", 1234.5, "\"€ \"#,##0.00", "€ 1.234,50"},
        CasoFormato{"ValutaConLocale", 1234.5, "[$€-410] #,##0.00", "€ 1.234,50"},
        CasoFormato{"NegativoTraParentesi", -5, "#,##0 ;(#,##0)", "(5)"},
        CasoFormato{"NegativoInRosso", -5, "0.00;[Red]-0.00", "-5,00"},
        CasoFormato{"SezioneZero", 0, "0;-0;\"zero\"", "zero"},
        CasoFormato{"MigliaiaDivise", 1234567, "#,##0,", "1.235"},
        CasoFormato{"Data", 45000, "dd/mm/yyyy", "15/03/2023"},
        CasoFormato{"DataCorta", 45000, "d/m/yy", "15/3/23"},
        CasoFormato{"DataConMese", 45000, "d-mmm-yy", "15-mar-23"},
        CasoFormato{"DataEstesa", 45000, "dddd d mmmm yyyy", "mercoledì 15 marzo 2023"},
        CasoFormato{"DataOra", 45000.75, "dd/mm/yyyy hh:mm", "15/03/2023 18:00"},
        CasoFormato{"MinutiDopoLOra", 0.5104166666666666, "h:mm:ss", "12:15:00"},
        CasoFormato{"MinutiPrimaDeiSecondi", 0.0104166666666667, "mm:ss", "15:00"},
        CasoFormato{"OreTrascorse", 1.5, "[h]:mm:ss", "36:00:00"},
        CasoFormato{"AmPm", 0.75, "h:mm AM/PM", "6:00 PM"},
        CasoFormato{"Sistema1904", 45000, "dd/mm/yyyy", "16/03/2027", true},
        CasoFormato{"IncorporatoDataBreve", 45000, "dd/mm/yyyy", "15/03/2023"},
        CasoFormato{"LetteraTraVirgoletteNonFaUnaData", 12.5, "0.00\" d\"", "12,50 d"}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(FormatiExcel, IncorporatiEDate) {
  EXPECT_EQ(orv::codiceFormatoIncorporato(14), "dd/mm/yyyy");
  EXPECT_EQ(orv::codiceFormatoIncorporato(4), "#,##0.00");
  // An identifier without a built-in code falls back to General.
  EXPECT_EQ(orv::codiceFormatoIncorporato(999), "General");
  EXPECT_TRUE(orv::codiceFormatoData(orv::codiceFormatoIncorporato(22)));
  EXPECT_FALSE(orv::codiceFormatoData("General"));
  // A letter inside quotes is literal text, so this d does not turn a number format into a date
  // format.
  EXPECT_FALSE(orv::codiceFormatoData("0.00\" d\""));
  // The serials 59 and 61 stand on either side of 60, which in the 1900 system is the 29 February
  // 1900 that never existed; 45000.75 checks that the time of day survives the round trip.
  for (bool s1904 : {false, true})
    for (double seriale : {1.0, 59.0, 61.0, 45000.75})
      EXPECT_DOUBLE_EQ(orv::serialeDaData(orv::dataDaSeriale(seriale, s1904), s1904), seriale);
  // Under General a date value shows its full date and time, not its serial number.
  EXPECT_EQ(orv::testoDataFormattata(QDateTime(QDate(2023, 3, 15), QTime(18, 30)), "General"),
            "15/03/2023 18:30:00");
}

// An empty optional means that the text must be refused, which keeps a refusal distinct from a
// valid zero.
struct CasoNumero {
  const char* testo;
  std::optional<double> atteso;
};
void PrintTo(const CasoNumero& c, std::ostream* os) { *os << c.testo; }
class NumeroRegionale : public ::testing::TestWithParam<CasoNumero> {};

TEST_P(NumeroRegionale, SoloComeLoScriveIlFormatoItaliano) {
  EXPECT_EQ(orv::leggiNumeroRegionale(QString::fromUtf8(GetParam().testo)), GetParam().atteso);
}

// Blanks around the number, a missing zero before the comma and an exponent are accepted: 1,5E+3
// is 1500. A point is refused in both roles, as a decimal mark in 12.5 and as a thousands
// separator in 1.234,5, and so is a unit after the number.
INSTANTIATE_TEST_SUITE_P(
    Excel, NumeroRegionale,
    ::testing::Values(CasoNumero{"12,5", 12.5}, CasoNumero{" -3 ", -3.0}, CasoNumero{",5", 0.5},
                      CasoNumero{"1,5E+3", 1500.0}, CasoNumero{"12.5", std::nullopt},
                      CasoNumero{"1.234,5", std::nullopt}, CasoNumero{"", std::nullopt},
                      CasoNumero{"12,5 kg", std::nullopt}));

struct CasoNomeFile {
  const char* percorso;
  const char* atteso;
};
void PrintTo(const CasoNomeFile& c, std::ostream* os) { *os << c.percorso; }
class SostituisciNomeFile : public ::testing::TestWithParam<CasoNomeFile> {};

TEST_P(SostituisciNomeFile, SoloIlNomeLaCartellaResta) {
  EXPECT_EQ(orv::SostituisciNomeFile(GetParam().percorso, "PEXORAL.FDB", "PEXORAL_I.FDB").toStdString(),
            GetParam().atteso);
}

// The file name is matched without regard to case, after either kind of slash or with no folder at
// all. Only the last component counts: the folder PEXORAL.FDB.old stays as it is, and a path whose
// file name differs comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Percorsi, SostituisciNomeFile,
    ::testing::Values(CasoNomeFile{"/srv/Archivio/pexoral.fdb", "/srv/Archivio/PEXORAL_I.FDB"},
                      CasoNomeFile{"C:\\Dati\\Pexoral.FDB", "C:\\Dati\\PEXORAL_I.FDB"},
                      CasoNomeFile{"Pexoral.FDB", "PEXORAL_I.FDB"},
                      CasoNomeFile{"/srv/PEXORAL.FDB.old/Listini.fdb", "/srv/PEXORAL.FDB.old/Listini.fdb"},
                      CasoNomeFile{"LISTINI", "LISTINI"}));

}  // namespace
