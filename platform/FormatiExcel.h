#pragma once
// Excel number formats: which codes show dates, the codes behind the built-in format numbers,
// and the text a cell shows under its format, written in the suite's Italian regional format
// (comma decimals, point thousands, dd/mm/yyyy), whatever the machine's locale.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace orv {

// Whether a number format code shows a date or a time (its first section decides).
bool codiceFormatoData(const QString& codice);
// The code of a built-in number format (numFmtId of .xlsx styles); "General" for unknown ones.
// The regional ones (short date, date and time) are given in their Italian form.
QString codiceFormatoIncorporato(int numero);

// A serial day number as a date and time, in the 1900 system (with its fictitious 29/02/1900)
// or the 1904 one; invalid when it is no date (negative, beyond 9999, not finite).
QDateTime dataDaSeriale(double seriale, bool data1904);
// The serial day number of a date and time: the inverse of dataDaSeriale.
double serialeDaData(const QDateTime& quando, bool data1904);

// The text a number shows under the format code.
QString testoNumeroFormattato(double valore, const QString& codice, bool data1904);
// A date and time shown with the format code; a code that is not a date format shows the
// date (and the time when it has one) in the Italian short form.
QString testoDataFormattata(const QDateTime& valore, const QString& codice);

}  // namespace orv
