// Triggers of the document rows, heads and references.
#include "schema/Tracciato.h"

namespace orv {

// Registered step whose statements are still to come; the run keeps its place and its
// progress advance meanwhile.
const QList<IstruzioneSQL>& TriggerDocumenti() {
  static const QList<IstruzioneSQL> istruzioni;
  return istruzioni;
}

}  // namespace orv
