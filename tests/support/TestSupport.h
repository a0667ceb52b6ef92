#pragma once
// Shared fixtures of the test programs: a QApplication on the offscreen platform, the embedded
// Firebird engine prepared once per run, and fresh databases in temporary folders.
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

namespace orv::test {

// Folder of the run's Firebird configuration (prepared by the test main before any test).
QString cartellaFirebird();

// A new, empty embedded database in `cartella`, with forced writes off (a test's database is
// thrown away); the file name defaults to TEST.FDB.
QString creaDatabaseVuoto(const QString& cartella, const QString& nome = "TEST.FDB");
// Turns forced writes off on a database file nobody has open (a test failure when it cannot).
void scrittureAsincrone(const QString& percorso);

// A QIBASE connection named `nomeConnessione` on an embedded file, opened (UTF8, SYSDBA).
QSqlDatabase apriDatabase(const QString& percorso, const QString& nomeConnessione);

// A file of the current test program's fixtures (tests/<folder>/data): inline, for the folder is
// the test program's own definition, which this library is not built with.
inline QString datiTest(const QString& nome) {
#ifdef ORV_TEST_DATA
  return QDir(QStringLiteral(ORV_TEST_DATA)).filePath(nome);
#else
  return nome;
#endif
}
// The third-party reference files beside the project (shared/refdata).
QString refdata(const QString& nome);

// Sends `segnale` to the child only while it runs: a finished QProcess answers pid 0, and
// kill(0, ...) would reach the whole process group, the test runner included. False when the
// child had already ended.
bool segnala(const QProcess& processo, int segnale);

// A child killed at an arbitrary instant can die inside the engine's attach holding a mutex of
// its shared memory (Firebird 3 leaves the user-mapping cache's one locked for good): every later
// attach through the same lock folder, the test's own included, then waits forever. A child that
// is to be killed, and that no other process joins on its database, gets a lock folder of its
// own under `cartella`, used by nothing after it. Call before start().
void blocchiPropri(QProcess& processo, const QString& cartella);

// How a child process ended: its exit code (-1 when it crashed or did not end in time, then
// killed) and what it wrote on its merged channels.
struct FineProcesso {
  int codice = -1;
  QString uscita;
};
FineProcesso attendiFine(QProcess& processo, int ms);

}  // namespace orv::test
