/*
 * Plugs the pricing services into the main data module, each under its interface type and built on
 * the same TDM_RK.
 */
#include "masterdata/prices/RegistraPrezzi.h"

#include "core/datamodule/TDM_RK.h"
#include "masterdata/pricelists/ArticoliDaXML.h"
#include "masterdata/pricelists/CostiArticoli.h"
#include "masterdata/pricelists/SincronizzaListini.h"
#include "masterdata/prices/AggiornamentoManuale.h"
#include "masterdata/prices/PrezziSchedaSconto.h"
#include "masterdata/prices/Ricarichi.h"

namespace orv {

// Ownership of each service passes to dm. Ricarichi, PrezziSchedaSconto and QueryPexoral keep the
// reference they are built with, so they must not be used once dm is gone.
void RegistraServiziPrezzi(TDM_RK& dm) {
  dm.registra<IRicarichi>(std::make_unique<Ricarichi>(dm));
  dm.registra<IPrezziArticoli>(std::make_unique<PrezziSchedaSconto>(dm));
  dm.registra<IQueryPexoral>(std::make_unique<QueryPexoral>(dm));
  dm.registra<ICostiArticoli>(std::make_unique<CostiArticoli>(dm));
  dm.registra<ISincronizzaListini>(std::make_unique<SincronizzaListini>(dm));
  dm.registra<IArticoliDaXML>(std::make_unique<ArticoliDaXML>(dm));
  // Without windows the manual update asks nothing and changes nothing.
  dm.registra<IAggiornamentoManuale>(std::make_unique<AggiornamentoManuale>(dm));
}

}  // namespace orv
