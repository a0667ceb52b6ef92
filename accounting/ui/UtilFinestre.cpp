#include "accounting/ui/UtilFinestre.h"

#include <QWidget>
#include <algorithm>

namespace orv::contabilita::Util {

void AdattaAltezzaForm(QWidget* finestra) {
  if (!finestra) return;
  int fondo = 0;
  for (QObject* o : finestra->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || w->isHidden()) continue;
    fondo = std::max(fondo, w->geometry().bottom() + 1);
  }
  if (finestra->height() < fondo + 5) finestra->resize(finestra->width(), fondo + 5);
}

}  // namespace orv::contabilita::Util
