#pragma once
// The fixed-asset prints: the register of depreciable assets (every asset on its own pages
// under its category) and the card of one asset, both from StampaScheda. The lines also go to
// the memory tables of the Excel template (MasterStampa one row per asset, Stampa its lines).
#include <QString>

namespace orv {
class MemTable;
}

namespace orv::contabilita {

class StampaTesto;
class TDM;

inline constexpr char kTemplateRegistroCespiti[] = "Template REGISTRO CESPITI AMMORTIZZABILI.xlsx";

// The fields of the export tables (redefined and emptied).
void InitStampaCespiti(MemTable& Stampa, MemTable& MasterStampa);
// Appends the print of one asset; `Scheda` the card, else a register page. Throws ErroreDatabase.
void StampaScheda(TDM& dm, StampaTesto& s, qint64 Cespite_ID, const QString& _Cespite_DESCR, bool Scheda,
                  MemTable* Stampa = nullptr, MemTable* MasterStampa = nullptr);
// The register: every asset, each from a new page.
void StampaRegistroCespiti(TDM& dm, StampaTesto& s, MemTable* Stampa = nullptr, MemTable* MasterStampa = nullptr);

}  // namespace orv::contabilita
