/*
 * Fills the main data module with the implementations of the document services.
 */
#include "documents/RegistraDocumenti.h"

#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "documents/services/ArticoliListino.h"
#include "documents/services/DocumentiGrossisti.h"
#include "documents/services/OrdiniFornitore.h"
#include "documents/services/ServiziRighe.h"
#include "masterdata/subjects/SchedaSoggetto.h"

namespace orv {

void RegistraServiziDocumenti(TDM_RK& dm) {
  // The factory keeps a reference to `dm` and builds a new document module at each call, so `dm`
  // must outlive it.
  dm.setFabbricaDocumenti([&dm] { return std::make_unique<TDMDocumento_RK>(dm); });
  dm.registra<IServiziDocumenti>(std::make_unique<ServiziCicloDocumento>(dm));
  dm.registra<IRigheDocumento>(std::make_unique<ServiziRighe>(dm));
  dm.registra<IArticoliListino>(std::make_unique<ArticoliTarvessa>(dm));
  dm.registra<IDocumentiImportati>(std::make_unique<DocumentiGrossisti>(dm));
  dm.registra<IOrdiniFornitore>(std::make_unique<OrdiniFornitore>(dm));
  RegistraServiziSoggetto(dm);
}

void RegistraServiziSoggetto(TDM_RK& dm) {
  // Builds a ServiziRighe for each choice and drops it afterwards; only the reference to `dm` is
  // kept, which must still be valid when the chooser is called.
  ServiziSchedaSoggetto::di(dm).scegliSchedaSconto = [&dm] { return ServiziRighe(dm).ScegliSchedaSconto(); };
}

}  // namespace orv
