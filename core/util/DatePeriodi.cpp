/*
 * Works out calendar periods, due dates, date texts and labour times as stateless functions; the
 * only lasting data are four constant lists of Italian names. Month ends come from GiorniDelMese,
 * which serves the period functions and ComponiData alike, and CalcolaDataScadenza leaves its
 * month steps to ComponiData. Texts are turned into dates by cutting fixed character positions,
 * and day names are looked up with Qt's weekday number less one. Labour times pass through decimal
 * hours rounded to hundredths, from which whole minutes can still be recovered.
 */
#include "core/util/DatePeriodi.h"

#include <QTime>
#include <cmath>

#include "core/util/TestiListe.h"
#include "platform/FormatoItaliano.h"

namespace orv {

namespace {

// Dates typed with one- or two-digit years mean this century.
int annoPieno(int anno) { return anno >= 0 && anno < 100 ? anno + 2000 : anno; }

// Pads but doesn't cut: rightJustified leaves longer numbers whole, so 125 hours print as "125".
QString dueCifre(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

QDate oggiSeNonValida(const QDate& d) { return d.isValid() ? d : QDate::currentDate(); }

// Year, month and day from fixed character positions; a part that is no number takes its
// default, so only an impossible combination gives an invalid date.
QDate dataDaParti(const QString& anno, const QString& mese, const QString& giorno) {
  // toInt fails on an empty part as well, so text that ends early falls back to the defaults:
  // "202503" read as yyyymmdd gives 1/3/2025.
  bool ok = false;
  int a = anno.toInt(&ok);
  if (!ok) a = 2000;
  int m = mese.toInt(&ok);
  if (!ok) m = 1;
  int g = giorno.toInt(&ok);
  if (!ok) g = 1;
  return QDate(a, m, g);
}

}  // namespace

// The order matters: callers index with month less one. The list is built at the first call and
// lives until the program ends, so the reference stays valid.
const QStringList& NomiMesi() {
  static const QStringList nomi = {
      QStringLiteral("Gennaio"), QStringLiteral("Febbraio"), QStringLiteral("Marzo"),
      QStringLiteral("Aprile"),  QStringLiteral("Maggio"),   QStringLiteral("Giugno"),
      QStringLiteral("Luglio"),  QStringLiteral("Agosto"),   QStringLiteral("Settembre"),
      QStringLiteral("Ottobre"), QStringLiteral("Novembre"), QStringLiteral("Dicembre")};
  return nomi;
}

// Monday must stay first, because QDate::dayOfWeek() runs from 1 for Monday to 7 for Sunday.
const QStringList& NomiGiorni() {
  static const QStringList nomi = {
      QStringLiteral("Lunedì"),  QStringLiteral("Martedì"), QStringLiteral("Mercoledì"),
      QStringLiteral("Giovedì"), QStringLiteral("Venerdì"), QStringLiteral("Sabato"),
      QStringLiteral("Domenica")};
  return nomi;
}

const QStringList& NomiGiorniBrevi() {
  static const QStringList nomi = {QStringLiteral("Lun"), QStringLiteral("Mar"),
                                   QStringLiteral("Mer"), QStringLiteral("Gio"),
                                   QStringLiteral("Ven"), QStringLiteral("Sab"),
                                   QStringLiteral("Dom")};
  return nomi;
}

const QStringList& NomiTrimestri() {
  static const QStringList nomi = {QStringLiteral("1° trimestre"), QStringLiteral("2° trimestre"),
                                   QStringLiteral("3° trimestre"), QStringLiteral("4° trimestre")};
  return nomi;
}

// Tries the month names, then the quarters, ignoring case; any other period, an empty one
// included, means the whole year. "2° trimestre" with "2025" matches at t = 1 and gives 1/4/2025
// to 30/6/2025.
void DatePeriodo(const QString& periodo, const QString& anno, QDate& primo, QDate& ultimo) {
  if (anno.trimmed().isEmpty()) {
    primo = QDate(1900, 1, 1);
    ultimo = QDate(2050, 12, 31);
    return;
  }
  bool ok = false;
  int a = anno.trimmed().toInt(&ok);
  if (!ok) a = 1999;

  for (int m = 1; m <= 12; ++m) {
    if (periodo.compare(NomiMesi().at(m - 1), Qt::CaseInsensitive) == 0) {
      primo = QDate(a, m, 1);
      ultimo = QDate(a, m, GiorniDelMese(m, a));
      return;
    }
  }
  for (int t = 0; t < 4; ++t) {
    if (periodo.compare(NomiTrimestri().at(t), Qt::CaseInsensitive) == 0) {
      primo = QDate(a, t * 3 + 1, 1);
      ultimo = QDate(a, t * 3 + 3, GiorniDelMese(t * 3 + 3, a));
      return;
    }
  }
  primo = QDate(a, 1, 1);
  ultimo = QDate(a, 12, 31);
}

QDate PrimoGiornoMese(const QDate& d) { return QDate(d.year(), d.month(), 1); }
QDate UltimoGiornoMese(const QDate& d) {
  return QDate(d.year(), d.month(), GiorniDelMese(d.month(), d.year()));
}
QDate PrimoGiornoAnno(const QDate& d) { return QDate(d.year(), 1, 1); }
QDate UltimoGiornoAnno(const QDate& d) { return QDate(d.year(), 12, 31); }
QDate InizioAnnoCorrente() { return PrimoGiornoAnno(QDate::currentDate()); }
QDate FineAnnoCorrente() { return UltimoGiornoAnno(QDate::currentDate()); }

QString PrimoGiornoAnnoCorrenteStr() { return formatoData(InizioAnnoCorrente()); }
QString UltimoGiornoAnnoCorrenteStr() { return formatoData(FineAnnoCorrente()); }

// Goes back 0 days from a Monday and 6 from a Sunday: 11/1/2026, a Sunday, gives 5/1/2026.
QDateTime LunediDellaSettimana(const QDateTime& d) {
  return d.addDays(-(d.date().dayOfWeek() - 1));
}
QDate LunediDellaSettimana(const QDate& d) { return d.addDays(-(d.dayOfWeek() - 1)); }

// 4 January always falls in ISO week 1, so its Monday starts that week, possibly in the year
// before: 2026 gives 29/12/2025.
QDate InizioPrimaSettimana(int anno) { return LunediDellaSettimana(QDate(anno, 1, 4)); }

int GiorniDelMese(int mese, int anno) {
  switch (mese) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    default: {
      const bool bisestile = (anno % 4 == 0 && anno % 100 != 0) || anno % 400 == 0;
      return bisestile ? 29 : 28;
    }
  }
}

QDate ComponiData(int giorno, int mese, int anno, bool fineMese) {
  if (mese > 12 || mese < 1) {
    // Floor division, so that month 0 is December of the year before.
    const int scarto = mese - 1;
    // C++ division truncates toward zero, hence the added 11 for negative offsets. Month 0: scarto
    // -1, anni -1, mese -1 + 12 + 1 = 12. Month 13: scarto 12, anni 1, mese 1.
    const int anni = scarto >= 0 ? scarto / 12 : -((-scarto + 11) / 12);
    anno += anni;
    mese = scarto - anni * 12 + 1;
  }
  // Needs the year and month already carried, or the length of February could be taken from the
  // wrong year.
  const int ultimo = GiorniDelMese(mese, anno);
  if (giorno > ultimo || fineMese) giorno = ultimo;
  return QDate(anno, mese, giorno);
}

// Whole months keep the day where the month allows it: 31/1/2025 plus 30 days gives 28/2/2025.
// Other counts are plain days, and with "S" they run from the month's end without moving to a
// month's end again: 10/1/2025 plus 45 goes through 31/1 to 17/3/2025.
QDate CalcolaDataScadenza(int giorni, const QString& modo, const QDate& inizio) {
  if (!inizio.isValid()) return QDate();
  QDate d = inizio;
  if (d.year() > 0 && d.year() < 30) d = QDate(d.year() + 2000, d.month(), d.day());
  const bool fineMese = modo == QLatin1String("S");
  if (fineMese) d = UltimoGiornoMese(d);
  // Negative multiples step back whole months through the carry in ComponiData.
  if (giorni != 0 && giorni % 30 == 0)
    return ComponiData(d.day(), d.month() + giorni / 30, d.year(), fineMese);
  return d.addDays(giorni);
}

QString AnnoQuattroCifre(const QDate& d) {
  const int a = oggiSeNonValida(d).year();
  if (a >= 0 && a <= 9) return QStringLiteral("200") + QString::number(a);
  if (a >= 10 && a <= 99) return QStringLiteral("20") + QString::number(a);
  return QString::number(a);
}

QString AnnoStr(int n) { return QString::number(n < 2000 ? n + 2000 : n); }

QString MeseDueCifre(int n) {
  return n <= 9 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}
QString GiornoDueCifre(int n) { return MeseDueCifre(n); }

QString DataAAAAMMGG(bool separatore, const QDate& d) {
  const QString sep = separatore ? QStringLiteral("/") : QString();
  return QString::number(annoPieno(d.year())) + sep + MeseDueCifre(d.month()) + sep +
         GiornoDueCifre(d.day());
}

QString DataMMGGAAAA(const QDate& d) {
  return RiempiZeri(QString::number(d.month()), 2) + QLatin1Char('/') +
         RiempiZeri(QString::number(d.day()), 2) + QLatin1Char('/') +
         RiempiZeri(QString::number(d.year()), 4);
}

QString DataPerSQL(const QDate& d) {
  if (!d.isValid()) return QString();
  return dataSql(QDate(annoPieno(d.year()), d.month(), d.day()));
}
QString DataPerSQL(const QDateTime& d) { return DataPerSQL(d.date()); }

// Years from 2000 on take two digits, earlier ones keep four: 5/1/2026 gives "050126", 5/1/1999
// gives "05011999".
QString DataGGMMAA(const QDate& d) {
  const int a = annoPieno(d.year());
  const QString anno = a >= 2000 ? dueCifre(a % 100) : QString::number(a);
  return dueCifre(d.day()) + dueCifre(d.month()) + anno;
}

QString DataEstesa(const QDate& d) {
  return NomeGiorno(d) + QStringLiteral(", ") + QString::number(d.day()) + QLatin1Char(' ') +
         NomeMese(d) + QLatin1Char(' ') + AnnoQuattroCifre(d);
}

// The validity test keeps the index in range, since an invalid date has weekday 0.
QString NomeGiorno(const QDate& d) {
  return d.isValid() ? NomiGiorni().at(d.dayOfWeek() - 1) : QString();
}

QString GiornoBreveENumero(const QDate& d) {
  if (!d.isValid()) return QString();
  return NomiGiorniBrevi().at(d.dayOfWeek() - 1) + QLatin1Char(' ') + QString::number(d.day());
}

QString GiornoENomeBreve(const QDate& d) {
  if (!d.isValid()) return QString();
  return dueCifre(d.day()) + QStringLiteral("  (") + NomiGiorniBrevi().at(d.dayOfWeek() - 1) +
         QLatin1Char(')');
}

// An invalid date counts as today, which keeps the month index between 0 and 11.
QString NomeMese(const QDate& d) { return NomiMesi().at(oggiSeNonValida(d).month() - 1); }

// The clock is read once, so the three parts belong to the same instant.
int SecondiDelGiorno() {
  const QTime t = QTime::currentTime();
  return t.hour() * 3600 + t.minute() * 60 + t.second();
}

QDate DataDaAAAAMMGG(const QString& testo) {
  return dataDaParti(testo.mid(0, 4), testo.mid(4, 2), testo.mid(6, 2));
}
QDate DataDaAAAAMMGG2(const QString& testo) { return DataDaAAAAMMGG(testo); }
// Skips one character after the year and one after the month, whatever they are.
QDate DataDaAAAA_MM_GG(const QString& testo) {
  return dataDaParti(testo.mid(0, 4), testo.mid(5, 2), testo.mid(8, 2));
}

// Stricter than dataDaParti: one unreadable part rejects the whole text. "2025-3-5" yields "3-" as
// month and so the default, while anything past the tenth character, such as a time, is ignored.
QDate DataDaISOOppureDefault(const QString& testo, const QDate& predefinita) {
  bool okA = false, okM = false, okG = false;
  const int a = testo.mid(0, 4).toInt(&okA);
  const int m = testo.mid(5, 2).toInt(&okM);
  const int g = testo.mid(8, 2).toInt(&okG);
  const QDate d = okA && okM && okG ? QDate(a, m, g) : QDate();
  return d.isValid() ? d : predefinita;
}
QDate DataDaISOOppureOggi(const QString& testo) {
  return DataDaISOOppureDefault(testo, QDate::currentDate());
}

// Both outputs are set together or stay 0: no colon, or a part that is no number as in "1:30:15",
// gives 0 and 0.
void SeparaOreMinuti(const QString& testo, int& ore, int& minuti) {
  ore = 0;
  minuti = 0;
  const qsizetype i = testo.indexOf(QLatin1Char(':'));
  if (i < 0) return;
  bool okO = false, okM = false;
  const int o = testo.left(i).trimmed().toInt(&okO);
  const int m = testo.mid(i + 1).trimmed().toInt(&okM);
  if (!okO || !okM) return;
  ore = o;
  minuti = m;
}

// Hundredths are enough to get the minute back: 1:20 becomes 1.33, and 0.33 * 60 = 19.8 rounds to
// 20.
void OreMinutiToOreDecimali(int ore, int minuti, double& oreDecimali) {
  // std::rint rounds half to even in the default rounding mode.
  oreDecimali = ore + std::rint(minuti / 60.0 * 100.0) / 100.0;
}

void OreDaStringa(const QString& testo, double& oreDecimali) {
  int ore = 0, minuti = 0;
  SeparaOreMinuti(testo, ore, minuti);
  OreMinutiToOreDecimali(ore, minuti, oreDecimali);
}

void OreDecimaliToOreMinuti(double oreDecimali, int& ore, int& minuti) {
  // Truncating, not flooring, gives both parts the same sign: -1.5 splits into -1 and -30.
  const double intere = std::trunc(oreDecimali);
  ore = static_cast<int>(intere);
  minuti = static_cast<int>(std::rint((oreDecimali - intere) * 60.0));
  // 1.999 h would give 60 minutes: carry into the hour.
  if (minuti >= 60 || minuti <= -60) {
    ore += minuti / 60;
    minuti %= 60;
  }
}

QString OreToStr(double oreDecimali) {
  int ore = 0, minuti = 0;
  OreDecimaliToOreMinuti(oreDecimali, ore, minuti);
  // The minutes are tested too because -0.25 has 0 hours and -15 minutes.
  const QString segno = ore < 0 || minuti < 0 ? QStringLiteral("-") : QString();
  return segno + dueCifre(std::abs(ore)) + QLatin1Char(':') + dueCifre(std::abs(minuti));
}

// The detour through decimal hours also carries excess minutes: 1 and 75 become 2.25, then
// "02:15".
QString OreMinutiToStr(int ore, int minuti) {
  double d = 0;
  OreMinutiToOreDecimali(ore, minuti, d);
  return OreToStr(d);
}

// Rounds to whole seconds before splitting, so neither minutes nor seconds reach 60: 1.9999 hours
// is 7199.64 seconds, rounded to 7200, giving 2, 0, 0.
void OreDecimaliToHMS(double oreDecimali, int& ore, int& minuti, int& secondi) {
  const long long t = std::llrint(oreDecimali * 3600.0);
  ore = static_cast<int>(t / 3600);
  minuti = static_cast<int>((t / 60) % 60);
  secondi = static_cast<int>(t % 60);
}

}  // namespace orv
