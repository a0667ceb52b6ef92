/*
 * Holds small conversions for text, numbers, dates, codes and folders that the rest of the
 * accounting program calls. The functions keep no state between calls, and bad input mostly gives
 * a neutral value such as zero or an empty text instead of an exception. Several build on each
 * other: the rounding rules rest on ArrotondaIntero, centring on PadDestra and Replica, and the
 * code increment on SoloCifre and CarattereSuccessivo.
 */
#include "accounting/core/Util.h"

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

#include "core/util/DatePeriodi.h"
#include "core/util/TestiListe.h"
#include "platform/FormatoItaliano.h"

namespace orv::contabilita::Util {

namespace {
const QDate& dataMinima() {
  static const QDate d(1899, 12, 30);
  return d;
}
}  // namespace

// A date the calendar accepts is still refused when it falls before 30 December 1899.
bool DataValida(const QDate& data) { return data.isValid() && data >= dataMinima(); }

bool StrDataValida(const QString& testo) {
  const std::optional<QDate> d = leggiData(testo.trimmed());
  return d && DataValida(*d);
}

QString BoolToTesto(bool valore) { return valore ? QStringLiteral("True") : QStringLiteral("False"); }

double StrToNumero(const QString& testo) {
  QString t = testo.trimmed();
  const int punto = t.indexOf('.');
  const int virgola = t.indexOf(',');
  // Dots are dropped as thousands marks only when one comes before a comma: "1.234,56" is read as
  // 1234.56, while "1.234" alone stays 1.234. Text that does not parse gives 0, so a caller cannot
  // tell it from a typed zero.
  if (punto >= 0 && virgola >= 0 && punto < virgola) t.remove('.');
  t.replace(',', '.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

QString NumeroToStr(double valore, bool separatoreLocale) {
  // Twelve fixed decimals avoid the exponent form; the zeros are then cut down to one decimal, and
  // a lone ".0" goes too. 12.5 gives "12.5" and 3 gives "3".
  QString t = QString::number(valore, 'f', 12);
  const int punto = t.indexOf('.');
  if (punto >= 0) {
    while (t.endsWith('0') && t.size() > punto + 2) t.chop(1);
    if (t.endsWith(QLatin1String(".0"))) t.chop(2);
  }
  const QString sep = localeItaliano().decimalPoint();
  if (separatoreLocale && sep != QLatin1String(".")) t.replace('.', sep);
  return t;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. InCentesimi follows another rule for
// halves, so the two are not interchangeable.
qint64 ArrotondaIntero(double valore) { return static_cast<qint64>(std::llround(valore)); }

qint64 InCentesimi(double valore) {
  // The product's binary noise must not decide a half: it is cut at the millionth first.
  const double centesimi = std::round(valore * 100.0 * 1e4) / 1e4;
  // With the default rounding mode a half goes to the even cent: 0.125 gives 12 and 0.135 gives
  // 14.
  return static_cast<qint64>(std::nearbyint(centesimi));
}

// Adds whole copies until the length is at least `n`, so "ab" with 3 gives "abab". One copy comes
// back even when `n` is zero, which is why callers wanting nothing must test first.
QString Replica(const QString& testo, int n) {
  if (testo.isEmpty()) return testo;
  QString r = testo;
  while (r.size() < n) r += testo;
  return r;
}

// The result is exactly `n` long: longer text loses its right end.
QString PadDestra(const QString& testo, int n) {
  if (n <= 0) return QString();
  return testo.size() >= n ? testo.left(n) : testo + QString(n - testo.size(), ' ');
}

QString PadSinistra(const QString& testo, int n) { return AllineaADestra(testo, n); }

QString ZeriSinistra(const QString& testo, int n) { return RiempiZeri(testo, n); }

QString Centra(const QString& testo, int n) {
  const int mancanti = n - static_cast<int>(testo.size());
  const int sinistra = mancanti / 2;
  // With one space missing or none, the half is zero and PadDestra finishes the job, cutting text
  // that is too long. Otherwise the odd space goes to the right: "abc" in 8 gets two before and
  // three after.
  if (sinistra <= 0) return PadDestra(testo, n);
  const int destra = n - sinistra - static_cast<int>(testo.size());
  return Replica(" ", sinistra) + testo + (destra > 0 ? Replica(" ", destra) : QString());
}

// The text covers the right end of the mask, whose length is kept: "00000" and "42" give "00042".
// Longer text loses its left end.
QString SovrapponiADestra(const QString& maschera, const QString& testo) {
  if (maschera.size() >= testo.size()) return maschera.left(maschera.size() - testo.size()) + testo;
  return testo.right(maschera.size());
}

QString SovrapponiASinistra(const QString& maschera, const QString& testo) {
  if (maschera.size() >= testo.size()) return testo + maschera.mid(testo.size());
  return testo.left(maschera.size());
}

QString DataToStr(const QDate& data) { return DataMMGGAAAA(data); }

QString Spazi(int n) { return n > 0 ? QString(n, ' ') : QString(); }

double ParteDecimale(int decimali, double valore) {
  const double scala = std::pow(10.0, decimali);
  // Rounding comes before the split, so 2.999 with two decimals becomes 3.00 and gives 0, not
  // 0.99.
  const double arrotondato = static_cast<double>(ArrotondaIntero(valore * scala)) / scala;
  return arrotondato - std::trunc(arrotondato);
}

// The value is first rounded to `decimali` by the mode, then brought to a multiple of `passo` by
// the same mode; a zero step skips the second part.
double Arrotonda(double valore, int decimali, const QString& modo, double passo) {
  const double scala = std::pow(10.0, decimali);
  double x = valore * scala;
  if (modo == QLatin1String("D")) {
    x = std::trunc(x);
  } else if (modo == QLatin1String("E")) {
    if (x != std::trunc(x)) x = std::trunc(x) + 1.0;
  } else if (modo == QLatin1String("V")) {
    // One decimal first, then the whole number: 24.45 goes to 24.5 and then to 25.
    const double unDecimale = static_cast<double>(ArrotondaIntero(x * 10.0)) / 10.0;
    x = static_cast<double>(ArrotondaIntero(unDecimale));
  } else {
    return 0.0;
  }
  x = x / scala;
  if (passo != 0.0) {
    // With step 5 the value 7 has 5 as nearest multiple and r = 2: "D" gives 5, "E" 10, "V" 5. The
    // value 8 has 10 and r = -2: "D" gives 5, "E" and "V" 10.
    const double q = static_cast<double>(ArrotondaIntero(x / passo)) * passo;
    const double r = x - q;
    // The nearest multiple may lie above x: then "D" takes the one below and "E" keeps it.
    // Differences within binary noise count as none.
    if (std::fabs(r) > std::fabs(passo) * 1e-9) {
      if (modo == QLatin1String("D")) return r > 0 ? q : q - passo;
      if (modo == QLatin1String("E")) return r > 0 ? q + passo : q;
      return r <= passo / 2.0 ? q : q + passo;
    }
    return q;
  }
  return x;
}

int Massimo(int a, int b) { return std::max(a, b); }
double Minimo(double a, double b) { return std::min(a, b); }

bool AnnoBisestile(int anno) { return QDate::isLeapYear(anno); }

int GiorniNelMese(int anno, int mese) {
  // Zero marks a month out of range; GiorniMese gives 1 in that case.
  if (mese < 1 || mese > 12) return 0;
  return QDate(anno, mese, 1).daysInMonth();
}

QString UnisciPercorso(const QString& cartella, const QString& nome) {
  // The `orv::` prefix is needed: without it the name would find this function itself and recurse.
  return QDir::toNativeSeparators(orv::UnisciPercorso(cartella, nome));
}

QString MaiuscoloAscii(const QString& testo) {
  QString r = testo;
  for (QChar& c : r)
    if (c >= 'a' && c <= 'z') c = QChar(c.unicode() - 'a' + 'A');
  return r;
}

QString SoloAlfanumerici(const QString& testo) {
  QString r;
  for (const QChar c : testo)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) r += c;
  return r;
}

QString TraApici(const QString& testo) {
  QString t = testo;
  // Inner quotes are doubled so the text stays one SQL literal: dell'IVA becomes 'dell''IVA'.
  t.replace('\'', QLatin1String("''"));
  return '\'' + t + '\'';
}

// Empty text also gives true, so callers that need at least one digit must check the length.
bool SoloCifre(const QString& testo) {
  return std::all_of(testo.begin(), testo.end(), [](QChar c) { return c >= '0' && c <= '9'; });
}

QDate FineAnno(const QDate& data) { return QDate(data.year(), 12, 31); }

int GiorniMese(int mese, int anno) {
  switch (mese) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return anno % 4 == 0 ? 29 : 28;
    default: return 1;
  }
}

QString GetCartellaSpeciale(int cartella) {
  // Each folder can be pointed elsewhere (another desk's shared folder, a test's own); the
  // common documents are a folder every user of the machine can write, not a system one.
  const char* variabile = cartella == 26 ? "LUDRAFIN_APPDATA"
                          : cartella == 5 ? "LUDRAFIN_DOCUMENTS"
                          : cartella == 46 ? "LUDRAFIN_COMMON_DOCUMENTS"
                                           : nullptr;
  if (!variabile) return QString();
  const QString scelta = qEnvironmentVariable(variabile);
  // A variable set to an empty text counts as not set.
  if (!scelta.isEmpty()) return scelta;
  switch (cartella) {
    case 26: return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    case 5: return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    default:
      return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
          .filePath(QStringLiteral("Documenti condivisi"));
  }
}

// Looks at the first character only. "Z" has no special case here; IncrementaCodice turns it into
// a carry before calling.
QString CarattereSuccessivo(const QString& testo) {
  if (testo.isEmpty()) return QString();
  if (testo.at(0) == '9') return QStringLiteral("A");
  return QString(QChar(testo.at(0).unicode() + 1));
}

// The length never changes: "0099" gives "0100", "999" gives "A00", "A9" gives "AA" and "AZ" gives
// "B0". Empty text and a code made only of "Z" have no successor and return empty text.
QString IncrementaCodice(const QString& codice, const std::function<void(const QString&)>& errore) {
  const int l = static_cast<int>(codice.size());
  if (l == 0 || codice == QString(l, 'Z')) {
    if (errore) errore(QStringLiteral("Errore."));
    return QString();
  }
  if (SoloCifre(codice)) {
    const QString n = QString::number(codice.toULongLong() + 1);
    if (n.size() > l) return QStringLiteral("A") + QString(l - 1, '0');
    return QString(l - n.size(), '0') + n;
  }
  QString r = codice;
  // Works from the right: each "Z" becomes "0" and carries on, and the first other character is
  // raised and ends the loop. One exists, since a code all of "Z" was turned away above.
  for (int i = l - 1; i >= 0; --i) {
    if (r.at(i) == 'Z') {
      r[i] = '0';
      continue;
    }
    r[i] = CarattereSuccessivo(r.mid(i, 1)).at(0);
    break;
  }
  return r;
}

QString CapitalizzaParole(const QString& testo) {
  if (testo.trimmed().isEmpty()) return QString();
  QString r = testo;
  bool maiuscola = true;
  for (QChar& c : r) {
    c = maiuscola ? c.toUpper() : c.toLower();
    // The separator decides the case of the next character: "via ROMA-nord" gives "Via Roma-Nord".
    maiuscola = c == ' ' || c == '-' || c == '/' || c == '_';
  }
  return r;
}

// Being a function, it has both values computed before the call, so neither may depend on the flag
// to be computable.
QVariant IIfVariant(bool flag, const QVariant& primo, const QVariant& secondo) {
  return flag ? primo : secondo;
}

}  // namespace orv::contabilita::Util
