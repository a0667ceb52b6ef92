#pragma once
// What the documents give the main data module at start-up: the factory of headless document
// data modules, the document services of their lifecycle and the free row numbers; and to the
// subject card, the discount-sheet chooser.
namespace orv {
class TDM_RK;
void RegistraServiziDocumenti(TDM_RK& dm);
void RegistraServiziSoggetto(TDM_RK& dm);
}  // namespace orv
