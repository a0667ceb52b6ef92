/*
 * Turns a period typed as text, a year and two months, into dates, query texts and amount formats.
 * Anno, MeseInizio and MeseFine read the fields and supply defaults, and the date functions build
 * on them. Month dates may be absent when the text gives an impossible month, and DaArgomenti is
 * the strict way in, checking its input before filling a period.
 */
#include "accounting/core/Periodo.h"

#include <QRegularExpression>

#include "accounting/core/Util.h"

namespace orv::contabilita::Periodo {

namespace {

// The whole text must be a number once trimmed: " 3 " gives 3, while "3a" and an empty text give
// no value.
std::optional<int> intero(const QString& testo) {
  bool ok = false;
  const int v = testo.trimmed().toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}

// Month first and without leading zeros: 5 March 2024 gives "3/5/2024". No date gives an empty
// text.
QString perQuery(const std::optional<QDate>& d) {
  if (!d) return QString();
  return QStringLiteral("%1/%2/%3").arg(d->month()).arg(d->day()).arg(d->year());
}

}  // namespace

const QStringList& NomiMesi() {
  // The empty first entry makes the month's number its index, so 1 is "Gennaio".
  static const QStringList nomi{QString(),  "Gennaio", "Febbraio", "Marzo",     "Aprile",
                                "Maggio",   "Giugno",  "Luglio",   "Agosto",    "Settembre",
                                "Ottobre",  "Novembre", "Dicembre"};
  return nomi;
}

int Anno(const PeriodoScelto& p) { return intero(p.EAnno).value_or(2002); }
int MeseInizio(const PeriodoScelto& p) { return intero(p.EM1).value_or(1); }
// Without a readable end month the period covers the start month alone.
int MeseFine(const PeriodoScelto& p) { return intero(p.EM2).value_or(MeseInizio(p)); }

// DiffAnno shifts the year, so -1 gives the same month a year earlier. A month such as 13 makes
// the QDate invalid and yields no value.
std::optional<QDate> CalcolaInizioMese(const PeriodoScelto& p, int DiffAnno) {
  const QDate d(Anno(p) + DiffAnno, MeseInizio(p), 1);
  return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<QDate> CalcolaFineMese(const PeriodoScelto& p, int DiffAnno) {
  const int anno = Anno(p) + DiffAnno;
  const int mese = MeseFine(p);
  // Checked before GiorniMese so that it is asked only about months from 1 to 12.
  if (mese < 1 || mese > 12) return std::nullopt;
  const QDate d(anno, mese, Util::GiorniMese(mese, anno));
  return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

QString CalcolaInizioMeseForQuery(const PeriodoScelto& p) { return perQuery(CalcolaInizioMese(p)); }
QString CalcolaFineMeseForQuery(const PeriodoScelto& p) { return perQuery(CalcolaFineMese(p)); }
QDate CalcolaInizioAnno(const PeriodoScelto& p) { return QDate(Anno(p), 1, 1); }
QDate CalcolaInizioAnnoSuccessivo(const PeriodoScelto& p) { return QDate(Anno(p) + 1, 1, 1); }
QDate CalcolaFineAnno(const PeriodoScelto& p) { return QDate(Anno(p), 12, 31); }
// The parameter hides the function Anno here: the year's text is joined unchanged, after month and
// day.
QString CalcolaInizioAnnoForQuery(const QString& Anno) { return "01/01/" + Anno; }
QString CalcolaFineAnnoForQuery(const QString& Anno) { return "12/31/" + Anno; }

QString EstraiAnno(const QDate& Data) {
  const int anno = Data.year();
  // Years below 100 are placed in the 2000s: 24 gives "2024", while 1998 stays "1998".
  return QString::number(anno < 100 ? anno + 2000 : anno);
}

// The period's year decides, not today's: amounts of years before AnnoEuro have no decimals, and
// FormatoImporti follows the same choice.
int DecimaliImporti(const PeriodoScelto& p) { return Anno(p) < AnnoEuro ? 0 : 2; }
QString FormatoImporti(const PeriodoScelto& p) {
  return DecimaliImporti(p) == 0 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00");
}

bool DaArgomenti(const QString& anno, const QString& mesi, PeriodoScelto* p) {
  // The result is built aside and copied only at the end, so a refused argument leaves `*p`
  // untouched. An empty argument keeps the default of PeriodoScelto.
  PeriodoScelto r;
  if (!anno.isEmpty()) {
    static const QRegularExpression quattro(QStringLiteral("^\\d{4}$"));
    if (!quattro.match(anno).hasMatch()) return false;
    r.EAnno = anno;
  }
  if (!mesi.isEmpty()) {
    static const QRegularExpression intervallo(QStringLiteral("^(\\d{1,2})-(\\d{1,2})$"));
    const auto m = intervallo.match(mesi);
    if (!m.hasMatch()) return false;
    const int m1 = m.captured(1).toInt(), m2 = m.captured(2).toInt();
    // "03-11" is accepted and stored as "3" and "11"; "11-03" is refused, since a period cannot
    // run across the year's end.
    if (m1 < 1 || m1 > 12 || m2 < 1 || m2 > 12 || m2 < m1) return false;
    r.EM1 = QString::number(m1);
    r.EM2 = QString::number(m2);
  }
  *p = r;
  return true;
}

}  // namespace orv::contabilita::Periodo
