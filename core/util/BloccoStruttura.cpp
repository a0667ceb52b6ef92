#include "core/util/BloccoStruttura.h"

#include "core/util/OggettiDB.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/CatalogoFb.h"
#include "platform/ConnessioneFb.h"
#include "platform/FbClient.h"

namespace orv {

BloccoStrutturaDb::BloccoStrutturaDb(const QSqlDatabase& db, QString tabella)
    : db_(db), tabella_(std::move(tabella)) {}

BloccoStrutturaDb::~BloccoStrutturaDb() = default;

bool BloccoStrutturaDb::acquisisci(int attesaMs) {
  // Made in one statement with its key, so that two programs starting together cannot both hold
  // a row; the one whose creation failed finds the other's table.
  CatalogoFb c(db_);
  if (!c.EsisteTabella(tabella_) && c.Riuscita()) {
    // The first table of a new file: what a creation killed here left must go first, or the
    // key's index can never be built.
    LiberaRelazioniOrfane(db_);
    const EsitoIstruzione creata =
        EseguiDDL(db_, QStringLiteral("CREATE TABLE %1 (CHIAVE VARCHAR(15) NOT NULL, "
                                      "CONSTRAINT PK_%1 PRIMARY KEY (CHIAVE))")
                           .arg(tabella_));
    if (!creata && !CatalogoFb(db_).EsisteTabella(tabella_)) {
      errore_ = creata.messaggio.isEmpty() ? creata.RigaErrore() : creata.messaggio;
      return false;
    }
  }
  const DestinazioneDb d = DestinazioneDa(db_);
  riga_ = std::make_unique<BloccoRiga>(d.nomeCompleto(), d.utente, d.password, tabella_,
                                       QStringLiteral("CHIAVE"), QStringLiteral("STRUTTURA"));
  if (riga_->acquisisci(attesaMs)) return true;
  if (ArrestoSuSegnale::Richiesto())
    errore_ = QStringLiteral("Aggiornamento del database %1.").arg(ArrestoSuSegnale::Descrizione());
  else
    errore_ = QStringLiteral("Il database è in aggiornamento da parte di un altro programma: "
                             "riprovare più tardi.\r") +
              riga_->ultimoErrore();
  return false;
}

}  // namespace orv
