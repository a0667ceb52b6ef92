// Offences the include check must find: a Qt Widgets header and a window folder in an engine
// folder, and the client library's header outside platform/FbClient.
#include <QDialog>
#include <ibase.h>

#include "core/ui/MostraMessaggio.h"
#include "core/util/Query.h"

// Firebird reached by hand outside platform/: a bare transaction, the driver's whole error text.
bool Scrivi(QSqlDatabase db, QSqlQuery& q, QString* errore) {
  if (!db.transaction()) return false;
  // A mention in a comment, db.transaction(), is no offence.
  if (!q.exec()) *errore = q.lastError().text();
  return db.commit();
}
