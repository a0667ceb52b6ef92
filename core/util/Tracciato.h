#pragma once
// A database structure described as data: tables with their fields in creation order, the
// objects made after the fields, and the scripts (triggers, procedures) sent one statement at a
// time. The main, price-list and accounting databases are all described this way and brought
// to their description by AllineaStruttura.
#include <QList>
#include <QString>
#include <QStringList>

namespace orv {

struct CampoTabella {
  const char* nome;
  // A domain; for a column (tipoColonna) the column's type as written, DEFAULT and CHECK too.
  const char* dominio;
  bool nonNullo = false;
  // A column typed in place: added as written when missing, never retyped.
  bool tipoColonna = false;

  static constexpr CampoTabella colonna(const char* nome, const char* tipo) {
    return {nome, tipo, false, true};
  }
};

// Objects created after a table's fields, in the order listed.
struct OggettoTabella {
  enum Tipo {
    ChiavePrimaria,  // nome = constraint, campi = field list "A,B"
    Generatore,      // campi = key field: GEN_<t>_ID, <t>_BI, SP_GEN_<t>_ID
    Indice,          // index named prefix_IDX_fields; prefisso empty = table name
    IndiceSeManca,   // index with a fixed name, made only when missing
    VincoloUnico,    // nome = constraint, campi = field list "A,B"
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

// A trigger script sent right after the table it belongs to.
struct TriggerTabella {
  const char* dopoTabella;
  IstruzioneSQL istruzione;
};

}  // namespace orv
