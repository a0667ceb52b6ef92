#pragma once
// A drop as the window system delivers it: the drag enters at the point, then falls there.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace orv::test {

inline void Rilascia(QWidget* bersaglio, QMimeData& dati, QPoint punto) {
  QDragEnterEvent entra(punto, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bersaglio, &entra);
  QDropEvent cade(QPointF(punto), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(bersaglio, &cade);
}

// A text dragged from another window and dropped on the middle of the widget.
inline void Rilascia(QWidget* bersaglio, const QString& testo) {
  QMimeData dati;
  dati.setText(testo);
  Rilascia(bersaglio, dati, bersaglio->rect().center());
}

}  // namespace orv::test
