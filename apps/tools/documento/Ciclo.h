#pragma once
// orv_documento's lifecycle commands: `salva` and `totali` run a document as `righe` does and
// then save it whole or total it; `cancella` deletes a stored document.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "apps/tools/strumento/Strumento.h"

namespace orv {
class InterazioneRegistrata;
class TDM_RK;
class TDMDocumento_RK;
}  // namespace orv

namespace orv::strumenti {

using EsitoComando = strumento::Esito;

// What a command adds to the `righe` run: its keys, how a new document starts, and what runs
// before the document is printed (`numera` is then left to it).
struct EstensioneRighe {
  QStringList chiavi;
  std::function<void(TDMDocumento_RK& doc)> prepara;
  std::function<EsitoComando(TDMDocumento_RK& doc, const QJsonObject& richiesta)> nuovo;
  std::function<EsitoComando(TDMDocumento_RK& doc, const QJsonObject& richiesta)> dopo;
};

EstensioneRighe ComandoSalva(TDM_RK& dm, InterazioneRegistrata& interazione);
EstensioneRighe ComandoTotali(TDM_RK& dm, InterazioneRegistrata& interazione);
// `cancella <PROGRESSIVO>`: {"cancellato":true,"messaggi":[...]}.
EsitoComando ComandoCancella(TDM_RK& dm, InterazioneRegistrata& interazione,
                             const QString& argomento, QJsonObject& uscita);

}  // namespace orv::strumenti
