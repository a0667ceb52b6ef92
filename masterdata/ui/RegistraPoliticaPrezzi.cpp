/*
 * Gathers four registration calls behind one function, so that the start-up code passes the data
 * module once and needs none of their headers.
 */
#include "masterdata/ui/RegistraPoliticaPrezzi.h"

#include "masterdata/ui/TFrameRicarichi_RK.h"
#include "masterdata/ui/TFrameRiordini_RK.h"
#include "masterdata/ui/TFrameSconti.h"
#include "masterdata/ui/TWTabelleConversione.h"

namespace orv {

void RegistraPoliticaPrezzi(TDM_RK& dm) {
  RegistraFrameRicarichi(dm);
  RegistraFrameRiordini(dm);
  RegistraFrameSconti(dm);
  RegistraTabelleConversione(dm);
}

}  // namespace orv
