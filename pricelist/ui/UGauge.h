#pragma once
// The price-list library's progress window: the application core's progress window under the
// library's name, opened and stepped by the library's own routines. Stepping does not let events
// run: a loop that wants the window repainted lets them run itself after each step.
#include <QPointer>
#include <QString>

#include "core/ui/TWGauge_RK.h"

namespace orv {

class TWGauge : public TWGauge_RK {
  Q_OBJECT
 public:
  explicit TWGauge(QWidget* owner = nullptr);
};

// Creates the window owned by `owner` (none: no owner), captioned, with the bar's maximum at
// least 1, and shows it without waiting. `gauge` stays empty when it cannot be made.
void ApriGauge(QPointer<TWGauge>& gauge, QWidget* owner, int massimo, bool annullaVisibile,
               const QString& caption);
// One step forward (never past the maximum); nothing when the window is gone.
void AvanzaGauge(const QPointer<TWGauge>& gauge);
// Closes the window, which frees itself; nothing when it is gone.
void ChiudiGauge(const QPointer<TWGauge>& gauge);

}  // namespace orv
