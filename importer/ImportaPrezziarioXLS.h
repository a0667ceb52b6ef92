#pragma once
// The price schedule workbook ("PREZZIARIO.XLS"): the sheet LIBRERIA, its columns named by the
// header texts of row 3, the group named in row 5, articles from row 5 on, merged into that
// group (existing articles updated, new ones added, the others kept). The column of each
// header goes to the data module's column map; three headers at least must be found.
#include <QHash>

#include "importer/LettoreCartellaListino.h"

namespace orv {

class ImportaPrezziarioXLS : public LettoreCartellaListino {
 public:
  using LettoreCartellaListino::LettoreCartellaListino;

  static constexpr int RigaIntestazioni = 3, PrimaRiga = 5;

  bool Sostituisce() const override { return false; }
  int Lotto() const override { return 500; }
  int Logo() const override { return 7; }
  QString GruppoDelFile() const override { return gruppo_; }
  bool Apri() override;
  Esito Leggi(RigaListino& riga) override;

 private:
  int colonna(const char* campo) const { return colonne_.value(QString::fromLatin1(campo)); }
  // Upper-cased, cut to `lunghezza` and trimmed.
  QString testo(const char* campo, int lunghezza) const;
  QHash<QString, int> colonne_;  // the data module's column map, by field name
  QString gruppo_;
};

}  // namespace orv
