#pragma once
// Rows of a document from a worksheet: row 1 names the fields of the rows table (any of them,
// in any order), every following row up to the last used one is a document row. Fields the
// sheet does not have, or whose cell is empty or unreadable, take their defaults.
#include <QString>

namespace orv {

class FoglioExcel;
class TDMDocumento_RK;

// The code of the default VAT row, "022" when there is none.
QString CodiceIvaPredefinito(const TDMDocumento_RK& doc);

// Appends the rows of the workbook's first sheet (.xlsx or .xls) to the open document; the
// user may cancel between rows (kept so far stay). False when the file does not open.
bool ImportaCorpoXLS(TDMDocumento_RK& doc, const QString& file_source);

// Appends and posts the document row from row `riga_xls` of the sheet (its headers in row 1),
// priced as typed rows are. False when the row was refused.
bool InserisciRigaXLS(TDMDocumento_RK& doc, const FoglioExcel& T, int riga_xls,
                      const QString& appoiva);

}  // namespace orv
