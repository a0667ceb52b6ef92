/*
 * Registers, for five page names, the factories that build their frames. RegistraPagineSoggetto
 * pairs each name with a frame class and its setup method, and Registra wraps the pair in a
 * function handed to the registry. No frame is built here: that happens when a factory is called
 * with a parent, a name and parameters.
 */
#include "apps/Orvilant_RK/PagineSoggetto.h"

#include "core/datamodule/TDM_RK.h"
#include "finance/ui/TFrameElencoDocumenti_RK.h"
#include "jobs/ui/TFrameAlberoCantieri_RK.h"
#include "jobs/ui/TFrameElencoContratti.h"
#include "jobs/ui/TFrameElencoImpianti.h"
#include "jobs/ui/TFrameScadManut.h"
#include "masterdata/ui/RegistroPagineArticolo.h"

namespace orv {

namespace {

// The frame made on the page, named, then set up with the card's parameters by `inizia`.
template <class F, class Inizia>
void Registra(TDM_RK& dm, const char* pagina, Inizia inizia) {
  // The factory holds `dm` by reference, so the data module must outlive any call to it; `inizia`
  // is copied in.
  RegistroPagineArticolo::di(dm).registra(
      QString::fromLatin1(pagina),
      [&dm, inizia](QWidget* su, const QString& nome, const QVariantList& parametri) -> QWidget* {
        auto* f = new F(dm, su);
        // Named before `inizia` runs, so the setup can already rely on the object name.
        f->setObjectName(nome);
        inizia(*f, parametri);
        return f;
      });
}

}  // namespace

void RegistraPagineSoggetto(TDM_RK& dm) {
  Registra<TFrameAlberoCantieri_RK>(dm, PaginaCommesse, [](TFrameAlberoCantieri_RK& f, const QVariantList& p) {
    f.InitFrameAlberoCantieri(p);
  });
  Registra<TFrameElencoContratti>(dm, PaginaContratti, [](TFrameElencoContratti& f, const QVariantList& p) {
    f.InitFrameElencoContratti(p);
  });
  Registra<TFrameElencoImpianti>(dm, PaginaImpianti, [](TFrameElencoImpianti& f, const QVariantList& p) {
    f.InitFrameElencoImpianti(p);
  });
  Registra<TFrameScadManut>(dm, PaginaScadManut, [](TFrameScadManut& f, const QVariantList& p) {
    f.InitFrameScadManut(p);
  });
  Registra<TFrameElencoDocumenti_RK>(dm, PaginaElencoDoc, [](TFrameElencoDocumenti_RK& f, const QVariantList& p) {
    f.InitFrameDocumenti(p);
  });
}

}  // namespace orv
