#pragma once
// What every print of the books shares: the refusal that stops a print, and the currency it
// reports in with the conversion into it.
#include <QString>
#include <stdexcept>

#include "accounting/core/ErroreDatabase.h"

namespace orv::contabilita {

class TDM;

// A print or settlement that cannot go on; `detto`: the message was already shown to the user
// (a missing exchange rate is told where the conversion runs).
class RifiutoStampa : public std::runtime_error {
 public:
  explicit RifiutoStampa(const QString& testo, bool detto = false)
      : std::runtime_error(testo.toStdString()), testo_(testo), detto_(detto) {}
  const QString& testo() const { return testo_; }
  bool detto() const { return detto_; }

 private:
  QString testo_;
  bool detto_;
};

// "EUR" rounded to nearest for a period ending on or after the euro, else "LIT" (the VAT books
// round lire up).
struct ValutaLibro {
  QString valuta;
  QString modo;
  int decimali = 2;
  bool euro() const { return valuta == QLatin1String("EUR"); }
};

// One amount of currency `da` (empty: the print's own) in the print's currency; throws
// RifiutoStampa when the pair is missing.
double InValutaLibro(TDM& dm, const QString& da, const ValutaLibro& libro, double importo,
                     const QString& modo, double passo = 1);

// Runs a print: its refusal, or the database's words, go to `errore` (empty when the user was
// already told) and give false.
template <typename F>
bool StampaORifiuto(QString* errore, F&& lavoro) {
  try {
    return lavoro();
  } catch (const RifiutoStampa& e) {
    if (errore) *errore = e.detto() ? QString() : e.testo();
  } catch (const ErroreDatabase& e) {
    if (errore) *errore = e.testo();
  }
  return false;
}

}  // namespace orv::contabilita
