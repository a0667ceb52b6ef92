#pragma once
// What the main program wires together at start-up: the services that later subsystems
// implement for the main data module.
#include <memory>

namespace orv {
class TDM_RK;
class IStrutturaDatabase;

std::unique_ptr<IStrutturaDatabase> CreaStrutturaDatabase(TDM_RK& dm, bool interattivo);
void RegistraServizi(TDM_RK& dm, bool interattivo);
}  // namespace orv
