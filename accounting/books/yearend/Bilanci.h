#pragma once
// The trial balance ("Bilancio di verifica", synthetic or analytic) and the financial
// statements in two columns (balance sheet and income statement, plain or compared with an
// earlier year), printed into the page model; the statements also fill the memory table
// `Stampa` that the Excel template receives. Both read the months of dm.Periodo.
#include <QString>

#include "accounting/core/Periodo.h"

namespace orv {
class MemTable;
}

namespace orv::contabilita {

class StampaTesto;
class TDM;

// The title line of the year-end prints: the title centred in 131 characters, "Pagina" and the
// page number over its right end, "Periodo : " and the months over its left end.
QString TitoloConPeriodo(const StampaTesto& s, const PeriodoScelto& p, const QString& titolo);

// Throws ErroreDatabase, RifiutoStampa (a missing rate pair).
void StampaBilancioVerifica(TDM& dm, StampaTesto& s, bool Analitico);

struct OpzioniBilancio {
  QString EP = QStringLiteral("P");  // "P" balance sheet, anything else the income statement
  bool Analitico = true;
  int Analisi = 0;  // 0 plain; otherwise the offset in years of the comparison year
  bool Subtotali = false;
  bool Codici = false;  // only with subtotals
};

// The fields of `Stampa` for the statements (redefined and emptied).
void InitStampaBilancio(MemTable& Stampa);
// CreaBilancio(EP, Analitico, Analisi) after the print settings were confirmed. The
// comparative updates of the chart run in a transaction rolled back once the totals are read.
void CreaBilancio(TDM& dm, StampaTesto& s, const OpzioniBilancio& o, MemTable* Stampa = nullptr);
// The caption and the template of a statement.
QString TitoloBilancio(const QString& EP);
QString TemplateBilancio(const QString& EP);

}  // namespace orv::contabilita
