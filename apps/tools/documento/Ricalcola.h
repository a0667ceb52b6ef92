#pragma once
// orv_documento's `ricalcola <PROGRESSIVO> <listino 0-8> [--solo-costi]`: a stored document's
// rows, all selected, repriced from the items' cards in memory; nothing is saved. Answers
// {"messaggio", "LISTINO", "righe"}, each row by its DOCD column names.
#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include "apps/tools/strumento/Strumento.h"

namespace orv {

class TDM_RK;

namespace documento {

// The option that recalculates only the costs.
strumento::Opzione OpzioneSoloCosti();

// Exit code 0 done, 1 refused (document missing, recalculation refused), 2 bad arguments; the
// reason in `motivo` when not 0.
int Ricalcola(TDM_RK& dm, const QStringList& arg, bool solocosti, QJsonDocument& uscita,
              QString& motivo);

}  // namespace documento
}  // namespace orv
