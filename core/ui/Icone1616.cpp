#include "core/ui/Icone1616.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace orv {

QIcon Icona1616(int indice) {
  static QHash<int, QIcon> cache;
  if (const auto i = cache.constFind(indice); i != cache.constEnd()) return *i;
  // No image list ships with us: one coloured mark per number.
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  // The states a user must tell apart at a glance get fixed colours: red for what is missing or
  // refused, orange for what is partial or urgent, green for what is done.
  static const QHash<int, QColor> fissi = {
      {41, Qt::red},          {202, Qt::red},        {234, Qt::red},
      {238, Qt::red},         {27, Qt::red},         {203, QColor(255, 150, 0)},
      {239, QColor(255, 150, 0)}, {235, QColor(255, 200, 0)}, {236, QColor(255, 200, 0)},
      {40, QColor(0, 170, 0)},    {204, QColor(0, 170, 0)},   {243, QColor(0, 170, 0)},
      {28, QColor(0, 170, 0)},    {241, QColor(40, 110, 230)}};
  const QColor c = fissi.value(indice, QColor::fromHsv((indice * 47) % 360, 190, 210));
  g.setBrush(c);
  g.setPen(c.darker(150));
  g.drawEllipse(2, 2, 12, 12);
  g.end();
  return cache[indice] = QIcon(p);
}

}  // namespace orv
