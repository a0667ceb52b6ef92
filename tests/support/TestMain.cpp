// Every test program starts here: widgets on the offscreen platform unless a display is asked
// for, and one embedded Firebird configuration for the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <cstdio>

#include "platform/FbClient.h"
#include "tests/support/CartellaMotore.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("OrvilantTest");
  QStandardPaths::setTestModeEnabled(true);  // per-user files go to a test location
  const QString motore = orv::test::CartellaMotoreDelProcesso();
  if (motore.isEmpty()) {
    std::fprintf(stderr, "cannot make the engine folder\n");
    return 2;
  }
  // Lock tables of our own: a program left running on this machine must not hold up the tests
  // (the children a test starts inherit the same folder).
  if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK")) qputenv("FIREBIRD_LOCK", QFile::encodeName(motore + "/lock"));
  if (orv::preparaFirebirdEmbedded(motore).isEmpty()) {
    std::fprintf(stderr, "cannot prepare the embedded Firebird configuration\n");
    return 2;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
