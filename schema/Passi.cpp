/*
 * Defines the upgrade as a list of steps, each tying a name and its progress behaviour to a
 * TDMTracciati method. TDMTracciati builds the list once, sizes its progress bar with
 * AvanzamentiPassi, then runs the steps in list order.
 */
#include "schema/Passi.h"

#include "schema/TDMTracciati.h"

namespace orv {

QList<Passo> PassiAdeguamento() {
  using T = TDMTracciati;
  // The member pointer is wrapped in a closure, so the list holds no module: the instance arrives
  // when esegui is called.
  auto passo = [](const char* nome, Passo::Avanzamento a, void (T::*f)(), bool manut = false) {
    return Passo{nome, a, manut, [f](T& t) { (t.*f)(); }};
  };
  // Order matters: triggers and procedures using the maintenance tables go before the tables,
  // since the engine refuses to drop a table still in use, and triggers are created once their
  // tables exist.
  return {
      passo("CreaStoredProcedureIniziali", Passo::PrimaEDopo, &T::CreaStoredProcedureIniziali),
      passo("Processa_From_ALBEROARTICOLI_TO_DOCAPERTI", Passo::Dopo,
            &T::Processa_From_ALBEROARTICOLI_TO_DOCAPERTI),
      passo("Processa_From_DOCD_TO_DOCT", Passo::Dopo, &T::Processa_From_DOCD_TO_DOCT),
      passo("Processa_From_FORZAVOCI_TO_USERS", Passo::Dopo, &T::Processa_From_FORZAVOCI_TO_USERS),
      passo("Processa_DROP_TRIGGERS_MANUT", Passo::Dopo, &T::Processa_DROP_TRIGGERS_MANUT, true),
      passo("Processa_DROP_TABLE_MANUT", Passo::Dopo, &T::Processa_DROP_TABLE_MANUT, true),
      passo("Processa_Tabelle_Manutenzioni", Passo::Dopo, &T::Processa_Tabelle_Manutenzioni),
      passo("Processa_From_ALBEROARTICOLI_TO_DOCAPERTI_TRIGGERS", Passo::Dopo,
            &T::Processa_From_ALBEROARTICOLI_TO_DOCAPERTI_TRIGGERS),
      passo("Processa_From_DOCD_TO_DOCT_TRIGGERS", Passo::Dopo,
            &T::Processa_From_DOCD_TO_DOCT_TRIGGERS),
      passo("Processa_Tabelle_Manutenzioni_TRIGGERS", Passo::Dopo,
            &T::Processa_Tabelle_Manutenzioni_TRIGGERS),
      passo("CreaUltimiTriggers", Passo::Nessuno, &T::CreaUltimiTriggers),
      passo("CreaStoredProcedureFinali", Passo::Nessuno, &T::CreaStoredProcedureFinali),
      passo("DoQueryDiAdeguamento", Passo::Nessuno, &T::DoQueryDiAdeguamento),
  };
}

// Must skip the same steps as the run loop, or the bar's maximum would not match its advances.
// Without the rebuild, one PrimaEDopo step gives 2 and seven Dopo steps give 7, so 9; the two
// maintenance drops make it 11.
int AvanzamentiPassi(const QList<Passo>& passi, bool ricreaManutenzioni) {
  int n = 0;
  for (const Passo& p : passi) {
    if (p.soloRicreandoManutenzioni && !ricreaManutenzioni) continue;
    if (p.avanzamento == Passo::Dopo) n += 1;
    if (p.avanzamento == Passo::PrimaEDopo) n += 2;
  }
  return n;
}

}  // namespace orv
