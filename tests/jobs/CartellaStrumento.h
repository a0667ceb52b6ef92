#pragma once
// A program folder holding the current main database, and orv_servizi_dm run on it as a
// reviewer runs it: its exit code, the JSON it prints and its error stream.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"
#include "tests/support/schema/StrutturaCorrente.h"

namespace orv::test {

struct EsitoStrumento {
  int codice = -1;
  QJsonObject json;
  QString errori;
};

class CartellaStrumento : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFile::exists(programma)) GTEST_SKIP() << "build orv_servizi_dm first";
    orv::IniFile ini(QDir(dir.path()).filePath("CFGDB.txt"));
    ini.impostaValore("Generale", "Protocol", "Local");
    ASSERT_TRUE(ini.salva());
    QDir(dir.path()).mkpath("Archivio");
    orv::test::copiaDatabaseCorrente(QDir(dir.path()).filePath("Archivio"));
  }
  EsitoStrumento esegui(const QStringList& argomenti, const QByteArray& ingresso = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD", orv::test::cartellaFirebird());
    env.insert("XDG_DATA_HOME", QDir(dir.path()).filePath("utente"));
    p.setProcessEnvironment(env);
    p.start(programma, QStringList{dir.path()} + argomenti);
    p.write(ingresso);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(180000));
    EsitoStrumento e;
    e.codice = p.exitCode();
    e.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    e.errori = QString::fromUtf8(p.readAllStandardError());
    return e;
  }
  // A statement on the folder's main database while the tool is not running.
  QVariant sql(const QString& testo, const QVariantList& valori = {}) {
    QVariant v;
    {
      QSqlDatabase db = orv::test::apriDatabase(QDir(dir.path()).filePath("Archivio/OVRK.FDB"),
                                                "cartella_strumento");
      QSqlQuery q(db);
      EXPECT_TRUE(q.prepare(testo)) << testo.toStdString();
      for (const QVariant& x : valori) q.addBindValue(x);
      EXPECT_TRUE(q.exec()) << testo.toStdString();
      if (q.isSelect() && q.next()) v = q.value(0);
    }
    QSqlDatabase::removeDatabase("cartella_strumento");
    return v;
  }

  const QString programma = QStringLiteral(ORV_BIN_DIR) + "/orv_servizi_dm";
  QTemporaryDir dir;
};

}  // namespace orv::test
