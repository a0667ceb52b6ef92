#pragma once
// What the workbook readers share: the workbook opened whole where it lies (an .xls or .xlsx,
// told by its content), read row by row on one sheet, its cells as the data module types them,
// and columns found by their header texts.
#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>

#include "importer/CelleXLS.h"
#include "importer/LettoreListino.h"

namespace orv {

class LettoreCartellaListino : public LettoreListino {
 public:
  using LettoreListino::LettoreListino;

  int Totale() const override { return totale_; }
  int RigaFile() const override { return riga_; }

 protected:
  // The context's file opened, sheet 1 active. False with why (missing, unreadable).
  bool ApriCartella();
  // A cell of the active sheet in row riga_: text trimmed and cut to `lunghezza` (whole when 0),
  // the number rounded to `decimali`, the date; none for column 0 or a cell without that value.
  QString Testo(int colonna, int lunghezza) const;
  std::optional<double> Numero(int colonna, int decimali = -1) const;
  std::optional<QDate> Data(int colonna) const;

  std::unique_ptr<CartellaXLS> xls_;
  int riga_ = 0, totale_ = 0;
};

}  // namespace orv
