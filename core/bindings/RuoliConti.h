#pragma once
// The account roles of the accounting configuration, as the main data module keeps them:
// account codes of the accounting chart ("xxxx-xxxx" ledgers, "xxxx-xxxx-xxxx" accounts),
// filled from the accounting bridge's "ConfigurazioneConti" answer.
#include <QString>
#include <array>

namespace orv {

struct RuoliConti {
  QString Crediti_Clienti, Debiti_Fornitori, Corrispettivi, IVA_Vendite, IVA_Acquisti,
      IVA_Differita, Effetti_Attivi, Effetti_Insoluti, Cassa, Banca_Default, Banche,
      Rimborsi_Spese_Vendita, Rimborsi_Spese_Acquisto, Spese_Per_Insoluti, Spese_Bancarie,
      Rimborso_Spese_Insoluti, Ritenuta_Subita, Ritenuta_Da_Versare;
  QString Protocollo_Automatico = QStringLiteral("N");  // "S" or "N"

  // One role of the answer: its element, its field, and whether the answer must carry it.
  struct Ruolo {
    const char* elemento;
    QString RuoliConti::*campo;
    bool obbligatorio;
  };
  static constexpr int NumeroRuoli = 18;
  // In the order the answer is read.
  static const std::array<Ruolo, NumeroRuoli>& Ruoli();

  void SvuotaRuoli();
};

}  // namespace orv
