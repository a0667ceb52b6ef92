// A server that stops under an open connection, and one that accepts the connection but never
// answers: the first is noticed by the idle check with the engine's reason, the second ends the
// opening within the destination's waiting time.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>

#include "platform/ConnessioneFb.h"
#include "platform/SorveglianzaConnessione.h"
#include "tests/support/ServerFirebird.h"

namespace orv {
namespace {

class ServerPerso : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::ServerFirebird::installato()) GTEST_SKIP() << "/usr/sbin/firebird missing";
    QString errore;
    ASSERT_TRUE(server.avvia(&errore)) << errore.toStdString();
  }
  void TearDown() override {
    if (QSqlDatabase::contains(nome)) {
      QSqlDatabase::database(nome, false).close();
      QSqlDatabase::removeDatabase(nome);
    }
  }

  test::ServerFirebird server;
  const QString nome = "perso_" + QUuid::createUuid().toString(QUuid::Id128);
};

TEST_F(ServerPerso, IlControlloNotaIlServerFermatoConIlMotivo) {
  DestinazioneDb d = server.destinazione("PERSO.FDB");
  d.creaDatabase = true;
  {
    QSqlDatabase c = test::apriDestinazione(d, nome);
    ASSERT_TRUE(c.isOpen());
  }
  SorveglianzaConnessione sorveglianza({nome, QStringLiteral("mai_aperta")}, 60000);
  QSignalSpy persa(&sorveglianza, &SorveglianzaConnessione::connessionePersa);
  EXPECT_TRUE(sorveglianza.controlla());
  EXPECT_EQ(persa.count(), 0);

  server.ferma();
  EXPECT_FALSE(sorveglianza.controlla());
  ASSERT_EQ(persa.count(), 1);
  const QString motivo = persa.at(0).at(0).toString();
  EXPECT_FALSE(motivo.isEmpty());
  EXPECT_EQ(MessaggioConnessionePersa(motivo),
            QString::fromUtf8("Connessione con il database interrotta.\r") + motivo);
}

TEST_F(ServerPerso, UnServerCheNonRispondeFinisceEntroLAttesa) {
  // Takes the connection, never says a word.
  QTcpServer muto;
  ASSERT_TRUE(muto.listen(QHostAddress::LocalHost, 0));
  DestinazioneDb d = server.destinazione("MUTO.FDB");
  d.porta = muto.serverPort();
  d.attesaConnessioneS = 2;
  QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), nome);
  QElapsedTimer tempo;
  tempo.start();
  const FbEsito e = ApriConnessione(c, d);
  EXPECT_FALSE(e.ok);
  EXPECT_LT(tempo.elapsed(), 6000);
  EXPECT_EQ(e.tipo, FbEsito::Tipo::Rete) << e.messaggio.toStdString();
  EXPECT_FALSE(e.messaggio.isEmpty());
}

TEST(AttesaConnessione, SiLeggeDaiParametri) {
  ParametriDb p({"Protocol=TCPIP", "Server=127.0.0.1/3050", "AttesaConnessione=4"});
  EXPECT_EQ(DestinazioneDa(p).attesaConnessioneS, 4);
  p.imposta(chiavidb::AttesaConnessione, "zero");
  EXPECT_EQ(DestinazioneDa(p).attesaConnessioneS, AttesaConnessionePredefinita);
}

}  // namespace
}  // namespace orv
