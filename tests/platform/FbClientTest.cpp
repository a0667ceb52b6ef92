/*
 * Exercises embedded Firebird on real database files made in temporary directories. The two plain
 * tests check that a new database opens in UTF8 and that failed attempts are told apart. The
 * fixture creates a table, a sequence and a procedure on a named Qt connection, and its tests put
 * a LettoreFb on that connection, in one case writing through the same connection between two
 * reads. Qt wants handles and queries gone before a named connection is removed, which decides the
 * inner scope and the teardown order.
 */
#include <gtest/gtest.h>

#include <QDate>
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
    // The inner scope destroys the query and the handle before removeDatabase, which would
    // otherwise find the connection still in use.
    QSqlDatabase db = orv::test::apriDatabase(p, "fbclient_test");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"));
    ASSERT_TRUE(q.next());
    // System names are fixed-width CHAR columns padded with blanks, hence the trim before
    // comparing.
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
  // The file exists but holds no database, so the attempt must fail with some reason; which one is
  // left open.
  f.write(QByteArray(8192, 'x'));
  f.close();
  const FbEsito e = FbClient::provaConnessione(finto, "SYSDBA", "x");
  EXPECT_FALSE(e.ok);
  EXPECT_NE(e.tipo, FbEsito::Tipo::Nessuno);
  EXPECT_FALSE(FbClient::creaDatabase(dir.filePath("no/dir/x.fdb"), "SYSDBA", "x").ok);
}

// The checks' reader: one read-only transaction that still sees every commit made after it
// started, values in their own types, and a failure that leaves the next read working.
class Lettore : public ::testing::Test {
 protected:
  void SetUp() override {
    percorso_ = orv::test::creaDatabaseVuoto(dir_.path());
    db_ = orv::test::apriDatabase(percorso_, "lettore_test");
    QSqlQuery q(db_);
    // A fatal failure here makes gtest skip the test body, so no test runs on half a schema.
    for (const char* sql :
         {"CREATE TABLE T (ID INTEGER, TESTO VARCHAR(20), FISSO CHAR(4), IMPORTO NUMERIC(15,2), "
          "GIORNO DATE, REALE DOUBLE PRECISION)",
          "CREATE SEQUENCE G",
          "CREATE PROCEDURE P RETURNS (R BIGINT) AS BEGIN R = GEN_ID(G, 1); END"})
      ASSERT_TRUE(q.exec(sql)) << sql;
  }
  void TearDown() override {
    // Assigning an empty handle gives up the fixture's reference, which must happen before the
    // name is removed.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase("lettore_test");
  }
  QTemporaryDir dir_;
  QString percorso_;
  QSqlDatabase db_;
};

TEST_F(Lettore, VedeICommitArrivatiDopoIlSuoInizioConIValoriNeiLoroTipi) {
  orv::LettoreFb l(db_);
  const QString sql = "SELECT TESTO, FISSO, IMPORTO, GIORNO, REALE, ID FROM T WHERE ID = ? "
                      "AND TESTO = ? AND GIORNO = ? AND REALE > ?";
  const QVariantList valori{7, QStringLiteral("O'HARA è"), QDate(2024, 5, 2), 1.5};
  // The row starts with one element, so finding it empty afterwards shows that a read without rows
  // clears it.
  QVariantList riga{1};
  QString errore;
  ASSERT_TRUE(l.primaRiga(sql, valori, &riga, &errore)) << errore.toStdString();
  EXPECT_TRUE(riga.isEmpty());
  QSqlQuery q(db_);
  ASSERT_TRUE(q.exec("INSERT INTO T VALUES (7, 'O''HARA è', 'AB', 12.34, '2024-05-02', 2.25)"));
  ASSERT_TRUE(q.exec("INSERT INTO T (ID, TESTO, GIORNO, REALE) VALUES (8, 'x', '2024-05-02', 9)"));
  ASSERT_TRUE(l.primaRiga(sql, valori, &riga, &errore)) << errore.toStdString();
  ASSERT_EQ(riga.size(), 6);
  EXPECT_EQ(riga[0].toString(), QStringLiteral("O'HARA è"));
  // FISSO is CHAR(4), so the engine pads the value to four characters; the reader must hand it
  // back without the padding.
  EXPECT_EQ(riga[1].toString(), "AB");
  EXPECT_DOUBLE_EQ(riga[2].toDouble(), 12.34);
  EXPECT_EQ(riga[3].toDate(), QDate(2024, 5, 2));
  EXPECT_DOUBLE_EQ(riga[4].toDouble(), 2.25);
  EXPECT_EQ(riga[5].toInt(), 7);
  // Row 8 was inserted without FISSO and IMPORTO, so both must come back null and not as an empty
  // text or a zero.
  ASSERT_TRUE(l.primaRiga("SELECT FISSO, IMPORTO FROM T WHERE ID = ?", {8}, &riga));
  ASSERT_EQ(riga.size(), 2);
  EXPECT_TRUE(riga[0].isNull());
  EXPECT_TRUE(riga[1].isNull());
}

TEST_F(Lettore, ProcedureEFallimenti) {
  orv::LettoreFb l(db_);
  QVariantList riga;
  ASSERT_TRUE(l.primaRiga("EXECUTE PROCEDURE P", {}, &riga));
  ASSERT_EQ(riga.size(), 1);
  const qint64 primo = riga[0].toLongLong();
  ASSERT_TRUE(l.primaRiga("EXECUTE PROCEDURE P", {}, &riga));
  // Compares with the previous call instead of a fixed number, so the sequence's starting value
  // does not matter.
  EXPECT_EQ(riga[0].toLongLong(), primo + 1);
  QString errore;
  EXPECT_FALSE(l.primaRiga("SELECT NESSUNA FROM T", {}, &riga, &errore));
  EXPECT_TRUE(errore.contains("NESSUNA")) << errore.toStdString();
  // One placeholder and no values must be refused; the count that follows proves the reader still
  // works after two failures in a row.
  EXPECT_FALSE(l.primaRiga("SELECT ID FROM T WHERE ID = ?", {}, &riga, &errore));
  ASSERT_TRUE(l.primaRiga("SELECT COUNT(*) FROM T", {}, &riga));
  EXPECT_EQ(riga.value(0).toInt(), 0);
  // Its transaction ended, the connection closes cleanly and leaves no attachment behind.
  l.chiudi();
  db_.close();
  EXPECT_TRUE(FbClient::cancellaDatabase(percorso_, "SYSDBA", "x").ok);
}

}  // namespace
