#pragma once
// The current firm's header (settings section "Default"), read by the print heads and the tax
// communications.
#include <QString>

namespace orv::contabilita {

class TDM;

struct IntestazioneDitta {
  QString Ragione, Indirizzo, CAP, Citta, Provincia, PartitaIVA, CodiceFiscale;

  static IntestazioneDitta Leggi(const TDM& dm);
  // Into the settings in memory, in the order of the window; saved with the settings.
  void Scrivi(TDM& dm) const;
};

}  // namespace orv::contabilita
