#pragma once
// Account cards ("mastrini") and the open items print without windows: one card of a sub-ledger
// or of a sub-account with everything below it, the runs of cards over the chart, and the
// sub-ledgers of a sub-account that do not balance. While printing they fill the memory tables
// the preview's Excel export reads.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace orv {
class Avanzamento;
class MemTable;
}  // namespace orv

namespace orv::contabilita {

class StampaTesto;
class TDM;

// The Excel templates of the two prints, beside the program.
inline constexpr char kTemplateMastrino[] = "Template stampa mastrino.xlsx";
inline constexpr char kTemplatePartiteAperte[] = "Template partite aperte.xlsx";

// The memory tables of a card print (MasterStampa one row per card, Stampa one per line) and of
// the open items print (Stampa alone); each call empties and redefines them.
void InitStampa(MemTable& Stampa, MemTable& MasterStampa);
void InitStampaPartiteAperte(MemTable& Stampa);

struct ContoScheda {
  QString conto, sottoconto, partitario, descr;
};

class SchedeConto {
 public:
  // Tables as InitStampa defined them; none: the cards only print.
  SchedeConto(TDM& dm, StampaTesto& s, MemTable* Stampa = nullptr, MemTable* MasterStampa = nullptr);

  // StampaPartitario (the lines of conto-sottoconto-partitario) and StampaSottoConto (the lines
  // of conto-sottoconto and of its sub-ledgers). TotDare and TotAvere hold the closing running
  // totals in the print currency on return. Throws ErroreDatabase, RifiutoStampa (missing rate).
  void StampaPartitario(const ContoScheda& c, const QDate& DaData, const QDate& AData, double& TotDare,
                        double& TotAvere, bool Saldi);
  void StampaSottoConto(const ContoScheda& c, const QDate& DaData, const QDate& AData, double& TotDare,
                        double& TotAvere, bool Saldi);

  // A run of cards over chart rows ordered by code: a sub-account without sub-ledgers gets its
  // sub-account card, a sub-ledger its card, a sub-account with sub-ledgers none; `movimentati`
  // keeps only the accounts with lines in the period. `dopo` runs after each printed card (true
  // for a sub-account card), `barra` advances one step per row.
  void Serie(const QList<ContoScheda>& righe, const QDate& DaData, const QDate& AData, bool Saldi,
             bool movimentati, const std::function<void(bool sottoconto)>& dopo = {},
             Avanzamento* barra = nullptr);

  bool HaPartitari(const QString& conto, const QString& sottoconto);
  bool SottoContoMovimentato(const QString& conto, const QString& sottoconto, const QDate& da, const QDate& a);
  bool PartitarioMovimentato(const ContoScheda& c, const QDate& da, const QDate& a);

 private:
  void scheda(const ContoScheda& c, bool partitario, const QDate& DaData, const QDate& AData, double& TotDare,
              double& TotAvere, bool Saldi);

  TDM& dm_;
  StampaTesto& s_;
  MemTable* stampa_;
  MemTable* master_;
  QString coppiaChiesta_;
  bool haPartitari_ = false;
};

// The chart rows of the main menu's runs: every row with a sub-account, by code.
QList<ContoScheda> ContiConSottoconto(TDM& dm);
// The rows of one sub-account (the chart's "Movimentati").
QList<ContoScheda> ContiDelSottoconto(TDM& dm, const QString& conto, const QString& sottoconto);

// StampaPartiteAperte for conto-sottoconto over the months of dm.Periodo (the totals computed and
// read in one transaction). Throws ErroreDatabase, RifiutoStampa.
void StampaPartiteAperte(TDM& dm, StampaTesto& s, const QString& CConto, const QString& CSottoConto,
                         MemTable* Stampa = nullptr);

}  // namespace orv::contabilita
