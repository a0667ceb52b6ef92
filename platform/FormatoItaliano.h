#pragma once
// The one Italian regional format of the suite (dd/mm/yyyy, comma decimals, point thousands),
// whatever the machine's locale; plus the fixed forms written into SQL texts and file names.
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

namespace orv {

const QLocale& localeItaliano();

QString formatoData(const QDate& d);            // dd/mm/yyyy
QString formatoDataOra(const QDateTime& d);     // dd/mm/yyyy hh:mm:ss
std::optional<QDate> leggiData(const QString& testo);  // dd/mm/yyyy, d/m/yy, dd-mm-yyyy, ddmmyyyy
QString formatoNumero(double v, int decimali, bool migliaia = true);
std::optional<double> leggiNumero(const QString& testo);  // "1.234,56", "1234,56", "1234.56"
// An amount as the user types it: a comma is the decimal separator and the points beside it
// group thousands ("1.250,00"); without a comma the points group thousands only before groups
// of three digits ("1.250", "1.250.000"), else one point is the decimal point ("12.5",
// "0.125"). A leading minus is kept. None when it is no number.
std::optional<double> leggiImportoDigitato(const QString& testo);
// A value's number: its own when it converts to one (a number, or a text such as "12.5"), else
// its trimmed text read as an amount typed (leggiImportoDigitato: "1.250,00"); 0 when neither.
double numeroDiValore(const QVariant& v);
// Strictly as the regional setting writes a number typed or shown without grouping: "12,5",
// "-3", "1,5E+3"; a point or any other character makes it no number ("12.5" is none).
std::optional<double> leggiNumeroRegionale(const QString& testo);
// The same for a piece of a longer text (a field of a fixed-width line), without copying it
// when it is a plain number.
std::optional<double> leggiNumeroRegionale(QStringView testo);

QString dataSql(const QDate& d);                // mm-dd-yyyy, inside SQL texts
QString numeroSql(double v, int decimali = -1); // point decimal, no thousands; -1: shortest exact
QString dataFile(const QDate& d);               // yyyymmdd, inside file names

}  // namespace orv
