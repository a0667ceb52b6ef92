#pragma once
// orv_documento's `scheda <JSON>`: the document card's rules without a screen, driven by a
// list of actions as a user would click and type them.
#include <QJsonObject>
#include <QString>

namespace orv {
class InterazioneRegistrata;
class TDM_RK;
}  // namespace orv

namespace orv::documento {

// Exit 0 done, 1 document missing, 2 bad request or unknown action (nothing done then).
int Scheda(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonObject& richiesta,
           QJsonObject& uscita, QString& motivo);

}  // namespace orv::documento
