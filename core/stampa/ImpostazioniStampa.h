#pragma once
// The print settings of a document type as the print windows edit them: one row of the
// document types (TIPODOCEM) in a memory table with a column of its own, _MODIFICATO. Every
// post fills what is empty (template, decimals, printer, copies, flags, code and description
// kinds); the post of the load leaves _MODIFICATO "N", any later one "S", and a changed row may
// be made the type's defaults.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/datamodule/ServiziStampa.h"

namespace orv {

class Interazione;
class MemTable;

inline constexpr char DomandaImpostazioniDefinitive[] =
    "Impostazioni di stampa modificate per questo tipo di documento.\rRenderle definitive?";

class ImpostazioniStampa {
 public:
  // `stampanti`: the printers the report knows, the first one proposed for an empty printer.
  // `definitive`: whether a changed row is offered as the type's defaults.
  ImpostazioniStampa(QSqlDatabase db, Interazione& interazione, QStringList stampanti,
                     bool definitive);
  ~ImpostazioniStampa();

  MemTable& TMemImpostazioni() { return *tabella_; }
  // Empties the table and loads the type's row (none when the type does not exist); false,
  // with the reason, when it could not be read.
  bool Carica(const QString& tipodoc);
  // Posts the row when it is being edited; false when the post or the write failed.
  bool Posta();

  // What the row says, read as the windows pass it on.
  OpzioniStampaDocumento Opzioni() const;
  QString ModuloStampa() const;
  QString Stampante() const;
  // COPIE, 1 when it is not a number above 0.
  int Copie() const;

  const QStringList& stampanti() const { return stampanti_; }
  QString UltimoErrore() const { return errore_; }

 private:
  bool BeforePost();
  void AfterPost();

  QSqlDatabase db_;
  Interazione& interazione_;
  QStringList stampanti_;
  bool definitive_;
  bool caricando_ = false;
  bool esistente_ = false;  // the type has its row in TIPODOCEM
  QString errore_;
  std::unique_ptr<MemTable> tabella_;
};

}  // namespace orv
