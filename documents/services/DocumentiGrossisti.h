#pragma once
// Documents imported from wholesalers: the importers set up in the imported-documents
// database, the import window run for one of them, each chosen document turned into a new
// document of the program, and the record that a wholesaler's document was imported.
#include <QDate>
#include <QString>
#include <memory>

#include "core/datamodule/ServiziDocumenti.h"

namespace orv {

class TDM_RK;

// "OK" when ListaGrossisti, ListaIconeGrossisti and CodificaGrossistiImpoDoc were loaded from
// AUTORIZZAZIONI; empty (the lists as they were) without the database or on a failure.
QString GetLicenzeImportaDoc(TDM_RK& dm);

// What CreaDocumentoImportato made: the saved document (0 when it was not saved) and its
// window, or why nothing was made.
struct EsitoImportazione {
  qint64 documento = 0;
  QString finestra;
  int non_trovate = 0;  // rows whose code found no item
  QString errore;
};

// The service registered with the main data module. It works with the registered document
// services (their windows) and import window factory.
class DocumentiGrossisti : public IDocumentiImportati {
 public:
  explicit DocumentiGrossisti(TDM_RK& dm);
  ~DocumentiGrossisti() override;

  QString GetLicenzeImportaDoc() override;
  // Empties TListaDocDM and TDettDocDM and runs the import window for the coding: "OK" when
  // documents were chosen and copied. Coding "100" shows the window without waiting (empty).
  QString SelezionaDocumentiDaImportare(const QString& _codifica_grossista) override;
  // The current TListaDocDM row as a new document of type `tipo`, saved by its window.
  // Always empty, as the callers expect; `esito` tells what happened.
  QString CreaDocumentoImportato(const QString& tipo, const QString& causale,
                                 const QString& cliente, int id_grossista) override {
    return CreaDocumentoImportato(tipo, causale, cliente, id_grossista, nullptr);
  }
  QString CreaDocumentoImportato(const QString& tipo, const QString& causale,
                                 const QString& cliente, int id_grossista,
                                 EsitoImportazione* esito);
  QString SetDocumentoImportato(const QString& _grossista, const QDate& _data,
                                const QString& _chiave, qint64 _destinazione) override;

 private:
  TDM_RK& dm_;
  std::unique_ptr<IFinestraImportaDoc> nonModale_;
};

// The item linked to a price-list code (CONNESSIONI), then to the second code; 0 when none.
qint64 ArticoloDaCodiceListino(TDM_RK& dm, const QString& listino, const QString& codice,
                               const QString& codice2);

}  // namespace orv
