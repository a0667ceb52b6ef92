#pragma once
// A tiny HTTP server on 127.0.0.1 for download tests, on a thread of its own (the code under
// test downloads blocking the GUI thread). GET /path answers the registered bytes or 404; a
// reply can be given another status, extra header lines, or no length (the body then ends
// with the connection).
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>

namespace orv::test {

class ServerHttpLocale {
 public:
  ServerHttpLocale();
  ~ServerHttpLocale();
  void pubblica(const QString& percorso, const QByteArray& contenuto);
  void pubblicaRisposta(const QString& percorso, int codice, const QByteArray& contenuto,
                        const QByteArray& intestazioni = {}, bool conLunghezza = true);
  quint16 porta() const { return porta_; }
  QString url(const QString& percorso) const;
  int richieste() const;
  struct Richiesta {
    QByteArray metodo, percorso, intestazioni, corpo;
  };
  QList<Richiesta> ricevute() const;

 private:
  QThread thread_;
  quint16 porta_ = 0;
  mutable QMutex mutex_;
  struct Risposta {
    int codice = 200;
    QByteArray contenuto;
    QByteArray intestazioni;
    bool conLunghezza = true;
  };
  QMap<QString, Risposta> contenuti_;
  int richieste_ = 0;
  QList<Richiesta> ricevute_;
  friend class ServerHttpWorker;
};

}  // namespace orv::test
