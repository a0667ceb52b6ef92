#pragma once
// The headless switches' interaction: every question gets its first button (Yes), what was
// said is kept in order.
#include "platform/Interazione.h"

namespace orv::contabilita {

class InterazioneSi : public InterazioneRegistrata {
 public:
  int Messaggio(const QString& testo, int tipo, const QString& pulsanti,
                const QString& titolo) override {
    InterazioneRegistrata::Messaggio(testo, tipo, pulsanti, titolo);
    messaggi.last().risposta = PrimoPulsante;
    return PrimoPulsante;
  }
};

}  // namespace orv::contabilita
