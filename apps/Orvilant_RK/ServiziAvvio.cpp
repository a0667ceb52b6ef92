#include "apps/Orvilant_RK/ServiziAvvio.h"

#include "core/config/Connessioni.h"
#include "core/datamodule/TDM_RK.h"
#include "schema/TDMTracciati.h"

namespace orv {
namespace {

// The structure data module lives for the whole run: list windows call AdeguaIndice on it.
class StrutturaDatabase : public IStrutturaDatabase {
 public:
  StrutturaDatabase(TDM_RK& dm, bool interattivo) : dm_(dm) {
    tracciati_.Interattivo = interattivo;
    tracciati_.CartellaProgramma = dm.Cartella_Programma;
    // A destructive rebuild always keeps a copy first.
    tracciati_.CopiaDiSicurezza = [this](QString& errore) {
      const EsitoBackup e = BackupDatabase(tracciati_.Connessione);
      if (!e.ok) errore = e.errore;
      return e.ok;
    };
  }
  bool ControlloTracciati(QSqlDatabase connessione, const QString& versione) override {
    tracciati_.Connessione = connessione;
    tracciati_.VERSIONE_ARCHIVI = versione;
    return tracciati_.ControlloTracciati();
  }
  void DoRecordPredefiniti(QSqlDatabase) override {}
  bool ControlloTracciatiIMPODOC(QSqlDatabase connessione) override {
    const QSqlDatabase principale = tracciati_.Connessione;
    tracciati_.Connessione = connessione;
    const bool esito = tracciati_.ControlloTracciatiIMPODOC();
    tracciati_.Connessione = principale;
    return esito;
  }

 private:
  TDM_RK& dm_;
  TDMTracciati tracciati_;
};

}  // namespace

std::unique_ptr<IStrutturaDatabase> CreaStrutturaDatabase(TDM_RK& dm, bool interattivo) {
  return std::make_unique<StrutturaDatabase>(dm, interattivo);
}

void RegistraServizi(TDM_RK& dm, bool interattivo) {
  dm.setStrutturaDatabase(CreaStrutturaDatabase(dm, interattivo));
}

}  // namespace orv
