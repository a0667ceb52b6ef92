#include "documents/RegistraDocumenti.h"

#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "documents/services/ArticoliListino.h"
#include "documents/services/DocumentiGrossisti.h"
#include "documents/services/ServiziRighe.h"

namespace orv {

void RegistraServiziDocumenti(TDM_RK& dm) {
  dm.setFabbricaDocumenti([&dm] { return std::make_unique<TDMDocumento_RK>(dm); });
  dm.setServiziDocumenti(std::make_unique<ServiziCicloDocumento>(dm));
  dm.setRigheDocumento(std::make_unique<ServiziRighe>(dm));
  dm.setArticoliListino(std::make_unique<ArticoliTarvessa>(dm));
  dm.setDocumentiImportati(std::make_unique<DocumentiGrossisti>(dm));
}

}  // namespace orv
