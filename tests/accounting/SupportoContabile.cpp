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

// One upgraded database per build of the test program, shared by its processes.
QString modelloAggiornato() {
  const QFileInfo programma(QCoreApplication::applicationFilePath());
  const QByteArray chiave = QCryptographicHash::hash(
      (programma.absoluteFilePath() + programma.lastModified().toString(Qt::ISODateWithMs)).toUtf8(),
      QCryptographicHash::Sha1).toHex().left(12);
  const QString modello = QDir::temp().filePath("orv-ludrafin-modello-" + chiave + ".fdb");
  if (QFileInfo::exists(modello)) return modello;
  QLockFile blocco(modello + ".lock");
  blocco.setStaleLockTime(0);
  if (!blocco.lock()) return {};
  if (QFileInfo::exists(modello)) return modello;
  CartellaLudrafin nuova(true);
  { auto dm = nuova.apriTDM(); }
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
