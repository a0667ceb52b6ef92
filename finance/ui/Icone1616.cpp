#include "finance/ui/Icone1616.h"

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
  const QColor c = QColor::fromHsv((indice * 47) % 360, 190, 210);
  g.setBrush(c);
  g.setPen(c.darker(150));
  g.drawEllipse(2, 2, 12, 12);
  g.end();
  return cache[indice] = QIcon(p);
}

}  // namespace orv
