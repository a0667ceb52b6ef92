#pragma once
// The interaction seam shown on screen: messages in the message dialog, progress in the progress
// window (or the start-up splash), files opened with the desktop's handler. The programs with
// windows install it at start-up.
#include <memory>

#include "platform/Interazione.h"

class QProgressBar;
class QObject;

namespace orv {

class InterazioneFinestre : public Interazione {
 public:
  // `proprietario`: the window the messages belong to; none gives the application's main window.
  explicit InterazioneFinestre(QObject* proprietario = nullptr) : proprietario_(proprietario) {}

  bool ConSchermo() const override { return true; }
  int Messaggio(const QString& testo, int tipo, const QString& pulsanti,
                const QString& titolo = QString()) override;
  std::unique_ptr<Avanzamento> ApriAvanzamento(const RichiestaAvanzamento& richiesta) override;
  bool ChiediValore(const DomandaValore& domanda, QVariant& risultato) override;
  void MostraFile(const QString& percorso) override;
  void IniziaAttesa() override;
  void FineAttesa() override;

 private:
  QObject* proprietario_;
};

// A progress on a bar that a window already shows (a window passes its own bar to an engine);
// each step lets pending events run so the bar repaints. The bar is not owned; once it is gone
// (its window closed) the progress reports itself cancelled.
std::unique_ptr<Avanzamento> AvanzamentoSuBarra(QProgressBar* barra);

}  // namespace orv
