#pragma once
// The ElettroVeneta price list: a text file of 247-character lines, one article each with its
// list price, up to four discounts and its net price, loaded into the preview's group in place
// of its old rows.
#include "importer/LettoreTestoListino.h"

namespace orv {

class ImportaElettroVeneta : public LettoreTestoListino {
 public:
  using LettoreTestoListino::LettoreTestoListino;

  // The line layout, declared once.
  static const TracciatoFisso& Tracciato();
  // A line shorter than this without its CR LF was cut before its last price.
  static constexpr int FineUltimoPrezzo = 156;

  bool Sostituisce() const override { return true; }
  int Lotto() const override { return 1500; }
  int Logo() const override { return 2; }
  bool Apri() override;
  Esito Leggi(RigaListino& riga) override;
};

}  // namespace orv
