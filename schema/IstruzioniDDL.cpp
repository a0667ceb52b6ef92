/*
 * Hands each statement unchanged to the platform layer's own-transaction routine.
 */
#include "schema/IstruzioniDDL.h"

#include "platform/FbClient.h"

namespace orv {

bool EseguiDDL(const QSqlDatabase& db, const QString& sql) {
  return EseguiInTransazionePropria(db, sql);
}

}  // namespace orv
