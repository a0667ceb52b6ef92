#include "core/util/Arrotondamenti.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

namespace orv {

namespace {

enum class Modo { Vicino, Eccesso, Difetto };

Modo leggiModo(const QString& modo) {
  const QString m = modo.trimmed().toUpper();
  if (m == QLatin1String("E")) return Modo::Eccesso;
  if (m == QLatin1String("D")) return Modo::Difetto;
  return Modo::Vicino;
}

// Powers of ten up to 1e22 are exact doubles; beyond, pow() is as good as anything.
double potenzaDieci(int n) {
  static constexpr double tabella[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (n >= 0 && n <= 22) return tabella[n];
  return std::pow(10.0, n);
}

// Rounds a positive scaled value (below 1e18) to a whole number. The value is first written
// with 18 significant digits and that decimal form rounded half away from zero to `decimali`
// decimals; the tolerances of the modes come from this double rounding, which absorbs the
// representation error of binary fractions (1.005 * 100 is 100.4999...986).
std::int64_t interoArrotondato(double s, Modo modo) {
  char buf[40];
  // %.17e: one digit, point, 17 digits, exponent -- the exact binary value to 18 digits.
  std::snprintf(buf, sizeof buf, "%.17e", s);
  int cifre[18];
  cifre[0] = buf[0] - '0';
  for (int i = 1; i < 18; ++i) cifre[i] = buf[i + 1] - '0';
  const int esp = std::atoi(buf + 20);  // buf[19] is 'e'
  auto cifra = [&](int i) { return i >= 0 && i < 18 ? cifre[i] : 0; };

  const int decimali = modo == Modo::Eccesso ? 5 : 2;
  // Whole part: digits 0..esp; tail: the next `decimali` digits.
  std::int64_t intero = 0;
  for (int i = 0; i <= esp; ++i) intero = intero * 10 + cifra(i);
  std::int64_t coda = 0;
  for (int i = esp + 1; i <= esp + decimali; ++i) coda = coda * 10 + cifra(i);
  if (cifra(esp + decimali + 1) >= 5) {
    const std::int64_t limite = static_cast<std::int64_t>(potenzaDieci(decimali));
    if (++coda == limite) {
      coda = 0;
      ++intero;
    }
  }
  switch (modo) {
    case Modo::Vicino: return coda / 10 >= 5 ? intero + 1 : intero;
    case Modo::Eccesso: return coda != 0 ? intero + 1 : intero;
    case Modo::Difetto: return intero;
  }
  return intero;
}

}  // namespace

void RoundMio(double& valore, int decimali, const QString& modo) {
  if (valore == 0.0 || !std::isfinite(valore)) return;
  Modo m = leggiModo(modo);
  const bool negativo = valore < 0;
  if (negativo) {
    if (m == Modo::Eccesso) m = Modo::Difetto;
    else if (m == Modo::Difetto) m = Modo::Eccesso;
  }
  if (decimali < 0) decimali = 0;
  const double scala = potenzaDieci(decimali);
  const double scalato = std::fabs(valore) * (decimali > 0 ? scala : 1.0);
  // At 1e18 and above a double has no fraction left and the whole part would not fit 64 bits.
  if (!(scalato < 1e18)) return;
  const double risultato = static_cast<double>(interoArrotondato(scalato, m)) / scala;
  valore = negativo ? -risultato : risultato;
}

double CalcolaPercentuale(double parte, double totale) {
  double v = totale > 0 ? parte * 100.0 / totale : 100.0;
  if (!std::isfinite(v)) return 100.0;
  RoundMio(v, 2, QStringLiteral("V"));
  return v;
}

double VariazionePercentuale(double vecchio, double nuovo) {
  if (vecchio == nuovo) return 0.0;
  const double v = CalcolaPercentuale(nuovo, vecchio) - 100.0;
  return std::isfinite(v) ? v : 0.0;
}

int MinIntero(int a, int b) { return a < b ? a : b; }
double MinFloat(double a, double b) { return a < b ? a : b; }
double MaxFloat(double a, double b) { return a > b ? a : b; }

double PrezzoScontato(double prezzo, double sconto1, double sconto2, double sconto3,
                      int decimali, const QString& modo) {
  double v = prezzo;
  v -= v * sconto1 / 100.0;
  v -= v * sconto2 / 100.0;
  v -= v * sconto3 / 100.0;
  if (!std::isfinite(v)) return 0.0;
  RoundMio(v, decimali, modo);
  return v;
}

double ScontoPercentuale(double listino, double netto) {
  double v = 100.0 - netto * 100.0 / listino;
  if (!std::isfinite(v)) return 0.0;
  RoundMio(v, 2, QStringLiteral("V"));
  return v;
}

double RicaricoPercentuale(double prezzo, double costo) {
  double v = prezzo * 100.0 / costo - 100.0;
  if (!std::isfinite(v)) return 0.0;
  RoundMio(v, 2, QStringLiteral("V"));
  return v;
}

double CalcolaImporto(double a, double b, int decimali, const QString& modo) {
  double v = a * b;
  RoundMio(v, decimali, modo);
  return v;
}

double ComponiDueSconti(double a, double b) {
  return (1.0 - (1.0 - a / 100.0) * (1.0 - b / 100.0)) * 100.0;
}

double ScontoComposto(double s1, double s2, double s3, double s4, double s5, double s6) {
  double v = ComponiDueSconti(s6, s5);
  v = ComponiDueSconti(v, s4);
  v = ComponiDueSconti(v, s3);
  v = ComponiDueSconti(v, s2);
  return ComponiDueSconti(v, s1);
}

double CalcolaPrezzoDaRicarico(double prezzoQta, const QString& letteraBase, int decimali,
                               double costoLordo, double costoNetto, double costoNettissimo,
                               double ricarico) {
  double base = costoLordo;
  if (letteraBase == QLatin1String("N")) base = costoNetto;
  else if (letteraBase == QLatin1String("I")) base = costoNettissimo;

  double codice = ricarico;
  if (codice > 1000 && codice < 2000) {
    base = costoLordo;
    codice -= 1000;
  } else if (codice > 2000 && codice < 3000) {
    base = costoNetto;
    codice -= 2000;
  } else if (codice > 3000) {
    base = costoNettissimo;
    codice -= 3000;
  }

  double prezzo;
  if (codice == 1000) prezzo = costoLordo;
  else if (codice == 2000) prezzo = costoNetto;
  else if (codice == 3000) prezzo = costoNettissimo;
  else prezzo = base + base * codice / 100.0;

  if (prezzoQta > 0) prezzo /= prezzoQta;
  RoundMio(prezzo, decimali, QStringLiteral("v"));
  return prezzo;
}

}  // namespace orv
