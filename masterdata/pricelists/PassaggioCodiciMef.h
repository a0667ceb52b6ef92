#pragma once
// The administrator's one-off move of the items coded on the old codes of the wholesaler's
// list "MEF" to its new codes: each new article keeps the old code in FILLER. An item found
// there exactly once takes the new prefix and code, its document rows the new composite code,
// and a link to the new article; when another item already carries the new code through a link
// to another list, that item gets the MEF link instead and this one keeps its code.
#include <QString>

#include "core/datamodule/TDM_RK.h"

namespace orv {

class PassaggioCodiciMef : public IPassaggioCodiciMef {
 public:
  explicit PassaggioCodiciMef(TDM_RK& dm) : dm_(dm) {}

  // What a run did.
  struct Esito {
    bool listini = false;  // the price-list database was reached
    int spostati = 0;      // items moved to their new code
    int collegatiAltri = 0;  // MEF links given to another item instead
    QString errore;        // the database error that stopped the run
  };
  Esito Esegui();
  void PassaggioNuoviCodiciMef() override { Esegui(); }

  static constexpr char Proprietario[] = "MEFNEW";

 private:
  // True when exactly one link of another item to a list other than MEF has the code; that
  // item gets the MEF link when no other item has it yet.
  bool CollegaMefAdAltroArticolo(const QString& sigla, const QString& codice, const QString& descrizione,
                                 qint64 articolo, bool& aggiunto);
  // The item's MEF link with that code, added when missing.
  void CollegaMefNuovo(const QString& sigla, const QString& codice, const QString& descrizione, qint64 articolo);
  void NuovoCollegamento(const QString& sigla, const QString& codice, const QString& descrizione, qint64 articolo);

  TDM_RK& dm_;
};

}  // namespace orv
