/*
 * Fills the registry that maps window codes to factories, and binds the administration entries of
 * the menu bar to one shared object. The factories keep a pointer to the data module, so the
 * module must outlive their use.
 */
#include "core/ui/FinestreImpostazioni.h"

#include <QAction>
#include <QFileDialog>

#include "core/amministrazione/ComandiAmministrazione.h"
#include "core/datamodule/TDM_RK.h"
#include "core/ui/ApriFinestre.h"
#include "core/ui/FinestreStampa.h"
#include "core/ui/TWParametri.h"
#include "core/ui/TWPrincipale_RK.h"
#include "core/ui/TWTabelle_RK.h"

namespace orv {

void RegistraFinestreImpostazioni(TDM_RK& dm) {
  ApriFinestre& a = ApriFinestre::di(dm);
  TDM_RK* d = &dm;
  VoceFinestra tabelle;
  // One registration serves eleven codes because the code arrives at call time: 3 builds
  // TWTabelle_RK(*d, 3), named "Tabella_3".
  tabelle.crea = [d](int quale, const QVariant&) { return new TWTabelle_RK(*d, quale); };
  tabelle.nome = [](int quale, const QVariant&) { return QStringLiteral("Tabella_%1").arg(quale); };
  tabelle.classe = &TWTabelle_RK::staticMetaObject;
  a.registra({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, tabelle);
  VoceFinestra parametri;
  parametri.crea = [d](int, const QVariant&) { return new TWParametri(*d); };
  parametri.nome = [](int, const QVariant&) { return QStringLiteral("WParametri"); };
  parametri.modale = true;
  parametri.sempreNuova = true;
  a.registra(11, parametri);
  RegistraFinestreStampa(dm);
}

std::shared_ptr<ComandiAmministrazione> ImpostaComandiAmministrazione(TWPrincipale_RK& menu,
                                                                      TDM_RK& dm) {
  auto comandi = std::make_shared<ComandiAmministrazione>(dm);
  TWPrincipale_RK* barra = &menu;
  comandi->scegliCartella = [barra] { return QFileDialog::getExistingDirectory(barra); };
  // voce is captured by value, since the loop's reference is gone by the time the entry is
  // clicked.
  for (const QString& voce : ComandiAmministrazione::Voci())
    menu.ImpostaComando(voce, [comandi, voce](QAction*) { comandi->Esegui(voce); });
  return comandi;
}

}  // namespace orv
