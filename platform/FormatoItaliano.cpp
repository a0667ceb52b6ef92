/*
 * Writes and reads dates and numbers in the Italian form, and writes the forms used for SQL and
 * file names. The readers return nullopt for text they do not accept, except numeroDiValore, which
 * falls back to 0. They differ in how they take a point: leggiNumero may keep it as a decimal
 * mark, leggiImportoDigitato prefers thousands when the groups fit, and leggiNumeroRegionale
 * refuses it. Dates and regional numbers try a hand-written scan before the regular expressions,
 * and the two must agree.
 */
#include "platform/FormatoItaliano.h"

#include <QRegularExpression>

namespace orv {

// Built on first use and shared from then on, so callers may keep the reference. Whoever needs
// other options has to change a copy, as formatoNumero does.
const QLocale& localeItaliano() {
  static const QLocale it(QLocale::Italian, QLocale::Italy);
  return it;
}

QString formatoData(const QDate& d) {
  if (!d.isValid()) return QString();
  int a = 0, m = 0, g = 0;
  d.getDate(&a, &m, &g);
  // By hand for the years of four digits: the official books print hundreds of thousands of
  // dates, and QDate::toString parses its pattern each time.
  if (a < 1000 || a > 9999) return d.toString("dd/MM/yyyy");
  const char16_t t[10] = {char16_t(u'0' + g / 10), char16_t(u'0' + g % 10), u'/',
                          char16_t(u'0' + m / 10), char16_t(u'0' + m % 10), u'/',
                          char16_t(u'0' + a / 1000), char16_t(u'0' + a / 100 % 10),
                          char16_t(u'0' + a / 10 % 10), char16_t(u'0' + a % 10)};
  // QString copies the ten characters, so the local array may go out of scope.
  return QString(reinterpret_cast<const QChar*>(t), 10);
}

QString formatoDataOra(const QDateTime& d) {
  return d.isValid() ? d.toString("dd/MM/yyyy hh:mm:ss") : QString();
}

namespace {

// An ASCII date read by hand, as the patterns below read it; nullopt when it is not one of
// them. A price list reads a date on every line, and the patterns were a fifth of its reading.
std::optional<std::optional<QDate>> dataAscii(QStringView t) {
  // The result has two levels: an empty outer optional leaves the decision to the patterns in
  // leggiData, while an empty inner one means the text is certainly no date.
  int parti[3] = {0, 0, 0}, cifre[3] = {0, 0, 0}, p = 0;
  for (const QChar q : t) {
    const char16_t c = q.unicode();
    if (c >= 0x80) return std::nullopt;  // other digits: the patterns decide
    if (c >= u'0' && c <= u'9') {
      // Eight digits at most keep parti within an int, and no accepted form has a longer part.
      if (++cifre[p] > 8) return std::optional<QDate>();
      parti[p] = parti[p] * 10 + (c - u'0');
    } else if ((c == u'/' || c == u'.' || c == u'-') && p < 2 && cifre[p] > 0) {
      ++p;
    } else {
      return std::optional<QDate>();
    }
  }
  int giorno, mese, anno;
  // 05032024 is read as the number 5032024: divided by 1000000 it gives day 5, 503 % 100 gives
  // month 3, and the last four digits give 2024.
  if (p == 0 && cifre[0] == 8) {
    giorno = parti[0] / 1000000;
    mese = parti[0] / 10000 % 100;
    anno = parti[0] % 10000;
  } else if (p == 2 && cifre[0] <= 2 && cifre[1] <= 2 && (cifre[2] == 2 || cifre[2] == 4)) {
    giorno = parti[0];
    mese = parti[1];
    anno = parti[2];
    if (cifre[2] == 2) anno += anno < 50 ? 2000 : 1900;
  } else {
    return std::optional<QDate>();
  }
  const QDate d(anno, mese, giorno);
  // QDate refuses days that do not exist, such as 31/02.
  return d.isValid() ? std::optional<QDate>(d) : std::optional<QDate>();
}

}  // namespace

std::optional<QDate> leggiData(const QString& testo) {
  const QString t = testo.trimmed();
  if (const auto d = dataAscii(t)) return *d;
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
  // With a comma present the points are thousands: 1.234,56 gives 1234.56. Without one, a single
  // point is the decimal mark, so 1.234 stays 1.234, while 1.234.567 gives 1234567.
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

std::optional<double> leggiImportoDigitato(const QString& testo) {
  QString t = testo.trimmed();
  t.remove(' ');
  bool negativo = false;
  if (t.startsWith('-') || t.startsWith('+')) {
    negativo = t.startsWith('-');
    t.remove(0, 1);
  }
  // The leading sign has been taken off, so a sign still present means something like 5-3 and the
  // text is refused.
  if (t.isEmpty() || t.contains('-') || t.contains('+')) return std::nullopt;
  // Here 1.234 is 1234, unlike in leggiNumero. The first digit cannot be 0, so 0.500 is still one
  // half.
  static const QRegularExpression migliaia(QStringLiteral(R"(^[1-9]\d{0,2}(\.\d{3})+$)"));
  // Points before the comma must form whole groups of three: 1.234,5 is accepted and 12.34,5 is
  // not.
  static const QRegularExpression conVirgola(
      QStringLiteral(R"(^(\d{1,3}(\.\d{3})+|\d*),\d*$)"));
  if (t.contains(',')) {
    if (!conVirgola.match(t).hasMatch() || t == QLatin1String(",")) return std::nullopt;
    t.remove('.');
    t.replace(',', '.');
  } else if (migliaia.match(t).hasMatch()) {
    t.remove('.');
  } else if (t.count('.') > 1) {
    return std::nullopt;
  }
  for (const QChar c : t)
    if (!c.isDigit() && c != '.') return std::nullopt;
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return std::nullopt;
  return negativo ? -v : v;
}

double numeroDiValore(const QVariant& v) {
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (ok) return d;
  // Text that QVariant cannot convert by itself, such as 12,50, is read as a typed amount.
  // Unreadable text gives 0, which the caller cannot tell from a real zero.
  return leggiImportoDigitato(v.toString().trimmed()).value_or(0);
}

namespace {

// The plain forms ("-12,50", "7", ",5") without the expression: a mantissa below 2^53 over an
// exact power of ten is a correctly rounded division, the same double the full reading gives.
std::optional<double> numeroSemplice(QStringView t) {
  static constexpr double potenze[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  qsizetype i = 0;
  const bool negativo = !t.isEmpty() && t[0] == u'-';
  if (!t.isEmpty() && (t[0] == u'-' || t[0] == u'+')) ++i;
  quint64 mantissa = 0;
  int cifre = 0, decimali = 0;
  bool virgola = false, qualcuna = false;
  for (; i < t.size(); ++i) {
    const char16_t c = t[i].unicode();
    if (c >= u'0' && c <= u'9') {
      qualcuna = true;
      // Leading zeros do not count towards the 15 digits, so 0,00012 has two. Longer numbers go to
      // the full reading.
      if (mantissa != 0 || c != u'0') ++cifre;
      if (cifre > 15) return std::nullopt;
      mantissa = mantissa * 10 + (c - u'0');
      if (virgola) ++decimali;
    } else if (c == u',' && !virgola) {
      virgola = true;
    } else {
      return std::nullopt;
    }
  }
  // More than 15 decimals would run past the end of potenze.
  if (!qualcuna || decimali > 15) return std::nullopt;
  const double v = double(mantissa) / potenze[decimali];
  return negativo ? -v : v;
}

}  // namespace

std::optional<double> leggiNumeroRegionale(QStringView testo) {
  if (const auto v = numeroSemplice(testo.trimmed())) return v;
  // toString() selects the QString overload, so this does not call itself.
  return leggiNumeroRegionale(testo.toString());
}

std::optional<double> leggiNumeroRegionale(const QString& testo) {
  const QStringView semplice = QStringView(testo).trimmed();
  if (const auto v = numeroSemplice(semplice)) return v;
  // Points are not accepted, so 1.234 is refused and not guessed at; 1,5e3 gives 1500.
  static const QRegularExpression forma(R"(^[+-]?(\d+(,\d*)?|,\d+)([eE][+-]?\d+)?$)");
  QString t = testo.trimmed();
  if (!forma.match(t).hasMatch()) return std::nullopt;
  t.replace(',', '.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// The month comes first: 5 March 2024 is 03-05-2024, the reverse of formatoData.
QString dataSql(const QDate& d) { return d.toString("MM-dd-yyyy"); }

QString numeroSql(double v, int decimali) {
  // A negative decimali asks for the shortest text that reads back as the same double. Both forms
  // use a decimal point, whatever the locale.
  if (decimali < 0) return QString::number(v, 'g', QLocale::FloatingPointShortest);
  return QString::number(v, 'f', decimali);
}

// With the year first, names sort in date order.
QString dataFile(const QDate& d) { return d.toString("yyyyMMdd"); }

}  // namespace orv
