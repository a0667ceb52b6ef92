#include "core/datamodule/LettoreArchivio.h"

#include <QSqlDriver>

#include "core/datamodule/TDM_RK.h"
#include "platform/FbClient.h"

namespace orv {

LettoreArchivio::LettoreArchivio(TDM_RK& dm) : dm_(dm) {}

LettoreArchivio::~LettoreArchivio() = default;

bool LettoreArchivio::Righe(const QString& sql, const QVariantList& valori, int massimo,
                            QList<QVariantList>* righe, QString* errore) {
  // The module's connection may have been replaced by another one: the reader follows it.
  if (!lettore_ || connessione_.driver() != dm_.Connessione.driver()) {
    lettore_.reset();
    connessione_ = dm_.Connessione;
    lettore_ = std::make_unique<LettoreFb>(connessione_);
  }
  return lettore_->righe(sql, valori, massimo, righe, errore);
}

void LettoreArchivio::RilasciaIstruzioni() {
  if (lettore_) lettore_->rilasciaIstruzioni();
}

}  // namespace orv
