#pragma once
// The rules of one discount sheet as the rules frame edits them, without any window: loaded into
// a memory table, each posted rule stored at once (a new one takes its key from the generator),
// a rule refused by the database left in editing with the engine's words, a rule deleted, the
// whole sheet emptied. Inside a transaction of the caller's (the sheet made on the fly) the
// writes join it and the caller keeps or drops them.
#include <QString>

#include "platform/dataset/MemTable.h"

namespace orv {

class TDMPexoral;

class RegoleSchedaSconto {
 public:
  RegoleSchedaSconto(TDMPexoral& dm, const QString& scheda);

  const QString& Scheda() const { return scheda_; }
  bool SoloLettura() const { return scheda_ == QLatin1String("DEFAULT"); }
  bool Temporanea() const { return scheda_.startsWith(QLatin1String("__")); }
  // Rows: the SCHEDESCONTO columns and KEYSCONTI, ordered by SIGLA, FAMSCO, FAMSTAT, ARTICOLO.
  MemTable Regole;

  // (Re)loads the sheet's rules, back on the rule that was current when it is still there.
  bool Carica();
  // A new rule of the sheet, in editing (ID 0, empty keys, "N" flags).
  bool Nuova();
  // Posts the rule in editing; false (the rule stays in editing) with the database's words.
  bool Salva();
  void Annulla();
  // The current rule deleted (not a new one); false when there was none or it was refused.
  bool CancellaRegola();
  // Every rule of the sheet deleted.
  bool Azzera();
  // The rules an article drop adds, one per article (ID 0, article rule, pieces blocked).
  int AggiungiArticoli(const QString& xml);
  // "Calcola" of a group (tag 0 base, 1 extra, 2 markups) on the rule in editing.
  bool Calcola(int tag);
  QString UltimoErrore() const { return errore_; }
  // The list's own discounts by KEYSCONTI (a temporary sheet shows them as "Da Listino").
  QHash<QString, QString> ScontiListino;
  QString ScontiListinoDi(const QString& chiave) const;

 private:
  bool scrivi(DataSet& riga);
  TDMPexoral& dm_;
  QString scheda_;
  QString errore_;
};

}  // namespace orv
