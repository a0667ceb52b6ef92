#pragma once
// The one Italian regional format of the suite (dd/mm/yyyy, comma decimals, point thousands),
// whatever the machine's locale; plus the fixed forms written into SQL texts and file names.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

namespace orv {

const QLocale& localeItaliano();

QString formatoData(const QDate& d);            // dd/mm/yyyy
QString formatoDataOra(const QDateTime& d);     // dd/mm/yyyy hh:mm:ss
std::optional<QDate> leggiData(const QString& testo);  // dd/mm/yyyy, d/m/yy, dd-mm-yyyy, ddmmyyyy
QString formatoNumero(double v, int decimali, bool migliaia = true);
std::optional<double> leggiNumero(const QString& testo);  // "1.234,56", "1234,56", "1234.56"
// Strictly as the regional setting writes a number typed or shown without grouping: "12,5",
// "-3", "1,5E+3"; a point or any other character makes it no number ("12.5" is none).
std::optional<double> leggiNumeroRegionale(const QString& testo);

QString dataSql(const QDate& d);                // mm-dd-yyyy, inside SQL texts
QString numeroSql(double v, int decimali = -1); // point decimal, no thousands; -1: shortest exact
QString dataFile(const QDate& d);               // yyyymmdd, inside file names

}  // namespace orv
