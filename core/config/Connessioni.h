#pragma once
// Opening the Firebird databases of the main program from their CFGDB.txt sections, and the
// backup through gbak that both the settings window and the structure upgrade use.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/ConnessioneFb.h"

namespace orv {

// What ConnettiDatabase needs from outside: injectable so that tests neither write beside the
// test program nor block on a modal window.
struct AmbienteConnessione {
  // Folder of the program: Archivio/ and the Firebird setup programs. Empty: the real one.
  QString cartellaProgramma;
  // Shows the connection-settings window modally. Empty: no window to offer (the window layer
  // supplies it).
  std::function<void(const QString& fileConfigurazione, const QString& sezione,
                     const QString& fileDefault)>
      mostraImpostazioni;
  // Shows a message and answers 100 + the index of the pressed button. Empty: the process's
  // interaction.
  std::function<int(const QString& testo, int tipo, const QString& pulsanti)> messaggio;
  // Told after every attempt, with its number within the call and how it ended.
  std::function<void(int tentativo, const FbEsito& esito)> dopoTentativo;
  // When given: the engine's own words for the last failed attempt (emptied on success).
  QString* motivo = nullptr;
};

inline constexpr int TentativiPerChiamata = 3;
inline constexpr char SetupFirebird64[] = "Firebird_x64.exe";
inline constexpr char SetupFirebird32[] = "Firebird_Win32.exe";
inline constexpr char CartellaArchivio[] = "Archivio";

// Parameters of one section with the Generale defaults written and applied, as ConnettiDatabase
// loads them: the file is read once, and written once when a default or the new section's
// Database was added. `sezioneNuova` tells whether the section had no line.
ParametriDb CaricaParametriConnessione(const QString& fileConfigurazione,
                                       const QString& fileDefault, const QString& sezioneBase,
                                       const QString& sezione, const AmbienteConnessione& ambiente,
                                       bool* sezioneNuova = nullptr);

// Opens `connessione` (a QIBASE connection) on the database of `sezione`, creating a missing
// file, offering to install a server when a setup program sits beside the program, and as a
// last resort showing the settings window. True when the connection is open at the end; never
// throws. `soloLettura` is accepted for the callers' sake: QIBASE has no read-only transactions.
bool ConnettiDatabase(QSqlDatabase& connessione, const QString& fileConfigurazione,
                      bool soloLettura, const QString& fileDefault, const QString& sezioneBase,
                      const QString& sezione, const AmbienteConnessione& ambiente = {});

// The first IPv4 address of this computer other than loopback; "" when it has none.
QString PrimoIndirizzoIp();

// --- backup ---------------------------------------------------------------------------------

// The database path without its extension, "-", yyyyMMddhhmmss and ".gbak"; with `cartella`
// the file goes there instead of beside the database.
QString NomeFileBackup(const QString& database, const QDateTime& quando,
                       const QString& cartella = QString());

struct EsitoBackup {
  bool ok = false;
  QString file;     // the backup written (on the server's file system for a server)
  QString errore;   // gbak's own words, for the administrator
};

// Backs the database up with gbak: a local file directly, a server's through its service manager
// so that the server writes the file. The password reaches gbak through its environment, never
// its command line.
EsitoBackup BackupDatabase(const DestinazioneDb& destinazione,
                           const QString& cartella = QString(),
                           const QDateTime& quando = QDateTime::currentDateTime());
EsitoBackup BackupDatabase(const QSqlDatabase& connessione, const QString& cartella = QString(),
                           const QDateTime& quando = QDateTime::currentDateTime());

}  // namespace orv
