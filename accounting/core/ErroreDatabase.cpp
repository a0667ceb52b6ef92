#include "accounting/core/ErroreDatabase.h"

#include "platform/FbClient.h"

#include <QSqlError>

namespace orv::contabilita {

namespace {
QSqlQuery prepara(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  bool ok;
  if (valori.isEmpty()) {
    ok = q.exec(sql);
  } else {
    ok = q.prepare(sql);
    if (ok) {
      for (const QVariant& v : valori) q.addBindValue(v);
      ok = q.exec();
    }
  }
  if (!ok) throw ErroreDatabase(q.lastError().text());
  return q;
}
}  // namespace

void EseguiContabile(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  if (valori.isEmpty() && db.driverName() == QLatin1String("QIBASE") && db.isOpen()) {
    QString errore;
    if (!EseguiInTransazionePropria(db, sql, &errore)) throw ErroreDatabase(errore);
    return;
  }
  // Without the caller's transaction the driver commits by itself and hides a failed commit,
  // where Firebird refuses many structure changes: the statement gets its own, checked one.
  QSqlDatabase connessione = db;
  const bool propria = connessione.isOpen() && connessione.transaction();
  try {
    prepara(connessione, sql, valori);
  } catch (const ErroreDatabase&) {
    if (propria) connessione.rollback();
    throw;
  }
  if (propria && !connessione.commit()) {
    const QString testo = connessione.lastError().text();
    connessione.rollback();
    throw ErroreDatabase(testo);
  }
}

QSqlQuery ApriContabile(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  return prepara(db, sql, valori);
}

QVariant ValoreContabile(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QSqlQuery q = prepara(db, sql, valori);
  return q.next() ? q.value(0) : QVariant();
}

}  // namespace orv::contabilita
