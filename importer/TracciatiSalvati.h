#pragma once
// Where the layout a generic import opens with comes from: the one the last import of a file of
// that name kept in the group's catalogue rows, else the workbook's headings or the text default.
#include <QString>
#include <QStringList>

#include "importer/TracciatoImportazione.h"

namespace orv {

class TDMMolvrade;

struct TracciatoAperto {
  TracciatoImportazione tracciato;
  QString origine;  // "salvato", "intestazioni", "predefinito"
  QStringList avvisi;
};

// The headings of row 1 of the first sheet (empty when the workbook cannot be read).
QStringList IntestazioniXLS(TDMMolvrade& dm, const QString& nomeFile);
// The layout kept for the file's name (upper case, no folder) in ELENCOLIS.FILETIPO; a kept
// layout that cannot be read is said in `avvisi` and the default one is taken.
TracciatoAperto ApriTracciato(TDMMolvrade& dm, const QString& nomeFile, TipoTracciato tipo);

// Edits "CAMPO=VALORE" typed into their edits in turn, as on leaving each (a warning said in
// `avvisi`); false, with the reason, for a text without "=" or a field the layout has not.
bool DigitaImpostazioni(TracciatoImportazione& tracciato, const QStringList& modifiche, QStringList& avvisi,
                        QString* errore);

}  // namespace orv
