/*
 * Adjusts the parameters passed to a window according to its code, and works out a number format
 * with two to five decimals from a value.
 */
#include <QLocale>
#include <cmath>

#include "core/datamodule/TDM_RK.h"

namespace orv {

QVariant TDM_RK::ParametriFinestra(int quale, const QVariant& p) {
  // An index past the end gives an invalid QVariant, so code 152 also works without parameters.
  const auto elemento = [&p](int i) {
    const QVariantList l = p.toList();
    return i < l.size() ? l.at(i) : QVariant();
  };
  switch (quale) {
    case 80: return 1;
    case 120: return QVariantList{QString(), QStringLiteral("S"), QStringLiteral("S")};
    case 141: return QVariantList{QStringLiteral("TUTTICLIENTI"), QString()};
    case 150: return QVariantList{QStringLiteral("TIPICI"), 0};
    case 151: return QVariantList{QStringLiteral("TUTTICLIENTI"), 0};
    case 152: return QVariantList{QStringLiteral("IMPIANTO"), elemento(0)};
    case 180: return QVariantList{0, 0, QString()};
    default: return p;
  }
}

QString TDM_RK::SettaDecimali(const QVariant& valore) {
  bool ok = false;
  double v = valore.toDouble(&ok);
  // Text that is no number, infinity and NaN count as 0 and get two decimals, as negative values
  // do.
  if (!ok || !std::isfinite(v)) v = 0;
  int decimali = 2;
  if (v > 0) {
    // 15 significant digits first, then 5 decimals: the places beyond the 15th read as 0.
    const double arrotondato = QString::number(v, 'g', 15).toDouble();
    const QString testo = QLocale(QLocale::Italian).toString(arrotondato, 'f', 5);
    const qsizetype virgola = testo.indexOf(QLatin1Char(','));
    if (virgola >= 0)
      for (int posto = 3; posto <= 5; ++posto) {
        // The last nonzero place from the third to the fifth wins: 1.2305 is written "1,23050", so
        // the result is four decimals, while 1.25 stays at two.
        const QChar c = virgola + posto < testo.size() ? testo.at(virgola + posto) : QChar();
        if (c.isDigit() && c != QLatin1Char('0')) decimali = posto;
      }
  }
  return QStringLiteral("#,##0.") + QString(decimali, QLatin1Char('0'));
}

}  // namespace orv
