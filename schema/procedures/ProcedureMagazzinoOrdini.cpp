#include "schema/procedures/Procedure.h"

namespace orv {

const QList<IstruzioneSQL>& ProcedureMagazzinoOrdini() {
  static const QList<IstruzioneSQL> istruzioni;
  return istruzioni;
}

}  // namespace orv
