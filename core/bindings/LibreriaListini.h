#pragma once
// The binding of the price-list library (TDM_RK::Lancia_DLL_Listini, in LibreriaListini.cpp):
// its failure codes and how callers tell them from an answer.
#include <QVariant>

namespace orv {

namespace CodiceListini {
inline constexpr int LibreriaAssente = -1000;  // no file, or loading it raised
inline constexpr int SenzaGDIPlus = -3000;     // no dxInitializeGDIPlus
inline constexpr int SenzaCreateListini = -100;
inline constexpr int SenzaDestroyListini = -1;
inline constexpr int SenzaEsportazione = -200;  // no export of that name
inline constexpr int Eccezione = -4000;         // the export raised
}  // namespace CodiceListini

// True for one of the codes above: the binding failed and there is no answer to use.
bool CodiceErroreListini(const QVariant& risultato);
// The export's answer, or an empty Variant when the call failed: a code is never an answer.
QVariant RispostaListini(const QVariant& risultato);

}  // namespace orv
