// A server that stops under an open connection, and one that accepts the connection but never
// answers: the first is noticed by the idle check with the engine's reason, and at once by the
// next statement that fails on it; the second ends the opening within the destination's
// waiting time.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <signal.h>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>

#include "platform/ConnessioneFb.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/QueryDataSet.h"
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

// A server stopped by SIGSTOP takes the check and never answers: the idle check waits apart
// from the loop, which goes on handling its events, and tells the loss after its waiting time.
TEST_F(ServerPerso, UnServerFermoNonBloccaIlControllo) {
  DestinazioneDb d = server.destinazione("FERMO.FDB");
  d.creaDatabase = true;
  {
    QSqlDatabase c = test::apriDestinazione(d, nome);
    ASSERT_TRUE(c.isOpen());
  }
  SorveglianzaConnessione sorveglianza({nome}, 1000);
  ASSERT_EQ(sorveglianza.attesaRispostaMs(), 5000);
  QSignalSpy persa(&sorveglianza, &SorveglianzaConnessione::connessionePersa);
  // The loop's pulse: the longest gap between two ticks of a 50 ms timer.
  QElapsedTimer battito;
  qint64 pausaMassima = 0;
  QTimer polso;
  polso.setInterval(50);
  QObject::connect(&polso, &QTimer::timeout, [&] {
    pausaMassima = std::max(pausaMassima, battito.restart());
  });
  ASSERT_EQ(::kill(pid_t(server.pid()), SIGSTOP), 0);
  QElapsedTimer tempo;
  tempo.start();
  battito.start();
  polso.start();
  sorveglianza.avvia();
  const bool detto = QTest::qWaitFor([&] { return persa.count() > 0; }, 20000);
  const qint64 dopo = tempo.elapsed();
  polso.stop();
  ::kill(pid_t(server.pid()), SIGCONT);
  ASSERT_TRUE(detto);
  EXPECT_LT(dopo, 1000 + 5000 + 2000);
  EXPECT_LT(pausaMassima, 1000);
  EXPECT_EQ(persa.at(0).at(0).toString(),
            "Il server del database non ha risposto entro 5 secondi.");
}

// The statement layers a data module uses; each runs on the connection once its server is gone.
struct Istruzione {
  const char* nome;
  std::function<bool(const QSqlDatabase&)> esegui;
};

class ErroreSuServerPerso : public ServerPerso, public ::testing::WithParamInterface<Istruzione> {};

TEST_P(ErroreSuServerPerso, LaPrimaIstruzioneFallitaLoDiceSubito) {
  DestinazioneDb d = server.destinazione("ISTRUZIONE.FDB");
  d.creaDatabase = true;
  QSqlDatabase c = test::apriDestinazione(d, nome);
  ASSERT_TRUE(c.isOpen());
  ASSERT_TRUE(EseguiControllato(c, "CREATE TABLE T (X INTEGER)"));
  // The idle check never comes within the test: only the failed statement can tell.
  SorveglianzaConnessione sorveglianza({nome}, 3600 * 1000);
  QSignalSpy persa(&sorveglianza, &SorveglianzaConnessione::connessionePersa);

  // A statement the engine refuses is no lost connection.
  EXPECT_FALSE(EseguiControllato(c, "UPDATE TABELLA_CHE_NON_CE SET X = 1"));
  QSqlQuery rifiutata(c);
  EXPECT_FALSE(ApriControllato(rifiutata, "SELECT NIENTE FROM RDB$DATABASE"));
  EXPECT_EQ(persa.count(), 0);

  server.ferma();
  EXPECT_FALSE(GetParam().esegui(c));
  ASSERT_EQ(persa.count(), 1);
  EXPECT_FALSE(persa.at(0).at(0).toString().isEmpty());
  // Told once, however many statements fail after it.
  EXPECT_FALSE(GetParam().esegui(c));
  EXPECT_EQ(persa.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    , ErroreSuServerPerso,
    ::testing::Values(
        Istruzione{"Esegui",
                   [](const QSqlDatabase& db) {
                     return EseguiControllato(db, "UPDATE T SET X = 1");
                   }},
        Istruzione{"EseguiConValori",
                   [](const QSqlDatabase& db) {
                     return EseguiControllato(db, "INSERT INTO T (X) VALUES (?)", {2});
                   }},
        Istruzione{"PrimoValore",
                   [](const QSqlDatabase& db) {
                     QVariant v;
                     return PrimoValore(db, "SELECT COUNT(*) FROM T", {}, &v);
                   }},
        Istruzione{"QueryDataSet",
                   [](const QSqlDatabase& db) {
                     QueryDataSet q(db);
                     q.SetSQL("SELECT X FROM T");
                     return q.Open();
                   }}),
    [](const auto& info) { return info.param.nome; });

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

// A tool whose server takes the connection and never answers gives up within the suite's
// waiting time, with the engine's reason (the client's own limit was 180 s).
TEST(AttesaConnessione, UnoStrumentoSuUnaPortaMutaRinunciaEntroSediciSecondi) {
  QTcpServer muto;
  ASSERT_TRUE(muto.listen(QHostAddress::LocalHost, 0));
  QTemporaryDir dir;
  // The tool looks for the file before it connects.
  const QString file = dir.filePath("MUTO.FDB");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QProcess p;
  p.start(QStringLiteral(ORV_BIN_DIR "/orv_documento"),
          {"--server", "127.0.0.1/" + QString::number(muto.serverPort()), file, "righe", "{}"});
  ASSERT_TRUE(p.waitForStarted(10000));
  QElapsedTimer tempo;
  tempo.start();
  const bool finito = p.waitForFinished(30000);
  const qint64 durata = tempo.elapsed();
  if (!finito) p.kill();
  ASSERT_TRUE(finito);
  EXPECT_LT(durata, 16000);
  EXPECT_EQ(p.exitCode(), 1);
  const QString errori = QString::fromUtf8(p.readAllStandardError());
  EXPECT_TRUE(errori.contains("Database non aperto: ")) << errori.toStdString();
  EXPECT_TRUE(errori.contains("connection rejected", Qt::CaseInsensitive) ||
              errori.contains("network", Qt::CaseInsensitive))
      << errori.toStdString();
}

TEST(AttesaConnessione, SiLeggeDaiParametri) {
  ParametriDb p({"Protocol=TCPIP", "Server=127.0.0.1/3050", "AttesaConnessione=4"});
  EXPECT_EQ(DestinazioneDa(p).attesaConnessioneS, 4);
  p.imposta(chiavidb::AttesaConnessione, "zero");
  EXPECT_EQ(DestinazioneDa(p).attesaConnessioneS, AttesaConnessionePredefinita);
}

}  // namespace
}  // namespace orv
