#include "einvoice/ServiziFatturaElettronica.h"

#include "core/datamodule/TDM_RK.h"
#include "einvoice/ConnessioniArticolo.h"
#include "einvoice/DocumentiCondivisi.h"

namespace orv {

void RegistraServiziFatturaElettronica(TDM_RK& dm) {
  dm.registra<IDocumentiCondivisi>(std::make_unique<DocumentiCondivisi>(dm));
  dm.registra<IConnessioniArticolo>(std::make_unique<ConnessioniArticolo>(dm));
}

}  // namespace orv
