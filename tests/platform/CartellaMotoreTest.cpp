// The engine folder each test program makes for its run: gone when the program ends, by the
// return from main or by exit(); kept and named when a test failed. The programs are this one
// run again on a hidden test, in a temporary folder of the test's own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>

#include "tests/support/TestSupport.h"

namespace {

// --- the children ------------------------------------------------------------------------------

TEST(CartellaMotoreFiglio, DISABLED_Riesce) { SUCCEED(); }
TEST(CartellaMotoreFiglio, DISABLED_Fallisce) { ADD_FAILURE() << "voluto"; }
TEST(CartellaMotoreFiglio, DISABLED_EsceConExit) { std::exit(0); }

// --- the test ----------------------------------------------------------------------------------

TEST(CartellaMotore, ToltaAllaFineTenutaSeUnTestFallisce) {
  struct Caso {
    const char* figlio;
    bool tenuta;
  };
  for (const Caso& c : {Caso{"DISABLED_Riesce", false}, Caso{"DISABLED_EsceConExit", false},
                        Caso{"DISABLED_Fallisce", true}}) {
    QTemporaryDir tmp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* v : {"ORV_TEST_MOTORE", "FIREBIRD_LOCK", "FIREBIRD"}) env.remove(v);
    env.insert("TMPDIR", tmp.path());
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_also_run_disabled_tests",
             QStringLiteral("--gtest_filter=CartellaMotoreFiglio.") + c.figlio});
    const orv::test::FineProcesso f = orv::test::attendiFine(p, 60000);
    ASSERT_GE(f.codice, 0) << c.figlio;
    const QStringList rimaste =
        QDir(tmp.path()).entryList({"OrvilantTest-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    if (!c.tenuta) {
      EXPECT_TRUE(rimaste.isEmpty()) << c.figlio << ": " << rimaste.join(' ').toStdString();
      continue;
    }
    ASSERT_EQ(rimaste.size(), 1) << c.figlio;
    const QString cartella = QDir(tmp.path()).filePath(rimaste[0]);
    EXPECT_TRUE(QFile::exists(QDir(cartella).filePath("firebird.conf"))) << c.figlio;
    EXPECT_TRUE(f.uscita.contains(cartella)) << f.uscita.toStdString();
  }
}

}  // namespace
