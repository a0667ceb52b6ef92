#include <gtest/gtest.h>

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/FbClient.h"
#include "tests/support/TestSupport.h"

namespace {

using orv::FbClient;
using orv::FbEsito;

TEST(FbClient, CreaEApreUnDatabaseEmbedded) {
  QTemporaryDir dir;
  const QString p = orv::test::creaDatabaseVuoto(dir.path());
  EXPECT_TRUE(FbClient::provaConnessione(p, "SYSDBA", "x").ok);
  {
    QSqlDatabase db = orv::test::apriDatabase(p, "fbclient_test");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString().trimmed(), "UTF8");
  }
  QSqlDatabase::removeDatabase("fbclient_test");
}

TEST(FbClient, ClassificaIFallimenti) {
  QTemporaryDir dir;
  EXPECT_EQ(FbClient::provaConnessione(dir.filePath("manca.fdb"), "SYSDBA", "x").tipo,
            FbEsito::Tipo::FileAssente);
  const QString finto = dir.filePath("finto.fdb");
  QFile f(finto);
  f.open(QIODevice::WriteOnly);
  f.write(QByteArray(8192, 'x'));
  f.close();
  const FbEsito e = FbClient::provaConnessione(finto, "SYSDBA", "x");
  EXPECT_FALSE(e.ok);
  EXPECT_NE(e.tipo, FbEsito::Tipo::Nessuno);
  EXPECT_FALSE(FbClient::creaDatabase(dir.filePath("no/dir/x.fdb"), "SYSDBA", "x").ok);
}

}  // namespace
