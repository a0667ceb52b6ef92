#pragma once
// Rounding of money, quantities and percentages, and the percentage and discount figures built
// on it. Every subsystem rounds through RoundMio, so a total computed in one place equals the
// same total recomputed elsewhere: the rule is part of the data, not of the display.
#include <QString>

namespace orv {

// Modes: "V" nearest, "E" towards plus infinity, "D" towards minus infinity; compared after
// trimming and capitals, any other text rounds as "V". Negative decimals count as 0; a value
// whose scaled magnitude reaches 1e18 (already a whole number as a double) or that is not
// finite is left as it is.
void RoundMio(double& valore, int decimali, const QString& modo);

// parte * 100 / totale to 2 decimals; 100 when totale <= 0 or the figure is not finite.
double CalcolaPercentuale(double parte, double totale);
// Percentage change from vecchio to nuovo; 0 when equal or not computable.
double VariazionePercentuale(double vecchio, double nuovo);

int MinIntero(int a, int b);
double MinFloat(double a, double b);
double MaxFloat(double a, double b);

// The price less three discounts in cascade, rounded; 0 when not computable.
double PrezzoScontato(double prezzo, double sconto1, double sconto2, double sconto3,
                      int decimali, const QString& modo);
// The discount turning listino into netto, to 2 decimals; 0 when listino is 0.
double ScontoPercentuale(double listino, double netto);
// The markup of prezzo over costo, to 2 decimals; 0 when costo is 0.
double RicaricoPercentuale(double prezzo, double costo);
// a * b rounded. Nothing is caught: an overflow comes back as a value that is not finite.
double CalcolaImporto(double a, double b, int decimali, const QString& modo);

// The single discount equal to a and b in cascade, not rounded.
double ComponiDueSconti(double a, double b);
// The single discount equal to all six in cascade, composed from the sixth back to the first.
double ScontoComposto(double s1, double s2, double s3, double s4, double s5, double s6);

// Sale price from an item's costs and a price-list markup code: codes 1000-3000 pick the cost
// (gross, net, net-net) regardless of the list's base letter ("L", "N", "I").
double CalcolaPrezzoDaRicarico(double prezzoQta, const QString& letteraBase, int decimali,
                               double costoLordo, double costoNetto, double costoNettissimo,
                               double ricarico);

}  // namespace orv
