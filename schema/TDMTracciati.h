#pragma once
// Structure version check and upgrade of the main database (and of the imported-documents
// database): one instance for the program's whole run, on the GUI thread.
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "core/config/Configurazione.h"
#include "schema/Passi.h"
#include "schema/Tracciato.h"

namespace orv {

class Avanzamento;
class Interazione;
struct EsitoIstruzione;

// Structure version this program is built for.
inline constexpr const char* VersioneArchiviCorrente = "5.64";
inline constexpr const char* TitoloProgrammaPrincipale = "Orvilant_RK";
using cfg::FileForzaRistrutturazione;
using cfg::FileRicreaManutenzioni;
inline constexpr const char* FileLogAdeguamento = "LogAdeguamentoArchivi.txt";

class TDMTracciati : public QObject {
  Q_OBJECT
 public:
  explicit TDMTracciati(QObject* parent = nullptr);
  ~TDMTracciati() override;

  // Set by the owner before ControlloTracciati.
  QString VERSIONE_ARCHIVI = VersioneArchiviCorrente;
  QSqlDatabase Connessione;

  // Where the marker files are looked up; empty = the program's folder.
  QString CartellaProgramma;
  // Where the log goes; empty = the Desktop.
  QString CartellaLog;
  // Compared with "Orvilant_RK"; empty = the application's name.
  QString TitoloApplicazione;
  // Where the progress, the questions and the error message go, and the log is shown; null:
  // the process's interaction.
  Interazione* interazione = nullptr;
  // The maintenance rebuild confirmed beforehand (a headless run's switch): nothing is asked.
  bool ConsentiRicreaManutenzioni = false;
  // How long a second copy waits for the upgrade of the first one.
  int AttesaBloccoMs = 10 * 60 * 1000;
  // Backup taken before the maintenance tables are dropped; false (with a message) stops the
  // rebuild. By default gbak writes it beside the database.
  std::function<bool(QString& errore)> CopiaDiSicurezza;
  // Opens the written log; by default through the interaction (a headless one shows nothing).
  std::function<void(const QString& percorso)> ApriLog;

  QStringList StringListErrori;

  // True when the upgrade steps ran. The version row is written only after a run with no
  // failed statement, so a failed run is repeated at the next start. A database whose version
  // cannot be read (a damaged file) is left untouched: false, with the message shown and
  // ArchivioIlleggibile() set. A run asked to end (ArrestoSuSegnale) stops between two steps,
  // without its version and without the error message and log.
  bool ControlloTracciati();
  bool ControlloTracciatiIMPODOC();
  bool ArchivioIlleggibile() const { return archivioIlleggibile_; }
  bool Interrotto() const { return interrotto_; }
  // The reason of the last unreadable version, the engine's words.
  const QString& ErroreLettura() const { return erroreLettura_; }
  // Statements by which the last ControlloTracciati on a current database completed it
  // (AllargaStruttura: added fields, longer texts); a refusal is in StringListErrori.
  int UltimeAllargate() const { return ultimeAllargate_; }
  // Outcome of the last ControlloTracciati that ran the steps.
  bool UltimaEsecuzioneRiuscita() const { return ultimaRiuscita_; }
  QString VersionePrecedente() const { return versionePrecedente_; }
  QString PercorsoLog() const;
  bool RicreaManutenzioni() const { return ricreaManutenzioni_; }

  // Stored version: greatest VER ("0.0" when the table has no row, or cannot be read).
  QString VersioneArchivio();
  // The same, false with the engine's words when the catalogue or the table cannot be read; a
  // database without the table (or its VER column) is at "0.0".
  bool LeggiVersione(QString* versione, QString* errore);
  static bool VersioneAggiornata(const QString& archivio, const QString& programma);

  void setPassi(QList<Passo> passi) { passi_ = std::move(passi); }
  const QList<Passo>& passi() const { return passi_; }

  // Steps (in the order of PassiAdeguamento).
  void CreaStoredProcedureIniziali();
  void Processa_From_ALBEROARTICOLI_TO_DOCAPERTI();
  void Processa_From_DOCD_TO_DOCT();
  void Processa_From_FORZAVOCI_TO_USERS();
  void Processa_DROP_TRIGGERS_MANUT();
  void Processa_DROP_TABLE_MANUT();
  void Processa_Tabelle_Manutenzioni();
  void Processa_From_ALBEROARTICOLI_TO_DOCAPERTI_TRIGGERS();
  void Processa_From_DOCD_TO_DOCT_TRIGGERS();
  void Processa_Tabelle_Manutenzioni_TRIGGERS();
  void CreaUltimiTriggers();
  void CreaStoredProcedureFinali();
  void DoQueryDiAdeguamento();

  // Object routines that other subsystems call as well.
  void AdeguaIndice(const QString& tabella, const QString& campo, const QString& nome_indice);
  void CancellaTriggersPerNomeTabella(const QString& tb);
  // Drops the procedure of exactly this name when it exists.
  void CancellaStoredProcPerNome(const QString& nome);
  void CancellaTabellaPerNome(const QString& tb);
  void CancellaDipendenti(const QStringList& tabelle);

  // Runs each statement on its own; a failure adds "Errore: ", its first line and the
  // engine's message.
  void EseguiIstruzioni(const QList<IstruzioneSQL>& istruzioni);
  bool EseguiIstruzione(const QString& sql, const QString& rigaErrore = QString());
  // Aligns the tables in order; `trigger` are sent right after their table.
  void ApplicaTabelle(const QList<Tabella>& tabelle, const QList<TriggerTabella>& trigger = {});
  // The main connection's database as the client library names it ("path" or "host:path").
  QString nomeDatabaseClient() const;

 private:
  // Failures go to the error list, one line each.
  void registra(const EsitoIstruzione& e);
  void registra(const QList<EsitoIstruzione>& esiti);
  void preparaTracciati();
  bool decidiRicreaManutenzioni();
  void scriviLog();
  void avanza();
  QString titolo() const;
  QString cartellaProgramma() const;
  QString cartellaLog() const;
  Interazione& interazioneAttiva() const;

  QList<Passo> passi_;
  std::unique_ptr<Avanzamento> avanzamento_;
  bool ricreaManutenzioni_ = false;
  bool ultimaRiuscita_ = false;
  bool archivioIlleggibile_ = false;
  bool interrotto_ = false;
  QString erroreLettura_;
  QString versionePrecedente_;
  int ultimeAllargate_ = 0;
  void allargaStrutturaCorrente();
  // Whether the version reads; otherwise says so and keeps the reason.
  bool versioneLeggibile(QString* versione);
  // Tells the administrator that the file is to be checked, with erroreLettura_.
  void segnalaIlleggibile();
  // A version table without its row while other tables hold rows: a damaged archive (a
  // creation writes no row before its version). False, with the reason, in that case.
  bool versioneCoerenteConIDati();
};

}  // namespace orv
