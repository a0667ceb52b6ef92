#pragma once
// The main data module's services that live with jobs and maintenance: print templates and
// attachments, payments and first note, document services, small services.
namespace orv {

class TDM_RK;

// Registers them on the data module (Orvilant_RK and the headless tools call it at start).
void RegistraServiziCommesse(TDM_RK& dm);

}  // namespace orv
