#include "apps/Orvilant_RK/ServiziAvvio.h"

#include "core/datamodule/TDM_RK.h"
#include "documents/datamodule/RegistraDocumenti.h"
#include "schema/StrutturaDatabase.h"

namespace orv {

void RegistraServizi(TDM_RK& dm) {
  dm.setStrutturaDatabase(std::make_unique<StrutturaDatabase>(dm.Cartella_Programma));
  RegistraServiziDocumenti(dm);
}

}  // namespace orv
