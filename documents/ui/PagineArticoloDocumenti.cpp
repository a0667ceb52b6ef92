/*
 * Plugs the attachment frame into the item card: the registered factory builds it under the page
 * widget, names it, loads it from the parameters, and returns it even when loading fails.
 */
#include "documents/ui/PagineArticoloDocumenti.h"

#include "core/datamodule/TDM_RK.h"
#include "documents/ui/TFrameDocSuDB.h"
#include "masterdata/ui/RegistroPagineArticolo.h"

namespace orv {

void RegistraPagineArticoloDocumenti(TDM_RK& dm) {
  RegistroPagineArticolo::di(dm).registra(
      PaginaDocumentazione,
      [&dm](QWidget* pagina, const QString& nome, const QVariantList& parametri) -> QWidget* {
        auto* f = new TFrameDocSuDB(dm, pagina);
        f->setObjectName(nome);
        f->InitFrameDocSuDB(parametri);  // a store out of reach shows its own message
        return f;
      });
}

}  // namespace orv
