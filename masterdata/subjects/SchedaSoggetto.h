#pragma once
// The subject card's rules without its window: one SOGGETTI row (a customer, supplier, carrier,
// agent or liquidator) with its additional addresses, loaded or made new, guarded by the card's
// lock, checked and saved; the credit document types, the duplicate VAT check, the lookup
// drop-downs' choices, the forced-VAT reset, the ledger sub-account and counterpart account,
// the address commands and the special conditions once their page exists. The window binds its
// editors to Record() and Indirizzi() and calls these methods from its handlers; the headless
// tool does the same.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/dataset/DataSetInCache.h"
#include "core/util/MessaggiScheda.h"

namespace orv {

class CondizioniParticolari;
class TDM_RK;
class TFrameTabelleLookup_RK;
class Interazione;

// Messages of the card, exactly as the user reads them.
inline constexpr char MsgPartitaIvaDubbia[] =
    "Possibile incongruenza nell'inserimento della PARTITA IVA.";
inline constexpr char MsgCodiceFiscaleDubbio[] =
    "Possibile incongruenza nell'inserimento della CODICE FISCALE.";
inline constexpr char MsgMastrinoSoloCliFor[] =
    "E' possibile impostare un mastrino esclusivamente su CLIENTI o FORNITORI.";
inline constexpr char MsgMastrinoNonSalvato[] =
    "E' necessario salvare la scheda prima di creare un mastrino CLIENTE/FORNITORE in automatico.";
inline constexpr char MsgMastrinoNonValido[] = "Codice mastrino NON valido.";
inline constexpr char MsgContoNonValido[] = "Codice conto NON valido.";
inline constexpr char MsgIdSoggettoNonOttenuto[] =
    "Impossibile ottenere il progressivo del nuovo soggetto.\rImpossibile salvare la scheda.";

// "CLIENTE" … "LIQUIDATORE" (or their letters) to the kind's letter; empty for any other text.
QString LetteraTipoSoggetto(const QString& tipo);
// The letter to the kind's caption ("C" → "CLIENTE"); empty for any other letter.
QString NomeTipoSoggetto(const QString& lettera);
// The identification code of "AUTOMATICO": the name's first ten characters, trimmed, keeping
// digits, A to Z and "_", then "_" and the id.
QString IdentificativoAutomatico(const QString& ragsoc, qint64 id);

// The credit list: one entry per document type that may count towards the credit.
struct VoceFido {
  QString codice;
  QString descrizione;
  bool spuntata = false;
};

// What the subject card borrows from later subsystems, set at start-up by whoever has it: the
// documents' discount-sheet chooser. Kept as a child of the data module.
class ServiziSchedaSoggetto : public QObject {
  Q_OBJECT
 public:
  static ServiziSchedaSoggetto& di(TDM_RK& dm);
  // The chosen sheet's code; empty when none was chosen.
  std::function<QString()> scegliSchedaSconto;

 private:
  explicit ServiziSchedaSoggetto(QObject* parent) : QObject(parent) {}
};

class SchedaSoggetto : public QObject {
  Q_OBJECT
 public:
  // `tipo` is the caption's kind ("CLIENTE" …) or a letter picked in the list's kind dialog.
  SchedaSoggetto(TDM_RK& dm, qint64 soggetto, const QString& tipo, QObject* parent = nullptr);
  ~SchedaSoggetto() override;

  // The pre-fill texts of a new subject (RAGSOC, INDIRIZZO, CAP, CITTA, PROV, TELEF).
  QString rs, indi, cap, citta, prov, telef;

  // Loads the card as it opens: an existing subject locked, a new one unlocked in insert.
  // False when the subject asked for does not exist or cannot be read.
  bool Mostra();

  qint64 Soggetto() const { return soggetto_; }
  QString Tipo() const { return tipo_; }
  QString Caption() const { return caption_; }
  DataSetInCache& Record() { return *record_; }
  DataSetInCache& Indirizzi() { return *indirizzi_; }
  TFrameTabelleLookup_RK& Lookup() { return *look_; }
  bool Chiusa() const { return chiusa_; }

  // The lock (the data source's automatic edit).
  bool Sbloccata() const { return autoEdit_; }
  bool BloccaSblocca();
  bool SolaLettura() const;  // the user's INSEMOD_CLI is "N"

  bool SoggettoInModifica() const;
  bool IndirizzoInModifica() const;
  bool InModifica() const { return SoggettoInModifica() || IndirizzoInModifica(); }
  // The save bar's Tag: 1 while only an address is being edited, else 0.
  int TagBarra() const { return !SoggettoInModifica() && IndirizzoInModifica() ? 1 : 0; }

  // Puts the subject in edit as typing into a bound box does (only while unlocked).
  bool Modifica();
  // A value into the subject, as a bound editor does (starts editing when unlocked); false,
  // nothing stored, when locked or for a column the card does not have.
  bool ImpostaCampo(const QString& campo, const QVariant& valore);
  // Text typed into a subject box: numbers and dates read as Italians type them, texts in
  // capitals. False when the text does not convert (nothing stored).
  bool Digita(const QString& campo, const QString& testo);
  // A value into the address being edited (typing never starts an address's edit).
  bool ImpostaCampoIndirizzo(const QString& campo, const QVariant& valore);
  bool DigitaIndirizzo(const QString& campo, const QString& testo);
  // Leaving a box: the VAT number and fiscal code check duplicates, the commission its colour.
  void Esci(const QString& campo);

  // Duplicate VAT number ("PIVA") or fiscal code ("CFISC") on leaving the box of a new subject.
  void EsciPartitaIVA(const QString& campo);
  // The base-commission check on leaving its box; PROVVBASE marked red when an agent has none.
  void EsciProvvigione();
  // Boxes painted red (the base commission), and the one the last refused save focused.
  QStringList Evidenziati() const { return evidenziati_; }
  QString CampoFocus() const { return focus_; }
  bool PannelloAgenteEspanso() const { return agenteEspanso_; }

  // The credit list and its ticks (a tick puts the subject in edit).
  const QList<VoceFido>& Fido() const { return fido_; }
  bool SpuntaFido(int indice, bool spuntata);
  QString StringaFido() const;

  // "Salva" (true when saved) and "Annulla" (true when cancelled).
  bool Salva();
  bool Annulla();
  bool PuoChiudere();

  // --- editors ---------------------------------------------------------------------------
  // The key column of the drop-down whose lookup table is `tag` (payment 7, internal bank 0,
  // delivery 3, terms 4, packaging 6, transport 5, VAT 2, liquidator 13); empty for another.
  static QString CampoDaTag(int tag);
  // A code chosen in the tables window (F9): stored while editing, stored and saved at once
  // on an unlocked card, "Scheda bloccata." on a locked one. The lookup table is reloaded.
  bool SceltaDaTabella(int tag, const QVariant& codice);
  // F2: reloads the lookup table; Esc: clears the key column while the subject is in edit.
  void RicaricaTabella(int tag);
  bool AzzeraDaTabella(int tag);
  // The value lists of the zone boxes and the discount family (an empty entry first; the
  // family only while editing or unlocked).
  QStringList Proposte(const QString& campo);
  // "Azzera campi IVA forzata".
  bool AzzeraIVAForzata();
  // The default discount sheet: button 0 chooses through `scegliSchedaSconto` (by default the
  // chooser registered in ServiziSchedaSoggetto; none: nothing is chosen), 1 clears.
  std::function<QString()> scegliSchedaSconto;
  bool SchedaSconto(int pulsante);
  // The ledger sub-account's buttons 0 create, 1 choose, 2 clear, 3 show.
  bool Mastrino(int pulsante);
  // The counterpart account's buttons 0 choose, 1 clear, 2 show.
  bool Contropartita(int pulsante);

  // --- addresses -------------------------------------------------------------------------
  // "ATTIVA VISUALIZZAZIONE VOCI CANCELLATE": reloads the addresses.
  bool MostraCancellati() const { return mostraCancellati_; }
  void ImpostaMostraCancellati(bool mostra);
  void CaricaIndirizzi();
  // The toolbar: 0 "Nuovo", 1 "Modifica", 2 "Cancella/Ripristina", 3 "Invia comunicazione" /
  // "Stampa" on the current address; true when it did something.
  bool ComandoIndirizzo(int tag);
  bool IndirizzoAbilitato(int tag) const;
  // The address rows the letter merges (filled by command 3).
  DataSet& SoggettiSelezionati();

  // --- pages -----------------------------------------------------------------------------
  // Whether the pager may go to a page of that Tag (1 main, 3 addresses, 4 to 13 others).
  bool PuoEntrarePagina(int tag) const;
  // The special conditions of the subject, made and loaded when their page is first entered.
  CondizioniParticolari& ApriCondizioni();
  CondizioniParticolari* Condizioni() const { return condizioni_.get(); }

  TDM_RK& dm() const { return dm_; }

 signals:
  void statoCambiato();
  void ricaricato();

 private:
  bool Carica(qint64 id);
  void NuovoSoggetto();
  void CaricaFido();
  void Calcola(DataSet& d);
  bool PrimaDiPostare(DataSet& d);
  void AggiornaCaption();
  void StatoCambiato();
  // A new id from the generator and the automatic code; false (with the message) without id.
  bool IdECodice(DataSet& d);
  // Posts the row and writes it in one transaction; false, the row back in edit, on a refusal.
  bool Scrivi(DataSetInCache& d);
  bool SalvaIndirizzo();
  bool SalvaSoggetto();
  bool ScriviCondizioni(QString* errore);
  bool Lettera();
  Interazione& interazione() const;

  TDM_RK& dm_;
  qint64 soggetto_ = 0;
  QString tipo_;
  QString caption_;
  std::unique_ptr<DataSetInCache> record_;
  std::unique_ptr<DataSetInCache> indirizzi_;
  std::unique_ptr<TFrameTabelleLookup_RK> look_;
  std::unique_ptr<CondizioniParticolari> condizioni_;
  std::unique_ptr<MemTable> selezionati_;
  QList<VoceFido> fido_;
  QStringList evidenziati_;
  QString focus_;
  bool autoEdit_ = true;
  bool chiusa_ = false;
  bool sospeso_ = false;
  bool mostraCancellati_ = false;
  bool agenteEspanso_ = false;
};

}  // namespace orv
