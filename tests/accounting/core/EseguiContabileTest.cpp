// The accounting statement helpers on a real embedded database.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "accounting/core/ErroreDatabase.h"
#include "tests/support/TestSupport.h"

namespace {

using orv::contabilita::ErroreDatabase;
using orv::contabilita::EseguiContabile;

// Runs the statement helper against a real database file made anew for each test, with a small
// table PROVA holding two rows. The tests then see whether a statement was committed, refused or
// left to the caller by counting the rows of PROVA. The connection name is fixed, so each test has
// to give it back in TearDown before the next one opens it.
class EseguiContabileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    percorso = orv::test::creaDatabaseVuoto(dir.path());
    db = orv::test::apriDatabase(percorso, "esegui_contabile");
    ASSERT_TRUE(db.isOpen());
    EseguiContabile(db, "CREATE TABLE PROVA (A INTEGER, B VARCHAR(10))");
    // The two rows are what the refused changes stumble on: B stays NULL, which breaks NOT NULL,
    // and A is 1 twice, which breaks the unique constraint.
    EseguiContabile(db, "INSERT INTO PROVA (A) VALUES (1)");
    EseguiContabile(db, "INSERT INTO PROVA (A) VALUES (1)");
  }
  void TearDown() override {
    db.close();
    // Qt wants no QSqlDatabase handle left when a connection is removed, so the member is replaced
    // by an empty one first. The folder goes later still, when the fixture is destroyed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("esegui_contabile");
  }
  QTemporaryDir dir;
  QString percorso;
  QSqlDatabase db;
};

// Firebird refuses these only at commit: the upgrade must stop with the error instead of
// going on as if the change were made, and the statements after it still commit.
class RifiutataAlCommit : public EseguiContabileTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(RifiutataAlCommit, SollevaErrore) {
  EXPECT_THROW(EseguiContabile(db, GetParam()), ErroreDatabase);
  // Shows that the refused commit leaves no broken transaction behind on the connection: this
  // insert has to go through and be committed by itself.
  EseguiContabile(db, "INSERT INTO PROVA (A, B) VALUES (?, ?)", {2, QStringLiteral("due")});
  // A second connection sees only committed rows, so its count of 3, the two from SetUp and the
  // one just added, proves the commit. Counting on db could not tell the difference.
  QSqlDatabase altra = orv::test::apriDatabase(percorso, "esegui_contabile_altra");
  ASSERT_TRUE(altra.isOpen());
  {
    // Lives in a block of its own so that the query is gone before its connection is closed and
    // removed.
    QSqlQuery q(altra);
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM PROVA") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
  }
  altra.close();
  altra = QSqlDatabase();
  QSqlDatabase::removeDatabase("esegui_contabile_altra");
}

INSTANTIATE_TEST_SUITE_P(Casi, RifiutataAlCommit,
                         ::testing::Values("ALTER TABLE PROVA ALTER B SET NOT NULL",
                                           "ALTER TABLE PROVA ADD CONSTRAINT UNQ1_PROVA UNIQUE (A)"),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the SQL text itself cannot serve. The name follows the
                           // position: a statement added to the list needs a name here too, or it
                           // would share "Unico".
                           return info.index == 0 ? std::string("NotNull")
                                                  : std::string("Unico");
                         });

// Inside a transaction opened by the caller the helper must not commit. The rollback then takes
// the row with 5 away and 2 rows remain; had the helper committed, there would be 3.
TEST_F(EseguiContabileTest, DentroLaTransazioneDelChiamanteNonCommitta) {
  ASSERT_TRUE(db.transaction());
  EseguiContabile(db, "INSERT INTO PROVA (A) VALUES (?)", {5});
  ASSERT_TRUE(db.rollback());
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM PROVA") && q.next());
  EXPECT_EQ(q.value(0).toInt(), 2);
}

}  // namespace
