#pragma once
// Binds the menu bar's import and integration entries to what carries them out: the price-list
// library's catalogue window, the quote import, the importer set-up, the MEF conversions and
// code migration, the online update and the remote-assistance clients; and the VAT rates sent
// to the accounting bridge before the accounting program starts.
#include <memory>

namespace orv {

class ComandiIntegrazione;
class TDM_RK;
class TWPrincipale_RK;

// The commands live as long as the bar; the returned object is the one the entries call.
std::shared_ptr<ComandiIntegrazione> ImpostaComandiIntegrazione(TWPrincipale_RK& menu, TDM_RK& dm);

// "Listini esterni": shows the library's window, places it where it was stored, collapses its
// navigator. A failing call ends its own step only.
void ApriListiniEsterni(TDM_RK& dm);

}  // namespace orv
