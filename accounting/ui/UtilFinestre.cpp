/*
 * Fits a window's height to its controls and builds text boxes that capitalise typing.
 */
#include "accounting/ui/UtilFinestre.h"

#include <QLineEdit>
#include <QWidget>
#include <algorithm>

namespace orv::contabilita::Util {

void AdattaAltezzaForm(QWidget* finestra) {
  if (!finestra) return;
  int fondo = 0;
  for (QObject* o : finestra->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->isWindow() || w->isHidden()) continue;
    // bottom() is top + height - 1: a control at 440, 30 high, gives 470, so a window 460 high
    // grows to 475.
    fondo = std::max(fondo, w->geometry().bottom() + 1);
  }
  if (finestra->height() < fondo + 5) finestra->resize(finestra->width(), fondo + 5);
}

QLineEdit* CampoMaiuscolo(QWidget* padre, int lunghezza) {
  auto* e = new QLineEdit(padre);
  if (lunghezza > 0) e->setMaxLength(lunghezza);
  QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
    const int pos = e->cursorPosition();
    // setText does not emit textEdited, so this cannot recurse.
    e->setText(t.toUpper());
    e->setCursorPosition(pos);
  });
  return e;
}

}  // namespace orv::contabilita::Util
