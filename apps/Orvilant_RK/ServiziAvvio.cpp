/*
 * Fills the main data module with its services, one subsystem after another; the electronic
 * invoice step must stay after the documents' ones, whose report it builds on.
 */
#include "apps/Orvilant_RK/ServiziAvvio.h"

#include "core/datamodule/TDM_RK.h"
#include "documents/attachments/ServiziAllegati.h"
#include "einvoice/ServiziFatturaElettronica.h"
#include "jobs/ServiziCommesse.h"
#include "masterdata/prices/RegistraPrezzi.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "documents/RegistraDocumenti.h"
#include "documents/output/StampaDocumenti.h"
#include "schema/StrutturaDatabase.h"

namespace orv {

void RegistraServizi(TDM_RK& dm) {
  // Built from Cartella_Programma, which the data module must therefore already hold when this
  // runs.
  dm.registra<IStrutturaDatabase>(std::make_unique<StrutturaDatabase>(dm.Cartella_Programma));
  RegistraServiziAnagrafiche(dm);
  RegistraServiziAllegati(dm);
  RegistraServiziCommesse(dm);
  RegistraServiziDocumenti(dm);
  RegistraServiziStampaDocumenti(dm);
  RegistraServiziFatturaElettronica(dm);  // extends the documents' report
  RegistraServiziPrezzi(dm);
}

}  // namespace orv
