#pragma once
// A new document started on a job from the job tree or the job card: its window through the
// document services, a new document of the chosen type on the job's key (which brings the
// job's customer, destination and price list), and for a delivery-note kind the job's notes
// offered as its first row.
#include <QString>

namespace orv {

class IFinestraDocumento;
class TDM_RK;

// The icon of a type's menu entry: 14, then 94 for a code with "DD", 68 with "VE", 95 with
// "FA" (the last that holds wins).
int IconaTipoDocumento(const QString& tipo);

// The shown document window; null when the document services are missing or no document was
// started. With icon 94 and notes the memo dialog "Inserisci su prima riga:" offers them; on
// confirmation they become a first row of kind "G".
IFinestraDocumento* NuovoDocumentoSuCommessa(TDM_RK& dm, const QString& tipo,
                                             const QString& codice2, const QString& note);

}  // namespace orv
