#pragma once
// orv_servizi_dm's job commands: the tree, a new job, state, deletion, copy to another
// subject, the to-do list, the change of customer and the batch labour documents.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

#include "apps/tools/servizi_dm/Argomenti.h"

namespace orv {
class TDM_RK;
}

namespace orv::servizi_dm {

struct OpzioniCommesse {
  QString soggetto, padre, cerca, stati, periodo, anno, su;
  bool conSoggetto = false, conPadre = false, conCerca = false, conStati = false,
       conPeriodo = false, conAnno = false, conSu = false;
};

// Whether the command is one of these.
bool ComandoCommesse(const QString& comando);
// Throws ArgomentiErrati when the arguments do not fit the command.
void ControllaCommesse(const QString& comando, const QStringList& parametri,
                       const OpzioniCommesse& o);
// The outcome, or none with the reason in `errore`. Throws ArgomentiErrati (a bad JSON, an
// unknown field) and ErroreDati.
std::optional<QJsonObject> EseguiCommesse(TDM_RK& dm, const QString& comando,
                                          const QStringList& parametri, const OpzioniCommesse& o,
                                          QString& errore);

// The usage lines of these commands.
extern const char UsoCommesse[];

}  // namespace orv::servizi_dm
