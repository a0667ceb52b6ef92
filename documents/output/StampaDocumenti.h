#pragma once
// The document data module's report: the print buffers filled from the document, rendered with
// a template through the suite's report engine to the preview, a PDF, an e-mail or a printer.
// Every output but the preview leaves its PDF as a "DOCUMENTI" attachment of the document in
// the external-documents database; the temporary PDF is deleted in every case.
#include <QString>

#include "core/datamodule/ServiziDM.h"
#include "core/stampa/StampaDocumentoReport.h"

namespace orv {

class TDM_RK;

// PDF pages of a printed document: A4 with all four margins of 6.35 mm.
inline constexpr double MargineDocumentoMm = 6.35;
inline constexpr char TabellaAllegatiDocumenti[] = "DOCUMENTI";

// What one StampaDocumento did, for callers that must tell (the headless tool).
struct EsitoStampaDocumento {
  QString pdf;               // the PDF written, empty when none was
  bool memorizzato = false;  // stored as the document's attachment
  RigaDocExt allegato;       // the attachment row, when stored
  QString errore;            // why the PDF was not written or not stored
};

// StampaDocumento with its outcome. Errors of the report while printing reach the caller, the
// temporary PDF removed.
EsitoStampaDocumento EseguiStampaDocumento(TDM_RK& dm, IDocumentoDM& DBDoc,
                                           const RichiestaStampaDocumento& r);

// The template shipped for every default document type, written as `file`; false when it
// cannot be written.
bool ScriviTemplatePredefinito(const QString& file);
// The template a document of that type prints with: the type's MODULOSTAMPA as the print
// settings fetch it, else the shipped one written into the local temporary folder. Empty when
// neither could be had.
QString TemplateDocumento(TDM_RK& dm, const QString& tipodoc);

class StampaDocumentiDM : public StampaDocumentoReport {
 public:
  explicit StampaDocumentiDM(TDM_RK& dm) : StampaDocumentoReport(dm), dmDoc_(dm) {}
  void PreparaStampaDocumento(IDocumentoDM& DBDoc, const OpzioniStampaDocumento& o) override;
  QString StampaDocumento(IDocumentoDM& DBDoc, const RichiestaStampaDocumento& r) override;
  // The form and the destination asked as paths, the layout keys through the choice dialog.
  void DocumentoToStampaXLS(IDocumentoDM& DBDoc) override;

 private:
  TDM_RK& dmDoc_;
};

// Registers the report on the main data module (Orvilant_RK and the headless tools at start).
void RegistraServiziStampaDocumenti(TDM_RK& dm);

}  // namespace orv
