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

#include "core/datamodule/ServiziDocumenti.h"
#include "core/datamodule/TabelleFPA.h"

namespace orv {

class Interazione;
class MemTable;
class TDMSkin;
class TDM_SQLite;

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
};

class TDM_RK : public QObject {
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

  // Second start-up step. False when the main database could not be opened (the message was
  // shown): the program must end.
  bool AfterCreate();
  // At the menu bar's first activation: accounting and imported-documents databases.
  void AfterCheckRegistrazioni();

  bool DoLogin(const QString& utente, const QString& password);
  void OperazioneSuFinestra(int quale, const QVariant& parametri_init = QVariant());
  int DoDialogs(int tipo, const QString& capt, bool is_modale, QVariant& risultato,
                const QVariant& valore_default, const QVariant& valori_input,
                const QVariant& lista_input);
  int AggiornaTabelleFPA(bool forzaDownload);
  QStringList VariantToStringList(const QVariant& v) const;

  // --- registration by the other subsystems at start-up -----------------------------------
  void setStrutturaDatabase(std::unique_ptr<IStrutturaDatabase> s);
  void setConnettore(Connettore c) { connettore_ = std::move(c); }
  void setFinestre(std::unique_ptr<IFinestreDM> f);
  IFinestreDM* finestreDM() const { return finestreDM_.get(); }
  // Where messages go; null: the process's interaction.
  void setInterazione(Interazione* i) { interazione_ = i; }
  Interazione& interazione() const;
  TabelleFPA& tabelleFPA() { return *tabelleFPA_; }
  TDMSkin* skin() const { return skin_; }
  void setServiziDocumenti(std::unique_ptr<IServiziDocumenti> s);
  void setPrezziArticoli(std::unique_ptr<IPrezziArticoli> p);
  void setFabbricaDocumenti(FabbricaDocumenti f);

  // --- documents ------------------------------------------------------------------------------
  // A new headless document data module; null until the documents registered their factory.
  std::unique_ptr<IDocumentoDM> CreaDocumentoDM() const;
  // The document services. Until they are registered the head is not totalled, a kit parent
  // keeps its price, no special condition applies, stored deadlines count as not deletable
  // and a free row number is taken after the highest one.
  void CalcolaTotaleDocumento(IDocumentoDM& DBDoc);
  void CalcolaRigaPadre(int riga, MemTable& Dett);
  void CaricaCondizioniParticolari(IDocumentoDM& DBDoc);
  bool CancellaScadenzeDocumento(qint64 id_documento, bool valuta_solo_se_cancellabili);
  int GetRigaDocumentoprecedenteA(IDocumentoDM& DBDoc, int nriga, int quale);
  int GetRigaDocumentoSuccessivaA(IDocumentoDM& DBDoc, int nriga, int quale);
  qint64 SalvaDocumento(IDocumentoDM& DBDoc);
  // Empties TMemoArticolo, then lets the item pricing fill it (it stays empty without one).
  void GetArticoloPrezzatoConSchedaSconto(qint64 articolo, const QString& listino,
                                          const QString& codice2, const QString& scheda_sconto);
  // The item priced last, at most one row (the item columns and ID_PROGR_SCHEDA).
  MemTable& TMemoArticolo();
  // A price or cost as shown: thousands separators and 2 decimals, or 3 to 5 when those digits
  // are not zero (2 for values not above 0); without `display` no thousands separators.
  void CampoFloatGetText(const QVariant& valore, QString& testo, bool display) const;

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

 signals:
  // Shown by AfterCreate and AfterCheckRegistrazioni when a database fails (for tests and the
  // menu bar), as the interaction shows it.
  void avviso(const QString& testo);

 private:
  void DMCreate();
  void avvisa(const QString& testo);
  bool connetti(QSqlDatabase& conn, const QString& nomeFile, const QString& sezioneBase,
                const QString& sezione);
  void creaCartella(const QString& cartella, bool messaggi);

  TDMSkin* skin_;
  QString cartellaUtente_;
  Connettore connettore_;
  std::unique_ptr<IFinestreDM> finestreDM_;
  Interazione* interazione_ = nullptr;
  std::unique_ptr<IStrutturaDatabase> struttura_;
  std::unique_ptr<TabelleFPA> tabelleFPA_;
  std::unique_ptr<IServiziDocumenti> serviziDocumenti_;
  std::unique_ptr<IPrezziArticoli> prezziArticoli_;
  FabbricaDocumenti fabbricaDocumenti_;
  std::unique_ptr<MemTable> memoArticolo_;
};

// The program's one main data module (set by the program block; null before and after).
TDM_RK* DM_RK();
void ImpostaDM_RK(TDM_RK* dm);

}  // namespace orv
