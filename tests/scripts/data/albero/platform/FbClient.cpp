// The one place for the client library's headers; platform/ may open transactions itself.
#include <ibase.h>

bool Apri(QSqlDatabase db, QString* errore) {
  if (db.transaction()) return true;
  *errore = db.lastError().text();
  return false;
}
