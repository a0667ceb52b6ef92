#include "platform/ArrestoSuSegnale.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "platform/FbClient.h"

namespace orv {
namespace {

// What the handler may touch: plain values and two pipes made before it is installed.
volatile sig_atomic_t gSegnale = 0;
int gAvviso[2] = {-1, -1};     // read by the loop's notifier
int gGuardia[2] = {-1, -1};    // read by the watchdog thread
std::atomic<int> gAttesaMs{4500};
std::atomic<int> gRinvii{0};
// The watchdog's message, written once before the handler is installed.
char gMessaggio[256] = "";
std::size_t gLunghezzaMessaggio = 0;

constexpr int kSegnali[] = {SIGTERM, SIGINT, SIGHUP};

const char* nomeSegnale(int s) {
  switch (s) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "?";
  }
}

void scriviTutto(int fd, const char* testo, std::size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, testo, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    testo += w;
    n -= std::size_t(w);
  }
}

void gestore(int s) {
  const int erroreSalvato = errno;
  if (gSegnale != 0) {
    // The second signal: whoever sends it wants the process gone now.
    _exit(128 + s);
  }
  gSegnale = s;
  const char c = char(s);
  scriviTutto(gAvviso[1], &c, 1);
  scriviTutto(gGuardia[1], &c, 1);
  errno = erroreSalvato;
}

// Waits for the first signal, then gives the program its time to end by itself.
void guardia() {
  char c = 0;
  for (;;) {
    const ssize_t r = read(gGuardia[0], &c, 1);
    if (r == 1) break;
    if (r < 0 && errno == EINTR) continue;
    return;
  }
  // The whole time again once the last postponement ends: the program then tells its outcome.
  int resto = gAttesaMs.load();
  while (resto > 0) {
    pollfd nessuno{};
    nessuno.fd = -1;
    const int passo = resto > 100 ? 100 : resto;
    poll(&nessuno, 1, passo);
    resto = gRinvii.load() > 0 ? gAttesaMs.load() : resto - passo;
  }
  const int s = gSegnale;
  char riga[64];
  const int n = snprintf(riga, sizeof riga, " (%s)\n", nomeSegnale(s));
  scriviTutto(STDERR_FILENO, gMessaggio, gLunghezzaMessaggio);
  if (n > 0) scriviTutto(STDERR_FILENO, riga, std::size_t(n));
  _exit(128 + s);
}

bool tubo(int (&fd)[2]) {
  if (pipe2(fd, O_CLOEXEC) != 0) return false;
  // The handler never waits on a full pipe.
  fcntl(fd[1], F_SETFL, fcntl(fd[1], F_GETFL) | O_NONBLOCK);
  return true;
}

void installa(const QString& programma) {
  const QByteArray testo = (programma + QStringLiteral(": chiusura forzata, il programma non è "
                                                       "terminato in tempo dopo il segnale"))
                               .toUtf8()
                               .left(int(sizeof gMessaggio) - 1);
  std::memcpy(gMessaggio, testo.constData(), std::size_t(testo.size()));
  gLunghezzaMessaggio = std::size_t(testo.size());
  if (!tubo(gAvviso) || !tubo(gGuardia)) return;
  fcntl(gAvviso[0], F_SETFL, fcntl(gAvviso[0], F_GETFL) | O_NONBLOCK);
  std::thread(guardia).detach();
  // Before the handler: the client library's own one, installed at its first attachment,
  // calls ours too, and must not close the attachments itself.
  FbClient::lasciaSegnaliAlProgramma();
  struct sigaction sa {};
  sa.sa_handler = gestore;
  sigemptyset(&sa.sa_mask);
  for (int s : kSegnali) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = SA_RESTART;
  for (int s : kSegnali) sigaction(s, &sa, nullptr);
}

}  // namespace

ArrestoSuSegnale::ArrestoSuSegnale(QString programma, int attesaMassimaMs, QObject* parent)
    : QObject(parent) {
  static std::once_flag una;
  gAttesaMs = attesaMassimaMs;
  std::call_once(una, installa, programma);
  if (gAvviso[0] < 0) return;
  notifica_ = std::make_unique<QSocketNotifier>(gAvviso[0], QSocketNotifier::Read);
  connect(notifica_.get(), &QSocketNotifier::activated, this, &ArrestoSuSegnale::leggi);
  // A signal that came before this instance is told all the same, once the loop runs.
  if (Richiesto()) QMetaObject::invokeMethod(this, &ArrestoSuSegnale::leggi, Qt::QueuedConnection);
}

ArrestoSuSegnale::~ArrestoSuSegnale() = default;

void ArrestoSuSegnale::leggi() {
  char c[16];
  while (read(gAvviso[0], c, sizeof c) > 0) {
  }
  if (annunciato_ || !Richiesto()) return;
  annunciato_ = true;
  emit arrestoRichiesto(Segnale());
}

bool ArrestoSuSegnale::Richiesto() { return gSegnale != 0; }

int ArrestoSuSegnale::Segnale() { return gSegnale; }

int ArrestoSuSegnale::CodiceUscita() { return Richiesto() ? 128 + Segnale() : 0; }

int ArrestoSuSegnale::CodiceFine(int codice) { return Richiesto() ? CodiceUscita() : codice; }

QString ArrestoSuSegnale::Descrizione() {
  return QStringLiteral("interrotto dal segnale %1").arg(QString::fromLatin1(nomeSegnale(Segnale())));
}

ArrestoSuSegnale::Rinvio::Rinvio() { ++gRinvii; }

ArrestoSuSegnale::Rinvio::~Rinvio() { --gRinvii; }

}  // namespace orv
