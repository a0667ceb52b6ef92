/*
 * Shows a small progress window that stays on top while its caller works through a long operation.
 * CreaGauge builds and shows it, AvanzaGauge moves it one step and lets events run, ChiudiGauge
 * closes it. The window deletes itself on closing, so the helpers hold it through a QPointer and
 * test it before use. DoDownload instead feeds the bar from a file transfer.
 */
#include "core/ui/TWGauge_RK.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/ui/InterazioneFinestre.h"
#include "core/util/FileCsvExcel.h"
#include "core/util/Scaricamento.h"
#include "platform/Interazione.h"

namespace orv {

TWGauge_RK::TWGauge_RK(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      verificaConnessione_(InternetConnesso) {
  setObjectName(QStringLiteral("WGauge_RK"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Calcoli in corso..."));
  setFixedSize(312, 58);

  gauge1_ = new QProgressBar(this);
  gauge1_->setObjectName(QStringLiteral("Gauge1"));
  gauge1_->setFixedSize(295, 14);
  gauge1_->setTextVisible(true);
  // Minimum and maximum both 0 make Qt show a busy bar, until a real maximum is set.
  gauge1_->setRange(0, 0);
  gauge1_->setValue(0);

  bAnnulla_ = new QPushButton(QStringLiteral("ANNULLA"), this);
  bAnnulla_->setObjectName(QStringLiteral("BAnnulla"));
  bAnnulla_->setVisible(false);
  connect(bAnnulla_, &QPushButton::clicked, this, [this] {
    annullato_ = true;
    gauge1_->setProperty("Tag", 1);
    emit annullato();
  });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 4, 8, 4);
  layout->setSpacing(2);
  layout->addWidget(gauge1_, 0, Qt::AlignHCenter);
  layout->addWidget(bAnnulla_, 0, Qt::AlignHCenter);
}

void TWGauge_RK::setAnnullaVisible(bool visibile) {
  annullaVisible_ = visibile;
  // Before the window is shown only the wish is stored; showEvent applies it together with the
  // matching height.
  if (isVisible()) bAnnulla_->setVisible(visibile);
}

void TWGauge_RK::showEvent(QShowEvent* event) {
  gauge1_->setValue(0);
  bAnnulla_->setVisible(annullaVisible_);
  // The button needs room below the bar.
  setFixedSize(312, annullaVisible_ ? 58 + bAnnulla_->sizeHint().height() : 58);
  // Centring comes after the resize above, since rect() must already have the final height.
  if (const QScreen* schermo = screen() ? screen() : QGuiApplication::primaryScreen())
    move(schermo->availableGeometry().center() - rect().center());
  QDialog::showEvent(event);
}

void TWGauge_RK::closeEvent(QCloseEvent* event) {
  gauge1_->setValue(gauge1_->maximum());
  QDialog::closeEvent(event);
}

bool TWGauge_RK::DoDownload(const QString& url, const QString& destinazione,
                            const QString& caption) {
  // Checked before the caption changes, so a refusal leaves the window untouched. An empty
  // function counts as connected.
  if (verificaConnessione_ && !verificaConnessione_()) return false;
  setWindowTitle(caption);
  setAnnullaVisible(false);

  // The window going away stops the transfer.
  const std::unique_ptr<Avanzamento> avanzamento = AvanzamentoSuBarra(PB() ? PB() : Gauge1());
  // PB() comes from a QPointer, so an external bar destroyed meanwhile reads as null and Gauge1
  // takes over.
  return ScaricaFile(url, destinazione, avanzamento.get());
}

QPointer<TWGauge_RK> CreaGauge(QWidget* owner, int massimo, bool annullaVisibile,
                               const QString& caption) {
  QPointer<TWGauge_RK> finestra = new TWGauge_RK(owner);
  finestra->setWindowTitle(caption);
  // A maximum of 0 would leave the range at 0 to 0 and the bar busy, so 0 or less becomes 1.
  finestra->Gauge1()->setMaximum(massimo < 1 ? 1 : massimo);
  finestra->setAnnullaVisible(annullaVisibile);
  finestra->show();
  return finestra;
}

void AvanzaGauge(const QPointer<TWGauge_RK>& finestra) {
  if (finestra) {
    QProgressBar* barra = finestra->Gauge1();
    if (barra->value() < barra->maximum()) barra->setValue(barra->value() + 1);
  }
  // Runs even without a window, so the application stays responsive; a press of the cancel button
  // is delivered here.
  QCoreApplication::processEvents();
}

void ChiudiGauge(const QPointer<TWGauge_RK>& finestra) {
  if (finestra && finestra->isVisible()) finestra->close();
}

}  // namespace orv
