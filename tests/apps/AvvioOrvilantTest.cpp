#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <signal.h>

#include "tests/schema/StrutturaCorrente.h"
#include "tests/support/TestSupport.h"

namespace {

// A program folder of its own: the real executable and its library copied in, a CFGDB.txt for
// one desk. The runtime folder (single-instance lock and sockets) is private to the test.
struct Installazione {
  QTemporaryDir cartella, runtime, home;
  QString exe;

  Installazione() {
    exe = cartella.filePath("Orvilant_RK");
    EXPECT_TRUE(QFile::copy(ORV_BIN_DIR "/Orvilant_RK", exe));
    EXPECT_TRUE(QFile::copy(ORV_BIN_DIR "/libZenathor.so", cartella.filePath("libZenathor.so")));
    QFile cfg(cartella.filePath("CFGDB.txt"));
    cfg.open(QIODevice::WriteOnly);
    cfg.write("[Generale]\nProtocol=Local\n");
  }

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
  ASSERT_TRUE(attendiTesto(*prima, "Orvilant_RK avviato", uscita, 120000)) << uscita.toStdString();
  const QString db = inst.cartella.filePath("Archivio/OVRK.FDB");
  EXPECT_TRUE(QFile::exists(db));
  EXPECT_TRUE(QFile::exists(inst.cartella.filePath("Archivio/DOCEXT.FDB")));

  auto seconda = inst.avvia();
  ASSERT_TRUE(seconda->waitForFinished(30000));
  EXPECT_EQ(seconda->exitCode(), 0);
  EXPECT_TRUE(QString::fromUtf8(seconda->readAllStandardError())
                  .contains(QString::fromUtf8("ORVILANT_RK è già in esecuzione.")));
  EXPECT_EQ(prima->state(), QProcess::Running);  // one copy left

  prima->terminate();
  if (!prima->waitForFinished(10000)) {
    prima->kill();
    prima->waitForFinished(5000);
  }
  EXPECT_EQ(prima->state(), QProcess::NotRunning);

  QSqlDatabase c = orv::test::apriDatabase(db, "avvio_verifica");
  {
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
  c = QSqlDatabase();
  QSqlDatabase::removeDatabase("avvio_verifica");
}

TEST(AvvioOrvilant, ArchivioIrraggiungibileTerminaPrimaDelLogin) {
  Installazione inst;
  QFile cfg(inst.cartella.filePath("CFGDB.txt"));
  cfg.open(QIODevice::WriteOnly | QIODevice::Truncate);
  // A server that does not answer, and no settings window to fix it without a screen.
  cfg.write("[Generale]\nProtocol=TCPIP\nServer=127.0.0.1/1\n");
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
  const bool finito = p->waitForFinished(10000);
  if (!finito) p->kill();
  ASSERT_TRUE(finito) << "still running 10 s after the signal";
  EXPECT_LT(tempo.elapsed(), 5000);
  EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p->exitCode(), 128 + GetParam());

  QSqlDatabase c = orv::test::apriDatabase(inst.cartella.filePath("Archivio/OVRK.FDB"), "dopo_segnale");
  {
    QSqlQuery q(c);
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
                           return i.param == SIGTERM ? "SIGTERM"
                                  : i.param == SIGINT ? "SIGINT"
                                                      : "SIGHUP";
                         });

}  // namespace
