#pragma once
// What the main data module and the windows know of documents: the document data module seen
// through an interface, the document services the main data module forwards to, and the
// pricing of an item by a discount sheet. The documents and the item pricing register their
// implementations at start-up; core never includes them.
#include <QDate>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "core/datamodule/RegistroServizi.h"

namespace orv {

class MemTable;
class TDM_RK;

// One document in memory (head, rows, e-invoice data, caches and lookups), as the document
// data module holds it.
class IDocumentoDM {
 public:
  virtual ~IDocumentoDM() = default;

  // The module's tables by their names ("TMemTesta", "TMemDett", "TLookIVA" ...); null for an
  // unknown name and once CloseAllTabelle freed the table.
  virtual MemTable* Tabella(const QString& nome) = 0;
  MemTable* TMemTesta() { return Tabella(QStringLiteral("TMemTesta")); }
  MemTable* TMemDett() { return Tabella(QStringLiteral("TMemDett")); }
  MemTable* TMemDett2() { return Tabella(QStringLiteral("TMemDett2")); }
  MemTable* TMemFPA() { return Tabella(QStringLiteral("TMemFPA")); }

  // Loads the stored document into the module's own tables. An id without a head row leaves
  // them empty and still answers true; false on a database error (see UltimoErrore).
  virtual bool CaricaDocumento(qint64 progressivo) = 0;
  virtual void CloseAllTabelle(bool do_free) = 0;
  virtual bool GetDataObbligatoria() = 0;
  // Numbers the document in its series. False on a database error, nothing numbered.
  virtual bool AssegnaNumero(const QDate& dataemissione, bool controlla_coerenza) = 0;
  // (Re)writes the document's deadlines from the head `Testa`. False on a database error.
  virtual bool GeneraScadenze(MemTable& Testa, bool forza) = 0;
  virtual bool LottoMinimoNonRispettato() = 0;
  // Writes head, rows and e-invoice data by key in one transaction; the document's id, or -1
  // when nothing was written.
  virtual qint64 SalvaDocumento() = 0;
  // Text of the last failure of the calls above.
  virtual QString UltimoErrore() const = 0;

  // Set by the special conditions (TDM_RK::CaricaCondizioniParticolari).
  bool Has_Articoli_A_Prezzo_Bloccato = false;
};

// Creates a headless document data module (a batch routine frees it when done).
using FabbricaDocumenti = std::function<std::unique_ptr<IDocumentoDM>()>;

// The document services the document data module calls through the main data module.
class IServiziDocumenti {
 public:
  virtual ~IServiziDocumenti() = default;
  // Totals the counted rows into the head.
  virtual void CalcolaTotaleDocumento(IDocumentoDM& DBDoc) = 0;
  // Prices the kit row `riga` from its components.
  virtual void CalcolaRigaPadre(int riga, MemTable& Dett) = 0;
  // Loads the special conditions of the document; sets Has_Articoli_A_Prezzo_Bloccato.
  virtual void CaricaCondizioniParticolari(IDocumentoDM& DBDoc) = 0;
  // Whether the document's deadlines may be deleted; without the flag it deletes them when
  // they may be, on the main connection (inside the caller's transaction when one is open).
  virtual bool CancellaScadenzeDocumento(qint64 id_documento, bool valuta_solo_se_cancellabili) = 0;
  // Opens the stored document in its window (brought forward when open); nothing for an id
  // below 1.
  virtual void VisualizzaDocumento(qint64 /*id_doc*/) {}
  // The code of the table's default record (PREDEF 'S'); empty when there is none, "022"
  // for ALIVA when the table cannot be read.
  virtual QString CodicePredefTabella(const QString& tabella, const QString& /*campo_codice*/) {
    return tabella.compare(QLatin1String("ALIVA"), Qt::CaseInsensitive) == 0
               ? QStringLiteral("022")
               : QString();
  }
};
template <>
struct Servizio<IServiziDocumenti> : Facoltativo {
  static constexpr char nome[] = "IServiziDocumenti";
  // Absent: the head is not totalled, a kit parent keeps its price, no special condition applies,
  // stored deadlines count as not deletable, no window opens and no table has a default
  // (ALIVA's is "022").
  static std::unique_ptr<IServiziDocumenti> predefinito(TDM_RK& dm);
};

// The row services the row engine calls while a row is posted (the document's row tools
// implement them, apart from the document's lifecycle above).
class IRigheDocumento {
 public:
  virtual ~IRigheDocumento() = default;
  // A free row number before / after `nriga` in TMemDett (quale 1) or TMemDett2. Called while
  // a row is being posted: they read the table without posting it.
  virtual int GetRigaDocumentoprecedenteA(IDocumentoDM& DBDoc, int nriga, int quale) = 0;
  virtual int GetRigaDocumentoSuccessivaA(IDocumentoDM& DBDoc, int nriga, int quale) = 0;
};
template <>
struct Servizio<IRigheDocumento> : Facoltativo {
  static constexpr char nome[] = "IRigheDocumento";
  // Absent: a free row number is taken after the highest one.
  static std::unique_ptr<IRigheDocumento> predefinito(TDM_RK& dm);
};

// The item pricing engine: an item as its linked price-list article priced with a discount
// sheet.
class IPrezziArticoli {
 public:
  virtual ~IPrezziArticoli() = default;
  // Fills `TMemoArticolo` (open and empty on entry) with the item `articolo` priced through
  // its link to `listino` (and `codice2` when given) with the sheet; leaves it empty or holding
  // the item as read when it cannot be priced.
  virtual void GetArticoloPrezzatoConSchedaSconto(qint64 articolo, const QString& listino,
                                                  const QString& codice2,
                                                  const QString& scheda_sconto,
                                                  MemTable& TMemoArticolo) = 0;
};
template <>
struct Servizio<IPrezziArticoli> : Facoltativo {
  static constexpr char nome[] = "IPrezziArticoli";
  // Absent: no item is priced.
  static std::unique_ptr<IPrezziArticoli> predefinito(TDM_RK& dm);
};

// The import window of wholesalers' documents, registered by the e-invoice import. Its tables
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

// Documents imported from wholesalers (TDM_RK's methods of the same names).
class IDocumentiImportati {
 public:
  virtual ~IDocumentiImportati() = default;
  virtual QString GetLicenzeImportaDoc() = 0;
  virtual QString SelezionaDocumentiDaImportare(const QString& _codifica_grossista) = 0;
  virtual QString CreaDocumentoImportato(const QString& tipo, const QString& causale,
                                         const QString& cliente, int id_grossista) = 0;
  virtual QString SetDocumentoImportato(const QString& _grossista, const QDate& _data,
                                        const QString& _chiave, qint64 _destinazione) = 0;
};
template <>
struct Servizio<IDocumentiImportati> : Facoltativo {
  static constexpr char nome[] = "IDocumentiImportati";
  // Absent: every answer is empty, SetDocumentoImportato's "ERR:".
  static std::unique_ptr<IDocumentiImportati> predefinito(TDM_RK& dm);
};

}  // namespace orv
