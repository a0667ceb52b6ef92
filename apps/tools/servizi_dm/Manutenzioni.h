#pragma once
// orv_servizi_dm's maintenance and job-totals commands: a contract's deadlines, the batch
// recomputation, the planner's assignment and deletion, the visit card, the job totals and the
// quoted-versus-actual comparison.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "apps/tools/servizi_dm/Argomenti.h"

namespace orv {
class TDM_RK;
}

namespace orv::servizi_dm {

struct OpzioniManutenzioni {
  QString contratto, cliente, impianto;
  bool conContratto = false, conCliente = false, conImpianto = false;
};

bool ComandoManutenzioni(const QString& comando);
// Throws ArgomentiErrati when the arguments do not fit the command.
void ControllaManutenzioni(const QString& comando, const QStringList& parametri,
                           const OpzioniManutenzioni& o);
// The outcome, or none with the reason in `errore`. Throws ArgomentiErrati and ErroreDati.
std::optional<QJsonObject> EseguiManutenzioni(TDM_RK& dm, const QString& comando,
                                              const QStringList& parametri,
                                              const OpzioniManutenzioni& o, QString& errore);

extern const char UsoManutenzioni[];

}  // namespace orv::servizi_dm
