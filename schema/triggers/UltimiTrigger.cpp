// Triggers that need every table: payments and collections.
#include "schema/Tracciato.h"

namespace orv {

// Registered step whose statements are still to come; the run keeps its place and its
// progress advance meanwhile.
const QList<IstruzioneSQL>& UltimiTrigger() {
  static const QList<IstruzioneSQL> istruzioni;
  return istruzioni;
}

}  // namespace orv
