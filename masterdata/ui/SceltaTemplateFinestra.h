#pragma once
// The template chooser of the print services shown as "Selezione del template di stampa".
#include "masterdata/services/ServiziStampa.h"

class QWidget;

namespace orv {

class SceltaTemplateFinestra : public ISceltaTemplate {
 public:
  SceltaTemplateFinestra(TDM_RK& dm, QWidget* parent) : dm_(dm), parent_(parent) {}
  int Mostra(const RichiestaSceltaTemplate& r, QString& fileTemplate) override;

 private:
  TDM_RK& dm_;
  QWidget* parent_;
};

// Registers the grid and template prints of TDM_RK on the master data's print services, with
// this chooser.
void RegistraStampeComponenti(TDM_RK& dm);

}  // namespace orv
