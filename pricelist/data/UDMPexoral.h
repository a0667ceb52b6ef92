#pragma once
// TDMPexoral: the data module of the price-list library. It owns the connections to the
// price-list database PEXORAL.FDB and to the image database PEXORAL_I.FDB, keeps the installed
// groups and the discount sheets, and offers the table upkeep, the search and the export prices
// that the library's windows, its exported functions and the importer call.
#include <QLibrary>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "platform/dataset/MemTable.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {

class Avanzamento;
class CartellaExcel;
class Interazione;
struct Tabella;

// Where a download shows its progress; the windows implement the kind they hand over: 0 a
// progress bar, 1 a cell of a grid table view, 2 an office status bar (panel 0 its text,
// panel 1 its progress).
class BersaglioScaricamento {
 public:
  virtual ~BersaglioScaricamento() = default;
  virtual void TestoBarra(const QString& testo) { Q_UNUSED(testo); }
  virtual void MassimoBarra(qint64 massimo) { Q_UNUSED(massimo); }
  virtual void PosizioneBarra(qint64 posizione) { Q_UNUSED(posizione); }
  virtual qint64 Massimo() const { return 0; }
  virtual void Cella(int record, int colonna, int valore) {
    Q_UNUSED(record);
    Q_UNUSED(colonna);
    Q_UNUSED(valore);
  }
  virtual void TestoPannello(int pannello, const QString& testo) {
    Q_UNUSED(pannello);
    Q_UNUSED(testo);
  }
  virtual void MassimoPannello(qint64 massimo) { Q_UNUSED(massimo); }
  virtual void PosizionePannello(qint64 posizione) { Q_UNUSED(posizione); }
  virtual qint64 MassimoDelPannello() const { return 0; }
  // The window lets pending messages through (a transfer runs on its thread).
  virtual void LasciaPassareMessaggi() {}
};

// What the library's windows hand the data module: their part of the basket, the sheet bands
// of the catalogue grid, the sheet window and the print preview. Unset hooks do nothing.
struct FinestraListini {
  std::function<void(int righe)> SettaNumeroSelezionati;
  std::function<void()> Cancella_Band;
  // True when the band captioned with the sheet already existed (then it is made visible).
  std::function<bool(const QString& scheda)> Crea_Band;
  std::function<void(const QString& scheda, unsigned colore)> CreaColonneScheda;
  std::function<void(MemTable& selezionati)> DataSource1;
  // The sheet window on a sheet made on the fly, its rules already written in the open
  // transaction: true keeps them, false ("No") drops them.
  std::function<bool(const QString& scheda, MemTable& regole,
                     const QHash<QString, QString>& scontiListino)>
      SchedeSconto;
  std::function<void(QObject* componente, const QString& titolo)> StampaComponenti;
};

// A grid showing a table with a SELEZIONATO column, as the marks ask it.
class GrigliaSelezione {
 public:
  virtual ~GrigliaSelezione() = default;
  // The field the grid column shows.
  virtual QString CampoColonna(const QString& colonna) const = 0;
  // That column's values of the data rows the grid shows now (its own filtering applied).
  virtual QVariantList ValoriMostrati(const QString& colonna) const = 0;
};

// What UploadTabella did.
struct EsitoUploadTabella {
  bool ok = false;
  int scritte = 0;
  int scartate = 0;  // rows the table refused, skipped
  int lotti = 0;
  QString errore;
};

// What the creator knows before the module exists: the program's folder (where CFGDB.txt and
// Archivio/ live) and the module-level edition values.
struct AvvioListini {
  QString cartellaProgramma;  // empty: the running executable's folder
  QString progetto;
  QString isDll;
};

// A search result the caller owns: the statement and its values stay with it, so that a caller
// can rewrite the statement (prefix search made exact) and run it with the same values.
struct QueryListino {
  QSqlQuery query;
  QString sql;
  QVariantList valori;
  int tag = 0;
  int limiteRighe = 0;  // 0: no limit
  bool aperta = false;
  // The statement names the partition columns in their order. The driver's record() reads the
  // catalogue for every scaled column, a round of statements per search.
  bool colonneListino = false;
  // Prepares `sql`, binds `valori` in order and runs it.
  bool apri(QSqlDatabase& db, QString* errore = nullptr);
  void chiudi();
  // The columns as a record without values.
  QSqlRecord struttura() const;
};

// One rule of a discount sheet (a row of SCHEDESCONTO), as the export prices read it.
struct RegolaSconto {
  qint64 id = 0;
  QString idScheda, substBase, substExtra;
  std::array<double, 5> sc{}, sce{}, ric{};
  double scAcc = 0, sceAcc = 0, ricAcc = 0;
};

// The calculated fields of QExport for one row.
struct CampiExport {
  QString SCHEDA;
  std::array<double, 5> S_BASELIS{}, S_SC{}, S_EXTRALIS{}, S_SCE{}, RIC{};
  double S_BASELISACC = 0, S_BASEACC = 0, S_EXTRALISACC = 0, S_EXTRAACC = 0, RIC_ACC = 0;
  QString SUBST_BASE = "N", SUBST_EXTRA = "N";
  double PRZPUBBLICO = 0, PRZNETTOBASE = 0, PRZNETTISSIMO = 0;
  double PREZZOVENDITA = 0, RICARICO = 0;
};

// The export computation on its own: the row's values and the rule found (or none).
CampiExport CalcolaCampiExport(const QSqlRecord& riga, const std::optional<RegolaSconto>& regola);

class TDMPexoral : public QObject {
  Q_OBJECT
 public:
  explicit TDMPexoral(const AvvioListini& avvio = {}, QObject* parent = nullptr);
  ~TDMPexoral() override;

  // --- start-up --------------------------------------------------------------------------
  // The start-up sequence: configuration, connection, fixed tables, per-list upkeep. False when
  // the database cannot be reached or its structure cannot be completed (the message has been
  // shown). A missing database is created where the configuration puts it, when its folder
  // exists; a configured database that does not open is reported and CFGDB.txt stays as it is.
  // A list whose group name is not valid is skipped with its message.
  bool DataModuleCreate();
  // Second step, once the main window exists: the image database; only the first call works.
  void AfterCreate();
  void DataModuleDestroy();
  // The values the library gives the module once it is started inside a host: the project
  // "Quillo", the host flag, the work and export folders (the work folder made).
  void ValoriDellaLibreria();

  // Where warnings, progress and questions go; null: the process's interaction.
  void setInterazione(Interazione* i) { interazione_ = i; }
  Interazione& interazione() const;

  QString UltimoErrore() const { return ultimoErrore_; }
  QSqlDatabase& Connessione() { return connessione_; }
  QSqlDatabase& Connessione_Immagini() { return connessioneImmagini_; }
  QString PercorsoDatabase() const { return percorsoDatabase_; }
  // Whether DataModuleCreate made the database (where it is configured, server or local).
  bool DatabaseCreato() const { return databaseCreato_; }

  // --- fields ----------------------------------------------------------------------------
  std::array<QString, 27> Lettere;
  QStringList CampiListino;
  QString VERSIONE_ARCHIVI;
  QString PRGDIR;
  QString FILE_CONFIGURAZIONE;
  QString SEZIONE_CONFIGURAZIONE;
  QString Progetto, Is_DLL, Amministrazione, CodiceCliente;
  QString CartellaTemporanea, CartellaExport, InfoTracciato;
  double QuantitaMinima = 1.0;
  QString Metel_Ver2, MarcheGros_Ver2, Messaggi_Ver2;
  QStringList ListiniPresenti;
  QStringList ListaSchedeSconto;
  QStringList ListaNomiLogiciSchedeSconto;
  QString Scheda_Sconto_Attiva;
  QString EsportaInBaseAScheda, EsportaInBaseAListino;
  bool ImmaginiArticoli = false;
  unsigned WM_DELETECACHE = 0;
  int _ARTICOLI_DATAROWHEIGHT = 0, _ARTICOLI_FONTSIZE = 0;
  bool dllTermoIdraulicaCaricata() const { return dllHandle_TermoIdraulica_ != nullptr; }

  // --- small services --------------------------------------------------------------------
  // Modal question: kind 1 a date, 2 a text, 3 one of the elements of `iniziale` (a list).
  // True on "Conferma" with a value read; `risultato` is left as it was otherwise. Asked
  // through the interaction (the library's windows show it).
  bool ChiediRoba(const QString& contenuto, const QString& istruzione, int tipo,
                  const QVariant& iniziale, QVariant& risultato);
  static QString Calc_Nome_Logico_Scheda_Sconto(const QString& nome);
  static QString NomeCompValido(const QString& testo);
  bool EsisteUniqueOnSchedeSconto();

  // --- price-list tables -----------------------------------------------------------------
  static QString GetNomeTabella(const QString& gruppo, const QString& sigla);
  bool EsisteTabella(const QString& nome, int& colonne);
  bool CreaTabellaListino(const QString& prefisso);
  // False with UltimoErrore() set when a statement failed (the upkeep then stops there).
  bool AdeguaTabellaListino(const QString& gruppo);
  bool DropTabellaListino(const QString& prefisso);
  // False with UltimoErrore() set when the group is not valid or a statement was refused (the
  // other tables are still switched). `parole`: the word index too; a caller whose writes touch
  // neither codes nor descriptions leaves it standing, and spares its rebuild.
  bool AttivaDisattivaIndiciTriggerListino(const QString& prefisso, bool attiva,
                                           Avanzamento* barra = nullptr, bool parole = true);
  // The partitions' indexes alone, but those whose suffix is in `tranne`: off for a load of many
  // rows, which then updates no index page per row; on again after it, which builds each index
  // from the rows in one pass. Those already as asked are left alone. False with UltimoErrore()
  // when a switch was refused (the others are still switched).
  bool AttivaDisattivaIndiciListino(const QString& prefisso, bool attiva,
                                    const QStringList& tranne = {});

  // --- configuration and catalogue tables ------------------------------------------------
  // False with UltimoErrore() set when a table could not be brought to its description.
  bool CreaModificaTabelleConfigurazione();
  // 0 nothing to do, 1 column changed, 2 table created, 3 column added.
  static int AdeguaTabellaCampo(QSqlDatabase& db, const QString& tabella, const QString& campo,
                                const QString& dominio, bool nonNullo);
  static void CreaPrimaryKey(QSqlDatabase& db, const QString& tabella, const QString& nome,
                             const QString& colonne);
  static void CreaUnique(QSqlDatabase& db, const QString& tabella, const QString& nome,
                         const QString& colonne);

  // --- image database --------------------------------------------------------------------
  void DoTracciatiImmagine();
  // Recomputes the IMMAGINI flag of the group's articles from the image rows; false (with
  // UltimoErrore()) when the reset or the flags could not be written.
  bool AssegnaFlagImmaginiAListino(const QString& gruppo, Avanzamento* barra,
                                   bool mostraGauge);

  // --- wholesaler editions ---------------------------------------------------------------
  // Make what is missing of the edition's tables (table, key, trigger, view); true when all of
  // it is there, false with UltimoErrore() set otherwise.
  bool CreaTabellaAziendeGrossista(const QString& edizione);
  bool CreaTabellaScontiGrossista(const QString& edizione);

  // --- plumbing-trade update library -----------------------------------------------------
  int AllocaDllTermoIdraulica(qint64 finestraPrincipale = 0, int idxSkin = 0);
  int DeallocaDllTermoIdraulica();

  // --- search and export prices ----------------------------------------------------------
  int PreparaQuery(QueryListino& Q, const QString& old, const QString& listino,
                   const QString& codice, const QString& filtro, bool use_like, int max_record,
                   bool usa_codice2);
  // The statement PreparaQuery builds (its 27-table or one-table select, before the count and
  // the ordering) with its values, not run: callers that make a code search exact rewrite it.
  bool TestoRicerca(QueryListino& Q, const QString& listino, const QString& codice,
                    const QString& filtro, bool use_like, bool usa_codice2);
  // The search for one article: its exact SIGLACODICE in the partition that holds it, or a code
  // of 13 digits by barcode over the 27 partitions; nothing for an empty code. Values bound; the
  // column PARTIZIONE names each row's table. False for a group the name rule refuses.
  bool TestoRicercaEsatta(QueryListino& Q, const QString& listino, const QString& codice);
  int PreparaQueryDescr(QueryListino& Q, const QString& listino, const QString& descr,
                        bool use_sigla, int max_record);
  // -1 when no rule of the sheet and group applies or reading fails.
  qint64 SchedaSconti_Da_Applicare(const QString& ID_SCHEDA, const QString& listino,
                                   const QString& sigla, const QString& famsco,
                                   const QString& famstat, const QString& articolo);
  // QExportCalcFields for the current row of a search result.
  CampiExport QExportCalcFields(const QSqlRecord& riga);
  // QExportBeforeOpen: whether the three prices are computed (a sheet is chosen).
  bool QExportPrezziCalcolati() const { return !EsportaInBaseAScheda.isEmpty(); }

  // --- pictures and product sheets of articles (UDMPexoral_Documenti.cpp) ------------------
  // `quale` 1 a picture, 2 a product sheet. The article's flag after one is linked.
  static int FlagDopoCollegamento(int prima, int quale);
  // The flag after "Rimuovi" (tag 1 the picture, 2 the sheet, 3 both) and what remains.
  static int FlagDopoRimozione(int tag, bool restaImmagine, bool restaScheda);
  // The file's extension as stored (upper case, at most 5 characters) when it is one of that
  // kind ("JPG", "JPEG", "BMP", "TIF", "TIFF", "PNG"; "PDF"), else empty.
  static QString EstensioneDocumento(const QString& file, int quale);
  // The IMMAGINI flag of an article, -1 when it is not in the group.
  int FlagDocumenti(const QString& gruppo, const QString& siglacodice);
  bool ScriviFlagDocumenti(const QString& gruppo, const QString& siglacodice, int flag);
  // Stores the file as the article's picture or sheet (replacing the one it had) and updates its
  // flag; false on any failure, nothing said.
  bool InserisciDocumento(const QString& gruppo, const QString& siglacodice, int quale,
                          const QString& nf);
  bool RimuoviDocumenti(const QString& gruppo, const QString& siglacodice, int tag);
  // "Carica files esterni": a file belongs to the article whose SIGLACODICE is its name without
  // extension, ".jpg" a picture and ".pdf" a sheet. The articles of `codici` get the files that
  // carry their name alone; `passo` runs after each and stops the run when it answers false. The
  // codes linked.
  QStringList ArticoliCollegatiDaCartella(const QString& gruppo, const QString& cartella,
                                          const QStringList& codici,
                                          const std::function<bool()>& passo = {});
  // The folder's ".jpg" files, then its ".pdf" files.
  static QStringList DocumentiDellaCartella(const QString& cartella);
  // Each file linked to the article of the group that its upper-cased name is; `passo` after
  // each. The number linked.
  int CollegaDocumentiAlListino(const QString& gruppo, const QStringList& file,
                                const std::function<void()>& passo = {});
  // The stored document written to a folder of the user's alone (mode 0700) under its stored
  // base name and its stored kind; the path, empty when there is none or it cannot be written.
  QString CopiaDocumento(const QString& gruppo, const QString& siglacodice, int quale);

  // --- basket of picked articles (UDMPexoral_Selezionati.cpp) ------------------------------
  // Rows: the picked articles, fields as the catalogue copies them, then one group of columns
  // per active sheet ("<IDSCHEDA>_<column>").
  MemTable TMemSelezionati;
  FinestraListini Finestra;
  // The basket's own fields (the sheet columns come after them) into a closed table.
  static void CampiSelezionati(MemTable& tabella);
  // Whether a field is one of the basket's own (not a sheet column).
  static bool CampoSelezionati(const QString& campo);
  bool TMemSelezionatiBeforePost(DataSet& dataSet);
  void TMemSelezionatiAfterPost(DataSet& dataSet);
  // The XML text of a basket-shaped table; empty for no rows, "Errore in esportazione." on a
  // failure.
  QString FromSelezionatiToXML(MemTable& TSel);
  QString FromTabellaToXML(DataSet& T, const QString& cosa_draggo, int tipo);
  QString GetProvenienzaFromXML(const QVariant& xmlstring);
  void GetValoreCampiFromXML(const QString& tabella, const QString& nomecampo,
                             QStringList& risultati, const QVariant& xmlstring);
  // A pick as the catalogue makes it: the basket row of this group and code is removed when
  // present, otherwise the search row is appended (same-named fields, the quantity when given)
  // and the sheets applied. True when the article is now in the basket.
  bool SelezionaArticolo(const QString& gruppo, const QSqlRecord& riga, double qta = 0);

  // --- discount sheets: model and application (UDMPexoral_Schede.cpp) ---------------------
  // The active sheets (IDSCHEDA), in the order they were added; every post and delete
  // rebuilds the basket's sheet columns.
  MemTable TMemSchedeAttive;
  // The fields of a sheet rule as the basket carries them (QuerySco's, in order).
  static const QStringList& CampiScheda();
  // `singolo_record`: the current row only (left unposted when it was being edited).
  void ApplicaSchedaSconti(const QString& nome_scheda, MemTable& T, bool singolo_record);
  // Whether the table carries exactly the columns of the active sheets: then a new row needs
  // only its own sheet values, not a rebuild of the table.
  bool ColonneSchedeAllineate(const MemTable& T);
  void SincronizzaSelezionatiConSchededSconto(MemTable& TSel);
  void TMemSchedeAttiveAfterPost(DataSet& dataSet);
  void TMemSchedeAttiveAfterClose();
  // Closes TMemSchedeAttive with its after-close work (a memory table has no such event).
  void ChiudiSchedeAttive();
  void RimuoviCampiScheda(const QString& nome_scheda, MemTable& T);
  bool SchedaScontiApplicata(const QString& nome_scheda);

  // --- discount sheet maintenance (UDMPexoral_Schede.cpp) ---------------------------------
  MemTable TABSCONTI;
  MemTable TScheda1;
  // Told of every batch a sheet statement runs (its rows), for progress and checks.
  std::function<void(int righe)> LottoEseguito;
  void CreaSchedaSconti();
  QString ImportaSchedaScontiDaXLS(const QString& nf);
  int CreaSchedaScontiAlVolo(const QString& ele);
  QString EsportaSchedaSconti(const QString& scheda);
  QString InserisciSchedaSconti(const QString& scheda);
  bool EliminaSchedaSconti(const QString& scheda);
  bool TABSCONTIBeforePost(DataSet& dataSet);

  // --- downloads, messages and log (UDMPexoral_Download.cpp) ------------------------------
  // Settings of section Listini of CFGDB.txt besides the three folders above: the importer's
  // package and the PEM file of the key that signs it, the wholesaler edition's server folder.
  QString Pacchetto_Molvrade, ChiavePubblica_Molvrade, Sito_Dravoni;
  QString FSITO, FCLIENTI, FAZIENDE1, FAZIENDE2, FSCONTI, FSCONTICLIENTE, FPREZZINETTI,
      FPREZZINETTICLIENTE, FLISTINO, FAGGIORNAMENTI;
  // Progress target of the download running.
  BersaglioScaricamento* _PB = nullptr;
  int _PBType = -1;
  qint64 _PBMax = 0;
  int _record = 0, _colonna = 0;
  MemTable TMemMessaggi;
  // Whether the computer reaches the Internet (asked only for addresses of other computers).
  std::function<bool()> InternetDisponibile;
  // Whether the importer is running (its package is not replaced under it).
  std::function<bool()> ImportatoreInEsecuzione;
  void LeggiImpostazioniScaricamento();
  bool DoDownload(const QString& _url, const QString& _dest, BersaglioScaricamento* PB = nullptr,
                  int PBType = -1, const QString& PBCapt = QString(), int rec = 0, int col = 0);
  void IdHTTP1WorkBegin(qint64 previsti);
  void IdHTTP1Work(qint64 letti);
  void IdHTTP1WorkEnd();
  QString ScaricaMolvrade();
  void CiSonoMessaggi(int& obbligatori, int& facoltativi, bool visualizza_scaduti);
  void DoLog(const QString& stringa);
  bool SetDravoniFolders();
  void EliminaTemporanei();
  // 0 done, 107 download failed, 108 unpacking failed, 109 no "Aziende_Met.xls", 113 a row
  // could not be read or written.
  int ScaricaMarcheMetel(BersaglioScaricamento* PB = nullptr, int PBType = -1,
                         const QString& PBCapt = QString(), int rec = 0, int col = 0);

  // --- data-module utilities (UDMPexoral_Utilita.cpp) -------------------------------------
  void TableToXLS(DataSet& D, QString& dir_dest, QString& file_dest, bool zippa, int tipo,
                  const QString& sigla);
  void SelezionaRighe(MemTable& T, int quale, GrigliaSelezione* GrigliaView,
                      const QString& colonna_codice);
  EsitoUploadTabella UploadTabella(DataSet& T, const QString& Tabella_Srv, const QStringList& campi1,
                                 const QStringList& campi2, const QString& chiavi,
                                 bool empty_precedente, Avanzamento* PB = nullptr);
  bool SpostaRecordSuServer(DataSet& D, const QString& Tabella, const QString& CampoChiave);
  void QueryToStringList(QSqlDatabase& C, const QString& sq, const QString& campo, QStringList& L);
  void StampaComponenti(QObject* C, const QString& Titolo, int tipo);
  bool ApriXLS(const QString& nf, DataSet& Testa, CartellaExcel& T);

  // --- word index of the lists (IndiceParole.h) --------------------------------------------
  // Makes the index of a list (prefix) when missing; the searches use it while it is valid.
  bool PreparaIndiceParole(const QString& prefisso);
  // Writes the index again from the partitions; AttivaDisattivaIndiciTriggerListino does it
  // when it turns a list back on.
  bool RicostruisciIndiceParole(const QString& prefisso);
  double SecondiRicostruzioneParole() const { return secondiRicostruzioneParole_; }
  // The word index's side of AttivaDisattivaIndiciTriggerListino, alone: off, the partitions'
  // word triggers are switched off and the index stops standing for them (the searches read the
  // partitions); on, the triggers are switched on and the index rebuilt. False when the rebuild
  // failed (UltimoErrore).
  bool AttivaDisattivaParole(const QString& prefisso, bool attiva);

 private:
  // Opens the database configured in `sezione` (its file name changed from vecchioNome to
  // nuovoNome); a missing one is created there when `crea` and its folder exists. The reason
  // of a failure in `errore`.
  bool apriConnessione(QSqlDatabase& db, const QString& sezione, const QString& vecchioNome,
                       const QString& nuovoNome, bool crea, QString* percorso, int* tipoErrore,
                       QString* errore = nullptr, bool* creato = nullptr);
  // The objects of an edition table that are missing, each its own statement.
  bool creaOggettiMancanti(const QString& tabella, const QStringList& istruzioni,
                           const QString& vincolo, const QString& trigger,
                           const QString& vista = QString());
  bool manutenzioneListini();
  void caricaElenchi();
  bool eseguiDDL(const QString& testo, const QString& tabella, QString* errore = nullptr);
  // Aligns fixed tables; the first failure, if any, goes to UltimoErrore().
  bool allinea(QSqlDatabase& db, const QList<Tabella>& tabelle);
  void avvisa(const QString& testo);
  // The memory tables' fields and events, once.
  void preparaTabelleMemoria();
  // The configured default sheet as the only active one, nothing rebuilt yet.
  void impostaSchedaIniziale();
  void avanzaScaricamento(qint64 massimo, qint64 posizione);
  double secondiRicostruzioneParole_ = 0;
  // The names of the list's indexes that are already on (attiva) or off.
  QSet<QString> indiciGia(const QString& prefisso, bool attiva);
  // Whether a partition's price trigger of the list is off.
  bool triggerSpenti(const QString& prefisso);

  QSqlDatabase connessione_;
  QSqlDatabase connessioneImmagini_;
  QString nomeConnessione_, nomeConnessioneImmagini_;
  QString percorsoDatabase_;
  bool databaseCreato_ = false;
  QString ultimoErrore_;
  Interazione* interazione_ = nullptr;
  bool afterCreateFatto_ = false;
  std::unique_ptr<QLibrary> dllHandle_TermoIdraulica_;
};

}  // namespace orv
