/*
 * Carries messages, value questions, progress, file opening and the wait cursor from an abstract
 * interface to Qt windows. Progress objects hold their widgets through QPointer, so a window
 * destroyed during the work turns later updates into no-ops and makes Annullato answer true.
 * Setting a position runs pending events, which is how a press on the cancel button or a close
 * gets noticed while the caller is still working. Destroying a gauge or splash progress closes its
 * window, while one built on a given bar leaves that bar alone.
 */
#include "core/ui/InterazioneFinestre.h"

#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressBar>
#include <QUrl>
#include <QWidget>

#include "core/ui/MostraMessaggio.h"
#include "core/ui/TWDialogs_RK.h"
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
  // Pending events run last because they may delete the bar, and nothing here touches it
  // afterwards. They can also run other slots before the call returns, so a caller must expect
  // program state to change between two steps.
  void ImpostaPosizione(int posizione) override {
    if (barra_) barra_->setValue(posizione);
    QCoreApplication::processEvents();
  }
  int Posizione() const override { return barra_ ? barra_->value() : 0; }
  // An empty text brings back the percentage format instead of blanking the bar.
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
  // The base is built before finestra_, so the bar is read while the parameter still holds the
  // window, and only then is the pointer moved. A null window gives a null bar and counts as
  // cancelled from the start.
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
    // A maximum of 0 gives the range 0 to 0, which QProgressBar shows as a busy indicator.
    intro->PB3()->setRange(0, r.massimo);
    intro->PB3()->setValue(0);
    intro->show();
    QCoreApplication::processEvents();
    return std::make_unique<AvanzamentoIntro>(intro);
  }
  return std::make_unique<AvanzamentoGauge>(CreaGauge(nullptr, r.massimo, r.annullabile, r.titolo));
}

// The one value dialog of the program: a date, a text, or one entry of a list (answered by the
// entry's text), the question as its caption.
bool InterazioneFinestre::ChiediValore(const DomandaValore& domanda, QVariant& risultato) {
  TWDialogs_RK dialogo(qobject_cast<QWidget*>(proprietario_));
  const QString caption = domanda.contenuto.isEmpty() ? domanda.istruzione : domanda.contenuto;
  const QVariantList voci = domanda.iniziale.toList();
  switch (domanda.tipo) {
    case DomandaValore::Data:
      dialogo.valore_default = QVariantList{domanda.iniziale};
      dialogo.SetTipo(TWDialogs_RK::Data);
      break;
    case DomandaValore::Testo:
      dialogo.valore_default = QVariantList{domanda.iniziale};
      dialogo.SetTipo(TWDialogs_RK::Testo);
      break;
    case DomandaValore::Scelta:
      dialogo.lista_input = voci;
      dialogo.valore_default = QVariantList{0};
      dialogo.SetTipo(TWDialogs_RK::Lista);
      break;
    default:
      return false;
  }
  dialogo.SetCaption(caption);
  if (dialogo.Esegui() != 1) return false;
  const QVariant v = dialogo.risultato.toList().value(0);
  // A choice comes back as an index: with the entries A, B, C an answer of 1 stores "B". An empty
  // list has no valid index, so it ends in false with `risultato` untouched.
  if (domanda.tipo == DomandaValore::Scelta) {
    const int i = v.toInt();
    if (i < 0 || i >= voci.size()) return false;
    risultato = voci.at(i).toString();
    return true;
  }
  if (domanda.tipo == DomandaValore::Data && !v.toDate().isValid()) return false;
  risultato = v;
  return true;
}

void InterazioneFinestre::MostraFile(const QString& percorso) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(percorso));
}

// Qt stacks override cursors, so each call needs its own FineAttesa before the normal cursor
// returns.
void InterazioneFinestre::IniziaAttesa() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

void InterazioneFinestre::FineAttesa() { QGuiApplication::restoreOverrideCursor(); }

std::unique_ptr<Avanzamento> AvanzamentoSuBarra(QProgressBar* barra) {
  return std::make_unique<AvanzamentoBarra>(barra);
}

}  // namespace orv
