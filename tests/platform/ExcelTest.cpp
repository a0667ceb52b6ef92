/*
 * Exercises the reading and writing of Excel workbooks and the recognition of their format from
 * the first bytes. The reading tests use archives put together from the XML constants below and an
 * .xls kept with the test data; the writing tests save a workbook and read it back with a second
 * CartellaExcel, so writer and reader are checked against each other. Sheets, rows and columns
 * count from 1, and a sheet index of 0 means not found. The failure cases look at the return
 * value, the error text and what is left behind, whether sheets in memory or files on disk.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <memory>
#include <vector>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include "platform/Excel.h"

using namespace orv;

namespace {

// An .xlsx written part by part, to reach the forms other producers use.
bool scriviZip(const QString& percorso, const QList<std::pair<QString, QByteArray>>& parti) {
  QuaZip zip(percorso);
  if (!zip.open(QuaZip::mdCreate)) return false;
  for (const auto& [nome, dati] : parti) {
    // The parts are written one at a time through the same archive, so each is closed before the
    // next one opens.
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(nome))) return false;
    f.write(dati);
    f.close();
  }
  // Closing writes the archive's directory, so the error code says whether the whole file is good
  // only after this.
  zip.close();
  return zip.getZipError() == 0;
}

// The entry point of the package: it leads to xl/workbook.xml, from which the other parts are
// reached.
const QByteArray kRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

// The sheets name their parts by relationship id, rId7 and rId8, which have nothing to do with
// sheetId or position. The reader has to resolve them through the relationships of the workbook.
QByteArray workbookXml(bool data1904) {
  return QByteArray(R"(<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)") +
         (data1904 ? R"(<workbookPr date1904="1"/>)" : "<workbookPr/>") +
         R"(<sheets><sheet name="Listino" sheetId="1" r:id="rId7"/><sheet name="Vuoto" sheetId="2" r:id="rId8"/></sheets></workbook>)";
}

// One sheet's target is relative to the xl folder and the other is absolute from the root of the
// package; both forms must resolve. The part names are unusual on purpose of the case: "testi.xml"
// can be found only by its relationship type.
const QByteArray kWorkbookRels =
    R"(<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/foglio_a.xml"/>)"
    R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/foglio_b.xml"/>)"
    R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="testi.xml"/>)"
    R"(<Relationship Id="rId10" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

// Shared string 1 is made of runs with a phonetic hint that must not leak into the text.
const QByteArray kTesti =
    R"(<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<si><t>Codice</t></si><si><r><t>Caff</t></r><r><rPr><b/></rPr><t>è  amaro</t></r><rPh><t>XX</t></rPh></si>)"
    R"(<si><t xml:space="preserve"> spazi </t></si></sst>)";

// xf 0 general, 1 built-in date (14), 2 own date format, 3 own number format with a quoted "d".
const QByteArray kStili =
    R"(<?xml version="1.0"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="2"><numFmt numFmtId="164" formatCode="dd\-mm\-yyyy\ hh:mm"/><numFmt numFmtId="165" formatCode="0.00&quot; d&quot;"/></numFmts>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="14"/></cellStyleXfs>)"
    R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/></cellXfs></styleSheet>)";

// Every element carries the prefix x. Row 3 is missing, and in row 4 the first three cells have no
// reference, so they take columns 1 to 3; the next one states E4 and leaves column 4 empty. The
// third cell of that row has a formula, and its stored value is what gets read.
const QByteArray kFoglioA =
    R"(<?xml version="1.0"?><x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)"
    R"(<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="C1" t="inlineStr"><x:is><x:t>Prezzo</x:t></x:is></x:c></x:row>)"
    R"(<x:row r="2"><x:c r="A2" t="s"><x:v>1</x:v></x:c><x:c r="B2" s="1"><x:v>45000</x:v></x:c><x:c r="C2" s="3"><x:v>12.5</x:v></x:c></x:row>)"
    R"(<x:row r="4"><x:c t="b"><x:v>1</x:v></x:c><x:c s="2"><x:v>45000.75</x:v></x:c><x:c t="str"><x:f>A1</x:f><x:v>calcolato</x:v></x:c>)"
    R"(<x:c r="E4" t="s"><x:v>2</x:v></x:c></x:row></x:sheetData></x:worksheet>)";

// A sheet without rows, which must still count as a sheet and report 0 as its last row.
const QByteArray kFoglioB =
    R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData/></worksheet>)";

// EXPECT and not ASSERT, because a fatal assertion can be used only in a function that returns
// void. On failure the path is returned anyway and the caller's apri fails.
QString creaXlsxAMano(const QTemporaryDir& dir, bool data1904) {
  const QString p = dir.filePath(data1904 ? "mano1904.xlsx" : "mano.xlsx");
  EXPECT_TRUE(scriviZip(p, {{"[Content_Types].xml", "<Types/>"},
                            {"_rels/.rels", kRels},
                            {"xl/workbook.xml", workbookXml(data1904)},
                            {"xl/_rels/workbook.xml.rels", kWorkbookRels},
                            {"xl/testi.xml", kTesti},
                            {"xl/styles.xml", kStili},
                            {"xl/worksheets/foglio_a.xml", kFoglioA},
                            {"xl/worksheets/foglio_b.xml", kFoglioB}}));
  return p;
}

}  // namespace

TEST(ExcelLettura, XlsxScrittoDaAltriConTestiCondivisiStiliEPrefissi) {
  QTemporaryDir dir;
  CartellaExcel c;
  QString err;
  ASSERT_TRUE(c.apri(creaXlsxAMano(dir, false), &err)) << err.toStdString();
  ASSERT_EQ(c.numeroFogli(), 2);
  EXPECT_EQ(c.foglio(1).nome(), "Listino");
  EXPECT_EQ(c.foglio(2).nome(), "Vuoto");
  EXPECT_EQ(c.foglio(2).ultimaRiga(), 0);
  const FoglioExcel& f = c.foglio(1);
  EXPECT_EQ(f.ultimaRiga(), 4);
  // E4 alone pushes the last column to 5, although column 4 is empty in every row.
  EXPECT_EQ(f.ultimaColonna(), 5);
  EXPECT_EQ(f.cella(1, 1), QVariant(QString("Codice")));
  // A cell that is not in the file gives an invalid QVariant, distinct from an empty string.
  EXPECT_FALSE(f.cella(1, 2).isValid());
  EXPECT_EQ(f.cella(1, 3), QVariant(QString("Prezzo")));
  // The two runs "Caff" and "è  amaro" are joined with the double space intact, and the phonetic
  // "XX" is left out.
  EXPECT_EQ(f.cella(2, 1), QVariant(QString::fromUtf8("Caffè  amaro")));
  // Day 45000 in the 1900 system is 15 March 2023. The cell holds a plain number, and only style 1
  // makes it a date.
  EXPECT_EQ(f.cella(2, 2), QVariant(QDate(2023, 3, 15)));
  EXPECT_EQ(f.cella(2, 3), QVariant(12.5));  // a quoted "d" does not make a date format
  EXPECT_EQ(f.cella(4, 1), QVariant(true));  // cells without reference follow each other
  // The fraction 0.75 is three quarters of a day, so 18:00, and the result is a QDateTime instead
  // of a QDate.
  EXPECT_EQ(f.cella(4, 2), QVariant(QDateTime(QDate(2023, 3, 15), QTime(18, 0))));
  EXPECT_EQ(f.cella(4, 3), QVariant(QString("calcolato")));
  EXPECT_EQ(f.cella(4, 5), QVariant(QString(" spazi ")));
}

TEST(ExcelLettura, SistemaDate1904) {
  QTemporaryDir dir;
  CartellaExcel c;
  ASSERT_TRUE(c.apri(creaXlsxAMano(dir, true)));
  // The same 45000 falls 1462 days later when the workbook counts from 1904: 16 March 2027 instead
  // of 15 March 2023.
  EXPECT_EQ(c.foglio(1).cella(2, 2), QVariant(QDate(2027, 3, 16)));
}

TEST(ExcelScrittura, AndataERitornoConTuttiITipi) {
  QTemporaryDir dir;
  const QString p = dir.filePath("giro.xlsx");
  CartellaExcel c;
  c.nuova("Dati");
  FoglioExcel& f = *c.foglioAttivo();
  // 15 January 1900 comes before the 29 February 1900 that Excel counts though it never existed,
  // so dates on both sides of that day are covered. The QTime has no date and must come back as a
  // time alone.
  const QList<QVariant> valori = {QString::fromUtf8("Città € \"q\""), 1234.5678, qint64(9007199254740),
                                  true, QDate(1900, 1, 15), QDate(2024, 2, 29),
                                  QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)), QTime(7, 30)};
  // The values fill columns 1 to 8 of row 2; rows 1, 3 and 4 stay empty, so the reader must keep
  // the gaps.
  for (int i = 0; i < valori.size(); ++i) f.impostaCella(2, i + 1, valori[i]);
  f.impostaCella(5, 2, QString("ultimo"));
  QString err;
  ASSERT_TRUE(c.salva(p, &err)) << err.toStdString();

  CartellaExcel letta;
  ASSERT_TRUE(letta.apri(p, &err)) << err.toStdString();
  const FoglioExcel& g = letta.foglio(1);
  EXPECT_EQ(g.nome(), "Dati");
  EXPECT_EQ(g.ultimaRiga(), 5);
  EXPECT_EQ(g.cella(2, 1), valori[0]);
  EXPECT_EQ(g.cella(2, 2), QVariant(1234.5678));
  // A cell stores numbers as doubles, so the integer comes back as one. It is below 2^53, hence
  // without loss.
  EXPECT_EQ(g.cella(2, 3), QVariant(9007199254740.0));
  EXPECT_EQ(g.cella(2, 4), QVariant(true));
  EXPECT_EQ(g.cella(2, 5), valori[4]);
  EXPECT_EQ(g.cella(2, 6), valori[5]);
  EXPECT_EQ(g.cella(2, 7), valori[6]);
  EXPECT_EQ(g.cella(2, 8), valori[7]);
  EXPECT_FALSE(g.cella(3, 1).isValid());
  EXPECT_EQ(g.cella(5, 2), QVariant(QString("ultimo")));
}

// The writer runs in a link namespace of its own, with a C library of its own: variables added
// by the program after the first workbook move the process's environment, and the old array
// goes back to the allocator and gets reused. The next workbook must still be written.
TEST(ExcelScrittura, DopoNuoveVariabiliDAmbienteSiScriveAncora) {
  QTemporaryDir dir;
  // The file name is also the cell's content, so reading back the wrong workbook would be noticed.
  // The same steps run before and after the environment grows.
  const auto scrivi = [&](const QString& nome) {
    CartellaExcel c;
    c.nuova("Dati");
    c.foglioAttivo()->impostaCella(1, 1, nome);
    QString err;
    EXPECT_TRUE(c.salva(dir.filePath(nome), &err)) << err.toStdString();
    CartellaExcel letta;
    EXPECT_TRUE(letta.apri(dir.filePath(nome), &err)) << err.toStdString();
    EXPECT_EQ(letta.foglio(1).cella(1, 1), QVariant(nome));
  };
  scrivi("prima.xlsx");
  QList<QByteArray> nomi;
  std::vector<std::unique_ptr<char[]>> riusati;
  for (int i = 0; i < 64; ++i) {
    nomi << "ORV_PROVA_AMBIENTE_" + QByteArray::number(i);
    qputenv(nomi.last().constData(), "x");
    // What the allocator got back is handed out again, filled with what no pointer is.
    for (std::size_t n = 16; n <= 2048; n += 16) {
      // The blocks are kept until the test ends, so the allocator cannot hand out the same one
      // twice. Each variable adds 128 blocks, from 16 to 2048 bytes in steps of 16.
      riusati.push_back(std::make_unique<char[]>(n));
      std::memset(riusati.back().get(), 0x5a, n);
    }
  }
  scrivi("dopo.xlsx");
  // The variables belong to the whole process, so they are removed for the tests that follow.
  for (const QByteArray& n : nomi) qunsetenv(n.constData());
}

// Two different failures, a bad sheet name and a text too long, aim at a path that already holds a
// good workbook.
TEST(ExcelScrittura, UnErroreLasciaIntattoIlFileEsistente) {
  QTemporaryDir dir;
  const QString p = dir.filePath("esistente.xlsx");
  CartellaExcel c;
  c.nuova("Buono");
  c.foglioAttivo()->impostaCella(1, 1, QString("vecchio"));
  ASSERT_TRUE(c.salva(p));

  CartellaExcel rotta;
  // Excel does not allow "/" or "*" in a sheet name. The name is accepted in memory and refused
  // only when saving.
  rotta.nuova("nome/non*ammesso");
  QString err;
  EXPECT_FALSE(rotta.salva(p, &err));
  EXPECT_FALSE(err.isEmpty());
  CartellaExcel troppo;
  troppo.nuova("Lungo");
  // Excel allows 32767 characters in a cell, so 40000 must make the save fail instead of being cut
  // short.
  troppo.foglioAttivo()->impostaCella(1, 1, QString(40000, u'x'));  // over a cell's limit
  EXPECT_FALSE(troppo.salva(p, &err));

  CartellaExcel letta;
  ASSERT_TRUE(letta.apri(p));
  // After both failures the first workbook can still be read with its old value, and the folder
  // lists no other file.
  EXPECT_EQ(letta.foglio(1).cella(1, 1), QVariant(QString("vecchio")));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"esistente.xlsx"});
}

TEST(ExcelFogli, InserimentoInTestaConNomeLibero) {
  CartellaExcel c;
  c.nuova("Foglio1");
  // The new sheet goes before the existing one, which moves to position 2. The name "Foglio1" is
  // taken, so the next free number is used.
  FoglioExcel& nuovo = c.inserisciFoglio(1);
  EXPECT_EQ(nuovo.nome(), "Foglio2");
  EXPECT_EQ(c.numeroFogli(), 2);
  EXPECT_EQ(c.foglio(2).nome(), "Foglio1");
  // Sheet names are searched without regard to case, and a name not found gives 0.
  EXPECT_EQ(c.indiceFoglio("foglio1"), 2);
  EXPECT_EQ(c.indiceFoglio("Dati"), 0);
  // With two sheets, 3 is out of range and is refused with false.
  EXPECT_FALSE(c.selezionaFoglio(3));
  EXPECT_TRUE(c.selezionaFoglio(2));
  EXPECT_EQ(c.foglioAttivo()->nome(), "Foglio1");
}

struct CasoFormato {
  const char* nome;
  // Built with an explicit length where the bytes contain zeros, since a QByteArray made from a
  // bare literal stops at the first zero.
  QByteArray inizio;
  FormatoExcel atteso;
};
void PrintTo(const CasoFormato& c, std::ostream* os) { *os << c.nome; }

class RiconosciFormato : public testing::TestWithParam<CasoFormato> {};

TEST_P(RiconosciFormato, DalContenutoNonDalNome) {
  EXPECT_EQ(riconosciFormatoExcel(GetParam().inizio), GetParam().atteso);
}

// An archive whose first bytes are an end record has no entries, so it is not taken for a workbook
// even though it starts with "PK".
INSTANTIATE_TEST_SUITE_P(
    Firme, RiconosciFormato,
    testing::Values(CasoFormato{"zip", QByteArray("PK\x03\x04\x14\x00", 6), FormatoExcel::Xlsx},
                    CasoFormato{"ole", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), FormatoExcel::Xls},
                    CasoFormato{"biff5", QByteArray("\x09\x08\x08\x00", 4), FormatoExcel::Xls},
                    CasoFormato{"biff2", QByteArray("\x09\x00\x04\x00", 4), FormatoExcel::Xls},
                    CasoFormato{"csv", QByteArray("\"CODICE\";\"DESCR\""), FormatoExcel::Sconosciuto},
                    CasoFormato{"zip vuoto", QByteArray("PK\x05\x06", 4), FormatoExcel::Sconosciuto},
                    CasoFormato{"vuoto", QByteArray(), FormatoExcel::Sconosciuto}),
    [](const testing::TestParamInfo<CasoFormato>& i) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "zip vuoto"
      // becomes "zip_vuoto".
      QString n = QString::fromLatin1(i.param.nome);
      n.replace(' ', '_');
      return n.toStdString();
    });

struct CasoApertura {
  const char* nome;
  const char* file;
  QByteArray contenuto;  // empty: no file at all
};
void PrintTo(const CasoApertura& c, std::ostream* os) { *os << c.nome; }

class AperturaFallita : public testing::TestWithParam<CasoApertura> {};

TEST_P(AperturaFallita, FalsoConMotivoESenzaFogli) {
  QTemporaryDir dir;
  const QString p = dir.filePath(GetParam().file);
  // With empty content nothing is written, so apri meets a path that does not exist.
  if (!GetParam().contenuto.isEmpty()) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(GetParam().contenuto);
  }
  CartellaExcel c;
  // The workbook already holds a sheet, so the zero expected at the end shows that a failed
  // opening also drops what was there before.
  c.nuova("prima");
  QString err;
  EXPECT_FALSE(c.apri(p, &err));
  EXPECT_FALSE(err.isEmpty());
  EXPECT_FALSE(c.aperta());
  EXPECT_EQ(c.numeroFogli(), 0);
}

// The last two begin with a genuine signature followed by filler: the format is recognised and the
// failure has to come from reading the content.
INSTANTIATE_TEST_SUITE_P(
    File, AperturaFallita,
    testing::Values(
        CasoApertura{"mancante", "manca.xls", {}},
        CasoApertura{"testo_con_nome_excel", "dati.xlsx", "CODICE;DESCRIZIONE\r\n"},
        CasoApertura{"ole_troncato", "vecchio.xls",
                     QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(100, '\0')},
        CasoApertura{"zip_troncato", "rotto.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(30, 'x')}),
    [](const testing::TestParamInfo<CasoApertura>& i) { return std::string(i.param.nome); });

TEST(ExcelLettura, UnXlsxConNomeXlsSiLeggeDalContenuto) {
  QTemporaryDir dir;
  // The writer produces .xlsx content under a name ending in .xls, and the reader must not be
  // misled by the ending.
  const QString p = dir.filePath("export.xls");
  CartellaExcel c;
  c.nuova("Dati");
  c.foglioAttivo()->impostaCella(1, 1, QString("CODICE"));
  ASSERT_TRUE(c.salva(p));
  CartellaExcel letta;
  ASSERT_TRUE(letta.apri(p));
  EXPECT_EQ(letta.foglio(1).cella(1, 1), QVariant(QString("CODICE")));
}

TEST(ExcelLettura, XlsLegacyConTestiDateENumeri) {
  QTemporaryDir dir;
  // Named without extension: the content decides.
  const QString p = dir.filePath("listino");
  ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_TEST_DATA "/listino_biff8.xls"), p));
  CartellaExcel c;
  QString err;
  ASSERT_TRUE(c.apri(p, &err)) << err.toStdString();
  ASSERT_EQ(c.numeroFogli(), 2);
  EXPECT_EQ(c.foglio(1).nome(), "Articoli");
  EXPECT_EQ(c.foglio(2).nome(), "Vuoto");
  const FoglioExcel& f = c.foglio(1);
  EXPECT_EQ(f.ultimaRiga(), 2);
  EXPECT_EQ(f.cella(1, 1), QVariant(QString("Codice")));
  EXPECT_EQ(f.cella(1, 3), QVariant(QString("Data")));
  // Column 4 has no heading in row 1 but a number in row 2, so the empty cell must stay invalid
  // within the used range.
  EXPECT_FALSE(f.cella(1, 4).isValid());
  EXPECT_EQ(f.cella(2, 2), QVariant(QString::fromUtf8("Caffè in grani")));
  EXPECT_EQ(f.cella(2, 3), QVariant(QDate(2023, 3, 15)));
  EXPECT_EQ(f.cella(2, 4), QVariant(12.25));
}

TEST(ExcelLettura, XlsConUnRecordRottoFalsoSenzaCrash) {
  QTemporaryDir dir;
  QFile sorgente(QStringLiteral(ORV_TEST_DATA "/listino_biff8.xls"));
  ASSERT_TRUE(sorgente.open(QIODevice::ReadOnly));
  QByteArray dati = sorgente.readAll();
  // The sheet's DIMENSIONS record (type 0x0200) claims one column fewer than the cells use.
  const qsizetype dim = dati.indexOf(QByteArray("\x00\x02\x0e\x00", 4));
  // Without this check a missing record would give -1, and the byte below would be changed
  // somewhere else in the file.
  ASSERT_GT(dim, 0);
  // Four bytes of record header, then ten bytes into the body, is where the end column is kept,
  // one past the last. The value 3 admits columns 0 to 2, while the sheet has cells in a fourth
  // one.
  dati[dim + 4 + 10] = 3;
  const QString p = dir.filePath("rotto.xls");
  QFile f(p);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(dati);
  // Closed so that the altered bytes are on disk before apri reads the path.
  f.close();
  CartellaExcel c;
  QString err;
  EXPECT_FALSE(c.apri(p, &err));
  EXPECT_FALSE(err.isEmpty());
}
