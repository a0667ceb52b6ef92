#pragma once
// The one filler of Excel templates for the suite. A template cell holds text with our
// placeholders {{NAME.FIELD}}: NAME is one of the datasets handed over, compared without regard
// to case. A row holding a placeholder of a repeated dataset is written once for every record of
// that dataset; rows that name only head datasets take their current record; other cells are
// copied as they are. A cell that is one placeholder keeps the value's type.
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace orv {

class DataSet;

// A head dataset whose every record is followed by its own rows: the block of the template from
// the first to the last row naming a dataset is repeated per head record, and the rows of
// `righe` are those whose `campi` equal the head's.
struct LegameModelloExcel {
  QString testa, righe;
  QStringList campi;
};

struct DatiModelloExcel {
  // By name; a null dataset fills its placeholders with nothing.
  QHash<QString, DataSet*> dataset;
  // Names whose rows are head rows (filled once from the current record, never repeated).
  QStringList teste;
  std::optional<LegameModelloExcel> legame;
  // Only the template's first sheet; otherwise every sheet is filled, in order.
  bool soloPrimoFoglio = false;
};

// Fills the template into `destinazione` (.xlsx, replaced only once complete). False, with the
// reason, when the template cannot be read or the result cannot be written.
bool RiempiModelloExcel(const QString& modello, const DatiModelloExcel& dati,
                        const QString& destinazione, QString* errore = nullptr);

}  // namespace orv
