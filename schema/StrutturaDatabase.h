#pragma once
// The main data module's structure service, done by the upgrade module: one instance for the
// whole run (list windows call AdeguaIndice on it).
#include <memory>

#include "core/datamodule/TDM_RK.h"
#include "schema/TDMTracciati.h"

namespace orv {

class StrutturaDatabase : public IStrutturaDatabase {
 public:
  explicit StrutturaDatabase(const QString& cartellaProgramma);
  bool ControlloTracciati(QSqlDatabase connessione, const QString& versione) override;
  bool DoRecordPredefiniti(QSqlDatabase connessione, QStringList* errori) override;
  bool RecordPredefinitiDaCompletare(QSqlDatabase connessione) override;
  bool ControlloTracciatiIMPODOC(QSqlDatabase connessione) override;
  bool ArchivioIlleggibile() const override { return tracciati_.ArchivioIlleggibile(); }
  QStringList ScriptProcedura(const QString& nome) const override;
  TDMTracciati& tracciati() { return tracciati_; }

 private:
  TDMTracciati tracciati_;
};

}  // namespace orv
