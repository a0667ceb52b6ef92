#pragma once
// The deadline card's engine: the one SCADENZE row in TScad, its defaults for a new deadline
// (from a subject or a document head), the RiBa batches it may be attested on, and the write
// by key after the post. The card window shows it.
#include <QString>
#include <QStringList>
#include <QVariant>

#include "platform/dataset/MemTable.h"

namespace orv {

class TDM_RK;

class DettScadenza {
 public:
  explicit DettScadenza(TDM_RK& dm);

  qint64 Progr_Scadenza = 0;   // 0 or less: a new deadline
  qint64 Soggetto = 0;         // subject of a new deadline
  DataSet* Documento = nullptr;  // document head of a new deadline (not owned)
  MemTable TScad;

  // What showing the card does: a new row with its defaults, or the stored one. False, with
  // the reason told, when the stored deadline does not exist.
  bool Mostra();
  bool Nuova() const { return Progr_Scadenza <= 0; }
  // "ATT." ('A') or "PASS." ('P'), only on a new deadline.
  void CambiaTipo(const QString& tiposcad);
  // "R", "B", "D" and the RiBa batches made after the deadline's creation (or undated).
  QStringList ListaRiba() const;
  // A subject picked with the lookup, its values in the order of the data module's
  // Preleva_Campi_Cliente: code, name, address, "postcode town (province)", VAT number and
  // fiscal code into the row. The clearing empties the same columns.
  void ApplicaSoggetto(const QVariantList& valori);
  void PulisciSoggetto();
  // Posts the row (which writes it by key): true once it is in the database; the reason told
  // otherwise and the row left in edit.
  bool Salva();
  QString UltimoErrore() const { return errore_; }

 private:
  void DopoInserimento(DataSet& t);
  bool PrimaDelPost(DataSet& t);
  void DopoIlPost(DataSet& t);
  void Modifica();
  QString RagSoc(qint64 id) const;

  TDM_RK& dm_;
  QString errore_;
  bool scritto_ = false;
};

}  // namespace orv
