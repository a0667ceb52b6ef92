#pragma once
// The Cambielli price list as a workbook (its first cell reads "CDLIN"): a header row names the
// columns, in any order; rows without prices or in an excluded state write nothing; the brand
// comes from the category code (from the supplier for category "999"), the maker from the
// title. It replaces the group's rows.
#include <QStringList>

#include "importer/LettoreCartellaListino.h"

namespace orv {

class ImportaCambielli2 : public LettoreCartellaListino {
 public:
  using LettoreCartellaListino::LettoreCartellaListino;

  bool Sostituisce() const override { return true; }
  int Lotto() const override { return 1500; }
  int Logo() const override { return 11; }
  bool Apri() override;
  Esito Leggi(RigaListino& riga) override;

 private:
  // The column of a header (the first, any case, not trimmed); 0 when the sheet has none.
  int colonna(const QString& intestazione) const;
  QStringList ListaCampi;
};

}  // namespace orv
