// The end of a process asked by a signal. Each case runs in a child process of its own (a death
// test re-running this program), since a signal noted stays noted for the whole process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>

#include "platform/ArrestoSuSegnale.h"
#include "tests/support/TestSupport.h"

namespace orv {
namespace {

class ArrestoSuSegnaleTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ArrestoSuSegnaleTest, IlPrimoSegnaleSiAnnotaIlSecondoTerminaSubito) {
  EXPECT_EXIT(
      {
        ArrestoSuSegnale arresto(QStringLiteral("prova"), 60000);
        int annunciato = 0;
        QObject::connect(&arresto, &ArrestoSuSegnale::arrestoRichiesto,
                         [&annunciato](int s) { annunciato = s; });
        std::raise(SIGHUP);
        if (!ArrestoSuSegnale::Richiesto() || ArrestoSuSegnale::Segnale() != SIGHUP ||
            ArrestoSuSegnale::CodiceUscita() != 128 + SIGHUP)
          std::_Exit(3);
        // The loop hears it as an event.
        if (!QTest::qWaitFor([&] { return annunciato == SIGHUP; }, 2000)) std::_Exit(4);
        std::raise(SIGTERM);
        std::_Exit(5);
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
}

TEST_F(ArrestoSuSegnaleTest, UnProcessoCheNonFinisceVieneChiusoDallaGuardia) {
  EXPECT_EXIT(
      {
        ArrestoSuSegnale arresto(QStringLiteral("prova"), 300);
        std::raise(SIGINT);
        QThread::sleep(20);
        std::_Exit(5);
      },
      ::testing::ExitedWithCode(128 + SIGINT),
      "prova: chiusura forzata, il programma non è terminato in tempo dopo il segnale \\(SIGINT\\)");
}

// The Firebird client would close every attachment on SIGTERM: they stay usable, so the program
// can end its work and close them itself.
TEST_F(ArrestoSuSegnaleTest, LeConnessioniFirebirdRestanoAperte) {
  EXPECT_EXIT(
      {
        ArrestoSuSegnale arresto(QStringLiteral("prova"), 60000);
        QTemporaryDir dir;
        QSqlDatabase db = test::apriDatabase(test::creaDatabaseVuoto(dir.path()), "segnale");
        std::raise(SIGTERM);
        QThread::msleep(500);
        QSqlQuery q(db);
        const bool viva = q.exec("SELECT 1 FROM RDB$DATABASE") && q.next();
        // _Exit skips every destructor: the child's folder goes by hand.
        q.finish();
        db.close();
        dir.remove();
        std::_Exit(viva && ArrestoSuSegnale::Richiesto() ? 0 : 6);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace orv
