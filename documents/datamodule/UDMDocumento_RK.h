#pragma once
// The document data module: one document of any kind in memory (head, rows, e-invoice data,
// the item and job caches, the lookup tables) while it is edited, totalled, numbered, printed
// or saved. The tables' events keep the document consistent; their Tag says who is writing:
// 0 the user or a routine editing, 1 a load or bulk fill (defaults and totals skipped), 999 a
// bulk change of many rows (row events off). Whoever sets 1 or 999 sets 0 again.
#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <map>
#include <memory>
#include <array>
#include <optional>

#include "core/datamodule/ServiziDocumenti.h"
#include "core/util/Query.h"
#include "documents/datamodule/LetturaLocale.h"
#include "platform/TransazioneFb.h"

class QSqlQuery;

namespace orv {

class DataSet;
class Interazione;
class MemTable;
class QueryDataSet;
class TDM_RK;

// A transaction of its own for a burst of reads, when the caller has none open: every
// statement outside a transaction commits by itself, and each commit reaches the disk.
class LetturaInTransazione {
 public:
  explicit LetturaInTransazione(const QSqlDatabase& db) : transazione_(db) {}
  // Nothing was written: the commit only ends the snapshot.
  ~LetturaInTransazione() { transazione_.conferma(); }

 private:
  TransazioneFb transazione_;
};

// What an item's card gives a row for a price list: 1 to 8 the list's sale price rounded to 5
// decimals (0 for a list the card lacks), no discounts; 0 the supplier's list cost with its
// discounts in cascade as two, the net-net cost as net. Costs are per piece: divided by the
// card's price quantity.
struct PrezziDaScheda {
  double prezzo = 0, sconto1 = 0, sconto2 = 0, sconto3 = 0, netto = 0;
  static PrezziDaScheda Di(const DataSet& articolo, int listino, double przqta);
  // The row's net-net cost per piece.
  static double Costo(const DataSet& articolo, double przqta);
  // PREZZO, SCONTO1-3 and PREZZONETTO of the row being edited.
  void Applica(DataSet& riga) const;
};

class TDMDocumento_RK : public QObject, public IDocumentoDM {
  Q_OBJECT
 public:
  // Tags of the tables (see above) and of TMemFPA's sections (10 to 16).
  static constexpr int TagCaricamento = 1;
  static constexpr int TagMassivo = 999;

  explicit TDMDocumento_RK(TDM_RK& dm, QObject* parent = nullptr);
  ~TDMDocumento_RK() override;

  TDM_RK& dm() const { return dm_; }
  QSqlDatabase connessione() const;
  // Where the module's messages and questions go; null: the main data module's.
  void setInterazione(Interazione* i) { interazione_ = i; }
  Interazione& interazione() const;

  // --- fields of the module ---------------------------------------------------------------
  QStringList Lista_Importazioni;
  // Row numbers the row being inserted or edited may not take, and those that may be a parent
  // (with "0"), in order: read from the rows when asked, so that a row's insert or edit does
  // not walk the whole document.
  QStringList RigheNonValide();
  QStringList PadriValidi();
  QString CATMERC_CLI;
  QString HashMD5Template;
  QString L_PagTipoXMLPA;
  // Payment details and attachments of a received electronic invoice: absent until the import
  // creates them.
  std::optional<QStringList> L_PagModalitaXMLPA, L_PagDataXMLPA, L_PagData2XMLPA, L_PagImportoXMLPA,
      L_PagIbanXMLPA, L_AllegatiNome, L_AllegatiDescr, L_AllegatiAtt;
  bool Has_RigheRiferimento = false;
  int UltimaRiga = 0;
  int PrimaRiga = 0;

  // --- tables -------------------------------------------------------------------------------
  // A lookup table left to be read is read when first asked for.
  MemTable* Tabella(const QString& nome) override;
  QueryDataSet* QLookBancheCli();

  // Closes and reloads one lookup table (0 to 13), or all of them with -1: these are read again
  // when first asked for, so a document reads only the ones it shows or looks up.
  void InitTabelle(int quale);
  // With `tieni`, the next head opened reads the lookup tables and the following ones keep
  // them: for a caller loading many documents in one snapshot, where a new read would find the
  // same rows. Called again at each new snapshot; false reads them at every head again.
  void TieniRicerche(bool tieni);
  void CloseAllTabelle(bool do_free) override;
  bool GetDataObbligatoria() override;
  bool CaricaDocumento(qint64 progressivo) override;
  bool CaricaDocumento(qint64 progressivo, MemTable& Testa, MemTable& Dett, MemTable& DettPA,
                       MemTable& CacheArticoli, MemTable& CacheCommesse);
  // After a save of the loaded document, what the save changed: head, rows and e-invoice rows
  // read back as stored (the triggers' years, number text, defaults and commissions; deleted
  // rows gone), the items cache when a row carries an item (their stock and orders moved), the
  // job cache when it holds another job. The holder's conditions and the lookup tables stay: a
  // save changes neither. No progress is shown. A head never opened is loaded whole.
  bool RicaricaSalvato(qint64 progressivo);

  // --- rows ---------------------------------------------------------------------------------
  // Prices the current row of TMemDett while it is edited or inserted; nothing otherwise.
  void CalcolaPrzQta();
  bool LottoMinimoNonRispettato() override;
  // The display text of PREZZO, PREZZONETTO, COSTONETTOUNIT and TOTCOSTO of both rows tables.
  void TMemDettPREZZOGetText(DataSet& tabella, int campo, QString& testo, bool display) const;

  // --- rows from elsewhere and special prices (database errors throw ErroreDati) ------------
  // Appends a row without an item from 19 values (row number 0: after the last row; delivery
  // date 0: today), posted with Autopost.
  void InserisciRigaManuale(MemTable& Testa, MemTable& Dett, const QVariant& Valori,
                            bool Autopost);
  // Appends a copy of the stored row progr_riga, priced by _listino: below 0 the source's
  // prices and costs, 0 at cost, above 0 with the head's sale list and the customer's fixed
  // prices. An order row of the same holder, not fulfilled, links to the new row when this
  // document's type releases orders.
  void ImportaRigaDocumento(MemTable& Testa, MemTable& Dett, qint64 progr_riga, int _listino,
                            bool autopost);
  // The same from a stored row already read: `sorgente` stands on a row of
  // SqlRigheDaImportare(), so a whole document's rows come in one read. With `disimpegna`,
  // the head type's release flag is read once into it and taken from it after.
  void ImportaRigaDocumento(MemTable& Testa, MemTable& Dett, DataSet& sorgente,
                            int _listino, bool autopost,
                            std::optional<QString>* disimpegna = nullptr);
  // The read of stored rows that ImportaRigaDocumento copies, followed by its condition (on
  // the rows `D`, their heads `T`).
  static QString SqlRigheDaImportare(const QString& condizione);
  // Imports every row named in a drag text of document rows whose root is tabella_txt, with
  // a reference row first when asked; a text of another kind, or without rows, imports
  // nothing. The rows' Tag and the controls are restored however it ends.
  void ImportaRigheDocumentoFromXML(const QString& tabella_txt, MemTable& Testa, MemTable& Dett,
                                    const QVariant& xmlstring, int listino,
                                    bool metti_riferimento);
  // The most specific fixed price of the current row's item (job, its parents, the holder),
  // or else the holder's category discount; the row is repriced. The row must be edited.
  void ProcessaArticoliFissi();
  // Offers to store the current row's item as an automatic condition of the holder.
  void ProcessaCondizioniCliente();
  // The product category of the holder `filidestdoc` and the document's special conditions,
  // as loading reads them; false when the category could not be read (the previous one kept).
  bool LeggiCondizioniIntestatario(const QVariant& filidestdoc);

  // --- head ---------------------------------------------------------------------------------
  // Transport VAT (change event of TRASPORTO and CODIVATRASP) and withholding tax (change
  // event of TOTIMPONIBILE and PERCENTRITENUTA); callable directly.
  void TMemTestaCODIVATRASPChange();
  void TMemTestaTOTIMPONIBILEChange();

  // --- numbering, deadlines, save -----------------------------------------------------------
  bool AssegnaNumero(const QDate& dataemissione, bool controlla_coerenza) override;
  bool GeneraScadenze(MemTable& Testa, bool forza) override;
  qint64 SalvaDocumento() override;
  QString UltimoErrore() const override { return errore_; }

  // --- agent and VAT code on every row --------------------------------------------------------
  void ReimpostaAgente(qint64 age, double provvbase);
  void ReimpostaIVA(const QString& codiceiva);

  // --- merging rows -----------------------------------------------------------------------------
  // The four option sets of a merge (items, labour, vehicles, generic rows), each of four
  // choices: condition, mode, CALCOLALO flag, STAMPALO flag.
  using OpzioniAccorpa = std::array<int, 4>;
  // Rewrites the rows into fewer grouped ones, built whole in TMemDett2 and then put in place
  // of the old ones (flagged deleted, or dropped when never saved). False, the rows exactly as
  // they were, when the merge cannot be made (reason in UltimoErrore).
  bool AccorpaDocumento(const OpzioniAccorpa& art, const OpzioniAccorpa& mano,
                        const OpzioniAccorpa& autom, const OpzioniAccorpa& gen);
  // The merge group of T's current row and the item the group merges into (0 when none).
  void GetGruppo(DataSet& T, QString& gruppo, qint64& to_articolo);

  // TMemFPA shows the section of its Tag (10 to 16) while filtered; any other Tag shows all.
  void ImpostaTagFPA(int tag);

 private:
  // A lookup field: the value of `risultato` in the row of `tabella` whose `chiaveTabella`
  // equals the record's `chiave`.
  struct Ricerca {
    const char* campo;
    const char* tabella;
    const char* chiave;
    const char* chiaveTabella;
    const char* risultato;
  };

  void CreaTabelle();
  void CollegaEventi();
  // Reads lookup `quale` now, and the others left to be read with it when the caller has no
  // transaction open: one snapshot for them all, as before, rather than one each.
  void LeggiRicerca(int quale);
  void RicaricaRicerca(int quale, const QString& caption);
  // Reloads lookup `quale` from the database; `caption` as TrasferisciQueryInDataSet takes it.
  bool CaricaTabella(MemTable& tabella, const QString& sql, const QVariantList& valori,
                     const QVariantList& tipi, const QString& caption);
  void RiempiCacheArticoli(MemTable& cache, qint64 progressivo);
  // The job cache holding `commessa` and its readable code (empty for no job).
  void RiempiCacheCommesse(MemTable& cache, const QString& commessa);
  // Revenue, cost and margin of the counted rows into the head being edited.
  void ImpostaMargini(MemTable& Testa, MemTable& Dett);
  // Puts the head in edit when it is neither edited nor inserted.
  void TestaInModifica();
  QVariant ValoreTesta(const char* campo) const;
  // Lookup fields of a record, from the lookup tables.
  void CalcolaRicerche(DataSet& tabella, const QList<Ricerca>& ricerche);
  // The fields `risultati` of the first row of `tabella` whose `chiave` holds `valore`, one
  // value each (null when the row, the table or that field is missing).
  QVariantList Cerca(const QString& tabella, const QString& chiave, const QVariant& valore,
                     const QStringList& risultati);
  void DimenticaRicerche();
  int RigaEstrema(MemTable& righe, bool massima);

  // Events of the rows tables.
  bool TMemDettBeforeInsert(DataSet& d);
  bool TMemDettBeforeEdit(DataSet& d);
  void TMemDettAfterInsert(DataSet& d);
  void TMemDettAfterEdit(DataSet& d);
  bool TMemDettBeforePost(DataSet& d);
  void TMemDettAfterPost(DataSet& d);
  bool NotaRighe(DataSet& d, bool modifica);
  // The number of the row being edited (excluded from RigheNonValide); none while inserting.
  std::optional<int> rigaInModifica_;
  bool PrezzaRiga(DataSet& d);
  // The price lists of the item's links, up to two (`collegamenti` counts them).
  bool LeggiCollegamenti(qint64 articolo, QString& listino, int& collegamenti);
  void CalcolaPrzQtaSu(DataSet& d);
  static QString TestoSconti(const DataSet& d);
  bool TMemDett2BeforePost(DataSet& d);
  void TMemDett2AfterPost(DataSet& d);
  // Events of the head and of the e-invoice rows.
  bool TMemTestaBeforePost(DataSet& d);
  void CollegaCambiTesta(bool collega);
  void TMemFPAAfterInsert(DataSet& d);
  void TMemFPAAfterEdit(DataSet& d);
  bool TMemFPABeforePost(DataSet& d);

  // Numbering and deadlines.
  bool NumeraInTransazione(const QDate& data, QString& suffisso, int& numero, bool& conflitto);
  bool ScadenzeDaFatturaElettronica(MemTable& Testa, bool& scritte);
  bool ScriviScadenza(const QVariantHash& valori);
  QDate SpostaFineMese(const QDate& scadenza, qint64 soggetto);

  TDM_RK& dm_;
  Interazione* interazione_ = nullptr;
  QString errore_;
  std::map<QString, std::unique_ptr<MemTable>> tabelle_;
  std::unique_ptr<QueryDataSet> qLookBancheCli_;
  // The lookups (by number) closed by InitTabelle(-1) and not read since.
  QSet<int> daLeggere_;
  bool tieniRicerche_ = false, ricercheTenute_ = false;
  // What the lookup tables answered, by table and then key, value and fields: the head and
  // every row ask the same few many times. A table's answers go whenever its rows change.
  std::map<const MemTable*, QHash<QString, QVariantList>> risposte_;
  // Local reads and lookups over the memory tables, prepared once; cleared when tables go.
  LettureLocali letture_;
  // The read of an item's links as prepared in the caller's transaction, for the next row.
  QueryPtr collegamenti_;
};

}  // namespace orv
