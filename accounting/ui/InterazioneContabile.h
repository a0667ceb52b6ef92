#pragma once
// The accounting program's interaction on screen: the suite's message dialog, and the progress
// of long procedures in the program's own progress window TFStatus.
#include "core/ui/InterazioneFinestre.h"

namespace orv::contabilita {

class TFStatus;

class InterazioneContabile : public InterazioneFinestre {
 public:
  // `stato` is not owned and outlives the interaction.
  explicit InterazioneContabile(TFStatus& stato, QObject* proprietario = nullptr)
      : InterazioneFinestre(proprietario), stato_(stato) {}
  std::unique_ptr<Avanzamento> ApriAvanzamento(const RichiestaAvanzamento& richiesta) override;

 private:
  TFStatus& stato_;
};

}  // namespace orv::contabilita
