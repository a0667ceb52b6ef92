/*
 * Gives the data module one new object per service interface, each built on that same module, then
 * prepares its memory tables. PrimaNota is built twice, so the single operation and the import
 * share rules but no object state.
 */
#include "masterdata/services/RegistraAnagrafiche.h"

#include "core/datamodule/TDM_RK.h"
#include "masterdata/pricelists/PassaggioCodiciMef.h"
#include "masterdata/services/InserimentoArticolo.h"
#include "masterdata/services/PrimaNota.h"
#include "masterdata/services/TabelleMemoriaDM.h"
#include "masterdata/services/XMLRecord.h"

namespace orv {

void RegistraServiziAnagrafiche(TDM_RK& dm) {
  dm.registra<IXMLRecord>(std::make_unique<XMLRecord>(dm));
  dm.registra<IInserimentoArticoli>(std::make_unique<InserimentoArticolo>(dm));
  // One first note: the same rules behind the single operation and the import.
  dm.registra<IOperazioniPrimaNota>(std::make_unique<PrimaNota>(dm));
  dm.registra<IImportaPrimaNota>(std::make_unique<PrimaNota>(dm));
  dm.registra<IPassaggioCodiciMef>(std::make_unique<PassaggioCodiciMef>(dm));
  PreparaTabelleDM(dm);
}

}  // namespace orv
