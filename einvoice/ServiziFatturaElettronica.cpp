#include "einvoice/ServiziFatturaElettronica.h"

#include "core/datamodule/TDM_RK.h"
#include "einvoice/ConnessioniArticolo.h"
#include "einvoice/DocumentiCondivisi.h"

namespace orv {

void RegistraServiziFatturaElettronica(TDM_RK& dm) {
  dm.setDocumentiCondivisi(std::make_unique<DocumentiCondivisi>(dm));
  dm.setConnessioniArticolo(std::make_unique<ConnessioniArticolo>(dm));
}

}  // namespace orv
