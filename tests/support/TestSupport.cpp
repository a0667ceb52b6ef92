/*
 * Creates and opens embedded Firebird databases for tests and steers the child processes they
 * start. A new database has its forced writes turned off before any connection opens it. Failures
 * here are non-fatal gtest expectations, so each function still returns and the caller carries on.
 */
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlError>
#include <QUuid>

#include <signal.h>

#include "platform/FbClient.h"

namespace orv::test {

QString cartellaFirebird() { return qEnvironmentVariable("FIREBIRD"); }

QString creaDatabaseVuoto(const QString& cartella, const QString& nome) {
  const QString percorso = QDir(cartella).filePath(nome);
  const FbEsito e = FbClient::creaDatabase(percorso, "SYSDBA", "masterkey");
  EXPECT_TRUE(e.ok) << e.messaggio.toStdString();
  if (e.ok) scrittureAsincrone(percorso);
  return percorso;
}

void scrittureAsincrone(const QString& percorso) {
  const FbEsito e = ImpostaScrittureForzate(percorso, "SYSDBA", "masterkey", false);
  EXPECT_TRUE(e.ok) << percorso.toStdString() << ": " << e.messaggio.toStdString();
}

// The connection goes into Qt's registry under its name, and adding the same name again replaces
// the earlier one.
QSqlDatabase apriDatabase(const QString& percorso, const QString& nomeConnessione) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", nomeConnessione);
  db.setDatabaseName(percorso);
  db.setUserName("SYSDBA");
  db.setPassword("masterkey");
  db.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
  EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
  return db;
}

QString refdata(const QString& nome) {
#ifdef ORV_REFDATA
  return QDir(QStringLiteral(ORV_REFDATA)).filePath(nome);
#else
  return nome;
#endif
}

bool segnala(const QProcess& processo, int segnale) {
  const qint64 pid = processo.processId();
  if (processo.state() == QProcess::NotRunning || pid <= 0) return false;
  return ::kill(pid_t(pid), segnale) == 0;
}

void blocchiPropri(QProcess& processo, const QString& cartella) {
  QProcessEnvironment env = processo.processEnvironment();
  // An empty environment means the child inherits this process's. Inserting one variable into it
  // would leave the child with that variable alone, so the system's is copied first.
  if (env.isEmpty()) env = QProcessEnvironment::systemEnvironment();
  const QString blocchi =
      QDir(cartella).filePath("blocchi-" + QUuid::createUuid().toString(QUuid::Id128));
  QDir().mkpath(blocchi);
  env.insert("FIREBIRD_LOCK", blocchi);
  processo.setProcessEnvironment(env);
}

FineProcesso attendiFine(QProcess& processo, int ms) {
  FineProcesso f;
  if (!processo.waitForFinished(ms)) {
    // Past the deadline the defaults come back: code -1 and empty text, whatever the child had
    // written. The second wait lets the killed child be reaped.
    processo.kill();
    processo.waitForFinished(5000);
    return f;
  }
  f.uscita = QString::fromLocal8Bit(processo.readAll());
  // exitCode() has a meaning only after a normal exit: exit(3) gives 3, a crash gives -1.
  f.codice = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
  return f;
}

}  // namespace orv::test
