/*
 * Polls every 10 ms, while an event loop runs, for an open message dialog, so that a blocking one
 * cannot stall a test.
 */
#include "tests/support/core/SupportoConnessioni.h"

#include "core/ui/MostraMessaggio.h"

namespace orv::test {

RaccoltaMessaggi::RaccoltaMessaggi() {
  timer_.setInterval(10);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // An answered dialog may still be open at the next tick; the result check keeps it from being
    // noted twice.
    if (TWMessaggio* m = MessaggioAperto(); m && m->risultato() == NessunPulsante) {
      testi << m->testo();
      titoli << m->windowTitle();
      m->premi(0);
    }
  });
  timer_.start();
}

}  // namespace orv::test
