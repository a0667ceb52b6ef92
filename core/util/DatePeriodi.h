#pragma once
// Due dates of payment terms, first and last days of months, quarters and years, the filter
// periods of list windows, Italian names of months and days, the date texts that SQL statements
// and files need, and labour time between decimal hours and hours and minutes.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class QComboBox;

namespace orv {

// "Gennaio".."Dicembre", "Lunedì".."Domenica" (Monday first), "Lun".."Dom", "1° trimestre"..
const QStringList& NomiMesi();
const QStringList& NomiGiorni();
const QStringList& NomiGiorniBrevi();
const QStringList& NomiTrimestri();

// Periods and years. An empty year ignores the period (1/1/1900 to 31/12/2050); a year that
// is no number counts as 1999.
void DatePeriodo(const QString& periodo, const QString& anno, QDate& primo, QDate& ultimo);

QDate PrimoGiornoMese(const QDate& d);
QDate UltimoGiornoMese(const QDate& d);
QDate PrimoGiornoAnno(const QDate& d);
QDate UltimoGiornoAnno(const QDate& d);
QDate InizioAnnoCorrente();
QDate FineAnnoCorrente();
QString PrimoGiornoAnnoCorrenteStr();    // "01/01/yyyy"
QString UltimoGiornoAnnoCorrenteStr();   // "31/12/yyyy"
QDateTime LunediDellaSettimana(const QDateTime& d);  // same time of day
QDate LunediDellaSettimana(const QDate& d);
QDate InizioPrimaSettimana(int anno);    // Monday of ISO week 1
int GiorniDelMese(int mese, int anno);   // a month outside 1-12 counts as February
// Months outside 1-12 carry into the year (13/2025 is 1/2026, 0/2025 is 12/2024); a day past
// the month's end becomes its last day. Invalid for a day below 1.
QDate ComponiData(int giorno, int mese, int anno, bool fineMese);
// Multiples of 30 days are whole months; mode "S" starts from the end of the month.
QDate CalcolaDataScadenza(int giorni, const QString& modo, const QDate& inizio);

// Texts of dates. Years below 100 are typed two-digit years and get 2000 added in the texts
// for SQL and files.
QString AnnoQuattroCifre(const QDate& d);
QString AnnoStr(int n);
QString MeseDueCifre(int n);
QString GiornoDueCifre(int n);
QString DataAAAAMMGG(bool separatore, const QDate& d);  // yyyy/mm/dd or yyyymmdd
QString DataMMGGAAAA(const QDate& d);                   // mm/dd/yyyy
QString DataPerSQL(const QDateTime& d);                 // mm-dd-yyyy
QString DataPerSQL(const QDate& d);
QString DataGGMMAA(const QDate& d);                     // ddmmyy
QString DataEstesa(const QDate& d);                     // "Lunedì, 5 Gennaio 2026"
QString NomeGiorno(const QDate& d);
QString GiornoBreveENumero(const QDate& d);             // "Lun 5"
QString GiornoENomeBreve(const QDate& d);               // "05  (Lun)"
QString NomeMese(const QDate& d);
int SecondiDelGiorno();

// Dates from texts. A part that is no number counts as year 2000, month 1, day 1; an
// impossible date comes back invalid.
QDate DataDaAAAAMMGG(const QString& testo);
QDate DataDaAAAAMMGG2(const QString& testo);
QDate DataDaAAAA_MM_GG(const QString& testo);
QDate DataDaISOOppureOggi(const QString& testo);
QDate DataDaISOOppureDefault(const QString& testo, const QDate& predefinita);

// Labour time in decimal hours (1.5 is 1:30). Minutes never come out as 60: they carry into
// the hour. Negative times keep the sign on both parts.
void SeparaOreMinuti(const QString& testo, int& ore, int& minuti);
void OreMinutiToOreDecimali(int ore, int minuti, double& oreDecimali);
void OreDaStringa(const QString& testo, double& oreDecimali);
void OreDecimaliToOreMinuti(double oreDecimali, int& ore, int& minuti);
QString OreToStr(double oreDecimali);                   // "01:30", "125:30", "-00:15"
QString OreMinutiToStr(int ore, int minuti);
void OreDecimaliToHMS(double oreDecimali, int& ore, int& minuti, int& secondi);

}  // namespace orv
