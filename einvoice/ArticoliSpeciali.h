#pragma once
// Items for rows made from imported data: the item linked to a wholesaler's price-list code
// (created from the price-list library when missing), and the item-tree groups of labour,
// vehicles and general costs with their neutral items.
#include <QString>

#include "core/datamodule/TDM_RK.h"

namespace orv {

class ArticoliSpeciali {
 public:
  explicit ArticoliSpeciali(TDM_RK& dm) : dm_(dm) {}

  // The item of the code (or of `codice2`), found through CONNESSIONI or created from the
  // library; above 0 when found or created. `imponi_costo_netto` -1: no imposed cost.
  qint64 FromArticoloListiniToArticoloOV(const QString& listino, const QString& codice,
                                         double imponi_costo_netto, const QString& codice2);
  // ACCORPAINTO of the group of quote row kind `cosa` (1-10) when above 0, else -1.
  qint64 GetArticoloSpeciale(int cosa);
  // Gives the tree node its neutral item (found by its code or appended).
  void CreaArticoloNeutroGruppo(qint64 id_albero);

  // The special groups and their neutral items exist afterwards; a second run creates nothing.
  void CreaArticoliSpeciali();

 private:
  qint64 CercaArticoloDaConnessione(const QString& listino, const QString& codice);
  qint64 CreaArticoloDaListino(const QString& listino, const QString& codice, double costo);

  TDM_RK& dm_;
};

}  // namespace orv
