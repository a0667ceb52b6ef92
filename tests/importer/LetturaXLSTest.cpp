// Workbooks read by the importer, whole or in virtual mode, one cell at a time as the readers ask
// for it: generated workbooks (libxlsxwriter, part by part, the legacy .xls fixture).
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "importer/UDMMolvrade.h"
#include "platform/Excel.h"
#include "tests/support/XlsxAMano.h"

namespace {

using orv::CartellaXLS;
using orv::TDMMolvrade;

// Strings 0-3; styles: 0 general, 1 built-in short date, 2 own "#,##0.00".
const QByteArray kStringhe =
    "<si><t>Codice</t></si><si><t xml:space=\"preserve\">  ABCDEFGHIJKLMN  </t></si>"
    "<si><t>12,5</t></si><si><t>12.5</t></si>";
// Id 164 belongs to this workbook and means nothing without this entry, while id 14 in kXf is
// built into the spreadsheet format and needs none.
const QByteArray kFormati = "<numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/>";
// A cell's s attribute is the position in this list, counted from 0, so a new format must go at
// the end: put first, it would turn the date in C1 into something else.
const QByteArray kXf = "<xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>";
// Row 1 holds one cell for each kind of value, row 2 the texts that look like numbers. In C1 the
// serial 45000 is 15/03/2023 when days count from 1900 and 16/03/2027, 1462 days later, when they
// count from 1904. H1 and I1 are two halves, one after an even and one after an odd number. Rows
// 50 and 51 stand on either side of the preview's limit.
const QByteArray kFoglio1 =
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"2\"><v>1234.5</v></c>"
    "<c r=\"C1\" s=\"1\"><v>45000</v></c><c r=\"D1\" t=\"b\"><v>1</v></c>"
    "<c r=\"E1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"F1\" t=\"str\"><f>A1&amp;\"x\"</f><v>calcolato</v></c>"
    "<c r=\"G1\" t=\"d\"><v>2023-03-15T18:30:00</v></c><c r=\"H1\"><v>2.5</v></c>"
    "<c r=\"I1\"><v>3.5</v></c></row>"
    "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>2</v></c>"
    "<c r=\"C2\" t=\"s\"><v>3</v></c></row>"
    "<row r=\"50\"><c r=\"A50\" t=\"inlineStr\"><is><t>riga50</t></is></c></row>"
    "<row r=\"51\"><c r=\"A51\" t=\"inlineStr\"><is><t>riga51</t></is></c></row>";
const QByteArray kFoglio2 = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>altro</t></is></c></row>";

// The folder lives until the program ends and the tests here share it, so each test needs file
// names of its own, apart from mano.xlsx and mano1904.xlsx, which are meant to be reused.
QString cartellaDati() {
  static QTemporaryDir dir;  // one per test program
  return dir.path();
}

// Writes the workbook the first time it is asked for and then returns the same file. The date
// system is part of the name because it changes what the file contains. If writing fails the path
// is still returned, and the caller's ASSERT on the opening stops the test.
QString manoXlsx(bool data1904) {
  const QString p = QDir(cartellaDati()).filePath(data1904 ? "mano1904.xlsx" : "mano.xlsx");
  if (!QFile::exists(p)) {
    EXPECT_TRUE(orv::test::scriviXlsx(p, {{"Listino", kFoglio1}, {"Secondo", kFoglio2}}, kStringhe,
                                      kFormati, kXf, data1904));
  }
  return p;
}

// foglio, riga and colonna count from 1. tipo is the reading asked for: 1 text, 2 integer, 3
// number, 4 date. ndec depends on it: for a text it is the longest length kept, with 0 for no cut;
// for a number it is the decimals to round to, with -1 for no rounding.
struct CasoCella {
  const char* nome;
  bool virtuale;
  bool data1904;
  int foglio;
  int riga, colonna, tipo, ndec;
  QVariant predefinito;
  QVariant atteso;
};
void PrintTo(const CasoCella& c, std::ostream* os) { *os << c.nome; }

class ValoreCella : public ::testing::TestWithParam<CasoCella> {};

// Opens the workbook in the mode of the case, selects the sheet, then asks for one cell. The
// opening is an ASSERT because xls would otherwise be used while still null. Both sheet names are
// expected in virtual mode too, although the preview has no cells of the second.
TEST_P(ValoreCella, ComeLoChiedonoILettori) {
  const CasoCella& c = GetParam();
  TDMMolvrade dm(cartellaDati());
  std::unique_ptr<CartellaXLS> xls;
  QStringList fogli;
  ASSERT_TRUE(dm.ApriXLS(manoXlsx(c.data1904), xls, &fogli, c.virtuale)) << dm.UltimoErrore().toStdString();
  EXPECT_EQ(fogli, (QStringList{"Listino", "Secondo"}));
  EXPECT_EQ(xls->FoglioAttivo(), 1);
  ASSERT_TRUE(xls->SelezionaFoglio(c.foglio));
  const QVariant v = dm.GetValoreCella(xls.get(), c.riga, c.colonna, c.predefinito, c.tipo, c.ndec);
  EXPECT_EQ(v, c.atteso) << v.toString().toStdString();
}

const QDateTime kGiorno(QDate(2023, 3, 15), QTime(0, 0));

// A preview cell is the text the sheet shows, so 1234.5 comes as "1.234,50" and, asked for as a
// number, falls back to the default because of its grouping dot. "12,5" reads as 12.5 and "12.5"
// does not. Past row 50 the preview gives an empty text, while row 0 gives the default. The full
// opening keeps typed values: integers round halves to even (2.5 to 2, 3.5 to 4), numbers round
// them up (1234.5 to 1235), a boolean asked for as a number gives an invalid QVariant and an error
// cell the default.
INSTANTIATE_TEST_SUITE_P(
    Importatore, ValoreCella,
    ::testing::Values(
        CasoCella{"VirtualeTestoMostrato", true, false, 1, 1, 1, 1, 0, "x", "Codice"},
        CasoCella{"VirtualeNumeroComeLoMostraIlFormato", true, false, 1, 1, 2, 1, 0, "x", "1.234,50"},
        CasoCella{"VirtualeDataAllItaliana", true, false, 1, 1, 3, 1, 0, "x", "15/03/2023"},
        CasoCella{"VirtualeBooleano", true, false, 1, 1, 4, 1, 0, "x", "VERO"},
        CasoCella{"VirtualeDodiciVirgolaCinque", true, false, 1, 2, 2, 3, -1, -1.0, 12.5},
        CasoCella{"VirtualeConPuntoIlPredefinito", true, false, 1, 2, 3, 3, -1, -1.0, -1.0},
        CasoCella{"VirtualeNumeroRaggruppatoNonSiLegge", true, false, 1, 1, 2, 3, -1, -1.0, -1.0},
        CasoCella{"VirtualeTestoTagliatoADieci", true, false, 1, 2, 1, 1, 10, "", "ABCDEFGHIJ"},
        CasoCella{"VirtualeDataLetta", true, false, 1, 1, 3, 4, 0, QDateTime(), kGiorno},
        CasoCella{"VirtualeRiga50", true, false, 1, 50, 1, 1, 0, "x", "riga50"},
        CasoCella{"VirtualeRiga51Vuota", true, false, 1, 51, 1, 1, 0, "x", ""},
        CasoCella{"VirtualeSecondoFoglioVuoto", true, false, 2, 1, 1, 1, 0, "x", ""},
        CasoCella{"VirtualeRigaZeroIlPredefinito", true, false, 1, 0, 1, 1, 0, "x", "x"},
        CasoCella{"Virtuale1904", true, true, 1, 1, 3, 1, 0, "x", "16/03/2027"},
        CasoCella{"TestoMostrato", false, false, 1, 1, 2, 1, 0, "x", "1.234,50"},
        CasoCella{"NumeroArrotondato", false, false, 1, 1, 2, 3, 0, -1.0, 1235.0},
        CasoCella{"NumeroSenzaArrotondare", false, false, 1, 1, 2, 3, -1, -1.0, 1234.5},
        CasoCella{"DataComeNumeroIlPredefinito", false, false, 1, 1, 3, 3, -1, -1.0, -1.0},
        CasoCella{"DataComeData", false, false, 1, 1, 3, 4, 0, QDateTime(), kGiorno},
        CasoCella{"Data1904", false, true, 1, 1, 3, 4, 0, QDateTime(),
                  QDateTime(QDate(2027, 3, 16), QTime(0, 0))},
        CasoCella{"NumeroComeDataIlPredefinito", false, false, 1, 1, 2, 4, 0, QDateTime(), QDateTime()},
        CasoCella{"DataOraComeInteroResta", false, false, 1, 1, 7, 2, 0, 0,
                  QDateTime(QDate(2023, 3, 15), QTime(18, 30))},
        CasoCella{"InteroMetaAlPari", false, false, 1, 1, 8, 2, 0, 0, qint64(2)},
        CasoCella{"InteroMetaAlPariInSu", false, false, 1, 1, 9, 2, 0, 0, qint64(4)},
        CasoCella{"BooleanoNessunValore", false, false, 1, 1, 4, 3, 0, -1.0, QVariant()},
        CasoCella{"ErroreIlPredefinito", false, false, 1, 1, 5, 3, 0, -1.0, -1.0},
        CasoCella{"FormulaIlRisultato", false, false, 1, 1, 6, 1, 0, "x", "calcolato"},
        CasoCella{"TestoDodiciVirgolaCinque", false, false, 1, 2, 2, 3, -1, -1.0, 12.5},
        CasoCella{"TestoConPuntoIlPredefinito", false, false, 1, 2, 3, 3, -1, -1.0, -1.0},
        CasoCella{"TestoNonInteroIlPredefinito", false, false, 1, 2, 2, 2, 0, 7, qint64(7)},
        CasoCella{"TestoTagliatoADieci", false, false, 1, 2, 1, 1, 10, "", "ABCDEFGHIJ"},
        CasoCella{"Riga51Letta", false, false, 1, 51, 1, 1, 0, "x", "riga51"},
        CasoCella{"SecondoFoglio", false, false, 2, 1, 1, 1, 0, "x", "altro"},
        CasoCella{"CellaMancanteIlPredefinito", false, false, 1, 9, 9, 3, 2, -1.0, -1.0},
        CasoCella{"ColonnaZeroIlPredefinito", false, false, 1, 1, 0, 3, 2, -1.0, -1.0}),
    [](const auto& info) { return std::string(info.param.nome); });

// A failed opening must change nothing for the caller: the pointer stays the same and the cells
// already read still answer. Both are checked after each failure, in both modes, so damage done by
// one attempt cannot hide behind the next.
TEST(ApriXLS, FileNonAdattoFalsoEIlFoglioDelChiamanteResta) {
  TDMMolvrade dm(cartellaDati());
  std::unique_ptr<CartellaXLS> xls;
  ASSERT_TRUE(dm.ApriXLS(manoXlsx(false), xls, nullptr, true));
  const CartellaXLS* prima = xls.get();
  const QString csv = QDir(cartellaDati()).filePath("lista.csv");
  // Opening for writing is enough to create the file; the temporary QFile closes it at once and
  // leaves it empty.
  QFile(csv).open(QIODevice::WriteOnly);
  const QString rotto = QDir(cartellaDati()).filePath("rotto.xlsx");
  {
    // The inner block closes the file, so its bytes are on disk before the importer opens it.
    QFile f(rotto);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first four bytes are the signature of a zip entry, so a look at the start alone would
    // take this for an xlsx. The space after \x04 ends the escape, which would otherwise swallow
    // any hexadecimal digits that follow.
    f.write("PK\x03\x04 non un archivio");
  }
  for (const QString& f : {csv, QDir(cartellaDati()).filePath("manca.xlsx"), rotto}) {
    for (bool virtuale : {true, false}) {
      EXPECT_FALSE(dm.ApriXLS(f, xls, nullptr, virtuale)) << f.toStdString();
      EXPECT_EQ(xls.get(), prima);
      EXPECT_EQ(dm.GetValoreCella(xls.get(), 1, 1, "", 1, 0), QVariant("Codice"));
    }
  }
}

// A sheet that breaks past row 51: the preview never gets there, the full opening does.
TEST(ApriXLS, IlModoVirtualeNonLeggeOltreLaRiga50) {
  const QString p = QDir(cartellaDati()).filePath("troncato.xlsx");
  QByteArray righe;
  for (int r = 1; r <= 60; ++r)
    righe += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) +
             "\"><v>" + QByteArray::number(r) + "</v></c></row>";
  // Row 61 asks for shared string 999 and is followed by a tag that never closes, so a reader that
  // goes to the end of the sheet must stumble on it.
  righe += "<row r=\"61\"><c r=\"A61\" t=\"s\"><v>999</v></c></row><rotto";
  ASSERT_TRUE(orv::test::scriviXlsx(p, {{"Dati", righe}}));
  TDMMolvrade dm(cartellaDati());
  std::unique_ptr<CartellaXLS> xls;
  EXPECT_FALSE(dm.ApriXLS(p, xls, nullptr, false));
  // The same pointer is used after the refused full opening: the virtual one succeeds on the very
  // same file because it stops at row 50.
  ASSERT_TRUE(dm.ApriXLS(p, xls, nullptr, true));
  EXPECT_EQ(dm.CellData->RowCount(), 50);
  // The preview holds the text "50", and a reading of type 2 turns it into the integer.
  EXPECT_EQ(dm.GetValoreCella(xls.get(), 50, 1, 0, 2, 0), QVariant(qint64(50)));
}

// libxlsxwriter's workbook and the legacy .xls: the same readings.
TEST(ApriXLS, CartelleGenerateELegacy) {
  const QString p = QDir(cartellaDati()).filePath("generato.xlsx");
  orv::CartellaExcel c;
  c.nuova("Articoli");
  // Sixty rows, so that A51 is really in the file and its empty reading below comes from the
  // preview's limit and not from a missing cell.
  for (int r = 1; r <= 60; ++r) c.foglioAttivo()->impostaCella(r, 1, QStringLiteral("A%1").arg(r));
  c.foglioAttivo()->impostaCella(2, 2, QStringLiteral("12,5"));
  c.foglioAttivo()->impostaCella(2, 3, QDate(2023, 3, 15));
  ASSERT_TRUE(c.salva(p));
  TDMMolvrade dm(cartellaDati());
  std::unique_ptr<CartellaXLS> xls;
  ASSERT_TRUE(dm.ApriXLS(p, xls, nullptr, true));
  EXPECT_EQ(dm.GetValoreCella(xls.get(), 50, 1, "", 1, 0), QVariant("A50"));
  EXPECT_EQ(dm.GetValoreCella(xls.get(), 51, 1, "", 1, 0), QVariant(""));
  EXPECT_EQ(dm.GetValoreCella(xls.get(), 2, 2, 0.0, 3, 2), QVariant(12.5));
  EXPECT_EQ(dm.GetValoreCella(xls.get(), 2, 3, "", 1, 0), QVariant("15/03/2023"));

  const QString xlsFile = QDir(cartellaDati()).filePath("legacy.xls");
  // QFile::copy refuses to overwrite, so a copy left by an earlier round of this test in the same
  // program would make the next one fail.
  QFile::remove(xlsFile);
  // The library's fixture, beside this program's own data folder.
  ASSERT_TRUE(QFile::copy(
      QDir::cleanPath(QStringLiteral(ORV_TEST_DATA "/../../platform/data/listino_biff8.xls")),
      xlsFile));
  QStringList fogli;
  ASSERT_TRUE(dm.ApriXLS(xlsFile, xls, &fogli, true));
  EXPECT_EQ(fogli, (QStringList{"Articoli", "Vuoto"}));
  EXPECT_EQ(dm.GetValoreCella(xls.get(), 2, 2, "", 1, 0), QVariant(QString::fromUtf8("Caffè in grani")));
  EXPECT_EQ(dm.GetValoreCella(xls.get(), 2, 3, "", 1, 0), QVariant("15/03/2023"));
  EXPECT_EQ(dm.GetValoreCella(xls.get(), 2, 4, "", 1, 0), QVariant("12,25"));
  ASSERT_TRUE(dm.ApriXLS(xlsFile, xls, nullptr, false));
  EXPECT_EQ(dm.GetValoreCella(xls.get(), 2, 3, QDateTime(), 4, 0), QVariant(kGiorno));
  // 12.25 to one decimal gives 12.3: a number's half goes away from zero, where rounding to even
  // would give 12.2.
  EXPECT_EQ(dm.GetValoreCella(xls.get(), 2, 4, 0.0, 3, 1), QVariant(12.3));
}

// The preview keeps the first sheet's measures as the file gives them, in the spreadsheet's
// pixels at 96 per inch: widths in characters of a 7-pixel digit, heights in points, hidden
// ones 0, the rest the sheet's defaults (64 by 20 when it says nothing, as a legacy .xls).
TEST(ApriXLS, MisureDelFoglioInPixel) {
  const QString p = QDir(cartellaDati()).filePath("misure.xlsx");
  // Column 2 is 20.7109375 × 7 = 144.98, drawn as 145 pixels, and columns 3 to 5 are 9.140625 × 7
  // = 63.98, drawn as 64. Column 6 has a width but is hidden, so it must measure 0.
  const QByteArray prima =
      "<sheetFormatPr defaultRowHeight=\"12.75\"/><cols><col min=\"2\" max=\"2\" width=\"20.7109375\" customWidth=\"1\"/>"
      "<col min=\"3\" max=\"5\" width=\"9.140625\"/><col min=\"6\" max=\"6\" width=\"4\" hidden=\"1\"/></cols>";
  // Points become pixels by 96/72: the 30 of row 1 make 40, and the default 12.75 makes 17 for row
  // 2, which has no height of its own.
  const QByteArray righe = "<row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                           "<row r=\"2\"><c r=\"A2\"><v>2</v></c></row>"
                           "<row r=\"3\" hidden=\"1\"><c r=\"A3\"><v>3</v></c></row>";
  ASSERT_TRUE(orv::test::scriviXlsx(p, {{"Dati", righe}}, {}, {}, "<xf numFmtId=\"0\"/>", false, {prima}));
  TDMMolvrade dm(cartellaDati());
  std::unique_ptr<CartellaXLS> xls;
  ASSERT_TRUE(dm.ApriXLS(p, xls, nullptr, true));
  ASSERT_EQ(xls->Info().misure.size(), 1);
  const orv::MisureFoglio& m = xls->Info().misure[0];
  // Columns 1 and 7 lie on either side of the declared ones and take the default width; 3 and 5
  // are the two ends of one range.
  const struct {
    int colonna, larghezza;
  } colonne[] = {{1, 64}, {2, 145}, {3, 64}, {5, 64}, {6, 0}, {7, 64}};
  for (const auto& c : colonne) EXPECT_EQ(m.pixelColonna(c.colonna), c.larghezza) << "colonna " << c.colonna;
  // Row 40 is not in the sheet at all and still has the sheet's default height.
  const struct {
    int riga, altezza;
  } righeAttese[] = {{1, 40}, {2, 17}, {3, 0}, {40, 17}};
  for (const auto& r : righeAttese) EXPECT_EQ(m.pixelRiga(r.riga), r.altezza) << "riga " << r.riga;

  // What a sheet that says nothing (and a legacy .xls) draws.
  const orv::MisureFoglio nulla;
  EXPECT_EQ(nulla.pixelColonna(3), 64);
  EXPECT_EQ(nulla.pixelRiga(3), 20);
}

// The counts are the highest row and column used, not the number of cells: three cells kept give 7
// rows and 9 columns. The second value at (7, 2) replaces the first. An empty place reads as an
// empty text, whether its row has other cells (3) or none (5).
TEST(SparseCellArray, OrdinataEUltimoValoreVince) {
  orv::TSparseCellArray a;
  EXPECT_EQ(a.RowCount(), 0);
  a.AddValue(7, 2, "b");
  a.AddValue(3, 9, "c");
  a.AddValue(7, 1, "a");
  a.AddValue(7, 2, "B");
  EXPECT_EQ(a.RowCount(), 7);
  EXPECT_EQ(a.ColCount(), 9);
  EXPECT_EQ(a.GetValue(7, 1) + a.GetValue(7, 2) + a.GetValue(3, 9), "aBc");
  EXPECT_EQ(a.GetValue(3, 1), "");
  EXPECT_EQ(a.GetValue(5, 2), "");
}

}  // namespace
