// Connection parameters from CFGDB.txt and the connection test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "accounting/core/ConnessioneLudrafin.h"
#include "accounting/core/StrutturaLudrafin.h"
#include "accounting/core/TDM.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "tests/accounting/SupportoContabile.h"
#include "tests/platform/AccessiFile.h"

namespace orv::contabilita {
namespace {

// Writes one configuration text into a temporary folder and returns its path, so that the
// parameter and ConfigDB tests each start from exactly the bytes they list. The folder belongs to
// the caller's QTemporaryDir and must outlive the use of the path.
QString scriviConf(const QTemporaryDir& dir, const QByteArray& testo, const QString& nome = "CFGDB.txt") {
  const QString p = QDir(dir.path()).filePath(nome);
  QFile f(p);
  // EXPECT rather than ASSERT, because an ASSERT macro returns without a value and does not
  // compile in a function that returns a QString.
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  // The text is flushed when f is destroyed at the return, so the caller reads a complete file.
  f.write(testo);
  return p;
}

// One CFGDB.txt as cfgdb and what must be read out of it. For a server, nomeDatabase is server,
// colon and file: Server=srv with Database=/d/L.FDB gives "srv:/d/L.FDB". An embedded row expects
// the bare file path.
struct CasoParametri {
  const char* nome;
  const char* cfgdb;
  bool incorporato;
  const char* nomeDatabase;
  const char* protocollo;
  const char* istanza;
};
// GoogleTest finds this through the namespace of the type and prints the row's name on a failure
// instead of its raw bytes, so it has to stay beside the struct.
void PrintTo(const CasoParametri& c, std::ostream* os) { *os << c.nome; }

class Parametri : public ::testing::TestWithParam<CasoParametri> {};

// The parameters read from the file go on into DestinazioneDa, which decides between embedded and
// server. The keys are asked for as PROTOCOL and instancename while the files write Protocol and
// InstanceName, so the lookup has to ignore case.
TEST_P(Parametri, DaCfgdb) {
  QTemporaryDir dir;
  const QString file = scriviConf(dir, GetParam().cfgdb);
  ParametriDb p;
  ASSERT_TRUE(LeggiParametriLudrafin(file, &p));
  EXPECT_EQ(DestinazioneDa(p).embedded, GetParam().incorporato);
  EXPECT_EQ(DestinazioneDa(p).nomeCompleto(), GetParam().nomeDatabase);
  EXPECT_EQ(p.valore("PROTOCOL"), GetParam().protocollo);
  EXPECT_EQ(p.valore("instancename"), GetParam().istanza);
}

// The rows fix which section wins. With Server=srv in [LUDRAFIN] the section's own TCPIP and I1
// replace Local from Generale; an empty "Server=" counts as no server. Section names match in
// whatever case they are written, and a server such as host/3051 is carried unchanged into the
// full name.
INSTANTIATE_TEST_SUITE_P(
    Tabella, Parametri,
    ::testing::Values(
        CasoParametri{"Incorporato", "[Generale]\nProtocol=Local\n[Ludrafin]\nDatabase=/d/L.FDB\n",
                      true, "/d/L.FDB", "Local", ""},
        CasoParametri{"SenzaProtocollo", "[ludrafin]\nDATABASE=/d/L.FDB\nServer=\n", true, "/d/L.FDB", "", ""},
        CasoParametri{"ServerDellaSezione",
                      "[Generale]\nProtocol=Local\n[LUDRAFIN]\nDatabase=/d/L.FDB\nServer=srv\nProtocol=TCPIP\nInstanceName=I1\n",
                      false, "srv:/d/L.FDB", "TCPIP", "I1"},
        // Protocol and instance of the section count only with a server of the section.
        CasoParametri{"ProtocolloIgnoratoSenzaServer",
                      "[Generale]\nProtocol=Local\n[Ludrafin]\nDatabase=/d/L.FDB\nProtocol=TCPIP\nInstanceName=I1\n",
                      true, "/d/L.FDB", "Local", ""},
        CasoParametri{"ProtocolloDiGenerale",
                      "[Generale]\nProtocol=TCPIP\nServer=host/3051\n[Ludrafin]\nDatabase=/d/L.FDB\n",
                      false, "host/3051:/d/L.FDB", "TCPIP", ""},
        // The engine does not depend on where the Protocol line stands.
        CasoParametri{"ProtocolloNonInTesta",
                      "[Generale]\nServer=host\nProtocol=TCPIP\n[Ludrafin]\nDatabase=/d/L.FDB\n",
                      false, "host:/d/L.FDB", "TCPIP", ""},
        // A server protocol without a server anywhere opens the file itself.
        CasoParametri{"TcpipSenzaServer",
                      "[Generale]\nProtocol=TCPIP\n[Ludrafin]\nDatabase=/d/L.FDB\n", true,
                      "/d/L.FDB", "TCPIP", ""},
        // A key written twice in Generale counts with its last value.
        CasoParametri{"ChiaveRipetuta",
                      "[Generale]\nServer=uno\nProtocol=TCPIP\nServer=due\n[Ludrafin]\n"
                      "Database=/d/L.FDB\n",
                      false, "due:/d/L.FDB", "TCPIP", ""}));

TEST(Connessione, UnaLetturaDelFile) {
  test::CartellaLudrafin cartella;
  TDM dm(cartella.cartella());
  // Made after dm and before ConnettiDB, so the single expected read belongs to the connection and
  // not to the setup of the folder.
  test::AccessiFile accessi(cartella.fileConf());
  ASSERT_TRUE(dm.ConnettiDB(cartella.fileConf()));
  EXPECT_EQ(accessi.letture(), 1);
  EXPECT_EQ(accessi.scritture(), 0);
}

// The same missing file is reported in two ways: ConnettiDB returns false and leaves the decision
// to its caller, while AfterCreate throws ErroreAvvio because the start cannot go on without a
// connection.
TEST(Connessione, FileMancanteDaFalse) {
  QTemporaryDir dir;
  TDM dm(dir.path());
  EXPECT_FALSE(dm.ConnettiDB(QDir(dir.path()).filePath("CFGDB.txt")));
  EXPECT_THROW(dm.AfterCreate(), ErroreAvvio);
}

TEST(Connessione, NomeDelFileSenzaBadareAlleMaiuscole) {
  test::CartellaLudrafin cartella;
  // AfterCreate is given no path, so it has to find the file in the folder by itself. Where the
  // file system tells upper from lower case, looking for the exact name CFGDB.txt would miss it.
  QFile::rename(cartella.fileConf(), QDir(cartella.cartella()).filePath("cfgdb.TXT"));
  TDM dm(cartella.cartella());
  EXPECT_NO_THROW(dm.AfterCreate());
  EXPECT_TRUE(dm.Connesso());
}

// One state of the configuration and the result expected from GoTest. An empty messaggio means
// that no message at all may appear, not that any message will do.
struct CasoTest {
  const char* nome;
  bool inRete;
  const char* server;
  bool databaseEsiste;
  int codice;
  const char* messaggio;  // prefix
};
void PrintTo(const CasoTest& c, std::ostream* os) { *os << c.nome; }

class GoTest : public ::testing::TestWithParam<CasoTest> {};

// GoTest runs twice on the same object: with true it reports through the Interazione, with false
// it must stay silent whatever it finds.
TEST_P(GoTest, CodiceEMessaggio) {
  test::CartellaLudrafin cartella(GetParam().databaseEsiste);
  ConfigDB c(cartella.cartella(), cartella.fileConf());
  // Set after the constructor has filled the fields, so the values of the row are what GoTest
  // sees.
  c.ProgrammaInRete = GetParam().inRete;
  c.Server = GetParam().server;
  InterazioneRegistrata i;  // the installation question gets its "No"
  EXPECT_EQ(c.GoTest(true, i), GetParam().codice);
  QStringList messaggi = i.testi();
  // Tests the first character: the empty string starts with its terminator, which is false, and
  // leads to the branch that wants no message.
  if (*GetParam().messaggio) {
    ASSERT_EQ(messaggi.size(), 1);
    EXPECT_TRUE(messaggi[0].startsWith(QString::fromUtf8(GetParam().messaggio))) << messaggi[0].toStdString();
  } else {
    EXPECT_TRUE(messaggi.isEmpty());
  }
  // Without this the message of the first call would still be in the list and the silent call
  // would seem to have spoken.
  i.messaggi.clear();
  c.GoTest(false, i);
  EXPECT_TRUE(i.messaggi.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Tabella, GoTest,
    ::testing::Values(
        CasoTest{"Riuscito", false, "", true, 0, ""},
        CasoTest{"DatabaseMancante", false, "", false, -5, "Errore generico di configurazione.\nVerificare che il percorso /"},
        CasoTest{"ClientConServerVuoto", true, "", true, -7, "Programma eseguito come client."},
        CasoTest{"ClientConLocalHost", true, "LocalHost", true, -7, "Programma eseguito come client. Il campo Server non può essere:\n- <vuoto>\n- 127.0.0.1\n- localhost\n"},
        CasoTest{"ClientConIndirizzoLocale", true, " 127.0.0.1 ", true, -7, "Programma eseguito come client."},
        CasoTest{"DiscoLocaleNessunControllo", false, "", true, 0, ""},
        CasoTest{"ServerCheNonRisponde", false, "127.0.0.1/1", true, -4, "Il server database non risponde"}));

// Each setting is looked up by itself, so one object can mix sources: the password comes from
// [Ludrafin] although Generale has one too, while the user ANNA comes from Generale because the
// section has none. An InstanceName that is present but empty still yields DefaultInstance.
TEST(ConfigDB, PredefinitiDaLudrafinPoiGeneralePoiCostanti) {
  QTemporaryDir dir;
  // Built before scriviConf creates the file at this same path, so these values are the constants.
  // TestOk is -1 as long as no test has run.
  ConfigDB vuoto(dir.path(), QDir(dir.path()).filePath("CFGDB.txt"));
  EXPECT_EQ(vuoto.Utente, "SYSDBA");
  EXPECT_EQ(vuoto.Password, "quorbelin");
  EXPECT_EQ(vuoto.Server, "");
  EXPECT_EQ(vuoto.NomeIstanza, "DefaultInstance");
  EXPECT_EQ(vuoto.Database, QDir(dir.path()).filePath("LUDRAFIN.FDB"));
  EXPECT_EQ(vuoto.TestOk, -1);
  const QString file = scriviConf(dir, "[Generale]\nUser_Name=ANNA\nPassword=pg\nInstanceName=\n"
                                       "[Ludrafin]\nPassword=pl\nDatabase=/x/L.FDB\n");
  ConfigDB c(dir.path(), file);
  EXPECT_EQ(c.Utente, "ANNA");
  EXPECT_EQ(c.Password, "pl");
  EXPECT_EQ(c.NomeIstanza, "DefaultInstance");
  EXPECT_EQ(c.Database, "/x/L.FDB");
}

// Protocol and InstanceName are written to the section only together with a server, which matches
// the reader: without a server of the section it ignores both. The first save must also leave the
// Protocol of Generale as it was.
TEST(ConfigDB, SalvataggioSenzaServerNonScriveProtocollo) {
  QTemporaryDir dir;
  const QString file = scriviConf(dir, "[Generale]\nProtocol=Local\n");
  ConfigDB c(dir.path(), file);
  c.Database = "/a/L.FDB";
  ASSERT_TRUE(c.SalvaImpostazioni());
  IniFile ini(file);
  ASSERT_TRUE(ini.carica());
  EXPECT_FALSE(ini.valore("Ludrafin", "Protocol").has_value());
  EXPECT_FALSE(ini.valore("Ludrafin", "InstanceName").has_value());
  EXPECT_EQ(ini.valore("Ludrafin", "DriverID", ""), "IB");
  EXPECT_EQ(ini.valore("Ludrafin", "Database", ""), "/a/L.FDB");
  EXPECT_EQ(ini.valore("Generale", "Protocol", ""), "Local");
  // The same object is saved again with a server, and now the section gains TCPIP and the instance
  // name.
  c.Server = "srv";
  c.NomeIstanza = "I2";
  ASSERT_TRUE(c.SalvaImpostazioni());
  // Loaded again so that the checks below see the second save and not the values read after the
  // first.
  ASSERT_TRUE(ini.carica());
  EXPECT_EQ(ini.valore("Ludrafin", "Protocol", ""), "TCPIP");
  EXPECT_EQ(ini.valore("Ludrafin", "InstanceName", ""), "I2");
}

}  // namespace
}  // namespace orv::contabilita

namespace orv::contabilita {
namespace {

// Checks what the constructor alone provides, with no connection opened. The lira rate stands in
// CAMBIOD for LIT to EUR, with 2 decimals, and in CAMBIOM in entry 3, with 0 decimals. The journal
// tests rely on it: 193627 LIT become 100 EUR and 1 EUR becomes 1936 LIT.
TEST(TDM, AllaCreazionePeriodoDellAnnoECambi) {
  QTemporaryDir dir;
  TDM dm(dir.path());
  const int anno = QDate::currentDate().year();
  EXPECT_EQ(dm.DaData, QDate(anno, 1, 1));
  EXPECT_EQ(dm.AData, QDate(anno, 12, 31));
  // Stops the test before entries 1 and 3 are read from a shorter list.
  ASSERT_EQ(dm.Valute().size(), 4);
  const Valuta& litEur = dm.Valute()[1];
  EXPECT_EQ(litEur.DAVALUTA, "LIT");
  EXPECT_EQ(litEur.AVALUTA, "EUR");
  EXPECT_DOUBLE_EQ(litEur.CAMBIOD, 1936.27);
  EXPECT_EQ(litEur.PRECISIONE, 2);
  EXPECT_DOUBLE_EQ(dm.Valute()[3].CAMBIOM, 1936.27);
  EXPECT_EQ(dm.Valute()[3].PRECISIONE, 0);
}

}  // namespace
}  // namespace orv::contabilita
