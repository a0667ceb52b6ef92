#pragma once
// What the plant and contract windows share: a card brought forward by its window name, a
// command whose database error is shown, and a text drag started from a view.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QString>
#include <QWidget>
#include <functional>

#include "core/datamodule/TDM_RK.h"
#include "platform/Interazione.h"

namespace orv {

// The open card of that class and name, shown and raised; none when there is none.
template <class W>
W* PortaAvanti(const QString& nome) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* s = qobject_cast<W*>(w); s && s->objectName() == nome) {
      s->show();
      s->raise();
      s->activateWindow();
      return s;
    }
  return nullptr;
}

// Runs the command; a database error reaches the user as the standard error message.
inline void EseguiOMostra(TDM_RK& dm, const std::function<void()>& lavoro) {
  try {
    lavoro();
  } catch (const std::exception& e) {
    dm.interazione().Messaggio(QString::fromUtf8(e.what()), TMErrore, QStringLiteral("Ok"));
  }
}

// A copy drag of the text from `sorgente`; nothing without a text.
inline void TrascinaTesto(QWidget* sorgente, const QString& testo) {
  if (testo.isEmpty()) return;
  auto* dati = new QMimeData;
  dati->setText(testo);
  auto* drag = new QDrag(sorgente);
  drag->setMimeData(dati);
  drag->exec(Qt::CopyAction);
}

}  // namespace orv
