#pragma once
// Idempotent database object helpers: each looks the object up in the catalogue and creates,
// aligns or drops it only when needed. Identifiers are upper-cased and must match
// ^[A-Z_][A-Z0-9_$]*$ (an invalid one makes the routine do nothing and answer a failure); table,
// field, key and index names then go into the statements quoted, so that a field named like a
// reserved word (USER) is made as described.
// Every statement runs in a transaction of its own (or joins the caller's); a refused one is
// answered with the statement and the engine's own message, and the routine goes on with what
// does not depend on it.
//
// The routines that make tables, fields, keys, indexes and generators take the caller's
// catalogue snapshot when it has one (a structure alignment reads the catalogue once): they
// look things up there instead of reading the catalogue again, and note in it what they made.
// Without one they read the catalogue themselves.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <utility>

#include "core/util/Tracciato.h"

namespace orv {

struct FotografiaCatalogo;

// What a structure statement left: on failure the statement and the engine's own text.
struct EsitoIstruzione {
  bool ok = true;
  QString istruzione;
  QString messaggio;

  explicit operator bool() const { return ok; }
  static EsitoIstruzione Fallita(QString istruzione, QString messaggio) {
    return {false, std::move(istruzione), std::move(messaggio)};
  }
  // The line of an error list: "Errore: " + the statement's first line, the engine's message
  // after it on the same line.
  QString RigaErrore() const;
};

// "Errore: " + primaRiga, then " [" + messaggio + "]" when there is one, its line breaks
// turned into " - " so that one failure stays one line.
QString RigaErrore(const QString& primaRiga, const QString& messaggio = QString());

// One statement without parameters, in a transaction of its own (or the caller's).
EsitoIstruzione EseguiDDL(const QSqlDatabase& db, const QString& sql);

bool EsisteDominio(const QSqlDatabase& db, const QString& nome);
// Aligns the type of an existing non-BLOB domain, or creates it (with DEFAULT when given).
EsitoIstruzione CreaDominio(const QSqlDatabase& db, const QString& nome, const QString& tipo,
                            const QString& predefinito);
// The 24 standard domains in order (only STR_15 with the flag); the first failure stops.
EsitoIstruzione CreaDomini(const QSqlDatabase& db, bool soloStr15 = false);

// What AdeguaCampo does when a field to be made not null still holds nulls.
enum class NulliPresenti {
  ValorePredefinito,  // the nulls take the field's default first; without one it stays nullable
  Lascia,             // it stays nullable, rows untouched
};
// A new table with all its fields in one statement, in the order given.
EsitoIstruzione CreaTabella(const QSqlDatabase& db, const QString& tabella,
                            const QList<CampoTabella>& campi,
                            FotografiaCatalogo* catalogo = nullptr);
// Creates the table with the field, adds the field, or moves it onto the domain and sets it
// not null when asked (never nullable again).
EsitoIstruzione AdeguaCampo(const QSqlDatabase& db, const QString& tabella, const QString& campo,
                            const QString& dominio, bool nonNullo,
                            NulliPresenti nulli = NulliPresenti::ValorePredefinito,
                            FotografiaCatalogo* catalogo = nullptr);
// A column whose type is written in place (DEFAULT, CHECK): added as written when missing (the
// table is created with it when missing too), never retyped.
EsitoIstruzione AggiungiColonna(const QSqlDatabase& db, const QString& tabella,
                                const QString& campo, const QString& definizione,
                                FotografiaCatalogo* catalogo = nullptr);
// True when the field holds a null (also when the check itself fails).
bool CampoConNulli(const QSqlDatabase& db, const QString& tabella, const QString& campo);

// Made when no constraint of that name exists (never changed when one does).
EsitoIstruzione CreaChiavePrimaria(const QSqlDatabase& db, const QString& tabella,
                                   const QString& nome, const QString& campi,
                                   FotografiaCatalogo* catalogo = nullptr);
EsitoIstruzione CreaVincoloUnico(const QSqlDatabase& db, const QString& tabella,
                                 const QString& nome, const QString& campi,
                                 FotografiaCatalogo* catalogo = nullptr);
// Index prefix + "_IDX_" + fields joined by "_" (prefix defaults to the table).
EsitoIstruzione CreaIndice(const QSqlDatabase& db, const QString& tabella, const QString& campi,
                           bool unico, const QString& prefisso = QString(),
                           FotografiaCatalogo* catalogo = nullptr);
// A plain index named `nome` (empty: table + "_" + fields) over the comma-separated fields,
// made when no index of that name exists.
EsitoIstruzione CreaIndiceSeManca(const QSqlDatabase& db, const QString& tabella,
                                  const QString& campi, const QString& nome,
                                  FotografiaCatalogo* catalogo = nullptr);
// GEN_<table>_ID, trigger <table>_BI and procedure SP_GEN_<table>_ID.
EsitoIstruzione CreaGeneratore(const QSqlDatabase& db, const QString& tabella,
                               const QString& campoChiave,
                               FotografiaCatalogo* catalogo = nullptr);

// What a table creation cut short left behind (see CatalogoFb::RelazioniOrfane) goes before a
// new table could inherit it: a placeholder table takes the stale number and is dropped, and
// the engine releases the pages with it. Answers the refused statements.
QList<EsitoIstruzione> LiberaRelazioniOrfane(const QSqlDatabase& db);

// Drops every user trigger of the table named exactly `tabella`, in name order; the answer
// lists the refused drops.
QList<EsitoIstruzione> CancellaTriggerDellaTabella(const QSqlDatabase& db, const QString& tabella);
// Drops the user procedure of exactly this name (in capitals) when it exists.
EsitoIstruzione CancellaProcedura(const QSqlDatabase& db, const QString& nome);
// Drops the user table whose name matches in capitals, when there is one.
EsitoIstruzione CancellaTabella(const QSqlDatabase& db, const QString& nome);
// Drops the triggers of other tables and the procedures that the engine records as using these
// tables, so that the tables can go; found by their dependencies, never by name.
QList<EsitoIstruzione> CancellaDipendenti(const QSqlDatabase& db, const QStringList& tabelle);

}  // namespace orv
