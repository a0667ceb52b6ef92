/*
 * Binds each role's element name in the bridge's answer to the string field that holds its account
 * code, so that code handling the roles can loop over one table through member pointers.
 */
#include "core/bindings/RuoliConti.h"

namespace orv {

// Built on the first call and shared by later ones. A new role needs its row here and NumeroRuoli
// raised with it: a row too many does not compile, while one too few leaves a last entry with a
// null name and a null field pointer, which SvuotaRuoli would then follow.
const std::array<RuoliConti::Ruolo, RuoliConti::NumeroRuoli>& RuoliConti::Ruoli() {
  // The element of the purchase reimbursements is named "Acquisti", its field "Acquisto".
  static const std::array<Ruolo, NumeroRuoli> ruoli{{
      {"Crediti_Clienti", &RuoliConti::Crediti_Clienti, true},
      {"Debiti_Fornitori", &RuoliConti::Debiti_Fornitori, true},
      {"Corrispettivi", &RuoliConti::Corrispettivi, true},
      {"IVA_Vendite", &RuoliConti::IVA_Vendite, true},
      {"IVA_Acquisti", &RuoliConti::IVA_Acquisti, true},
      {"IVA_Differita", &RuoliConti::IVA_Differita, true},
      {"Effetti_Attivi", &RuoliConti::Effetti_Attivi, true},
      {"Effetti_Insoluti", &RuoliConti::Effetti_Insoluti, true},
      {"Cassa", &RuoliConti::Cassa, true},
      {"Banca_Default", &RuoliConti::Banca_Default, true},
      {"Banche", &RuoliConti::Banche, false},
      {"Rimborsi_Spese_Vendita", &RuoliConti::Rimborsi_Spese_Vendita, false},
      {"Rimborsi_Spese_Acquisti", &RuoliConti::Rimborsi_Spese_Acquisto, false},
      {"Spese_Per_Insoluti", &RuoliConti::Spese_Per_Insoluti, false},
      {"Spese_Bancarie", &RuoliConti::Spese_Bancarie, false},
      {"Rimborso_Spese_Insoluti", &RuoliConti::Rimborso_Spese_Insoluti, false},
      {"Ritenuta_Subita", &RuoliConti::Ritenuta_Subita, true},
      {"Ritenuta_Da_Versare", &RuoliConti::Ritenuta_Da_Versare, true},
  }};
  return ruoli;
}

// Protocollo_Automatico is no account code and has no row in the table, so it goes back to its
// initial "N" separately.
void RuoliConti::SvuotaRuoli() {
  for (const Ruolo& r : Ruoli()) (this->*r.campo).clear();
  Protocollo_Automatico = QStringLiteral("N");
}

}  // namespace orv
