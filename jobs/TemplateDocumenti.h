#pragma once
// Print templates kept in the database (MODSTTABELLE.TEMPLATE_BLOB), free names for temporary
// output files, and the attachments of records in the external-documents store.
#include <QDate>
#include <QString>
#include <QStringList>

#include "core/datamodule/ServiziDM.h"
#include "core/stampa/RegoleStampa.h"  // NomePdfDocumento, shared with the document print
#include "documents/attachments/DocSuDB.h"

namespace orv {

class TDM_RK;

// A MODSTTABELLE.TABELLA that is a plain number (no letter and none of . / " ' ° @ - #), read
// as an integer; -1 otherwise.
int CodiceTabellaNumerico(const QString& tabella);
// The code of a new template: the highest plain number plus 2, or 2 when there is none.
QString ProssimoCodiceTabella(const QStringList& tabelle);

// Stores the file as an attachment of the record (`copertina`: as its one cover picture,
// description "COPERTINA", the previous covers removed in the same transaction); shows "Impossibile
// memorizzare il documento allegato." and keeps what was there when nothing was stored.
// With `pronte`, the store's structure is checked once per connection.
bool InserisciDocumentoEsterno(TDM_RK& dm, const QString& tabella, qint64 id, const QString& nf,
                               bool copertina, StruttureDocExtPronte* pronte = nullptr);

class TemplateDocumenti : public ITemplateDocumenti {
 public:
  explicit TemplateDocumenti(TDM_RK& dm);

  QString ScaricaTemplate(const QString& nome, bool search_before_in_root) override;
  bool RegistraTemplate(const QString& nome_template, const QString& template_file,
                        bool conferma_sovrascrittura) override;
  QString CalcolaNomeFileTemporaneo(const QString& nfile, const QString& ext,
                                    const QString& cartella_base) override;
  // Shows "Impossibile memorizzare il documento allegato." when nothing was stored.
  bool InserisciDocumentoEsternoSuDB(const QString& component_name, const QString& tabella,
                                     qint64 id, const QString& nf) override;
  bool EsisteDocumentoCollegato(const QString& _NOME_TABELLA, qint64 _ID_OBJECT) override;
  bool VisualizzaDocumentoPDF(const DataSet& DOC, const QString& _NOME_TABELLA,
                              qint64 _ID_OBJECT) override;

 private:
  TDM_RK& dm_;
  StruttureDocExtPronte pronte_;  // a list's command stores one attachment a document
};

}  // namespace orv
