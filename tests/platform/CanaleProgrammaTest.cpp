/*
 * Checks how programs on one machine find and message each other. A receiver listens under a name,
 * and a sender passes a type and bytes to that name and waits for the acknowledgement. A separate
 * named lock lets one copy of a program run and lets others ask whether it is running without
 * taking it. The socket's folder must be closed to other users.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include "platform/CanaleProgramma.h"

namespace {

using orv::CanaleProgramma;

TEST(CanaleProgramma, ConsegnaTipoEDatiEAttende) {
  CanaleProgramma ricevente;
  ASSERT_TRUE(ricevente.ascolta("TFTestRicevente"));
  QSignalSpy spy(&ricevente, &CanaleProgramma::messaggioRicevuto);

  // The sender blocks until acknowledged, so it runs on another thread here.
  bool inviato = false;
  QThread* t = QThread::create([&] {
    inviato = CanaleProgramma::invia("TFTestRicevente", 7, "000000000000000017+01/02/2024");
  });
  // The receiver lives on this thread and needs its events processed to answer; a bare wait() here
  // would leave the sender without its acknowledgement.
  t->start();
  while (!t->isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  t->wait();
  delete t;
  EXPECT_TRUE(inviato);
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toUInt(), 7u);
  EXPECT_EQ(spy.at(0).at(1).toByteArray(), "000000000000000017+01/02/2024");
}

TEST(CanaleProgramma, NessunRiceventeNessunaConsegna) {
  // With nobody listening under the name, sending reports false, and so does the attempt to
  // activate an earlier instance.
  EXPECT_FALSE(CanaleProgramma::invia("TFNessunoAscolta", 1, "x", 300));
  EXPECT_FALSE(orv::AttivaIstanzaPrecedente("TFNessunoAscolta"));
}

TEST(IstanzaUnica, SecondaCopiaRifiutata) {
  orv::IstanzaUnica prima("ORV_TEST_ISTANZA");
  // prima stays in scope and keeps the lock, so a second object of the same name is refused even
  // within one process.
  ASSERT_TRUE(prima.acquisisci());
  orv::IstanzaUnica seconda("ORV_TEST_ISTANZA");
  EXPECT_FALSE(seconda.acquisisci());
}

// A window asking whether the importer runs must never hold the importer's lock, or an importer
// starting at that moment refuses to run.
TEST(IstanzaUnica, LaDomandaNonPrendeIlBlocco) {
  orv::IstanzaUnica sonda("ORV_TEST_SONDA");
  EXPECT_FALSE(sonda.inUso());
  orv::IstanzaUnica programma("ORV_TEST_SONDA");
  ASSERT_TRUE(programma.acquisisci());
  // The probe was made before the lock was taken and still sees it, so inUso looks at the present
  // state on each call.
  EXPECT_TRUE(sonda.inUso());
  EXPECT_TRUE(orv::IstanzaUnica("ORV_TEST_SONDA").inUso());
}

}  // namespace

namespace {

TEST(CanaleProgramma, SocketInUnaCartellaSoloNostra) {
  const QString nome = CanaleProgramma::nomeSocket("TFProva");
  const QFileInfo cartella(QFileInfo(nome).absolutePath());
  EXPECT_TRUE(cartella.isDir());
  // Masks the group and other bits, which must all be off; the owner's bits are not checked.
  EXPECT_EQ(cartella.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther |
                                       QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup),
            QFile::Permissions());
}

}  // namespace
