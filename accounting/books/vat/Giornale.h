#pragma once
// The journal book (libro giornale) without windows: carried-forward totals, the rows of the
// period in book order (opening rows first) and, on a final print, their book numbers, written
// with the page key once the whole text is built (Bollatura).
#include <QDate>
#include <QString>
#include <QStringList>

#include "accounting/books/vat/Bollati.h"

namespace orv::contabilita {

class StampaTesto;
class TDM;

struct EsitoGiornale {
  bool prodotto = false;
  Bollatura bollatura;
  // Rows of the selection whose account or causal is missing (one text each).
  QStringList anomalie;
};

// StampaGiornale on the page model, for the period of dm.Periodo. A final print asks
// ConsensoBollato (unless `chiediConsenso` is false) and is refused (RifiutoStampa) while a row
// of its selection has no account or causal; the preview warns and leaves those rows out.
// Throws ErroreDatabase; writes nothing.
EsitoGiornale StampaGiornale(TDM& dm, StampaTesto& s, bool Anteprima, bool chiediConsenso = true);

// TotaliGiornale: the carried-forward debit and credit added to the two totals (a start month
// after January only).
void TotaliGiornale(TDM& dm, double& TotaleDare, double& TotaleAvere, bool Anteprima);

// The row's description on the book: invoice labels for a row with a document number.
QString DescrizioneGiornale(const QString& descrizione, const QString& nfatt, const QDate& dfatt);

// ComponiDataQuery: month/day/year without zero filling.
QString ComponiDataQuery(int giorno, int mese, int anno);

}  // namespace orv::contabilita
