#pragma once
// The discount-sheet windows' rules without any window: the code of a new sheet, the rename of
// a sheet, the combined value of a group of discounts, the rules an article drop adds.
#include <QString>
#include <QStringList>
#include <array>

namespace orv {

class TDMPexoral;

namespace schede {

constexpr char CodiceNonValido[] = "Codice contenente caratteri non validi.";
constexpr char SchedaGiaInserita[] = "Scheda sconto già inserita. Codice non valido.";

// 0-9, A-Z, a-z and "_" only, not beginning with a digit nor with two underscores.
bool CodiceValido(const QString& codice);
// The upper-cased code of a new sheet; empty with the message (said) when it is not valid or
// the sheet exists already (the code bound as a value).
QString NuovoCodice(TDMPexoral& dm, const QString& codice, QString* messaggio = nullptr);
// Every rule of the old sheet moved to the new code in one transaction; refused onto a code
// that has rules already. The rules moved, -1 when refused (the message in `errore`).
int RinominaScheda(TDMPexoral& dm, const QString& vecchio, const QString& nuovo, QString* errore);
// "Calcola": the single discount equal to the first `quanti` values in cascade.
double Accorpato(const std::array<double, 5>& valori, int quanti = 5);

// One rule an article dropped from the catalogue adds to a sheet.
struct RegolaArticolo {
  QString listino, articolo;
  int pezzi = 1;
};
// The article rules of a catalogue article XML; none for any other text.
QList<RegolaArticolo> RegoleDaXml(TDMPexoral& dm, const QString& xml);

}  // namespace schede
}  // namespace orv
