#pragma once
// The three VAT check prints of "Servizi", without windows: the VAT totals by book type of each
// month of the year, the invoices registered more than once, the registrations whose debits and
// credits differ or carry fractions of a cent. None writes anything.
#include <QString>

namespace orv::contabilita {

class StampaTesto;
class TDM;
struct ContestoStampa;

// The texts start from NuovaStampa and StampaIntestazioni and end with ChiudiPaginaVuoto.
void ControlloCongruitaIVA(TDM& dm, StampaTesto& s);
void ControlloRegistrazioniDoppie(TDM& dm, StampaTesto& s);
void ControlloRegistrazioniNonChiuse(TDM& dm, StampaTesto& s);

// Their names for "--stampa": "controllo-congruita", "registrazioni-doppie",
// "registrazioni-non-chiuse".
bool StampaControlloCongruita(StampaTesto& s, const ContestoStampa& c, QString* errore);
bool StampaRegistrazioniDoppie(StampaTesto& s, const ContestoStampa& c, QString* errore);
bool StampaRegistrazioniNonChiuse(StampaTesto& s, const ContestoStampa& c, QString* errore);

}  // namespace orv::contabilita
