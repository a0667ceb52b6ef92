#pragma once
// What the master-data tests share: a main data module with the master data's services on a
// copy of the current database, the recorded interaction, and small query helpers.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "core/datamodule/TDM_RK.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "platform/Interazione.h"
#include "tests/support/schema/StrutturaCorrente.h"

namespace orv::test {

class SuDatabase : public ::testing::Test {
 protected:
  SuDatabase() : dm(nullptr, dir.path(), QDir(dir.path()).filePath("utente")) {
    dm.setInterazione(&interazione);
    dm.Connessione.setDatabaseName(copiaDatabaseCorrente(dir.path()));
    dm.Connessione.setUserName("SYSDBA");
    dm.Connessione.setPassword("masterkey");
    dm.Connessione.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    EXPECT_TRUE(dm.Connessione.open()) << dm.Connessione.lastError().text().toStdString();
    RegistraServiziAnagrafiche(dm);
    // What the preparation said is not the test's.
    interazione.messaggi.clear();
    interazione.avanzamenti.clear();
  }
  // The first column of the first row.
  QVariant Sql(const QString& sql, const QVariantList& valori = {}) {
    QSqlQuery q(dm.Connessione);
    EXPECT_TRUE(q.prepare(sql)) << sql.toStdString();
    for (int k = 0; k < valori.size(); ++k) q.bindValue(k, valori[k]);
    EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    return q.next() ? q.value(0) : QVariant();
  }
  void Esegui(const QString& sql, const QVariantList& valori = {}) {
    QSqlQuery q(dm.Connessione);
    ASSERT_TRUE(q.prepare(sql)) << sql.toStdString();
    for (int k = 0; k < valori.size(); ++k) q.bindValue(k, valori[k]);
    ASSERT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  }

  QTemporaryDir dir;
  InterazioneRegistrata interazione;
  InterazioneTemporanea attiva{interazione};
  TDM_RK dm;
};

}  // namespace orv::test
