#pragma once
// The subject list's rules without a window: the statement that reads subjects and addresses
// from the filter panel and the search box, the loading into the two memory tables with their
// posting rules, the selections, the picker's answer (the subject, or one of its addresses
// merged with it), "Nuovo", "Visualizza/Modifica" and "Cancella", and the bulk commands on the
// subjects on screen or selected. The window binds its grid to the tables and calls these; the
// headless tool does the same.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/dataset/MemTable.h"

namespace orv {

class TDM_RK;

inline constexpr char MsgNessunSoggettoSelezionato[] =
    "Nessun soggetto selezionato.\rPer selezionare, fare clic sull'apposita casella di spunta.";
inline constexpr char MsgNessunSoggettoComando[] =
    "Nessun soggetto selezionato.\rPer selezionare un soggetto spuntare il checkbox sulla sinistra.";
inline constexpr char DomandaCancellaSoggetto[] =
    "Si desidera cancellare/ripristinare adesso il cliente/fornitore selezionato?";
inline constexpr char MsgCancellazioneNonRiuscita[] = "Impostazione flag di cancellazione NON riuscito";
inline constexpr char DomandaFiltriGriglia[] =
    "Rilevati filtri sulla griglia.\rSi desidera azzerarli prima di eseguire la query?";
inline constexpr char MsgEsportazioneNonRiuscita[] = "Esportazione anagrafica NON riuscita";

// The columns of the subject table (TMemSoggetti, TMemSoggetti_Sel); the addresses' table
// (TMemIndi) has them all but IPA.
void StrutturaTabellaSoggetti(MemTable& t, bool conIpa);

// What the filter panel and the search box hold.
struct FiltriSoggetti {
  bool clienti = true, fornitori = true, corrieri = false, agenti = false, liquidatori = false,
       cancellati = false;
  // "SOLO CLIENTE/FORNITORI CON CANTIERI APERTI" (shown in job mode only).
  bool soloCantieri = true;
  QString cerca;
};

struct IstruzioneSoggetti {
  QString sql;
  QVariantList valori;  // bound to :P0
};

// The statement of the subjects (or of the addresses), as the query button builds it. The
// user's stored condition (FILTRO_CLI, an administrator's text) is appended as it stands.
IstruzioneSoggetti QuerySoggetti(const FiltriSoggetti& f, const QString& filtroUtente, bool cantieri,
                                 bool condizioniVisibili, bool indirizzi);

class ElencoSoggetti {
 public:
  explicit ElencoSoggetti(TDM_RK& dm, bool cantieri = false);
  ~ElencoSoggetti();
  ElencoSoggetti(const ElencoSoggetti&) = delete;
  ElencoSoggetti& operator=(const ElencoSoggetti&) = delete;

  MemTable& TMemSoggetti() { return *sog_; }
  MemTable& TMemIndi() { return *indi_; }
  MemTable& TMemSoggetti_Sel() { return *sel_; }
  TDM_RK& dm() { return dm_; }

  FiltriSoggetti filtri;
  bool Is_Cantieri = false;
  bool MasterDetailStyle = true;
  // The "!" column is shown: the conditions in force are counted.
  bool CondizioniVisibili = true;
  // The picker's instance ("Tabella_Soggetti_Modale").
  bool modale = false;
  // The pre-fill texts handed to a new subject's card.
  QString rs, indi, cap, citta, prov, telef;
  // The grid has a filter of its own (asked before every load), and clearing it.
  std::function<bool()> grigliaFiltrata;
  std::function<void()> azzeraFiltroGriglia;
  // After every change of the selections (the window shows the count).
  std::function<void()> selezioniCambiate;

  void SettaChi(bool clienti, bool fornitori, bool cancellati, bool liquidatori, bool agenti,
                bool corrieri);

  // --- loading -----------------------------------------------------------------------------
  // The query button: both tables filled; false (message shown, tables empty) on failure.
  bool BQueryClick();
  bool InCaricamento() const { return inCaricamento_; }
  // On the id, else the first name beginning with `rs`, else the first row.
  bool PosizionaSoggetto(qint64 id, const QString& rs);
  // A character typed in the grid (upper-cased into the search box), Backspace.
  void DigitaInGriglia(const QString& testo);
  void BackspaceInGriglia();

  // --- selections --------------------------------------------------------------------------
  bool Spunta(qint64 id, bool spuntato);
  // 0 toggles `id`, 1 selects all, 2 deselects all, 3 inverts; on the rows shown (null: all).
  void Seleziona(int tag, qint64 id, const QList<qint64>* mostrati = nullptr);
  int NumeroSelezionati() const;
  QString TestoSelezionati() const;
  // The selected subjects' full rows into TMemSoggetti_Sel, in the order given (null: table
  // order); 0 with the message when none is selected.
  int PreparaSelezioni(const QList<qint64>* ordine = nullptr);

  // --- picking -----------------------------------------------------------------------------
  // The picker's double click on a subject row: 6 with RisultatoModale set to the subject's or
  // the chosen address's drag text, 7 when the address choice was cancelled, 0 for no subject.
  int Scegli(qint64 id);
  // A double click on an address row of the picker: 6 with the merged row, 0 otherwise.
  int ScegliIndirizzo(qint64 indirizzo);
  // The drag text of an address merged with its subject's conditions ("SOGGETTI").
  QString IndirizzoUnito(qint64 indirizzo);
  // What a drag of the current subject carries ("SOGGETTI_OV").
  QString TestoTrascinamento(qint64 id);

  // --- toolbar -----------------------------------------------------------------------------
  // "Nuovo": the kind's caption when exactly one kind is ticked, else the letter chosen in the
  // kind dialog; empty when it was cancelled.
  QString TipoNuovo();
  // The caption of the kind of a listed subject ("CLIENTE" …).
  QString TipoDiRiga(qint64 id) const;
  // "Cancella": asks, toggles CANCELLATO of the subject and its addresses, reloads; true when
  // written.
  bool Cancella(qint64 id);
  // A dropped sheet of subjects (one existing file ending in .xls, any case; .xlsx too).
  bool ImportaFoglio(const QStringList& file);

  // --- bulk commands -----------------------------------------------------------------------
  // Zones and discount families (Tag 0 remove zone, 1 assign zone, 2 remove family, 3 assign
  // family) and agents (0 none) on the subjects shown.
  bool ImpostaZona(int tag, const QList<qint64>& mostrati);
  QList<QPair<qint64, QString>> Agenti() const;
  bool ImpostaAgente(qint64 agente, const QList<qint64>& mostrati);
  // Ledger sub-accounts for the selected customers and suppliers; how many got one. The log of
  // refusals goes to the folder `chiediCartella` answers (none: not written).
  std::function<QString()> chiediCartella;
  int CreaPartitari();
  // The VAT number and fiscal code check: the invalid Italian subjects selected.
  bool ControlloMassivo();
  // The letter merged for the selected subjects; the file, empty when none was written.
  QString InviaComunicazione(const QList<qint64>* ordine = nullptr);

  // Privacy notices stored in MODSTTABELLE, by name.
  QStringList Informative() const;
  // "Carica informativa PDF": the file asked and stored as PRIVACY_<n+1>.PDF; its name.
  QString CaricaInformativa();
  // Tag 1 send, 2 sent, 3 returned, 4 open, 5 remove the notice `nome`. `colonnaEmail` and
  // `colonnaPec` say which e-mail columns the grid shows.
  bool Privacy(int tag, const QString& nome, bool colonnaEmail = true, bool colonnaPec = false);
  // The mail client through which the notice goes (xdg-email by default).
  std::function<int(const QString& oggetto, const QString& corpo, const QStringList& allegati,
                    const QString& nomeMittente, const QString& indirizzoMittente,
                    const QStringList& destinatari, bool dialogo, bool copiaNascosta)>
      inviaPosta;

  // The contacts library: linking an address book, synchronising the subjects shown.
  bool AgganciaRubrica();
  bool SincronizzaContatti(const QList<qint64>& mostrati);

  // "Modifica valore al volo" on the column `colonna` (a field name) of subject `id`.
  bool ValoreAlVoloOfferto(const QString& colonna, qint64 id) const;
  bool ValoreAlVolo(const QString& colonna, qint64 id);

  // Exports: the grid's rows as a workbook, both tables as CSV.
  bool EsportaExcel(const QString& file);
  bool EsportaCSV(const QString& file);

 private:
  bool PrimaDiPostare(DataSet& t, bool indirizzo);
  void DopoPost();
  bool Carica(const IstruzioneSoggetti& istruzione, MemTable& t, QString* errore);
  bool PerMostrati(const QList<qint64>& mostrati, const QString& caption, const QString& sql,
                   const std::function<QVariantList(qint64)>& valori);
  QString XMLSoggetto(qint64 id);

  TDM_RK& dm_;
  std::unique_ptr<MemTable> sog_;
  std::unique_ptr<MemTable> indi_;
  std::unique_ptr<MemTable> sel_;
  bool inCaricamento_ = false;
};

}  // namespace orv
