/*
 * Passes structure checks to a single TDMTracciati, whose connection and expected version are set
 * by ControlloTracciati and stay for later calls. Methods that work on another connection put it
 * in that member for a moment, then restore the main one. Default records are written under the
 * upgrade's lock when its table exists.
 */
#include "schema/StrutturaDatabase.h"

#include <QRegularExpression>

#include "core/util/Query.h"
#include "platform/Interazione.h"
#include "schema/BloccoAdeguamento.h"
#include "schema/Tracciato.h"
#include "schema/defaults/RecordPredefiniti.h"

namespace orv {

StrutturaDatabase::StrutturaDatabase(const QString& cartellaProgramma) {
  tracciati_.CartellaProgramma = cartellaProgramma;
}

// True means the upgrade steps were started, even if some failed; a current, unreadable or locked
// archive gives false.
bool StrutturaDatabase::ControlloTracciati(QSqlDatabase connessione, const QString& versione) {
  tracciati_.Connessione = connessione;
  tracciati_.VERSIONE_ARCHIVI = versione;
  return tracciati_.ControlloTracciati();
}

bool StrutturaDatabase::DoRecordPredefiniti(QSqlDatabase connessione, QStringList* errori) {
  // Two copies starting together on a new database: the second one finds the structure current
  // and the records still missing while the first one writes them, and the same keys written
  // twice would stop its start. Under the upgrade's lock it waits and finds them written.
  if (!EsisteTabella(BloccoAdeguamento::TabellaBlocco, connessione))
    return orv::DoRecordPredefiniti(connessione, errori);
  // nomeDatabaseClient builds its name from the module's own connection, so the given one takes
  // its place just until the lock object is made.
  const QSqlDatabase principale = tracciati_.Connessione;
  tracciati_.Connessione = connessione;
  BloccoAdeguamento blocco(tracciati_.nomeDatabaseClient(), connessione.userName(),
                           connessione.password());
  tracciati_.Connessione = principale;
  if (!blocco.prova()) {
    Interazione& interazione =
        tracciati_.interazione ? *tracciati_.interazione : InterazioneAttiva();
    RichiestaAvanzamento splash;
    splash.stile = RichiestaAvanzamento::Avvio;
    const std::unique_ptr<Avanzamento> attesa = interazione.ApriAvanzamento(splash);
    // Waits at most AttesaBloccoMs; on failure nothing is written and the caller gets false.
    const bool ottenuto = blocco.acquisisci(tracciati_.AttesaBloccoMs);
    attesa->Chiudi();
    if (!ottenuto) {
      if (errori)
        *errori << QStringLiteral("Impossibile scrivere i record predefiniti: l'archivio è "
                                  "occupato da un'altra copia del programma.");
      return false;
    }
    // Checked again only after a wait, because the copy that held the lock may have written the
    // records meanwhile.
    if (!orv::RecordPredefinitiDaCompletare(connessione)) return true;
  }
  return orv::DoRecordPredefiniti(connessione, errori);
}

bool StrutturaDatabase::RecordPredefinitiDaCompletare(QSqlDatabase connessione) {
  return orv::RecordPredefinitiDaCompletare(connessione);
}

// The version compared is the one left by the last ControlloTracciati, so that call comes first.
bool StrutturaDatabase::ControlloTracciatiIMPODOC(QSqlDatabase connessione) {
  const QSqlDatabase principale = tracciati_.Connessione;
  tracciati_.Connessione = connessione;
  const bool esito = tracciati_.ControlloTracciatiIMPODOC();
  tracciati_.Connessione = principale;
  return esito;
}

// Searches the final procedures only, ignoring case, and returns an empty list when none has that
// name.
QStringList StrutturaDatabase::ScriptProcedura(const QString& nome) const {
  // Matched against the first line alone, so the whole header up to the name must stand there; a
  // quoted name is not found.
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
