#include "documents/ui/FinestreDocumenti.h"

#include "core/datamodule/TDM_RK.h"
#include "core/ui/ApriFinestre.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "documents/ui/TWDocumento_RK.h"

namespace orv {

void RegistraFinestreDocumenti(TDM_RK& dm) {
  VoceFinestra nuovo;
  // The document services own the window and give it its name, one per new document.
  nuovo.passi = [&dm](int, const QVariant&) {
    if (ServiziCicloDocumento* servizi = ServiziCicloDocumento::di(dm))
      servizi->NuovoDocumentoUtente();
  };
  ApriFinestre::di(dm).registra(60, nuovo);
  // Every document window the services open is the card.
  RegistraSchedeDocumento(dm);
}

}  // namespace orv
