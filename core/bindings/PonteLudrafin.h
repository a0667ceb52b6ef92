#pragma once
// The binding of the accounting bridge (TDM_RK::Lancia_DLL_Ludrafin, in PonteLudrafin.cpp).
// The bridge is loaded by the first call and kept until "Finalizza"; -1000 means that it is
// missing, could not be loaded, or that the call failed or has no result of its own.
#include <QString>

namespace orv {

inline constexpr int EsitoLudrafinFallito = -1000;

// Reads a "ConfigurazioneConti" answer into the roles; false (every role emptied, the flag
// "N") when it cannot be read, has no "Conti" element or lacks a role that must be there.
struct RuoliConti;
bool LeggiConfigurazioneConti(const QString& xml, RuoliConti& ruoli);

// A text as an SQL string literal, each single quote doubled.
QString LetteraleSql(const QString& testo);

}  // namespace orv
