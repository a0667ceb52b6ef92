/*
 * Runs the real Orvilant_RK as a child process and judges it by its standard error, its exit code
 * and the databases and configuration it leaves behind. Installazione builds a program folder and
 * starts the program in it; attendiTesto then waits for the line that announces the start, which
 * has to come before a test sends a signal, starts a second copy or stops the server. The first
 * tests use local database files, the SuServer ones a Firebird server shared by the suite, except
 * for the test that must stop its own.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <signal.h>

#include "tests/support/schema/StrutturaCorrente.h"
#include "tests/support/ServerFirebird.h"
#include "tests/support/TestSupport.h"

namespace {

// A program folder of its own: the real executable and its library copied in, a CFGDB.txt for
// one desk. The runtime folder (single-instance lock and sockets) is private to the test.
struct Installazione {
  // The folders are deleted with this object, so a test declares its processes after it: they are
  // destroyed first, and QProcess kills a program still running at that point.
  QTemporaryDir cartella, runtime, home;
  QString exe;

  explicit Installazione(const QByteArray& configurazione = "[Generale]\nProtocol=Local\n") {
    exe = cartella.filePath("Orvilant_RK");
    EXPECT_TRUE(QFile::copy(ORV_BIN_DIR "/Orvilant_RK", exe));
    EXPECT_TRUE(QFile::copy(ORV_BIN_DIR "/libZenathor.so", cartella.filePath("libZenathor.so")));
    // The file is flushed and closed when the constructor returns, so the program started later by
    // avvia() reads it whole.
    QFile cfg(cartella.filePath("CFGDB.txt"));
    cfg.open(QIODevice::WriteOnly);
    cfg.write(configurazione);
  }

  // Reads the file back so that a test can tell whether the program changed it; a file that cannot
  // be opened gives an empty array.
  QByteArray configurazione() const {
    QFile f(cartella.filePath("CFGDB.txt"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Returns without waiting for the program to come up. The runtime folder belongs to the
  // installation, so two starts of the same one see each other as copies, while two installations
  // do not. FIREBIRD is removed so that the caller's environment cannot point the client library
  // at another Firebird folder.
  std::unique_ptr<QProcess> avvia(const QStringList& argomenti = {}) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("HOME", home.path());
    env.remove("FIREBIRD");
    p->setProcessEnvironment(env);
    p->start(exe, argomenti);
    return p;
  }
};

// Collects standard error in visto until the text appears, the program ends or ms run out. The
// buffer belongs to the caller because a text can arrive in pieces and a later call may go on from
// the same output. A program that ends early stops the wait at once, and the last check then
// decides the result.
bool attendiTesto(QProcess& p, const QByteArray& testo, QByteArray& visto, int ms) {
  return QTest::qWaitFor(
      [&] {
        p.waitForReadyRead(50);
        visto += p.readAllStandardError();
        return visto.contains(testo) || p.state() == QProcess::NotRunning;
      },
      ms) && visto.contains(testo);
}

TEST(AvvioOrvilant, CreaArchivioEPoiUnaSolaCopia) {
  Installazione inst;
  auto prima = inst.avvia();
  QByteArray uscita;
  // The long limit leaves room for the first start, which creates the databases.
  ASSERT_TRUE(attendiTesto(*prima, "Orvilant_RK avviato", uscita, 120000)) << uscita.toStdString();
  const QString db = inst.cartella.filePath("Archivio/OVRK.FDB");
  EXPECT_TRUE(QFile::exists(db));
  EXPECT_TRUE(QFile::exists(inst.cartella.filePath("Archivio/DOCEXT.FDB")));

  // Same installation and so same runtime folder: this copy must find the first one, say so and
  // end with 0.
  auto seconda = inst.avvia();
  ASSERT_TRUE(seconda->waitForFinished(30000));
  EXPECT_EQ(seconda->exitCode(), 0);
  EXPECT_TRUE(QString::fromUtf8(seconda->readAllStandardError())
                  .contains(QString::fromUtf8("ORVILANT_RK è già in esecuzione.")));
  EXPECT_EQ(prima->state(), QProcess::Running);  // one copy left

  // terminate asks and kill forces. Either way the program has to be gone before its archive is
  // opened below.
  prima->terminate();
  if (!prima->waitForFinished(10000)) {
    prima->kill();
    prima->waitForFinished(5000);
  }
  EXPECT_EQ(prima->state(), QProcess::NotRunning);

  QSqlDatabase c = orv::test::apriDatabase(db, "avvio_verifica");
  {
    // The query lives in its own block because it must be gone before the connection is closed and
    // removed.
    QSqlQuery q(c);
    ASSERT_TRUE(q.exec("SELECT MAX(VER) FROM TRACCIATI"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString().trimmed(), "5.64");
    // The default records came with the first start.
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM TIPODOCEM"));
    ASSERT_TRUE(q.next());
    EXPECT_GT(q.value(0).toInt(), 0);
  }
  c.close();
  // Dropping the last handle comes before removeDatabase, which otherwise warns that the
  // connection is still in use.
  c = QSqlDatabase();
  QSqlDatabase::removeDatabase("avvio_verifica");
}

// The exit is awaited directly, since the start line must never come: the program has to end by
// itself with an error code and the message.
TEST(AvvioOrvilant, ArchivioIrraggiungibileTerminaPrimaDelLogin) {
  Installazione inst;
  QFile cfg(inst.cartella.filePath("CFGDB.txt"));
  cfg.open(QIODevice::WriteOnly | QIODevice::Truncate);
  // A server that does not answer, and no settings window to fix it without a screen.
  cfg.write("[Generale]\nProtocol=TCPIP\nServer=127.0.0.1/1\n");
  // Closed by hand because cfg stays in scope while the program starts, and unwritten data would
  // be missing from the file.
  cfg.close();
  auto p = inst.avvia();
  ASSERT_TRUE(p->waitForFinished(120000));
  EXPECT_NE(p->exitCode(), 0);
  EXPECT_TRUE(QString::fromUtf8(p->readAllStandardError())
                  .contains(QString::fromUtf8("Impossibile connettersi al DB \"Archivio\".")));
}

// On a good folder, each ending signal closes the program within 5 s with 128 + the signal,
// its databases closed rather than dropped by the client library under a running loop.
class FineSuSegnale : public ::testing::TestWithParam<int> {};

TEST_P(FineSuSegnale, EntroCinqueSecondi) {
  Installazione inst;
  // Not a first start: the archive is the run's current one, so the program only opens it.
  ASSERT_TRUE(QDir(inst.cartella.path()).mkpath("Archivio"));
  orv::test::copiaDatabaseCorrente(inst.cartella.filePath("Archivio"), "OVRK.FDB",
                                   orv::test::Modello::Archivio);
  auto p = inst.avvia();
  QByteArray uscita;
  ASSERT_TRUE(attendiTesto(*p, "Orvilant_RK avviato", uscita, 120000)) << uscita.toStdString();
  QElapsedTimer tempo;
  tempo.start();
  ASSERT_TRUE(orv::test::segnala(*p, GetParam()));
  // Waits longer than the 5 s allowed, so that a slow ending fails on its measured time and a hung
  // one on the wait.
  const bool finito = p->waitForFinished(10000);
  if (!finito) p->kill();
  ASSERT_TRUE(finito) << "still running 10 s after the signal";
  EXPECT_LT(tempo.elapsed(), 5000);
  // A program killed by the signal would be reported as CrashExit. NormalExit with 128 plus the
  // number, 143 for SIGTERM (15), shows that it caught the signal and ended on its own.
  EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p->exitCode(), 128 + GetParam());

  QSqlDatabase c = orv::test::apriDatabase(inst.cartella.filePath("Archivio/OVRK.FDB"), "dopo_segnale");
  {
    QSqlQuery q(c);
    // Counts the connections to the archive other than this one and the engine's own; one left
    // behind by the program would show here.
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                       "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
  }
  c.close();
  c = QSqlDatabase();
  QSqlDatabase::removeDatabase("dopo_segnale");
}

INSTANTIATE_TEST_SUITE_P(Segnali, FineSuSegnale, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& i) {
                           // Gives each case the signal's name in the test list in place of an
                           // index.
                           return i.param == SIGTERM ? "SIGTERM"
                                  : i.param == SIGINT ? "SIGINT"
                                                      : "SIGHUP";
                         });

// --- several desks on one server ------------------------------------------------------------

// The program's databases on the test's private server, every key given (nothing for the
// program to add to the file).
class SuServer : public ::testing::Test {
 protected:
  // One server serves a whole suite. A derived fixture is a suite of its own, so the
  // ArchivioRifiutato cases start and stop server_ again for themselves.
  static void SetUpTestSuite() { server_.avvia(); }
  static void TearDownTestSuite() { server_.ferma(); }
  void SetUp() override {
    ORV_SERVER_RICHIESTO(server_);
  }

  // Takes every part as an argument, so that a test can spoil just one of them or point to another
  // server. extra lands under [Generale] because it is added before the first database section;
  // each of its lines must end with a newline.
  static QByteArray configurazione(const QString& cartella, const QByteArray& server,
                                   const QByteArray& password, const QByteArray& extra = {}) {
    QByteArray c = "[Generale]\nUser_Name=SYSDBA\nPassword=" + password +
                   "\nDriverID=IB\nInstanceName=DefaultInstance\nProtocol=TCPIP\nServer=" + server +
                   "\n" + extra;
    for (const char* sezione : {"ARCHIVIO", "DOCEXTOV", "LUDRAFIN", "DOCUMENTI_IMPORTATI"}) {
      // Pairs each section with its file name; the last branch serves DOCUMENTI_IMPORTATI.
      const QByteArray file = QByteArray(sezione) == "ARCHIVIO"              ? "OVRK.FDB"
                              : QByteArray(sezione) == "DOCEXTOV"            ? "DOCEXT.FDB"
                              : QByteArray(sezione) == "LUDRAFIN"            ? "LUDRAFIN.FDB"
                                                                              : "IMPORTATI.FDB";
      c += "[" + QByteArray(sezione) + "]\nDatabase=" + QDir(cartella).filePath(file).toUtf8() + "\n";
    }
    return c;
  }
  // The sound configuration for the suite's shared server. The result is the same at each call, so
  // tests can compare a file against it later.
  QByteArray configurazione(const QByteArray& extra = {}) const {
    return configurazione(server_->cartellaDati(), server_->server().toUtf8(),
                          server_->password().toUtf8(), extra);
  }

  // Asks the program to end and kills it after 10 s, so that no test leaves one connected to the
  // server.
  static void ferma(QProcess& p) {
    p.terminate();
    if (!p.waitForFinished(10000)) {
      p.kill();
      p.waitForFinished(5000);
    }
  }

  static inline orv::test::ServerDiSuite server_;
};


// Both programs are started before either is waited for, so their first starts overlap on the
// server. Each has its own runtime folder and is not taken for a second copy of the other.
TEST_F(SuServer, DueScrivanieSuUnServerNuovoPartonoEntrambe) {
  Installazione prima(configurazione()), seconda(configurazione());
  auto a = prima.avvia();
  auto b = seconda.avvia();
  QByteArray uscitaA, uscitaB;
  const bool partitaA = attendiTesto(*a, "Orvilant_RK avviato", uscitaA, 240000);
  const bool partitaB = attendiTesto(*b, "Orvilant_RK avviato", uscitaB, 240000);
  // Both are stopped before the results are checked, and the outcomes are kept in variables until
  // then.
  ferma(*a);
  ferma(*b);
  EXPECT_TRUE(partitaA) << uscitaA.toStdString();
  EXPECT_TRUE(partitaB) << uscitaB.toStdString();
  // Byte for byte the file that was given: the program must not have rewritten it.
  EXPECT_EQ(prima.configurazione(), configurazione());
  EXPECT_EQ(seconda.configurazione(), configurazione());
  // Nothing of the server's databases beside the program.
  EXPECT_FALSE(QDir(prima.cartella.filePath("Archivio")).exists());
}

TEST_F(SuServer, ServerFermatoLoNotaEFinisce) {
  // Its own server: this one is stopped.
  orv::test::ServerFirebird proprio;
  QString errore;
  ASSERT_TRUE(proprio.avvia(&errore)) << errore.toStdString();
  // Kept in a variable because the file is compared with it at the end.
  const QByteArray cfg = configurazione(proprio.cartellaDati(), proprio.server().toUtf8(),
                                        proprio.password().toUtf8(), "ControlloConnessione=1\n");
  Installazione inst(cfg);
  auto p = inst.avvia();
  QByteArray uscita;
  ASSERT_TRUE(attendiTesto(*p, "Orvilant_RK avviato", uscita, 240000)) << uscita.toStdString();
  proprio.ferma();
  QElapsedTimer tempo;
  tempo.start();
  // Continues in the buffer that already holds the start line; the text sought is a different one,
  // so the earlier output cannot satisfy it.
  const bool visto =
      attendiTesto(*p, QString::fromUtf8("Connessione con il database interrotta.").toUtf8(), uscita, 30000);
  const bool finito = p->waitForFinished(10000);
  // A program that is still running is stopped here, so that the exit code below belongs to a
  // finished process.
  if (!finito) ferma(*p);
  EXPECT_TRUE(visto) << uscita.toStdString();
  EXPECT_TRUE(finito);
  EXPECT_EQ(p->exitCode(), 1);
  EXPECT_EQ(inst.configurazione(), cfg);
}

// nome both selects which part of the configuration is spoiled and names the test; motivo is
// looked for without regard to case.
struct CasoArchivio {
  const char* nome;
  const char* motivo;  // a word of the engine's reason
};

// SuServer is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second ::testing::Test base.
class ArchivioRifiutato : public SuServer, public ::testing::WithParamInterface<CasoArchivio> {};

TEST_P(ArchivioRifiutato, MessaggioEMotivoEntroTreSecondi) {
  const QString nome = QString::fromLatin1(GetParam().nome);
  // Each case changes one part and leaves the other two valid, so the reason reported can come
  // only from that part: the folder, the port or the password.
  const QByteArray cfg = configurazione(
      nome == "CartellaMancante" ? QDir(server_->cartellaDati()).filePath("manca")
                                 : server_->cartellaDati(),
      nome == "PortaChiusa" ? "127.0.0.1/" + QByteArray::number(orv::test::PortaChiusa())
                            : server_->server().toUtf8(),
      nome == "PasswordErrata" ? QByteArray("sbagliata") : server_->password().toUtf8());
  Installazione inst(cfg);
  QElapsedTimer tempo;
  tempo.start();
  auto p = inst.avvia();
  // The wait is far longer than the 3 s allowed, so a slow refusal still ends and fails on its
  // time with the output at hand.
  ASSERT_TRUE(p->waitForFinished(30000));
  EXPECT_LT(tempo.elapsed(), 3000);
  EXPECT_NE(p->exitCode(), 0);
  const QString uscita = QString::fromUtf8(p->readAllStandardError());
  const QString parte = QString::fromUtf8("Impossibile connettersi al DB \"Archivio\".\nL'applicazione "
                                          "verrà arrestata.\n");
  // The fixed part of the message is located first and the reason is sought only after it, so a
  // matching word printed earlier does not count.
  const qsizetype i = uscita.indexOf(parte);
  ASSERT_GE(i, 0) << uscita.toStdString();
  EXPECT_TRUE(uscita.mid(i + parte.size()).contains(QString::fromUtf8(GetParam().motivo),
                                                    Qt::CaseInsensitive))
      << uscita.toStdString();
  EXPECT_EQ(inst.configurazione(), cfg);
}

INSTANTIATE_TEST_SUITE_P(, ArchivioRifiutato,
                         ::testing::Values(CasoArchivio{"PasswordErrata", "password"},
                                           CasoArchivio{"PortaChiusa", "connect"},
                                           CasoArchivio{"CartellaMancante", "No such file"}),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
