#pragma once
// The manual update of item costs and prices by a percentage or an amount, with rounding and
// the link to the price policy; the options come from the dialog "Ricalcolo manuale dei
// prezzi", which the window layer supplies.
#include <QStringList>
#include <functional>

#include "core/datamodule/ServiziPrezzi.h"

namespace orv {

class TDM_RK;

// The dialog's choices; -1 where nothing is chosen.
struct SceltaRicalcoloManuale {
  int quanti = -1;    // 0 selected items, 1 items shown, 2 every item
  int cosa = -1;      // 0 costs, 1 prices, 2 costs and prices
  int politica = -1;  // 0 unlink, 1 relink, 2 leave the flag
  int tipoarr = -1;   // 0 none, 1 up, 2 down, 3 nearest
  int ncifre = -1;    // decimals 0..5
  bool is_percentuale = true;
  double valore = 0;
  // Confirmable only with every group chosen: the rounding never gets negative decimals.
  bool Completa() const {
    return quanti >= 0 && cosa >= 0 && politica >= 0 && tipoarr >= 0 && ncifre >= 0;
  }
};

// Shows the dialog with the three captions of "which items" and the one preselected; true
// with `scelta` filled when confirmed.
using FinestraRicalcoloManuale =
    std::function<bool(const QStringList& quanti, SceltaRicalcoloManuale& scelta)>;

class AggiornamentoManuale : public IAggiornamentoManuale {
 public:
  // Without a window nothing is asked and nothing changes.
  explicit AggiornamentoManuale(TDM_RK& dm, FinestraRicalcoloManuale finestra = {})
      : dm_(dm), finestra_(std::move(finestra)) {}
  void AggiornamentoManualeArticoli(MemTable& T) override;
  void RicalcolaCostiPrezziArticolo(qint64 progr, int cosa, int politica, int tipoarr,
                                    int ncifre, bool is_percentuale, double v) override;

  // price * 100 / base to 2 decimals, minus 100; 0 when equal, when the base is not positive
  // or the figure is not finite.
  static double VariazioneSuBase(double prezzo, double base);

 private:
  TDM_RK& dm_;
  FinestraRicalcoloManuale finestra_;
};

}  // namespace orv
