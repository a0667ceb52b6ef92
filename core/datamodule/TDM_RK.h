#pragma once
// The main program's data module: its connections, the configuration read at start, the fixed
// lists, and the services the windows of every subsystem call. Services that belong to later
// subsystems are interfaces here, registered at start-up by their own folders, so this module
// never depends on them.
#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "core/bindings/RuoliConti.h"
#include "core/datamodule/RegistroServizi.h"
#include "core/datamodule/ServiziAnagrafiche.h"
#include "core/datamodule/ServiziDM.h"
#include "core/datamodule/ServiziDocumenti.h"
#include "core/datamodule/ServiziPrezzi.h"
#include "core/datamodule/ServiziStampa.h"
#include "core/datamodule/TabelleFPA.h"

namespace orv {

class DataSet;
class Interazione;
class LibrerieEsterne;
class MemTable;
class TDMSkin;
class TDM_SQLite;

// The quote import of the outside estimating product (implemented with the document import).
class IImportazionePreventivi {
 public:
  virtual ~IImportazionePreventivi() = default;
  // Closes DOC_XQ5, CAP_XQ5, FASI_XQ5 and Percentuali.
  virtual void ChiudiTabelle() = 0;
  virtual void CreaArticoliSpeciali() = 0;
  virtual void PreImportXQ5(const QString& file) = 0;
  virtual void CreaDocumentiXQ5() = 0;
};
template <>
struct Servizio<IImportazionePreventivi> : Facoltativo {
  static constexpr char nome[] = "IImportazionePreventivi";
  // Absent: nothing is imported or closed.
  static std::unique_ptr<IImportazionePreventivi> predefinito(TDM_RK& dm);
};

// The export of a component's datasets through an Excel template (implemented with the
// document import).
class IEsportazioneModelli {
 public:
  virtual ~IEsportazioneModelli() = default;
  // Fills the template named `nome_template` with the datasets among the children of
  // `componente` (each by its object name) and opens the workbook.
  virtual void LanciaGenerico(const QString& nome_template, QObject* componente) = 0;
};
template <>
struct Servizio<IEsportazioneModelli> : Facoltativo {
  static constexpr char nome[] = "IEsportazioneModelli";
  // Absent: nothing is written or opened.
  static std::unique_ptr<IEsportazioneModelli> predefinito(TDM_RK& dm);
};

// The migration of the items to the MEF wholesaler's new codes (implemented with the items).
class IPassaggioCodiciMef {
 public:
  virtual ~IPassaggioCodiciMef() = default;
  virtual void PassaggioNuoviCodiciMef() = 0;
};
template <>
struct Servizio<IPassaggioCodiciMef> : Facoltativo {
  static constexpr char nome[] = "IPassaggioCodiciMef";
  // Absent: nothing is migrated.
  static std::unique_ptr<IPassaggioCodiciMef> predefinito(TDM_RK& dm);
};

// Structure check and upgrade of the databases (implemented with the database structure).
class IStrutturaDatabase {
 public:
  virtual ~IStrutturaDatabase() = default;
  // True when upgrade steps ran.
  virtual bool ControlloTracciati(QSqlDatabase connessione, const QString& versione) = 0;
  // Writes the missing default records; false, with the reasons, when the database refused one.
  virtual bool DoRecordPredefiniti(QSqlDatabase connessione, QStringList* errori) = 0;
  // True when the default records were never completed (a first run, or a failed one).
  virtual bool RecordPredefinitiDaCompletare(QSqlDatabase connessione) = 0;
  virtual bool ControlloTracciatiIMPODOC(QSqlDatabase connessione) = 0;
  // After ControlloTracciati: the version could not be read (a damaged file, left untouched and
  // already reported), so the program must not go on with it.
  virtual bool ArchivioIlleggibile() const { return false; }
  // The lines of the structure's own CREATE OR ALTER of a stored procedure, for the repair
  // commands that make it again; empty when the structure has none of that name.
  virtual QStringList ScriptProcedura(const QString& nome) const {
    Q_UNUSED(nome);
    return {};
  }
};
template <>
struct Servizio<IStrutturaDatabase> : Facoltativo {
  static constexpr char nome[] = "IStrutturaDatabase";
  // Absent: no check, no upgrade, no stored script.
  static std::unique_ptr<IStrutturaDatabase> predefinito(TDM_RK& dm);
};

// What DoDialogs hands the choice dialog.
struct RichiestaDialogs {
  int tipo = 0;
  QString capt;
  bool is_modale = true;
  QVariant valore_default, valori_input, lista_input;
  QSqlDatabase connessione;
};

// The windows the data module opens, supplied by the window layer at start-up. Without them
// nothing is shown: the login takes only the credentials given, the choice dialog answers 0, and
// no settings window is offered after a failed connection.
class IFinestreDM {
 public:
  virtual ~IFinestreDM() = default;
  // The login dialog titled `titolo`; true once `verifica` accepted what the user typed.
  virtual bool Login(const QString& titolo,
                     const std::function<bool(const QString& utente, const QString& password)>&
                         verifica) = 0;
  // The choice dialog: modal, the dialog's result with `risultato` set; otherwise shown and 0.
  virtual int Dialogs(const RichiestaDialogs& richiesta, QVariant& risultato) = 0;
  // The connection-settings window, modal.
  virtual void ImpostazioniConnessione(const QString& fileConfigurazione, const QString& sezione,
                                       const QString& fileDefault) = 0;
  // Shows the window of a window-kind code (see OperazioneSuFinestra).
  virtual void OperazioneSuFinestra(int quale, const QVariant& parametri) = 0;
  // The open-file dialog (ScegliFileOrigine); the name given, or empty when none was.
  virtual QString ScegliFileOrigine(const QString& cartella, const QString& file,
                                    const QString& titolo, const QString& estensione,
                                    const QString& descrizione) {
    Q_UNUSED(cartella);
    Q_UNUSED(file);
    Q_UNUSED(titolo);
    Q_UNUSED(estensione);
    Q_UNUSED(descrizione);
    return {};
  }
  // Window positions and grid layouts in the grid-settings folder (TDM_RK's methods of the
  // same names). Without windows nothing is stored and a position reads as not stored.
  virtual void SalvaRipristinaPosizione(QObject* Finestra, const QString& NomeFinestra,
                                        int operazione, int& _top, int& _left, int& _width,
                                        int& _height) {
    Q_UNUSED(Finestra);
    Q_UNUSED(NomeFinestra);
    if (operazione == 3) _top = _left = _width = _height = -1000;
  }
  virtual QString SalvaRipristinaGriglia(QObject* Griglia, const QString& NomeGriglia,
                                         int operazione, const QString& ForzataSeEsiste) {
    Q_UNUSED(Griglia);
    Q_UNUSED(NomeGriglia);
    Q_UNUSED(operazione);
    Q_UNUSED(ForzataSeEsiste);
    return {};
  }
};
template <>
struct Servizio<IFinestreDM> : Facoltativo {
  static constexpr char nome[] = "IFinestreDM";
  // Absent: nothing is shown: the login takes only the credentials given, the choice dialog
  // answers 0, positions read as not stored.
  static std::unique_ptr<IFinestreDM> predefinito(TDM_RK& dm);
};

// The account roles (RuoliConti) are fields of the module, filled by the accounting bridge.
class TDM_RK : public QObject, public RuoliConti {
  Q_OBJECT
 public:
  // Opens one database of CFGDB.txt: (connection, file, read-only, database file, base
  // section, section) -> success. The application's connection routine by default.
  using Connettore = std::function<bool(QSqlDatabase& conn, const QString& fileConfigurazione,
                                        bool soloLettura, const QString& nomeFile,
                                        const QString& sezioneBase, const QString& sezione)>;

  // `cartellaProgramma`/`cartellaUtente` empty: the program's folder and the per-user folder.
  explicit TDM_RK(TDMSkin* skin, const QString& cartellaProgramma = QString(),
                  const QString& cartellaUtente = QString(), QObject* parent = nullptr);
  ~TDM_RK() override;

  // Second start-up step. False when the main database could not be opened or read (the
  // message was shown): the program must end.
  bool AfterCreate();
  // At the menu bar's first activation: accounting and imported-documents databases.
  void AfterCheckRegistrazioni();

  bool DoLogin(const QString& utente, const QString& password);
  void OperazioneSuFinestra(int quale, const QVariant& parametri_init = QVariant());
  // The parameters a window-kind code hands on: some codes replace the caller's with their own.
  static QVariant ParametriFinestra(int quale, const QVariant& parametri_init);
  // The display format that shows a value's decimals, 2 to 5: "#,##0.00" … "#,##0.00000".
  static QString SettaDecimali(const QVariant& valore);
  // A file asked of the user: `tipo` 0 the open dialog (a name that must exist and does not
  // gives empty), 1 the choice dialog's file list of `default_dir` with `force_ext`; the full
  // path, empty when nothing was chosen or for any other `tipo`.
  QString Aprifile(const QString& default_dir, const QString& default_file, const QString& titolo,
                   const QString& force_ext, const QString& force_ext_descr, bool must_exists,
                   int tipo);
  // This workstation's key in USERS: the user name in capitals and the first IP address.
  static QString ChiaveUtenteUSERS();
  // The choice dialog of kind `tipo` (TipoDialogs): input_1 is its list input, input_2 its
  // second input. Modal: 1 confirmed, 2 cancelled, `risultato` set on every close (kind 10
  // leaves it when no file was chosen). Not modal: shown, 0, no answer. 0 without windows.
  int DoDialogs(int tipo, const QString& capt, const QVariant& input_1, const QVariant& input_2,
                const QVariant& valore_default, QVariant& risultato, bool _is_modale);
  int AggiornaTabelleFPA(bool forzaDownload);
  // Window positions: 1 stores top and left, 2 also height and width, 3 reads the four values
  // (-1000 when not stored) and places `Finestra` when given, 4 forgets them.
  void SalvaRipristinaPosizione(QObject* Finestra, const QString& NomeFinestra, int operazione,
                                int& _top, int& _left, int& _width, int& _height);
  // Grid layouts (a grid or a tree list): 0 stores the default ("PREDEFINITA"), 1 deletes it,
  // 2 stores under a name asked ("Nome configurazione"; the name), 3 restores one chosen, 4
  // restores the forced file or the default, 5 deletes the given file, 6 stores under the given
  // name (the name). The layout name, or empty.
  QString SalvaRipristinaGriglia(QObject* Griglia, const QString& NomeGriglia, int operazione,
                                 const QString& ForzataSeEsiste);
  QStringList VariantToStringList(const QVariant& v) const;
  // Before-post rule of the company parameters row: CODDITTA "000", FPA_FORMATO "FPA12" when
  // empty, FPA_PROGR 0 when null.
  static bool QParametriBeforePost(DataSet& QParametri);
  // Before the company parameters are read: the e-invoice code tables, loaded when they are
  // not (downloaded only when no workbook is on disk).
  void QParametriBeforeOpen();

  // --- outside libraries (core/bindings) ------------------------------------------------------
  // The price-list library; the result is the export's, or one of the binding's negative codes.
  QVariant Lancia_DLL_Listini(const QString& nomedll, const QString& quale, const QVariant& par,
                              quint32& _HL);
  QString LeggiValore(const QString& xmltext, const QString& provenienza, const QString& tag_xml,
                      int indice, const QString& default_value);
  void GetValoreCampiFromXML(const QString& tabella, const QString& nomecampo,
                             QStringList& risultati, const QVariant& xmlstring);
  // The accounting bridge. "EstraiSql" passes on an unreadable answer as ErroreXMLToDataSet.
  QVariant Lancia_DLL_Ludrafin(const QString& nomedll, const QString& quale, const QVariant& par,
                               MemTable* MemTableContabilita);
  // Customers' and suppliers' ledger accounts.
  QString SelezionaMastrinoCLIFOR(DataSet& CLIFOR, bool adegua_dataset, bool adegua_anagclifor);
  void DoMastrinoCliFor(QStringList* Messaggi, DataSet& CLIFOR, QString& newcsp,
                        bool adegua_soggetti, bool adegua_tabella);
  QString GetMastrino(const QString& codice_csp, const QString& nomecampo);
  bool GetRecordTUTTECAUSALI(int causale);
  void AlIVA2Ludrafin();
  // The e-invoicing bridge, loaded and unloaded around each call; a text.
  QVariant Lancia_DLL_FE(const QString& nomedll, const QString& quale, const QVariant& parametri);
  // The contacts library; an empty text on success unless the function answers otherwise.
  QVariant Lancia_DLL_GoogleContacts(const QString& nomedll, const QString& quale,
                                     const QVariant& par1, const QVariant& par2,
                                     const QVariant& par3);
  // The quote import and the MEF code migration.
  void ChiudiTabelleXQ5();
  void CreaArticoliSpeciali();
  void PreImportXQ5(const QString& file);
  void CreaDocumentiXQ5();
  void LanciaGenerico(const QString& nome_template, QObject* componente);
  void PassaggioNuoviCodiciMef();

  // --- services of the other subsystems, registered at start-up ----------------------------
  // One per interface (RegistroServizi.h): registering again replaces it, a null one removes it.
  template <class I>
  void registra(std::unique_ptr<I> s) {
    servizi_.registra<I>(std::move(s));
  }
  // The one registered; absent, a required interface throws ErroreDati naming it and an
  // optional one answers with its documented default.
  template <class I>
  I& servizio() {
    return servizi_.servizio<I>(*this);
  }
  // The one registered, null when none was: for callers that act otherwise without it.
  template <class I>
  I* registrato() const {
    return servizi_.registrato<I>();
  }
  IStrutturaDatabase* strutturaDatabase() const { return registrato<IStrutturaDatabase>(); }
  IFinestreDM* finestreDM() const { return registrato<IFinestreDM>(); }
  void setConnettore(Connettore c) { connettore_ = std::move(c); }
  // Where messages go; null: the process's interaction.
  void setInterazione(Interazione* i) { interazione_ = i; }
  Interazione& interazione() const;
  TabelleFPA& tabelleFPA() { return *tabelleFPA_; }
  TDMSkin* skin() const { return skin_; }

  // Opens ConneDocExt when it is closed, as the start does; true when it is open.
  bool ConnettiDocExt();

  // --- external-documents store -----------------------------------------------------------
  bool AdeguaTracciatoTabellaPerDocExt(const QString& nome_tabella);
  void CreaStoredProcedurePerCancellazionePerDocExt(int fase);
  void CreaTriggerDiCancellazionePerDocExt(const QString& tabella);
  bool InserisciDocumentoSuDBCompresso(const QString& _NOME_TABELLA, qint64 _ID_OBJECT,
                                       const QString& nf, const QString& origine = QString(),
                                       const QString& is_copertina = QStringLiteral("N"),
                                       RigaDocExt* riga = nullptr, QString* errore = nullptr);
  // An attachment row held in memory written to the store (IArchivioDocExt::ScriviRigaDocExt).
  bool ScriviRigaDocExt(const DataSet& riga, QString* errore = nullptr);

  // --- print templates and attachments ----------------------------------------------------
  QString ScaricaTemplate(const QString& nome, bool search_before_in_root);
  bool RegistraTemplate(const QString& nome_template, const QString& template_file,
                        bool conferma_sovrascrittura);
  QString CalcolaNomeFileTemporaneo(const QString& nfile, const QString& ext,
                                    const QString& cartella_base);
  bool InserisciDocumentoEsternoSuDB(const QString& component_name, const QString& tabella,
                                     qint64 id, const QString& nf);
  bool EsisteDocumentoCollegato(const QString& _NOME_TABELLA, qint64 _ID_OBJECT);
  bool VisualizzaDocumentoPDF(const DataSet& DOC, const QString& _NOME_TABELLA,
                              qint64 _ID_OBJECT);

  // --- payments and first note (throw ErroreDati) -----------------------------------------
  void GetPN_From_Pagamento(const QString& pagrisc, const QDate& datapagrisc, qint64 id_pagamento,
                            qint64 newscadenzainritenuta, const QString& codiceriba,
                            qint64& id_pn, QString& rifcontabilita, int& tipo);
  int CancellaPagamento(qint64 id_pagamento, qint64 id_scadenza, qint64 newscadenzainritenuta,
                        const QString& pagconriba_pagrisc, DataSet* DatasetLocalScadenze,
                        DataSet* DatasetLocalPagRisc);
  void CalcolaTotaliSuScadenza(qint64 id_scadenza, DataSet* DatasetLocalScadenze);
  void ApriContabilitaSuScrittura(qint64 id);
  void ApriScadenzeAccorpate(qint64 id_accorpamento);
  void ImportaPN(const QDate& dal, const QDate& al, int tipo, const QString& query_specifica,
                 qint64 id_pn);
  // The same with values bound to the selection's :P0, :P1 ...
  void ImportaPN(const QDate& dal, const QDate& al, int tipo, const QString& query_specifica,
                 qint64 id_pn, const QVariantList& valori);

  // --- registration message to the accounting program ---------------------------------------
  // Tells the running accounting program to move its journal to the registration: the number
  // zero-padded to 18 digits and the date dd/mm/yyyy, Windows-1252 bytes and a NUL. A negative
  // number, or no accounting program listening: nothing, and no message. True when delivered.
  static bool InviaMessaggio_KQ(qint64 NReg, const QDate& Data);
  static QByteArray TestoMessaggio_KQ(qint64 NReg, const QDate& Data);

  // --- document services ------------------------------------------------------------------
  bool FuoriPlafond(qint64 cli);
  QString GetStatoOrdine(qint64 id);
  QString GetFlagDisimpegna(const QString& tipodoc);
  void CampoFloatGetText(const QVariant& valore, QString& Text, bool DisplayText);

  // --- small services ---------------------------------------------------------------------
  bool CaricaSettori();
  // The memory copy of SETTORI_OGGETTI; null without the service.
  MemTable* TMemSettori();
  void VisualizzaSchedaArticolo(qint64 progressivo_art, qint64 clona_articolo,
                                bool apri_connessioni);
  void ApriSchedaCliente(qint64 cli);
  void ApriSchedaImpianto(qint64 imp);
  bool EAN13Valido(QString& s, QString& c, const QString& operazione);
  // The caller owns the table; null when the service is missing.
  std::unique_ptr<MemTable> FromXMLContattiToMemTable(const QString& quale, const QString& xml);

  // --- shared documents and item links ----------------------------------------------------
  bool TryLockDocumento(qint64 doc, bool do_lock);
  void CambiaIntestatarioDocumento(int tipo, qint64 old_intestatario, qint64 new_intestatario,
                                   qint64 id_documento, const QString& resa, const QString& cons,
                                   const QString& imba, const QString& pag, const QString& banca,
                                   const QString& banca_interna);
  int ProcessaConnessioniArticolo(qint64 progr_articolo, const QString& listini, int operazione,
                                  bool forza_barcode_se_non_esiste,
                                  const QString& listino_sigla_di_partenza = QString());
  int GetArticoloXMLDaTarvessa(QString& xmlres, const QString& listino,
                               const QString& nome_campo_ricerca,
                               const QString& valore_campo_ricerca,
                               const QString& listino_sigla_di_partenza = QString(),
                               const QString& scheda_sconto = QString());
  IServiziDocumenti* serviziDocumenti() const { return registrato<IServiziDocumenti>(); }
  void setFabbricaDocumenti(FabbricaDocumenti f);

  // --- documents ------------------------------------------------------------------------------
  // A new headless document data module; null until the documents registered their factory.
  std::unique_ptr<IDocumentoDM> CreaDocumentoDM() const;
  // Documents imported from wholesalers; without the window's factory nothing is chosen.
  void setFabbricaImportaDoc(FabbricaImportaDoc f) { fabbricaImportaDoc_ = std::move(f); }
  const FabbricaImportaDoc& fabbricaImportaDoc() const { return fabbricaImportaDoc_; }
  QString GetLicenzeImportaDoc();
  QString SelezionaDocumentiDaImportare(const QString& _codifica_grossista);
  QString CreaDocumentoImportato(const QString& tipo, const QString& causale,
                                 const QString& cliente, int id_grossista);
  QString SetDocumentoImportato(const QString& _grossista, const QDate& _data,
                                const QString& _chiave, qint64 _destinazione);
  // The document services.
  void CalcolaTotaleDocumento(IDocumentoDM& DBDoc);
  void CalcolaRigaPadre(int riga, MemTable& Dett);
  void CaricaCondizioniParticolari(IDocumentoDM& DBDoc);
  // The code of the table's default record, as the document services read it.
  QString CodicePredefTabella(const QString& tabella, const QString& campo_codice);
  bool CancellaScadenzeDocumento(qint64 id_documento, bool valuta_solo_se_cancellabili);
  // The stored document in its window; nothing for an id of 0 or less.
  void VisualizzaDocumento(qint64 id_doc);
  int GetRigaDocumentoprecedenteA(IDocumentoDM& DBDoc, int nriga, int quale);
  int GetRigaDocumentoSuccessivaA(IDocumentoDM& DBDoc, int nriga, int quale);
  qint64 SalvaDocumento(IDocumentoDM& DBDoc);
  // Empties TMemoArticolo, then lets the item pricing fill it.
  void GetArticoloPrezzatoConSchedaSconto(qint64 articolo, const QString& listino,
                                          const QString& codice2, const QString& scheda_sconto);
  // The item priced last, at most one row (the item columns and ID_PROGR_SCHEDA).
  MemTable& TMemoArticolo();

  // --- price policy of the items (registered by the master data) ----------------------------
  qint64 GetSchedaRicarichi(qint64 cliente, qint64 cantiere, const DataSet& Articolo);
  // Throws ErroreDati.
  void RiCalcolaPrezzo(DataSet& DS_Articolo, qint64 cliente, qint64 cantiere, bool usa_scheda,
                       bool solo_ottieni_prezzi, array8prezzi& prezzi, qint64 forzascheda,
                       double prezzo_bloccato, int decimali);
  std::unique_ptr<QueryDataSet> PreparaQueryArticoliSuPexoral(const QString& listino,
                                                              const QString& codice);
  std::unique_ptr<QueryDataSet> PreparaQuerySchedeScontoSuPexoral(
      const QString& listino, const QString& scheda, const DataSet& QArticoloListino);
  // Opens ConneListini when it is closed; true when it is open.
  bool ConnettiListini();
  // Throw ErroreDati.
  int InserisciArticoliDaXML(const QString& xml, bool crea_connessione, QStringList& L,
                             double imponi_costo_netto);
  QString ElaboraElectrocod(const QString& ec, const QString& gm);
  QString GetDescrizioneGruppoMerc(const QString& codicegm);
  void AggiornamentoManualeArticoli(MemTable& T);
  // Throws ErroreDati.
  void RicalcolaCostiPrezziArticolo(qint64 progr, int cosa, int politica, int tipoarr,
                                    int ncifre, bool is_percentuale, double v);
  // Throw ErroreDati.
  void AggiornaArticoliDaDoc(qint64 documento);
  void AggiornaArticoloDaUltimoDoc(qint64 articolo, const QString& arr1, int arr2);
  bool GetUltimoPrezzoCostoArticolo(const QString& tipoflag, qint64 progressivo_documento,
                                    qint64 articolo, qint64 clifor, int listino,
                                    const QDate& data_rif, const QDate& data_rif2, double& pn,
                                    double& cn);
  bool GetInfoConnessioni(DataSet& Conne, qint64 id_conne, const QString& listino,
                          InfoConnessioni& info);
  int AggiornaPrezzoArticoloDaConnessioni(DataSet& Art, DataSet* Conne, qint64 id_conne,
                                          const QString& listino, int scegli_conne, int quando);
  void SincronizzaListino(const QString& listino, const QString& sigla, int quando,
                          int qualedata, const QDate& dataforzata, bool moltiplicatore_a_1,
                          const QString& arro_costi, int arro_costi_ndec, bool ricalcola_prezzi,
                          const QString& arro_prezzi, int arro_prezzi_ndec,
                          int prezzolis_from_metel, const QString& scheda_sconto,
                          qint64 articolo, Avanzamento* PB);

  // --- shared services of the master data ---------------------------------------------------
  QString FromTabellaToXML(DataSet& T, const QString& cosa_draggo, int tipo);
  void FromXMLToTabella(DataSet& T, const QString& xmlstring);
  void InseArticoloPerCodice(qint64 articolo, DataSet& Testa, DataSet& Dett, double Qta,
                             bool ChiediSeDistinta, bool Appendi, bool AutoPost,
                             bool Edita_se_presente);
  // Throws ErroreDati.
  int OperazioneSuPN(int tipo, const DataSet& D1, int operazione, bool valuta_solo_se_cancellabili,
                     qint64 nreg);
  void DBButtonEditKeyDown_Tabelle(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift,
                                   QVariant& valori_campi_prelevati, const QVariant& campi_dest);
  void DBButtonEditButtonClick_Tabelle(QObject* Sender, int AButtonIndex,
                                       QVariant& valori_campi_prelevati,
                                       const QVariant& campi_dest);
  int SelezionaSoggetto(const QVariant& flags, const QString& ragsoc = QString(),
                        const QString& telefono = QString(), const QString& provincia = QString(),
                        const QString& citta = QString(), const QString& cap = QString(),
                        const QString& indirizzo = QString());
  void GetSoggettoFromXMLSoggetti(QVariant& valori, const QString& xml);

  // Memory tables other subsystems fill (their fields and events come with the master data):
  // wholesalers' documents to import and their rows, rows of an accounting registration,
  // attachment rows to store.
  std::unique_ptr<MemTable> TListaDocDM, TDettDocDM, TMemAppoggioRighe, TMemDocSuDB;

  // --- printing documents and the e-invoicing exchange --------------------------------------
  // Printers, preview and designer of the windows; null without windows.
  IDispositiviStampa* dispositiviStampa() const { return registrato<IDispositiviStampa>(); }
  void PreparaStampaDocumento(IDocumentoDM& DBDoc, const OpzioniStampaDocumento& opzioni);
  QString StampaDocumento(IDocumentoDM& DBDoc, const RichiestaStampaDocumento& richiesta);
  void DocumentoToStampaXLS(IDocumentoDM& DBDoc);
  void CreaXMLPA(IDocumentoDM& DBDoc, int tipocodici, QString& xml, QStringList& anomalie,
                 QString& nr_trasmissione, QString& nomefile);
  QString ModificaTemplateDocumento(IDocumentoDM& DBDoc, const QString& file,
                                    QStringList& modelli);
  QString Doc_Inviabile_A_SDI(qint64 progressivo, bool ignora_clausola_3);
  QString Invia_A_SDI_Documento_Singolo(IDocumentoDM& DBDoc);
  // The printers the report knows, each once.
  QStringList Stampanti() const;
  // A grid or tree printed through the preview (kind 1 a grid), and a head and detail dataset
  // printed with a template the user picks (the chooser's modal result).
  bool StampaComponenti(const QAbstractItemModel& C, const QString& NomeTemplate,
                        const QString& Titolo, int tipo);
  int FinestrinaDiStampa(const DataSet* DTesta, const DataSet* DDettaglio,
                         const QString& WinCaption, const QString& NomeTemplate,
                         const QString& NomeTabella, const QString& Tipo);
  // The print settings windows.
  void LanciaStampaDocumenti(const QStringList& documenti);
  void LanciaStampaDocumentoSingolo(IDocumentoDM& DBDoc);

  // --- connections ----------------------------------------------------------------------------
  QSqlDatabase Connessione;               // OVRK.FDB, ARCHIVIO
  QSqlDatabase ConneDocExt;               // DOCEXT.FDB, DOCEXTOV
  QSqlDatabase ConnessioneLudrafin;       // LUDRAFIN.FDB, LUDRAFIN
  QSqlDatabase ConnessioneDocGrossisti;   // IMPORTATI.FDB, DOCUMENTI_IMPORTATI
  QSqlDatabase ConneListini;              // PEXORAL.FDB, LISTINI (on demand)

  // The logged-in user's row of CASTRONE (empty after a first-start login).
  QSqlRecord QUtente;
  bool Logato = false;

  // --- fields set at creation and start -------------------------------------------------------
  QString VERSIONE_ARCHIVI = QStringLiteral("5.64");
  QString FILE_CONFIGURAZIONE;
  QString Cartella_Programma;
  QString Cartella_Temporanea_Locale;
  QString Cartella_Stampa_Old, Cartella_Documenti, Cartella_Doc_Ext, Cartella_Griglie;
  QString FlagAggioCosti, FlagAggioPrezzi;
  int ObsolescenzaPrezzi = 0;
  QString SchedaScontiPredefinita, CampoTotalizzazioni, NoteCommessa, Voce_Menu_Rapportini,
      ScontiCGM, Conversioni, Conversioni2, GrossistiAttivi;
  bool DragCosto = true, Do_RigheRiferimento_Auto = true, ForzaKQ = false;
  QStringList ListaGrossisti, ListaIconeGrossisti, CodificaGrossistiImpoDoc,
      ListaGrossistiLISTINI, ListaGrossistiCODICE2;
  QStringList AssociaDocumenti_1, AssociaDocumenti_2, AssociaDocumenti_3;
  QStringList Preleva_Campi_Cliente;
  bool CreaArticoliAutomatico = true;
  bool GoogleContactsAttivato = false;
  QString RubricaGoogleAttiva;
  QDateTime UltUpdClienti;
  bool AmministrazioneSbloccata = false;
  QVariant RisultatoModale;
  // The local conversion database, when configured (owned by this module).
  TDM_SQLite* _DMSQLite = nullptr;

  // Outside libraries: handles (0 while not loaded) and the tables they fill.
  quint32 HandleApplicazione = 0;  // the application window handed to the libraries; none here
  quint32 _Handle_Listini = 0;
  quint32 _Handle_Ludrafin = 0;
  quint32 Handle_GoogleContacts = 0;
  std::unique_ptr<MemTable> TMemLudrafinTemporanea;
  std::unique_ptr<MemTable> TMemEtichetteGoogle;  // created on the contacts library's first call
  std::unique_ptr<MemTable> TMemContattiGoogle;
  QVariantList v_fiels_gcontacts;  // 84 names
  QVariantList v_values_gcontacts;  // 85 values

 signals:
  // Shown by AfterCreate and AfterCheckRegistrazioni when a database fails (for tests and the
  // menu bar), as the interaction shows it.
  void avviso(const QString& testo);

 private:
  void DMCreate();
  // The teardown, once, from the destructor: the wholesaler lists; when a user had logged in
  // the libraries, their tables and this workstation's USERS row.
  void DataModuleDestroy();
  // DataModuleDestroy's library steps, when a user had logged in.
  void ChiudiLibrerie();
  void avvisa(const QString& testo);
  bool connetti(QSqlDatabase& conn, const QString& nomeFile, const QString& sezioneBase,
                const QString& sezione);
  // The message, then on the next line the engine's words for the last failed connection.
  QString conMotivo(const QString& messaggio) const;
  void creaCartella(const QString& cartella, bool messaggi);

  TDMSkin* skin_;
  QString cartellaUtente_;
  Connettore connettore_;
  QString motivoConnessione_;  // filled by the default connector
  Interazione* interazione_ = nullptr;
  std::unique_ptr<TabelleFPA> tabelleFPA_;
  std::unique_ptr<LibrerieEsterne> librerie_;
  RegistroServizi servizi_;
  FabbricaImportaDoc fabbricaImportaDoc_;
  FabbricaDocumenti fabbricaDocumenti_;
  std::unique_ptr<MemTable> memoArticolo_;
};

// The program's one main data module (set by the program block; null before and after).
TDM_RK* DM_RK();
void ImpostaDM_RK(TDM_RK* dm);

}  // namespace orv
