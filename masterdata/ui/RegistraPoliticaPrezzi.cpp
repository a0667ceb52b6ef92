#include "masterdata/ui/RegistraPoliticaPrezzi.h"

#include "masterdata/ui/TFrameSconti.h"

namespace orv {

void RegistraPoliticaPrezzi(TDM_RK& dm) {
  RegistraFrameSconti(dm);
}

}  // namespace orv
