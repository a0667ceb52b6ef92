// Triggers of the item tree, items, jobs and the other tables of the first table step.
#include "schema/Tracciato.h"

namespace orv {

// Registered step whose statements are still to come; the run keeps its place and its
// progress advance meanwhile.
const QList<IstruzioneSQL>& TriggerDaAlberoArticoliADocAperti() {
  static const QList<IstruzioneSQL> istruzioni;
  return istruzioni;
}

}  // namespace orv
