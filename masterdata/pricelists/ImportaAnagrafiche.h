#pragma once
// Master data from an Excel workbook (.xlsx or .xls, told apart by content): items, their
// warehouse locations and subjects. Row 1 of the first sheet names the columns (compared in
// capitals, the rightmost of equal headers counting), every further row is one record written
// with "update or insert" on the table's key; rows with no cell filled are skipped.
//   items and locations: one transaction, so a refused row is named and nothing is written;
//   subjects: each row on a savepoint of its own, a refused row is named and the others stay.
// Rows without a key take new keys from the table's generator; at the end the generator is set
// past the highest key.
#include <QString>
#include <QStringList>

namespace orv {

class TDM_RK;

struct EsitoImportazione {
  bool eseguita = false;  // the file was read and the user said yes
  int righe = 0;          // records written
  QStringList errori;     // one text per refused row (or the reason nothing was written)
};

EsitoImportazione ImportaAnagraficaArticoli(TDM_RK& dm, const QString& nf);
EsitoImportazione ImportaCollocazioni(TDM_RK& dm, const QString& nf);
EsitoImportazione ImportaAnagraficaSoggetti(TDM_RK& dm, const QString& nf);

}  // namespace orv
