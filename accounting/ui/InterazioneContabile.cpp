/*
 * Progress of long procedures is drawn on the status window that InterazioneContabile holds by
 * reference. A plain window request gets an adapter that shows the window on creation, drives its
 * bar and label, and hides it when closed or destroyed. Maximum and position are read back from
 * the bar itself, so the adapter keeps no copy of them.
 */
#include "accounting/ui/InterazioneContabile.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include "accounting/ui/TFStatus.h"

namespace orv::contabilita {

namespace {

class AvanzamentoStatus : public Avanzamento {
 public:
  AvanzamentoStatus(TFStatus& s, const RichiestaAvanzamento& r) : s_(s) {
    s_.Mostra(r.titolo, QString(), r.massimo);
  }
  ~AvanzamentoStatus() override { Chiudi(); }
  void ImpostaMassimo(int m) override { s_.barra()->setMaximum(m); }
  int Massimo() const override { return s_.barra()->maximum(); }
  void ImpostaPosizione(int p) override {
    // Incrementa takes a step, not a position: with the bar at 30, a request for 50 passes 20.
    s_.Incrementa(p - s_.barra()->value());
    // The window repaints and the program stays responsive between steps.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  int Posizione() const override { return s_.barra()->value(); }
  void ImpostaTesto(const QString& t) override {
    s_.etichetta()->setText(t);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  bool Annullato() const override { return false; }
  // Runs from the destructor too, so the flag keeps a second call from hiding the window again.
  void Chiudi() override {
    if (chiuso_) return;
    chiuso_ = true;
    s_.Nascondi();
  }

 private:
  TFStatus& s_;
  bool chiuso_ = false;
};

}  // namespace

std::unique_ptr<Avanzamento> InterazioneContabile::ApriAvanzamento(const RichiestaAvanzamento& r) {
  // A cancellable request goes to the base class because Annullato() above always answers false.
  if (r.stile != RichiestaAvanzamento::Finestra || r.annullabile)
    return InterazioneFinestre::ApriAvanzamento(r);
  return std::make_unique<AvanzamentoStatus>(stato_, r);
}

}  // namespace orv::contabilita
