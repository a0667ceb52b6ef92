#include "schema/StrutturaDatabase.h"

#include "schema/defaults/RecordPredefiniti.h"

namespace orv {

StrutturaDatabase::StrutturaDatabase(const QString& cartellaProgramma) {
  tracciati_.CartellaProgramma = cartellaProgramma;
}

bool StrutturaDatabase::ControlloTracciati(QSqlDatabase connessione, const QString& versione) {
  tracciati_.Connessione = connessione;
  tracciati_.VERSIONE_ARCHIVI = versione;
  return tracciati_.ControlloTracciati();
}

bool StrutturaDatabase::DoRecordPredefiniti(QSqlDatabase connessione, QStringList* errori) {
  return orv::DoRecordPredefiniti(connessione, errori);
}

bool StrutturaDatabase::RecordPredefinitiDaCompletare(QSqlDatabase connessione) {
  return orv::RecordPredefinitiDaCompletare(connessione);
}

bool StrutturaDatabase::ControlloTracciatiIMPODOC(QSqlDatabase connessione) {
  const QSqlDatabase principale = tracciati_.Connessione;
  tracciati_.Connessione = connessione;
  const bool esito = tracciati_.ControlloTracciatiIMPODOC();
  tracciati_.Connessione = principale;
  return esito;
}

}  // namespace orv
