/*
 * Returns an empty statement list, one shared instance for every caller.
 */
#include "schema/procedures/Procedure.h"

namespace orv {

const QList<IstruzioneSQL>& ProcedureProvvigioniImpianti() {
  static const QList<IstruzioneSQL> istruzioni;
  return istruzioni;
}

}  // namespace orv
