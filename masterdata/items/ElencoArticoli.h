#pragma once
// The item list's rules without a window: the two statements that read items (the filtered
// query and the search everywhere), the loading with its stop, the posting rules of the item
// table and of the selections, the selections themselves, the drags and drops, the toolbar and
// the bulk commands on the items shown. The window binds its grids to the two tables and calls
// these; the headless tool does the same.
#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/dataset/MemTable.h"

namespace orv {

class Avanzamento;
class TDM_RK;

// What the filter panel and the search box hold.
struct FiltriArticoli {
  bool soloGestiti = true;
  bool giacenzaPositiva = false;
  bool sottoscorta = false;
  bool gruppo = false;
  QString testoGruppo;
  // The code box holds "part one.part two"; each tick uses its own part.
  bool cod1 = false;
  bool cod2 = false;
  QString testoCodice;
  bool movimentati = false;
  QDate dal, al;
  QString posizione1, posizione2;
  QString famsco;
  bool descrizione = false;
  QString testoDescrizione;
  bool descrizioneOr = false;
  // The search box and its mode: 0 "Progressivo" … 5 "Barcode"; "Ovunque" chooses the search
  // everywhere (and counts as mode 0 for the filtered query).
  QString cerca;
  int modo = 2;
  bool ovunque = false;
};

// A statement with its values bound in order to its "?" marks.
struct IstruzioneArticoli {
  QString sql;
  QVariantList valori;
  bool vuota() const { return sql.isEmpty(); }
};

// The user's stored condition (FILTRO_ART), empty when none.
QString FiltroUtenteArticoli(const TDM_RK& dm);
// The statement kept whole under the user's condition: its rows seen as ARTICOLI.
IstruzioneArticoli ConFiltroUtente(IstruzioneArticoli istruzione, const QString& filtro);
// The filtered query: managed, stock, group, code parts, the search box by its mode, location,
// discount family, description words, then the user's condition. "Solo movimentati" and the
// barcode mode replace it with their own statements, which the user's condition wraps.
IstruzioneArticoli QueryArticoli(const FiltriArticoli& f, const QString& filtroUtente);
// The search everywhere: the search text (else the description text) word by word on the
// items, and whole on the price-list codes and the barcodes; empty when there is nothing to
// look for.
IstruzioneArticoli QueryArticoliOmni(const FiltriArticoli& f, const QString& filtroUtente);

// The columns of the item table; the selections add ORDINE.
void StrutturaTabellaArticoli(MemTable& t, bool conOrdine);

class ElencoArticoli {
 public:
  explicit ElencoArticoli(TDM_RK& dm);
  ~ElencoArticoli();
  ElencoArticoli(const ElencoArticoli&) = delete;
  ElencoArticoli& operator=(const ElencoArticoli&) = delete;

  MemTable& TMemArt() { return *art_; }
  MemTable& TMemSelezioni() { return *sel_; }
  TDM_RK& dm() { return dm_; }

  FiltriArticoli filtri;
  bool Ricerca_Omni = false;
  double Forza_Qta_1 = 1;
  int ordinamento_selezioni = 0;
  // The picker's instance ("Tabella_Articoli_Modale"): no toolbar, no bulk commands.
  bool modale = false;

  // --- loading -----------------------------------------------------------------------------
  // Every 50 rows copied: (copied, total). The window moves its bar and lets events run there,
  // so a stop request gets through.
  std::function<void(int copiate, int totale)> progresso;
  // Before the rows are copied (the window offers to clear its grid filter).
  std::function<void()> primaDiCopiare;
  // The barcode reader found no item or more than one: the search box is emptied (before the
  // warning is shown).
  std::function<void()> cercaSvuotata;
  // After every change of the selections (the window resizes its panel).
  std::function<void()> selezioniCambiate;

  // Loads by the filters; `limite` -1 every row. A non-empty `stringa_query` replaces the
  // statement (still under the user's condition). False when the statement failed: the message
  // was shown, the table is open and empty and the list is idle again.
  bool EseguiQueryArticoli(int limite, const QString& stringa_query = QString(),
                           const QVariantList& valori = {});
  // Loads by the search everywhere; false when there was nothing to look for or it failed.
  bool EseguiQueryArticoliOmni();
  // The query button: stops a running load, else the search everywhere or the filtered query
  // with no limit.
  void BQueryClick();
  void Ferma() { fermo_ = true; }
  bool InCaricamento() const { return inCaricamento_; }
  // Rows of the last load and the total its statement had.
  int TotaleUltimoCaricamento() const { return totale_; }
  bool PosizionaMemArt(qint64 id);
  // The barcode reader: 13 characters typed in mode 5 load at once; no item or more than one
  // empties the search box with the warning. True when it ran.
  bool EdCercaPropertiesChange();
  // The proposal lists of the filter inputs, a blank first: the discount families, the first
  // positions, the second positions under `posizione1`.
  enum class Proposta { FamigliaSconto, Posizione1, Posizione2 };
  QStringList Proposte(Proposta quale, const QString& posizione1) const;
  // The ids of the loaded rows, in order.
  QList<qint64> IdCaricati() const;

  // --- selections --------------------------------------------------------------------------
  // The tick of an item row (the item grid's box): posted at once.
  bool Spunta(qint64 id, bool spuntato);
  // The tick of a selections row.
  bool SpuntaSelezione(qint64 id, bool spuntato);
  // "Qtà sel." of the item's selection (of its item row when it is not selected); -1 asks.
  bool ImpostaQuantita(qint64 id, double quantita);
  // 201 select all, 202 deselect all, 203 invert, on the rows shown (null: every loaded row).
  void Selezionatutto1Click(int numero, const QList<qint64>* mostrati = nullptr);
  void Rimuoviselezioni1Click();
  // 1 quantity = stock, 2 = -stock, 3 = 1.
  void Impostaquantitgiacenza1Click(int numero);
  void SincroSelezioni();
  int NumeroSelezioni() const;
  QString CaptionSelezioni() const;
  // The panel's height for an item grid of that height.
  int AltezzaSelezioni(int altezzaGriglia) const;

  // --- drags and drops ---------------------------------------------------------------------
  // What a drag from the grids carries: the selections, or without any the item `id`.
  QString TestoTrascinamento(qint64 id);
  // The picker's double click: RisultatoModale := the row's drag text; 6, or 0 when the row
  // is no item.
  int Scegli(qint64 id);
  // Price-list articles ("ARTICOLI") dropped on the grid: items made or updated, synchronised
  // with the sheet's list, and only they shown. False for any other drop.
  bool AccettatoreDragDrop(const QString& testo);
  bool AccettatoreCollocazioneDrop(const QString& testo, const QString& posizione1,
                                   const QString& posizione2);
  bool AccettatoreGruppoMercDrop(const QString& testo, const QString& gruppo);
  // Exactly one workbook that exists: the kind of import asked, then run. True when it ran.
  bool AccettaArticoliXLSDrop(const QStringList& file);
  // The drops are taken: the user may change items.
  bool AccettaDrop() const;

  // --- toolbar and commands ----------------------------------------------------------------
  // 0 "Nuovo", 1 "Clona", 2 "Visualizza/Modifica", 3 "Cancella" on the focused item.
  bool B0Click(int numero, qint64 id);
  // The grid menu's first entry for the focused item: caption, image and number.
  struct VoceGestito {
    QString caption;
    int immagine = 0;
    int numero = 0;
  };
  VoceGestito PopupGrigliaPopup(qint64 id) const;
  // Runs a command by the handler the menu names, its number and the focused item; the rows
  // shown in order (null: every loaded row). False for an unknown handler or when it did
  // nothing.
  bool Comando(const QString& handler, int numero, qint64 id,
               const QList<qint64>* mostrati = nullptr);
  static const QStringList& Handler();

  bool ImpostacomeGESTITO1Click(int numero, qint64 id);
  bool Sincronizzazione1Click();
  bool Controllanuoveconnessioni1Click(int numero, const QList<qint64>& mostrati, qint64 id);
  bool Aggiornainbaseallultimoacquisto1Click(qint64 id);
  int ImpostazionealiquotaIVAsuarticoliavideo1Click(const QList<qint64>& mostrati);
  int Generabarcodedifantasia1Click(int numero, const QList<qint64>& mostrati);

 private:
  bool PrimaDiPostare(DataSet& t);
  void DopoPostArt();
  void DopoPostSelezioni();
  bool Carica(const IstruzioneArticoli& istruzione, int limite);
  bool CancellaArticolo(qint64 id);
  QList<qint64> IdDaXML(const QString& testo, const QString& radice) const;
  // One statement per dragged item ("ARTICOLI_OV"), all in one transaction; then the
  // selections cleared.
  bool ScriviSuTrascinati(const QString& testo, const QString& sql,
                          const std::function<QVariantList(qint64)>& valori);
  void Sincronizza(const QVariant& risposta, qint64 articolo, Avanzamento* barra);
  void Avvisa();

  TDM_RK& dm_;
  std::unique_ptr<MemTable> art_;
  std::unique_ptr<MemTable> sel_;
  bool fermo_ = false;
  bool inCaricamento_ = false;
  int totale_ = 0;
};

}  // namespace orv
