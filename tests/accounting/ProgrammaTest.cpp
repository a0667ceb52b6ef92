// The accounting program's switches that work without a window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <signal.h>

#include "accounting/core/ErroreDatabase.h"
#include "tests/support/TestSupport.h"

namespace orv::contabilita {
namespace {

QString programma() { return QDir(QStringLiteral(ORV_BIN_DIR)).filePath("LudrafinRK"); }

int esegui(const QStringList& argomenti, QString* uscita = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(programma(), argomenti);
  if (!p.waitForFinished(120000)) return -1;
  if (uscita) *uscita = QString::fromLocal8Bit(p.readAll());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Starts the program with its window (offscreen) on the folder; true once it says it started,
// false when it ended first or did not within a minute. `visto`: its error stream meanwhile.
bool avviaConFinestra(QProcess& p, const QString& cartella, const QString& casa, QByteArray* visto) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", casa);
  p.setProcessEnvironment(env);
  p.start(programma(), {"--cartella", cartella});
  return QTest::qWaitFor(
             [&] {
               p.waitForReadyRead(50);
               *visto += p.readAllStandardError();
               return visto->contains("LudrafinRK avviato") || p.state() == QProcess::NotRunning;
             },
             60000) &&
         visto->contains("LudrafinRK avviato");
}

TEST(Programma, CreaAggiornaSalvaERipristinaSenzaFinestra) {
  if (!QFileInfo(programma()).isExecutable()) GTEST_SKIP() << "LudrafinRK not built";
  QTemporaryDir dir;
  const QString cartella = QDir(dir.path()).filePath("nuova");
  QString uscita;
  ASSERT_EQ(esegui({"--crea-aggiorna", cartella}, &uscita), 0) << uscita.toStdString();
  const QString db = QDir(cartella).filePath("LUDRAFIN.FDB");
  ASSERT_TRUE(QFileInfo(db).isFile());
  ASSERT_EQ(esegui({"--crea-aggiorna", cartella}, &uscita), 0) << uscita.toStdString();
  EXPECT_TRUE(uscita.contains("versione 36"));

  ASSERT_EQ(esegui({"--backup", "--cartella", cartella}, &uscita), 0) << uscita.toStdString();
  const QStringList backup = QDir(cartella).entryList({"LUDRAFIN-*.gbak"});
  ASSERT_EQ(backup.size(), 1);
  {
    QSqlDatabase c = test::apriDatabase(db, "programma");
    EXPECT_EQ(ValoreContabile(c, "SELECT COUNT(*) FROM BACKUP").toInt(), 1);
    EseguiContabile(c, "DELETE FROM TUTTECAUSALI WHERE CAUSALE = 1");
    c.close();
  }
  QSqlDatabase::removeDatabase("programma");
  EXPECT_NE(esegui({"--ripristina", QDir(cartella).filePath("manca.gbak"), "--cartella", cartella}), 0);
  ASSERT_EQ(esegui({"--ripristina", QDir(cartella).filePath(backup[0]), "--cartella", cartella}, &uscita), 0)
      << uscita.toStdString();
  {
    QSqlDatabase c = test::apriDatabase(db, "programma2");
    EXPECT_EQ(ValoreContabile(c, "SELECT COUNT(*) FROM TUTTECAUSALI WHERE CAUSALE = 1").toInt(), 1);
    c.close();
  }
  QSqlDatabase::removeDatabase("programma2");
}

// Started with its window on a good folder, the program ends within 5 s of SIGTERM, having
// closed its database.
TEST(Programma, FinisceEntroCinqueSecondiDaSigterm) {
  if (!QFileInfo(programma()).isExecutable()) GTEST_SKIP() << "LudrafinRK not built";
  QTemporaryDir dir, casa;
  ASSERT_EQ(esegui({"--crea-aggiorna", dir.path()}), 0);
  QProcess p;
  QByteArray visto;
  ASSERT_TRUE(avviaConFinestra(p, dir.path(), casa.path(), &visto)) << visto.toStdString();
  QElapsedTimer tempo;
  tempo.start();
  ASSERT_TRUE(test::segnala(p, SIGTERM));
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_LT(tempo.elapsed(), 5000);
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 128 + SIGTERM);
  // Closed, not dropped: nobody is left attached.
  QSqlDatabase c = test::apriDatabase(QDir(dir.path()).filePath("LUDRAFIN.FDB"), "dopo_sigterm");
  EXPECT_EQ(ValoreContabile(c, "SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                               "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0")
                .toInt(),
            0);
  c.close();
  c = QSqlDatabase();
  QSqlDatabase::removeDatabase("dopo_sigterm");
}

// A one-desk folder as the run command makes it, with the Generale defaults the main program
// writes (Server=localhost): the main window opens on the embedded database, made at this start.
TEST(Programma, ProtocolloLocaleApreLaFinestraPrincipaleSenzaConfigurazione) {
  if (!QFileInfo(programma()).isExecutable()) GTEST_SKIP() << "LudrafinRK not built";
  QTemporaryDir dir, casa;
  QFile cfg(QDir(dir.path()).filePath("CFGDB.txt"));
  ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
  cfg.write("[Generale]\nProtocol=Local\nUser_Name=SYSDBA\nServer=localhost\n");
  cfg.close();
  QProcess p;
  QByteArray visto;
  const bool avviato = avviaConFinestra(p, dir.path(), casa.path(), &visto);
  if (p.state() != QProcess::NotRunning) {
    test::segnala(p, SIGTERM);
    if (!p.waitForFinished(10000)) p.kill();
    p.waitForFinished(5000);
  }
  ASSERT_TRUE(avviato) << visto.toStdString();
  EXPECT_TRUE(QFileInfo(QDir(dir.path()).filePath("LUDRAFIN.FDB")).isFile());
}

}  // namespace
}  // namespace orv::contabilita
