// An embedded attach through a lock folder whose shared memory a stopped or killed process holds:
// the opening gives up after its waiting time with the folder and its users, and a folder left
// by a dead holder is cleared for the programs that come next. The processes are real children
// (this test program run again on a hidden helper) on a lock folder of the test's own, so the
// test's own engine never waits on it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <iostream>
#include <memory>
#include <signal.h>
#include <string>
#include <unistd.h>

#include "platform/BlocchiMotore.h"
#include "platform/ConnessioneFb.h"
#include "platform/FbClient.h"
#include "tests/support/TestSupport.h"

namespace {

orv::DestinazioneDb destinazione(int attesaS) {
  orv::DestinazioneDb d;
  d.percorso = qEnvironmentVariable("ORV_PROVA_DB");
  d.utente = "SYSDBA";
  d.password = "masterkey";
  d.attesaConnessioneS = attesaS;
  return d;
}

}  // namespace

// --- the children ------------------------------------------------------------------------------

// Attaches and detaches until killed: at any instant it may hold a mutex of the lock folder.
TEST(BlocchiMotoreFiglio, DISABLED_AttacchiInCiclo) {
  for (;;) orv::FbClient::provaConnessione(qEnvironmentVariable("ORV_PROVA_DB"), "SYSDBA", "masterkey");
}

// A desk: keeps one connection open, then for each "APRI <seconds>" line opens one more with that
// waiting time and answers "ESITO <n> <ok> <ms> <scan ms> <message>", n counting the requests
// from 0, scan ms what one look at the lock folder's users takes it right after (the opening
// does one to name them). Ends without the engine's shutdown, which would wait for an attach
// still stuck.
TEST(BlocchiMotoreFiglio, DISABLED_Scrivania) {
  QSqlDatabase tenuta = QSqlDatabase::addDatabase("QIBASE", "tenuta");
  const orv::FbEsito aperta = orv::ApriConnessione(tenuta, destinazione(15));
  std::cout << (aperta.ok ? "APERTO" : "NON APERTO ") << aperta.messaggio.toStdString() << std::endl;
  std::string riga;
  for (int n = 0; std::getline(std::cin, riga) && riga.rfind("APRI ", 0) == 0; ++n) {
    QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", QString("prova%1").arg(n));
    QElapsedTimer t;
    t.start();
    const orv::FbEsito e = orv::ApriConnessione(c, destinazione(std::stoi(riga.substr(5))));
    const qint64 ms = t.elapsed();
    t.restart();
    orv::UtilizzatoriCartellaBlocchi(orv::CartellaBlocchiMotore());
    std::cout << "ESITO " << n << ' ' << e.ok << ' ' << ms << ' ' << t.elapsed() << ' '
              << QString(e.messaggio).replace('\n', ' ').toStdString() << std::endl;
    c.close();
  }
  std::cout.flush();
  _exit(0);
}

// --- the tests ---------------------------------------------------------------------------------

class BlocchiMotore : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = orv::test::creaDatabaseVuoto(dir_.path(), "BLOCCHI.FDB");
    QDir().mkpath(blocchi());
  }
  void TearDown() override {
    for (auto& p : figli_) {
      if (p->state() == QProcess::NotRunning) continue;
      orv::test::segnala(*p, SIGKILL);
      p->waitForFinished(5000);
    }
  }
  QString blocchi() const { return dir_.filePath("blocchi"); }

  QProcess& figlio(const char* prova) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD_LOCK", blocchi());
    env.insert("ORV_PROVA_DB", db_);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::SeparateChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {"--gtest_also_run_disabled_tests", QString("--gtest_filter=BlocchiMotoreFiglio.") + prova});
    EXPECT_TRUE(p->waitForStarted(10000));
    figli_.push_back(std::move(p));
    return *figli_.back();
  }

  // The desk's answer to "APRI <seconds>": ok, milliseconds, those of a look at the folder's
  // users, message.
  struct Esito {
    bool ok = false;
    qint64 ms = -1, scansione = -1;
    QString messaggio;
  };
  static QString riga(QProcess& p, const char* inizio, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      while (p.canReadLine()) {
        const QString r = QString::fromLocal8Bit(p.readLine()).trimmed();
        if (r.startsWith(inizio)) return r;
      }
      if (p.state() == QProcess::NotRunning) break;
      p.waitForReadyRead(100);
    }
    return {};
  }
  // Answers carry the request's number: an opening that outlived its wait here (stuck after its
  // test attach on a holder stopped a moment later) answers late, and that answer is not ours.
  // The answer is waited for, not timed: the limit only ends a desk that never answers.
  static Esito apri(QProcess& scrivania, int secondi) {
    const int n = scrivania.property("richieste").toInt();
    scrivania.setProperty("richieste", n + 1);
    scrivania.write(QByteArray("APRI ") + QByteArray::number(secondi) + "\n");
    const QString inizio = QString("ESITO %1 ").arg(n);
    const QString r = riga(scrivania, inizio.toLatin1().constData(), (2 * secondi + 120) * 1000);
    Esito e;
    if (r.isEmpty()) return e;
    e.ok = r.section(' ', 2, 2) == "1";
    e.ms = r.section(' ', 3, 3).toLongLong();
    e.scansione = r.section(' ', 4, 4).toLongLong();
    e.messaggio = r.section(' ', 5);
    return e;
  }
  QProcess& scrivania() {
    QProcess& s = figlio("DISABLED_Scrivania");
    const QString r = riga(s, "APERTO", AvvioFiglioMs);
    EXPECT_FALSE(r.isEmpty()) << s.readAllStandardError().toStdString();
    return s;
  }

  // Stops the looping child at instants until an opening through the folder waits on it and
  // names it: then it holds a mutex of the folder's shared memory. A stop that blocks the desk
  // without the child using the folder's files (inside its own start, on the database file) is
  // not the case under test: the child goes on and another instant is tried. On a loaded machine
  // each try costs more and catches the child in a mutex more rarely, so tries run until the
  // deadline rather than for a count.
  bool fermaNelMotore(QProcess& ciclo, QProcess& desk, const QDeadlineTimer& scadenza) {
    const QString nominato = QString("%1 (").arg(ciclo.processId());
    while (!scadenza.hasExpired() && ciclo.state() == QProcess::Running) {
      QThread::msleep(20 + QRandomGenerator::global()->bounded(40));
      orv::test::segnala(ciclo, SIGSTOP);
      const Esito e = apri(desk, 1);
      if (!e.ok && e.messaggio.contains("non ha risposto") && e.messaggio.contains(nominato)) return true;
      orv::test::segnala(ciclo, SIGCONT);
    }
    return false;
  }

  // A child's start and first opening, waited for: on a loaded machine it takes far longer.
  static constexpr int AvvioFiglioMs = 180000;

  QTemporaryDir dir_;
  QString db_;
  std::vector<std::unique_ptr<QProcess>> figli_;
};

TEST_F(BlocchiMotore, TitolareFermoRispostaAllaFineDellAttesaConCartellaEProcesso) {
  QProcess& desk = scrivania();
  QProcess& ciclo = figlio("DISABLED_AttacchiInCiclo");
  // Whether a stop lands inside the engine is chance; a machine too loaded to give it in time
  // says so instead of failing a check that never ran.
  const QDeadlineTimer scadenza(240000);
  Esito e;
  // A holder that kept a one-second opening waiting may still not hold what a longer one needs
  // (the engine gets past it after a while): that stop is let go and another instant is tried.
  do {
    if (!fermaNelMotore(ciclo, desk, scadenza))
      GTEST_SKIP() << "holder not caught inside the engine within 240 s";
    e = apri(desk, 15);
    if (e.ok) orv::test::segnala(ciclo, SIGCONT);
  } while (e.ok);
  EXPECT_FALSE(e.ok);
  // It waited its 15 seconds, then only named the folder's users: what lies beyond the wait is
  // bounded by what a look at them takes this machine now, not by a fixed figure.
  EXPECT_GE(e.ms, 14500);
  EXPECT_LE(e.ms - 15000, 2 * e.scansione + 1000) << e.ms << " ms, scan " << e.scansione << " ms";
  EXPECT_TRUE(e.messaggio.contains(QDir::cleanPath(blocchi()))) << e.messaggio.toStdString();
  EXPECT_TRUE(e.messaggio.contains(QString("%1 (").arg(ciclo.processId()))) << e.messaggio.toStdString();
  EXPECT_TRUE(e.messaggio.contains("fermo")) << e.messaggio.toStdString();
  EXPECT_TRUE(e.messaggio.contains("riprovare")) << e.messaggio.toStdString();
  // Nothing was cleared under a live holder: once it goes on, everybody does.
  orv::test::segnala(ciclo, SIGCONT);
  EXPECT_TRUE(apri(desk, 15).ok);
}

TEST_F(BlocchiMotore, TitolareMortoFileCancellatiEIlProgrammaDopoSiApre) {
  QProcess& desk = scrivania();
  // A holder stopped on a file lock lets go as it dies; one stopped inside a mutex of the shared
  // memory leaves it held in the memory the desk still maps: tried until a kill does so. Most
  // kills land on a file lock, so rounds run until the deadline rather than for a count.
  Esito e;
  const QDeadlineTimer scadenza(300000);
  while ((e.ok || e.ms < 0) && !scadenza.hasExpired()) {
    QProcess& ciclo = figlio("DISABLED_AttacchiInCiclo");
    if (!fermaNelMotore(ciclo, desk, scadenza))
      GTEST_SKIP() << "holder not caught inside the engine before the deadline";
    orv::test::segnala(ciclo, SIGKILL);
    ciclo.waitForFinished(5000);
    e = apri(desk, 3);
  }
  if (e.ok) GTEST_SKIP() << "no kill left the engine's memory held before the deadline";
  EXPECT_TRUE(e.messaggio.contains("sono stati cancellati")) << e.messaggio.toStdString();
  EXPECT_TRUE(e.messaggio.contains("riavviarlo")) << e.messaggio.toStdString();
  const QString log = QString::fromLocal8Bit(desk.readAllStandardError());
  EXPECT_TRUE(log.contains("cancellati i file rimasti")) << log.toStdString();
  // The next program makes the folder's memory afresh and opens at once.
  QProcess& dopo = figlio("DISABLED_Scrivania");
  EXPECT_FALSE(riga(dopo, "APERTO", AvvioFiglioMs).isEmpty()) << dopo.readAllStandardError().toStdString();
  EXPECT_TRUE(apri(dopo, 15).ok);
}

TEST(CartellaBlocchi, UtilizzatoriControllatiNonIndovinati) {
  QTemporaryDir dir;
  QFile file(dir.filePath("fb_lock_x"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QFile(dir.filePath("fb_init")).open(QIODevice::WriteOnly);
  // Only other processes count, and none has it open yet.
  QFile propria(dir.filePath("fb_lock_x"));
  ASSERT_TRUE(propria.open(QIODevice::ReadOnly));
  EXPECT_TRUE(orv::UtilizzatoriCartellaBlocchi(dir.path()).isEmpty());
  // A process that holds a file open there: listed by pid and name, and nothing is removed.
  QProcess tiene;
  tiene.start("sh", {"-c", "exec 3<" + dir.filePath("fb_lock_x") + "; exec sleep 30"});
  ASSERT_TRUE(tiene.waitForStarted());
  QStringList usano;
  for (int i = 0; i < 100 && usano.isEmpty(); ++i) {
    QThread::msleep(50);
    usano = orv::UtilizzatoriCartellaBlocchi(dir.path());
  }
  ASSERT_EQ(usano.size(), 1);
  EXPECT_TRUE(usano[0].startsWith(QString("%1 (sleep").arg(tiene.processId()))) << usano[0].toStdString();
  EXPECT_TRUE(orv::RimuoviBlocchiAbbandonati(dir.path()).isEmpty());
  EXPECT_TRUE(QFile::exists(dir.filePath("fb_lock_x")));
  tiene.kill();
  tiene.waitForFinished();
  // Gone: the leftovers go, the initialisation file stays.
  EXPECT_EQ(orv::RimuoviBlocchiAbbandonati(dir.path()), QStringList{"fb_lock_x"});
  EXPECT_TRUE(QFile::exists(dir.filePath("fb_init")));
}
