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

// Outcome of a menu action: what to show, and whether it worked.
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

 signals:
  // The connection was closed and opened again (restore): the journal must be reloaded.
  void ConnessioneRiaperta();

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
  bool backupIlleggibile_ = false;
  QString erroreAggiornamento_;
};

}  // namespace orv::contabilita
