#pragma once
// What the main program wires together at start-up: the services that later subsystems
// implement for the main data module. The headless tools call it too.
namespace orv {
class TDM_RK;
void RegistraServizi(TDM_RK& dm);
}  // namespace orv
