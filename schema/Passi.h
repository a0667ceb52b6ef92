#pragma once
// The ordered steps of a structure upgrade run. Each step is idempotent, so a run that failed
// is simply repeated at the next start.
#include <QList>
#include <QString>
#include <functional>

namespace orv {

class TDMTracciati;

struct Passo {
  enum Avanzamento { Nessuno, Dopo, PrimaEDopo };
  QString nome;
  Avanzamento avanzamento = Dopo;
  // Runs only when the maintenance tables are to be recreated.
  bool soloRicreandoManutenzioni = false;
  std::function<void(TDMTracciati&)> esegui;
};

// The steps in run order: initial procedures, table steps, maintenance drops and tables,
// trigger steps, final procedures, closing data fixes.
QList<Passo> PassiAdeguamento();

// How many progress advances the steps make (9, or 11 with the maintenance rebuild).
int AvanzamentiPassi(const QList<Passo>& passi, bool ricreaManutenzioni);

}  // namespace orv
