/*
 * Keeps the services in a plain list searched from the front by interface type, so a removal
 * leaves the others in registration order, which svuota needs to destroy the newest first.
 */
#include "core/datamodule/RegistroServizi.h"

#include <QString>

#include "core/datamodule/ServiziDM.h"

namespace orv {

void ServizioAssente(const char* nome) {
  throw ErroreDati(QStringLiteral("Servizio non disponibile in questa installazione: %1.")
                       .arg(QLatin1String(nome)));
}

RegistroServizi::Voce* RegistroServizi::trova(std::type_index tipo) {
  for (Voce& v : voci_)
    if (v.tipo == tipo) return &v;
  return nullptr;
}

const RegistroServizi::Voce* RegistroServizi::trova(std::type_index tipo) const {
  for (const Voce& v : voci_)
    if (v.tipo == tipo) return &v;
  return nullptr;
}

std::shared_ptr<void> RegistroServizi::togli(std::type_index tipo) {
  for (auto it = voci_.begin(); it != voci_.end(); ++it)
    if (it->tipo == tipo) {
      std::shared_ptr<void> s = std::move(it->servizio);
      // Already moved out of the entry, so the erase destroys no service while the list is
      // shifting.
      voci_.erase(it);
      return s;
    }
  return nullptr;
}

void RegistroServizi::svuota() {
  // A service may still ask for another while it goes.
  while (!voci_.empty()) {
    // Dies at the end of this turn, after the pop.
    const std::shared_ptr<void> ultimo = std::move(voci_.back().servizio);
    voci_.pop_back();
  }
}

}  // namespace orv
