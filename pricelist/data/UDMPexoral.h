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
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "pricelist/data/UFunzioniUtili.h"

namespace orv {

class Avanzamento;
class Interazione;
struct Tabella;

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
  // Prepares `sql`, binds `valori` in order and runs it.
  bool apri(QSqlDatabase& db, QString* errore = nullptr);
  void chiudi();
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

  // Where warnings, progress and questions go; null: the process's interaction.
  void setInterazione(Interazione* i) { interazione_ = i; }
  Interazione& interazione() const;

  QString UltimoErrore() const { return ultimoErrore_; }
  QSqlDatabase& Connessione() { return connessione_; }
  QSqlDatabase& Connessione_Immagini() { return connessioneImmagini_; }
  QString PercorsoDatabase() const { return percorsoDatabase_; }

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
  QStringList SchedeAttive;  // names of the active sheets, in order (TMemSchedeAttive's rows)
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
  // other tables are still switched).
  bool AttivaDisattivaIndiciTriggerListino(const QString& prefisso, bool attiva,
                                           Avanzamento* barra = nullptr);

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

 private:
  // Opens the database configured in `sezione` (its file name changed from vecchioNome to
  // nuovoNome); a missing one is created there when `crea` and its folder exists. The reason
  // of a failure in `errore`.
  bool apriConnessione(QSqlDatabase& db, const QString& sezione, const QString& vecchioNome,
                       const QString& nuovoNome, bool crea, QString* percorso, int* tipoErrore,
                       QString* errore = nullptr);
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

  QSqlDatabase connessione_;
  QSqlDatabase connessioneImmagini_;
  QString nomeConnessione_, nomeConnessioneImmagini_;
  QString percorsoDatabase_;
  QString ultimoErrore_;
  Interazione* interazione_ = nullptr;
  bool afterCreateFatto_ = false;
  std::unique_ptr<QLibrary> dllHandle_TermoIdraulica_;
};

}  // namespace orv
