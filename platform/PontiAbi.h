#pragma once
// The binary interface of the three outside libraries the main program loads by name from its
// folder: the accounting bridge (libDLL_KQ.so), the e-invoicing bridge (libUFEOV.so) and the
// contacts library (libDLLGoogleContacts.so). As with the price-list library, texts cross as
// QString pointers, Variants as QVariant pointers, reals as double and integers as 32 bits; an
// out-text is a QString the caller owns and the library fills. A failing function ends with a
// C++ exception, which the host catches.
#include <QString>
#include <QVariant>
#include <cstdint>

#include "platform/TarvessaAbi.h"

namespace orv::dllkq {

inline constexpr char NomeLibreria[] = "libDLL_KQ.so";
// Texts handed to CreaMastrinoEsteso, in the order of the account-creation array.
inline constexpr int TestiCreaMastrino = 21;

// The elements of ConfigurazioneConti's answer under <Configurazione><Conti>: the account roles
// the main program reads, then the protocol flag. The accounting settings compare their keys
// without regard to case, so the key the accounting program stores as "Iva_Vendite" is the
// answer's IVA_Vendite.
inline constexpr const char* ElementiConfigurazioneConti[] = {
    "Crediti_Clienti",  "Debiti_Fornitori",       "Corrispettivi",     "IVA_Vendite",
    "IVA_Acquisti",     "IVA_Differita",          "Effetti_Attivi",    "Effetti_Insoluti",
    "Cassa",            "Banca_Default",          "Banche",            "Rimborsi_Spese_Vendita",
    "Rimborsi_Spese_Acquisti", "Spese_Per_Insoluti", "Spese_Bancarie", "Rimborso_Spese_Insoluti",
    "Ritenuta_Subita",  "Ritenuta_Da_Versare",    "Protocollo_Automatico"};

using FnInizializzaHandle = void (*)(std::uint32_t finestraApplicazione);
using FnConfigurazioneConti = void (*)(QString* xml);
using FnEstraiMastrini = void (*)(const QString* mastro, std::int32_t opzioni, QString* xml);
using FnCreaMastrinoEsteso = void (*)(const QString (*testi)[TestiCreaMastrino]);
using FnEstraiSql = void (*)(const QString* sql, QString* xml);
using FnIniWriteString = void (*)(const QString* sezione, const QString* chiave,
                                  const QString* valore);
using FnLanciaPDC = void (*)(const QString* etichetta, QVariant* valore, QString* xml);
using FnRigaIva = void (*)(const QString* codice, const QString* descrizione,
                           const QString* descrizioneBreve, double aliquota, double indeducibile,
                           const QString* accorpa, const QString* esente, const QString* natura,
                           const QString* esigibilita);
using FnEseguiRegistrazione = std::int32_t (*)(const QString* xml);
using FnViewRegistrazione = std::int32_t (*)(std::int32_t registrazione, double data,
                                             std::int32_t opzioni);
using FnWizardRegistrazione = std::int32_t (*)(std::int32_t registrazione, double data);
using FnFinalizza = void (*)(std::int32_t codice);

}  // namespace orv::dllkq

namespace orv::ufeov {

inline constexpr char NomeLibreria[] = "libUFEOV.so";
// Every function: the answer (an XML text) and the parameter array.
using FnFunzione = void (*)(QString* risposta, const QVariant* parametri);

}  // namespace orv::ufeov

namespace orv::gcontacts {

inline constexpr char NomeLibreria[] = "libDLLGoogleContacts.so";
inline constexpr char INIZIALIZZADLLGOOGLECONTACTS[] = "INIZIALIZZADLLGOOGLECONTACTS";
using FnInizializza = void (*)(QVariant* risultato, std::uint32_t finestraApplicazione,
                               const QVariant* par1);
using FnFunzione = void (*)(QVariant* risultato, const QVariant* par1, const QVariant* par2,
                            const QVariant* par3);

}  // namespace orv::gcontacts
