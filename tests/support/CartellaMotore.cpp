/*
 * The first call settles the folder for the whole process in a function-local static: it takes the
 * one named in ORV_TEST_MOTORE, or makes a temporary one and publishes it in that variable, which
 * child processes inherit.
 */
#include "tests/support/CartellaMotore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

namespace orv::test {
namespace {

class Motore {
 public:
  Motore() {
    const QString ereditata = qEnvironmentVariable("ORV_TEST_MOTORE");
    // A name that is set but is no folder falls through to a new one, which then replaces the
    // variable's value.
    if (!ereditata.isEmpty() && QFileInfo(ereditata).isDir()) {
      percorso_ = ereditata;
      return;
    }
    proprio_.emplace();
    if (!proprio_->isValid()) return;
    proprio_->setAutoRemove(false);  // the destructor decides
    percorso_ = proprio_->path();
    qputenv("ORV_TEST_MOTORE", QFile::encodeName(percorso_));
  }
  ~Motore() {
    // An inherited folder leaves proprio_ empty, so the removal is left to the process that made
    // it.
    if (!proprio_ || percorso_.isEmpty()) return;
    if (::testing::UnitTest::GetInstance()->Failed()) {
      std::fprintf(stderr, "Cartella del motore conservata, un test è fallito: %s\n",
                   qPrintable(percorso_));
      return;
    }
    QDir(percorso_).removeRecursively();
  }
  const QString& percorso() const { return percorso_; }

 private:
  std::optional<QTemporaryDir> proprio_;
  QString percorso_;
};

}  // namespace

QString CartellaMotoreDelProcesso() {
  // A static: it goes at exit() too, not only at the return from main.
  static const Motore motore;
  return motore.percorso();
}

}  // namespace orv::test
