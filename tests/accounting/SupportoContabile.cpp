/*
 * Gives the accounting tests a temporary program folder with its configuration file and database,
 * and runs the program on it. Making an upgraded database is done once per build: the result is
 * kept as a model file beside the test program, and each later request copies it into a new
 * folder. A lock file keeps parallel test processes from building the model together.
 */
#include "tests/accounting/SupportoContabile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

#include "accounting/core/StrutturaLudrafin.h"
#include "tests/support/TestSupport.h"

namespace orv::test {

// With crea false the configuration names a database that does not exist yet, which leaves the
// path free for Aggiornata to copy the model there.
CartellaLudrafin::CartellaLudrafin(bool crea) {
  QFile f(fileConf());
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Generale]\r\nProtocol=Local\r\n[Ludrafin]\r\nDatabase=" + database().toUtf8() +
          "\r\nUser_Name=SYSDBA\r\nPassword=masterkey\r\n");
  f.close();
  if (crea) {
    QString errore;
    EXPECT_TRUE(contabilita::StrutturaLudrafin::CreaDatabase(database(), "SYSDBA", "masterkey", &errore))
        << errore.toStdString();
    scrittureAsincrone(database());
  }
}

QString CartellaLudrafin::database() const { return QDir(dir_.path()).filePath("LUDRAFIN.FDB"); }
QString CartellaLudrafin::fileConf() const { return QDir(dir_.path()).filePath("CFGDB.txt"); }

namespace {

// One upgraded database per build of the test program, shared by its processes. It lives beside
// the program, so it goes with the build folder; the models of earlier builds are removed when a
// new one is made (no process of an earlier build can still be running by then).
QString modelloAggiornato() {
  const QFileInfo programma(QCoreApplication::applicationFilePath());
  // Path and modification time make the key, so a rebuilt test program looks for a new model name.
  const QByteArray chiave = QCryptographicHash::hash(
      (programma.absoluteFilePath() + programma.lastModified().toString(Qt::ISODateWithMs)).toUtf8(),
      QCryptographicHash::Sha1).toHex().left(12);
  const QDir cartella = programma.absoluteDir();
  const QString prefisso = "orv-ludrafin-modello-" + programma.completeBaseName() + "-";
  const QString nome = prefisso + chiave + ".fdb";
  const QString modello = cartella.filePath(nome);
  if (QFileInfo::exists(modello)) return modello;
  QLockFile blocco(cartella.filePath(prefisso + "lock"));
  // Zero turns off expiry by age; otherwise a slow build of the model could lose its lock to a
  // waiting process.
  blocco.setStaleLockTime(0);
  if (!blocco.lock()) return {};
  // Another process may have finished the model while this one waited for the lock.
  if (QFileInfo::exists(modello)) return modello;
  for (const QString& vecchio : cartella.entryList({prefisso + "*.fdb*"}, QDir::Files))
    if (vecchio != nome) QFile::remove(cartella.filePath(vecchio));
  // Opening the data module is what upgrades the new database; its block closes it again before
  // the file is copied.
  CartellaLudrafin nuova(true);
  { auto dm = nuova.apriTDM(); }
  // The copy gets its final name only when complete, because the first check above runs without
  // the lock and would accept half a file.
  const QString temporaneo = modello + ".tmp";
  QFile::remove(temporaneo);
  if (!QFile::copy(nuova.database(), temporaneo) || !QFile::rename(temporaneo, modello)) return {};
  return modello;
}

}  // namespace

std::unique_ptr<CartellaLudrafin> CartellaLudrafin::Aggiornata() {
  auto c = std::make_unique<CartellaLudrafin>(false);
  const QString modello = modelloAggiornato();
  EXPECT_FALSE(modello.isEmpty());
  EXPECT_TRUE(QFile::copy(modello, c->database()));
  // QFile::copy carries the model's permissions over, so write access is set explicitly.
  QFile(c->database()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return c;
}

std::unique_ptr<contabilita::TDM> CartellaLudrafin::apriTDM() {
  auto dm = std::make_unique<contabilita::TDM>(cartella());
  dm->AfterCreate();
  return dm;
}

QSqlDatabase altraConnessione(const QString& percorso, const QString& nome) {
  return apriDatabase(percorso, nome);
}

QStringList RigheDelModello(const QString& nome) {
  QFile f(QDir(QStringLiteral(ORV_TEST_DATA)).filePath(nome));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome.toStdString();
  QString t = QString::fromUtf8(f.readAll());
  // Drops the final newline, which would add an empty last row: "a\nb\n" gives two rows, not
  // three. The file must therefore end with one.
  t.chop(1);
  return t.split('\n');
}

QString ProgrammaLudrafin() { return QDir(QStringLiteral(ORV_BIN_DIR)).filePath("LudrafinRK"); }

FineProcesso EseguiLudrafin(const QStringList& argomenti, int ms) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(ProgrammaLudrafin(), argomenti);
  EXPECT_TRUE(p.waitForStarted(10000));
  return attendiFine(p, ms);
}

}  // namespace orv::test
