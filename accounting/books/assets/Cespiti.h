#pragma once
// Fixed assets: the getters over an asset and its movements, the instalment rule, the
// movements window's operations (a manual instalment, a sale, a partial sale) and the yearly
// depreciation run with its journal registrations. Amounts are rounded to the cent halves away
// from zero; each operation writes in one transaction.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "accounting/books/yearend/ScritturaAnnuale.h"
#include "accounting/core/Totali.h"

namespace orv::contabilita {

class TDM;

// One row of MOVIMENTI_CESPITI.
struct MovimentoCespite {
  qint64 masterId = 0;
  qint64 cespite = 0;
  QDate data;
  QString descrizione;
  QString tipo;
  double importo = 0;
  QVariant ammortamento, periodi, ammInd, quotaInd, costoStorico;
};

// The sign rule of the kinds as Totale and Conteggio read it (_DARE, _AVERE).
QList<MovimentoTotale> PerTotali(const QList<MovimentoCespite>& movimenti);
// The asset's movements ordered by DATA, MASTER_ID.
QList<MovimentoCespite> MovimentiCespite(TDM& dm, qint64 cespite);

// A rate applied to an amount: round(amount × rate) / 100.
double ArrotondaAliquota(double importo, double aliquota);
// The instalment from the value V and the fund F (negative) after n instalments: by periods
// when `periodi` is not 0 (the last period takes the residual), else by the rate; never above
// the residual.
double QuotaDaFigure(double V, double F, int periodi, int n, double aliquota);

// The data module's getters; a missing asset and null columns read as 0.
int GetPeriodi(TDM& dm, qint64 cespite);
double GetAlAmm(TDM& dm, qint64 cespite);
double GetAlAmm1Anno(TDM& dm, qint64 cespite);
double GetAliquotaInd(TDM& dm, qint64 cespite);
double GetFondo(TDM& dm, qint64 cespite, const QDate& UntilDate);
double GetImporto(TDM& dm, qint64 cespite, const QDate& UntilDate);
// The ordinary rate once the asset has any depreciation up to the date, the first-year one before.
double GetAliquota(TDM& dm, qint64 cespite, const QDate& UntilDate);
double GetQuotaAmmortamento(TDM& dm, qint64 cespite, double Aliquota, int Periodi, const QDate& UntilDate);
// The proposed date of the next instalment: 31 December of the year after the last movement of
// the filter's kinds up to the date, else of the year of the last movement (1899 with none).
QDate DataAmmortamento(const QList<MovimentoCespite>& movimenti, const QStringList& Filtro,
                       const QDate& UntilDate);
// The code of a new asset (SP_GEN_CESPITI_ID).
qint64 NuovoCodiceCespite(TDM& dm);

struct EsitoCespiti {
  bool ok = false;
  QString errore;
  QList<QVariantMap> movimenti;  // the columns written, by name
  QList<RegistrazioneScritta> registrazioni;
};

// "Ammortamento" of the movements window on the date (nothing written when the residual is 0).
EsitoCespiti AmmortamentoCespite(TDM& dm, qint64 cespite, const QDate& data);
// "Cessione" of the whole asset at the price.
EsitoCespiti CessioneCespite(TDM& dm, qint64 cespite, const QDate& data, double prezzo);
// "Cessione parziale": the historical cost sold and the price; refused when the asset was worth
// nothing at the end of the year before.
EsitoCespiti CessioneParzialeCespite(TDM& dm, qint64 cespite, const QDate& data, double costo, double prezzo);
// "Calcolo ammortamenti" of the year: one movement per asset due and one registration per run
// of assets sharing a fund account; refused, nothing written, listing the assets whose category
// lacks its accounts or that need an empty "Amm_Ind".
EsitoCespiti CalcoloAmmortamenti(TDM& dm, int anno);

// LudrafinRK --cespiti <folder> <command> [--anno AAAA]: quota, ammortamento, cessione,
// cessione-parziale, ammortamenti; exit 0 done, 1 refused ({"errore"}), 2 bad arguments.
int EseguiCespitiDaRiga(const QStringList& argomenti);

}  // namespace orv::contabilita
