#pragma once
// Export of a print's memory tables into a copy of an Excel template. The template's first
// sheet holds our placeholders: {{Table.CAMPO}} in the rows repeated for every row of the
// print, {{Master.CAMPO}} in the head rows; with link fields, each head row is followed by
// only its own rows. Other cells are copied as they are. The workbook is written in the
// temporary folder under a new name and opened (not under LUDRAFIN_NO_OPEN=1).
#include <QString>

namespace orv {
class DataSet;
}

namespace orv::contabilita {

// A bare name stands for the file in the program's folder; a path is used unchanged.
QString PercorsoTemplate(const QString& Template, const QString& cartellaProgramma);

struct EsitoEsportazione {
  bool ok = false;
  QString file;
  QString errore;
};

// `MasterField`: link fields separated by ";" (empty: no link). `cartella`: where the
// workbook goes (empty: the temporary folder).
EsitoEsportazione EsportaTemplateExcel(const QString& modello, DataSet& Table, DataSet* Master,
                                       const QString& MasterField, const QString& cartella = {});

}  // namespace orv::contabilita
