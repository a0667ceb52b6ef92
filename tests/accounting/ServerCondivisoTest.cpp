// Several desks on one accounting database: LudrafinRK --crea-aggiorna started on two program
// folders at once, or on a file another program left empty, ends with one structure identical
// to embedded, on embedded Firebird and on a private server alike; a server that refuses or is
// not there is told with the engine's reason within 3 s, one that stops under a running program
// ends it with the engine's reason. The tools never rewrite CFGDB.txt; the program keeps what
// the user wrote in it.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "accounting/core/MessaggioRegistrazione.h"
#include "platform/CatalogoFb.h"
#include "platform/ConnessioneFb.h"
#include "tests/support/ServerFirebird.h"
#include "tests/support/TestSupport.h"

namespace orv::contabilita {
namespace {

QString programma() { return QDir(QStringLiteral(ORV_BIN_DIR)).filePath("LudrafinRK"); }

test::FineProcesso esegui(const QStringList& argomenti, int ms = 120000) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(programma(), argomenti);
  EXPECT_TRUE(p.waitForStarted(10000));
  return test::attendiFine(p, ms);
}

QByteArray leggi(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void scriviFile(const QString& file, const QByteArray& testo) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(testo);
}

// The parameter: the databases on the test's private server (true) or embedded (false).
class SediLudrafin : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    if (!test::ServerFirebird::installato()) return;
    server_ = std::make_unique<test::ServerFirebird>();
    if (!server_->avvia(&erroreServer_)) server_.reset();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!QFileInfo(programma()).isExecutable()) GTEST_SKIP() << "LudrafinRK not built";
    if (GetParam()) {
      if (!test::ServerFirebird::installato()) GTEST_SKIP() << "/usr/sbin/firebird missing";
      ASSERT_TRUE(server_) << erroreServer_.toStdString();
    }
    if (riferimento_.isEmpty()) {
      // The structure an embedded first run makes, in a folder with nothing in it.
      QTemporaryDir vuota;
      ASSERT_EQ(esegui({"--crea-aggiorna", vuota.path()}).codice, 0);
      DestinazioneDb d;
      d.percorso = QDir(vuota.path()).filePath("LUDRAFIN.FDB");
      d.utente = "SYSDBA";
      d.password = "masterkey";
      riferimento_ = test::impronta(d, "riferimento");
      ASSERT_FALSE(riferimento_.isEmpty());
    }
  }

  // The accounting database of this test, as the desks reach it.
  DestinazioneDb destinazione() const {
    if (GetParam()) return server_->destinazione(nomeFile_);
    DestinazioneDb d;
    d.percorso = QDir(dati_.path()).filePath(nomeFile_);
    d.utente = "SYSDBA";
    d.password = "masterkey";
    return d;
  }

  QByteArray generale() const {
    return GetParam() ? server_->generale()
                      : QByteArray("[Generale]\nProtocol=Local\nUser_Name=SYSDBA\nPassword=masterkey\n");
  }

  // A program folder of a desk whose CFGDB.txt names this test's database.
  QString scrivania(QTemporaryDir& cartella) const {
    scriviFile(cartella.filePath("CFGDB.txt"),
               generale() + "[Ludrafin]\nDatabase=" + destinazione().percorso.toUtf8() + "\n");
    return cartella.path();
  }

  static std::unique_ptr<test::ServerFirebird> server_;
  static QString erroreServer_;
  static QStringList riferimento_;
  QTemporaryDir dati_;
  const QString nomeFile_ = QStringLiteral("LUDRAFIN_") +
                            QString::fromLatin1(::testing::UnitTest::GetInstance()
                                                    ->current_test_info()
                                                    ->name())
                                .section('/', 0, 0) +
                            ".FDB";
};

std::unique_ptr<test::ServerFirebird> SediLudrafin::server_;
QString SediLudrafin::erroreServer_;
QStringList SediLudrafin::riferimento_;

TEST_P(SediLudrafin, DueScrivanieInsiemeSuUnDatabaseNuovo) {
  QTemporaryDir primaCartella, secondaCartella;
  const QString prima = scrivania(primaCartella), seconda = scrivania(secondaCartella);
  const QByteArray configurazione = leggi(QDir(prima).filePath("CFGDB.txt"));

  QProcess a, b;
  for (auto [p, cartella] : {std::pair{&a, prima}, std::pair{&b, seconda}}) {
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(programma(), {"--crea-aggiorna", cartella});
  }
  const test::FineProcesso fa = test::attendiFine(a, 180000);
  const test::FineProcesso fb = test::attendiFine(b, 180000);
  EXPECT_EQ(fa.codice, 0) << fa.uscita.toStdString();
  EXPECT_EQ(fb.codice, 0) << fb.uscita.toStdString();
  EXPECT_EQ(test::differenze(test::impronta(destinazione(), "due_scrivanie"), riferimento_), "");
  EXPECT_EQ(leggi(QDir(prima).filePath("CFGDB.txt")), configurazione);
  EXPECT_EQ(leggi(QDir(seconda).filePath("CFGDB.txt")), configurazione);
}

TEST_P(SediLudrafin, FileVuotoLasciatoDaUnAltroProgrammaCompletato) {
  // The main program's first start makes the file and nothing in it.
  ASSERT_TRUE(CreaDatabase(destinazione()).ok);
  QTemporaryDir cartella;
  const test::FineProcesso f = esegui({"--crea-aggiorna", scrivania(cartella)});
  EXPECT_EQ(f.codice, 0) << f.uscita.toStdString();
  EXPECT_EQ(test::differenze(test::impronta(destinazione(), "file_vuoto"), riferimento_), "");
}

INSTANTIATE_TEST_SUITE_P(, SediLudrafin, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Server" : "Embedded"; });

// A server that refuses the login, a port nobody listens on, a folder the server does not have:
// the Part's message, then the engine's reason, within 3 s, the settings untouched.
struct CasoServer {
  const char* nome;
  const char* messaggio;  // the Part's line
  const char* motivo;     // a word of the engine's reason
};

class MotivoDelMotore : public ::testing::TestWithParam<CasoServer> {
 protected:
  static void SetUpTestSuite() {
    if (!test::ServerFirebird::installato()) return;
    server_ = std::make_unique<test::ServerFirebird>();
    if (!server_->avvia(&erroreServer_)) server_.reset();
  }
  static void TearDownTestSuite() { server_.reset(); }
  static std::unique_ptr<test::ServerFirebird> server_;
  static QString erroreServer_;
};

std::unique_ptr<test::ServerFirebird> MotivoDelMotore::server_;
QString MotivoDelMotore::erroreServer_;

TEST_P(MotivoDelMotore, MessaggioEMotivoEntroTreSecondi) {
  if (!QFileInfo(programma()).isExecutable()) GTEST_SKIP() << "LudrafinRK not built";
  if (!test::ServerFirebird::installato()) GTEST_SKIP() << "/usr/sbin/firebird missing";
  ASSERT_TRUE(server_) << erroreServer_.toStdString();
  const CasoServer c = GetParam();
  const QString nome = QString::fromLatin1(c.nome);
  QByteArray cfg = "[Generale]\nProtocol=TCPIP\nUser_Name=SYSDBA\n";
  cfg += "Server=" + (nome == "PortaChiusa" ? "127.0.0.1/" + QByteArray::number(test::PortaChiusa())
                                             : server_->server().toUtf8()) + "\n";
  cfg += "Password=" + (nome == "PasswordErrata" ? QByteArray("sbagliata") : server_->password().toUtf8()) + "\n";
  cfg += "[Ludrafin]\nDatabase=" +
         (nome == "CartellaMancante" ? QDir(server_->cartellaDati()).filePath("manca/LUDRAFIN.FDB")
                                     : QDir(server_->cartellaDati()).filePath("LUDRAFIN.FDB"))
             .toUtf8() +
         "\n";
  QTemporaryDir cartella;
  scriviFile(cartella.filePath("CFGDB.txt"), cfg);
  QElapsedTimer tempo;
  tempo.start();
  const test::FineProcesso f = esegui({"--crea-aggiorna", cartella.path()}, 30000);
  EXPECT_LT(tempo.elapsed(), 3000);
  EXPECT_EQ(f.codice, 1);
  const qsizetype i = f.uscita.indexOf(QString::fromUtf8(c.messaggio));
  ASSERT_GE(i, 0) << f.uscita.toStdString();
  // The engine's words follow the Part's message.
  EXPECT_TRUE(f.uscita.mid(i + qsizetype(qstrlen(c.messaggio)))
                  .contains(QString::fromUtf8(c.motivo), Qt::CaseInsensitive))
      << f.uscita.toStdString();
  EXPECT_EQ(leggi(cartella.filePath("CFGDB.txt")), cfg);
}

INSTANTIATE_TEST_SUITE_P(
    , MotivoDelMotore,
    ::testing::Values(
        CasoServer{"PasswordErrata", "Impossibile aprire il database LUDRAFIN.", "password"},
        CasoServer{"PortaChiusa", "Impossibile aprire il database LUDRAFIN.", "connect"},
        CasoServer{"CartellaMancante", "Impossibile creare il database", "No such file"}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace orv::contabilita

namespace orv::contabilita {
namespace {

// A running LudrafinRK whose server stops, noticed by the idle check (every second) or, with the
// check far away, by the next statement: the registration message of the main program makes
// the window look the registration up. Either way the loss is told with the engine's reason (on
// the error stream without a screen) and the program ends with 1.
struct CasoPerdita {
  const char* nome;
  int controlloS;          // ControlloConnessione
  bool messaggioDopo;      // a registration message after the stop
};

class LudrafinSuServer : public ::testing::TestWithParam<CasoPerdita> {};

TEST_P(LudrafinSuServer, ServerFermatoLoNotaEFinisce) {
  if (!QFileInfo(programma()).isExecutable()) GTEST_SKIP() << "LudrafinRK not built";
  if (!test::ServerFirebird::installato()) GTEST_SKIP() << "/usr/sbin/firebird missing";
  const CasoPerdita caso = GetParam();
  test::ServerFirebird server;
  QString errore;
  ASSERT_TRUE(server.avvia(&errore)) << errore.toStdString();
  QTemporaryDir cartella, casa, runtime;
  const QByteArray cfg = server.generale() + "ControlloConnessione=" +
                         QByteArray::number(caso.controlloS) + "\n[Ludrafin]\nDatabase=" +
                         QDir(server.cartellaDati()).filePath("LUDRAFIN.FDB").toUtf8() + "\n";
  scriviFile(cartella.filePath("CFGDB.txt"), cfg);
  const test::FineProcesso creato = esegui({"--crea-aggiorna", cartella.path()});
  ASSERT_EQ(creato.codice, 0) << creato.uscita.toStdString();

  // The window's message channel in a runtime folder of this test's alone: other LudrafinRK
  // runs of the suite listen under the same class.
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", casa.path());
  p.setProcessEnvironment(env);
  p.start(programma(), {"--cartella", cartella.path()});
  ASSERT_TRUE(p.waitForStarted(10000));
  QByteArray visto;
  const QByteArray persa = QByteArrayLiteral("Connessione con il database interrotta.");
  auto leggiUscita = [&] {
    p.waitForReadyRead(50);
    visto += p.readAllStandardError();
  };
  ASSERT_TRUE(QTest::qWaitFor(
                  [&] {
                    leggiUscita();
                    return visto.contains("LudrafinRK avviato") || p.state() == QProcess::NotRunning;
                  },
                  240000) &&
              visto.contains("LudrafinRK avviato"))
      << visto.toStdString();

  server.ferma();
  const bool detto = QTest::qWaitFor(
      [&] {
        // Sent again until it is taken: a loaded desk may be slow to answer its channel.
        if (caso.messaggioDopo && p.state() == QProcess::Running)
          InviaMessaggioRegistrazione(1, QDate::currentDate(), QString::fromLatin1(ClasseFinestraLudrafin));
        leggiUscita();
        return visto.contains(persa) || p.state() == QProcess::NotRunning;
      },
      120000) && visto.contains(persa);
  const bool finito = detto && p.waitForFinished(60000);
  if (!finito) {
    p.kill();
    p.waitForFinished(10000);
  }
  visto += p.readAllStandardError();
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_TRUE(detto) << visto.toStdString();
  ASSERT_TRUE(finito) << visto.toStdString();
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 1);
  // The engine's reason follows on the next line.
  const QByteArray dopo = visto.mid(visto.indexOf(persa) + persa.size()).trimmed();
  EXPECT_FALSE(dopo.isEmpty()) << visto.toStdString();
  // The start-up check saves the section's effective connection keys after it; what the user
  // wrote stays as written.
  const QByteArray dopoLaFine = leggi(cartella.filePath("CFGDB.txt"));
  EXPECT_TRUE(dopoLaFine.startsWith(cfg)) << dopoLaFine.toStdString();
}

INSTANTIATE_TEST_SUITE_P(, LudrafinSuServer,
                         ::testing::Values(CasoPerdita{"DalControllo", 1, false},
                                           CasoPerdita{"AllUsoSuccessivo", 3600, true}),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace orv::contabilita
