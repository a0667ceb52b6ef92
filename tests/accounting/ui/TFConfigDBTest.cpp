// The configuration window of the accounting database and the start-up check, driven as the
// user would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "accounting/core/StrutturaLudrafin.h"
#include "accounting/ui/TFConfigDB.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

class FinestraConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    w = std::make_unique<TFConfigDB>(dir.path(), QDir(dir.path()).filePath("CFGDB.txt"));
    w->config().ProgrammaInRete = false;
    w->interazione = &interazione;
    w->show();
  }
  QStringList messaggi() const { return interazione.testi(); }
  QTemporaryDir dir;
  InterazioneRegistrata interazione;
  std::unique_ptr<TFConfigDB> w;
};

TEST_F(FinestraConfig, SenzaCfgdbMostraIPredefiniti) {
  EXPECT_EQ(w->windowTitle(), "Configurazione DB");
  EXPECT_EQ(w->editUtente()->text(), "SYSDBA");
  EXPECT_EQ(w->editIstanza()->text(), "DefaultInstance");
  EXPECT_EQ(w->editDatabase()->text(), QDir(dir.path()).filePath("LUDRAFIN.FDB"));
  EXPECT_EQ(w->editPassword()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(w->TestOk(), -1);
}

TEST_F(FinestraConfig, ConfermaConTestFallitoRestaAperta) {
  w->pulsanteConferma()->click();
  EXPECT_EQ(w->TestOk(), -5);
  EXPECT_TRUE(w->isVisible());
  ASSERT_EQ(messaggi().size(), 1);
  w->pulsanteAnnulla()->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(w->CanClose());
  EXPECT_EQ(w->TestOk(), -5);
}

TEST_F(FinestraConfig, TestRiuscitoPermetteLaChiusura) {
  const QString db = QDir(dir.path()).filePath("NUOVO.FDB");
  ASSERT_TRUE(StrutturaLudrafin::CreaDatabase(db, "SYSDBA", "masterkey"));
  w->editDatabase()->setText(db);
  w->pulsanteTest()->click();
  EXPECT_EQ(w->TestOk(), 0);
  EXPECT_EQ(messaggi(), QStringList{"Connessione ai database riuscita."});
  w->pulsanteConferma()->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->result(), QDialog::Accepted);
}

TEST(ConfigDB_OK, CfgdbValidoNonMostraLaFinestra) {
  test::CartellaLudrafin cartella;
  bool mostrata = false;
  EXPECT_EQ(ConfigDB_OK(cartella.cartella(), [&mostrata](TFConfigDB&) { mostrata = true; }), 0);
  EXPECT_FALSE(mostrata);
  IniFile ini(cartella.fileConf());
  ASSERT_TRUE(ini.carica());
  EXPECT_EQ(ini.valore("Ludrafin", "DriverID", ""), "IB");
}

TEST(ConfigDB_OK, SenzaCfgdbLaFinestraDecide) {
  QTemporaryDir dir;
  InterazioneRegistrata muta;
  int visti = 0;
  EXPECT_EQ(ConfigDB_OK(dir.path(), [&visti, &muta](TFConfigDB& w) {
              ++visti;
              w.interazione = &muta;
              w.pulsanteAnnulla()->click();
            }),
            -1);
  EXPECT_EQ(visti, 1);
  EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("CFGDB.txt")));

  const QString db = QDir(dir.path()).filePath("LUDRAFIN.FDB");
  ASSERT_TRUE(StrutturaLudrafin::CreaDatabase(db, "SYSDBA", "masterkey"));
  EXPECT_EQ(ConfigDB_OK(dir.path(), [&muta](TFConfigDB& w) {
              w.interazione = &muta;
              w.config().ProgrammaInRete = false;
              w.pulsanteConferma()->click();
            }),
            0);
  IniFile ini(QDir(dir.path()).filePath("CFGDB.txt"));
  ASSERT_TRUE(ini.carica());
  EXPECT_EQ(ini.valore("Ludrafin", "Database", ""), db);
  EXPECT_FALSE(ini.valore("Ludrafin", "Protocol").has_value());
}

}  // namespace
}  // namespace orv::contabilita
