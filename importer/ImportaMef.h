#pragma once
// The MEF price list: a folder of dBase tables, "tab00.DBF" with the brands and "MAMG0.DBF"
// with the articles, read where they lie and loaded into the preview's group in place of its
// old rows.
#include <QHash>
#include <algorithm>

#include "importer/LettoreListino.h"
#include "platform/TabellaDbf.h"

namespace orv {

class ImportaMef : public LettoreListino {
 public:
  using LettoreListino::LettoreListino;

  bool Sostituisce() const override { return true; }
  // A twentieth of the records, one at least.
  int Lotto() const override { return std::max(1, Totale() / 20); }
  int Logo() const override { return 3; }
  bool AmmetteCodiceVuoto() const override { return true; }
  bool Apri() override;
  int Totale() const override { return articoli_.NumeroRecord(); }
  Esito Leggi(RigaListino& riga) override;
  int RigaFile() const override { return articoli_.Posizione() + 1; }

 private:
  TabellaDbf articoli_;
  QHash<QString, QString> marche_;  // the first name of each brand code
  int ean_ = -1, des_ = -1, um_ = -1, pz_ = -1, prz_ = -1, prz1_ = -1, sc1_ = -1, sc2_ = -1, sc3_ = -1,
      data_ = -1, famsco_ = -1, famstat_ = -1;
};

}  // namespace orv
