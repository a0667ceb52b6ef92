#pragma once
// A program folder holding the current main database, and orv_servizi_dm run on it as a
// reviewer runs it: its exit code, the JSON it prints and its error stream.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "platform/IniFile.h"
#include "tests/support/Strumento.h"
#include "tests/support/TestSupport.h"
#include "tests/support/schema/StrutturaCorrente.h"

namespace orv::test {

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
    return eseguiStrumento(programma, QStringList{dir.path()} + argomenti,
                           {.utente = QDir(dir.path()).filePath("utente"), .ingresso = ingresso});
  }
  // A statement on the folder's main database while the tool is not running.
  QVariant sql(const QString& testo, const QVariantList& valori = {}) {
    return sqlSuFile(QDir(dir.path()).filePath("Archivio/OVRK.FDB"), testo, valori);
  }

  const QString programma = QStringLiteral(ORV_BIN_DIR) + "/orv_servizi_dm";
  QTemporaryDir dir;
};

}  // namespace orv::test
