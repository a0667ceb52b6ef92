// The article exports on a real price-list database, each file read back as its peer reads it:
// Windows-1252 bytes, CR LF, fixed widths, Italian numbers and dates; failures answer "ERRORE"
// and leave no file; the publication packages unzipped.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/Codifica.h"
#include "platform/Interazione.h"
#include "platform/Zip.h"
#include "pricelist/data/ElencoListini.h"
#include "pricelist/data/EsportaListini.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::EsportaListini;
using orv::test::CartellaListini;
using orv::test::EseguiSql;

// An unopenable file and an empty one both come back as empty bytes, so an empty answer proves
// neither case. The tests look for known content, or ask QFile::exists when absence is the point.
QByteArray leggi(const QString& f) {
  QFile file(f);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines of a file written for the peer; every line must end in CR LF.
QStringList righe(const QString& f) {
  const QByteArray b = leggi(f);
  // A last record without its CR LF fails here, but the lines are still returned, so the caller's
  // checks on the content run too.
  EXPECT_TRUE(b.isEmpty() || b.endsWith("\r\n")) << f.toStdString();
  QStringList l = orv::decodificaWindows1252(b).split(QStringLiteral("\r\n"));
  // Splitting leaves an empty piece after the final CR LF. Dropping it makes size() the number of
  // records, header included, and an empty file gives an empty list.
  if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
  return l;
}

// Member order matters. elenco holds a reference to *dm and so comes after it; interazione comes
// before dm, so the object handed to setInterazione outlives the module on destruction.
class Esportazioni : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dm);
    dm->ValoriDellaLibreria();
    dm->CartellaTemporanea = tmp.filePath("temp");
    dm->setInterazione(&interazione);
    db = dm->Connessione();
    ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
    // AB is a prefix of ABC, which shows whether a search takes the SIGLA exactly or as a prefix.
    // The rest covers quotes and an accent, a missing EAN, one of 8 digits and one of 13, a
    // negative price and a price with five decimals.
    orv::test::InserisciArticoli(db, "EDIL",
                                 {{"AB", "1", "PRESA \"SCHUKO\" è bianca", "", "", "", 10.5},
                                  {"ABC", "2", "INTERRUTTORE", "12345678", "", "", -3.25},
                                  {"BTI", "7", "PLACCA", "8012345678901", "", "", 1234.56789}});
    // The partition follows the first letter, so this reaches AB and ABC together. BTI is in
    // EDIL_B and gets only a date below: its unit, pieces and families stay unset, which the
    // grossista export then has to write out.
    EseguiSql(db, "update EDIL_A set UM='PZ', NPEZZI=10, QTARAEE=2, ULTAGGIORNAMENTO='2024-05-06', "
                  "COD_FAMSCO='F1', FAMSCO='FAMIGLIA UNO', COD_FAMSTAT='S1', FAMSTAT='STAT UNO'");
    EseguiSql(db, "update EDIL_B set ULTAGGIORNAMENTO='1999-01-02'");
    for (const char* s : {"AB", "ABC", "BTI"})
      EseguiSql(db, "insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE, TIPO) values ('EDIL', ?, ?, 'FILE')",
                {QString::fromLatin1(s), QString::fromLatin1(s)});
    // The list is read after its ELENCOLIS rows are in, because the tests tick these SIGLE in
    // elenco.
    ASSERT_TRUE(elenco.CaricaElenco());
  }
  QString file(const QString& nome) const { return tmp.filePath(nome); }

  orv::InterazioneRegistrata interazione;
  CartellaListini cartella;
  std::unique_ptr<orv::TDMPexoral> dm = cartella.avvia();
  QSqlDatabase db;
  QTemporaryDir tmp;
  orv::ElencoListini elenco{*dm, 0};
};

TEST_F(Esportazioni, CifreCentesimiEVirgolette) {
  struct Caso {
    double valore;
    int decimali;
    const char* cifre;
  };
  // The digits are the value rounded to the given decimals with the separator removed: 12.5 at 5
  // is 12.50000, so 1250000. Zero keeps a digit before its decimals, 000. A negative value that
  // rounds to zero loses its sign, and 1234.56789 at 2 rounds up to 1234.57.
  const Caso casi[] = {{12.5, 5, "1250000"}, {-12.5, 5, "-1250000"}, {0, 2, "000"},
                       {-0.000001, 5, "000000"}, {1234.56789, 2, "123457"}};
  for (const Caso& c : casi) EXPECT_EQ(orv::esporta::SoloCifre(c.valore, c.decimali), c.cifre) << c.valore;
  EXPECT_EQ(orv::esporta::Centesimi(10.5), "00000001050");
  // The width is 11 with the sign included: a positive amount has 11 digits, a negative one the
  // minus and 10.
  EXPECT_EQ(orv::esporta::Centesimi(-3.25), "-0000000325");
  EXPECT_EQ(orv::esporta::Centesimi(0.005), "00000000001");
  // Each inner quote is doubled before the outer pair is added, so the two adjacent quotes become
  // four.
  EXPECT_EQ(orv::esporta::Virgolettato("a\"b\"\"c"), "\"a\"\"b\"\"\"\"c\"");
}

TEST_F(Esportazioni, MetelLikeRecordDi177ConPrefissiCondivisi) {
  elenco.SelezionaSigle("EDIL", {"AB"});
  EsportaListini x(*dm);
  ASSERT_EQ(x.EsportaFormatoMetel(elenco.TLis, file("ART.txt")), "OK");
  const QStringList l = righe(file("ART.txt"));
  ASSERT_EQ(l.size(), 3);  // AB's search takes ABC's article too
  const QString oggi = QDate::currentDate().toString("yyyyMMdd");
  // The header pieces add up to the record's 177: 40 characters up to the first date, two dates of
  // 8, a title of 30, 39 blanks, the 3 of 020, a third date of 8 and 41 blanks.
  EXPECT_EQ(l[0], "LISTINO Quillo      Qui00000000000000000" + oggi + oggi + "LISTINO Quillo FORMATO SIMIL-M" +  // cut to its 30
                      QString(39, ' ') + "020" + oggi + QString(41, ' '));
  for (const QString& r : l) EXPECT_EQ(r.size(), 177) << r.toStdString();
  // The offsets chain from field to field: SIGLA 3 wide at 0, code 16 at 3, EAN 13 at 19,
  // description 43 at 32. A change of one width moves every later offset.
  EXPECT_EQ(l[1].mid(0, 3), "AB ");
  EXPECT_EQ(l[1].mid(3, 16), QString("1").leftJustified(16));
  EXPECT_EQ(l[1].mid(19, 13), "0000000000000");  // no EAN
  EXPECT_EQ(l[1].mid(32, 43), QString::fromUtf8("PRESA \"SCHUKO\" è bianca").leftJustified(43));
  // This is QTARAEE, 2, zero-filled to 5. NPEZZI, 10, is filled to 6 at offset 119 further down.
  EXPECT_EQ(l[1].mid(85, 5), "00002");
  EXPECT_EQ(l[1].mid(97, 11), "00000001050");
  EXPECT_EQ(l[1].mid(119, 6), "000010");
  EXPECT_EQ(l[1].mid(128, 3), "PZ ");
  EXPECT_EQ(l[1].mid(133, 8), "20240506");
  EXPECT_EQ(l[1].mid(141, 2), "F1");
  // An EAN of 8 digits is zero-filled on the left to 13; a missing one gives 13 zeros, not blanks.
  EXPECT_EQ(l[2].mid(19, 13), "0000012345678");
  EXPECT_EQ(l[2].mid(97, 11), "-0000000325");
  // One byte per character is what keeps the fixed offsets true for a peer that counts bytes. In
  // UTF-8 this letter would take two and push the later fields along.
  EXPECT_TRUE(leggi(file("ART.txt")).contains('\xE8'));  // "è" as the code page writes it
}

TEST_F(Esportazioni, Tracciato2014DiSeicentoduecaratteriConIlSegno) {
  EsportaListini x(*dm);
  ASSERT_EQ(x.EstraiConScheda("EDIL", "ABC", true, true, {}, file("ABC_LSP.txt"), "TXT"), "OK");
  const QStringList l = righe(file("ABC_LSP.txt"));
  // The header and ABC's one article: the prefix search for ABC does not reach back to AB.
  ASSERT_EQ(l.size(), 2);
  EXPECT_EQ(l[0].size(), 602);
  EXPECT_EQ(l[1].size(), 602);
  EXPECT_TRUE(l[0].startsWith("SIGLACODICE          Q"));
  // The column is 10 wide, so the name ULTAGGIORNAMENTO is cut to fit. The 8 digits of the date
  // below it are right-aligned, hence their two leading blanks.
  EXPECT_EQ(l[0].mid(252, 10), "ULTAGGIORN");
  EXPECT_EQ(l[0].mid(582, 10), "DATALISTIN");  // left-aligned, unlike the other R columns
  // -3.25 with five decimals and no separator is -325000, 7 characters after 13 blanks.
  EXPECT_EQ(l[1].mid(152, 20), QString("-325000").rightJustified(20));  // the sign inside the width
  EXPECT_EQ(l[1].mid(252, 10), "  20240506");
  // A SIGLA without articles writes nothing and leaves an old file alone.
  QFile vecchio(file("VUOTA.txt"));
  // The old file needs content: an export that opened its destination before looking for articles
  // would truncate it, and an empty file could not show that.
  ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
  vecchio.write("vecchio");
  vecchio.close();
  EXPECT_EQ(x.EstraiConScheda("EDIL", "ZZZ", true, true, {}, file("VUOTA.txt"), "TXT"), "OK");
  EXPECT_EQ(leggi(file("VUOTA.txt")), "vecchio");
}

TEST_F(Esportazioni, DelimitatoEFissoDelleListe) {
  EsportaListini x(*dm);
  ASSERT_EQ(x.EstraiConScheda("EDIL", "AB", false, true, {}, file("d.txt"), "CSV"), "OK");
  const QStringList d = righe(file("d.txt"));
  ASSERT_EQ(d.size(), 3);
  // Text columns have quoted names and numeric ones bare names, as in the rows below. A separator
  // also follows the last field, unlike the single file at the end of this test.
  EXPECT_TRUE(d[0].startsWith("\"SIGLA\";\"CODICE\";\"EAN\";\"EANCONFEZIONE\";\"DESCRIZIONE\";\"UM\";NPEZZI;PRZPUBBLICO;"));
  EXPECT_TRUE(d[0].endsWith(";PREZZOVENDITA;"));
  EXPECT_TRUE(d[1].startsWith(QString::fromUtf8("\"AB\";\"1\";\"\";\"\";\"PRESA \"\"SCHUKO\"\" è bianca\";\"PZ\";10;10,50000;")))
      << d[1].toStdString();
  // The stored 2024-05-06 is written day first, as 06/05/2024.
  EXPECT_TRUE(d[1].contains(";06/05/2024;")) << d[1].toStdString();
  EXPECT_TRUE(d[2].contains(";-3,25000;"));
  ASSERT_EQ(x.EstraiConScheda("EDIL", "AB", false, true, {}, file("f.txt"), "TXT"), "OK");
  const QStringList f = righe(file("f.txt"));
  ASSERT_EQ(f.size(), 3);
  EXPECT_TRUE(f[0].startsWith("SIGLA"));
  EXPECT_EQ(f[1].left(5), "AB   ");
  // The digits take 7 characters, so this asks for at least 8 blanks before them. The comma of the
  // delimited form is gone.
  EXPECT_TRUE(f[2].contains(QString("-325000").rightJustified(15))) << f[2].toStdString();
  // The single file of the ticked SIGLE: quoted, digits only, no trailing separator.
  elenco.SelezionaSigle("EDIL", {"BTI"});
  ASSERT_EQ(x.EsportaListinoGrossista(elenco.TLis, file("ART.txt")), "OK");
  const QStringList g = righe(file("ART.txt"));
  ASSERT_EQ(g.size(), 2);
  EXPECT_TRUE(g[0].startsWith("\"SIGLA\";\"CODICE\";"));
  EXPECT_TRUE(g[0].endsWith("\"PREZZOVENDITA\""));
  // Here numbers are quoted too. BTI's unset unit becomes an empty text and its unset pieces a 0,
  // while 1234.56789 with five decimals becomes 123456789.
  EXPECT_TRUE(g[1].startsWith("\"BTI\";\"7\";\"8012345678901\";\"\";\"PLACCA\";\"\";\"0\";\"123456789\";"))
      << g[1].toStdString();
  EXPECT_TRUE(g[1].contains("\"02/01/1999\""));
}

TEST_F(Esportazioni, UnaDestinazioneNonScrivibileRispondeErroreESenzaFile) {
  EsportaListini x(*dm);
  // A folder with the destination's name cannot be opened as a file, whatever rights the test runs
  // with.
  QDir(tmp.path()).mkdir("cartella.txt");
  elenco.SelezionaSigle("EDIL", {"BTI"});
  EXPECT_EQ(x.EstraiConScheda("EDIL", "BTI", false, true, {}, file("cartella.txt"), "TXT"), "ERRORE");
  // The parent folder does not exist, and the export answers an error instead of creating it.
  EXPECT_EQ(x.EsportaFormatoMetel(elenco.TLis, file("manca/ART.txt")), "ERRORE");
  EXPECT_FALSE(QFile::exists(file("manca/ART.txt")));
  EXPECT_EQ(x.ElaboraFile(file("nessuno.txt"), file("out.txt")), "ERRORE - SORGENTE NON ESISTENTE");
  // Nothing ticked: said, nothing written.
  elenco.SelezionaSigle("EDIL", {});
  // An empty selection returns false and tells the user why.
  EXPECT_FALSE(x.Esporta(elenco.TLis, 2, tmp.path()));
  EXPECT_EQ(interazione.testi().last(), "Nessuna sigla selezionata");
}

TEST_F(Esportazioni, FamiglieEFileDiCodici) {
  EsportaListini x(*dm);
  ASSERT_TRUE(x.EstraiFSTFSC(file("AB_FSC.txt"), "EDIL", "FSC", "AB"));
  // One line of 103 characters: SIGLA in 5, the family code filling up to 33, the name in 70. AB
  // and ABC both carry F1, yet only AB's line is written.
  EXPECT_EQ(righe(file("AB_FSC.txt")), QStringList{QString("AB   F1").leftJustified(33) + QString("FAMIGLIA UNO").leftJustified(70)});
  ASSERT_TRUE(dm->CreaTabellaListino("MET"));
  // The list created as MET has its articles under the LISTINI_METEL name.
  orv::test::InserisciArticoli(db, "LISTINI_METEL", {{"BTI", "1", "A", "", "", "", 1}, {"BTI", "22", "B", "", "", "", 2}});
  QFile s(file("codici.txt"));
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  // The four lines try a lower-case prefix, an empty line, a code with a trailing blank and an
  // exact code. bti2 finds BTI22 and the last finds BTI1, written in the order of the source.
  s.write("bti2\r\n\r\nBTI1 \r\nBTI1\r\n");
  s.close();
  ASSERT_EQ(x.ElaboraFile(file("codici.txt"), file("el.txt")), "OK");
  const QStringList l = righe(file("el.txt"));
  ASSERT_EQ(l.size(), 2);  // "BTI1 " keeps its blank and matches nothing
  EXPECT_TRUE(l[0].startsWith("\"BTI22\";\"BTI\";\"22\";"));
  EXPECT_TRUE(l[1].startsWith("\"BTI1\";"));
}

TEST_F(Esportazioni, PubblicazioneDueVolteTieneSoloLUltima) {
  orv::ElencoListini metel(*dm, 4);
  ASSERT_TRUE(dm->CreaTabellaListino("MET"));
  orv::test::InserisciArticoli(db, "LISTINI_METEL", {{"B.I", "1", "A", "", "", "", 1}});
  EseguiSql(db, "delete from AZIENDEMETEL");
  EseguiSql(db, "insert into AZIENDEMETEL (SIGLA, RAGSOC, FLGSMF, ATTIVATA) values ('B.I', 'BTICINO', 1, 1)");
  // VIM is active like B.I but has FLGSMF 0 and no articles, so no package of its own may show up
  // among the files.
  EseguiSql(db, "insert into AZIENDEMETEL (SIGLA, RAGSOC, FLGSMF, ATTIVATA) values ('VIM', 'VIMAR', 0, 1)");
  EseguiSql(db, "insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE) values ('LISTINI_METEL', 'B.I', 'BTICINO')");
  ASSERT_TRUE(metel.CaricaElenco());
  EsportaListini x(*dm);
  const QString c = x.Pubblica(metel.TLis, 1);
  ASSERT_FALSE(c.isEmpty()) << x.UltimoErrore().toStdString();
  EXPECT_TRUE(c.endsWith("ESPORTATI/PUBBLICAZIONI/METSMALL_1Y"));
  // A stray file planted between the two runs: the list returned by the second must not name it.
  QFile estraneo(QDir(c).filePath("estraneo.txt"));
  ASSERT_TRUE(estraneo.open(QIODevice::WriteOnly));
  estraneo.close();
  // From here on this list hides the fixture's file() method.
  QStringList file;
  ASSERT_EQ(x.Pubblica(metel.TLis, 1, &file), c);
  QStringList nomi;
  for (const QString& f : file) nomi << QFileInfo(f).fileName();
  // The zip's name keeps the dot of B.I, the workbook's name drops it.
  EXPECT_EQ(nomi, (QStringList{"B.I_Small_1Y.zip", "ELENCO.zip", "ELENCO_1.XLSX", "_MET_BI_1.XLSX"}));
  QStringList dentro;
  ASSERT_TRUE(orv::elencoZip(QDir(c).filePath("ELENCO.zip"), dentro));
  // The entry is the bare file name, with no folder in front.
  EXPECT_EQ(dentro, QStringList{"ELENCO_1.XLSX"});
}

}  // namespace
