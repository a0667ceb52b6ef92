#include "schema/IstruzioniDDL.h"

#include <ibase.h>

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

namespace orv {

// Metadata changes often fail only at commit (a not-null check on existing rows, for one).
// Qt's driver forgets a transaction whose commit failed, leaving it open with its locks, and
// every later statement on that table then waits. So each statement runs on the same
// attachment in a transaction of our own, rolled back when it or its commit fails.
bool EseguiDDL(const QSqlDatabase& db, const QString& sql) {
  const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
  // The driver hands out its attachment handle (an unsigned integer on this client library).
  if (!h.isValid() || (h.typeId() != QMetaType::UInt && qstrcmp(h.typeName(), "isc_db_handle") != 0)) {
    QSqlQuery query(db);
    return query.exec(sql);
  }
  isc_db_handle att = *static_cast<const isc_db_handle*>(h.constData());
  if (!att) return false;
  isc_tr_handle tr = 0;
  ISC_STATUS_ARRAY st;
  if (isc_start_transaction(st, &tr, 1, &att, 0, nullptr)) return false;
  const QByteArray testo = sql.toUtf8();
  if (isc_dsql_execute_immediate(st, &att, &tr, 0, testo.constData(), SQL_DIALECT_V6, nullptr) ||
      isc_commit_transaction(st, &tr)) {
    ISC_STATUS_ARRAY st2;
    if (tr) isc_rollback_transaction(st2, &tr);
    return false;
  }
  return true;
}

}  // namespace orv
