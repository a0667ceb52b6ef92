/*
 * Attaches lambdas to named entries of the menu bar, so that a click reaches either the shared
 * ComandiIntegrazione object or the data module directly. The lambdas hold the shared pointer by
 * copy, which keeps that object alive for the entries that call it, while the data module and the
 * bar are held as plain pointers and must outlive them. The price-list window is driven
 * separately, by text commands sent to its library through one handle kept in the data module.
 */
#include "core/ui/ComandiMenuIntegrazione.h"

#include <QAction>
#include <QVariantList>

#include "core/bindings/ComandiIntegrazione.h"
#include "core/bindings/LibreriaListini.h"
#include "core/datamodule/TDM_RK.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/LayoutGriglie.h"
#include "core/ui/TWPrincipale_RK.h"

namespace orv {

void ApriListiniEsterni(TDM_RK& dm) {
  // Show and place: one step.
  if (!CodiceErroreListini(dm.Lancia_DLL_Listini(QString(), QStringLiteral("HideShow"),
                                                 QVariantList{true}, dm._Handle_Listini))) {
    LayoutGriglie posizioni(dm.Cartella_Griglie);
    // Mancante marks a value that was not read, so the check below can tell a stored position from
    // none.
    int alto = LayoutGriglie::Mancante, sinistra = LayoutGriglie::Mancante,
        altezza = LayoutGriglie::Mancante, larghezza = LayoutGriglie::Mancante;
    // The store takes height, width, left, top, while POSIZIONA takes top, left, height, width.
    // All are plain ints, so a swapped pair would still compile.
    posizioni.SalvaRipristinaPosizione(nullptr, QStringLiteral("LISTINI"), altezza, larghezza,
                                       sinistra, alto, LayoutGriglie::Leggi);
    // One value is enough: if only the width comes back, as 800, the library receives Mancante
    // three times and then 800.
    if (alto != LayoutGriglie::Mancante || sinistra != LayoutGriglie::Mancante ||
        altezza != LayoutGriglie::Mancante || larghezza != LayoutGriglie::Mancante)
      dm.Lancia_DLL_Listini(QString(), QStringLiteral("POSIZIONA"),
                            QVariantList{alto, sinistra, altezza, larghezza}, dm._Handle_Listini);
  }
  // Collapse the navigator: the other step.
  dm.Lancia_DLL_Listini(QString(), QStringLiteral("COLLAPSENAVIGATORE"), QVariantList{true},
                        dm._Handle_Listini);
}

std::shared_ptr<ComandiIntegrazione> ImpostaComandiIntegrazione(TWPrincipale_RK& menu, TDM_RK& dm) {
  auto comandi = std::make_shared<ComandiIntegrazione>(dm);
  TDM_RK* d = &dm;
  TWPrincipale_RK* barra = &menu;

  menu.ImpostaComando(QStringLiteral("Listini esterni"), [d](QAction*) { ApriListiniEsterni(*d); });
  menu.ImpostaComando(
      QStringLiteral("Importazione preventivo XQ5 (.qvx)"), [d, comandi, barra](QAction*) {
        d->ChiudiTabelleXQ5();
        const QString file = ScegliFileOrigine(
            QString(), QString(), QStringLiteral("Seleziona file XQ5 (formato .qvx)"),
            QStringLiteral("*.qvx"), QStringLiteral("XQ5 qvx"), true, barra);
        if (!file.isEmpty()) comandi->ImportazionePreventivoXQ5(file);
      });
  // The e-invoicing service's entry carries the desk's name of the settings.
  const QString desk = IniLeggiValore(dm.FILE_CONFIGURAZIONE, cfg::NomeDeskFE);
  // Looked up by its default name, which the entry still carries here. From now on its text is
  // desk, and the binding further down uses that name.
  if (QAction* voce = menu.voce(QString::fromUtf8(cfg::NomeDeskFE.predefinito)))
    voce->setText(desk);
  // One handler serves the whole list, because the importer's number is read from the clicked
  // entry's data at click time and not from its caption.
  for (const char* c :
       {"COMET", "COMET (csv format)", "COMOLI-FERRARI", "ELETTROVENETA", "Halveno", "Dravoni",
        "MARCHIOL", "MAZZI", "MEF", "ELFI", "MEF (e-shop)", "L'ELETTRICA"})
    menu.ImpostaComando(QString::fromUtf8(c), [comandi](QAction* voce) {
      comandi->AttivazioneImportatore(voce->data().toInt());
    });
  menu.ImpostaComando(
      desk, [comandi](QAction* voce) { comandi->AttivazioneImportatore(voce->data().toInt()); });
  menu.ImpostaComando(QStringLiteral("Script per importazioni MEFGest"),
                      [comandi](QAction*) { comandi->ScriptMEFGest(); });
  menu.ImpostaComando(QStringLiteral("Script MEFGEST 2"),
                      [comandi](QAction*) { comandi->ScriptMEFGest2(); });
  menu.ImpostaComando(QStringLiteral("Passaggio nuovi codici MEF"),
                      [d](QAction*) { d->PassaggioNuoviCodiciMef(); });
  menu.ImpostaComando(QStringLiteral("Aggiornamento on line"),
                      [comandi](QAction*) { comandi->AggiornamentoOnLine(); });
  for (const char* c : {"Assistenza TeamViewer", "Assistenza Ravelot", "Assistenza Supremo",
                        "Elimina client presenti sul PC (da utilizzare in caso di errore)"})
    menu.ImpostaComando(QString::fromUtf8(c), [comandi](QAction* voce) {
      comandi->AssistenzaRemota(voce->data().toInt());
    });
  menu.inviaAliquoteContabilita = [d] { d->AlIVA2Ludrafin(); };
  return comandi;
}

}  // namespace orv
