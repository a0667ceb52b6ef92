#pragma once
// orv_servizi_dm's plant and contract commands: the plant tree by mode, a plant card's save,
// the clone commands and drops, the contract link, the operations of a plant, the contract
// card's save and the contract list.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "apps/tools/servizi_dm/Argomenti.h"

namespace orv {
class TDM_RK;
}

namespace orv::servizi_dm {

struct OpzioniImpianti {
  QString cerca, su, cliente, comando;
  bool conCerca = false, conSu = false, conCliente = false, conComando = false;
  bool nascosti = false, figli = false;
};

bool ComandoImpianti(const QString& comando);
// Throws ArgomentiErrati when the arguments do not fit the command.
void ControllaImpianti(const QString& comando, const QStringList& parametri,
                       const OpzioniImpianti& o);
// The outcome, or none with the reason in `errore`. Throws ArgomentiErrati and ErroreDati.
std::optional<QJsonObject> EseguiImpianti(TDM_RK& dm, const QString& comando,
                                          const QStringList& parametri, const OpzioniImpianti& o,
                                          QString& errore);

extern const char UsoImpianti[];

}  // namespace orv::servizi_dm
