/*
 * Checks the database settings window in three situations: against a closed local port, against a
 * real Firebird server started for the test, and as the last step of ConnettiDatabase. Each test
 * writes a CFGDB.txt in a temporary folder and, where the window is driven directly, calls
 * PreShow, which fills the fields and silently tries the connection; the outcome decides whether
 * saving is enabled. Messages are gathered by RaccoltaMessaggi instead of being answered by hand,
 * so tests compare their texts and order. Comparing the file before and after shows whether
 * anything was written.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <ostream>

#include "core/config/Configurazione.h"
#include "core/ui/TFConfigDB.h"
#include "platform/Interazione.h"
#include "platform/IniFile.h"
#include "tests/support/core/SupportoConnessioni.h"
#include "tests/support/TestSupport.h"

// Readable failures of QString comparisons.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using namespace orv;

// The message dialog shows the callers' "\r" as a line break.
QString mostrato(QString s) { return s.replace('\r', '\n'); }

void scrivi(const QString& file, const QByteArray& testo) {
  QFile f(file);
  // A failed ASSERT leaves just this function, not the calling test, which then goes on without
  // the file.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(testo);
}

// A file that cannot be opened reads as empty, the same as an empty one.
QByteArray leggi(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString NonRisponde = mostrato(
    QString::fromUtf8("Il server database non risponde\rContattare l'amministratore di sistema."));
const QString Impossibile =
    QString::fromUtf8("Impossibile stabilire connessione con il server.");

// --- filling the fields --------------------------------------------------------------------

struct CasoCampi {
  const char* nome;
  // The port is known only at run time, so the table holds a placeholder that the test replaces in
  // both the file and the expected text.
  const char* cfg;  // %C a closed port
  const char* utente;
  const char* password;
  const char* server;  // %C as above
  const char* istanza;
  const char* database;  // %P the program folder
};
void PrintTo(const CasoCampi& c, std::ostream* os) { *os << c.nome; }

class Campi : public ::testing::TestWithParam<CasoCampi> {};

TEST_P(Campi, DallaSezioneDaGeneraleOFissi) {
  const CasoCampi& c = GetParam();
  QTemporaryDir dir;
  // A port with no listener makes the connection attempt fail without needing a server.
  const QString porta = QString::number(test::PortaChiusa());
  const QString cfgFile = dir.filePath("CFGDB.txt");
  scrivi(cfgFile, QString::fromUtf8(c.cfg).replace("%C", porta).toUtf8());
  const QByteArray prima = leggi(cfgFile);
  // Created before PreShow so that a message from its silent test would be caught here.
  test::RaccoltaMessaggi messaggi;
  TFConfigDB f(nullptr, dir.path());
  f.PreShow(false, cfgFile, "ARCHIVIO", "OVRK.FDB", "IB");
  EXPECT_EQ(f.windowTitle(), "Configurazione DB");
  EXPECT_EQ(f.EdUtente()->text(), c.utente);
  EXPECT_EQ(f.EdPassword()->text(), c.password);
  EXPECT_EQ(f.EdPassword()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(f.EdServer()->text(), QString::fromUtf8(c.server).replace("%C", porta));
  EXPECT_EQ(f.EdIstanza()->text(), c.istanza);
  EXPECT_EQ(f.EdDatabase()->text(), QString::fromUtf8(c.database).replace("%P", dir.path()));
  // The silent test failed (nothing answers): saving stays off, nothing was shown or written.
  EXPECT_FALSE(f.BtnSalva()->isEnabled());
  EXPECT_TRUE(messaggi.testi.isEmpty());
  EXPECT_EQ(leggi(cfgFile), prima);
}

// Values are looked up in the section, then in Generale, then among fixed defaults. In the second
// case ARCHIVIO has an empty User_Name, so G is taken: empty counts as missing. In the third the
// instance is a blank in one place and empty in the other, and DefaultInstance results. A missing
// Database becomes the program folder plus the file name given to PreShow.
INSTANTIATE_TEST_SUITE_P(
    TFConfigDB, Campi,
    ::testing::Values(
        CasoCampi{"Sezione",
                  "[Generale]\nUser_Name=G\n[ARCHIVIO]\nUser_Name=U\nPassword=P\n"
                  "Server=127.0.0.1/%C\nInstanceName=I\nDatabase=/d/A.FDB\n",
                  "U", "P", "127.0.0.1/%C", "I", "/d/A.FDB"},
        CasoCampi{"Generale",
                  "[Generale]\nUser_Name=G\nPassword=GP\nServer=127.0.0.1/%C\nInstanceName=GI\n"
                  "[ARCHIVIO]\nUser_Name=\n",
                  "G", "GP", "127.0.0.1/%C", "GI", "%P/OVRK.FDB"},
        CasoCampi{"IstanzaVuota",
                  "[Generale]\nInstanceName= \nServer=127.0.0.1/%C\n[ARCHIVIO]\nInstanceName=\n",
                  "SYSDBA", "quorbelin", "127.0.0.1/%C", "DefaultInstance", "%P/OVRK.FDB"}));

TEST(TFConfigDB, DaSolaOIncorporata) {
  QTemporaryDir dir;
  const QString cfgFile = dir.filePath("CFGDB.txt");
  scrivi(cfgFile, ("[ARCHIVIO]\nServer=127.0.0.1/" + QString::number(test::PortaChiusa()) + "\n")
                      .toUtf8());
  TFConfigDB sola(nullptr, dir.path());
  sola.PreShow(false, cfgFile, "ARCHIVIO", "OVRK.FDB", "IB");
  // Standing alone, the window has its own fixed size, an exit button and no close button in its
  // frame; embedded, it loses the exit button and shortens the save caption, since there is no
  // window of its own to leave.
  EXPECT_EQ(sola.size(), QSize(573, 222));
  EXPECT_EQ(sola.BtnSalva()->text(), "Salva impostazioni ed esci");
  EXPECT_TRUE(sola.BtnSalva()->isDefault());
  EXPECT_FALSE(sola.BtnEsci()->isHidden());
  EXPECT_TRUE(sola.BtnBackup()->isHidden());
  EXPECT_FALSE(sola.windowFlags() & Qt::WindowCloseButtonHint);

  // Declared before dentro so that it is destroyed after it. In the opposite order the parent
  // would delete a child that lives on the stack.
  QWidget ospite;
  TFConfigDB dentro(&ospite, dir.path());
  dentro.PreShow(true, cfgFile, "ARCHIVIO", "OVRK.FDB", "IB");
  EXPECT_EQ(dentro.BtnSalva()->text(), "Salva impostazioni");
  EXPECT_TRUE(dentro.BtnEsci()->isHidden());
  EXPECT_EQ(dentro.height(), 215);
  EXPECT_EQ(dentro.parentWidget(), &ospite);
  EXPECT_FALSE(dentro.isWindow());
}

// --- the buttons against a server that does not answer -----------------------------------

TEST(TFConfigDB, TestConServerMutoSpiegaEPoiNega) {
  QTemporaryDir dir;
  const QString cfgFile = dir.filePath("CFGDB.txt");
  scrivi(cfgFile, ("[ARCHIVIO]\nServer=127.0.0.1/" + QString::number(test::PortaChiusa()) +
                   "\nDatabase=/x/OVRK.FDB\n")
                      .toUtf8());
  const QByteArray prima = leggi(cfgFile);
  TFConfigDB f(nullptr, dir.path());
  f.PreShow(true, cfgFile, "ARCHIVIO", "OVRK.FDB", "IB");
  f.BtnBackup()->show();
  test::RaccoltaMessaggi messaggi;
  QTest::mouseClick(f.BtnTest(), Qt::LeftButton);
  // The cause comes first, under its own title, and the general refusal second.
  EXPECT_EQ(messaggi.testi, (QStringList{NonRisponde, Impossibile}));
  EXPECT_EQ(messaggi.titoli.value(0), "Connessione al server DB");
  EXPECT_NE(messaggi.titoli.value(1), "Connessione al server DB");
  EXPECT_FALSE(f.BtnSalva()->isEnabled());
  EXPECT_FALSE(f.BtnBackup()->isEnabled());

  // Saving re-tests silently: nothing shown, nothing written.
  messaggi.testi.clear();
  // The failed test left the button disabled and a disabled button ignores clicks, so it is
  // enabled by hand to reach the save code.
  f.BtnSalva()->setEnabled(true);
  QTest::mouseClick(f.BtnSalva(), Qt::LeftButton);
  EXPECT_TRUE(messaggi.testi.isEmpty());
  EXPECT_EQ(leggi(cfgFile), prima);

  QTest::mouseClick(f.BtnCrea(), Qt::LeftButton);
  EXPECT_EQ(messaggi.testi, (QStringList{NonRisponde, "Operazione NON riuscita."}));

  messaggi.testi.clear();
  // Enabled by hand for the same reason; here a single message reports the failure, without the
  // cause.
  f.BtnBackup()->setEnabled(true);
  QTest::mouseClick(f.BtnBackup(), Qt::LeftButton);
  EXPECT_EQ(messaggi.testi, QStringList{"Backup fallito."});
}

// --- the buttons against a real server ---------------------------------------------------

class TFConfigDBServer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so machines without the server report a
    // skip instead of a failure.
    if (!test::ServerFirebird::installato())
      GTEST_SKIP() << "/usr/sbin/firebird (firebird3.0-server) non installato";
    QString errore;
    // A fatal failure here also prevents the body from running against a server that did not
    // start.
    ASSERT_TRUE(server.avvia(&errore)) << errore.toStdString();
    cfgFile = dir.filePath("CFGDB.txt");
    db = QDir(server.cartellaDati()).filePath("OVRK.FDB");
    // The password is placed in Generale alone, to be found through the fallback, and Ruolo is a
    // key the window has no field for, to see whether saving preserves it.
    scrivi(cfgFile, ("[Generale]\nPassword=" + server.password() + "\n[ARCHIVIO]\nServer=" +
                     server.server() + "\nDatabase=" + db + "\nRuolo=R\n")
                        .toUtf8());
  }
  test::ServerFirebird server;
  QTemporaryDir dir;
  QString cfgFile, db;
};

// The steps build on one another: the test fails while the database is missing, creation makes the
// file, the next test succeeds and enables saving, and backup and save then work on that database.
// Their order cannot be changed.
TEST_F(TFConfigDBServer, CreaProvaSalvaEFaIlBackup) {
  test::RaccoltaMessaggi messaggi;
  TFConfigDB f(nullptr, dir.path());
  f.PreShow(false, cfgFile, "ARCHIVIO", "OVRK.FDB", "IB");
  EXPECT_FALSE(f.BtnSalva()->isEnabled());  // no database yet

  QTest::mouseClick(f.BtnTest(), Qt::LeftButton);
  ASSERT_EQ(messaggi.testi.size(), 2);
  EXPECT_EQ(messaggi.testi[0], mostrato("Errore generico di configurazione.\rVerificare che "
                                        "il percorso " + db + " sia corretto."));
  EXPECT_EQ(messaggi.testi[1], Impossibile);
  EXPECT_FALSE(QFileInfo::exists(db));  // a plain test never creates

  messaggi.testi.clear();
  QTest::mouseClick(f.BtnCrea(), Qt::LeftButton);
  EXPECT_EQ(messaggi.testi, QStringList{"Database creato con successo."});
  EXPECT_TRUE(QFileInfo(db).isFile());

  messaggi.testi.clear();
  QTest::mouseClick(f.BtnTest(), Qt::LeftButton);
  EXPECT_EQ(messaggi.testi, QStringList{"Connessione stabilita con successo."});
  EXPECT_TRUE(f.BtnSalva()->isEnabled());
  EXPECT_FALSE(f.connessioneTest().isOpen());  // closed again after each test

  messaggi.testi.clear();
  // The connection was just seen closed, so the backup has to work when handed one that is not
  // open.
  EXPECT_TRUE(f.Do_Backup(f.connessioneTest()));
  EXPECT_EQ(messaggi.testi, QStringList{"Backup completato con successo."});
  // Each question mark matches exactly one character, so the copy's name must have fourteen
  // characters between the dash and the extension.
  const QStringList copie =
      QDir(server.cartellaDati()).entryList({"OVRK-??????????????.gbak"}, QDir::Files);
  EXPECT_EQ(copie.size(), 1);

  // Firebird ignores case in a plain user name, so the login still works, while the lower-case
  // spelling shows that the saved value is the field's text.
  f.EdUtente()->setText("sysdba");
  QTest::mouseClick(f.BtnSalva(), Qt::LeftButton);
  EXPECT_EQ(f.result(), QDialog::Accepted);
  IniFile ini(cfgFile);
  ASSERT_TRUE(ini.carica());
  // Existing keys keep their place and the unknown Ruolo survives; missing keys are appended after
  // them. The password, read from Generale, is now written into the section too, and DriverID
  // takes the last argument of PreShow.
  EXPECT_EQ(ini.righeSezione("ARCHIVIO"),
            (QStringList{"Server=" + server.server(), "Database=" + db, "Ruolo=R",
                         "User_Name=sysdba", "Password=" + server.password(), "Protocol=TCPIP",
                         "InstanceName=DefaultInstance", "DriverID=IB"}));
}

TEST_F(TFConfigDBServer, PasswordErrata) {
  // The database must exist before PreShow, whose silent test then succeeds and enables saving.
  // That makes the later switch to disabled meaningful.
  test::creaDatabaseVuoto(server.cartellaDati(), "OVRK.FDB");
  test::RaccoltaMessaggi messaggi;
  TFConfigDB f(nullptr, dir.path());
  f.PreShow(false, cfgFile, "ARCHIVIO", "OVRK.FDB", "IB");
  EXPECT_TRUE(f.BtnSalva()->isEnabled());
  f.EdPassword()->setText("sbagliata");
  QTest::mouseClick(f.BtnTest(), Qt::LeftButton);
  EXPECT_EQ(messaggi.testi, (QStringList{"Nome utente o password non corretti", Impossibile}));
  EXPECT_FALSE(f.BtnSalva()->isEnabled());
}

}  // namespace

namespace {

// ConnettiDatabase's own last resort: the real window, modal, closed by the user.
TEST(TFConfigDB, ConnettiDatabaseMostraLaFinestraComeUltimaRisorsa) {
  QTemporaryDir dir;
  const QString porta = QString::number(test::PortaChiusa());
  const QString cfgFile = dir.filePath("CFGDB.txt");
  scrivi(cfgFile, ("[ARCHIVIO]\nProtocol=TCPIP\nServer=127.0.0.1/" + porta +
                   "\nDatabase=/x/OVRK.FDB\n")
                      .toUtf8());
  int viste = 0;
  QString server, caption;
  QTimer guarda;
  guarda.setInterval(10);
  // The settings window blocks its caller, so this slot works from inside the window's event loop:
  // it counts the window, copies two texts while the fields still exist, and presses the exit
  // button to let the call return.
  QObject::connect(&guarda, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TFConfigDB*>(w); f && f->isVisible()) {
        ++viste;
        server = f->EdServer()->text();
        caption = f->BtnSalva()->text();
        QTest::mouseClick(f->BtnEsci(), Qt::LeftButton);
      }
  });
  guarda.start();
  QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "ultima_risorsa");
  AmbienteConnessione a;
  a.cartellaProgramma = dir.path();
  // Without the window layer nothing is offered.
  InterazioneRegistrata senzaFinestre;
  a.messaggio = [&](const QString& t, int tipo, const QString& p) {
    return senzaFinestre.Messaggio(t, tipo, p);
  };
  // With mostraImpostazioni left unset the attempt simply fails, and the counter stays at zero.
  EXPECT_FALSE(ConnettiDatabase(db, cfgFile, false, "OVRK.FDB", "", "ARCHIVIO", a));
  EXPECT_EQ(viste, 0);
  // The window layer offers the settings window as the last resort.
  a.mostraImpostazioni = [&a](const QString& f, const QString& s, const QString& d) {
    MostraImpostazioniConnessione(a.cartellaProgramma, f, s, d);
  };
  // The user leaves without saving, so the connection still fails even though the window was
  // offered.
  EXPECT_FALSE(ConnettiDatabase(db, cfgFile, false, "OVRK.FDB", "", "ARCHIVIO", a));
  guarda.stop();
  // Qt wants no live QSqlDatabase handle on a connection that is being removed, so the local one
  // is replaced by an empty object first.
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase("ultima_risorsa");
  // Exactly one: the window is not offered again after the user has closed it.
  EXPECT_EQ(viste, 1);
  EXPECT_EQ(server, "127.0.0.1/" + porta);
  EXPECT_EQ(caption, "Salva impostazioni ed esci");
  // Objects released with deleteLater wait for an event loop that no longer runs here, so their
  // deletion is forced before looking for leftover windows.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TFConfigDB*>(w), nullptr);
}

}  // namespace
