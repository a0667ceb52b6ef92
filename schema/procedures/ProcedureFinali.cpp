// Final bodies of the stored procedures: stock, order fulfilment, commissions, credit limit,
// grouped collections, item tree, job-site counts and plants.
#include "schema/procedures/Procedure.h"

namespace orv {

const QList<IstruzioneSQL>& ProcedureFinali() {
  static const QList<IstruzioneSQL> istruzioni = ProcedureMagazzinoOrdini() +
                                                 ProcedureProvvigioniImpianti();
  return istruzioni;
}

}  // namespace orv
