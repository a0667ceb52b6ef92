#pragma once
// The periodic VAT settlement without windows: the seven totals of a period over every VAT book
// (TotaliTipoLibro, which the VAT checks and the settlement communication reuse), the deferred
// VAT that became due, the result with the quarterly interest, its page, and the credit the
// interval windows propose.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

#include "accounting/books/vat/RegistriIva.h"

namespace orv::contabilita {

class StampaTesto;
class TDM;

struct TotaliTipoLibro {
  double IVAVendite = 0, IVACorrispettivi = 0, IVAAcquisti = 0, IVAIndetraibile = 0;
  double IVASospesa = 0, IVASospesaPagata = 0, IVASplit = 0;
};

// The totals of the registrations dated da..a (one year) of every book, in the book's currency;
// IVASospesaPagata included. Throws RifiutoStampa on a missing rate, ErroreDatabase.
TotaliTipoLibro CalcolaTotaliTipoLibro(TDM& dm, const QDate& da, const QDate& a,
                                       const ValutaLibro& libro);
// DARE of the deferred-VAT reversal rows dated da..a on the "IVA_Differita" account, each
// converted into the book's currency.
double IVASospesaPagataPeriodo(TDM& dm, const QDate& da, const QDate& a, const ValutaLibro& libro);

struct Liquidazione {
  ValutaLibro valuta;
  bool trimestrale = false;
  int Intervallo = 1;
  QDate da, a;
  TotaliTipoLibro totali;
  double Credito = 0;
  double Risultato = 0;   // > 0 due, <= 0 credit
  double Interessi = 0;   // 1% of a quarter's positive result
  double DaVersare = 0;   // result and interest each rounded to the step; 0 for a credit
};

// ChiusuraIVA's computation for the year of `p`.
Liquidazione ChiusuraIVA(TDM& dm, const PeriodoScelto& p, const QString& TipoInt, int Intervallo,
                         double Credito);
// The settlement page, headed by the description of the book `libro`.
void StampaLiquidazione(TDM& dm, StampaTesto& s, const Liquidazione& l, const QString& libro);

// The credit proposal of the interval windows ("Erario_IVA" balance in the period). `trimestrale`
// says which months n counts (3n or n). Texts of the refusals: "Scegliere l'intervallo prima.",
// "Eseguire la configurazione conti prima." (nullopt with the text in `motivo`). `taciSenzaConto`:
// the account missing from the chart gives nullopt with an empty motivo (leave the value).
std::optional<double> PropostaCredito(TDM& dm, const PeriodoScelto& p, const QString& testoIntervallo,
                                      bool trimestrale, bool taciSenzaConto, QString* motivo);

// The interval number of a combo text ("03) Marzo" gives 3); nullopt when it is not a number.
std::optional<int> NumeroIntervallo(const QString& testo);

// LudrafinRK --liquidazione-iva <folder> T|M <n> [--credito X] [--anno AAAA]: one JSON object of
// the totals and the result; exit 0 done, 1 refused, 2 bad arguments.
int EseguiLiquidazioneDaRiga(const QStringList& argomenti);

}  // namespace orv::contabilita
