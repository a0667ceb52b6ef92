#pragma once
// orv_documento's "prezzo" command: prices a copy of one item and writes nothing.
#include <QJsonObject>
#include <QString>

namespace orv {

class TDM_RK;
namespace strumento {
class Strumento;
}

namespace documento {

// The exit code (0 done, 1 item missing or database not opened, 2 bad arguments), with the
// reason in `motivo` when not 0; `uscita` gets scheda_ricarichi, articolo and prezzi. "pexoral"
// is opened as the tool opens its database.
int ComandoPrezzo(TDM_RK& dm, const strumento::Strumento& strumento, const QJsonObject& richiesta,
                  QJsonObject& uscita, QString& motivo);

}  // namespace documento
}  // namespace orv
