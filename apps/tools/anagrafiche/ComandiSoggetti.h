#pragma once
// orv_anagrafiche's commands on the subject card ("soggetto") and the subject list
// ("soggetti"): each checks its request, runs it on the data module and fills the output
// object; the exit code.
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace orv {
class TDM_RK;
}

namespace orv::strumento {

extern const QStringList kChiaviSoggetto;
extern const QStringList kChiaviSoggetti;

int ComandoSoggetto(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo);
int ComandoSoggetti(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo);

}  // namespace orv::strumento
