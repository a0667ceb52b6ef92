#include "platform/FormatoItaliano.h"

#include <QRegularExpression>

namespace orv {

const QLocale& localeItaliano() {
  static const QLocale it(QLocale::Italian, QLocale::Italy);
  return it;
}

QString formatoData(const QDate& d) { return d.isValid() ? d.toString("dd/MM/yyyy") : QString(); }

QString formatoDataOra(const QDateTime& d) {
  return d.isValid() ? d.toString("dd/MM/yyyy hh:mm:ss") : QString();
}

std::optional<QDate> leggiData(const QString& testo) {
  const QString t = testo.trimmed();
  static const QRegularExpression separata(R"(^(\d{1,2})[/.\-](\d{1,2})[/.\-](\d{2}|\d{4})$)");
  static const QRegularExpression compatta(R"(^(\d{2})(\d{2})(\d{4})$)");
  auto m = separata.match(t);
  if (!m.hasMatch()) m = compatta.match(t);
  if (!m.hasMatch()) return std::nullopt;
  int anno = m.captured(3).toInt();
  // Two-digit years as the regional setting reads them: up to 49 in this century.
  if (m.captured(3).size() == 2) anno += anno < 50 ? 2000 : 1900;
  const QDate d(anno, m.captured(2).toInt(), m.captured(1).toInt());
  if (!d.isValid()) return std::nullopt;
  return d;
}

QString formatoNumero(double v, int decimali, bool migliaia) {
  QLocale loc = localeItaliano();
  if (!migliaia) loc.setNumberOptions(QLocale::OmitGroupSeparator);
  return loc.toString(v, 'f', decimali);
}

std::optional<double> leggiNumero(const QString& testo) {
  QString t = testo.trimmed();
  t.remove(' ');
  if (t.isEmpty()) return std::nullopt;
  if (t.contains(',')) {
    t.remove('.');
    t.replace(',', '.');
  } else if (t.count('.') > 1) {
    t.remove('.');
  }
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

std::optional<double> leggiNumeroRegionale(const QString& testo) {
  static const QRegularExpression forma(R"(^[+-]?(\d+(,\d*)?|,\d+)([eE][+-]?\d+)?$)");
  QString t = testo.trimmed();
  if (!forma.match(t).hasMatch()) return std::nullopt;
  t.replace(',', '.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

QString dataSql(const QDate& d) { return d.toString("MM-dd-yyyy"); }

QString numeroSql(double v, int decimali) {
  if (decimali < 0) return QString::number(v, 'g', QLocale::FloatingPointShortest);
  return QString::number(v, 'f', decimali);
}

QString dataFile(const QDate& d) { return d.toString("yyyyMMdd"); }

}  // namespace orv
