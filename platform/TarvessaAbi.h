#pragma once
// The binary interface of the price-list library's exports, as the main program looks them up
// by name in libTarvessa.so and calls them. Both sides are built by the same compiler against
// the same Qt and C++ runtime, so a Variant crosses as a QVariant pointer: the caller creates and
// frees the parameter and the result, and either side may free what the other allocated.
// An export ends with a C++ exception when it fails; the host catches it around every call.
#include <QVariant>
#include <cstdint>

// Marks a function of a suite library as exported by its plain C name.
#define ORV_ESPORTA extern "C" __attribute__((visibility("default")))

namespace orv::tarvessa {

inline constexpr char NomeLibreria[] = "libTarvessa.so";

inline constexpr char dxInitializeGDIPlus[] = "dxInitializeGDIPlus";
inline constexpr char dxFinalizeGDIPlus[] = "dxFinalizeGDIPlus";
inline constexpr char CREATELISTINI[] = "CREATELISTINI";
inline constexpr char DESTROYLISTINI[] = "DESTROYLISTINI";
inline constexpr char GETELENCOLIS[] = "GETELENCOLIS";

// dxInitializeGDIPlus, dxFinalizeGDIPlus: no arguments.
using FnSupportoGrafico = void (*)();
// CREATELISTINI: the host's application window (32 bits, 0 when it has none), the parameter
// array (14 elements, read only) and the parent control (always null here); the library's main
// window as a 32-bit handle, 0 when its data module already existed.
using FnCreateListini = std::uint32_t (*)(std::uint32_t finestraApplicazione,
                                          const QVariant* parametri, void* controlloGenitore);
// DESTROYLISTINI and GETELENCOLIS: the result Variant alone.
using FnSoloRisultato = void (*)(QVariant* risultato);
// Every other export: the result Variant, then the parameter Variant (read only).
using FnEsportazione = void (*)(QVariant* risultato, const QVariant* parametri);

// Elements of the CREATELISTINI parameter array and the indexes the library reads.
inline constexpr int ElementiCreateListini = 14;
inline constexpr int IndiceAmministrazione = 0;
inline constexpr int IndiceNavigatoreChiuso = 7;
inline constexpr int IndiceQuantitaMinima = 11;
inline constexpr int IndiceAltezzaRighe = 12;
inline constexpr int IndiceDimensioneCarattere = 13;

}  // namespace orv::tarvessa
