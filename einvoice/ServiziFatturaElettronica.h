#pragma once
// The main data module's services that live with electronic invoices and document import:
// the document lock, the change of holder and the item links to price lists.
namespace orv {

class TDM_RK;

// Registers them on the data module (Orvilant_RK and the headless tools call it at start).
void RegistraServiziFatturaElettronica(TDM_RK& dm);

}  // namespace orv
