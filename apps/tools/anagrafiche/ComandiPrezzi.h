#pragma once
// orv_anagrafiche's commands on the price policy and the administration of codes: each reads
// its request, runs the frame's rules on the data module and fills the output object; the exit
// code.
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace orv {
class TDM_RK;
}

namespace orv::strumento {

extern const QStringList kChiaviSconti;
extern const QStringList kChiaviConversioni;
extern const QStringList kChiaviMef;
extern const QStringList kChiaviRicarichi;
extern const QStringList kChiaviRiordini;

int ComandoRicarichi(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo);
int ComandoRiordini(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo);
int ComandoConversioni(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo);
int ComandoMef(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo);
int ComandoSconti(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo);

}  // namespace orv::strumento
