// The statement helpers of the price-list module on a real embedded database.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "pricelist/data/SqlListini.h"
#include "tests/support/TestSupport.h"

namespace {

class SqlListini : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    percorso = orv::test::creaDatabaseVuoto(dir.path());
    db = orv::test::apriDatabase(percorso, "sql_listini");
    ASSERT_TRUE(db.isOpen());
  }
  void TearDown() override {
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("sql_listini");
  }
  int conta(QSqlDatabase& c, const QString& sql) {
    QSqlQuery q(c);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
  }
  QTemporaryDir dir;
  QString percorso;
  QSqlDatabase db;
};

// Firebird refuses this change only at commit: the helper must say so, and the statements
// after it must still be committed, not left in a transaction the driver lost track of.
TEST_F(SqlListini, ModificaRifiutataAlCommitRisultaFallita) {
  ASSERT_TRUE(orv::sql::Esegui(db, "CREATE TABLE PROVA (A INTEGER, B VARCHAR(10))"));
  ASSERT_TRUE(orv::sql::Esegui(db, "INSERT INTO PROVA (A) VALUES (1)"));
  QString errore;
  EXPECT_FALSE(orv::sql::Esegui(db, "ALTER TABLE PROVA ALTER B SET NOT NULL", {}, &errore));
  EXPECT_FALSE(errore.isEmpty());
  EXPECT_TRUE(orv::sql::Esegui(db, "INSERT INTO PROVA (A, B) VALUES (?, ?)", {2, "due"}));
  QSqlDatabase altra = orv::test::apriDatabase(percorso, "sql_listini_altra");
  ASSERT_TRUE(altra.isOpen());
  EXPECT_EQ(conta(altra, "SELECT COUNT(*) FROM PROVA"), 2);
  altra.close();
  altra = QSqlDatabase();
  QSqlDatabase::removeDatabase("sql_listini_altra");
}

// Inside the caller's transaction a statement joins it: the caller's rollback undoes it.
TEST_F(SqlListini, DentroLaTransazioneDelChiamanteNonCommitta) {
  ASSERT_TRUE(orv::sql::Esegui(db, "CREATE TABLE PROVA (A INTEGER)"));
  ASSERT_TRUE(db.transaction());
  EXPECT_TRUE(orv::sql::Esegui(db, "INSERT INTO PROVA (A) VALUES (?)", {1}));
  ASSERT_TRUE(db.rollback());
  EXPECT_EQ(conta(db, "SELECT COUNT(*) FROM PROVA"), 0);
}

}  // namespace
