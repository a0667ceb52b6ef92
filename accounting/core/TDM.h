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
  // Connect, load the settings, upgrade; throws ErroreAvvio when the database cannot be opened
  // and ErroreDatabase when the upgrade fails before its transaction.
  void AfterCreate();
  void Restructure();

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

  // Backup and restore through gbak.
  QString NomeFileBackup(const QDateTime& quando) const;
  bool Backup();
  bool Restore(const QString& NameDataBase);
  // The newest recorded backup that can still be read; empty when none.
  QString UltimoBackup() const;
  const QString& UltimoFileBackup() const { return ultimoFileBackup_; }
  // "Salvataggio archivi" and "Ripristino archivi"; `conferma` gets the question to ask.
  EsitoAzione SalvataggioArchivi();
  EsitoAzione RipristinoArchivi(const std::function<bool(const QString&)>& conferma);
  // The gbak program (found on the PATH unless set).
  QString Gbak;

 signals:
  // The connection was closed and opened again (restore): the journal must be reloaded.
  void ConnessioneRiaperta();

 private:
  bool eseguiGbak(const QStringList& argomenti, QString* errore) const;
  int altreConnessioni() const;
  bool riapri();

  QString cartella_;
  QString nomeConnessione_;
  ParametriDb parametri_;
  ImpostazioniIni ini_;
  QList<Valuta> valute_;
  QString ultimoFileBackup_;
};

}  // namespace orv::contabilita
