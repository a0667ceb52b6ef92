/*
 * Buffers rows in attesa_ and writes them through one prepared statement. Call prepara first, then
 * aggiungi for each row, and svuota at the end, because a last batch smaller than lotto_ is sent
 * by nothing else. errore_ keeps the text of a failed prepare or savepoint command, not that of a
 * refused row.
 */
#include "pricelist/data/ScritturaLotti.h"

#include <QSqlError>
#include <algorithm>

#include "platform/IstruzioniFb.h"

namespace orv {

// A lotto of 0 or less becomes 1, so each row is then sent as soon as it is added.
ScritturaLotti::ScritturaLotti(const QSqlDatabase& db, int lotto, QString punto)
    : db_(db), lotto_(std::max(1, lotto)), punto_(std::move(punto)), query_(db) {
  attesa_.reserve(lotto_);
}

bool ScritturaLotti::prepara(const QString& sql) {
  if (query_.prepare(sql)) return true;
  errore_ = TestoErrore(query_.lastError());
  return false;
}

bool ScritturaLotti::esegui(const QVariantList& valori) {
  for (int i = 0; i < valori.size(); ++i) query_.bindValue(i, valori[i]);
  return query_.exec();
}

bool ScritturaLotti::comando(const QString& sql) {
  QSqlQuery q(db_);
  if (q.exec(sql)) return true;
  errore_ = TestoErrore(q.lastError());
  return false;
}

bool ScritturaLotti::aggiungi(QVariantList valori) {
  attesa_.append(std::move(valori));
  return attesa_.size() < lotto_ || svuota();
}

bool ScritturaLotti::svuota() {
  if (attesa_.isEmpty()) return true;
  if (!comando(QStringLiteral("savepoint ") + punto_)) return false;
  bool tutte = true;
  for (const QVariantList& r : std::as_const(attesa_))
    if (!esegui(r)) {
      tutte = false;
      break;
    }
  if (tutte) {
    // Counted only once the whole batch has passed, so rows undone by the rollback are not counted
    // twice.
    scritte_ += int(attesa_.size());
  } else {
    // The batch again, row by row: the refused rows are left out.
    if (!comando(QStringLiteral("rollback to savepoint ") + punto_)) return false;
    for (const QVariantList& r : std::as_const(attesa_)) {
      if (esegui(r))
        ++scritte_;
      else
        ++scartate_;
    }
  }
  attesa_.clear();
  return comando(QStringLiteral("release savepoint ") + punto_ + QStringLiteral(" only"));
}

}  // namespace orv
