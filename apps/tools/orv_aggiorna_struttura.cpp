// Brings a main database to the current structure without any window:
//   orv_aggiorna_struttura [--cartella-programma DIR] [--ricrea-manutenzioni] [--solo-struttura]
//                          [--senza-scritture-forzate] <OVRK.FDB>
// The file is created when missing. As the program's start does, the default records follow
// the upgrade (or complete an earlier attempt), unless --solo-struttura. Prints the failed
// statements and refused records; exit code 0 when the database is current, 1 when statements
// failed or records were refused, 2 on bad arguments, no connection or a version that cannot be
// read; a run ended by a signal says so and exits with 128 + the signal.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextStream>

#include "platform/ArrestoSuSegnale.h"
#include "platform/ConnessioneFb.h"
#include "platform/FbClient.h"
#include "platform/IstruzioniFb.h"
#include "schema/StrutturaDatabase.h"
#include "schema/TDMTracciati.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(orv::TitoloProgrammaPrincipale);
  QTextStream out(stdout), err(stderr);

  QCommandLineParser p;
  p.addHelpOption();
  p.addPositionalArgument("database", "path of the main database file");
  QCommandLineOption cartella("cartella-programma", "folder of the marker files", "DIR");
  QCommandLineOption ricrea("ricrea-manutenzioni",
                            "allow the maintenance tables to be dropped when DROP_MANUTENZIONI.txt "
                            "is present (only after a backup)");
  QCommandLineOption utente("utente", "database user", "NOME", "SYSDBA");
  QCommandLineOption password("password", "database password (default: ISC_PASSWORD or masterkey)",
                              "PWD", qEnvironmentVariable("ISC_PASSWORD", "masterkey"));
  QCommandLineOption soloStruttura("solo-struttura",
                                   "only the structure, without the program's default records");
  QCommandLineOption asincrono("senza-scritture-forzate",
                               "forced writes off, for a throwaway database (tests, benchmarks)");
  p.addOptions({cartella, ricrea, soloStruttura, asincrono, utente, password});
  p.process(app);
  if (p.positionalArguments().size() != 1) {
    err << "uso: orv_aggiorna_struttura [opzioni] <percorso OVRK.FDB>\n";
    return 2;
  }
  const QString percorso = QFileInfo(p.positionalArguments().first()).absoluteFilePath();

  orv::preparaFirebirdEmbedded(qEnvironmentVariable("FIREBIRD"));
  const orv::ArrestoSuSegnale arresto(QStringLiteral("orv_aggiorna_struttura"));
  orv::DestinazioneDb destinazione;
  destinazione.percorso = percorso;
  destinazione.utente = p.value(utente);
  destinazione.password = p.value(password);
  destinazione.creaDatabase = true;
  const bool mancava = !QFileInfo::exists(percorso);
  int esito = 0;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "aggiorna_struttura");
    const orv::FbEsito e = orv::ApriConnessione(db, destinazione);
    if (!e.ok) {
      err << (mancava && !QFileInfo::exists(percorso) ? "Impossibile creare il database: "
                                                      : "Connessione non riuscita: ")
          << e.messaggio << "\n";
      db = QSqlDatabase();
      QSqlDatabase::removeDatabase("aggiorna_struttura");
      return 2;
    }
    if (p.isSet(asincrono)) {
      // The flag is written in the header through an attachment of its own.
      db.close();
      const orv::FbEsito f = orv::ImpostaScrittureForzate(percorso, destinazione.utente,
                                                          destinazione.password, false);
      if (!f.ok || !db.open()) {
        err << "Connessione non riuscita: "
            << (f.ok ? orv::TestoErrore(db.lastError()) : f.messaggio) << "\n";
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("aggiorna_struttura");
        return 2;
      }
    }
    // The program's own structure service, so the records follow the upgrade as at its start.
    orv::StrutturaDatabase struttura(p.value(cartella));
    orv::TDMTracciati& t = struttura.tracciati();
    t.TitoloApplicazione = orv::TitoloProgrammaPrincipale;
    t.ConsentiRicreaManutenzioni = p.isSet(ricrea);
    const bool eseguito = struttura.ControlloTracciati(db, t.VERSIONE_ARCHIVI);
    for (const QString& r : t.StringListErrori) out << r << "\n";
    if (t.Interrotto()) {
      out << "Adeguamento " << orv::ArrestoSuSegnale::Descrizione()
          << ": sarà ripreso al prossimo avvio\n";
      esito = orv::ArrestoSuSegnale::CodiceUscita();
    } else if (t.ArchivioIlleggibile()) {
      out << "Archivio illeggibile, non modificato: " << t.ErroreLettura() << "\n";
      esito = 2;
    } else if (!eseguito) {
      const QString v = t.VersioneArchivio();
      const bool aggiornata = orv::TDMTracciati::VersioneAggiornata(v, t.VERSIONE_ARCHIVI);
      out << "Struttura " << v
          << (aggiornata ? ": nessun adeguamento necessario\n" : ": adeguamento non eseguito\n");
      // A current database whose fields could not be completed says so and is not current.
      esito = aggiornata && t.StringListErrori.isEmpty() ? 0 : 1;
    } else if (t.UltimaEsecuzioneRiuscita()) {
      out << "Struttura adeguata da " << t.VersionePrecedente() << " a " << t.VERSIONE_ARCHIVI << "\n";
    } else {
      out << "Adeguamento con errori, log: " << t.PercorsoLog() << "\n";
      esito = 1;
    }
    // Neither a run cut short nor an unreadable file gets records.
    if (!p.isSet(soloStruttura) && !t.Interrotto() && !t.ArchivioIlleggibile() &&
        (eseguito || struttura.RecordPredefinitiDaCompletare(db))) {
      QStringList rifiutati;
      if (!struttura.DoRecordPredefiniti(db, &rifiutati)) esito = 1;
      for (const QString& r : rifiutati) out << r << "\n";
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("aggiorna_struttura");
  return esito;
}
