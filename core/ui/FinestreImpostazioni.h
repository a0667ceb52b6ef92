#pragma once
// The settings and administration windows the main program opens: the tables window for the
// window-kind codes 0 to 10 ("Tabella_" + code), the configuration parameters (11, always new,
// modal), the print settings windows with the printers, preview and designer of the document
// print, and the "Utilità" procedures bound to the menu bar's entries.
#include <memory>

namespace orv {

class ComandiAmministrazione;
class TDM_RK;
class TWPrincipale_RK;

void RegistraFinestreImpostazioni(TDM_RK& dm);
// The procedures live as long as the bar; a folder is chosen with the folder dialog.
std::shared_ptr<ComandiAmministrazione> ImpostaComandiAmministrazione(TWPrincipale_RK& menu, TDM_RK& dm);

}  // namespace orv
