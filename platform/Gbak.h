#pragma once
// The one way the suite runs gbak, for backups and restores alike: no terminal input (a cut
// backup makes gbak ask for the next volume, and it would wait for ever), its output read as it
// comes, a limit on silence, the credentials through its environment and never its command line.
// A restore counts as done only when its verbose output reaches its last step: through a
// server's service manager gbak ends with 0 on a cut backup, the database half restored.
#include <QString>
#include <QStringList>

namespace orv {

struct RichiestaGbak {
  // The operation and its files: {"-b", database, file} or {"-c", file, database}.
  QStringList argomenti;
  QString utente;
  QString password;
  // "host" or "host/port": the server's service manager does the work on its own files;
  // empty: the local engine.
  QString server;
  // gbak reports progress at least every this many records: a longer silence means it hangs.
  int silenzioMassimoMs = 5 * 60 * 1000;
  // Empty: gbak found on the PATH, else /usr/bin/gbak.
  QString programma;
};

struct EsitoGbak {
  enum class Motivo {
    Nessuno,
    ProgrammaAssente,
    FileIncompleto,  // the backup ends before its end: gbak asked for another volume
    Scaduto,         // silent for longer than allowed
    Interrotto,      // the program was asked to end (ArrestoSuSegnale)
    Errore,          // gbak ended with an error of its own
  };
  bool ok = false;
  Motivo motivo = Motivo::Nessuno;
  // A signal came while a server's service worked: gbak was waited for to the end (the service
  // goes on without it), and `ok` says how the work ended.
  bool segnaleDurante = false;
  // What gbak said, its last lines; the reason for the administrator.
  QString uscita;
  // Italian, for the user, gbak's own words included when there are any.
  QString errore;
};

EsitoGbak EseguiGbak(const RichiestaGbak& richiesta);

}  // namespace orv
