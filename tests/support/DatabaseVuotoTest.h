#pragma once
// Base fixture of the database tests: a fresh embedded database per test, in its own folder
// and under its own connection name, closed and removed afterwards.
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUuid>
#include <utility>

#include "tests/support/TestSupport.h"

namespace orv::test {

class DatabaseVuotoTest : public ::testing::Test {
 protected:
  // The database file's name, for tests whose code looks for a given one.
  explicit DatabaseVuotoTest(QString file = QStringLiteral("TEST.FDB")) : file_(std::move(file)) {}
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    nome_ = "test_" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    db_ = apriDatabase(creaDatabaseVuoto(dir_.path(), file_), nome_);
    ASSERT_TRUE(db_.isOpen());
  }
  void TearDown() override {
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(nome_);
  }
  QString file_;
  QTemporaryDir dir_;
  QString nome_;
  QSqlDatabase db_;
};

}  // namespace orv::test
