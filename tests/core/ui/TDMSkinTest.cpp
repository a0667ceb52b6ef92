/*
 * Checks how TDMSkin loads, stores and applies its settings, using a fresh temporary folder for
 * every object it builds. The constructor reads SKINCONFIG.txt from that folder, or creates it
 * with initial values, so a test that wants particular contents must write the file first. The
 * last test applies the graphics to real widgets and drives them with simulated input.
 */
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "core/ui/TDMSkin.h"
#include "platform/IniFile.h"

namespace {

using orv::TDMSkin;

TEST(TDMSkin, ProfiloNuovoScriveIValoriIniziali) {
  QTemporaryDir dir;
  TDMSkin s(dir.path());
  EXPECT_EQ(s.Idx_Skin, 1);
  EXPECT_EQ(s.Posizione_Menu, 0);
  EXPECT_EQ(s.coloreRigaPari, QColor(255, 251, 240));
  EXPECT_EQ(s.coloreRigaDispari, QColor(192, 220, 192));
  // Reading the file back through a separate IniFile shows that the initial values reached the
  // disk and not just the fields.
  orv::IniFile ini(s.FILE_CONFIGURAZIONE_SKIN);
  ASSERT_TRUE(ini.carica());
  EXPECT_EQ(ini.valore("GENERALE", "NAMESKIN", ""), "Blu");
}

struct CasoFile {
  const char* contenuto;
  int skin;
  QColor pari;
};

void PrintTo(const CasoFile& c, std::ostream* os) { *os << c.contenuto; }

class SkinDaFile : public ::testing::TestWithParam<CasoFile> {};

TEST_P(SkinDaFile, LeggeConIRipieghi) {
  QTemporaryDir dir;
  QFile f(dir.filePath("SKINCONFIG.txt"));
  f.open(QIODevice::WriteOnly);
  f.write(GetParam().contenuto);
  // Closing flushes the contents, which must be on disk before the constructor below reads them.
  f.close();
  TDMSkin s(dir.path());
  EXPECT_EQ(TDMSkin::skin(s.Idx_Skin).indice, GetParam().skin);
  EXPECT_EQ(s.coloreRigaPari, GetParam().pari);
}

// A number out of range (12 or -1) resolves to skin 0, while text that is no number gives skin 1.
// Colours keep red in the lowest byte, so 255 is pure red; a missing or unreadable colour gives
// 255, 255, 176.
INSTANTIATE_TEST_SUITE_P(
    Casi, SkinDaFile,
    ::testing::Values(CasoFile{"[GENERALE]\nIDXSKIN=3\n", 3, QColor(255, 255, 176)},
                      CasoFile{"[GENERALE]\nIDXSKIN=12\nSTILE_RP=255\n", 0, QColor(255, 0, 0)},
                      CasoFile{"[GENERALE]\nIDXSKIN=-1\n", 0, QColor(255, 255, 176)},
                      CasoFile{"[GENERALE]\nIDXSKIN=abc\nSTILE_RP=x\n", 1, QColor(255, 255, 176)}));

TEST(TDMSkin, ScriviConfigurazioneSceglieLaChiave) {
  QTemporaryDir dir;
  TDMSkin s(dir.path());
  s.ScriviConfigurazione("Skin", "4");
  s.ScriviConfigurazione("RigaDispari", "255");
  // 65280 is 255 * 256, which fills the middle byte and therefore reads back as pure green.
  s.ScriviConfigurazione("RigaPari", "65280");
  s.ScriviConfigurazione("Posizione_Menu", "2");
  s.LeggiConfigurazione();
  EXPECT_EQ(s.Idx_Skin, 4);
  EXPECT_EQ(s.Posizione_Menu, 2);
  EXPECT_EQ(s.coloreRigaDispari, QColor(255, 0, 0));
  EXPECT_EQ(s.coloreRigaPari, QColor(0, 255, 0));
}

// Either value being "S" marks the row as cancelled. The comparison is case-sensitive, so "s" does
// not count, and a null value counts as not cancelled.
TEST(TDMSkin, RigaCancellata) {
  EXPECT_TRUE(TDMSkin::rigaCancellata("S", QVariant()));
  EXPECT_TRUE(TDMSkin::rigaCancellata("N", "S"));
  EXPECT_TRUE(TDMSkin::rigaCancellata(QVariant(), "S"));
  EXPECT_FALSE(TDMSkin::rigaCancellata("s", QVariant()));
  EXPECT_FALSE(TDMSkin::rigaCancellata("N", "N"));
}

TEST(TDMSkin, SettaGraficaSuEditoriEDate) {
  QTemporaryDir dir;
  TDMSkin s(dir.path());
  QWidget finestra;
  auto* dal = new QDateEdit(QDate(2024, 7, 15), &finestra);
  dal->setObjectName("EdDataDal");
  auto* al = new QDateEdit(QDate(2024, 7, 15), &finestra);
  al->setObjectName("EdDataAl");
  auto* num = new QLineEdit(&finestra);
  num->setProperty("orvNumerico", true);
  auto* vista = new QTableView(&finestra);
  QStandardItemModel modello(2, 1);
  vista->setModel(&modello);
  s.SettaGrafica(&finestra, 25, true);
  s.SettaGrafica(&finestra, 25, true);  // a second call changes nothing more
  EXPECT_EQ(dal->height(), 25);
  // A double click moves the date to an end of its own year, and the object name picks which:
  // EdDataDal goes to 1 January and EdDataAl to 31 December.
  QTest::mouseDClick(dal, Qt::LeftButton);
  QTest::mouseDClick(al, Qt::LeftButton);
  EXPECT_EQ(dal->date(), QDate(2024, 1, 1));
  EXPECT_EQ(al->date(), QDate(2024, 12, 31));
  // In a field carrying the orvNumerico property a typed point is turned into the decimal comma.
  QTest::keyClicks(num, "12.5");
  EXPECT_EQ(num->text(), "12,5");
  EXPECT_TRUE(qobject_cast<orv::RigaSkinDelegate*>(vista->itemDelegate()));
  EXPECT_EQ(vista->palette().color(QPalette::AlternateBase), s.coloreRigaDispari);
}

}  // namespace
