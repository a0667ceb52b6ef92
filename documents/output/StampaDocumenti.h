#pragma once
// The document data module's report: the print buffers filled from the document and the
// customer's Excel layout. The print itself (template, outputs, the PDF kept as the document's
// attachment) is the report engine's one, EseguiStampaDocumento.
#include <QString>

#include "core/stampa/StampaDocumentoReport.h"

namespace orv {

class TDM_RK;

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
  // The form and the destination asked as paths, the layout keys through the choice dialog.
  void DocumentoToStampaXLS(IDocumentoDM& DBDoc) override;

 private:
  TDM_RK& dmDoc_;
};

// Registers the report on the main data module (Orvilant_RK and the headless tools at start).
void RegistraServiziStampaDocumenti(TDM_RK& dm);

}  // namespace orv
