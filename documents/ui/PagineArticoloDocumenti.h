#pragma once
// The attachment frame as the item card's "DOCUMENTAZIONE ESTERNA" page.
namespace orv {
class TDM_RK;
void RegistraPagineArticoloDocumenti(TDM_RK& dm);
}  // namespace orv
