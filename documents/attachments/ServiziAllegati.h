#pragma once
// The external-documents store as a service of the main data module, on its ConneDocExt.
namespace orv {

class TDM_RK;

// Registers the store on the data module (Orvilant_RK and the headless tools call it at start).
void RegistraServiziAllegati(TDM_RK& dm);

}  // namespace orv
