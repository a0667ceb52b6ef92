// Final bodies of the stored procedures: stock, order fulfilment, commissions, credit limit,
// grouped collections, item tree, job-site counts and plants.
#include "schema/Tracciato.h"

namespace orv {

// Registered step whose statements are still to come; the run keeps its place meanwhile.
const QList<IstruzioneSQL>& ProcedureFinali() {
  static const QList<IstruzioneSQL> istruzioni;
  return istruzioni;
}

}  // namespace orv
