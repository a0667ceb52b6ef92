/*
 * Watches a set of database connections and announces their loss once, through perdi. On each tick
 * of timer_ a detached thread tests the attachments while attesa_ polls for its answer; controlla
 * waits for that answer instead, and controllaDopoErrore tests one connection directly after a
 * failed statement. The thread and the watcher share only a Verifica, held by both. Once persa_ is
 * set it is not cleared, and no further check starts.
 */
#include "platform/SorveglianzaConnessione.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/FbClient.h"

namespace orv {
namespace {

// The driver's pointer to the watcher of its connection (a driver is shared by every copy of
// its QSqlDatabase and lives until the connection is removed).
constexpr char ProprietaSorveglianza[] = "orv_sorveglianza";

}  // namespace

// One check's attachments and answer, shared with its thread (which may outlive the watcher
// when the server never answers).
struct SorveglianzaConnessione::Verifica {
  // Filled before the thread starts and only read afterwards, so it needs no lock; m guards finita
  // and esito.
  std::vector<std::pair<QString, FbClient::Attacco>> attacchi;  // connection name, handle
  std::mutex m;
  std::condition_variable fatto;
  bool finita = false;
  FbEsito esito;
};

SorveglianzaConnessione::SorveglianzaConnessione(QStringList connessioni, int intervalloMs,
                                                 QObject* parent)
    : QObject(parent), connessioni_(std::move(connessioni)) {
  timer_.setInterval(intervalloMs > 0 ? intervalloMs : IntervalloControlloConnessionePredefinito * 1000);
  // The wait follows the interval within limits: 2000 ms becomes 5000, 10000 stays, 60000 becomes
  // 30000.
  attesaMs_ = std::clamp(timer_.interval(), 5000, AttesaRispostaControlloMassimaMs);
  connect(&timer_, &QTimer::timeout, this, &SorveglianzaConnessione::controllaInDisparte);
  attesa_.setInterval(100);
  connect(&attesa_, &QTimer::timeout, this, &SorveglianzaConnessione::raccogli);
  collegaDriver();
}

SorveglianzaConnessione::~SorveglianzaConnessione() {
  for (const QString& nome : connessioni_) {
    // The false keeps Qt from opening a closed connection just to reach its driver. The pointer is
    // cleared only if it is still this object's, since a later watcher of the same connection may
    // have replaced it.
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
  attesa_.stop();
  if (persa_) return;
  // Set before the signal, so that a slot that calls back into the checks finds the loss already
  // recorded.
  persa_ = true;
  emit connessionePersa(motivo);
}

std::shared_ptr<SorveglianzaConnessione::Verifica> SorveglianzaConnessione::avviaVerifica() {
  // Repeated at each check, because a connection removed and added again has a new driver without
  // the pointer.
  collegaDriver();
  auto v = std::make_shared<Verifica>();
  for (const QString& nome : connessioni_) {
    const QSqlDatabase db = QSqlDatabase::database(nome, false);
    if (!db.isValid() || !db.isOpen() || !FbClient::attaccoFirebird(db)) continue;
    v->attacchi.emplace_back(nome, FbClient::attaccoDi(db));
  }
  if (v->attacchi.empty()) return nullptr;
  // Captures v and not this, since the watcher may be gone when the server answers. The test runs
  // without the mutex, which is taken only to store the result; otherwise raccogli would block the
  // window on it.
  std::thread([v] {
    FbEsito e;
    e.ok = true;
    for (const auto& [nome, attacco] : v->attacchi) {
      e = FbClient::verificaAttacco(attacco);
      if (!e.ok) break;
    }
    const std::lock_guard<std::mutex> l(v->m);
    v->esito = e;
    v->finita = true;
    v->fatto.notify_all();
  }).detach();
  inCorsoDa_.start();
  return v;
}

QString SorveglianzaConnessione::motivoSenzaRisposta() const {
  return QStringLiteral("Il server del database non ha risposto entro %1 secondi.")
      .arg(attesaMs_ / 1000);
}

bool SorveglianzaConnessione::controlla() {
  if (persa_) return false;
  if (!inCorso_) inCorso_ = avviaVerifica();
  if (!inCorso_) return true;
  std::shared_ptr<Verifica> v = inCorso_;
  std::unique_lock<std::mutex> l(v->m);
  // A check already under way is joined, so only the rest of its time is waited: with a limit of
  // 30000 ms and 12000 elapsed, 18000.
  const qint64 resto = std::max<qint64>(0, attesaMs_ - inCorsoDa_.elapsed());
  if (!v->fatto.wait_for(l, std::chrono::milliseconds(resto), [&v] { return v->finita; })) {
    // Unlocked before the signal, so that the slots do not run while the thread is kept from
    // storing its answer.
    l.unlock();
    perdi(motivoSenzaRisposta());
    return false;
  }
  const FbEsito e = v->esito;
  l.unlock();
  inCorso_.reset();
  if (e.ok) return true;
  perdi(e.messaggio);
  return false;
}

void SorveglianzaConnessione::controllaInDisparte() {
  if (persa_) return;
  if (!inCorso_) inCorso_ = avviaVerifica();
  if (inCorso_) attesa_.start();
}

void SorveglianzaConnessione::raccogli() {
  // controlla may have taken the answer between two polls.
  if (persa_ || !inCorso_) {
    attesa_.stop();
    return;
  }
  FbEsito e;
  {
    const std::lock_guard<std::mutex> l(inCorso_->m);
    if (!inCorso_->finita) {
      if (inCorsoDa_.elapsed() >= attesaMs_) perdi(motivoSenzaRisposta());
      return;
    }
    e = inCorso_->esito;
  }
  // A connection closed or opened again meanwhile (a restore) made the old handle fail: that
  // answer is about no connection of now.
  bool stesse = true;
  for (const auto& [nome, attacco] : inCorso_->attacchi)
    stesse = stesse && FbClient::attaccoDi(QSqlDatabase::database(nome, false)) == attacco;
  // Dropped only after the loop above has read its handles; the next tick can then start a new
  // check.
  inCorso_.reset();
  attesa_.stop();
  if (!e.ok && stesse) perdi(e.messaggio);
}

bool SorveglianzaConnessione::controllaDopoErrore(const QSqlDriver* driver) {
  if (persa_) return true;
  for (const QString& nome : connessioni_) {
    const QSqlDatabase db = QSqlDatabase::database(nome, false);
    if (!db.isValid() || db.driver() != driver || !FbClient::attaccoFirebird(db)) continue;
    // The statement's own error says little (its SQLCODE); the attachment's state tells a
    // refused statement from a server that is gone.
    const FbEsito e = FbClient::verificaAttacco(db);
    // Only a network error counts as a loss here; with another kind the failed statement keeps its
    // own error.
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

void TerminaEntro(int ms, int codice) {
  std::thread([ms, codice] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // _Exit runs no destructors or exit handlers, so nothing that waits on a dead attachment can
    // hold it up. If the process ends earlier, this thread ends with it.
    std::_Exit(codice);
  }).detach();
}

QString MessaggioConnessionePersa(const QString& motivo) {
  const QString testo = QStringLiteral("Connessione con il database interrotta.");
  return motivo.isEmpty() ? testo : testo + '\r' + motivo;
}

}  // namespace orv
