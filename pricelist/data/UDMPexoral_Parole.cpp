// The word index of the lists, as the table upkeep drives it: made with a list, switched off
// and on with its trigger and indexes, rebuilt when a load turns it back on.
#include "platform/IstruzioniFb.h"
#include "pricelist/data/IndiceParole.h"
#include "pricelist/data/SqlListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {

bool TDMPexoral::PreparaIndiceParole(const QString& prefisso) {
  parole::IndiceParole indice(connessione_, prefisso);
  if (indice.Prepara()) return true;
  ultimoErrore_ = indice.UltimoErrore();
  return false;
}

bool TDMPexoral::RicostruisciIndiceParole(const QString& prefisso) {
  parole::IndiceParole indice(connessione_, prefisso);
  const bool ok = indice.Prepara(nullptr, false) && indice.Ricostruisci();
  secondiRicostruzioneParole_ = indice.SecondiRicostruzione();
  if (!ok) ultimoErrore_ = indice.UltimoErrore();
  return ok;
}

bool TDMPexoral::AttivaDisattivaParole(const QString& prefisso, bool attiva) {
  parole::IndiceParole indice(connessione_, prefisso);
  // Off: searches read the partitions until the index stands for them again.
  if (!attiva) indice.Invalida();
  const QString stato = attiva ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE");
  QStringList istruzioni;
  for (const QString& lettera : Lettere) {
    const QString tabella = prefisso + '_' + lettera;
    int c = -1;
    if (EsisteTabella(tabella, c))
      istruzioni << QStringLiteral("ALTER TRIGGER %1 ").arg(parole::TriggerParole(tabella)) + stato;
  }
  // One commit for the group; a refused batch is switched one trigger at a time.
  if (!istruzioni.isEmpty() && !EseguiStrutturaInsieme(connessione_, istruzioni))
    for (const QString& s : istruzioni) sql::Esegui(connessione_, s);
  return !attiva || RicostruisciIndiceParole(prefisso);
}

}  // namespace orv
