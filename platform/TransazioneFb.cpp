#include "platform/TransazioneFb.h"

#include <QSqlDriver>
#include <QSqlError>

#include "platform/IstruzioniFb.h"
#include "platform/SorveglianzaConnessione.h"

namespace orv {

namespace {

// Kept on the connection's driver, which every copy of the connection shares.
constexpr char kTransazioneAperta[] = "orv_transazione_aperta";

}  // namespace

bool TransazioneFb::InCorso(const QSqlDatabase& db) {
  const QSqlDriver* d = db.driver();
  return d && db.isOpen() && d->property(kTransazioneAperta).toBool();
}

void TransazioneFb::segna(bool aperta) {
  if (QSqlDriver* d = db_.driver()) d->setProperty(kTransazioneAperta, aperta);
}

TransazioneFb::TransazioneFb(const QSqlDatabase& db) : db_(db) {
  propria_ = db_.transaction();
  if (propria_) segna(true);
  // An open connection that starts no transaction has one of the caller's open (or a driver
  // without transactions, whose statements commit by themselves): the scope joins it, as a
  // checked statement does.
  aperta_ = propria_ || (db_.isOpen() && !db_.isOpenError());
  if (!aperta_) {
    errore_ = db_.lastError().isValid() ? TestoErrore(db_.lastError()) : QString();
    if (errore_.trimmed().isEmpty()) errore_ = QStringLiteral("Impossibile aprire la transazione.");
  }
}

TransazioneFb::~TransazioneFb() { annulla(); }

bool TransazioneFb::conferma(QString* errore) {
  if (!aperta_) {
    if (errore) *errore = errore_;
    return false;
  }
  if (stato_ == Stato::InCorso) {
    if (!propria_ || db_.commit()) {
      if (propria_) segna(false);
      stato_ = Stato::Confermata;
    } else {
      errore_ = TestoErrore(db_.lastError());
      SegnalaErroreDb(db_.driver());
      annulla();
    }
  }
  if (stato_ == Stato::Confermata) return true;
  if (errore_.isEmpty()) errore_ = QStringLiteral("Transazione annullata.");
  if (errore) *errore = errore_;
  return false;
}

void TransazioneFb::annulla() {
  if (stato_ != Stato::InCorso) return;
  stato_ = Stato::Annullata;
  // Firebird's driver forgets a transaction whose commit failed; other drivers keep it open.
  if (propria_) {
    db_.rollback();
    segna(false);
  }
}

}  // namespace orv
