/*
 * Turns the failures of the suite's checked statement helpers into ErroreDatabase exceptions
 * carrying the reported text, so callers need not test a result after each call. EConflitto then
 * lets a handler tell a conflict between desks from other errors.
 */
#include "accounting/core/ErroreDatabase.h"

#include "platform/IstruzioniFb.h"

namespace orv::contabilita {

void EseguiContabile(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QString errore;
  if (!EseguiControllato(db, sql, valori, &errore)) throw ErroreDatabase(errore);
}

QSqlQuery ApriContabile(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QSqlQuery q(db);
  QString errore;
  if (!ApriControllato(q, sql, valori, &errore)) throw ErroreDatabase(errore);
  return q;
}

QVariant ValoreContabile(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QVariant v;
  QString errore;
  if (!PrimoValore(db, sql, valori, &v, &errore)) throw ErroreDatabase(errore);
  return v;
}

// Goes by the English wording alone, in whatever case.
bool EConflitto(const QString& testo) {
  return testo.contains("update conflicts", Qt::CaseInsensitive) ||
         testo.contains("deadlock", Qt::CaseInsensitive);
}

}  // namespace orv::contabilita
