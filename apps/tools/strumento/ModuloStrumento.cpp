/*
 * Builds the data module for a tool and opens its database. The recorded interaction is installed
 * before the opening; the services are registered only if it succeeds, otherwise the reason is
 * kept in `errore_`.
 */
#include "apps/tools/strumento/ModuloStrumento.h"

#include "apps/Orvilant_RK/ServiziAvvio.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/datamodule/TDM_RK.h"
#include "platform/Interazione.h"

namespace orv::strumento {

ModuloStrumento::ModuloStrumento(const Strumento& strumento, const QString& file,
                                 InterazioneRegistrata& interazione)
    : dm_(std::make_unique<TDM_RK>(nullptr, strumento.CartellaProgramma())) {
  dm_->setInterazione(&interazione);
  const FbEsito aperto = strumento.Apri(dm_->Connessione, file);
  if (!aperto.ok)
    errore_ = QStringLiteral("Database non aperto: ") + aperto.messaggio;
  else
    RegistraServizi(*dm_);
}

// Defined here, where TDM_RK is complete, as unique_ptr needs to delete it.
ModuloStrumento::~ModuloStrumento() = default;

}  // namespace orv::strumento
