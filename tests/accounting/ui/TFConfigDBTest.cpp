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

// Drives the database configuration window and the start-up check ConfigDB_OK on temporary
// folders. The fixture opens the window on an empty folder with its messages going to a recorder,
// so a test can click buttons and then read TestOk, visibility and texts. The ConfigDB_OK cases
// pass a callback instead, which receives the window when one is needed and plays the user on it.
// CFGDB.txt in the folder is the state that carries over from one call to the next.
class FinestraConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    w = std::make_unique<TFConfigDB>(dir.path(), QDir(dir.path()).filePath("CFGDB.txt"));
    w->config().ProgrammaInRete = false;
    w->interazione = &interazione;
    w->show();
  }
  QStringList messaggi() const { return interazione.testi(); }
  // Declared before w, so destroyed after it: the window holds a pointer to interazione and was
  // built on a path inside this folder.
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
  // -1 means that no connection test has run yet.
  EXPECT_EQ(w->TestOk(), -1);
}

TEST_F(FinestraConfig, ConfermaConTestFallitoRestaAperta) {
  w->pulsanteConferma()->click();
  // The folder holds no database, so Conferma runs the test itself, gets -5, says so in one
  // message and keeps the window open.
  EXPECT_EQ(w->TestOk(), -5);
  EXPECT_TRUE(w->isVisible());
  ASSERT_EQ(messaggi().size(), 1);
  w->pulsanteAnnulla()->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(w->CanClose());
  // Closing by Annulla keeps the last test result; it does not go back to -1.
  EXPECT_EQ(w->TestOk(), -5);
}

TEST_F(FinestraConfig, TestRiuscitoPermetteLaChiusura) {
  const QString db = QDir(dir.path()).filePath("NUOVO.FDB");
  ASSERT_TRUE(StrutturaLudrafin::CreaDatabase(db, "SYSDBA", "masterkey"));
  // Only the path is typed. User and password stay at what the window proposes, so those proposals
  // must open a database created with the usual credentials.
  w->editDatabase()->setText(db);
  w->pulsanteTest()->click();
  EXPECT_EQ(w->TestOk(), 0);
  // Comparing the whole list also proves that no other message was shown.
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
  // Annulla without a test returns the initial -1, and nothing is saved: CFGDB.txt must still be
  // missing afterwards, which also keeps the second call below a first start.
  EXPECT_EQ(ConfigDB_OK(dir.path(), [&visti, &muta](TFConfigDB& w) {
              ++visti;
              w.interazione = &muta;
              w.pulsanteAnnulla()->click();
            }),
            -1);
  EXPECT_EQ(visti, 1);
  EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("CFGDB.txt")));

  // Created at the path the window proposes by default, so Conferma alone is enough and the
  // callback types nothing.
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
  // Without a default argument valore returns an optional, which tells a missing key from an empty
  // one.
  EXPECT_FALSE(ini.valore("Ludrafin", "Protocol").has_value());
}

}  // namespace
}  // namespace orv::contabilita

namespace orv::contabilita {
namespace {

// A one-desk folder as the run command makes it, after the main program wrote its Generale
// defaults (Server=localhost among them): no window, the embedded file made and opened.
TEST(ConfigDB_OK, ProtocolloLocaleApreEmbeddedSenzaFinestra) {
  // Two spellings and an empty value must all count as local; the protocol is streamed into the
  // failures to show which one broke.
  for (const char* protocollo : {"Local", "local", ""}) {
    QTemporaryDir dir;
    QFile f(QDir(dir.path()).filePath("CFGDB.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first literal is wrapped in QByteArray because adding two plain char pointers would not
    // compile.
    f.write(QByteArray("[Generale]\nProtocol=") + protocollo +
            "\nUser_Name=SYSDBA\nPassword=quorbelin\nDriverID=IB\nInstanceName=DefaultInstance\n"
            "Server=localhost\n");
    f.close();
    bool mostrata = false;
    EXPECT_EQ(ConfigDB_OK(dir.path(), [&mostrata](TFConfigDB& w) {
                mostrata = true;
                w.pulsanteAnnulla()->click();
              }),
              0)
        << protocollo;
    EXPECT_FALSE(mostrata) << protocollo;
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath("LUDRAFIN.FDB"))) << protocollo;
    // The next start finds it again without asking.
    EXPECT_EQ(ConfigDB_OK(dir.path(), [&mostrata](TFConfigDB& w) {
                mostrata = true;
                w.pulsanteAnnulla()->click();
              }),
              0);
    EXPECT_FALSE(mostrata);
  }
}

// A server that does not answer still brings the window, after the engine's reason.
TEST(ConfigDB_OK, ServerMutoMostraLaFinestra) {
  QTemporaryDir dir;
  QFile f(QDir(dir.path()).filePath("CFGDB.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Port 1 of the local machine, where normally nothing listens, so the connection is refused
  // instead of waiting on a remote host.
  f.write("[Generale]\nProtocol=TCPIP\nServer=127.0.0.1/1\n");
  f.close();
  InterazioneRegistrata registrata;
  // Two recorders keep the messages apart: registrata takes what ConfigDB_OK says before the
  // window, muta what the window itself says.
  const InterazioneTemporanea attiva(registrata);
  InterazioneRegistrata muta;
  bool mostrata = false;
  EXPECT_NE(ConfigDB_OK(dir.path(), [&](TFConfigDB& w) {
              mostrata = true;
              w.interazione = &muta;
              w.config().ProgrammaInRete = false;
              w.pulsanteAnnulla()->click();
            }),
            0);
  EXPECT_TRUE(mostrata);
  ASSERT_EQ(registrata.testi().size(), 1);
  EXPECT_TRUE(registrata.testi()[0].startsWith("Impossibile aprire il database LUDRAFIN.\r"));
  // The text must be longer than its fixed first line, which shows that a reason follows the
  // carriage return.
  EXPECT_GT(registrata.testi()[0].size(), QString("Impossibile aprire il database LUDRAFIN.\r").size());
}

}  // namespace
}  // namespace orv::contabilita
