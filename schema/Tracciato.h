#pragma once
// The main database's structure described as data: tables with their fields in creation
// order, the objects made after the fields, and the scripts (triggers, procedures) that the
// upgrade sends one statement at a time.
#include <QList>
#include <QString>
#include <QStringList>

namespace orv {

struct CampoTabella {
  const char* nome;
  const char* dominio;
  bool nonNullo = false;
};

// Objects created after a table's fields, in the order listed.
struct OggettoTabella {
  enum Tipo {
    ChiavePrimaria,  // nome = constraint, campi = field list "A,B"
    Generatore,      // campi = key field: GEN_<t>_ID, <t>_BI, SP_GEN_<t>_ID
    Indice,          // index named prefix_IDX_fields; prefisso empty = table name
    IndiceSeManca,   // index with a fixed name, made only when missing
  };
  Tipo tipo;
  const char* nome;
  const char* campi;
  const char* prefisso;
};

struct Tabella {
  const char* nome;
  QList<CampoTabella> campi;
  QList<OggettoTabella> oggetti;
  // Dropped (with its triggers and key procedure) and created again empty at every run.
  bool ricreaOgniVolta = false;
};

// One statement made of several lines sent together; a failure is reported by its first line.
struct IstruzioneSQL {
  // A statement written as one raw text, split at its line breaks.
  static IstruzioneSQL daTesto(const char* testo) {
    return {QString::fromUtf8(testo).split(u'\n')};
  }

  QStringList righe;
  QString testo() const { return righe.join('\n'); }
  QString primaRiga() const { return righe.isEmpty() ? QString() : righe.first(); }
};

// A trigger script that the table step sends right after the table it belongs to.
struct TriggerTabella {
  const char* dopoTabella;
  IstruzioneSQL istruzione;
};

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
