/*
 * Runs read-only query datasets against real Firebird databases created empty in temporary
 * folders. Each test opens its own connection, creates or selects what it needs, and checks the
 * fields, types and values the dataset derives from the result. The last test shares one store of
 * column structures among several datasets and checks that it changes nothing in what they read.
 * Connections are removed only after the block holding their users has ended.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "platform/dataset/QueryDataSet.h"
#include "platform/dataset/StruttureLetture.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace orv;

TEST(QueryDataSetFirebird, RigheTipiELimiteSuFirebird) {
  QTemporaryDir dir;
  // Qt keeps connections in one list for the whole process, so a unique name avoids replacing
  // another test's connection.
  const QString nome = "qds_" + QUuid::createUuid().toString(QUuid::WithoutBraces);
  {
    // The inner block destroys the dataset, the query and this handle before removeDatabase, which
    // expects no remaining user of the connection.
    QSqlDatabase db = test::apriDatabase(test::creaDatabaseVuoto(dir.path()), nome);
    ASSERT_TRUE(db.isOpen());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("create table T (ID bigint, N integer, P numeric(15,5), D date, S varchar(10))"));
    // The first arg fills each %1 and the second pads the day to two digits: for 3 the row is 3,
    // 3, 3.12345, '2024-01-03', 'r3'.
    for (int i = 1; i <= 25; ++i)
      ASSERT_TRUE(q.exec(QStringLiteral("insert into T values (%1, %1, %1.12345, '2024-01-%2', 'r%1')")
                             .arg(i)
                             .arg(i, 2, 10, QChar('0'))));
    QueryDataSet ds(db);
    ds.SetSQL("select * from T where ID > :P0 order by ID");
    ds.SetParametro("P0", 5);
    // IDs 6 to 25 satisfy the condition, twenty rows; the limit keeps the first ten, 6 to 15. So
    // the last row is "r15", and "r9" is at position 3 counting from zero.
    ds.MaxRows = 10;
    ASSERT_TRUE(ds.Open()) << ds.UltimoErrore().toStdString();
    EXPECT_EQ(ds.RecordCount(), 10);
    EXPECT_EQ(ds.Field(ds.FindField("id")).Tipo, TipoDato::Intero64);
    EXPECT_EQ(ds.Field(ds.FindField("N")).Tipo, TipoDato::Intero);
    EXPECT_EQ(ds.Field(ds.FindField("D")).Tipo, TipoDato::Data);
    EXPECT_EQ(ds.Field(ds.FindField("S")).Tipo, TipoDato::Testo);
    EXPECT_EQ(ds.Value("ID").toInt(), 6);
    EXPECT_DOUBLE_EQ(ds.Value("P").toDouble(), 6.12345);
    // A query's rows cannot be put into edit.
    EXPECT_FALSE(ds.Edit());
    ds.Last();
    EXPECT_EQ(ds.Value("S").toString(), "r15");
    EXPECT_TRUE(ds.Locate("S", "r9"));
    EXPECT_EQ(ds.RecNo(), 3);

    QueryDataSet errato(db);
    errato.SetSQL("select * from NONCE");
    EXPECT_FALSE(errato.Open());
    EXPECT_FALSE(errato.UltimoErrore().isEmpty());
    db.close();
  }
  QSqlDatabase::removeDatabase(nome);
}

// Columns by name: the first of two equal names, and the new columns after a reopening.
TEST(QueryDataSetFirebird, CampiPerNomeDopoUnaNuovaApertura) {
  QTemporaryDir dir;
  const QString nome = "qds_" + QUuid::createUuid().toString(QUuid::WithoutBraces);
  {
    QSqlDatabase db = test::apriDatabase(test::creaDatabaseVuoto(dir.path()), nome);
    ASSERT_TRUE(db.isOpen());
    QueryDataSet ds(db);
    // RDB$DATABASE is a Firebird system table with a single row, handy for selecting constants.
    ds.SetSQL("select 1 as A, 2 as B, 3 as A from RDB$DATABASE");
    ASSERT_TRUE(ds.Open()) << ds.UltimoErrore().toStdString();
    EXPECT_EQ(ds.FindField("a"), 0);
    EXPECT_EQ(ds.Value("A").toInt(), 1);
    ds.Close();
    ds.SetSQL("select 4 as C, 5 as D, 6 as A from RDB$DATABASE");
    ASSERT_TRUE(ds.Open()) << ds.UltimoErrore().toStdString();
    // B belonged to the first statement only, while A has moved from index 0 to 2: lookups must
    // follow the columns of the latest opening.
    EXPECT_EQ(ds.FindField("B"), -1);
    EXPECT_EQ(ds.FindField("a"), 2);
    EXPECT_EQ(ds.Value("d").toInt(), 5);
    db.close();
  }
  QSqlDatabase::removeDatabase(nome);
}

// Columns kept by database and statement: the same text on another database reads that one's
// columns, the kept ones give the same fields and values (CHAR pad removed) as a fresh read, and
// once forgotten a changed table is read again.
TEST(QueryDataSetFirebird, StruttureTenutePerDatabaseEIstruzione) {
  QTemporaryDir dir, altra;
  const QString nomeA = "qds_" + QUuid::createUuid().toString(QUuid::WithoutBraces);
  const QString nomeB = "qds_" + QUuid::createUuid().toString(QUuid::WithoutBraces);
  {
    QSqlDatabase a = test::apriDatabase(test::creaDatabaseVuoto(dir.path()), nomeA);
    QSqlDatabase b = test::apriDatabase(test::creaDatabaseVuoto(altra.path()), nomeB);
    ASSERT_TRUE(a.isOpen() && b.isOpen());
    QSqlQuery qa(a), qb(b);
    ASSERT_TRUE(qa.exec("create table T (ID bigint, P numeric(15,5), S char(5))"));
    ASSERT_TRUE(qa.exec("insert into T values (1, 1.5, 'ab')"));
    ASSERT_TRUE(qb.exec("create table T (ID bigint, Q varchar(3))"));
    ASSERT_TRUE(qb.exec("insert into T values (7, 'xyz')"));
    // Declared before the datasets that receive its address, so it is destroyed after them.
    StruttureLetture strutture;
    const QString sql = "select * from T";
    auto apri = [&](QueryDataSet& ds) {
      ds.UsaStrutture(&strutture);
      ds.SetSQL(sql);
      return ds.Open();
    };
    // Opened without the store, this dataset is the reference for the fields read through it.
    QueryDataSet senza(a);
    senza.SetSQL(sql);
    ASSERT_TRUE(senza.Open()) << senza.UltimoErrore().toStdString();
    // The first pass finds the store empty and reads the columns; the second uses those kept under
    // the same key. Both must match the reference.
    for (int volta = 0; volta < 2; ++volta) {
      QueryDataSet ds(a);
      ASSERT_TRUE(apri(ds)) << ds.UltimoErrore().toStdString();
      ASSERT_EQ(ds.FieldCount(), senza.FieldCount());
      for (int i = 0; i < ds.FieldCount(); ++i) {
        EXPECT_EQ(ds.Field(i).Nome, senza.Field(i).Nome);
        EXPECT_EQ(ds.Field(i).Tipo, senza.Field(i).Tipo);
        EXPECT_EQ(ds.Field(i).Decimali, senza.Field(i).Decimali);
      }
      EXPECT_DOUBLE_EQ(ds.Value("P").toDouble(), 1.5);
      // CHAR(5) holds 'ab' padded with three spaces, and the dataset must return it without them.
      EXPECT_EQ(ds.Value("S").toString(), "ab");
    }
    // The key joins connection name, database name and statement with line breaks, and must be
    // built here exactly this way to find the entry.
    EXPECT_NE(strutture.Trova(a.connectionName() + u'\n' + a.databaseName() + u'\n' + sql), nullptr);
    QueryDataSet altraBase(b);
    ASSERT_TRUE(apri(altraBase)) << altraBase.UltimoErrore().toStdString();
    EXPECT_EQ(altraBase.FieldCount(), 2);
    EXPECT_EQ(altraBase.Value("Q").toString(), "xyz");
    EXPECT_EQ(altraBase.FindField("P"), -1);

    ASSERT_TRUE(qa.exec("alter table T add X integer"));
    // The statement text is unchanged, so the key is too; forgetting the kept columns is what
    // makes the next opening see X, the fourth field.
    strutture.Dimentica();
    QueryDataSet dopo(a);
    ASSERT_TRUE(apri(dopo)) << dopo.UltimoErrore().toStdString();
    EXPECT_EQ(dopo.FieldCount(), 4);
    EXPECT_GE(dopo.FindField("X"), 0);
    a.close();
    b.close();
  }
  QSqlDatabase::removeDatabase(nomeA);
  QSqlDatabase::removeDatabase(nomeB);
}

}  // namespace
