/*
 * Serves registered replies over HTTP from a thread with its own event loop, so a test can block
 * its own thread while it downloads. The constructor returns only once the port is known. Tests
 * publish replies and read back the recorded requests under one mutex, which the worker takes too
 * while it looks up an answer. Each connection carries one request and is then closed.
 */
#include "tests/support/ServerHttpLocale.h"

#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>

namespace orv::test {

class ServerHttpWorker : public QTcpServer {
 public:
  explicit ServerHttpWorker(ServerHttpLocale* owner) : owner_(owner) {
    connect(this, &QTcpServer::newConnection, this, [this] {
      // One signal may stand for several waiting connections, so the queue is emptied each time.
      while (QTcpSocket* s = nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, s, [this, s] { rispondi(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
  }

 private:
  void rispondi(QTcpSocket* s) {
    // A request can arrive in pieces, so bytes gather per socket until headers and body are
    // complete. With the blank line at offset 35 and Content-Length 5, nothing is answered before
    // 35 + 4 + 5 = 44 bytes are in.
    buffer_[s] += s->readAll();
    const QByteArray& letto = buffer_[s];
    const qsizetype fine = letto.indexOf("\r\n\r\n");
    if (fine < 0) return;
    const QByteArray intestazioni = letto.left(fine);
    qsizetype lunghezza = 0;
    // Splitting on the line feed leaves a carriage return at the end of each line, which trimmed()
    // takes off before the conversion. Without this header the body counts as empty.
    for (const QByteArray& riga : intestazioni.split('\n'))
      if (riga.toLower().startsWith("content-length:")) lunghezza = riga.mid(15).trimmed().toLongLong();
    if (letto.size() < fine + 4 + lunghezza) return;
    const QByteArray corpo = letto.mid(fine + 4, lunghezza);
    const QByteArray prima = letto.left(letto.indexOf("\r\n"));
    // letto refers to this entry, so everything needed from it has been copied out by now.
    buffer_.remove(s);
    const QList<QByteArray> parti = prima.split(' ');
    const QString percorso = parti.size() > 1 ? QString::fromLatin1(parti.at(1)) : QString();
    ServerHttpLocale::Risposta r;
    bool trovato = false;
    {
      // The reply is copied under the lock and sent after it is released. Requests for unknown
      // paths are counted and recorded as well.
      QMutexLocker l(&owner_->mutex_);
      ++owner_->richieste_;
      owner_->ricevute_.append({parti.value(0), parti.value(1), intestazioni, corpo});
      trovato = owner_->contenuti_.contains(percorso);
      if (trovato) r = owner_->contenuti_.value(percorso);
    }
    QByteArray risposta = trovato ? "HTTP/1.1 " + QByteArray::number(r.codice) + " Risposta\r\n"
                                  : QByteArray("HTTP/1.1 404 Not Found\r\n");
    risposta += r.intestazioni;
    if (r.conLunghezza) risposta += "Content-Length: " + QByteArray::number(r.contenuto.size()) + "\r\n";
    risposta += "Connection: close\r\n\r\n" + r.contenuto;
    s->write(risposta);
    // Pending bytes are still sent before the close, which marks the end of a body without a
    // length.
    s->disconnectFromHost();
  }

  ServerHttpLocale* owner_;
  // Touched only on the server's thread, so it needs no lock.
  QMap<QTcpSocket*, QByteArray> buffer_;
};

ServerHttpLocale::ServerHttpLocale() {
  QSemaphore pronto;
  ServerHttpWorker* w = nullptr;
  // The lambda runs on the new thread, so the worker and its sockets belong to that thread's loop.
  // Its references to locals hold because the constructor waits on the semaphore.
  QObject::connect(&thread_, &QThread::started, [&] {
    w = new ServerHttpWorker(this);
    w->listen(QHostAddress::LocalHost, 0);
    porta_ = w->serverPort();
    QObject::connect(&thread_, &QThread::finished, w, &QObject::deleteLater);
    pronto.release();
  });
  thread_.start();
  pronto.acquire();
}

ServerHttpLocale::~ServerHttpLocale() {
  thread_.quit();
  // The worker uses this object's mutex and maps, so the thread must have ended before they are
  // destroyed.
  thread_.wait();
}

void ServerHttpLocale::pubblica(const QString& percorso, const QByteArray& contenuto) {
  pubblicaRisposta(percorso, 200, contenuto);
}

void ServerHttpLocale::pubblicaRisposta(const QString& percorso, int codice,
                                        const QByteArray& contenuto, const QByteArray& intestazioni,
                                        bool conLunghezza) {
  QMutexLocker l(&mutex_);
  // Publishing a path again replaces its reply for later requests.
  contenuti_[percorso] = Risposta{codice, contenuto, intestazioni, conLunghezza};
}

QString ServerHttpLocale::url(const QString& percorso) const {
  // The path goes in last, so an escape such as %20 inside it is not taken for a placeholder.
  return QStringLiteral("http://127.0.0.1:%1%2").arg(porta_).arg(percorso);
}

QList<ServerHttpLocale::Richiesta> ServerHttpLocale::ricevute() const {
  QMutexLocker l(&mutex_);
  return ricevute_;
}

int ServerHttpLocale::richieste() const {
  QMutexLocker l(&mutex_);
  return richieste_;
}

}  // namespace orv::test
