#pragma once
// orv_documento's "stampa" command: a stored document's print buffers, and with "uscita" its
// PDF written and stored as the document's attachment.
#include <QJsonObject>
#include <QString>

namespace orv {
class TDM_RK;
namespace strumento {
class Strumento;
}

namespace documento {

// The exit code (0 done, 1 refused or failed, 2 bad request) and, when not 0, the reason.
// "docext" is opened as the tool opens its database.
int Stampa(orv::TDM_RK& dm, const strumento::Strumento& strumento, const QJsonObject& richiesta,
           QJsonObject& uscita, QString& motivo);

}  // namespace documento
}  // namespace orv
