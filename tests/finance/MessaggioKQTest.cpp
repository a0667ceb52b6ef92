// The registration message to the accounting program: its bytes, its delivery to a real
// listener under the accounting window's class, and the accounting side reading it back.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include "accounting/core/MessaggioRegistrazione.h"
#include "core/datamodule/TDM_RK.h"
#include "platform/CanaleProgramma.h"

namespace {

using orv::CanaleProgramma;
using orv::TDM_RK;

// A runtime folder of the test's own, so that no accounting window of another test answers.
class MessaggioKQ : public ::testing::Test {
 protected:
  void SetUp() override {
    precedente_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", cartella_.path().toLocal8Bit());
  }
  void TearDown() override { qputenv("XDG_RUNTIME_DIR", precedente_); }

  // Sends from another thread (the sender waits for the acknowledgement) while this one
  // serves the listener.
  bool invia(qint64 nreg, const QDate& data) {
    bool inviato = false;
    std::unique_ptr<QThread> t(
        QThread::create([&] { inviato = TDM_RK::InviaMessaggio_KQ(nreg, data); }));
    t->start();
    while (!t->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    t->wait();
    return inviato;
  }

  QTemporaryDir cartella_;
  QByteArray precedente_;
};

TEST_F(MessaggioKQ, TestoDiVentinoveByte) {
  const QByteArray t = TDM_RK::TestoMessaggio_KQ(123, QDate(2024, 3, 15));
  EXPECT_EQ(t, QByteArray("000000000000000123" "15/03/2024", 28) + QByteArray(1, '\0'));
  EXPECT_EQ(t.size(), 29);
  EXPECT_TRUE(TDM_RK::TestoMessaggio_KQ(0, QDate(2024, 3, 15)).startsWith("000000000000000000"));
}

TEST_F(MessaggioKQ, ConsegnatoAllaFinestraContabileCheLoLegge) {
  CanaleProgramma ricevente;
  ASSERT_TRUE(ricevente.ascolta(orv::ClasseFinestraLudrafin));
  QSignalSpy spy(&ricevente, &CanaleProgramma::messaggioRicevuto);
  EXPECT_TRUE(invia(123, QDate(2024, 3, 15)));
  EXPECT_TRUE(invia(0, QDate(2024, 3, 15)));
  EXPECT_FALSE(invia(-1, QDate(2024, 3, 15)));
  ASSERT_EQ(spy.count(), 2);
  EXPECT_EQ(spy.at(0).at(0).toUInt(), CanaleProgramma::KindRegistrazione);
  const QByteArray dati = spy.at(0).at(1).toByteArray();
  EXPECT_EQ(dati, TDM_RK::TestoMessaggio_KQ(123, QDate(2024, 3, 15)));
  const auto letto = orv::contabilita::DecodificaMessaggioRegistrazione(dati);
  EXPECT_TRUE(letto.numeroValido);
  EXPECT_EQ(letto.NReg, 123);
  EXPECT_EQ(letto.Data, QDate(2024, 3, 15));
  EXPECT_EQ(spy.at(1).at(1).toByteArray().left(18), QByteArray(18, '0'));
}

TEST_F(MessaggioKQ, SenzaAscoltatoreNienteAccade) {
  EXPECT_FALSE(invia(123, QDate(2024, 3, 15)));
}

}  // namespace
