// Triggers of the plants, contracts, operations and visits.
#include "schema/Tracciato.h"

namespace orv {

// Registered step whose statements are still to come; the run keeps its place and its
// progress advance meanwhile.
const QList<IstruzioneSQL>& TriggerManutenzioni() {
  static const QList<IstruzioneSQL> istruzioni;
  return istruzioni;
}

}  // namespace orv
