#include "accounting/core/IntestazioneDitta.h"

#include "accounting/core/TDM.h"

namespace orv::contabilita {

IntestazioneDitta IntestazioneDitta::Leggi(const TDM& dm) {
  auto v = [&dm](const char* chiave) { return dm.ReadStringIniFile("Default", chiave, QString()); };
  return {v("Ragione"), v("Indirizzo"), v("Cap"),          v("Citta"),
          v("Provincia"), v("PartitaIVA"), v("CodiceFiscale")};
}

void IntestazioneDitta::Scrivi(TDM& dm) const {
  dm.WriteStringIniFile("Default", "Ragione", Ragione);
  dm.WriteStringIniFile("Default", "Indirizzo", Indirizzo);
  dm.WriteStringIniFile("Default", "Cap", CAP);
  dm.WriteStringIniFile("Default", "Citta", Citta);
  dm.WriteStringIniFile("Default", "Provincia", Provincia);
  dm.WriteStringIniFile("Default", "PartitaIVA", PartitaIVA);
  dm.WriteStringIniFile("Default", "CodiceFiscale", CodiceFiscale);
}

}  // namespace orv::contabilita
