#include "masterdata/prices/RegistraPrezzi.h"

#include "core/datamodule/TDM_RK.h"
#include "masterdata/pricelists/ArticoliDaXML.h"
#include "masterdata/pricelists/CostiArticoli.h"
#include "masterdata/pricelists/SincronizzaListini.h"
#include "masterdata/prices/AggiornamentoManuale.h"
#include "masterdata/prices/PrezziSchedaSconto.h"
#include "masterdata/prices/Ricarichi.h"

namespace orv {

void RegistraServiziPrezzi(TDM_RK& dm) {
  dm.setRicarichi(std::make_unique<Ricarichi>(dm));
  dm.setPrezziArticoli(std::make_unique<PrezziSchedaSconto>(dm));
  dm.setQueryPexoral(std::make_unique<QueryPexoral>(dm));
  dm.setCostiArticoli(std::make_unique<CostiArticoli>(dm));
  dm.setSincronizzaListini(std::make_unique<SincronizzaListini>(dm));
  dm.setArticoliDaXML(std::make_unique<ArticoliDaXML>(dm));
  // Without windows the manual update asks nothing and changes nothing.
  dm.setAggiornamentoManuale(std::make_unique<AggiornamentoManuale>(dm));
}

}  // namespace orv
