#include "schema/StrutturaDatabase.h"

#include <QRegularExpression>

#include "schema/Tracciato.h"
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

QStringList StrutturaDatabase::ScriptProcedura(const QString& nome) const {
  static const QRegularExpression intestazione(
      QStringLiteral("^\\s*create\\s+or\\s+alter\\s+procedure\\s+([A-Z0-9_$]+)"),
      QRegularExpression::CaseInsensitiveOption);
  for (const IstruzioneSQL& i : ProcedureFinali()) {
    const QRegularExpressionMatch m = intestazione.match(i.primaRiga());
    if (m.hasMatch() && m.captured(1).compare(nome, Qt::CaseInsensitive) == 0) return i.righe;
  }
  return {};
}

}  // namespace orv
