#pragma once
// The Cambielli price list: the archive LISTINOCA.ZIP holding one text file LISTINO*.TXT of
// 431-character lines, one article each with its list and net prices in whole units and
// hundredths, loaded into the preview's group in place of its old rows.
#include <algorithm>

#include "importer/LettoreTestoListino.h"

namespace orv {

class ImportaCambielli : public LettoreTestoListino {
 public:
  using LettoreTestoListino::LettoreTestoListino;

  // The line layout, declared once. SIGLA is made of the first five characters of PRODUTTORE.
  static const TracciatoFisso& Tracciato();
  static constexpr int FineUltimoPrezzo = 336;

  bool Sostituisce() const override { return true; }
  // A twentieth of the lines, one at least (a short file would make batches of none).
  int Lotto() const override { return std::max(1, Totale() / 20); }
  int Logo() const override { return 11; }
  bool AmmetteCodiceVuoto() const override { return true; }
  bool Apri() override;
  Esito Leggi(RigaListino& riga) override;
};

}  // namespace orv
