#pragma once
// The current firm's header (settings section "Default"), read by the print heads and the tax
// communications.
#include <QString>

namespace orv::contabilita {

class TDM;

struct IntestazioneDitta {
  QString Ragione, Indirizzo, CAP, Citta, Provincia, PartitaIVA, CodiceFiscale;

  // The accounting's own header; while it is still empty, the company the main program holds
  // (its PARAMETRI row), so a new install shows and prints the firm already entered there.
  static IntestazioneDitta Leggi(const TDM& dm);
  // The company of the main program's database named by the folder's CFGDB.txt (section
  // Archivio, as the main program opens it); empty when that database cannot be read.
  static IntestazioneDitta DalProgrammaPrincipale(const QString& cartellaProgramma);
  bool Vuota() const;
  // Into the settings in memory, in the order of the window; saved with the settings.
  void Scrivi(TDM& dm) const;
};

}  // namespace orv::contabilita
