/*
 * Opens, steps and closes a progress window held through a QPointer, which empties itself when the
 * window is destroyed.
 */
#include "pricelist/ui/UGauge.h"

#include <QProgressBar>

namespace orv {

TWGauge::TWGauge(QWidget* owner) : TWGauge_RK(owner) {
  setObjectName(QStringLiteral("WGauge"));
  setWindowTitle(QStringLiteral("Calcoli in corso..."));
}

void ApriGauge(QPointer<TWGauge>& gauge, QWidget* owner, int massimo, bool annullaVisibile,
               const QString& caption) {
  gauge = new TWGauge(owner);  // frees itself when closed
  gauge->setWindowTitle(caption);
  // Qt shows a busy indicator when minimum and maximum are both 0.
  gauge->Gauge1()->setMaximum(massimo > 0 ? massimo : 1);
  gauge->setAnnullaVisible(annullaVisibile);
  gauge->show();
}

void AvanzaGauge(const QPointer<TWGauge>& gauge) {
  if (!gauge) return;
  QProgressBar* barra = gauge->Gauge1();
  if (barra->value() < barra->maximum()) barra->setValue(barra->value() + 1);
}

void ChiudiGauge(const QPointer<TWGauge>& gauge) {
  // The converted pointer type selects the TWGauge_RK overload instead of recursing here.
  orv::ChiudiGauge(QPointer<TWGauge_RK>(gauge.data()));
}

}  // namespace orv
