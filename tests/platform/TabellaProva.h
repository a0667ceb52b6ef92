#pragma once
// Fixture of the statement and transaction tests: table PROVA with two committed rows, and what
// another attachment and the engine's monitoring tables see of the connection's work.
#include <QSqlQuery>
#include <QString>

#include "platform/IstruzioniFb.h"
#include "tests/support/DatabaseVuotoTest.h"
#include "tests/support/TestSupport.h"

namespace orv::test {

class TabellaProva : public DatabaseVuotoTest {
 protected:
  void SetUp() override {
    DatabaseVuotoTest::SetUp();
    ASSERT_TRUE(EseguiControllato(db_, "CREATE TABLE PROVA (A INTEGER NOT NULL PRIMARY KEY, "
                                       "B VARCHAR(20))"));
    ASSERT_TRUE(EseguiControllato(db_, "INSERT INTO PROVA VALUES (1, 'uno')"));
    ASSERT_TRUE(EseguiControllato(db_, "INSERT INTO PROVA VALUES (3, NULL)"));
  }
  // Rows of PROVA as another attachment sees them: only what was committed.
  int righeConfermate() {
    const QString nome = nome_ + "_altra";
    int n = -1;
    {
      QSqlDatabase altra = apriDatabase(db_.databaseName(), nome);
      QSqlQuery q(altra);
      if (q.exec("SELECT COUNT(*) FROM PROVA") && q.next()) n = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(nome);
    return n;
  }
  // Transactions of this attachment besides the one reading them (the caller's, when one is open).
  int transazioniAperte() {
    QSqlQuery q(db_);
    if (!q.exec("SELECT COUNT(*) FROM MON$TRANSACTIONS "
                "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION") ||
        !q.next())
      return -1;
    return q.value(0).toInt() - 1;
  }
};

}  // namespace orv::test
