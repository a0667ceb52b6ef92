#pragma once
// The catalogue reads of a Firebird database, written once for every database of the suite:
// which user tables, fields, domains, indexes, constraints, generators, triggers and
// procedures exist. Names are compared exactly as the catalogue stores them, so callers pass
// an unquoted name as the engine keeps it (trimmed, in capitals); only NomeTabella compares
// in capitals on both sides.
//
// A read that fails answers as "not found" (false, 0, empty, nullopt) and leaves Riuscita()
// false with the driver's text in Errore() until the next read: callers that must tell a
// missing object from a failed read ask it.
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class QSqlQuery;

namespace orv {

struct CampoCatalogo {
  QString dominio;      // RDB$FIELD_SOURCE: the domain, or the engine's own for a typed column
  bool nonNullo = false;
  QString predefinito;  // the field's default, else its domain's, as written after DEFAULT
};

// A field with its storage type, as a sheet import reads it: RDB$FIELD_TYPE (7 SMALLINT, 8
// INTEGER, 16 BIGINT, 10 FLOAT, 27 DOUBLE, 12 DATE, 13 TIME, 35 TIMESTAMP, 14 CHAR, 37 VARCHAR,
// 17 BOOLEAN, 261 BLOB ...) and its scale (negative for NUMERIC and DECIMAL: -2 holds cents).
struct CampoTipizzato {
  QString nome;
  int tipo = 0;
  int scala = 0;
  int sottotipo = 0;
  int lunghezza = 0;    // characters for text
  QString predefinito;  // the field's default, else its domain's, as written after DEFAULT
};

struct DominioCatalogo {
  int tipo = 0;       // RDB$FIELD_TYPE
  int lunghezza = 0;  // characters for text, bytes otherwise
};

struct IndiceCatalogo {
  QString tabella;
  bool unico = false;
  bool attivo = true;
};

struct VincoloCatalogo {
  QString tabella;
  QString tipo;  // PRIMARY KEY, UNIQUE, FOREIGN KEY, CHECK, NOT NULL
};

struct TriggerCatalogo {
  QString tabella;  // empty for a database trigger
  bool attivo = true;
  bool conSorgente = true;  // written in PSQL (not made by the engine from a constraint)
};

// Triggers and procedures that the engine recorded as using some tables.
struct DipendentiCatalogo {
  QStringList trigger;
  QStringList procedure;
};

// One read of the fields of every user table and of the names of the constraints, indexes and
// generators: what a structure alignment looks things up in.
struct FotografiaCatalogo {
  QHash<QString, QHash<QString, CampoCatalogo>> tabelle;
  QSet<QString> vincoli;
  QSet<QString> indici;
  QSet<QString> generatori;
};

class CatalogoFb {
 public:
  explicit CatalogoFb(const QSqlDatabase& db);

  bool Riuscita() const { return riuscita_; }
  const QString& Errore() const { return errore_; }

  // Tables: user tables only, never views or system tables.
  bool EsisteTabella(const QString& tabella);
  // The table's fields by position; empty when it does not exist.
  QStringList ColonneTabella(const QString& tabella);
  int ContaColonne(const QString& tabella);
  // The fields of a table or view (system ones too) by position, in one read; `vista` tells
  // which. Empty when there is no such relation. Cheaper than a statement's record, which the
  // driver completes with one catalogue query per column.
  QStringList ColonneRelazione(const QString& relazione, bool* vista = nullptr);
  // The fields of the user table whose name in capitals equals `tabella` in capitals, by
  // position, with their types; empty when there is no such table.
  QList<CampoTipizzato> CampiTipizzati(const QString& tabella);
  // The stored name of the user table whose name, in capitals, equals `nome` in capitals.
  QString NomeTabella(const QString& nome);

  std::optional<CampoCatalogo> Campo(const QString& tabella, const QString& campo);
  std::optional<DominioCatalogo> Dominio(const QString& nome);
  bool EsisteDominio(const QString& nome) { return Dominio(nome).has_value(); }

  std::optional<IndiceCatalogo> Indice(const QString& nome);
  bool EsisteIndice(const QString& nome) { return Indice(nome).has_value(); }
  std::optional<VincoloCatalogo> Vincolo(const QString& nome);
  bool EsisteVincolo(const QString& nome) { return Vincolo(nome).has_value(); }
  bool EsisteGeneratore(const QString& nome);

  // User triggers only.
  std::optional<TriggerCatalogo> Trigger(const QString& nome);
  bool EsisteTrigger(const QString& nome) { return Trigger(nome).has_value(); }
  // The table's user triggers in name order; soloConSorgente leaves out those without PSQL.
  QStringList TriggerDellaTabella(const QString& tabella, bool soloConSorgente = false);
  // How many of the named user triggers exist and are active, in one read.
  int TriggerAttivi(const QStringList& nomi);

  // User procedures only.
  bool EsisteProcedura(const QString& nome);
  DipendentiCatalogo Dipendenti(const QStringList& tabelle);

  std::optional<FotografiaCatalogo> Fotografia();

  // Relation numbers that own pages (RDB$PAGES) but no relation: a table creation cut short
  // while the engine was laying out its pages. The next new table would get that number and
  // the stale pages with it, and its indexes could not be built.
  QList<int> RelazioniOrfane();
  // The number the engine gives the next new table.
  std::optional<int> ProssimaRelazione();

  // The whole user structure as text, one line per object in a stable order: domains, tables
  // with their fields' types, keys and constraints, indexes, generators, exceptions,
  // procedures and triggers (a digest of their source, whether active), then the rows of every
  // table. Names the engine made up (RDB$..., INTEG_...) are left out, so that two databases
  // built alike give the same lines. Empty, with Riuscita() false, when a read fails.
  QStringList Impronta();

 private:
  bool leggi(QSqlQuery& q, const QString& sql, const QVariantList& valori = {});
  // Runs the read and moves to its first row; false when there is none or the read failed.
  bool riga(QSqlQuery& q, const QString& sql, const QVariantList& valori);
  bool esiste(const QString& sql, const QVariantList& valori);
  QStringList nomi(const QString& sql, const QVariantList& valori);
  void fallita(const QSqlQuery& q);

  QSqlDatabase db_;
  bool riuscita_ = true;
  QString errore_;
};

}  // namespace orv
