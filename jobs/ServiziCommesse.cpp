#include "jobs/ServiziCommesse.h"

#include "core/datamodule/TDM_RK.h"
#include "jobs/PagamentiPrimaNota.h"
#include "jobs/ServiziDocumenti.h"
#include "jobs/ServiziVari.h"
#include "jobs/TemplateDocumenti.h"
#include "platform/dataset/MemTable.h"

namespace orv {

void RegistraServiziCommesse(TDM_RK& dm) {
  dm.registra<ITemplateDocumenti>(std::make_unique<TemplateDocumenti>(dm));
  dm.registra<IPagamentiPrimaNota>(std::make_unique<PagamentiPrimaNota>(dm));
  dm.registra<IServiziDocumentiDM>(std::make_unique<ServiziDocumenti>(dm));
  dm.registra<IServiziVariDM>(std::make_unique<ServiziVari>(dm));
}

}  // namespace orv
