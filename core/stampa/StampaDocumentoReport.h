#pragma once
// A document printed through the suite's report engine, for as long as the documents give no
// report of their own: the head band is the document's head buffer (TStampaT, else TMemTesta),
// the detail band its rows (TStampaD, else TMemDett). The PDF is named after the document and
// left as its attachment; the preview, the printers and the designer are the windows' device
// (without one the preview is the PDF shown as a file and no printer exists).
#include "core/datamodule/ServiziStampa.h"

namespace orv {

class TDM_RK;

inline constexpr char DomandaTemplateModificato[] = "Template di stampa modificato.";

class StampaDocumentoReport : public IStampaDocumenti {
 public:
  explicit StampaDocumentoReport(TDM_RK& dm) : dm_(dm) {}

  // The buffers are the documents' own: without them the head and rows print as they are.
  void PreparaStampaDocumento(IDocumentoDM&, const OpzioniStampaDocumento&) override {}
  QString StampaDocumento(IDocumentoDM& DBDoc, const RichiestaStampaDocumento& r) override;
  // Without the documents' layouts: said, nothing written.
  void DocumentoToStampaXLS(IDocumentoDM& DBDoc) override;
  // Without the electronic invoices: one anomaly that says so.
  void CreaXMLPA(IDocumentoDM& DBDoc, int tipocodici, QString& xml, QStringList& anomalie,
                 QString& nr_trasmissione, QString& nomefile) override;
  // The device's designer; a changed file is offered "Imposta come predefinito" (registered
  // and made the type's template), "Salva soltanto" (registered) or "Annulla".
  QString ModificaTemplate(IDocumentoDM& DBDoc, const QString& file,
                           QStringList& modelli) override;

 private:
  TDM_RK& dm_;
};

}  // namespace orv
