#pragma once
// Documents imported from wholesalers: the importers set up in the imported-documents
// database, the import window run for one of them, each chosen document turned into a new
// document of the program, and the record that a wholesaler's document was imported.
#include <QDate>
#include <QString>
#include <functional>
#include <memory>

namespace orv {

class MemTable;
class ServiziCicloDocumento;
class TDM_RK;

// The import window of wholesalers' documents, as the e-invoice import registers it. Its tables
// have the columns of TListaDocDM and TDettDocDM.
class IFinestraImportaDoc {
 public:
  virtual ~IFinestraImportaDoc() = default;
  virtual void InitGrossista(const QString& codifica) = 0;
  virtual void MostraNonModale() = 0;
  // The modal result: 6 when the user confirmed the chosen documents.
  virtual int EseguiModale() = 0;
  virtual MemTable& TListaDoc() = 0;
  virtual MemTable& TDettDoc() = 0;
};

using FabbricaImportaDoc = std::function<std::unique_ptr<IFinestraImportaDoc>(TDM_RK& dm)>;

// "OK" when ListaGrossisti, ListaIconeGrossisti and CodificaGrossistiImpoDoc were loaded from
// AUTORIZZAZIONI; empty (the lists as they were) without the database or on a failure.
QString GetLicenzeImportaDoc(TDM_RK& dm);

// "OK" when the wholesaler's document is recorded in DOCIMPORTATI (already there: left as it
// is), "ERR:" without the imported-documents database or on a failure.
QString SetDocumentoImportato(TDM_RK& dm, const QString& _grossista, const QDate& _data,
                              const QString& _chiave, qint64 _destinazione);

// What CreaDocumentoImportato made: the saved document (0 when it was not saved) and its
// window, or why nothing was made.
struct EsitoImportazione {
  qint64 documento = 0;
  QString finestra;
  int non_trovate = 0;  // rows whose code found no item
  QString errore;
};

class DocumentiGrossisti {
 public:
  // Without a factory there is no import window: nothing is chosen.
  DocumentiGrossisti(TDM_RK& dm, ServiziCicloDocumento& ciclo, FabbricaImportaDoc fabbrica);
  ~DocumentiGrossisti();

  // Empties TListaDocDM and TDettDocDM and runs the import window for the coding: "OK" when
  // documents were chosen and copied. Coding "100" shows the window without waiting (empty).
  QString SelezionaDocumentiDaImportare(const QString& _codifica_grossista);
  // The current TListaDocDM row as a new document of type `tipo`, saved by its window.
  // Always empty, as the callers expect; `esito` tells what happened.
  QString CreaDocumentoImportato(const QString& tipo, const QString& causale,
                                 const QString& cliente, int id_grossista,
                                 EsitoImportazione* esito = nullptr);

 private:
  TDM_RK& dm_;
  ServiziCicloDocumento& ciclo_;
  FabbricaImportaDoc fabbrica_;
  std::unique_ptr<IFinestraImportaDoc> nonModale_;
};

// The item linked to a price-list code (CONNESSIONI), then to the second code; 0 when none.
qint64 ArticoloDaCodiceListino(TDM_RK& dm, const QString& listino, const QString& codice,
                               const QString& codice2);

}  // namespace orv
