#pragma once
// A placeholder document of the main database for an invoice registered directly in the
// accounting program: the registration's type (by its causal), customer or supplier, number and
// dates, one row per VAT line with its taxable amount, saved through a document window, and its
// first-note row already marked with the registration ('F').
#include <QDate>

namespace orv {

class TDM_RK;

// The new document's id; 0 when the registration has no line with a company name, its causal is
// no document type's, its account no subject's, or the duplicate question was answered
// "Annulla" or "Visualizza".
qint64 CreaDocumentoFittizioDaKQ(TDM_RK& dm, qint64 nreg, const QDate& datareg);

}  // namespace orv
