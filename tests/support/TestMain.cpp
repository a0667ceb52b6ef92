// Every test program starts here: widgets on the offscreen platform unless a display is asked
// for, and one embedded Firebird configuration for the whole run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "platform/FbClient.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("OrvilantTest");
  QStandardPaths::setTestModeEnabled(true);  // per-user files go to a test location
  // A test that runs this program again as its child (a death test, a second copy killed on
  // purpose) takes the parent's engine folder: a child that dies leaves nothing behind.
  const QString ereditata = qEnvironmentVariable("ORV_TEST_MOTORE");
  std::optional<QTemporaryDir> propria;
  if (ereditata.isEmpty() || !QFileInfo(ereditata).isDir()) propria.emplace();
  const QString motore = propria ? propria->path() : ereditata;
  if (propria) qputenv("ORV_TEST_MOTORE", QFile::encodeName(motore));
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
