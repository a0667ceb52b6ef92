#pragma once
// The accounting program's data module: the one connection to LUDRAFIN.FDB and the services
// every window uses (settings, upgrade, registration numbers, account totals, backup).
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "accounting/core/ConnessioneLudrafin.h"
#include "accounting/core/ImpostazioniIni.h"
#include "accounting/core/Periodo.h"

namespace orv {
class DataSet;
class DataSetInCache;
class QueryDataSet;
}  // namespace orv

namespace orv::contabilita {

// Start-up cannot go on (no database to open).
class ErroreAvvio : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Valuta {
  QString DAVALUTA, AVALUTA;
  double CAMBIOM = 1, CAMBIOD = 1;
  int PRECISIONE = 2;
};

struct TotaliConto {
  double dare = 0;
  double avere = 0;
};
// Totals of the last TOTALIZZA by full account code (PDC.CSP).
using TotaliConti = QHash<QString, TotaliConto>;

// An account of the chart as EstraiContoSottoConto reads it.
struct ContoEstratto {
  QString Conto, SottoConto, Partitario, RagSoc, PIVA, CF;
};

class StatoRegistrazione;
class ScriptCausali;

// Why the rows' registrations (by NREG and DATA) do not balance at the cent; empty when each
// of them does.
QString SbilancioRegistrazioni(const DataSet& righe);

// Outcome of a menu action: what to show, and whether it worked.
// A VAT book as the menus list it.
struct LibroIva {
  int id = 0;
  QString descrizione;
};

struct EsitoAzione {
  bool ok = false;
  QString messaggio;  // empty: nothing to show (the user said no)
};

class TDM : public QObject {
  Q_OBJECT
 public:
  // `cartellaProgramma` empty: the folder of the running program.
  explicit TDM(const QString& cartellaProgramma = QString(), QObject* parent = nullptr);
  // Saves the settings when still connected, then closes the connection.
  ~TDM() override;

  QSqlDatabase Conn() const;
  bool Connesso() const;
  // Whether the database is a server's: its backups are files of the server's file system.
  bool SuServer() const { return !DestinazioneDa(parametri_).embedded; }
  const QString& cartellaProgramma() const { return cartella_; }
  QString FileConfigurazione() const;
  const ParametriDb& Parametri() const { return parametri_; }

  QDate DaData, AData;
  const QList<Valuta>& Valute() const { return valute_; }

  bool ConnettiDB(const QString& file_conf);
  // Connect, bring the structure up to date, load the settings; throws ErroreAvvio when the
  // database cannot be opened and ErroreDatabase when the base structure or the upgrade's first
  // phases fail. A later step that failed is told through the process's interaction and kept
  // in ErroreAggiornamento(); the program goes on with the structure reached.
  void AfterCreate();
  void Restructure();
  // Why the last upgrade did not reach the current version; empty when it did.
  const QString& ErroreAggiornamento() const { return erroreAggiornamento_; }

  // Settings (one INI text in row 1 of table INI).
  void LoadIniFile();
  void SaveIniFile();
  QString ReadStringIniFile(const QString& sezione, const QString& chiave,
                            const QString& predefinito) const;
  void WriteStringIniFile(const QString& sezione, const QString& chiave, const QString& valore);
  ImpostazioniIni& IniFile() { return ini_; }

  // Statements written by the program itself; values from users go as parameters.
  void ExecSql(const QString& sql, const QVariantList& valori = {});
  QSqlQuery OpenSql(const QString& sql, const QVariantList& valori = {});

  // Number for a new registration of the year (GETULTIMAREG); -1 for a year not of 4 digits.
  qint64 GetUltimaReg(int anno);

  // TOTALIZZA over the range, then `leggi` on the same transaction, so the figures read are
  // the ones this call computed even when another desk totals another range meanwhile.
  // Inside a transaction the caller already opened, both run in that one.
  void TotalizzaELeggi(int tipo, const QString& daData, const QString& aData,
                       const std::function<void(const QSqlDatabase&)>& leggi);
  TotaliConti _Totalizza(int Tipo, const QDate& _DaData, const QDate& _AData);
  // The main window's year and months as typed (EAnno, EM1, EM2).
  TotaliConti Totalizza(const QString& EAnno, const QString& EM1, const QString& EM2);
  TotaliConti Totalizza1(int Anno, const QString& EAnno, const QString& EM1, const QString& EM2);

  // Backup and restore through gbak (platform/Gbak.h). A failure leaves its reason in
  // UltimoMotivo(). The restore goes to a new file beside the database first and replaces the
  // database only with a complete one.
  QString NomeFileBackup(const QDateTime& quando) const;
  bool Backup();
  bool Restore(const QString& NameDataBase);
  const QString& UltimoMotivo() const { return motivo_; }
  // Whether the last failed restore found the backup unreadable.
  bool BackupIlleggibile() const { return backupIlleggibile_; }
  // The newest recorded backup that can still be read; empty when none.
  QString UltimoBackup() const;
  const QString& UltimoFileBackup() const { return ultimoFileBackup_; }
  // "Salvataggio archivi" and "Ripristino archivi"; `conferma` gets the question to ask. A
  // failure's message carries its reason on the lines after the caption.
  EsitoAzione SalvataggioArchivi();
  EsitoAzione RipristinoArchivi(const std::function<bool(const QString&)>& conferma);
  // The restore from a given file, without asking, and its message.
  EsitoAzione RipristinoDa(const QString& file);
  // The gbak program (found on the PATH unless set).
  QString Gbak;

  // ---- Journal services (TDMRegistrazioni.cpp, TDMProtocolla.cpp) ----
  // The main window's year and months as typed; headless tools set them from their switches.
  PeriodoScelto Periodo;

  // The journal query of the main window (rows of DaData..AData) and the cached registration:
  // its rows (TUnaReg) and VAT lines (LocFatt), written only by CopiaDaLocale.
  QueryDataSet& TRegistrazioni();
  DataSetInCache& TUnaReg();
  DataSetInCache& LocFatt();
  // Re-runs the journal query on the period; false with the engine's words when it fails.
  bool ApriGiornale(const QDate& da, const QDate& a, QString* errore = nullptr);
  // The VAT books in the table's order; throws ErroreDatabase.
  QList<LibroIva> LibriIva() const;
  // The MASTER_ID of the last row of registration NReg of that date; invalid when none. Throws
  // ErroreDatabase.
  QVariant IdRegistrazione(qint64 NReg, const QDate& data) const;

  // NReg 0: an empty set for a new registration. The VAT lines of the registration's year
  // come along when the registration exists.
  void CopiaALocale(qint64 NReg, const QDate& DataReg);
  // Stores both caches and the simplified-accounting line in one transaction. Refused: false
  // with the database's words, nothing stored and both caches kept as they were.
  bool CopiaDaLocale(qint64 NReg = 0, const QDate& DataReg = {}, QString* errore = nullptr);
  // The simplified-accounting VAT line of the rows, on the connection's open transaction.
  void CompletaContabilitaSemplificata(DataSet& righe);

  // Row checks and numbering (bound to TUnaReg and LocFatt); false refuses the post.
  bool TUnaRegBeforePost(DataSet& riga);
  bool LocFattBeforePost(DataSet& riga);
  bool LocFattBeforeDelete(DataSet& riga);
  // What a change of CODIVA, IMPONIBILE or IVA_PERC of the VAT line being edited brings.
  void LocFattCODIVAChange();
  void LocFattIMPONIBILEChange();
  // Sets a field of the VAT line being edited and runs its change handler.
  bool ImpostaCampoLocFatt(const QString& campo, const QVariant& valore);

  // 0 admitted; 1 VAT register printed after d; 2 journal printed after d; 3 protocols after d.
  int RegIsPossible(const QDate& d, int Causale);
  int GetLibroIva(int Causale);
  QString GetTipoLibro(int Causale);
  int GetSegno(int Causale);
  QString GetSemplificata(int Causale);
  QString GetReverse(int Causale);
  QString GetDescrCausale(int Causale);
  bool GetIVASospesa(int Causale);
  bool GetIVASospesaStorno(int Causale);
  bool GetWizard(int Causale);
  bool HasFattRef(qint64 MasterId);
  bool HasRegRef(qint64 NReg, const QDate& Data);

  // Conversion through Valute rounded by Arrotonda; a missing pair tells "Tasso di conversione
  // non trovato." and gives nothing, so the caller stops.
  std::optional<double> InValuta(const QString& DaValuta, const QString& AValuta, double Number,
                                 const QString& Arrot, double Prec);
  QString InValutaP(const QString& DaValuta, const QString& AValuta, double Number,
                    const QString& Arrot, double Prec);
  static bool IfEuro(const QDate& DataEuro, const QDate& DataDoc) { return DataDoc >= DataEuro; }
  double ImportoSplitPay(qint64 NReg, const QDate& DataReg);
  double ImportoSplitPayLocale();
  void ClonaFatt(qint64 NReg, int AnnoReg);
  bool EstraiContoSottoConto(const QString& _ContoSottoConto, ContoEstratto* conto);
  bool IsPartitario(const QString& CSP);
  bool IsContoEconomico(const QString& CSP);
  QString QueryProssimoCodice(const QString& Campo, const QString& Tabella, const QString& Filtro);

  // Renumbers the protocols of the year of Periodo, in one transaction, after the user's
  // consent; false when refused or failed (the database's words told).
  bool Protocolla(bool SoloIvaReg);

  // The causals' scripts (TDMScript.cpp). False vetoes the store.
  ScriptCausali& Script();
  bool CompletaRegistrazione(qint64 NReg, const QDate& DataReg, int Causale);
  bool AfterCompletaRegistrazione(qint64 NReg, const QDate& DataReg, int Causale);
  // The order the entry windows keep once the user confirmed: the script's completion, the
  // store, the script's afterwards. False when the script vetoed or the store was refused.
  bool ConfermaRegistrazione(qint64 NReg, const QDate& DataReg, int Causale,
                             QString* errore = nullptr);
  // The registration message to the window of class ObjectName (blank: TFLudrafin).
  void InviaMessaggio(qint64 NReg, const QDate& Data, const QString& ObjectName,
                      const QString& Title);

 signals:
  // The connection was closed and opened again (restore): the journal must be reloaded.
  void ConnessioneRiaperta();
  // Journal rows changed outside the main window (protocols, scripts): reload the journal.
  void RegistrazioniCambiate();

 private:
  bool eseguiGbak(const QStringList& argomenti);
  // Other attachments to the database; nullopt when they cannot be counted.
  std::optional<int> altreConnessioni();
  bool riapri();
  bool ripristinaSuServer(const QString& backup, const QString& database, const QString& nuovo);

  QString cartella_;
  QString nomeConnessione_;
  ParametriDb parametri_;
  ImpostazioniIni ini_;
  QList<Valuta> valute_;
  QString ultimoFileBackup_;
  QString motivo_;
  QString motivoConnessione_;  // the engine's words for the last failed ConnettiDB
  bool backupIlleggibile_ = false;
  QString erroreAggiornamento_;
  StatoRegistrazione& stato();
  // Ends the journal checks' read transaction: before the connection is closed or reopened.
  void ChiudiLetture();
  // The journal's datasets and script engine, made on first use; freed before the connection.
  std::shared_ptr<StatoRegistrazione> stato_;
  std::shared_ptr<ScriptCausali> script_;

 public:
  // Frees the journal's datasets and script engine before the connection goes.
  void RilasciaGiornale();
};

}  // namespace orv::contabilita
