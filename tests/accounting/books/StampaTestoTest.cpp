// The page model of text prints, its outputs and the named test print against golden files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/print/StampeNominate.h"
#include "accounting/books/vat/CodiciIva.h"
#include "accounting/core/TDM.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

// Checks how the text page model breaks lines into pages and turns them into printer bytes, plain
// text, PDF or a raw print file. The page tests either run the named test print through prova(),
// on a model with a company heading, or write lines themselves after NuovaStampa(). Page settings
// go into the model before the print starts, as the layout and the first page number follow from
// them. The last tests check the texts and codes of the VAT choice lists.
StampaTesto conIntestazione() {
  StampaTesto s;
  s.Intestazione = {"Impianti Rossi srl", "Via Roma 1", "20100", "Milano", "MI", "01234567890", ""};
  return s;
}

// The named test print, run on a page model without a database.
QStringList prova(StampaTesto& s, int righe, bool asterischi) {
  // The null pointer stands in the database's place, as the test print needs none. Its options
  // travel as text under their names.
  ContestoStampa c{nullptr, PeriodoScelto{"2024", "1", "12"},
                   {{"righe", QString::number(righe)}, {"chiusura", asterischi ? "asterisco" : ""}}};
  QString errore;
  // EXPECT and not ASSERT, because a gtest ASSERT cannot be used in a function that returns a
  // value.
  EXPECT_TRUE(StampaProva(s, c, &errore));
  return s.Righe();
}

// A page has 72 lines: 5 of heading, the page number, 60 for the caller and 6 of margin. So 70
// lines need two pages, and the second is filled up to give 144.
TEST(StampaTesto, PaginaDiSettantadueRigheConIntestazione) {
  StampaTesto s = conIntestazione();
  const QStringList r = prova(s, 70, false);
  EXPECT_EQ(r, test::RigheDelModello("prova_70_righe.txt"));
  ASSERT_EQ(r.size(), 144);
  EXPECT_EQ(r.mid(0, 5), QStringList({"Impianti Rossi srl", "Via Roma 1", "20100 - Milano (MI)",
                                      "Partita IVA : 01234567890", ""}));
  EXPECT_EQ(r[5], "Pagina 1");
  EXPECT_EQ(r[65], "Riga 60") << "the caller's lines reach line 66";
  EXPECT_EQ(r.mid(66, 6), QStringList(6, QString())) << "then the 6 margin lines";
  EXPECT_EQ(r[72], "Impianti Rossi srl");
  EXPECT_EQ(r[77], "Pagina 2");
  EXPECT_EQ(s.PrimaPagina(), 1);
  EXPECT_EQ(s.UltimaPagina(), 2);
}

// Heading, page number and 57 lines use 63 of the 66 writable lines. The asterisks fill the 3
// left, each indented one more, and the margin completes the 72.
TEST(StampaTesto, ChiusuraAsteriscoConTreRigheRimaste) {
  StampaTesto s = conIntestazione();
  const QStringList r = prova(s, 57, true);
  EXPECT_EQ(r, test::RigheDelModello("prova_57_asterischi.txt"));
  EXPECT_EQ(r.mid(63, 3), QStringList({" ***", "  ***", "   ***"}));
  EXPECT_EQ(r.size(), 72);
}

struct CasoMargine {
  int p1;
  int primeVuote;
  int numeroRiga;
};
class MargineSuperiore : public ::testing::TestWithParam<CasoMargine> {};

TEST_P(MargineSuperiore, NuovaStampa) {
  StampaTesto s;
  s.StampaP1 = GetParam().p1;
  // The offset is added to the page count, so the first page is number 41.
  s.StampaP5 = 40;
  s.NuovaStampa();
  EXPECT_EQ(s.Righe().size(), GetParam().primeVuote);
  EXPECT_EQ(s.NumeroRiga, GetParam().numeroRiga);
  EXPECT_EQ(s.NumeroPagina, 41);
}

INSTANTIATE_TEST_SUITE_P(Tabella, MargineSuperiore,
                         ::testing::Values(CasoMargine{-3, 0, 3}, CasoMargine{3, 3, 4},
                                           CasoMargine{0, 0, 1}));

TEST(StampaTesto, SenzaIntestazioneRigheVuoteEAnnoAccantoAlNumero) {
  StampaTesto s;
  s.StampaP7 = false;
  // With the heading off, this many blank lines take its place.
  s.StampaP2 = 2;
  s.StampaP9 = true;
  s.NuovaStampa();
  s.StampaIntestazioni();
  s.Writeln(s.TestoPagina(2024));
  // Writeln leaves its line open at the end: the Write that follows goes on in the same line.
  s.Write(" fine");
  EXPECT_EQ(s.Righe(), QStringList({"", "", "Pagina 1/2024 fine"}));
}

TEST(StampaTesto, BytesPerAghiCompressi) {
  StampaTesto s;
  s.NuovaStampa();
  s.Writeln("Città");
  s.Writeln("B");
  const QByteArray b = s.BytesAghi(s.Righe(), 2);
  // Both copies lie within a single pair of control bytes. The literal is split because a hex
  // escape takes in all hex digits after it, and C and B are such digits.
  EXPECT_EQ(b, QByteArray("\x0F" "Citt\xE0\x0A\x0D" "B\x0A\x0D" "Citt\xE0\x0A\x0D" "B\x0A\x0D" "\x12"));
  // Drops the control bytes at both ends; the line ends stay.
  s.StampaP6 = false;
  EXPECT_EQ(s.BytesAghi({"A"}), QByteArray("A\x0A\x0D"));
  EXPECT_EQ(s.BytesTesto(), QByteArray("Città\nB\n"));
}

TEST(StampaTesto, RighePagineScelte) {
  StampaTesto s;
  // Four lines a page less one of margin leave three to write on, so 7 lines fill pages 11 to 13.
  s.StampaP3 = 4;
  s.StampaP4 = 1;
  s.StampaP5 = 10;
  s.StampaP7 = false;
  s.StampaP2 = 0;
  s.NuovaStampa();
  for (int i = 1; i <= 7; ++i) {
    // Asked before each line, so a full page is closed only when another line follows.
    if (s.ControlloFinePagina()) s.StampaMargineInferiore();
    s.Writeln(QString::number(i));
  }
  s.ChiudiPaginaVuoto();
  EXPECT_EQ(s.UltimaPagina(), 13);
  EXPECT_EQ(s.RighePagine(12, 12), QStringList({"4", "5", "6", ""}));
  // Bounds in the wrong order are swapped.
  EXPECT_EQ(s.RighePagine(13, 12), QStringList({"4", "5", "6", "", "7", "", "", ""}));
  // A start before the first page gives the pages from the first one, 11.
  EXPECT_EQ(s.RighePagine(1, 11), QStringList({"1", "2", "3", ""}));
  // Zero for both bounds selects the whole print, 3 pages of 4 lines.
  EXPECT_EQ(s.RighePagine(0, 0).size(), 12);
}

TEST(StampaTesto, PdfScrittoPaginaPerPagina) {
  QTemporaryDir dir;
  StampaTesto s = conIntestazione();
  prova(s, 100, false);
  const QString file = dir.filePath("p.pdf");
  {
    // The inner block destroys the writer, which closes the file before it is read back.
    QPdfWriter pdf(file);
    ASSERT_TRUE(s.Dipingi(pdf, s.Righe(), 2));
  }
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  EXPECT_TRUE(b.startsWith("%PDF"));
  // The character after Page keeps the /Pages node of the page tree out of the count.
  EXPECT_EQ(b.count("/Type /Page\n") + b.count("/Type /Page\r") + b.count("/Type /Page "), 4)
      << "two pages a copy, each copy on its own pages";
}

TEST(StampaTesto, StampaRawDeviataSuFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("raw.prn");
  // Sends the raw bytes to this file, so the printer name passed below does not matter.
  qputenv("LUDRAFIN_RAW_PRINT_FILE", file.toUtf8());
  StampaTesto s;
  QString errore;
  EXPECT_TRUE(InviaStampaRaw("qualsiasi", s.BytesAghi({"X"}), &errore)) << errore.toStdString();
  qunsetenv("LUDRAFIN_RAW_PRINT_FILE");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("\x0FX\x0A\x0D\x12"));
}

struct CasoVoce {
  const char* voce;
  const char* valore;
};
class VociCodiciIva : public ::testing::TestWithParam<CasoVoce> {};

TEST_P(VociCodiciIva, ValoreScritto) {
  const QString voce = QString::fromUtf8(GetParam().voce);
  // The empty item is sent to the other list, so that each case has one function to ask.
  const bool natura = VociNaturaPA().contains(voce) && !voce.isEmpty();
  EXPECT_EQ(natura ? ValoreNaturaPA(voce) : ValoreEsigibilita(voce), GetParam().valore);
}

// The VAT nature code is the first four characters of the item, with its padding: "N1" keeps two
// spaces.
INSTANTIATE_TEST_SUITE_P(Tabella, VociCodiciIva,
                         ::testing::Values(CasoVoce{"Split Payment", "S"}, CasoVoce{"Immediata", "I"},
                                           CasoVoce{"Differita", "D"}, CasoVoce{"", ""},
                                           CasoVoce{"N1   Escluse ex art. 15", "N1  "},
                                           CasoVoce{"N2.1 Non soggette ad IVA ai sensi degli artt. da 7 a 7-septies del DPR 633/72", "N2.1"},
                                           CasoVoce{"N7   IVA assolta in altro stato UE", "N7  "}));

TEST(VociCodiciIva, ElenchiEIndici) {
  EXPECT_EQ(VociNaturaPA().size(), 22);
  // The lookup finds the code without its padding.
  EXPECT_EQ(IndiceNaturaPA("N1"), 1);
  EXPECT_EQ(IndiceEsigibilita("S"), 3);
  EXPECT_EQ(IndiceEsigibilita(""), 0);
}

}  // namespace
}  // namespace orv::contabilita
