#pragma once
// The main data module's services that live with electronic invoices and document import:
// the document lock, the change of holder, the item links to price lists, the FatturaPA writer
// (on the documents' report) and the exchange with the e-invoicing service.
namespace orv {

class TDM_RK;

// Registers them on the data module (Orvilant_RK and the headless tools call it at start,
// after the documents' report, which it extends).
void RegistraServiziFatturaElettronica(TDM_RK& dm);

}  // namespace orv
