#include "platform/CanaleProgramma.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QSysInfo>

#include <memory>
#include <cerrno>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

// Ours only when we own it and nobody else can enter it: another user's folder of the same name
// could otherwise stand in for our sockets and lock.
bool cartellaPrivata(const QString& c) {
  struct stat st {};
  if (lstat(QFile::encodeName(c).constData(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

QString cartellaRuntime() {
  // Without a session's runtime folder, one of our own in the temporary folder (asking Qt
  // would only print a warning and pick a similar place).
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QString c = QDir::temp().filePath(QStringLiteral("orv-%1").arg(getuid()));
    mkdir(QFile::encodeName(c).constData(), 0700);
    if (cartellaPrivata(c)) return c;
  }
  // Qt checks the owner and the mode of the runtime folder itself.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

constexpr int kIntestazione = 8;  // kind + length, big-endian

bool leggiEsattamente(QLocalSocket& s, QByteArray& out, qint64 n, int attesaMs) {
  while (s.bytesAvailable() < n)
    if (!s.waitForReadyRead(attesaMs)) return false;
  out = s.read(n);
  return out.size() == n;
}

}  // namespace

CanaleProgramma::CanaleProgramma(QObject* parent) : QObject(parent) {
  connect(&server_, &QLocalServer::newConnection, this, &CanaleProgramma::nuovaConnessione);
}

CanaleProgramma::~CanaleProgramma() { server_.close(); }

QString CanaleProgramma::nomeSocket(const QString& classeFinestra) {
  return QDir(cartellaRuntime()).filePath(QStringLiteral("orv-") + classeFinestra);
}

QStringList CanaleProgramma::classiInAscolto() {
  QStringList classi;
  const QFileInfoList voci =
      QDir(cartellaRuntime()).entryInfoList({QStringLiteral("orv-*")}, QDir::System | QDir::Files);
  for (const QFileInfo& f : voci) classi << f.fileName().mid(4);
  return classi;
}

bool CanaleProgramma::ascolta(const QString& classeFinestra) {
  const QString nome = nomeSocket(classeFinestra);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (server_.listen(nome)) return true;
  // A socket left by a copy that died: nobody answers on it, so it can be replaced.
  QLocalSocket prova;
  prova.connectToServer(nome);
  if (prova.waitForConnected(200)) return false;
  QLocalServer::removeServer(nome);
  return server_.listen(nome);
}

void CanaleProgramma::nuovaConnessione() {
  while (QLocalSocket* s = server_.nextPendingConnection()) {
    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
    connect(s, &QLocalSocket::readyRead, this, [this, s] {
      while (s->bytesAvailable() >= kIntestazione) {
        QByteArray testa = s->peek(kIntestazione);
        QDataStream ds(testa);
        quint32 tipo = 0, lunghezza = 0;
        ds >> tipo >> lunghezza;
        if (s->bytesAvailable() < kIntestazione + lunghezza) return;
        s->read(kIntestazione);
        const QByteArray dati = s->read(lunghezza);
        // Acknowledged once handled, so that the sender waits for the receiver's handler as a
        // sent window message did. The handler may run events: the socket may go meanwhile.
        QPointer<QLocalSocket> vivo(s);
        if (tipo == KindAttiva) emit attivazioneRichiesta();
        emit messaggioRicevuto(tipo, dati);
        if (!vivo) return;
        s->write("K", 1);
        s->flush();
      }
    });
  }
}

bool CanaleProgramma::invia(const QString& classeFinestra, quint32 tipo, const QByteArray& dati,
                            int attesaMs) {
  QLocalSocket s;
  s.connectToServer(nomeSocket(classeFinestra));
  if (!s.waitForConnected(attesaMs)) return false;
  QByteArray pacchetto;
  QDataStream ds(&pacchetto, QIODevice::WriteOnly);
  ds << tipo << static_cast<quint32>(dati.size());
  pacchetto += dati;
  s.write(pacchetto);
  if (!s.waitForBytesWritten(attesaMs)) return false;
  QByteArray ack;
  return leggiEsattamente(s, ack, 1, attesaMs) && ack == "K";
}

IstanzaUnica::IstanzaUnica(const QString& nome)
    : lock_(std::make_unique<QLockFile>(QDir(cartellaRuntime()).filePath(nome + ".lock"))) {
  lock_->setStaleLockTime(0);  // only a dead owner's lock is stale
}

IstanzaUnica::~IstanzaUnica() = default;

bool IstanzaUnica::acquisisci() { return lock_->tryLock(0); }

bool IstanzaUnica::inUso() const {
  qint64 pid = 0;
  QString host, programma;
  if (!lock_->getLockInfo(&pid, &host, &programma) || pid <= 0) return false;
  // Another machine's copy cannot be asked: its lock counts.
  if (!host.isEmpty() && host != QSysInfo::machineHostName()) return true;
  return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

bool AttivaIstanzaPrecedente(const QString& classeFinestra) {
  return CanaleProgramma::invia(classeFinestra, CanaleProgramma::KindAttiva, {}, 1000);
}

}  // namespace orv
