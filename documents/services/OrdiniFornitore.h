#pragma once
// The supplier orders of the reorder proposals, made as a user makes them: a new document
// window of kind "OAF", its rows inserted by item code, saved by the card's own "Salva".
#include "masterdata/prices/Riordini.h"

namespace orv {

class IFinestraDocumento;

class OrdiniFornitore : public IOrdiniFornitore {
 public:
  explicit OrdiniFornitore(TDM_RK& dm) : dm_(dm) {}
  bool NuovoOrdine(qint64 fornitore, qint64 destinazione, const QVariantMap& testa) override;
  bool AggiungiRiga(qint64 articolo, double qta, const QDate& consegna) override;
  bool SalvaOrdine() override;
  qint64 Progressivo() const override;
  int Righe() const override;

 private:
  TDM_RK& dm_;
  IFinestraDocumento* finestra_ = nullptr;
};

}  // namespace orv
