#pragma once
// The price-policy frames of the frame host and the administration windows of the code
// migrations, registered with the window opener at start-up.
namespace orv {

class TDM_RK;

void RegistraPoliticaPrezzi(TDM_RK& dm);

}  // namespace orv
