/*
 * Checks the about window, from the version strings in a program file up to the library that
 * exports it. The tests write small files with or without a version block, then read them through
 * TEPInfoExe or through a TFAbout window given the same path. The helpers for memory figures,
 * style names and credits are called directly, without a window. The last test loads the built
 * library and creates the window through its exported names.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QTemporaryDir>

#include "about/TEPInfoExe.h"
#include "about/Zenathor.h"
#include "platform/BloccoVersione.h"

namespace {

using orv::TEPInfoExe;

// Filler before the marker and bytes after the closing NUL make the reader find the block inside
// the file and stop at its end. The data is flushed when f is destroyed on return.
QString fileConBlocco(const QTemporaryDir& dir, const QByteArray& blocco) {
  const QString p = dir.filePath("prog");
  QFile f(p);
  f.open(QIODevice::WriteOnly);
  f.write(QByteArray(100, '\x7f') + ORV_BLOCCO_VERSIONE_MARCATORE + blocco + '\0' + "coda");
  return p;
}

TEST(TEPInfoExe, LeggeLaLinguaChiestaELasciaVuotoCioCheManca) {
  QTemporaryDir dir;
  const QString p = fileConBlocco(
      dir, "StringFileInfo\\040904E4\\ProductName=Prova\n"
           "StringFileInfo\\040904E4\\LegalCopyright=(C) Noi\n"
           "StringFileInfo\\040904E4\\FileVersion=1.2.3\n");
  TEPInfoExe info;
  info.ExeName = p;
  // The block has only 040904E4 strings: 0410 matches none, so ProductName stays empty, while 0409
  // matches the first four digits. The same object runs twice, so the second Execute must fill the
  // fields again.
  info.LangId = "0410";
  info.Execute();
  EXPECT_TRUE(info.ProductName.isEmpty());
  info.LangId = "0409";
  info.Execute();
  EXPECT_EQ(info.ProductName, "Prova");
  EXPECT_EQ(info.LegalCopyright, "(C) Noi");
  EXPECT_TRUE(info.LegalTradeMarks.isEmpty());
}

TEST(TFAbout, FinestraDaUnEseguibileConSoloLIngelse) {
  QTemporaryDir dir;
  const QString p = fileConBlocco(dir, "StringFileInfo\\040904E4\\ProductName=Prova\n"
                                       "StringFileInfo\\040904E4\\LegalCopyright=(C) Noi\n"
                                       "StringFileInfo\\040904E4\\FileVersion=5.64.0\n");
  orv::TFAbout f(p);
  EXPECT_EQ(f.windowTitle(), "Circa ...");
  EXPECT_EQ(f.LabelVersione()->text(), "Versione : 5.64.0");
  EXPECT_EQ(f.LabelProduttore()->text(), "(C) Noi");
  EXPECT_FALSE(f.BAvanti()->isEnabled());
  EXPECT_TRUE(f.BIndietro()->isEnabled());
  f.show();
  EXPECT_TRUE(f.isVisible());
  f.BChiudi()->click();
  EXPECT_FALSE(f.isVisible());
}

TEST(TFAbout, SenzaBloccoSoloLaDicitura) {
  QTemporaryDir dir;
  QFile vuoto(dir.filePath("nulla"));
  vuoto.open(QIODevice::WriteOnly);
  vuoto.write("niente");
  vuoto.close();
  orv::TFAbout f(dir.filePath("nulla"));
  EXPECT_EQ(f.LabelVersione()->text(), "Versione : ");
  EXPECT_TRUE(f.LabelProduttore()->text().isEmpty());
}

TEST(TFAbout, FormatiDellaMemoriaEStili) {
  // 2 GiB divided by 1024 gives 2097152 KB, grouped with dots.
  EXPECT_EQ(orv::FormatoMemoriaTotale(2LL * 1024 * 1024 * 1024), "2.097.152 KB");
  EXPECT_EQ(orv::FormatoCaricoMemoria(37), "37 %");
  EXPECT_EQ(orv::TFAbout::StiliDaNome("Office2007Luna").second, "Office 2003 Blue");
  EXPECT_EQ(orv::TFAbout::StiliDaNome("").first, "Windows 7");
  EXPECT_EQ(orv::TFAbout::StiliDaNome("whidbey").first, "Windows 7");  // names compared exactly
}

struct CasoCredits {
  const char* contenuto;
  const char* testo;
};
void PrintTo(const CasoCredits& c, std::ostream* os) { *os << '"' << c.contenuto << '"'; }

class TestoCredits : public ::testing::TestWithParam<CasoCredits> {};

TEST_P(TestoCredits, SoloIlTestoLeggibile) {
  EXPECT_EQ(orv::TestoCredits(GetParam().contenuto), QString::fromLatin1(GetParam().testo));
}

// The control word \li-120 goes together with its negative number and the space that ends it,
// leaving one space between the words. Text that does not open as RTF keeps its braces and
// backslashes and is only trimmed.
INSTANTIATE_TEST_SUITE_P(
    Casi, TestoCredits,
    ::testing::Values(
        CasoCredits{"{\\rtf1\\ansi\\deff0 {\\fonttbl}\\f0\\fs20 Grazie a tutti\\par }",
                    "Grazie a tutti"},
        CasoCredits{"{\\rtf1 Riga \\li-120 rientrata}", "Riga rientrata"},
        CasoCredits{"  Testo {semplice}\\par  ", "Testo {semplice}\\par"}));

TEST(Zenathor, EsportazioniPerNome) {
  QLibrary lib(QStringLiteral(ORV_BIN_DIR "/libZenathor.so"));
  ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
  auto crea = reinterpret_cast<orv::CreateAboutFormAppDataFn>(lib.resolve("CreateAboutFormAppData"));
  ASSERT_NE(crea, nullptr);
  ASSERT_NE(lib.resolve("CreateAboutForm"), nullptr);
  ASSERT_NE(lib.resolve("CreateAboutFormXml"), nullptr);
  const QVariant a("x"), b("y");
  // The caller owns the window returned by the exported function, hence the unique_ptr.
  std::unique_ptr<orv::TFAbsAbout> f(crea(0, &a, &b, 1));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->windowTitle(), "Circa ...");
}

}  // namespace
