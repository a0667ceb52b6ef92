#pragma once
// Rows of a document from a worksheet: row 1 names the fields of the rows table (any of them,
// in any order), every following row up to the last used one is a document row. Fields the
// sheet does not have, or whose cell is empty or unreadable, take their defaults.
#include <QString>

namespace orv {

class FoglioExcel;
class TDMDocumento_RK;

// Reads a document workbook (the blocks "TESTATA_DOCUMENTO", "DETTAGLIO_DOCUMENTO",
// "ANAGRAFICA_ARTICOLI", "CONNESSIONI_ARTICOLI", "ANAGRAFICHE_DOCUMENTO", "COMMESSE_DOCUMENTO",
// each by the column order of its table) into the empty document: the subjects, items, links
// and jobs the database lacks are created in one transaction, so a failure leaves none of
// them; the head is left in insertion for the caller to save. False when the workbook does not
// open, the document is already present (said) or the master data could not be written (said).
bool XLSToDocumento(TDMDocumento_RK& doc, const QString& nf);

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
