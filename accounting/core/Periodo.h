#pragma once
// The working period as the main window's year and month fields hold it, typed text and all,
// and the period routines every print and procedure reads it through.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace orv::contabilita {

struct PeriodoScelto {
  QString EAnno = QString::number(QDate::currentDate().year());
  QString EM1 = QStringLiteral("1");
  QString EM2 = QStringLiteral("12");
};

namespace Periodo {

// The twelve month names, index 1 to 12 (index 0 empty).
const QStringList& NomiMesi();

// 2002 when the year is not a whole number; start month 1 and end month the start month when
// they are not.
int Anno(const PeriodoScelto& p);
int MeseInizio(const PeriodoScelto& p);
int MeseFine(const PeriodoScelto& p);

// Nothing when the date cannot be formed (a month out of range, 29 February of 1900).
std::optional<QDate> CalcolaInizioMese(const PeriodoScelto& p, int DiffAnno = 0);
// February has 29 days in every year divisible by 4.
std::optional<QDate> CalcolaFineMese(const PeriodoScelto& p, int DiffAnno = 0);
// month/day/year without leading zeros; empty when the date cannot be formed.
QString CalcolaInizioMeseForQuery(const PeriodoScelto& p);
QString CalcolaFineMeseForQuery(const PeriodoScelto& p);
QDate CalcolaInizioAnno(const PeriodoScelto& p);
QDate CalcolaInizioAnnoSuccessivo(const PeriodoScelto& p);
QDate CalcolaFineAnno(const PeriodoScelto& p);
QString CalcolaInizioAnnoForQuery(const QString& Anno);
QString CalcolaFineAnnoForQuery(const QString& Anno);
// The year as text; a year below 100 gets 2000 added.
QString EstraiAnno(const QDate& Data);

// Amounts of a period ending before the euro show without decimals.
inline constexpr int AnnoEuro = 2002;
QString FormatoImporti(const PeriodoScelto& p);
int DecimaliImporti(const PeriodoScelto& p);

// "--anno AAAA" and "--mesi M1-M2" of the headless switches; false on a malformed value.
bool DaArgomenti(const QString& anno, const QString& mesi, PeriodoScelto* p);

}  // namespace Periodo
}  // namespace orv::contabilita
