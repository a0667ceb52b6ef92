#pragma once
// The main database's structure: its tables and the scripts of the upgrade steps, described
// with the shared types of core/util/Tracciato.h.
#include <QList>
#include <QString>
#include <QStringList>

#include "core/util/Tracciato.h"

namespace orv {

// Tables of each table step, in the order the step handles them.
const QList<Tabella>& TabelleDaAlberoArticoliADocAperti();
const QList<Tabella>& TabelleDocumenti();
const QList<Tabella>& TabelleDaForzaVociARicarichi();
const QList<Tabella>& TabelleDaScadenzeATraduzioni();
const QList<Tabella>& TabelleManutenzioni();

// Triggers that the third table step defines itself, each after its table.
const QList<TriggerTabella>& TriggerDaScadenzeATraduzioni();

// Maintenance tables that a requested rebuild drops, in drop order (some are no longer
// created, but an old database may still hold them).
const QStringList& TabelleManutenzioniDaRicreare();
// The stored procedures that go with those tables and must go before them.
const QStringList& ProcedureManutenzioniDaRicreare();

// Imported-documents database: its two tables.
const QList<Tabella>& TabelleImportazioneDocumenti();

// Statement lists of the procedure and trigger steps, in execution order.
const QList<IstruzioneSQL>& ProcedureIniziali();
const QList<IstruzioneSQL>& TriggerDaAlberoArticoliADocAperti();
const QList<IstruzioneSQL>& TriggerDocumenti();
const QList<IstruzioneSQL>& TriggerManutenzioni();
const QList<IstruzioneSQL>& UltimiTrigger();
const QList<IstruzioneSQL>& ProcedureFinali();

}  // namespace orv
