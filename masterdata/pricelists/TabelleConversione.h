#pragma once
// The prefix conversions between two wholesalers' lists (TABCONVERSIONI) as their window keeps
// them: the rows of a pair of lists in memory, the origin list's prefixes loaded from the
// price-list database, the destination prefixes proposed from the conversion database, the same
// prefix or the producer's name, the deletion marks, and the save in one transaction.
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

#include "platform/dataset/MemTable.h"

namespace orv {

class TDM_RK;

class TabelleConversione {
 public:
  explicit TabelleConversione(TDM_RK& dm);

  MemTable& TMemConve() { return *conve_; }

  // The two combos' texts, as the window holds them.
  QString CB1, CB2;
  // "*" and the lists of ELENCOLIS, for both combos.
  QStringList listini;
  QString DalListino, AlListino;
  bool Modificato = false;
  bool listini_connessi = false;
  // The page shown: false prefix->prefix, true code->code.
  bool paginaCodici = false;

  // Opening: the price-list database connected and the combos filled ("*" chosen). False when
  // the price-list database cannot be reached.
  bool Apri();
  // "BQuery": the rows of the pair of lists in the combos. False, with the message, when the
  // lists are not two different ones or unsaved changes are pending.
  bool Query();
  // "E' necessario salvare/annullare le modifiche alla scheda." when changes are pending.
  bool ControllaStatoESalva();

  // "Inserimento manuale": a row with those fields, posted.
  bool Inserisci(const QVariantMap& campi);
  // "Cancella/Recupera riga corrente".
  bool CancellaRecupera();
  // The tick of the current row, flipped; 201 every row ticked, 202 none, 203 inverted.
  bool Spunta();
  void Seleziona(int comando);
  // "Carica sigle per il listino di origine": the rows added.
  int CaricaSigle();
  // "Tenta abbinamento…": every row without a destination prefix ("su tutte le sigle"), or only
  // the rows of that origin prefix ("solo su sigla corrente"). The rows given one.
  int TentaAbbinamento(const QString& sigla = QString());
  // "Salva": every row written or deleted in one transaction, then the query again. A
  // destination prefix list too long for the table is refused first, with nothing written.
  bool Salva();
  // "Annulla": the changes dropped.
  void Annulla();
  // Whether the window may close (it says why not).
  bool PuoChiudere() { return !ControllaStatoESalva(); }

  // A word that names no producer by itself ("ELETTRICA", "SPA" is not one).
  static bool ParolaGenerica(const QString& parola);
  // The key word of a producer's name: its longest word that is not generic (the earlier on
  // equal length); empty when none.
  static QString ParolaChiave(const QString& denominazione);
  // The longest destination prefix list the table stores.
  static constexpr int LunghezzaASigla = 25;

 private:
  bool InScrittura() const;
  QString SiglaDaPrecodici(const QString& sigla);
  TDM_RK& dm_;
  std::unique_ptr<MemTable> conve_;
  int ID_TEMP1 = 0;
};

}  // namespace orv
