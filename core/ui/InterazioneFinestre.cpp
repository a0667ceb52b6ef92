#include "core/ui/InterazioneFinestre.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QUrl>

#include "core/ui/MostraMessaggio.h"
#include "core/ui/TWGauge_RK.h"
#include "core/ui/TWIntro.h"

namespace orv {

namespace {

// Any progress on a bar of a window that may go away meanwhile (the user closes it): the bar
// gone means stop.
class AvanzamentoBarra : public Avanzamento {
 public:
  explicit AvanzamentoBarra(QProgressBar* barra) : barra_(barra) {}
  void ImpostaMassimo(int massimo) override {
    if (barra_) barra_->setMaximum(massimo);
  }
  int Massimo() const override { return barra_ ? barra_->maximum() : 0; }
  void ImpostaPosizione(int posizione) override {
    if (barra_) barra_->setValue(posizione);
    QCoreApplication::processEvents();
  }
  int Posizione() const override { return barra_ ? barra_->value() : 0; }
  void ImpostaTesto(const QString& testo) override {
    if (barra_) barra_->setFormat(testo.isEmpty() ? QStringLiteral("%p%") : testo);
  }
  bool Annullato() const override { return !barra_; }
  void Chiudi() override {}

 protected:
  QPointer<QProgressBar> barra_;
};

class AvanzamentoGauge : public AvanzamentoBarra {
 public:
  explicit AvanzamentoGauge(QPointer<TWGauge_RK> finestra)
      : AvanzamentoBarra(finestra ? finestra->Gauge1() : nullptr), finestra_(std::move(finestra)) {}
  ~AvanzamentoGauge() override { Chiudi(); }
  void ImpostaTesto(const QString& testo) override {
    if (finestra_) finestra_->setWindowTitle(testo);
  }
  // Pressing "ANNULLA" or closing the window both stop the work.
  bool Annullato() const override { return !finestra_ || finestra_->Annullato(); }
  void Chiudi() override { ChiudiGauge(finestra_); }

 private:
  QPointer<TWGauge_RK> finestra_;
};

class AvanzamentoIntro : public AvanzamentoBarra {
 public:
  explicit AvanzamentoIntro(TWIntro* intro) : AvanzamentoBarra(intro->PB3()), intro_(intro) {}
  ~AvanzamentoIntro() override { Chiudi(); }
  void Chiudi() override {
    if (intro_) intro_->close();  // it frees itself
  }

 private:
  QPointer<TWIntro> intro_;
};

}  // namespace

int InterazioneFinestre::Messaggio(const QString& testo, int tipo, const QString& pulsanti,
                                   const QString& titolo) {
  return MostraMessaggio(testo, tipo, pulsanti, proprietario_, titolo);
}

std::unique_ptr<Avanzamento> InterazioneFinestre::ApriAvanzamento(
    const RichiestaAvanzamento& r) {
  if (r.stile == RichiestaAvanzamento::Avvio) {
    auto* intro = new TWIntro();  // frees itself when closed
    intro->PB3()->setRange(0, r.massimo);
    intro->PB3()->setValue(0);
    intro->show();
    QCoreApplication::processEvents();
    return std::make_unique<AvanzamentoIntro>(intro);
  }
  return std::make_unique<AvanzamentoGauge>(CreaGauge(nullptr, r.massimo, r.annullabile, r.titolo));
}

void InterazioneFinestre::MostraFile(const QString& percorso) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(percorso));
}

void InterazioneFinestre::IniziaAttesa() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

void InterazioneFinestre::FineAttesa() { QGuiApplication::restoreOverrideCursor(); }

std::unique_ptr<Avanzamento> AvanzamentoSuBarra(QProgressBar* barra) {
  return std::make_unique<AvanzamentoBarra>(barra);
}

}  // namespace orv
