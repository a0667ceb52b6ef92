/*
 * Cuts, pads, joins and counts text with free functions that share no state. The list functions
 * build on DividiStringa, those about the last delimiter on one backward search, and
 * DividiRigaDelimitata on repeated calls of EstraiCampoDelimitato. EstraiParola and EstraiToken
 * eat the caller's text from the front, so calling them again walks through it.
 */
#include "core/util/TestiListe.h"

#include <cmath>

#include "platform/FormatoItaliano.h"

namespace orv {

namespace {

// A parameter that is empty or longer than one character matches nothing, so such a separator
// never splits a line.
bool eCarattere(QChar c, const QString& uno) { return uno.size() == 1 && c == uno.at(0); }

qsizetype ultimoDelimitatore(const QString& testo, const QString& delimitatori) {
  for (qsizetype i = testo.size() - 1; i >= 0; --i)
    if (delimitatori.contains(testo.at(i))) return i;
  return -1;
}

}  // namespace

QString AllineaADestra(const QString& testo, int larghezza) {
  if (larghezza <= 0) return QString();
  // Cutting keeps the left end: "12345" in width 3 gives "123", and "AB" in width 5 gets three
  // blanks in front.
  return testo.rightJustified(larghezza, QLatin1Char(' '), true);
}

QString RiempiZeri(const QString& testo, int larghezza) {
  if (larghezza <= 0) return QString();
  // Trimmed first, or the blanks would count as width: " 42 " in width 5 gives "00042".
  return testo.trimmed().rightJustified(larghezza, QLatin1Char('0'), true);
}

QString UnisciPercorso(const QString& primo, const QString& secondo) {
  QString a = primo;
  if (a.endsWith(QLatin1Char('/')) || a.endsWith(QLatin1Char('\\'))) a.chop(1);
  QString b = secondo;
  if (b.startsWith(QLatin1Char('/')) || b.startsWith(QLatin1Char('\\'))) b.remove(0, 1);
  return a + QLatin1Char('/') + b;
}

double StrToFloatDaPunto(const QString& testo) {
  QString t = testo.trimmed();
  // A comma is never a decimal mark here: "1,234.50" reads as 1234.5 and "1,5" as 15.
  t.remove(QLatin1Char(','));
  bool ok = false;
  const double v = QLocale::c().toDouble(t, &ok);
  // The C locale also reads "inf" and "nan" as numbers; they become 0 too.
  return ok && std::isfinite(v) ? v : 0.0;
}

QString FloatToStrPunto(double numero) {
  QString t = numeroSql(numero, 2);
  // A tiny negative rounds to zero: no "-0.00" in SQL texts and files.
  if (t == QLatin1String("-0.00")) t = QStringLiteral("0.00");
  return t;
}

void SostituisciTutto(QString& testo, const QString& cercato, const QString& sostituto) {
  if (cercato.isEmpty()) return;
  if (sostituto.contains(cercato)) {
    testo.replace(cercato, sostituto);
    return;
  }
  // Before the replaced spot no occurrence was left, so a new one can only begin where the
  // replacement joins what preceded it.
  qsizetype da = 0;
  qsizetype pos;
  while ((pos = testo.indexOf(cercato, da)) >= 0) {
    testo.replace(pos, cercato.size(), sostituto);
    // Steps back by one less than the searched length. Removing "ab" from "aabb" finds it at 1,
    // restarts at 0 and finds the "ab" just formed.
    da = qMax<qsizetype>(0, pos - cercato.size() + 1);
  }
}

int ContaOccorrenze(const QString& cercato, const QString& testo) {
  if (cercato.isEmpty()) return 0;
  int n = 0;
  qsizetype pos = 0;
  while ((pos = testo.indexOf(cercato, pos)) >= 0) {
    ++n;
    // Jumps past the whole match, so "aa" is counted twice in "aaaa", not three times.
    pos += cercato.size();
  }
  return n;
}

// "rosso+blu" gives the word "rosso" and leaves "blu". A text that begins with a delimiter gives
// an empty word and loses only that delimiter.
void EstraiParola(QString& testo, QString& parola) {
  qsizetype i = 0;
  while (i < testo.size() && testo.at(i) != QLatin1Char(' ') && testo.at(i) != QLatin1Char('+') &&
         testo.at(i) != QLatin1Char('|'))
    ++i;
  parola = testo.left(i).trimmed();
  testo = i < testo.size() ? testo.mid(i + 1).trimmed() : QString();
}

// Takes the next piece off the front, skipping separators that lead the text. From "a;;b" the
// first call gives "a" and leaves ";b", the second gives "b" and leaves nothing.
void EstraiToken(QString& testo, const QString& separatore, QString& token) {
  token.clear();
  if (testo.isEmpty()) return;
  if (separatore.isEmpty()) {
    token = testo.trimmed();
    testo.clear();
    return;
  }
  for (;;) {
    if (testo.trimmed() == separatore) {
      testo.clear();
      return;
    }
    const qsizetype i = testo.indexOf(separatore);
    if (i < 0) {
      token = testo.trimmed();
      testo.clear();
      return;
    }
    if (i == 0) {
      testo = testo.mid(separatore.size()).trimmed();
      continue;
    }
    token = testo.left(i).trimmed();
    testo = testo.mid(i + separatore.size()).trimmed();
    return;
  }
}

bool DividiStringa(const QString& testo, const QString& separatore, QStringList& lista,
                   bool duplicati, bool pulisci, Qt::CaseSensitivity confronto) {
  if (pulisci) lista.clear();
  // Text without the separator becomes one line as it stands, so an empty text adds one empty
  // line.
  if (separatore.isEmpty() || !testo.contains(separatore)) {
    lista.append(testo);
    return true;
  }
  auto aggiungi = [&](const QString& pezzo) {
    if (duplicati || !lista.contains(pezzo, confronto)) lista.append(pezzo);
  };
  qsizetype da = 0;
  qsizetype pos;
  while ((pos = testo.indexOf(separatore, da)) >= 0) {
    aggiungi(testo.mid(da, pos - da));
    da = pos + separatore.size();
  }
  // "a;b;" ends with `da` at the text's end and gives two pieces, while ";a" gives an empty one
  // and "a".
  if (da < testo.size()) aggiungi(testo.mid(da));
  return true;
}

QString ElementoN(const QString& testo, int n, const QString& separatore) {
  QStringList pezzi;
  DividiStringa(testo, separatore, pezzi, true, true);
  // Pieces count from 1; a number outside the list gives an empty text.
  if (n < 1 || n > pezzi.size()) return QString();
  return pezzi.at(n - 1);
}

QString UnisciElementi(const QString& testo, int n, const QString& separatore) {
  QStringList pezzi;
  DividiStringa(testo, separatore, pezzi, true, true);
  // Capped one below the number of pieces: "a;b;c" gives "a;b" for n = 2 and also for n = 5, and a
  // single piece gives nothing.
  const qsizetype quanti = qMin<qsizetype>(n, pezzi.size() - 1);
  if (quanti <= 0) return QString();
  return pezzi.mid(0, quanti).join(separatore);
}

// With the delimiters "/-" the text "A/12-3" gives "3" here and "A/12" in PrimaUltimoSeparatore.
QString DopoUltimoSeparatore(const QString& testo, const QString& delimitatori) {
  const qsizetype i = ultimoDelimitatore(testo, delimitatori);
  return i < 0 ? QStringLiteral("0") : testo.mid(i + 1);
}

QString PrimaUltimoSeparatore(const QString& testo, const QString& delimitatori) {
  const qsizetype i = ultimoDelimitatore(testo, delimitatori);
  return i < 0 ? QString() : testo.left(i);
}

int PosMinimaVarianti(const QString& variante, const QString& testo) {
  if (variante.isEmpty()) return 0;
  // indexOf gives -1 when nothing is found, so adding 1 yields both the 1-based position and the 0
  // for "absent".
  return static_cast<int>(testo.indexOf(variante) + 1);
}

int PosMinimaVarianti(const QStringList& varianti, const QString& testo) {
  if (varianti.isEmpty()) return -1;
  int minima = 0;
  for (const QString& v : varianti) {
    const int p = PosMinimaVarianti(v, testo);
    // A 0 is skipped, since it means absent: positions 7, 0 and 3 give 3.
    if (p > 0 && (minima == 0 || p < minima)) minima = p;
  }
  return minima;
}

void DividiRigaDelimitata(const QString& riga, const QString& apertura, const QString& chiusura,
                          const QString& separatore, QStringList& lista) {
  int posizione = 0;
  const int lunghezza = static_cast<int>(riga.size());
  while (posizione < lunghezza) {
    QString campo;
    // Moves `posizione` on by at least one character per call, which is what ends this loop.
    EstraiCampoDelimitato(riga, apertura, chiusura, separatore, posizione, lunghezza, campo);
    if (!campo.isEmpty()) lista.append(campo);
  }
}

void EstraiCampoDelimitato(const QString& riga, const QString& apertura, const QString& chiusura,
                           const QString& separatore, int& posizione, int lunghezza,
                           QString& campo) {
  campo.clear();
  lunghezza = qMin(lunghezza, static_cast<int>(riga.size()));
  bool dentro = false;
  while (posizione < lunghezza) {
    ++posizione;
    const QChar c = riga.at(posizione - 1);
    // Either bracket flips the state, so both may be the same character, as with quotes: a,"b,c",d
    // gives a, then "b,c" with its quotes, then d. Brackets do not nest, and one left open
    // protects the rest of the line.
    if (eCarattere(c, apertura) || eCarattere(c, chiusura)) dentro = !dentro;
    if (dentro) {
      campo.append(c);
    } else if (eCarattere(c, separatore)) {
      return;
    } else {
      campo.append(c);
    }
  }
}

}  // namespace orv
