#pragma once
// Services of the main data module that later subsystems implement: the external-documents
// store, print templates and attachments, payments and first note, document services, small
// services, the document lock, the holder change and the item links. Each folder registers its
// implementations on TDM_RK at start-up; callers use TDM_RK's methods of the same names.
//
// "Database errors reach the caller": the methods documented so throw ErroreDati, which the
// window's handler catches and shows, as every data-access failure of the program.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <memory>
#include <stdexcept>

#include "core/datamodule/RegistroServizi.h"

namespace orv {

class DataSet;
class MemTable;

class ErroreDati : public std::runtime_error {
 public:
  explicit ErroreDati(const QString& testo)
      : std::runtime_error(testo.toStdString()), testo_(testo) {}
  const QString& testo() const { return testo_; }

 private:
  QString testo_;
};

// What the user is told when a file could not be attached.
inline constexpr char MsgAllegatoNonMemorizzato[] = "Impossibile memorizzare il documento allegato.";

// One attachment row just written to the store.
struct RigaDocExt {
  qint64 ID = 0;
  QString VER;
  QString HASH_FK;
  QString ESTENSIONE;
  QString NOME_ORIGINALE;
};

// The external-documents store on ConneDocExt.
class IArchivioDocExt {
 public:
  virtual ~IArchivioDocExt() = default;
  // False when the name is not an owner table name or the database is not reachable.
  virtual bool AdeguaTracciatoTabellaPerDocExt(const QString& nome_tabella) = 0;
  virtual void CreaStoredProcedurePerCancellazionePerDocExt(int fase) = 0;
  virtual void CreaTriggerDiCancellazionePerDocExt(const QString& tabella) = 0;
  // Stores the file as a new version of an attachment, owner row and content in one
  // transaction; false (nothing written, the reason in `errore`) on any failure.
  virtual bool InserisciDocumentoSuDBCompresso(const QString& _NOME_TABELLA, qint64 _ID_OBJECT,
                                               const QString& nf, const QString& origine,
                                               const QString& is_copertina, RigaDocExt* riga,
                                               QString* errore) = 0;
  // Writes an attachment row held in memory (its NOMETABELLA, ID, HASH_FK ... fields and the
  // content DOCUMENTO) to its owner table and to DOCS, updating the rows that exist, in one
  // transaction; false (nothing written) when the owner table is not an attachment table of
  // the store or the write fails.
  virtual bool ScriviRigaDocExt(const DataSet& riga, QString* errore) {
    Q_UNUSED(riga);
    if (errore) *errore = QStringLiteral("Archivio dei documenti esterni non disponibile.");
    return false;
  }
};
template <>
struct Servizio<IArchivioDocExt> : Facoltativo {
  static constexpr char nome[] = "IArchivioDocExt";
  // Absent: nothing is made or stored (false), the row write says why.
  static std::unique_ptr<IArchivioDocExt> predefinito(TDM_RK& dm);
};

// Print templates, temporary names and attachments of records.
class ITemplateDocumenti {
 public:
  virtual ~ITemplateDocumenti() = default;
  virtual QString ScaricaTemplate(const QString& nome, bool search_before_in_root) = 0;
  // False when the user kept the existing template; throws ErroreDati.
  virtual bool RegistraTemplate(const QString& nome_template, const QString& template_file,
                                bool conferma_sovrascrittura) = 0;
  virtual QString CalcolaNomeFileTemporaneo(const QString& nfile, const QString& ext,
                                            const QString& cartella_base) = 0;
  virtual bool InserisciDocumentoEsternoSuDB(const QString& component_name,
                                             const QString& tabella, qint64 id,
                                             const QString& nf) = 0;
  virtual bool EsisteDocumentoCollegato(const QString& _NOME_TABELLA, qint64 _ID_OBJECT) = 0;
  virtual bool VisualizzaDocumentoPDF(const DataSet& DOC, const QString& _NOME_TABELLA,
                                      qint64 _ID_OBJECT) = 0;
};
template <>
struct Servizio<ITemplateDocumenti> : Facoltativo {
  static constexpr char nome[] = "ITemplateDocumenti";
  // Absent: no template, name or attachment (empty, false); registering a template throws.
  static std::unique_ptr<ITemplateDocumenti> predefinito(TDM_RK& dm);
};

// Payments and collections against deadlines and the first note they feed. Throw ErroreDati.
class IPagamentiPrimaNota {
 public:
  virtual ~IPagamentiPrimaNota() = default;
  virtual void GetPN_From_Pagamento(const QString& pagrisc, const QDate& datapagrisc,
                                    qint64 id_pagamento, qint64 newscadenzainritenuta,
                                    const QString& codiceriba, qint64& id_pn,
                                    QString& rifcontabilita, int& tipo) = 0;
  virtual int CancellaPagamento(qint64 id_pagamento, qint64 id_scadenza,
                                qint64 newscadenzainritenuta, const QString& pagconriba_pagrisc,
                                DataSet* DatasetLocalScadenze, DataSet* DatasetLocalPagRisc) = 0;
  virtual void CalcolaTotaliSuScadenza(qint64 id_scadenza, DataSet* DatasetLocalScadenze) = 0;
  virtual void ApriContabilitaSuScrittura(qint64 id) = 0;
  virtual void ApriScadenzeAccorpate(qint64 id_accorpamento) = 0;
};
template <>
struct Servizio<IPagamentiPrimaNota> : Facoltativo {
  static constexpr char nome[] = "IPagamentiPrimaNota";
  // Absent: a payment has no first-note row (0, empty, -1) and no window opens; deleting a payment
  // or totalling a deadline throws.
  static std::unique_ptr<IPagamentiPrimaNota> predefinito(TDM_RK& dm);
};

// Letter of intent, order state, release flag, price display.
class IServiziDocumentiDM {
 public:
  virtual ~IServiziDocumentiDM() = default;
  // Throws ErroreDati.
  virtual bool FuoriPlafond(qint64 cli) = 0;
  virtual QString GetStatoOrdine(qint64 id) = 0;
  virtual QString GetFlagDisimpegna(const QString& tipodoc) = 0;
  virtual void CampoFloatGetText(const QVariant& valore, QString& Text, bool DisplayText) = 0;
};
template <>
struct Servizio<IServiziDocumentiDM> : Facoltativo {
  static constexpr char nome[] = "IServiziDocumentiDM";
  // Absent: no order state or release flag (empty), the text left as it is; the letter-of-intent
  // check throws.
  static std::unique_ptr<IServiziDocumentiDM> predefinito(TDM_RK& dm);
};

// Sectors, card openers, EAN-13 and the contacts reader.
class IServiziVariDM {
 public:
  virtual ~IServiziVariDM() = default;
  virtual bool CaricaSettori() = 0;
  virtual MemTable& TMemSettori() = 0;
  virtual void VisualizzaSchedaArticolo(qint64 progressivo_art, qint64 clona_articolo,
                                        bool apri_connessioni) = 0;
  virtual void ApriSchedaCliente(qint64 cli) = 0;
  virtual void ApriSchedaImpianto(qint64 imp) = 0;
  virtual bool EAN13Valido(QString& s, QString& c, const QString& operazione) = 0;
  virtual std::unique_ptr<MemTable> FromXMLContattiToMemTable(const QString& quale,
                                                              const QString& xml) = 0;
};
template <>
struct Servizio<IServiziVariDM> : Facoltativo {
  static constexpr char nome[] = "IServiziVariDM";
  // Absent: no sectors (an empty table), no card opens, no code is valid, no contacts (null).
  static std::unique_ptr<IServiziVariDM> predefinito(TDM_RK& dm);
};

// Documents shared between desks: the edit lock and the change of holder.
class IDocumentiCondivisi {
 public:
  virtual ~IDocumentiCondivisi() = default;
  virtual bool TryLockDocumento(qint64 doc, bool do_lock) = 0;
  // Throws ErroreDati.
  virtual void CambiaIntestatarioDocumento(int tipo, qint64 old_intestatario,
                                           qint64 new_intestatario, qint64 id_documento,
                                           const QString& resa, const QString& cons,
                                           const QString& imba, const QString& pag,
                                           const QString& banca,
                                           const QString& banca_interna) = 0;
};
template <>
struct Servizio<IDocumentiCondivisi> : Facoltativo {
  static constexpr char nome[] = "IDocumentiCondivisi";
  // Absent: nobody is told of the other desks, so editing stays allowed; a change of holder
  // throws.
  static std::unique_ptr<IDocumentiCondivisi> predefinito(TDM_RK& dm);
};

// Links of items to price-list rows and their barcodes. Throws ErroreDati.
class IConnessioniArticolo {
 public:
  virtual ~IConnessioniArticolo() = default;
  virtual int ProcessaConnessioniArticolo(qint64 progr_articolo, const QString& listini,
                                          int operazione, bool forza_barcode_se_non_esiste,
                                          const QString& listino_sigla_di_partenza) = 0;
};
template <>
struct Servizio<IConnessioniArticolo> : Obbligatorio {
  static constexpr char nome[] = "IConnessioniArticolo";
};

// --- services that arrive with later subsystems -------------------------------------------

// Articles of a price list as the price-list library answers them: an ARTICOLI XML and the
// position of the row that matches, -1 (with an empty text) when none.
class IArticoliListino {
 public:
  virtual ~IArticoliListino() = default;
  virtual int GetArticoloXMLDaTarvessa(QString& xmlres, const QString& listino,
                                       const QString& nome_campo_ricerca,
                                       const QString& valore_campo_ricerca,
                                       const QString& listino_sigla_di_partenza,
                                       const QString& scheda_sconto) = 0;
};
template <>
struct Servizio<IArticoliListino> : Facoltativo {
  static constexpr char nome[] = "IArticoliListino";
  // Absent: no article (-1).
  static std::unique_ptr<IArticoliListino> predefinito(TDM_RK& dm);
};

// The first-note import: turns the rows of a query into first-note rows of a kind (7: grouped
// payments) and deletes row `id_pn` when the query returns nothing. Runs in the caller's open
// transaction on the main connection; throws ErroreDati.
class IImportaPrimaNota {
 public:
  virtual ~IImportaPrimaNota() = default;
  virtual void ImportaPN(const QDate& dal, const QDate& al, int tipo,
                         const QString& query_specifica, qint64 id_pn) = 0;
  // The same with values bound by name to the selection's :P0, :P1 ... in order.
  virtual void ImportaPNConValori(const QDate& dal, const QDate& al, int tipo,
                                  const QString& query_specifica, qint64 id_pn,
                                  const QVariantList& valori) {
    if (!valori.isEmpty())
      throw ErroreDati(QStringLiteral("Importazione della prima nota senza parametri."));
    ImportaPN(dal, al, tipo, query_specifica, id_pn);
  }
};
template <>
struct Servizio<IImportaPrimaNota> : Obbligatorio {
  static constexpr char nome[] = "IImportaPrimaNota";
};

// The item and subject cards: the card named `nome` is brought forward when open, otherwise
// made with these fields.
class ISchedeAnagrafiche {
 public:
  virtual ~ISchedeAnagrafiche() = default;
  virtual void SchedaArticolo(const QString& nome, qint64 articolo, qint64 clone_di) = 0;
  virtual void SchedaSoggetto(const QString& nome, qint64 soggetto, const QString& tipo) = 0;
};
template <>
struct Servizio<ISchedeAnagrafiche> : Facoltativo {
  static constexpr char nome[] = "ISchedeAnagrafiche";
  // Absent: no card opens.
  static std::unique_ptr<ISchedeAnagrafiche> predefinito(TDM_RK& dm);
};

// Rows to show in a frame-host window: the window of that name (made with the code and
// parameters when missing) is shown, its grid filter cleared and its rows replaced by the
// statement's (values bound as :P0, :P1 ...).
struct RigheFinestra {
  QString nomeFinestra;
  int quale = 0;
  QVariant parametri;
  QString sql;
  QVariantList valori;
  QString caption;
  bool ricalcolaTotali = false;  // the deadlines frame totals its rows afterwards
};
class IFinestreRighe {
 public:
  virtual ~IFinestreRighe() = default;
  virtual void MostraRighe(const RigheFinestra& righe) = 0;
};
template <>
struct Servizio<IFinestreRighe> : Facoltativo {
  static constexpr char nome[] = "IFinestreRighe";
  // Absent: no window shows the rows.
  static std::unique_ptr<IFinestreRighe> predefinito(TDM_RK& dm);
};

}  // namespace orv
