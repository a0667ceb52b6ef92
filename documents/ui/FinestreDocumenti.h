#pragma once
// The documents' window-kind codes in the data module's opener (60, a new document), and the
// document card as the window of every document the services open.
namespace orv {
class TDM_RK;
void RegistraFinestreDocumenti(TDM_RK& dm);
}  // namespace orv
