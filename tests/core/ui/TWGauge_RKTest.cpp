/*
 * Follows the progress window through its life: CreaGauge shows it, AvanzaGauge moves it one step,
 * ChiudiGauge ends it, and DoDownload fetches a file while moving a bar. Closed windows are freed
 * later, so tests that check for this hold a QPointer and call eseguiEliminazioni before expecting
 * null. The download tests replace the connection check with a lambda, so the outcome does not
 * hang on the machine's network, and successful transfers come from ServerProva.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "core/ui/TWGauge_RK.h"

namespace {

using namespace orv;

// Deletions asked by closing windows run only back in the event loop.
void eseguiEliminazioni() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

struct CasoMassimo {
  int massimo;
  int atteso;
};

void PrintTo(const CasoMassimo& c, std::ostream* os) { *os << "massimo " << c.massimo; }

class Massimo : public ::testing::TestWithParam<CasoMassimo> {};

TEST_P(Massimo, LaBarraHaAlmenoUnPasso) {
  QPointer<TWGauge_RK> g = CreaGauge(nullptr, GetParam().massimo, false, "Ricalcolo prezzi");
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->isVisible());
  EXPECT_FALSE(g->isModal());
  EXPECT_EQ(g->windowTitle(), "Ricalcolo prezzi");
  EXPECT_EQ(g->Gauge1()->maximum(), GetParam().atteso);
  EXPECT_EQ(g->Gauge1()->value(), 0);
  EXPECT_FALSE(g->BAnnulla()->isVisible());
  ChiudiGauge(g);
  eseguiEliminazioni();
  EXPECT_FALSE(g);
}

// Zero and -5 are both raised to 1, while 1 and 250 pass unchanged. A bar with range 0 to 0 would
// show Qt's busy animation instead of progress.
INSTANTIATE_TEST_SUITE_P(Gauge, Massimo,
                         ::testing::Values(CasoMassimo{0, 1}, CasoMassimo{-5, 1},
                                           CasoMassimo{1, 1}, CasoMassimo{250, 250}));

TEST(Gauge, FinestraCreataDirettamente) {
  TWGauge_RK g;
  EXPECT_EQ(g.windowTitle(), "Calcoli in corso...");
  EXPECT_EQ(g.width(), 312);
  // Built without CreaGauge the bar keeps a maximum of 0; the raise to 1 comes with CreaGauge.
  EXPECT_EQ(g.Gauge1()->maximum(), 0);
  EXPECT_TRUE(g.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(g.windowFlags().testFlag(Qt::WindowCloseButtonHint));
  EXPECT_EQ(g.BAnnulla()->text(), "ANNULLA");
  EXPECT_FALSE(g.AnnullaVisible());
  EXPECT_FALSE(g.Annullato());
  EXPECT_EQ(g.PB(), nullptr);
}

TEST(Gauge, PiuPassiDelMassimoLascianoLaBarraPiena) {
  QPointer<TWGauge_RK> g = CreaGauge(nullptr, 3, false, "x");
  for (int i = 0; i < 5; ++i) AvanzaGauge(g);
  EXPECT_EQ(g->Gauge1()->value(), 3);
  ChiudiGauge(g);
}

TEST(Gauge, AnnullaFermaIlChiamanteAlPassoSuccessivo) {
  QPointer<TWGauge_RK> g = CreaGauge(nullptr, 100, true, "Importazione");
  ASSERT_TRUE(g->BAnnulla()->isVisible());
  int passi = 0;
  for (int i = 0; i < 100; ++i) {
    // At step 10 the user presses the button; the press is delivered inside the next step.
    if (i == 10)
      QTimer::singleShot(0, g, [g] { QTest::mouseClick(g->BAnnulla(), Qt::LeftButton); });
    // This call has to process events, or the queued click would never arrive and the loop would
    // run all 100 steps.
    AvanzaGauge(g);
    ++passi;
    if (g->Annullato()) break;
  }
  // Ten steps pass before the click is queued, and the eleventh delivers it yet still counts, so
  // passi and the bar both stand at 11 when the loop stops.
  EXPECT_EQ(passi, 11);
  EXPECT_TRUE(g->Annullato());
  EXPECT_EQ(g->Gauge1()->property("Tag").toInt(), 1);
  EXPECT_EQ(g->Gauge1()->value(), 11);
  ChiudiGauge(g);
}

TEST(Gauge, ChiusuraRiempieLaBarraELaFinestraGiaChiusaNonDisturba) {
  QPointer<TWGauge_RK> g = CreaGauge(nullptr, 10, false, "x");
  AvanzaGauge(g);
  QProgressBar* barra = g->Gauge1();
  g->close();  // closed by the user, not by the caller
  // Read before eseguiEliminazioni, while the closed window and its bar still exist. One step of
  // 10 was made, so the 10 expected below comes from closing.
  const int valoreAllaChiusura = barra->value();
  eseguiEliminazioni();
  EXPECT_EQ(valoreAllaChiusura, 10);
  EXPECT_FALSE(g);
  // The caller goes on as if nothing happened.
  AvanzaGauge(g);
  // g is null by now, so this call, like the AvanzaGauge before it, must accept a null window.
  ChiudiGauge(g);
}

TEST(Gauge, AppartieneAlProprietario) {
  QWidget proprietario;
  proprietario.show();
  QPointer<TWGauge_RK> g = CreaGauge(&proprietario, 2, false, "x");
  EXPECT_EQ(g->parentWidget(), &proprietario);
  ChiudiGauge(g);
  eseguiEliminazioni();
  // The owner is still alive here, so it is the closing that freed the window, not the parent's
  // destructor.
  EXPECT_FALSE(g);
}

// A tiny HTTP server on 127.0.0.1 in its own thread: the download blocks the test's thread.
class ServerProva : public QThread {
 public:
  explicit ServerProva(QByteArray corpo) : corpo_(std::move(corpo)) {
    // corpo_ is set before the thread starts, because run() reads it. The constructor then waits
    // for the port, so indirizzo() can be used at once.
    start();
    while (porta_ == 0) QThread::msleep(1);
  }
  ~ServerProva() override {
    // The flag goes up before wait(), or run() would never leave its loop; Qt does not allow a
    // running QThread to be destroyed.
    fine_ = true;
    wait();
  }
  QString indirizzo(const QString& percorso) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(porta_.load()).arg(percorso);
  }

 protected:
  void run() override {
    QTcpServer server;
    // Port 0 lets the system pick a free one, which serverPort() then reports.
    server.listen(QHostAddress::LocalHost, 0);
    porta_ = server.serverPort();
    while (!fine_) {
      // The short timeout brings the loop back to check fine_ about every 20 ms while no client
      // connects.
      if (!server.waitForNewConnection(20)) continue;
      QTcpSocket* c = server.nextPendingConnection();
      QByteArray richiesta;
      while (!richiesta.contains("\r\n\r\n") && c->waitForReadyRead(2000)) richiesta += c->readAll();
      const bool trovato = richiesta.startsWith("GET /file.bin ");
      QByteArray risposta =
          trovato ? "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(corpo_.size()) +
                        "\r\nConnection: close\r\n\r\n" + corpo_
                  : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                               "Connection: close\r\n\r\n");
      c->write(risposta);
      c->waitForBytesWritten(5000);
      c->disconnectFromHost();
      // The socket may already be closed at this point, and Qt warns when asked to wait on an
      // unconnected one.
      if (c->state() != QAbstractSocket::UnconnectedState) c->waitForDisconnected(2000);
      delete c;
    }
  }

 private:
  QByteArray corpo_;
  // Both values cross threads, hence the atomics: the server thread writes the port, the test's
  // thread raises fine_.
  std::atomic<quint16> porta_{0};
  std::atomic<bool> fine_{false};
};

QByteArray leggi(const QString& p) {
  QFile f(p);
  // The marker tells a missing file from an empty one.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<assente>");
}

TEST(GaugeDownload, SenzaConnessioneFalsoSubitoETitoloInvariato) {
  QTemporaryDir dir;
  TWGauge_RK g;
  g.setWindowTitle("Prima");
  g.setVerificaConnessione([] { return false; });
  EXPECT_FALSE(g.DoDownload("http://127.0.0.1:1/file.bin", dir.filePath("f.bin"), "Scarico"));
  EXPECT_EQ(g.windowTitle(), "Prima");
  EXPECT_FALSE(QFile::exists(dir.filePath("f.bin")));
}

TEST(GaugeDownload, ScaricaTuttoEMostraLaDimensione) {
  // Keeps a proxy set in the environment from taking requests meant for the local server.
  qputenv("no_proxy", "127.0.0.1,localhost");
  const QByteArray corpo(300000, 'x');
  ServerProva server(corpo);
  QTemporaryDir dir;
  TWGauge_RK g;
  g.setVerificaConnessione([] { return true; });
  g.setAnnullaVisible(true);
  g.show();
  EXPECT_TRUE(g.DoDownload(server.indirizzo("/file.bin"), dir.filePath("f.bin"), "Listino"));
  EXPECT_EQ(leggi(dir.filePath("f.bin")), corpo);
  EXPECT_EQ(g.windowTitle(), "Listino");
  // The button was made visible before the call, so the download itself must have hidden it.
  EXPECT_FALSE(g.BAnnulla()->isVisible());
  EXPECT_EQ(g.Gauge1()->maximum(), corpo.size());
  EXPECT_EQ(g.Gauge1()->value(), corpo.size());

  // With PB set, the progress goes there and Gauge1 stays as it was.
  QProgressBar altra;
  g.setPB(&altra);
  // The first download left this maximum at 300000; back at 0, it shows whether the second one
  // touches Gauge1.
  g.Gauge1()->setRange(0, 0);
  EXPECT_TRUE(g.DoDownload(server.indirizzo("/file.bin"), dir.filePath("g.bin"), "Listino"));
  EXPECT_EQ(altra.maximum(), corpo.size());
  EXPECT_EQ(g.Gauge1()->maximum(), 0);
}

TEST(GaugeDownload, ErroreDelServerLasciaIlFileDiPrima) {
  qputenv("no_proxy", "127.0.0.1,localhost");
  ServerProva server("dati");
  QTemporaryDir dir;
  const QString destinazione = dir.filePath("f.bin");
  {
    QFile f(destinazione);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("vecchio");
  }
  TWGauge_RK g;
  g.setVerificaConnessione([] { return true; });
  // The server answers 404 to this path, and the failed download must not truncate or replace the
  // existing file.
  EXPECT_FALSE(g.DoDownload(server.indirizzo("/manca.bin"), destinazione, "Listino"));
  EXPECT_EQ(leggi(destinazione), "vecchio");
}

}  // namespace
