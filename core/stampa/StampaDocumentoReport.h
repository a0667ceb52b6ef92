#pragma once
// The one print of a loaded document through the suite's report engine: the head band is the
// document's head buffer (TStampaT, else TMemTesta), the detail band its rows (TStampaD, else
// TMemDett). What a report of the documents does differently is only how it fills those
// buffers (PreparaStampaDocumento) and the Excel layout; the dispatch to the outputs is this one.
// The PDF is named after the document and every output but the preview leaves it as a
// "DOCUMENTI" attachment of the document; the preview, the printers and the designer are the
// windows' device (without one the preview is the PDF shown as a file and no printer exists).
#include "core/datamodule/ServiziDM.h"
#include "core/datamodule/ServiziStampa.h"

namespace orv {

class TDM_RK;

inline constexpr char DomandaTemplateModificato[] = "Template di stampa modificato.";
// PDF pages of a printed document: A4 with all four margins of 6.35 mm.
inline constexpr double MargineDocumentoMm = 6.35;
inline constexpr char TabellaAllegatiDocumenti[] = "DOCUMENTI";

// What one print did, for callers that must tell (the headless tool).
struct EsitoStampaDocumento {
  QString pdf;               // the PDF written, empty when none was
  bool memorizzato = false;  // stored as the document's attachment
  RigaDocExt allegato;       // the attachment row, when stored
  QString errore;            // why nothing was printed, or the PDF not written or not stored
};

// The print to r.stampante: "Anteprima", "PDF", "EMail" or a printer's name. A template that
// cannot be read is told and nothing is printed (an empty page would still be filed as the
// document's copy). The document's title is set on what is rendered and the PDF has the
// document's margins. The attachment is stored without a word to the user (a failure is
// logged and in the outcome); the temporary PDF is deleted in every case but a preview without
// a screen, which shows it.
EsitoStampaDocumento EseguiStampaDocumento(TDM_RK& dm, IDocumentoDM& DBDoc,
                                           const RichiestaStampaDocumento& r);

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
