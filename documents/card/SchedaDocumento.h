#pragma once
// The rules of the document card without widgets: what it shows for the document's kind,
// the edit toggle with the document lock, the pages that fill on demand, the save with its
// checks and follow-up work, the cancel and the close. The window only shows this state and
// forwards the user's clicks; the headless tool and the tests drive it directly.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "documents/card/ColonneRighe.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"

namespace orv {

class TDM_RK;
class Interazione;
class ISceltaTemplate;

// The card's pages, by index.
enum PaginaScheda : int {
  PagTestata = 0,
  PagDettaglio = 1,
  PagTotali = 2,
  PagScadenze = 3,
  PagFPA = 4,
  PagDocumenti = 5,
};

// Tags of the one handler behind the row and document buttons.
enum ComandoSalvataggio : int {
  CmdPostaRiga = 10,
  CmdAnnullaRiga = 20,
  CmdSalva = 30,
  CmdAnnulla = 40,
};

// What a window does for the card's rules; the headless card does nothing of it.
class VistaScheda {
 public:
  virtual ~VistaScheda() = default;
  virtual void Mostra() {}
  // State, captions or data changed: read them again.
  virtual void Aggiorna() {}
  // The deadlines page entered the first time (its frame).
  virtual void CreaPaginaScadenze() {}
  // The attachments frame exists or has a new file.
  virtual void AllegatiCambiati() {}
  // The card closed itself (a new document cancelled).
  virtual void Chiudi() {}
  // ApriDettaglio: the detail window of the row with that NRIGA, modal.
  virtual void ApriDettaglio(int /*nriga*/) {}
  // The job picker (TDM_RK::SelezionaCommessa): 6 when a job was picked, its "CANTIERE" drag
  // text left in TDM_RK::RisultatoModale; anything else when nothing was.
  virtual int SelezionaCommessa(int /*committente*/, int /*destinatario*/) { return 0; }
  // The code-table window of a head lookup (its Tag), modal: 1 when a code was picked, left in
  // TDM_RK::RisultatoModale.
  virtual int TabellaCodici(int /*tag*/) { return 0; }
  // The print template chooser for the card's small prints; none: they print nothing.
  virtual ISceltaTemplate* SceltaTemplate() { return nullptr; }
};

// A labour item of the "Manodopera" submenus: 0 "Standard", 1 "Straordinario", 2 "Festivo".
struct VoceManodopera {
  int gruppo = 0;
  qint64 articolo = 0;
  QString testo;
};

// A lookup combo of the head: its Tag (the lookup table's and the code-table window's), the
// head field it is keyed on, the lookup table with the column shown beside the code.
struct ComboTesta {
  int tag;
  const char* nome;
  const char* titolo;
  const char* campo;
  const char* tabella;
  const char* descrizione;
};
const QList<ComboTesta>& CombiTesta();

// Which items of the rows' popup show (PopDettaglioPopup).
struct VociPopup {
  bool nuovaRiga = false, dettaglio = false, anagraficaArticoli = false, manodopera = false;
  bool massive = false, schedaArticolo = false, disimpegno = false, infoOrdini = false;
  bool listiniProduttori = false, barcode = false, subtotale = false, accorpa = false;
  bool provvigioneBloccato = false;
};

class SchedaDocumento : public IFinestraDocumento {
 public:
  SchedaDocumento(TDM_RK& dm, QString nome, qint64 progressivo);
  ~SchedaDocumento() override;

  // --- IFinestraDocumento ---------------------------------------------------------------------
  QString Nome() const override { return nome_; }
  qint64 Progressivo() const override { return progressivo_; }
  void ImpostaProgressivo(qint64 id) override { progressivo_ = id; }
  TDMDocumento_RK& DBDoc() override { return doc_; }
  // FormShow: the first time PreShow, then the view brings it forward.
  void Mostra() override;
  bool Salva() override;
  void ImpostaPannelliFuoriFido(bool visibili) override;
  bool PannelliFuoriFido() const override { return fuoriFido_; }

  void setVista(VistaScheda* v) { vista_ = v ? v : &nessunaVista_; }
  // The window the card owns (the on-screen one), freed before the card's tables.
  void setVista(std::unique_ptr<VistaScheda> v) {
    vistaPropria_ = std::move(v);
    setVista(vistaPropria_.get());
  }
  TDM_RK& dm() const { return dm_; }
  Interazione& interazione() const;

  // --- opening ----------------------------------------------------------------------------------
  // Loads and lays the card out for the current id; a stored document fires the toggle.
  void PreShow();
  // The edit toggle; false when the lock could not be taken (nothing changed).
  bool BloccaSblocca();
  // BSalva2Click by the button's Tag; false when the action was refused or did nothing.
  bool BSalva2Click(int tag);
  // PaginatoreChanging: true when the page may be entered (then it is the current one).
  bool CambiaPagina(int pagina);
  // AdvOfficeTabSet1Changing: the e-invoice block shown and the grid's visible columns.
  void SezioneFPA(int tab);
  static QList<int> ColonneFPA(int tab);
  // A click on the selection column of row `nriga`: its SELEZIONATO toggled, on a read-only
  // card too. False when the row is missing or a row is being typed.
  bool CliccaSelezione(int nriga);
  // SetPannelloConta: the selected rows (0 for an empty table); the label of the panel, empty
  // while it is hidden.
  int SetPannelloConta(int nriga = 0);
  QString TestoSelezione() const { return testoSelezione_; }
  // What a head editor does with a typed text when the user leaves it: amounts by the typed
  // amount rule, dates as typed dates, texts as they are. False when the card is locked, the
  // field unknown or the text no value of its kind (nothing changed then).
  bool Digita(const QString& campo, const QString& testo);
  // The rows merged by the four option sets (items, labour, vehicles, generic rows), then the
  // totals made again. False on a locked card ("Scheda bloccata.") or when the merge could not
  // be made (told; the rows as they were).
  bool Accorpa(const TDMDocumento_RK::OpzioniAccorpa& art,
               const TDMDocumento_RK::OpzioniAccorpa& mano,
               const TDMDocumento_RK::OpzioniAccorpa& autom,
               const TDMDocumento_RK::OpzioniAccorpa& gen);
  // VocePopupClick by the menu item's Tag: 1 "Fissa aliquota IVA" (the selected rows, or the
  // current one when none is), 201 to 203 select all, none, invert. False when cancelled,
  // refused or not a command of these.
  bool VocePopupClick(int tag);
  static bool ComandoNoto(int tag);
  // PopDettaglioPopup, given which of the grid's columns are visible.
  VociPopup VociVisibili(const std::function<bool(const QString& campo)>& colonnaVisibile);

  // --- popup commands with their own handlers -----------------------------------------------
  // The labour items of the three submenus, read the first time they are asked for: a card
  // whose rows' popup never opens (each document a bulk derivation makes) reads none.
  const QList<VoceManodopera>& VociManodopera() const;
  // A row of one piece of that labour item appended. False on a locked card or for no item.
  bool Manodopera(qint64 articolo);
  // "Apri anagrafica articoli": the item list.
  void ApriAnagraficaArticoli();
  // "Visualizza scheda articolo/oggetto": the current row's item card; false without an item.
  bool VisualizzaSchedaArticolo();
  // "Visulizza documenti di disimpegno": the stock movements of the current row.
  bool DocumentiDisimpegno();
  // "Recupera info Ordini e Disponibilità": each row's ordered, on-order, available and stock
  // quantities from its item. Stops when the progress is cancelled; rows done stay done.
  bool RecuperaInfoOrdini();
  // "Cerca su listini dei produttori": the item's price-list links, or the price list searched
  // for the row's "list|code".
  bool CercaSuListiniProduttori();
  // "Segnala barcode assenti": only the rows whose item has no barcode selected; true when any.
  bool SegnalaBarcodeAssenti();
  // "Assegna barcode assenti": barcodes taken from the chosen wholesaler's links, then the rows
  // still without one selected. False when no wholesaler was chosen.
  bool AssegnaBarcodeAssenti();
  // "Stampa elenco articoli con barcode" through the chooser the view gives.
  bool StampaBarcode();
  // "Imponi scheda sconto" (1) and "Rimuovi scheda sconto" (2) on the selected rows with an
  // item and a price not fixed; the head's own sheet is left as it was.
  bool ImponiSchedaSconto(int tag);
  // The name under which the rows grid's layout is kept for this document type.
  QString NomeGriglia() const;

  // --- drops ------------------------------------------------------------------------------------
  // AccettatoreDragDrop: a drag text dropped on the rows grid, by its root (the drag kind).
  // False when it was ignored (unknown kind, empty text, a row being typed), refused
  // ("Scheda bloccata.") or the price choice cancelled; true once rows came in and the head is
  // in edit.
  bool Trascina(const QString& testo);
  // AccettaXLSDrop: exactly one existing ".xls" file (any case) is imported by the importer
  // the card was given; anything else is ignored. Errors are swallowed.
  using ImportatoreXLS = std::function<bool(TDMDocumento_RK&, const QString&)>;
  void setImportatoreXLS(ImportatoreXLS f) { importaXLS_ = std::move(f); }
  bool TrascinaFile(const QStringList& file);
  // The selected rows as a "RIGHEDOCUMENTO" drag text for the drag out; empty when none is.
  QString TestoTrascinamento();

  // --- head editors and bottom bar ----------------------------------------------------------------
  // Open for changes: either source editable or the head or the rows being edited.
  bool Aperta() const { return autoEdit_ || TestaInModifica() || RigheInModifica(); }
  // A head editor takes the first key: the head goes into edit when the card is open.
  void InizioDigitazione() {
    if (Aperta()) InModificaTesta();
  }
  // Typing in TRASPORTO: a head in edit without transport VAT gets the forced VAT, else the
  // default one.
  void TrasportoInModifica();
  // The forced VAT changed: offered on every row (and the transport). False when nothing was.
  bool IvaForzataCambiata();
  // F9_Su_Combo: F9 on a head lookup opens its code table and writes the picked code (a locked
  // card answers "Scheda bloccata."); F9 and F2 read the lookup again. False for another key,
  // a Tag of no combo or when nothing was written by F9.
  bool TastoCombo(int tag, int tasto);
  // "Reset IVA forzata".
  void AnnullaIvaForzata();
  // Leaving the transport causal: movement, follow-up invoice and counter-account from it.
  void CausaleUscita();
  // The head's stock movement radio (0 carico, 1 scarico, 2 nessuno) offered on every row.
  bool MovimentoTestaCliccato(int voce);
  // The discount sheet editor's buttons: 0 choose, 1 remove.
  bool SchedaScontoPulsante(int bottone);
  // The holder (Tag 1) and recipient (Tag 2) editors' button: the subject list as a picker on
  // an open card (suppliers for purchases and supplier orders), the picked subject copied into
  // the head; a locked card offers to open the subject's card instead. True when one was picked.
  bool SoggettoPulsante(int tag);
  // The job editor's buttons: 0 a job of the holder (its final customer and address copied),
  // 1 any job, 2 none. The special conditions are read again after each.
  bool CommessaPulsante(int bottone);
  // An account editor's buttons (CONTO or CONTROPARTITA): 0 the chart of accounts, 1 empty,
  // 2 the account's description.
  bool ContoPulsante(const QString& campo, int bottone);
  // "Calcola" of the withholding: made again from the taxable total.
  bool CalcolaRitenuta();
  // Leaving the purchase number: the possible duplicate told once per card.
  void NumeroUscito();
  // BStampaClick by the button's Tag: 0 the single-document print, 3 the drop hint. False for
  // an unsaved document and for Tag 1 (the window exports the rows itself).
  bool StampaClick(int tag);
  // "Ordinativi aperti su questo documento".
  void OrdinativiClick();
  // "Cancella" of the e-invoice reference grid on its current row.
  bool CancellaRiferimentoFPA();
  // The margin editor's colours: below 0 yellow on red, above 0 yellow on green, else none.
  enum class ColoreMargine { Normale, Negativo, Positivo };
  static ColoreMargine ColoreDelMargine(double margine);
  // FormCloseQuery; FormClose (lock given back, tables closed).
  bool PuoChiudere();
  void Chiudi();

  // --- state the window shows -------------------------------------------------------------------
  bool Modificabile() const { return autoEdit_; }
  bool TestaInModifica() const;
  bool RigheInModifica() const;
  // DSTestaStateChange.
  bool SalvaVisibile() const { return TestaInModifica(); }
  bool BloccaAbilitato() const { return !SalvaVisibile(); }
  bool StampaAbilitata() const { return BloccaAbilitato() && !stampaVietata_; }
  bool ExcelVisibile() const { return excelVisibile_; }
  // Tag of the Excel button: 3 takes a dropped block, 1 exports.
  int TagExcel() const { return autoEdit_ ? 3 : 1; }
  bool OrdinativiVisibile() const;
  bool QtaEvasaVisibile() const { return qtaEvasaVisibile_; }
  bool LottoMinVisibile() const;
  // Whether a column of the rows grid shows before a saved layout changes it.
  bool ColonnaVisibile(const ColonnaRighe& c) const;
  bool Acquisto() const;
  QString Titolo() const { return titolo_; }
  QString TitoloIntestatario() const { return Acquisto() ? "MITTENTE" : "INTESTATARIO"; }
  QString TitoloDataEmissione() const;
  QString TitoloSecondaData() const;
  bool SuffissoVisibile() const { return !Acquisto(); }
  int LarghezzaNumero() const { return Acquisto() ? 175 : 110; }
  QString CampoNumero() const { return Acquisto() ? "CODICE" : "NUMERO"; }
  int Pagina() const { return pagina_; }
  // The control that gets the focus after a refused check ("_Causale", "EdNumero",
  // "DATAEMISS", "_IVATRASP").
  QString Fuoco() const { return fuoco_; }
  bool StoSalvando() const { return sto_salvando; }
  bool Chiusa() const { return chiusa_; }
  bool PaginaScadenzeCreata() const { return scadenzeCreate_; }
  bool AllegatiCreati() const { return allegatiCreati_; }

  // Ids of the documents the rows were taken from, linked to this one at the save.
  QStringList ImportaDa;
  bool AvvisoDoppione = false;

 private:
  bool ControlliPrimaDelSalvataggio();
  bool Salvataggio();
  void DopoIlSalvataggio();
  void AllegatiFatturaElettronica();
  void AvvisoPrimaNota();
  void Ricarica();
  void InitDocExt();
  void Mostrato();
  QString Utente(const char* campo) const;
  void Rifiuta(const QString& testo, int pagina, const QString& fuoco);
  void Bloccata(const QString& testo = QStringLiteral("Scheda bloccata.")) const;
  std::optional<int> SceltaPrezzi();
  void TrascinaDocumenti(const QString& testo, int listino);
  void TrascinaArticoliListino(const QString& testo);
  void TrascinaPreventivo(const QString& testo);
  void TrascinaDistinta(const QString& testo);
  void TrascinaArticoli(const QString& testo);
  bool Ricalcola(int tag);
  bool Provvigione(bool suDocumentoBloccato);
  void InModificaTesta();
  // The rows whose item has no barcode, then only those selected; how many.
  int SelezionaSenzaBarcode();

  TDM_RK& dm_;
  QString nome_;
  qint64 progressivo_ = 0;
  // Read by the const state queries, whose tables have no const access.
  mutable TDMDocumento_RK doc_;
  VistaScheda nessunaVista_;
  VistaScheda* vista_ = &nessunaVista_;
  std::unique_ptr<VistaScheda> vistaPropria_;
  bool sto_salvando = false;
  bool autoEdit_ = true;
  bool fuoriFido_ = false;
  bool excelVisibile_ = true;
  bool stampaVietata_ = false;
  bool qtaEvasaVisibile_ = false;
  bool mostrata_ = false;
  bool chiusa_ = false;
  bool scadenzeCreate_ = false;
  bool allegatiCreati_ = false;
  int pagina_ = PagTestata;
  QString titolo_;
  QString fuoco_;
  QString testoSelezione_;
  ImportatoreXLS importaXLS_;
  mutable std::optional<QList<VoceManodopera>> manodopera_;
};

// An accounting account editor's buttons on `campo` of `tabella` (the head's CONTO and
// CONTROPARTITA, a row's CONTABILITA): 2 tells the account's description, and when `aperta`
// 0 writes the account picked in the chart of accounts and 1 empties the field. False when
// nothing was done.
bool PulsanteConto(TDM_RK& dm, Interazione& ui, DataSet& tabella, const QString& campo,
                   int bottone, bool aperta);

// The cards of a main data module: its windows' factory wraps each in its window.
std::unique_ptr<SchedaDocumento> CreaSchedaDocumento(TDM_RK& dm, const QString& nome,
                                                     qint64 progressivo);

}  // namespace orv
