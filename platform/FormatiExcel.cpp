/*
 * Turns numbers and dates into the text a cell shows under an Excel format code, with Italian
 * separators and names. sezioni cuts the code at its semicolons, testoNumeroFormattato picks a
 * section by the sign of the value, and tokenizza splits that section into tokens for
 * numeroFormattato or dataFormattata to render; a General section goes to generale. Both number
 * paths take their digits from cifreArrotondate, which rounds decimal text instead of the binary
 * value. Dates travel as serial day numbers, so dataDaSeriale and serialeDaData must keep the same
 * epochs. Nothing but constants is kept between calls.
 */
#include "platform/FormatiExcel.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <QTime>
#include <QVector>
#include <cmath>

#include "platform/FormatoItaliano.h"

namespace orv {
namespace {

// --- sections and tokens of a format code -----------------------------------------------------

// The sections of a code split at ";" outside quotes, brackets and escapes.
QStringList sezioni(const QString& codice) {
  // The list has at least one entry, even for an empty code, because the last piece is added
  // unconditionally; testoNumeroFormattato relies on that when it indexes s[0]. Quotes, brackets
  // and escapes stay in the pieces for tokenizza to read. The code 0.0" ;";-0 gives two sections,
  // since its first semicolon is quoted.
  QStringList out;
  QString corrente;
  bool virgolette = false;
  int parentesi = 0;
  for (qsizetype i = 0; i < codice.size(); ++i) {
    const QChar c = codice[i];
    if (virgolette) {
      corrente += c;
      if (c == u'"') virgolette = false;
      continue;
    }
    // The mark takes its next character along unread, so \; does not split and \" does not open a
    // quoted stretch. At the end of the code there is no next character and the mark is kept as an
    // ordinary one.
    if ((c == u'\\' || c == u'_' || c == u'*') && i + 1 < codice.size()) {
      corrente += c;
      corrente += codice[++i];
      continue;
    }
    if (c == u'"') virgolette = true;
    if (c == u'[') ++parentesi;
    if (c == u']' && parentesi > 0) --parentesi;
    if (c == u';' && parentesi == 0) {
      out << corrente;
      corrente.clear();
      continue;
    }
    corrente += c;
  }
  out << corrente;
  return out;
}

// One piece of a section. The meaning of a comma or a point is left to whoever walks the list:
// numeroFormattato takes commas as grouping or scaling, dataFormattata writes them out.
struct Token {
  enum Tipo { Letterale, Cifra, Punto, Virgola, Percento, Esponente, Data, Testo };
  Tipo tipo;
  QString testo;  // the literal; the digit ('0', '#', '?'); the date part ("yyyy", "[h]", "ampm")
  // Used with Esponente: true for E+, which writes a plus before an exponent from zero up, false
  // for E-, which writes a sign just for a negative one.
  bool esponentePiu = false;
};

QVector<Token> tokenizza(const QString& s) {
  QVector<Token> t;
  auto letterale = [&t](const QString& x) {
    if (!t.isEmpty() && t.last().tipo == Token::Letterale)
      t.last().testo += x;
    else
      t.append({Token::Letterale, x});
  };
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    const QChar l = c.toLower();
    if (c == u'"') {
      // Without a closing quote the rest of the section becomes literal, and i lands at the end so
      // that the loop stops.
      const qsizetype fine = s.indexOf(u'"', i + 1);
      letterale(s.mid(i + 1, (fine < 0 ? s.size() : fine) - i - 1));
      i = fine < 0 ? s.size() : fine;
    } else if (c == u'\\' && i + 1 < s.size()) {
      letterale(QString(s[++i]));
    } else if (c == u'_' && i + 1 < s.size()) {
      ++i;
      letterale(QStringLiteral(" "));
    } else if (c == u'*' && i + 1 < s.size()) {
      ++i;  // a fill character: nothing to fill in a text
    } else if (c == u'[') {
      const qsizetype fine = s.indexOf(u']', i);
      const QString dentro = s.mid(i + 1, (fine < 0 ? s.size() : fine) - i - 1);
      const QString d = dentro.toLower();
      if (d == u"h" || d == u"hh" || d == u"m" || d == u"mm" || d == u"s" || d == u"ss") {
        // The unit and the original width are stored together: [hh] becomes "[h]hh".
        // dataFormattata reads the unit at position 1 and gets the width by taking 3 from the
        // length.
        t.append({Token::Data, QStringLiteral("[") + d.left(1) + QStringLiteral("]") + d});
      } else if (dentro.startsWith(u'$')) {
        // [$€-410]: a currency symbol and a locale; only the symbol shows.
        letterale(dentro.mid(1).section(u'-', 0, 0));
      }
      i = fine < 0 ? s.size() : fine;  // colours and conditions show nothing
    } else if (c == u'0' || c == u'#' || c == u'?') {
      t.append({Token::Cifra, QString(c)});
    } else if (c == u'.') {
      t.append({Token::Punto, QStringLiteral(".")});
    } else if (c == u',') {
      t.append({Token::Virgola, QStringLiteral(",")});
    } else if (c == u'%') {
      t.append({Token::Percento, QStringLiteral("%")});
    } else if ((c == u'E' || c == u'e') && i + 1 < s.size() &&
               (s[i + 1] == u'+' || s[i + 1] == u'-')) {
      Token e{Token::Esponente, QString()};
      e.esponentePiu = s[i + 1] == u'+';
      t.append(e);
      ++i;
    } else if (s.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
      // Taken whole, because the two m would otherwise become month or minute tokens.
      t.append({Token::Data, QStringLiteral("ampm")});
      i += 4;
    } else if (s.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
      t.append({Token::Data, QStringLiteral("ap")});
      i += 2;
    } else if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's') {
      // A run of the same letter is one token in lower case, whose length later picks the form: mm
      // is a number, mmm a short name. i stops on the last letter of the run because the loop
      // advances it again.
      qsizetype j = i;
      while (j < s.size() && s[j].toLower() == l) ++j;
      t.append({Token::Data, QString(j - i, l)});
      i = j - 1;
    } else if (c == u'@') {
      t.append({Token::Testo, QStringLiteral("@")});
    } else {
      letterale(QString(c));
    }
  }
  return t;
}

bool sezioneGenerale(const QString& s) {
  return s.trimmed().isEmpty() || s.contains(QLatin1String("general"), Qt::CaseInsensitive);
}

// --- decimal rounding as Excel shows it ---------------------------------------------------------

// |v| with `decimali` decimals, as integer and decimal digits: the value is first taken at 15
// significant digits (what Excel keeps), then rounded half away from zero.
void cifreArrotondate(double v, int decimali, QString& intero, QString& frazione) {
  // The sign is dropped here and left to the callers. Working on decimal text keeps binary error
  // from tipping a half the wrong way: 1.005 with 2 decimals gives the digits 100500000000000 and
  // exponent 0, so 3 digits are kept, the next one is 5, and the result is "1" and "01".
  const double a = std::fabs(v);
  if (a == 0) {
    intero = QStringLiteral("0");
    frazione = QString(decimali, u'0');
    return;
  }
  // "d.dddddddddddddde+X": 15 significant digits and the exponent.
  const QString e = QString::number(a, 'e', 14);
  const qsizetype pe = e.indexOf(u'e');
  QString cifre = e.left(pe);
  cifre.remove(u'.');
  const int esponente = e.mid(pe + 1).toInt();
  // Digits before the point: esponente + 1 (maybe 0 or negative: leading zeros).
  int posPunto = esponente + 1;
  // Zeros after the point are made explicit: 0.0012 has exponent -3, so posPunto is -2, two zeros
  // go in front of 12 and the point moves to the start of the digits.
  if (posPunto < 0) {
    cifre = QString(-posPunto, u'0') + cifre;
    posPunto = 0;
  }
  const int taglio = posPunto + decimali;  // digits kept
  // Pads so that cifre[taglio], the digit that decides the rounding, exists even when more
  // decimals are asked than there are digits.
  if (cifre.size() < taglio + 1) cifre += QString(taglio + 1 - cifre.size(), u'0');
  QString tenute = cifre.left(taglio);
  if (cifre[taglio] >= u'5') {
    // Carry from the right.
    int k = int(tenute.size()) - 1;
    // 9.995 with 2 decimals keeps 999 and the carry turns it to 000; the 1 put in front makes 1000
    // and moves the point one place, giving "10" and "00". With no digits kept, as for 0.5 with 0
    // decimals, the loop does not run and the same branch yields "1".
    while (k >= 0 && tenute[k] == u'9') {
      tenute[k] = u'0';
      --k;
    }
    if (k < 0) {
      tenute.prepend(u'1');
      ++posPunto;
    } else {
      tenute[k] = QChar(tenute[k].unicode() + 1);
    }
  }
  intero = tenute.left(posPunto);
  frazione = tenute.mid(posPunto);
  while (intero.size() > 1 && intero.startsWith(u'0')) intero.remove(0, 1);
  // The whole part is thus at least "0", which generale and numeroFormattato compare against.
  if (intero.isEmpty()) intero = QStringLiteral("0");
}

QString raggruppa(const QString& intero) {
  QString out;
  const qsizetype n = intero.size();
  // A point goes in where the digits still to write are a multiple of three: in 1234567 that is
  // before the 2 and before the 5, giving 1.234.567. It expects bare digits, without a sign.
  for (qsizetype i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += u'.';
    out += intero[i];
  }
  return out;
}

// General: as many digits as fit eleven characters, then the exponent form.
QString generale(double v) {
  if (v == 0) return QStringLiteral("0");
  if (!std::isfinite(v)) return QStringLiteral("#NUM!");
  const bool negativo = v < 0;
  const double a = std::fabs(v);
  // A negative number gives up one place to its minus.
  const int lunghezzaMax = negativo ? 10 : 11;
  QString intero, frazione;
  if (a < 1e11 && a >= 1e-9) {
    // This first call just measures the whole part; the places left, less one for the comma,
    // become decimals. For 1234.5678 that is 11 - 4 - 1 = 6 decimals, "567800", and dropping the
    // zeros leaves 1234,5678.
    cifreArrotondate(a, 0, intero, frazione);
    const int disponibili = lunghezzaMax - int(intero.size()) - 1;
    if (intero.size() <= lunghezzaMax) {
      cifreArrotondate(a, std::max(0, disponibili), intero, frazione);
      while (frazione.endsWith(u'0')) frazione.chop(1);
      // A value too small for the decimals at hand would show as 0, so it falls through to the
      // exponent form: -0.000000002 has 8 decimals available, rounds to nothing and ends as
      // -2E-09.
      if (!(intero == u"0" && frazione.isEmpty())) {
        QString r = intero;
        if (!frazione.isEmpty()) r += u',' + frazione;
        return negativo ? u'-' + r : r;
      }
    }
  }
  // 1,23457E+11
  int esponente = int(std::floor(std::log10(a)));
  double mantissa = a / std::pow(10.0, esponente);
  cifreArrotondate(mantissa, 5, intero, frazione);
  // Rounding can push the mantissa to 10: 999999600000 gives 9.999996, which becomes 10,00000 at 5
  // decimals. The exponent then goes up by one and the digits are taken again, for 1E+12.
  if (intero.size() > 1) {
    ++esponente;
    cifreArrotondate(a / std::pow(10.0, esponente), 5, intero, frazione);
  }
  while (frazione.endsWith(u'0')) frazione.chop(1);
  QString r = intero;
  if (!frazione.isEmpty()) r += u',' + frazione;
  r += esponente < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
  r += QString::number(std::abs(esponente)).rightJustified(2, u'0');
  return negativo ? u'-' + r : r;
}

// --- numbers ------------------------------------------------------------------------------------

QString numeroFormattato(double v, const QVector<Token>& t, bool segno) {
  // A first pass finds the number inside the section and counts the percent signs, each of which
  // multiplies the value by 100, so 0.25 under 0% shows 25%. The placeholders of an exponent also
  // move ultimo, so the closing literals start after them.
  int percenti = 0;
  int primo = -1, ultimo = -1, esp = -1;
  for (int i = 0; i < t.size(); ++i) {
    if (t[i].tipo == Token::Percento) ++percenti;
    if (t[i].tipo == Token::Esponente && esp < 0) esp = i;
    if (t[i].tipo == Token::Cifra) {
      if (primo < 0) primo = i;
      ultimo = i;
    }
  }
  // A point right before the first digit placeholder belongs to the number (".00").
  if (primo > 0 && t[primo - 1].tipo == Token::Punto) --primo;
  for (int p = 0; p < percenti; ++p) v *= 100;

  // The text around the number, from da up to but not including a. Commas are left out, since they
  // have already been spent on grouping or scaling.
  auto letterali = [&t](int da, int a) {
    QString s;
    for (int i = da; i < a; ++i) {
      if (t[i].tipo == Token::Letterale) s += t[i].testo;
      else if (t[i].tipo == Token::Percento) s += u'%';
      else if (t[i].tipo == Token::Punto) s += u',';
    }
    return s;
  };
  if (primo < 0) {
    // No digit placeholder: only the literals show.
    return (segno && v < 0 ? QStringLiteral("-") : QString()) + letterali(0, int(t.size()));
  }

  // The placeholders after E give the width of the exponent, so they must not count as digits of
  // the mantissa.
  const int fineMantissa = esp >= 0 ? esp : ultimo + 1;
  int minIntero = 0, decimaliMax = 0, decimaliMin = 0;
  bool gruppi = false, punto = false;
  int scala = 0;
  bool cifraIntera = false;
  int virgoleInAttesa = 0;
  // A comma waits in virgoleInAttesa until what follows gives its meaning. A further whole digit
  // makes it a thousands separator, as in #,##0; the point or the end of the mantissa makes it a
  // division by 1000.
  for (int i = primo; i < fineMantissa; ++i) {
    const Token& k = t[i];
    if (k.tipo == Token::Punto) {
      punto = true;
      scala += virgoleInAttesa;
      virgoleInAttesa = 0;
    } else if (k.tipo == Token::Cifra) {
      if (punto) {
        ++decimaliMax;
        // The last 0 fixes how many decimals must stay, while # and ? just allow more: 0.0# has a
        // minimum of 1 and a maximum of 2, so 1.5 shows 1,5 and 1.25 shows 1,25.
        if (k.testo == u"0") decimaliMin = decimaliMax;
      } else {
        if (virgoleInAttesa > 0 && cifraIntera) gruppi = true;
        virgoleInAttesa = 0;
        cifraIntera = true;
        if (k.testo == u"0") ++minIntero;
      }
    } else if (k.tipo == Token::Virgola && !punto) {
      ++virgoleInAttesa;
    }
  }
  // Commas after the last digit of the whole part scale by thousands.
  scala += virgoleInAttesa;
  // Commas right after the last placeholder lie outside the loop above. Under 0.0,, there are two
  // of them, so 12345678 is divided by 1000 twice and shows 12,3.
  for (int i = fineMantissa; i < int(t.size()) && t[i].tipo == Token::Virgola; ++i) ++scala;
  for (int s = 0; s < scala; ++s) v /= 1000;

  const bool negativo = v < 0;
  QString intero, frazione, coda;
  if (esp >= 0) {
    int cifreEsp = 0;
    for (int i = esp + 1; i < int(t.size()); ++i)
      if (t[i].tipo == Token::Cifra) ++cifreEsp;
    const double a = std::fabs(v);
    int e = a == 0 ? 0 : int(std::floor(std::log10(a)));
    cifreArrotondate(a == 0 ? 0 : a / std::pow(10.0, e), decimaliMax, intero, frazione);
    // The mantissa rounded up to 10: 9999 under 0.00E+00 starts as 9.999 with exponent 3, becomes
    // 10,00 and is redone as 1,00E+04.
    if (intero.size() > 1) {
      ++e;
      cifreArrotondate(a / std::pow(10.0, e), decimaliMax, intero, frazione);
    }
    coda = QStringLiteral("E") + (e < 0 ? QStringLiteral("-") : (t[esp].esponentePiu ? QStringLiteral("+") : QString())) +
           QString::number(std::abs(e)).rightJustified(std::max(1, cifreEsp), u'0');
  } else {
    cifreArrotondate(v, decimaliMax, intero, frazione);
  }
  while (frazione.size() > decimaliMin && frazione.endsWith(u'0')) frazione.chop(1);
  // Without a 0 before the point a zero whole part is not shown: 0.5 under #.00 gives ,50.
  if (intero == u"0" && minIntero == 0) intero.clear();
  // The padding must come before the grouping, because minIntero counts digits and not separators:
  // 5 under 0,000 becomes 0005 and then 0.005.
  if (intero.size() < minIntero) intero = QString(minIntero - intero.size(), u'0') + intero;
  if (gruppi) intero = raggruppa(intero);
  QString numero = intero;
  // The comma stays even when no decimals are left, as in Excel: 3 under 0.## shows "3,".
  if (punto) numero += u',' + frazione;
  numero += coda;
  // The minus depends on the digits shown, not on the value: -0.001 under 0.00 gives 0,00 without
  // a sign.
  const bool tuttoZero = !QString(intero + frazione).contains(QRegularExpression(QStringLiteral("[1-9]")));
  QString r = letterali(0, primo) + numero + letterali(ultimo + 1, int(t.size()));
  if (segno && negativo && !tuttoZero) r.prepend(u'-');
  return r;
}

// --- dates --------------------------------------------------------------------------------------

bool tokenOra(const Token& k) { return k.tipo == Token::Data && k.testo.startsWith(u'h'); }
bool tokenSecondi(const Token& k) { return k.tipo == Token::Data && k.testo.startsWith(u's'); }

QString dataFormattata(const QDateTime& dt, const QVector<Token>& t, double seriale) {
  const QLocale& it = localeItaliano();
  // The AM/PM marker usually follows the hour it affects, so it has to be known before the first
  // token is written.
  bool dodici = false;
  for (const Token& k : t)
    if (k.tipo == Token::Data && (k.testo == u"ampm" || k.testo == u"ap")) dodici = true;
  const QDate d = dt.date();
  const QTime o = dt.time();
  QString r;
  for (int i = 0; i < t.size(); ++i) {
    const Token& k = t[i];
    switch (k.tipo) {
      case Token::Letterale: r += k.testo; break;
      case Token::Percento: r += u'%'; break;
      case Token::Virgola: r += u','; break;
      case Token::Punto: {
        // Fractions of a second after the seconds: ".0", ".00", ".000".
        int n = 0;
        while (i + 1 + n < t.size() && t[i + 1 + n].tipo == Token::Cifra) ++n;
        if (n > 0 && i > 0 && tokenSecondi(t[i - 1])) {
          // The fraction is cut, not rounded, from the three-digit milliseconds: 250 ms under ss.0
          // gives ,2. i then skips the placeholders used.
          const int ms = o.msec();
          r += u',' + QString::number(ms).rightJustified(3, u'0').left(std::min(n, 3));
          i += n;
        } else {
          r += u'.';
        }
        break;
      }
      case Token::Cifra: r += k.testo == u"0" ? QStringLiteral("0") : QString(); break;
      case Token::Esponente:
      case Token::Testo: break;
      case Token::Data: {
        const QString& p = k.testo;
        if (p.startsWith(u'[')) {
          // Elapsed time counts from the serial and not from dt, whose hour restarts each day: 1.5
          // under [h] gives 36. The small margin before the floor keeps a product that lands just
          // under a whole number from losing a unit.
          const double totaleOre = seriale * 24.0;
          const QChar u = p[1];
          const qint64 valore = u == u'h'   ? qint64(std::floor(totaleOre + 1e-9))
                                : u == u'm' ? qint64(std::floor(seriale * 1440.0 + 1e-9))
                                            : qint64(std::floor(seriale * 86400.0 + 1e-6));
          r += QString::number(valore).rightJustified(p.size() - 3 >= 2 ? 2 : 1, u'0');
        } else if (p.startsWith(u'y')) {
          r += p.size() <= 2 ? QString::number(d.year() % 100).rightJustified(2, u'0')
                             : QString::number(d.year()).rightJustified(4, u'0');
        } else if (p.startsWith(u'm')) {
          // Minutes right after hours or right before seconds, months otherwise.
          bool minuti = false;
          // The nearest date tokens decide and literals between them are skipped. In h:mm the one
          // before is h, in mm:ss the one after is s, and in dd/mm/yyyy neither holds, so mm is
          // the month.
          for (int j = i - 1; j >= 0; --j)
            if (t[j].tipo == Token::Data) {
              minuti = tokenOra(t[j]);
              break;
            }
          if (!minuti)
            for (int j = i + 1; j < t.size(); ++j)
              if (t[j].tipo == Token::Data) {
                minuti = tokenSecondi(t[j]);
                break;
              }
          if (minuti && p.size() <= 2) {
            r += QString::number(o.minute()).rightJustified(int(p.size()), u'0');
          } else if (p.size() <= 2) {
            r += QString::number(d.month()).rightJustified(int(p.size()), u'0');
          } else if (p.size() == 3) {
            r += it.monthName(d.month(), QLocale::ShortFormat);
          } else if (p.size() == 4) {
            r += it.monthName(d.month(), QLocale::LongFormat);
          } else {
            r += it.monthName(d.month(), QLocale::LongFormat).left(1);
          }
        } else if (p.startsWith(u'd')) {
          if (p.size() <= 2) r += QString::number(d.day()).rightJustified(int(p.size()), u'0');
          else if (p.size() == 3) r += it.dayName(d.dayOfWeek(), QLocale::ShortFormat);
          else r += it.dayName(d.dayOfWeek(), QLocale::LongFormat);
        } else if (p.startsWith(u'h')) {
          int h = o.hour();
          // Hours 0 and 12 both show as 12, and 15 shows as 3.
          if (dodici) h = h % 12 == 0 ? 12 : h % 12;
          r += QString::number(h).rightJustified(std::min<int>(2, int(p.size())), u'0');
        } else if (p.startsWith(u's')) {
          r += QString::number(o.second()).rightJustified(std::min<int>(2, int(p.size())), u'0');
        } else if (p == u"ampm") {
          r += o.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
        } else if (p == u"ap") {
          r += o.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
        }
        break;
      }
    }
  }
  return r;
}

// Seconds rounded to the whole, as the cell shows them without fractions.
QDateTime arrotondaSecondi(const QDateTime& dt) {
  const int ms = dt.time().msec();
  QDateTime r = dt.addMSecs(-ms);
  // The carry may reach the date: 23:59:59.600 becomes midnight of the next day.
  if (ms >= 500) r = r.addSecs(1);
  return r;
}

}  // namespace

bool codiceFormatoData(const QString& codice) {
  // Collects the code in lower case without quoted, escaped or bracketed text, so that a letter
  // found at the end is a real date letter and not part of a label such as "d".
  QString c;
  bool virgolette = false;
  for (qsizetype i = 0; i < codice.size(); ++i) {
    const QChar ch = codice[i];
    if (ch == u'"') {
      virgolette = !virgolette;
    } else if (virgolette) {
      continue;
    } else if (ch == u'\\' || ch == u'_' || ch == u'*') {
      ++i;  // the next character is literal
    } else if (ch == u'[') {
      const qsizetype fine = codice.indexOf(u']', i);
      const QString dentro = codice.mid(i + 1, fine - i - 1).toLower();
      if (dentro == u"h" || dentro == u"hh" || dentro == u"m" || dentro == u"mm" ||
          dentro == u"s" || dentro == u"ss")
        return true;  // elapsed time
      if (fine < 0) break;
      // Jumping past the bracket keeps the d of [Red] from passing for a day.
      i = fine;
    } else {
      c.append(ch.toLower());
    }
  }
  // The first section decides, as Excel does for positive values.
  c = c.section(u';', 0, 0);
  if (c.contains(QLatin1String("general"))) return false;
  static const QRegularExpression lettere(QStringLiteral("[dmyhs]"));
  return c.contains(lettere);
}

QString codiceFormatoIncorporato(int numero) {
  switch (numero) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 5: case 6: return QStringLiteral("#,##0;-#,##0");
    case 7: case 8: return QStringLiteral("#,##0.00;-#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/??");
    case 14: return QStringLiteral("dd/mm/yyyy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("dd/mm/yyyy h:mm");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 41: case 42: case 43: case 44: return QStringLiteral("#,##0.00");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: break;
  }
  // Far-eastern date formats: the short date here.
  if ((numero >= 27 && numero <= 36) || (numero >= 50 && numero <= 58))
    return QStringLiteral("dd/mm/yyyy");
  return QStringLiteral("General");
}

QDateTime dataDaSeriale(double seriale, bool data1904) {
  if (!std::isfinite(seriale) || seriale < 0 || seriale > 2958466) return {};
  double giorni = std::floor(seriale);
  // A fraction very close to 1 rounds to a full 86400000 ms, which QTime cannot hold, so it
  // becomes midnight of the next day.
  qint64 ms = std::llround((seriale - giorni) * 86400000.0);
  if (ms >= 86400000) {
    giorni += 1;
    ms -= 86400000;
  }
  const auto g = static_cast<qint64>(giorni);
  // Two epochs make room for the day that did not exist: serial 1 is 01/01/1900 and 61 is
  // 01/03/1900, while 59 and 60 both give 28/02/1900.
  QDate d;
  if (data1904)
    d = QDate(1904, 1, 1).addDays(g);
  else if (g < 60)  // before the fictitious 29/02/1900 of the 1900 system
    d = QDate(1899, 12, 31).addDays(g);
  else
    d = QDate(1899, 12, 30).addDays(g);
  return QDateTime(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

double serialeDaData(const QDateTime& quando, bool data1904) {
  const QDate d = quando.date();
  // The switch at 01/03/1900 mirrors the one at 60 in dataDaSeriale and must change with it.
  // 28/02/1900 gives 59, so serial 60 does not come back from a round trip.
  double giorni;
  if (data1904)
    giorni = double(QDate(1904, 1, 1).daysTo(d));
  else if (d < QDate(1900, 3, 1))
    giorni = double(QDate(1899, 12, 31).daysTo(d));
  else
    giorni = double(QDate(1899, 12, 30).daysTo(d));
  return giorni + quando.time().msecsSinceStartOfDay() / 86400000.0;
}

QString testoNumeroFormattato(double valore, const QString& codice, bool data1904) {
  const QStringList s = sezioni(codice);
  // Which section: positive (and everything with one section), negative, zero.
  int indice = 0;
  // A negative value with a section of its own is passed on without its sign, which that section
  // writes as it likes: -1234 under #,##0;(#,##0) shows (1.234).
  if (valore < 0 && s.size() >= 2 && !s[1].trimmed().isEmpty()) indice = 1;
  else if (valore == 0 && s.size() >= 3) indice = 2;
  const QString& sezione = s[indice];
  const bool segno = indice == 0;  // the other sections write their own sign
  if (sezioneGenerale(sezione)) {
    const QString g = generale(segno ? valore : std::fabs(valore));
    // The word General is removed first, or its letters would come out as literals. What remains
    // follows the number: 5 under General" kg" shows 5 kg.
    QVector<Token> t = tokenizza(QString(sezione).remove(QLatin1String("General"), Qt::CaseInsensitive));
    QString letterali;
    for (const Token& k : t)
      if (k.tipo == Token::Letterale) letterali += k.testo;
    return g + letterali;
  }
  if (codiceFormatoData(sezione)) {
    const QDateTime dt = dataDaSeriale(valore, data1904);
    // A serial that is no date, such as a negative one, fills the cell with hash marks as Excel
    // does.
    if (!dt.isValid()) return QString(11, u'#');
    // A point may introduce fractions of a second, so the milliseconds are then kept. Otherwise
    // the time is rounded first, and 10:59:59.7 under h:mm:ss shows 11:00:00.
    bool frazioni = false;
    for (const Token& k : tokenizza(sezione))
      if (k.tipo == Token::Punto) frazioni = true;
    return dataFormattata(frazioni ? dt : arrotondaSecondi(dt), tokenizza(sezione), valore);
  }
  return numeroFormattato(segno ? valore : std::fabs(valore), tokenizza(sezione), segno);
}

QString testoDataFormattata(const QDateTime& valore, const QString& codice) {
  const QString sezione = sezioni(codice).value(0);
  if (codiceFormatoData(sezione))
    return dataFormattata(arrotondaSecondi(valore), tokenizza(sezione),
                          serialeDaData(valore, false));
  return valore.time() == QTime(0, 0) ? formatoData(valore.date()) : formatoDataOra(valore);
}

}  // namespace orv
