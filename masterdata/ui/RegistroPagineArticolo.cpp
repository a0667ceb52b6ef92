/*
 * Keeps one registry of page builders per data module, as a direct child found again by its object
 * name and created on first use; crea runs the builder stored for a page, or gives null.
 */
#include "masterdata/ui/RegistroPagineArticolo.h"

#include "core/datamodule/TDM_RK.h"

namespace orv {

namespace {
constexpr char kNome[] = "RegistroPagineArticolo";
}

RegistroPagineArticolo& RegistroPagineArticolo::di(TDM_RK& dm) {
  if (auto* r = dm.findChild<RegistroPagineArticolo*>(kNome, Qt::FindDirectChildrenOnly)) return *r;
  auto* r = new RegistroPagineArticolo(&dm);  // owned by the data module
  r->setObjectName(kNome);
  return *r;
}

QWidget* RegistroPagineArticolo::crea(const QString& pagina, QWidget* su, const QString& nome,
                                      const QVariantList& parametri) const {
  const auto v = voci_.find(pagina);
  return v == voci_.end() ? nullptr : v->second(su, nome, parametri);
}

}  // namespace orv
