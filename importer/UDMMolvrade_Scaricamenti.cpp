// Downloads of the importer: the brand files and their archives.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/util/Scaricamento.h"
#include "importer/UDMMolvrade.h"
#include "platform/Interazione.h"
#include "pricelist/data/UInternet.h"

namespace orv {

bool TDMMolvrade::DoDownload(const QString& url, const QString& destinazione,
                             Avanzamento* progresso, int tipo, const QString& caption, int riga,
                             int colonnaGriglia) {
  // With no VerificaConnessione set the download goes ahead; a check that answers false stops it
  // before the old file is touched.
  if (VerificaConnessione && !VerificaConnessione()) return false;
  if (QFileInfo::exists(destinazione)) QFile::remove(destinazione);
  // An old file that stays would pass for the new one.
  if (QFileInfo::exists(destinazione)) return false;
  // These members describe the running download while ScaricaFile works. PB and PBType are cleared
  // afterwards, so that no pointer to the caller's bar outlives the call, while record and colonna
  // keep their last values.
  PB = progresso;
  PBType = progresso ? tipo : -1;
  record = riga;
  colonna = colonnaGriglia;
  if (progresso && !caption.isEmpty()) progresso->ImpostaTesto(caption);
  const bool ok = ScaricaFile(IndirizzoCompleto(url), destinazione, progresso);
  PB = nullptr;
  PBType = -1;
  return ok && QFileInfo::exists(destinazione);
}

bool TDMMolvrade::EstraiTutto(const QString& archivio, const QString& cartella, bool cancella) {
  OpzioniEstrazione opzioni;
  opzioni.piatta = true;
  opzioni.limiteByte = LimiteArchivi;
  QString errore;
  if (!estraiZip(archivio, cartella, &errore, nullptr, opzioni)) {
    ultimoErrore_ = errore;
    return false;
  }
  // Reached only after a successful extraction, so a failed one leaves the archive in place.
  if (cancella) QFile::remove(archivio);
  return true;
}

}  // namespace orv
