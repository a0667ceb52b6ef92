#pragma once
// Items that follow a wholesaler's price list take the costs of the articles they are linked
// to, read straight from the price-list database, optionally through a discount sheet.
#include "core/datamodule/ServiziPrezzi.h"

namespace orv {

class TDM_RK;

class SincronizzaListini : public ISincronizzaListini {
 public:
  explicit SincronizzaListini(TDM_RK& dm) : dm_(dm) {}
  void SincronizzaListino(const QString& listino, const QString& sigla, int quando, int qualedata,
                          const QDate& dataforzata, bool moltiplicatore_a_1,
                          const QString& arro_costi, int arro_costi_ndec, bool ricalcola_prezzi,
                          const QString& arro_prezzi, int arro_prezzi_ndec,
                          int prezzolis_from_metel, const QString& scheda_sconto, qint64 articolo,
                          Avanzamento* PB) override;

  // The sheet name that no sheet has: no rule applies.
  static constexpr const char* SchedaNessuna = "XOVNAPPOX";

 private:
  TDM_RK& dm_;
};

}  // namespace orv
