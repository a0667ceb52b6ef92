#include "platform/SorveglianzaConnessione.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include "platform/FbClient.h"

namespace orv {
namespace {

// The driver's pointer to the watcher of its connection (a driver is shared by every copy of
// its QSqlDatabase and lives until the connection is removed).
constexpr char ProprietaSorveglianza[] = "orv_sorveglianza";

}  // namespace

SorveglianzaConnessione::SorveglianzaConnessione(QStringList connessioni, int intervalloMs,
                                                 QObject* parent)
    : QObject(parent), connessioni_(std::move(connessioni)) {
  timer_.setInterval(intervalloMs > 0 ? intervalloMs : IntervalloControlloConnessionePredefinito * 1000);
  connect(&timer_, &QTimer::timeout, this, [this] { controlla(); });
  collegaDriver();
}

SorveglianzaConnessione::~SorveglianzaConnessione() {
  for (const QString& nome : connessioni_) {
    QSqlDriver* driver = QSqlDatabase::database(nome, false).driver();
    if (driver && driver->property(ProprietaSorveglianza).value<QObject*>() == this)
      driver->setProperty(ProprietaSorveglianza, QVariant());
  }
}

void SorveglianzaConnessione::collegaDriver() {
  for (const QString& nome : connessioni_) {
    const QSqlDatabase db = QSqlDatabase::database(nome, false);
    if (db.isValid() && db.driver())
      db.driver()->setProperty(ProprietaSorveglianza, QVariant::fromValue<QObject*>(this));
  }
}

void SorveglianzaConnessione::avvia() { timer_.start(); }

void SorveglianzaConnessione::ferma() { timer_.stop(); }

void SorveglianzaConnessione::perdi(const QString& motivo) {
  timer_.stop();
  if (persa_) return;
  persa_ = true;
  emit connessionePersa(motivo);
}

bool SorveglianzaConnessione::controlla() {
  if (persa_) return false;
  collegaDriver();
  for (const QString& nome : connessioni_) {
    const QSqlDatabase db = QSqlDatabase::database(nome, false);
    if (!db.isValid() || !db.isOpen() || !FbClient::attaccoFirebird(db)) continue;
    const FbEsito e = FbClient::verificaAttacco(db);
    if (e.ok) continue;
    perdi(e.messaggio);
    return false;
  }
  return true;
}

bool SorveglianzaConnessione::controllaDopoErrore(const QSqlDriver* driver) {
  if (persa_) return true;
  for (const QString& nome : connessioni_) {
    const QSqlDatabase db = QSqlDatabase::database(nome, false);
    if (!db.isValid() || db.driver() != driver || !FbClient::attaccoFirebird(db)) continue;
    // The statement's own error says little (its SQLCODE); the attachment's state tells a
    // refused statement from a server that is gone.
    const FbEsito e = FbClient::verificaAttacco(db);
    if (e.ok || e.tipo != FbEsito::Tipo::Rete) return false;
    perdi(e.messaggio);
    return true;
  }
  return false;
}

bool SegnalaErroreDb(const QSqlDriver* driver) {
  if (!driver) return false;
  auto* sorveglianza = qobject_cast<SorveglianzaConnessione*>(
      driver->property(ProprietaSorveglianza).value<QObject*>());
  return sorveglianza && sorveglianza->controllaDopoErrore(driver);
}

QString MessaggioConnessionePersa(const QString& motivo) {
  const QString testo = QStringLiteral("Connessione con il database interrotta.");
  return motivo.isEmpty() ? testo : testo + '\r' + motivo;
}

}  // namespace orv
