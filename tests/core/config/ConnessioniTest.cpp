/*
 * Exercises the connection parameters, ConnettiDatabase and the backup against Firebird database
 * files in temporary folders, embedded or through a local server. The tests write a settings file,
 * run the call with an environment whose callbacks are recorded by Traccia, and compare the
 * attempts, windows and messages with the expected ones. Several also compare the settings file
 * before and after, because a failed connection must not alter it. One test starts this same
 * program twice more to write to one database together, and the server tests are skipped where
 * Firebird is not installed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <ostream>

#include "core/config/Configurazione.h"
#include "core/config/Connessioni.h"
#include "core/ui/MostraMessaggio.h"
#include "platform/IniFile.h"
#include "tests/support/core/SupportoConnessioni.h"
#include "tests/platform/AccessiFile.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace orv;

// Gives an empty array for a file that cannot be opened as well as for an empty one.
QByteArray leggi(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs it; a failed assertion leaves this function, not the test
// that called it.
void scrivi(const QString& file, const QByteArray& testo) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(testo);
}

// Loads the file anew on each call, so it sees what is on disk now. The fallback text tells an
// absent key from an empty one.
QString valore(const QString& file, const QString& sezione, const QString& chiave) {
  IniFile ini(file);
  ini.carica();
  return ini.valore(sezione, chiave, QStringLiteral("<manca>"));
}

// One QIBASE connection per test, removed at the end.
class Connessione {
 public:
  explicit Connessione(const QString& nome) : nome_(nome) {
    db = QSqlDatabase::addDatabase("QIBASE", nome);
  }
  // The order is required by Qt: removeDatabase must not run while a copy of the connection is
  // alive, so db is closed and then replaced with an empty object first.
  ~Connessione() {
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(nome_);
  }
  QSqlDatabase db;

 private:
  QString nome_;
};

// What a call of ConnettiDatabase did besides its result.
struct Traccia {
  // One entry per attempt in order, with Nessuno standing for a successful one.
  QList<FbEsito::Tipo> tentativi;
  int finestre = 0;
  QStringList messaggi;
  int risposta = PrimoPulsante + 1;  // "No"
  // Runs while the settings window would be open, so a test can change the file as a user would.
  std::function<void()> allaFinestra;

  // The callbacks capture this, so the Traccia must stay alive and in place for as long as the
  // returned environment is used.
  AmbienteConnessione ambiente(const QString& cartella) {
    AmbienteConnessione a;
    a.cartellaProgramma = cartella;
    a.mostraImpostazioni = [this](const QString&, const QString&, const QString&) {
      ++finestre;
      if (allaFinestra) allaFinestra();
    };
    a.messaggio = [this](const QString& testo, int, const QString&) {
      messaggi << testo;
      // The message has already been added, so a size of 1 means the first one: it gets the chosen
      // answer, and later messages get the first button.
      return messaggi.size() == 1 ? risposta : PrimoPulsante;
    };
    a.dopoTentativo = [this](int, const FbEsito& e) {
      tentativi << (e.ok ? FbEsito::Tipo::Nessuno : e.tipo);
    };
    return a;
  }
};

// --- loading the parameters ----------------------------------------------------------------

struct CasoCarica {
  const char* nome;
  // An empty text means that no file is written at all, which is different from an empty file.
  const char* cfg;
  const char* sezione;
  const char* sezioneBase;
  const char* fileDefault;
  // True when the section was not there and had to be added; the expected list then also contains
  // CreateDatabase=True.
  bool nuova;
  // Expected parameters; "%P" stands for the program folder.
  QStringList attesi;
  // One load reads the file once and writes it at most once, only with something added.
  int letture, scritture;
  // The file afterwards: "%P" the program folder, "%G" the four Generale defaults written after
  // what the file had.
  const char* dopo;
};
void PrintTo(const CasoCarica& c, std::ostream* os) { *os << c.nome; }

class Carica : public ::testing::TestWithParam<CasoCarica> {};

TEST_P(Carica, ParametriEDefault) {
  const CasoCarica& c = GetParam();
  QTemporaryDir dir;
  const QString cfgFile = dir.filePath("CFGDB.txt");
  if (*c.cfg) scrivi(cfgFile, c.cfg);
  // Starts counting after the test has written the file, so only the accesses of the load are
  // seen.
  test::AccessiFile accessi(cfgFile);
  ASSERT_TRUE(accessi.valido());
  bool nuova = false;
  const ParametriDb p =
      CaricaParametriConnessione(cfgFile, c.fileDefault, c.sezioneBase, c.sezione,
                                 AmbienteConnessione{dir.path(), {}, {}, {}}, &nuova);
  // The counters must be checked before leggi and valore below, which read the same file
  // themselves.
  EXPECT_EQ(accessi.letture(), c.letture);
  EXPECT_EQ(accessi.scritture(), c.scritture);
  EXPECT_EQ(nuova, c.nuova);
  QStringList attesi;
  for (const QString& r : c.attesi) attesi << QString(r).replace("%P", dir.path());
  EXPECT_EQ(p.righe(), attesi);
  // Compares the whole text, so the order of the keys and the line endings count too.
  EXPECT_EQ(QString::fromUtf8(leggi(cfgFile)),
            QString::fromUtf8(c.dopo)
                .replace("%P", dir.path())
                .replace("%G", "User_Name=SYSDBA\nPassword=quorbelin\nDriverID=IB\n"
                               "InstanceName=DefaultInstance\n"));
  // Generale always ends up with its six connection keys.
  for (const auto& [chiave, predefinito] : cfg::DefaultConnessione)
    EXPECT_FALSE(valore(cfgFile, cfg::Generale, chiave).isEmpty()) << chiave;
  // The folder beside the program only for an embedded database.
  EXPECT_EQ(QFileInfo(dir.filePath("Archivio")).isDir(), DestinazioneDa(p).embedded);
}

// A file that has to be written comes out with plain line feeds, while one with nothing to add
// keeps its carriage returns. In SezioneBase the new section borrows the folder of the base
// section: /dati/az/OVRK.FDB and DOCEXT.FDB give /dati/az/DOCEXT.FDB. In VuotiRiempiti the
// section's own db1 wins over localhost, and the empty User_Name is filled with MARIO only in the
// result, not in the section.
INSTANTIATE_TEST_SUITE_P(
    Connessioni, Carica,
    ::testing::Values(
        CasoCarica{"FileMancante", "", "ARCHIVIO", "", "OVRK.FDB", true,
                   {"Database=%P/Archivio/OVRK.FDB", "User_Name=SYSDBA", "Password=quorbelin",
                    "Protocol=TCPIP", "Server=localhost", "DriverID=IB", "CreateDatabase=True"},
                   0, 1,
                   "[Generale]\n%GProtocol=TCPIP\nServer=localhost\n"
                   "[ARCHIVIO]\nDatabase=%P/Archivio/OVRK.FDB\n"},
        CasoCarica{"InstallazioneLocale", "[Generale]\r\nProtocol=Local\r\n", "ARCHIVIO", "",
                   "OVRK.FDB", true,
                   {"Database=%P/Archivio/OVRK.FDB", "User_Name=SYSDBA", "Password=quorbelin",
                    "Protocol=Local", "Server=localhost", "DriverID=IB", "CreateDatabase=True"},
                   1, 1,
                   "[Generale]\nProtocol=Local\n%GServer=localhost\n"
                   "[ARCHIVIO]\nDatabase=%P/Archivio/OVRK.FDB\n"},
        CasoCarica{"SezioneBase",
                   "[Generale]\nProtocol=Local\n[archivio]\nDatabase=/dati/az/OVRK.FDB\n",
                   "DOCEXTOV", "ARCHIVIO", "DOCEXT.FDB", true,
                   {"Database=/dati/az/DOCEXT.FDB", "User_Name=SYSDBA", "Password=quorbelin",
                    "Protocol=Local", "Server=localhost", "DriverID=IB", "CreateDatabase=True"},
                   1, 1,
                   "[Generale]\nProtocol=Local\n%GServer=localhost\n"
                   "[archivio]\nDatabase=/dati/az/OVRK.FDB\n[DOCEXTOV]\nDatabase=/dati/az/DOCEXT.FDB\n"},
        // An empty Generale Protocol becomes TCPIP; an empty key of the section takes Generale's.
        CasoCarica{"VuotiRiempiti",
                   "[Generale]\nProtocol=\nUser_Name=MARIO\n[ARCHIVIO]\nDatabase=/x/A.FDB\n"
                   "User_Name=\nServer=db1\nRuolo=R1\n",
                   "ARCHIVIO", "", "OVRK.FDB", false,
                   {"Database=/x/A.FDB", "User_Name=MARIO", "Server=db1", "Ruolo=R1",
                    "Password=quorbelin", "Protocol=TCPIP", "DriverID=IB"},
                   1, 1,
                   "[Generale]\nProtocol=TCPIP\nUser_Name=MARIO\nPassword=quorbelin\nDriverID=IB\n"
                   "InstanceName=DefaultInstance\nServer=localhost\n[ARCHIVIO]\nDatabase=/x/A.FDB\n"
                   "User_Name=\nServer=db1\nRuolo=R1\n"},
        // Nothing to add: the file is read and left alone.
        CasoCarica{"NienteDaAggiungere",
                   "[Generale]\nUser_Name=U\nPassword=P\nDriverID=IB\nInstanceName=I\n"
                   "Protocol=Local\nServer=srv\n\n[ARCHIVIO]\r\nDatabase=/x/A.FDB\r\n",
                   "ARCHIVIO", "", "OVRK.FDB", false,
                   {"Database=/x/A.FDB", "User_Name=U", "Password=P", "Protocol=Local",
                    "Server=srv", "DriverID=IB"},
                   1, 0,
                   "[Generale]\nUser_Name=U\nPassword=P\nDriverID=IB\nInstanceName=I\n"
                   "Protocol=Local\nServer=srv\n\n[ARCHIVIO]\r\nDatabase=/x/A.FDB\r\n"}));

// --- ConnettiDatabase, embedded ------------------------------------------------------------

TEST(ConnettiDatabase, PrimoAvvioLocaleCreaIlDatabaseSenzaFinestra) {
  QTemporaryDir dir;
  const QString cfgFile = dir.filePath("CFGDB.txt");
  scrivi(cfgFile, "[Generale]\r\nProtocol=Local\r\n");
  Traccia t;
  Connessione c("connetti_primo");
  ASSERT_TRUE(ConnettiDatabase(c.db, cfgFile, false, "OVRK.FDB", "", "ARCHIVIO",
                               t.ambiente(dir.path())));
  EXPECT_EQ(t.finestre, 0);
  EXPECT_TRUE(t.messaggi.isEmpty());
  // A database created on the spot counts as one successful attempt; the absence of the file is
  // not recorded as a failure.
  EXPECT_EQ(t.tentativi, QList<FbEsito::Tipo>{FbEsito::Tipo::Nessuno});
  const QString atteso = QDir(dir.filePath("Archivio")).filePath("OVRK.FDB");
  EXPECT_EQ(valore(cfgFile, "ARCHIVIO", "Database"), atteso);
  EXPECT_TRUE(QFileInfo(atteso).isFile());
  EXPECT_EQ(valore(cfgFile, "Generale", "Protocol"), "Local");
  EXPECT_EQ(valore(cfgFile, "Generale", "User_Name"), "SYSDBA");
  EXPECT_EQ(valore(cfgFile, "Generale", "Password"), "quorbelin");
  EXPECT_EQ(valore(cfgFile, "Generale", "DriverID"), "IB");
  EXPECT_EQ(valore(cfgFile, "Generale", "InstanceName"), "DefaultInstance");
  EXPECT_EQ(valore(cfgFile, "Generale", "Server"), "localhost");
  {
    // The inner block destroys the query before the same connection is opened again below.
    QSqlQuery q(c.db);
    ASSERT_TRUE(q.exec("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString().trimmed(), "UTF8");
    ASSERT_TRUE(q.exec("CREATE TABLE T (S VARCHAR(10))"));
  }

  // A second call finds the section and the file: one attempt, nothing created again.
  const QByteArray prima = leggi(cfgFile);
  // A new Traccia starts from zero, so the counts below belong to the second call alone.
  Traccia t2;
  ASSERT_TRUE(ConnettiDatabase(c.db, cfgFile, false, "OVRK.FDB", "", "ARCHIVIO",
                               t2.ambiente(dir.path())));
  EXPECT_EQ(t2.tentativi.size(), 1);
  EXPECT_EQ(leggi(cfgFile), prima);
  QSqlQuery q(c.db);
  // Table T was created before the second call, so the insert also proves that the database was
  // not replaced by a new one. The three characters take 7 bytes in UTF-8 and must come back
  // unchanged.
  ASSERT_TRUE(q.exec("INSERT INTO T VALUES ('àè€')"));
  ASSERT_TRUE(q.exec("SELECT S FROM T"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), QString::fromUtf8("àè€"));
}

// A connection attempt reads the file once per load of its parameters: one load when the first
// attempt opens, a second after the settings window; nothing complete is written again.
TEST(ConnettiDatabase, UnaLetturaDelFilePerCaricamento) {
  QTemporaryDir dir;
  const QString cfgFile = dir.filePath("CFGDB.txt");
  const QString db = test::creaDatabaseVuoto(dir.path(), "OVRK.FDB");
  // All six keys of Generale are present, so a load has nothing to add and no write may be
  // counted.
  const QByteArray generale = "[Generale]\nUser_Name=SYSDBA\nPassword=quorbelin\nDriverID=IB\n"
                              "InstanceName=DefaultInstance\nProtocol=Local\nServer=localhost\n";
  scrivi(cfgFile, generale + "[ARCHIVIO]\nDatabase=" + db.toUtf8() + "\n");
  {
    // This block ends before the file is rewritten, so the connection and the counter of the first
    // part are gone by then.
    test::AccessiFile accessi(cfgFile);
    ASSERT_TRUE(accessi.valido());
    Traccia t;
    Connessione c("letture_aperta");
    ASSERT_TRUE(ConnettiDatabase(c.db, cfgFile, false, "OVRK.FDB", "", "ARCHIVIO",
                                 t.ambiente(dir.path())));
    EXPECT_EQ(t.finestre, 0);
    EXPECT_EQ(accessi.letture(), 1);
    EXPECT_EQ(accessi.scritture(), 0);
  }
  // The section overrides the local protocol with TCPIP and a port on which nothing listens, so
  // the attempts fail and the settings window is reached.
  scrivi(cfgFile, generale + "[ARCHIVIO]\nDatabase=/x/OVRK.FDB\nProtocol=TCPIP\nServer=127.0.0.1/" +
                      QByteArray::number(test::PortaChiusa()) + "\n");
  test::AccessiFile accessi(cfgFile);
  Traccia t;
  Connessione c("letture_finestra");
  EXPECT_FALSE(ConnettiDatabase(c.db, cfgFile, false, "OVRK.FDB", "", "ARCHIVIO",
                                t.ambiente(dir.path())));
  EXPECT_EQ(t.finestre, 1);
  // One read for the first load and one after the window, even though the window changed nothing.
  EXPECT_EQ(accessi.letture(), 2);
  EXPECT_EQ(accessi.scritture(), 0);
}

TEST(ConnettiDatabase, SezioneConBaseVaNellaCartellaDellArchivio) {
  QTemporaryDir dir;
  const QString cfgFile = dir.filePath("CFGDB.txt");
  scrivi(cfgFile, "[Generale]\nProtocol=Local\n");
  Traccia t;
  // Both connections are open at once, so they need different names in Qt's list of connections.
  Connessione a("connetti_base_a"), b("connetti_base_b");
  ASSERT_TRUE(ConnettiDatabase(a.db, cfgFile, false, "OVRK.FDB", "", "ARCHIVIO",
                               t.ambiente(dir.path())));
  // DOCEXTOV does not exist yet. Its base section is ARCHIVIO, stored by the call above, so the
  // order of the two calls matters: the folder comes from that Database entry.
  ASSERT_TRUE(ConnettiDatabase(b.db, cfgFile, false, "DOCEXT.FDB", "ARCHIVIO", "DOCEXTOV",
                               t.ambiente(dir.path())));
  // Goes through QFileInfo on both sides, so that two spellings of the same path count as equal.
  EXPECT_EQ(QFileInfo(valore(cfgFile, "DOCEXTOV", "Database")).absoluteFilePath(),
            QFileInfo(dir.filePath("Archivio/DOCEXT.FDB")).absoluteFilePath());
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("Archivio/DOCEXT.FDB")));
}

// Bad input ends in a false result after the attempts the rules allow; nothing stored changes.
struct CasoFallimento {
  const char* nome;
  const char* sezione;    // %D the temporary folder, %C a closed port
  const char* fileFinto;  // a non-database file written at %D/<name>, or ""
  bool setup;             // a setup program beside the program
  int risposta;           // answer to the install question
  // Holds all attempts in order, including the one made after the window.
  QList<FbEsito::Tipo> tentativi;
  // May contain %C, which the test replaces with the port in use.
  QStringList messaggi;
};
void PrintTo(const CasoFallimento& c, std::ostream* os) { *os << c.nome; }

class Fallimento : public ::testing::TestWithParam<CasoFallimento> {};

TEST_P(Fallimento, FalsoSenzaToccareNulla) {
  const CasoFallimento& c = GetParam();
  QTemporaryDir dir;
  // Picked once and used in both the settings and the expected messages, which quote the server
  // with its port.
  const int porta = test::PortaChiusa();
  const QString cfgFile = dir.filePath("CFGDB.txt");
  QString sezione = QString::fromUtf8(c.sezione);
  sezione.replace("%D", dir.path()).replace("%C", QString::number(porta));
  scrivi(cfgFile, ("[Generale]\nUser_Name=SYSDBA\nPassword=quorbelin\nDriverID=IB\n"
                   "InstanceName=DefaultInstance\nProtocol=Local\nServer=localhost\n" +
                   sezione)
                      .toUtf8());
  QByteArray finto;
  if (*c.fileFinto) {
    // 26 bytes repeated 400 times make about 10 KB of plain text; the test later checks that not a
    // byte has changed.
    finto = QByteArray("questo non è un database\n").repeated(400);
    scrivi(dir.filePath(c.fileFinto), finto);
  }
  if (c.setup) {
    scrivi(dir.filePath(SetupFirebird32), "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/eseguito\"\n");
    // Without the execute permission the script could not be started.
    QFile::setPermissions(dir.filePath(SetupFirebird32),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const QByteArray prima = leggi(cfgFile);
  Traccia t;
  t.risposta = c.risposta;
  Connessione conn("connetti_fallimento");
  // With the file present, each case must fail in a definite number of attempts and leave the
  // connection closed.
  EXPECT_FALSE(ConnettiDatabase(conn.db, cfgFile, false, "OVRK.FDB", "", "ARCHIVIO",
                                t.ambiente(dir.path())));
  EXPECT_FALSE(conn.db.isOpen());
  // The window appears once per call, however the attempts after it end.
  EXPECT_EQ(t.finestre, 1);
  EXPECT_EQ(t.tentativi, c.tentativi);
  QStringList attesi;
  for (const QString& m : c.messaggi) attesi << QString(m).replace("%C", QString::number(porta));
  EXPECT_EQ(t.messaggi, attesi);
  EXPECT_EQ(leggi(cfgFile), prima);
  if (*c.fileFinto) {
    EXPECT_EQ(leggi(dir.filePath(c.fileFinto)), finto);
  }
  // The marker may exist only if the setup was there and the user agreed; being there is not
  // enough.
  EXPECT_EQ(QFileInfo::exists(dir.filePath("eseguito")), c.setup && c.risposta == PrimoPulsante);
  if (c.setup && c.risposta == PrimoPulsante) {
    EXPECT_EQ(leggi(dir.filePath("eseguito")).trimmed(), "/VERYSILENT");
  }
}

// Keeps %C as a placeholder because the port is known only when the test runs. The text is
// compared whole, with the carriage return between its two sentences.
const QString Domanda = QString::fromUtf8(
    "Il server database non è installato sulla macchina: \"127.0.0.1/%C\".\r"
    "Vuoi installare il server database in locale?");

using T = FbEsito::Tipo;
// The last attempt in each list follows the window: the two file errors have 3 + 1 attempts, the
// silent server 1 + 1, and the cases with a setup program 2 + 1. Even after an accepted setup the
// port stays closed, so SetupEseguito fails as well and adds only the second message. An answer of
// 0 goes with the cases where no question is asked.
INSTANTIATE_TEST_SUITE_P(
    Connessioni, Fallimento,
    ::testing::Values(
        // Create is tried at each attempt and fails: three attempts, the window, one more.
        CasoFallimento{"CartellaMancante", "[ARCHIVIO]\nDatabase=%D/manca/OVRK.FDB\n", "", false,
                       0, {T::FileAssente, T::FileAssente, T::FileAssente, T::FileAssente}, {}},
        CasoFallimento{"FileNonDatabase", "[ARCHIVIO]\nDatabase=%D/FINTO.FDB\n", "FINTO.FDB",
                       false, 0,
                       {T::FileNonValido, T::FileNonValido, T::FileNonValido, T::FileNonValido},
                       {}},
        // No server and no setup program: no retry, the window, one last attempt.
        CasoFallimento{"ServerMuto", "[ARCHIVIO]\nDatabase=/x/OVRK.FDB\nProtocol=TCPIP\n"
                                     "Server=127.0.0.1/%C\n",
                       "", false, 0, {T::Rete, T::Rete}, {}},
        // Setup present, "No": a second attempt without a second offer, the window, one more.
        CasoFallimento{"SetupRifiutato", "[ARCHIVIO]\nDatabase=/x/OVRK.FDB\nProtocol=TCPIP\n"
                                         "Server=127.0.0.1/%C\n",
                       "", true, PrimoPulsante + 1, {T::Rete, T::Rete, T::Rete}, {Domanda}},
        CasoFallimento{"SetupEseguito", "[ARCHIVIO]\nDatabase=/x/OVRK.FDB\nProtocol=TCPIP\n"
                                        "Server=127.0.0.1/%C\n",
                       "", true, PrimoPulsante, {T::Rete, T::Rete, T::Rete},
                       {Domanda, QString::fromUtf8("Il server database è ora installato.")}}));

TEST(ConnettiDatabase, DopoLaFinestraUsaLeImpostazioniSalvate) {
  QTemporaryDir dir;
  const QString cfgFile = dir.filePath("CFGDB.txt");
  scrivi(cfgFile, "[Generale]\nProtocol=Local\n[ARCHIVIO]\nDatabase=/nessuna/cartella/X.FDB\n");
  const QString buono = test::creaDatabaseVuoto(dir.path(), "BUONO.FDB");
  Traccia t;
  // Saves a good path while the window is open; the call succeeds only if the file is read again
  // afterwards.
  t.allaFinestra = [&] { IniScriviValore(cfgFile, "ARCHIVIO", "Database", buono); };
  Connessione c("connetti_dopo_finestra");
  EXPECT_TRUE(ConnettiDatabase(c.db, cfgFile, false, "OVRK.FDB", "", "ARCHIVIO",
                               t.ambiente(dir.path())));
  EXPECT_EQ(t.finestre, 1);
  // Three failures on the missing folder, then the window, then the attempt on the saved path: 3 +
  // 1 = 4.
  EXPECT_EQ(t.tentativi.size(), 4);
  EXPECT_EQ(t.tentativi.last(), T::Nessuno);
}

TEST(ConnettiDatabase, ConnessioneNonValidaDaFalso) {
  QTemporaryDir dir;
  // A default-constructed connection has no driver, and no setting could mend that, so the window
  // must not be shown.
  QSqlDatabase nessuna;
  Traccia t;
  EXPECT_FALSE(ConnettiDatabase(nessuna, dir.filePath("CFGDB.txt"), false, "OVRK.FDB", "",
                                "ARCHIVIO", t.ambiente(dir.path())));
  EXPECT_EQ(t.finestre, 0);
}

// --- Classic mode: two processes write one embedded database ---------------------------------

constexpr int RighePerProcesso = 150;

// Run only as a child of the test below.
TEST(ConcorrenzaFiglio, DISABLED_ScriveRighe) {
  // The parent passes the settings file and the process name through the environment. Run without
  // them, the test stops at the assertion below.
  const QString cfgFile = qEnvironmentVariable("ORV_FIGLIO_CFG");
  const QString id = qEnvironmentVariable("ORV_FIGLIO_ID");
  ASSERT_FALSE(cfgFile.isEmpty());
  Traccia t;
  Connessione c("figlio");
  // The program folder is that of the settings file, so the child works with the same values as
  // the parent.
  ASSERT_TRUE(ConnettiDatabase(c.db, cfgFile, false, "OVRK.FDB", "", "ARCHIVIO",
                               t.ambiente(QFileInfo(cfgFile).absolutePath())));
  for (int i = 0; i < RighePerProcesso; ++i) {
    // Each row has its own transaction, so the processes take turns on the file 150 times each
    // instead of once.
    ASSERT_TRUE(c.db.transaction());
    QSqlQuery q(c.db);
    q.prepare("INSERT INTO RIGHE (PROCESSO, N) VALUES (?, ?)");
    q.addBindValue(id);
    q.addBindValue(i);
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(c.db.commit());
  }
}

TEST(ConnettiDatabase, DueProcessiScrivonoLoStessoDatabaseEmbedded) {
  QTemporaryDir dir;
  const QString cfgFile = dir.filePath("CFGDB.txt");
  scrivi(cfgFile, "[Generale]\nProtocol=Local\n");
  Traccia t;
  Connessione c("concorrenza");
  ASSERT_TRUE(ConnettiDatabase(c.db, cfgFile, false, "OVRK.FDB", "", "ARCHIVIO",
                               t.ambiente(dir.path())));
  {
    // The block releases the query before the children start; they need the table to exist
    // already.
    QSqlQuery q(c.db);
    ASSERT_TRUE(q.exec("CREATE TABLE RIGHE (PROCESSO VARCHAR(5), N INTEGER)"));
  }
  // This process keeps the file open while two more write to it.
  QList<QProcess*> figli;
  // The children are this same executable, told to run only the disabled test above, one as A and
  // one as B.
  for (const char* id : {"A", "B"}) {
    auto* p = new QProcess(QCoreApplication::instance());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORV_FIGLIO_CFG", cfgFile);
    env.insert("ORV_FIGLIO_ID", id);
    p->setProcessEnvironment(env);
    // Joins error output to normal output, so that the readAll below shows everything a failed
    // child wrote.
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {"--gtest_also_run_disabled_tests", "--gtest_filter=ConcorrenzaFiglio.*"});
    figli << p;
  }
  // The parent inserts its own rows without an explicit transaction, relying on the driver to
  // commit each one, while the children are running.
  for (int i = 0; i < RighePerProcesso; ++i) {
    QSqlQuery q(c.db);
    q.prepare("INSERT INTO RIGHE (PROCESSO, N) VALUES ('P', ?)");
    q.addBindValue(i);
    ASSERT_TRUE(q.exec());
  }
  for (QProcess* p : figli) {
    // The count below is only meaningful once both children have ended; each wait lasts at most
    // 120000 ms, two minutes.
    ASSERT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
    delete p;
  }
  QSqlQuery q(c.db);
  ASSERT_TRUE(q.exec("SELECT PROCESSO, COUNT(*) FROM RIGHE GROUP BY PROCESSO ORDER BY 1"));
  QStringList conte;
  while (q.next()) conte << q.value(0).toString() + '=' + q.value(1).toString();
  const QString n = QString::number(RighePerProcesso);
  // A lost or repeated row would change a count: the query must give A=150, B=150 and P=150, in
  // that order.
  EXPECT_EQ(conte, (QStringList{"A=" + n, "B=" + n, "P=" + n}));
}

// --- backup -----------------------------------------------------------------------------------

struct CasoNomeBackup {
  const char* database;
  QDateTime quando;
  // When empty, the backup goes into the folder of the database.
  const char* cartella;
  const char* atteso;
};
void PrintTo(const CasoNomeBackup& c, std::ostream* os) { *os << c.database << " " << c.atteso; }

class NomeBackup : public ::testing::TestWithParam<CasoNomeBackup> {};

TEST_P(NomeBackup, DataEOraSenzaSeparatori) {
  const CasoNomeBackup& c = GetParam();
  EXPECT_EQ(NomeFileBackup(c.database, c.quando, c.cartella), QString::fromUtf8(c.atteso));
}

// Date and time parts are padded with zeros: 5 March 2024 at 9:07:03 becomes 20240305090703. Only
// an extension of the file name is replaced, so the dot in /dati.v2 stays and ARCHIVIO, which has
// none, just gets the suffix. Backslash paths keep their separators on whatever system runs the
// test.
INSTANTIATE_TEST_SUITE_P(
    Connessioni, NomeBackup,
    ::testing::Values(
        CasoNomeBackup{"/dati/OVRK.FDB", QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)), "",
                       "/dati/OVRK-20240305090703.gbak"},
        CasoNomeBackup{"/dati/OVRK.FDB", QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), "",
                       "/dati/OVRK-20231231235959.gbak"},
        CasoNomeBackup{"C:\\Dati\\OVRK.FDB", QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)), "",
                       "C:\\Dati\\OVRK-20240305090703.gbak"},
        CasoNomeBackup{"/dati.v2/ARCHIVIO", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), "",
                       "/dati.v2/ARCHIVIO-20240102030405.gbak"},
        CasoNomeBackup{"/dati/OVRK.FDB", QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3)), "/copie",
                       "/copie/OVRK-20240305090703.gbak"}));

TEST(BackupDatabase, EmbeddedScriveIlFileAccantoAlDatabase) {
  QTemporaryDir dir;
  const QString db = test::creaDatabaseVuoto(dir.path(), "OVRK.FDB");
  // Only the path and the credentials are set; the other fields keep their defaults, which here
  // lead to the embedded engine.
  DestinazioneDb d;
  d.percorso = db;
  d.utente = "SYSDBA";
  d.password = "quorbelin";
  // A fixed moment makes the name of the backup file predictable.
  const QDateTime quando(QDate(2024, 3, 5), QTime(9, 7, 3));
  const EsitoBackup e = BackupDatabase(d, QString(), quando);
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  EXPECT_EQ(e.file, dir.filePath("OVRK-20240305090703.gbak"));
  EXPECT_GT(QFileInfo(e.file).size(), 0);

  // For a database that does not exist the backup must return an error text and leave no file
  // behind under the name it reports.
  d.percorso = dir.filePath("MANCA.FDB");
  const EsitoBackup manca = BackupDatabase(d, QString(), quando);
  EXPECT_FALSE(manca.ok);
  EXPECT_FALSE(manca.errore.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(manca.file));
}

// --- a real server on 127.0.0.1 ---------------------------------------------------------------

class ConServer : public ::testing::Test {
 protected:
  // A skip or a failed assertion here keeps the test body from running, so the tests can count on
  // a started server.
  void SetUp() override {
    if (!test::ServerFirebird::installato())
      GTEST_SKIP() << "/usr/sbin/firebird (firebird3.0-server) non installato";
    QString errore;
    ASSERT_TRUE(server.avvia(&errore)) << errore.toStdString();
  }
  // GoogleTest builds a new fixture object for each test, so the tests do not share this server
  // object.
  test::ServerFirebird server;
};

TEST_F(ConServer, CreaEApreIlDatabaseSulServer) {
  QTemporaryDir dir;
  const QString cfgFile = dir.filePath("CFGDB.txt");
  // The file is opened by the server process, so it is placed in the server's data folder and not
  // beside the settings file.
  const QString db = QDir(server.cartellaDati()).filePath("OVRK.FDB");
  // Generale holds only the password of this server; the missing keys, such as the user name, are
  // filled in by the load.
  scrivi(cfgFile, ("[Generale]\nPassword=" + server.password() + "\n[ARCHIVIO]\nDatabase=" + db +
                   "\nProtocol=TCPIP\nServer=" + server.server() + "\n")
                      .toUtf8());
  Traccia t;
  Connessione c("server_crea");
  ASSERT_TRUE(ConnettiDatabase(c.db, cfgFile, false, "OVRK.FDB", "", "ARCHIVIO",
                               t.ambiente(dir.path())));
  EXPECT_EQ(t.finestre, 0);
  // The file did not exist: the first attempt failed, creating it on the server opened it.
  ASSERT_EQ(t.tentativi.size(), 1);
  // The Server setting joins host and port in one text, and they must reach the connection as two
  // separate values.
  EXPECT_EQ(c.db.hostName(), "127.0.0.1");
  EXPECT_EQ(c.db.port(), server.porta());
  EXPECT_TRUE(QFileInfo(db).isFile());
  QSqlQuery q(c.db);
  // RDB$DATABASE has a single row, so joining it to the current attachment gives one row. TCPv4
  // proves that the connection went over the network and not through the embedded engine.
  ASSERT_TRUE(q.exec("SELECT MON$REMOTE_PROTOCOL, RDB$CHARACTER_SET_NAME FROM MON$ATTACHMENTS, "
                     "RDB$DATABASE WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString().trimmed(), "TCPv4");
  EXPECT_EQ(q.value(1).toString().trimmed(), "UTF8");

  // This form takes the open connection instead of a destination and must follow the same naming
  // rule, in the folder of the database on the server.
  const EsitoBackup b = BackupDatabase(c.db, QString(), QDateTime(QDate(2023, 12, 31),
                                                                 QTime(23, 59, 59)));
  ASSERT_TRUE(b.ok) << b.errore.toStdString();
  EXPECT_EQ(b.file, QDir(server.cartellaDati()).filePath("OVRK-20231231235959.gbak"));
  EXPECT_GT(QFileInfo(b.file).size(), 0);
}

TEST_F(ConServer, PasswordErrataNessunNuovoTentativo) {
  QTemporaryDir dir;
  const QString db = test::creaDatabaseVuoto(server.cartellaDati(), "OVRK.FDB");
  const QString cfgFile = dir.filePath("CFGDB.txt");
  // The wrong password in ARCHIVIO takes precedence over the one in Generale.
  scrivi(cfgFile, ("[Generale]\nUser_Name=SYSDBA\nPassword=quorbelin\nDriverID=IB\n"
                   "InstanceName=DefaultInstance\nProtocol=TCPIP\nServer=localhost\n"
                   "[ARCHIVIO]\nDatabase=" + db + "\nPassword=sbagliata\nServer=" +
                   server.server() + "\n")
                      .toUtf8());
  const QByteArray prima = leggi(cfgFile);
  Traccia t;
  Connessione c("server_password");
  EXPECT_FALSE(ConnettiDatabase(c.db, cfgFile, false, "OVRK.FDB", "", "ARCHIVIO",
                                t.ambiente(dir.path())));
  // A refused login is not repeated: one attempt, the window, and one more after it. Compare the
  // file errors, which are tried three times before the window.
  EXPECT_EQ(t.tentativi, (QList<FbEsito::Tipo>{T::Login, T::Login}));
  EXPECT_EQ(t.finestre, 1);
  EXPECT_EQ(leggi(cfgFile), prima);
}

}  // namespace
