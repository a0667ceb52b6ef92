#pragma once
// Printing a loaded document and sending it to the e-invoicing exchange, as the print settings
// windows ask for them. The documents and the electronic invoices register their
// implementations on TDM_RK at start-up; until the documents do, TDM_RK prints through the
// report engine (core/stampa). What only the window layer knows (printers, the on-screen
// preview, the template designer) is a device registered by the windows.
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>

#include "core/datamodule/RegistroServizi.h"

class QAbstractItemModel;
class QTextDocument;

namespace orv {

class DataSet;
class IDocumentoDM;

// What the print buffers show: code kind 0 none, 1 standard, 2 alternative, 3 sequence
// number, 4 alternative code; description kind 0 standard, 1 alternative; detail decimals 0
// to 5.
struct OpzioniStampaDocumento {
  bool prezzi = true;
  bool nserie = true;
  bool barcode = false;
  bool spese_a_piede = false;
  int tipocodici = 1;
  int decimalidettaglio = 2;
  int tipodescr = 0;
};

// Destinations of StampaDocumento besides a printer's name.
inline constexpr char DestinazioneAnteprima[] = "Anteprima";
inline constexpr char DestinazionePDF[] = "PDF";
inline constexpr char DestinazioneEMail[] = "EMail";

struct RichiestaStampaDocumento {
  const DataSet* D_Conf = nullptr;  // the company parameters row: mail settings and RAGSOC
  QString F_Conf;                   // a mail settings file instead; the windows pass none
  bool try_mapi_before = true;      // the user's mail client first
  QString stampante;                // "Anteprima", "PDF", "EMail" or a printer's name
  QString template_stampa;          // the template file
  int copie = 1;
  bool Do_Anteprima_Mail = false;   // the mail opens for review before it leaves
  QString DestinatariMail;
};

// The report of the document data module.
class IStampaDocumenti {
 public:
  virtual ~IStampaDocumenti() = default;
  // Fills the document's print buffers with these options.
  virtual void PreparaStampaDocumento(IDocumentoDM& DBDoc, const OpzioniStampaDocumento& o) = 0;
  // Renders the buffers with the template to the destination; every output but the preview
  // leaves its PDF as an attachment of the document. The result text is empty.
  virtual QString StampaDocumento(IDocumentoDM& DBDoc, const RichiestaStampaDocumento& r) = 0;
  // The document written into the customer's Excel layout.
  virtual void DocumentoToStampaXLS(IDocumentoDM& DBDoc) = 0;
  // The electronic invoice of the document with that item-code choice: its XML text, the
  // anomalies (none: it can be sent), the transmission number and the file name to use.
  virtual void CreaXMLPA(IDocumentoDM& DBDoc, int tipocodici, QString& xml,
                         QStringList& anomalie, QString& nr_trasmissione, QString& nomefile) = 0;
  // The template designer on `file`; a changed template is registered and its name (in
  // capitals) added to `modelli`. The name to select when it became the type's template, else
  // empty.
  virtual QString ModificaTemplate(IDocumentoDM& DBDoc, const QString& file,
                                   QStringList& modelli) = 0;
};
template <>
struct Servizio<IStampaDocumenti> : Facoltativo {
  static constexpr char nome[] = "IStampaDocumenti";
  // Absent: the report engine's (StampaDocumentoReport).
  static std::unique_ptr<IStampaDocumenti> predefinito(TDM_RK& dm);
};

// The exchange with the e-invoicing service.
class IInvioSDI {
 public:
  virtual ~IInvioSDI() = default;
  // "OK" when the stored document may be sent, otherwise the reasons ("ERRORE ...").
  virtual QString Doc_Inviabile_A_SDI(qint64 progressivo, bool ignora_clausola_3) = 0;
  // Sends the loaded document; "OK" or the text of the anomalies.
  virtual QString Invia_A_SDI_Documento_Singolo(IDocumentoDM& DBDoc) = 0;
};
template <>
struct Servizio<IInvioSDI> : Facoltativo {
  static constexpr char nome[] = "IInvioSDI";
  // Absent: no document can be sent: the answers are errors.
  static std::unique_ptr<IInvioSDI> predefinito(TDM_RK& dm);
};

// Printers, preview and designer: what the windows know.
class IDispositiviStampa {
 public:
  virtual ~IDispositiviStampa() = default;
  // The printers' names, each once, the default first.
  virtual QStringList Stampanti() = 0;
  virtual void Anteprima(QTextDocument& documento, const QString& titolo) = 0;
  // Prints the copies on that printer without a dialog; false, with the reason, when it
  // cannot.
  virtual bool Stampa(QTextDocument& documento, const QString& stampante, int copie,
                      QString& errore) = 0;
  // Edits the template file modally; false when no designer could be shown.
  virtual bool Designer(const QString& file) = 0;
};
template <>
struct Servizio<IDispositiviStampa> : Facoltativo {
  static constexpr char nome[] = "IDispositiviStampa";
  // Absent: no printer, no preview, no designer.
  static std::unique_ptr<IDispositiviStampa> predefinito(TDM_RK& dm);
};

// The print settings windows, opened by the data module for documents of a list or a card.
class IFinestreStampa {
 public:
  virtual ~IFinestreStampa() = default;
  // One document: its single window (modeless); more: the multiple window, modal.
  virtual void LanciaStampaDocumenti(const QStringList& documenti) = 0;
  // The single window on a document already loaded (not owned), shown again when open.
  virtual void LanciaStampaDocumentoSingolo(IDocumentoDM& DBDoc) = 0;
};
template <>
struct Servizio<IFinestreStampa> : Facoltativo {
  static constexpr char nome[] = "IFinestreStampa";
  // Absent: no print window is shown.
  static std::unique_ptr<IFinestreStampa> predefinito(TDM_RK& dm);
};

// Prints of a grid or a tree, and of a head and a detail dataset with a template the user picks:
// the master data's print services with the windows' chooser and preview, registered by them.
class IStampeComponenti {
 public:
  virtual ~IStampeComponenti() = default;
  // `tipo` 1 a grid, 2 to 4 a tree; false when nothing could be shown.
  virtual bool StampaComponenti(const QAbstractItemModel& C, const QString& NomeTemplate,
                                const QString& Titolo, int tipo) = 0;
  // The chooser's modal result.
  virtual int FinestrinaDiStampa(const DataSet* DTesta, const DataSet* DDettaglio,
                                 const QString& WinCaption, const QString& NomeTemplate,
                                 const QString& NomeTabella, const QString& Tipo) = 0;
};
template <>
struct Servizio<IStampeComponenti> : Facoltativo {
  static constexpr char nome[] = "IStampeComponenti";
  // Absent: nothing is printed (false, 0).
  static std::unique_ptr<IStampeComponenti> predefinito(TDM_RK& dm);
};

}  // namespace orv
