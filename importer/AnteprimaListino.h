#pragma once
// The preview of an identified list, without the window: the five texts the importer's window
// shows for a format code (and that the readers take the group and the effective date from),
// and which logo goes with them.
#include <QDate>
#include <QString>

namespace orv {

struct TestiAnteprima {
  QString formato, gruppo, sigla, ragioneSociale;
  QString decorrenza;  // dd/mm/yyyy
};

// The texts for the code. Codes 1, 10, 12, 13, 100 and 101 prepare the file in the working
// folder "TEMP" of `cartellaTemporanea` and read its first lines; where the list gives no
// usable date (or none is read) the effective date is `oggi`.
TestiAnteprima AnteprimaListino(int codice, const QString& nomeFile,
                                const QString& cartellaTemporanea, const QDate& oggi);

// The logo number of the window's state 1 or 2 for the group (and the format of the generic
// Excel list), -1 when none matches (the picture stays as it was).
int LogoAnteprima(int stato, const QString& gruppo, const QString& formato);

}  // namespace orv
