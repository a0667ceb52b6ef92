#pragma once
// The year-end registrations: closing and reopening of the balance-sheet accounts (causals 99
// and 96), the epilogue of the income statement and its result (98 and 95), and the deferrals
// (97). Each procedure reads the year's totals and writes its registrations in one transaction;
// a database error rolls everything back and comes back as the engine's words.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "accounting/books/yearend/ScritturaAnnuale.h"

namespace orv::contabilita {

class TDM;

enum class ProceduraAnnuale { Chiusura, Epilogo, Risconti };

struct EsitoAnnuale {
  bool ok = false;
  bool annullata = false;  // the user said no: nothing to tell
  QString errore;          // why nothing (or, for the deferrals, not all) was written
  QStringList avvisi;      // what was left out, to be told
  QList<RegistrazioneScritta> registrazioni;
};

inline const char* MessaggioConfigurazioneConti = "Eseguire la configurazione conti prima.";

// "EUR" for a year after 2001, "LIT" before.
QString ValutaAnno(int anno);

// The warning when the procedure's causals already have a registration in the year (for the
// closing also the reopening of 1 January after); empty when they have none.
QString AvvisoRipetizione(TDM& dm, ProceduraAnnuale procedura, int anno);

// "Chiusura / Riapertura Conti" of the year, with the reopening on 1 January of the next year.
EsitoAnnuale ChiusuraRiaperturaConti(TDM& dm, int anno, bool riapertura);
// "Scritture di epilogo": the epilogue registration and the result registration.
EsitoAnnuale ScrittureEpilogo(TDM& dm, int anno);
// "Risconti": the prepaid-cost and the deferred-income registrations, each in its own
// transaction; rows without a usable period are left out and listed in `avvisi`.
EsitoAnnuale ScriviRisconti(TDM& dm, int anno, bool semplificata);

// The menu's questions: the confirmation, the second question (reopening, simplified
// accounting; none for the epilogue) and the warning of a re-run, whose answer is No unless
// given. A question answered No ends the procedure with nothing written.
struct RisposteAnnuali {
  std::function<bool(const QString&)> conferma;
  std::function<bool(const QString&)> seconda;
  std::function<bool(const QString&)> ripeti;
};
EsitoAnnuale EseguiProceduraAnnuale(TDM& dm, ProceduraAnnuale procedura, int anno,
                                    const RisposteAnnuali& risposte);

// A deferral row as the registrations and the print compute it.
struct RigaRisconto {
  qint64 nreg = 0;
  int nriga = 0;
  QDate data, dfatt, inizio, fine;
  QString csp, conto, sottoconto, partitario, nfatt, ragsoc, valuta, descrConto;
  double dare = 0, avere = 0;
  int giorni = 0;       // days after the year end
  double quota = 0;     // (DARE - AVERE) share of the next year, halves to the even cent
};
// The rows of the year's deferrals (DATAFINE after the year end, DATA not after it), in the
// print's order; rows without DATAINIZIO or ending before it go to `scartate` as a text each.
QList<RigaRisconto> RigheRisconti(TDM& dm, int anno, bool perConto, QStringList* scartate);

class StampaTesto;
// "Stampa risconti" of the year of dm.Periodo: the prepaid costs, then on a new page the
// deferred income; `subtotali` groups the rows by account. Throws ErroreDatabase.
void StampaRisconti(TDM& dm, StampaTesto& s, bool subtotali);

// LudrafinRK --chiusura <folder> chiusura|epilogo|risconti [--anno AAAA] [--riapertura]
// [--semplificata] [--ripeti]: {"registrazioni":[…]} (exit 0), {"errore"} (exit 1), bad
// arguments exit 2.
int EseguiChiusuraDaRiga(const QStringList& argomenti);

}  // namespace orv::contabilita
