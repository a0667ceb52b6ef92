#pragma once
// The rules of the document card without widgets: what it shows for the document's kind,
// the edit toggle with the document lock, the pages that fill on demand, the save with its
// checks and follow-up work, the cancel and the close. The window only shows this state and
// forwards the user's clicks; the headless tool and the tests drive it directly.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"

namespace orv {

class TDM_RK;
class Interazione;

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
  static bool ComandoNoto(int tag) { return tag == 1 || (tag >= 201 && tag <= 203); }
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
};

// The cards of a main data module: its windows' factory wraps each in its window.
std::unique_ptr<SchedaDocumento> CreaSchedaDocumento(TDM_RK& dm, const QString& nome,
                                                     qint64 progressivo);

}  // namespace orv
