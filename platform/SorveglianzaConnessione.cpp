#include "platform/SorveglianzaConnessione.h"

#include <QSqlDatabase>

#include "platform/FbClient.h"

namespace orv {

SorveglianzaConnessione::SorveglianzaConnessione(QStringList connessioni, int intervalloMs,
                                                 QObject* parent)
    : QObject(parent), connessioni_(std::move(connessioni)) {
  timer_.setInterval(intervalloMs > 0 ? intervalloMs : IntervalloControlloConnessionePredefinito * 1000);
  connect(&timer_, &QTimer::timeout, this, [this] { controlla(); });
}

void SorveglianzaConnessione::avvia() { timer_.start(); }

void SorveglianzaConnessione::ferma() { timer_.stop(); }

bool SorveglianzaConnessione::controlla() {
  for (const QString& nome : connessioni_) {
    const QSqlDatabase db = QSqlDatabase::database(nome, false);
    if (!db.isValid() || !db.isOpen() || !FbClient::attaccoFirebird(db)) continue;
    const FbEsito e = FbClient::verificaAttacco(db);
    if (e.ok) continue;
    timer_.stop();
    emit connessionePersa(e.messaggio);
    return false;
  }
  return true;
}

QString MessaggioConnessionePersa(const QString& motivo) {
  const QString testo = QStringLiteral("Connessione con il database interrotta.");
  return motivo.isEmpty() ? testo : testo + '\r' + motivo;
}

}  // namespace orv
