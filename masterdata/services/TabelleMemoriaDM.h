#pragma once
// The main data module's memory tables that other subsystems fill, given their fields and
// events: the wholesalers' documents to import with their rows (which follow the document
// chosen in the list), the rows of an accounting registration (their causal described from the
// accounting database before each post) and the attachment rows (each posted row written to
// the external-documents store).
namespace orv {

class TDM_RK;

void PreparaTabelleDM(TDM_RK& dm);

}  // namespace orv
