// Brings a main database to the current structure without any window:
//   orv_aggiorna_struttura [--cartella-programma DIR] [--ricrea-manutenzioni] [--solo-struttura]
//                          [--senza-scritture-forzate] <OVRK.FDB>
// The file is created when missing. As the program's start does, the default records follow
// the upgrade (or complete an earlier attempt), unless --solo-struttura. Prints the failed
// statements and refused records; exit code 0 when the database is current, 1 when statements
// failed or records were refused, 2 on bad arguments, no connection or a version that cannot be
// read; a run ended by a signal says so and exits with 128 + the signal.
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>

#include "apps/tools/strumento/Strumento.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/FbClient.h"
#include "schema/StrutturaDatabase.h"
#include "schema/TDMTracciati.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(orv::TitoloProgrammaPrincipale);
  namespace st = orv::strumento;
  st::Strumento strumento(
      QStringLiteral("orv_aggiorna_struttura"),
      QStringLiteral("uso: orv_aggiorna_struttura [opzioni] <percorso OVRK.FDB>"),
      st::TutteLeComuni,
      {{"ricrea-manutenzioni", QString(),
        "allow the maintenance tables to be dropped when DROP_MANUTENZIONI.txt is present (only "
        "after a backup)"},
       {"solo-struttura", QString(), "only the structure, without the program's default records"},
       {"senza-scritture-forzate", QString(),
        "forced writes off, for a throwaway database (tests, benchmarks)"}});
  if (const auto fine = strumento.Leggi(app.arguments().mid(1))) return *fine;
  if (strumento.Posizionali().size() != 1) return strumento.Sbagliato();
  const QString file = strumento.Posizionali().first();

  orv::preparaFirebirdEmbedded(qEnvironmentVariable("FIREBIRD"));
  const orv::ArrestoSuSegnale arresto(QStringLiteral("orv_aggiorna_struttura"));
  const orv::DestinazioneDb destinazione = strumento.Destinazione(file, true);
  const bool mancava = destinazione.embedded && !QFileInfo::exists(destinazione.percorso);
  int esito = 0;
  {
    st::ConnessioneNominata connessione(QStringLiteral("aggiorna_struttura"));
    QSqlDatabase& db = connessione.db();
    const orv::FbEsito e = strumento.Apri(db, file, true);
    if (!e.ok) {
      const bool creato = QFileInfo::exists(destinazione.percorso);
      return st::Rifiuta((mancava && !creato ? QStringLiteral("Impossibile creare il database: ")
                                             : QStringLiteral("Connessione non riuscita: ")) +
                             e.messaggio,
                         st::ArgomentiErrati);
    }
    if (strumento.Impostata(QStringLiteral("senza-scritture-forzate"))) {
      // The flag is written in the header through an attachment of its own.
      db.close();
      const orv::FbEsito f = orv::ImpostaScrittureForzate(
          destinazione.nomeCompleto(), destinazione.utente, destinazione.password, false);
      const orv::FbEsito riaperto = f.ok ? strumento.Apri(db, file) : f;
      if (!riaperto.ok)
        return st::Rifiuta(QStringLiteral("Connessione non riuscita: ") + riaperto.messaggio,
                           st::ArgomentiErrati);
    }
    // The program's own structure service, so the records follow the upgrade as at its start.
    orv::StrutturaDatabase struttura(strumento.CartellaProgramma());
    orv::TDMTracciati& t = struttura.tracciati();
    t.TitoloApplicazione = orv::TitoloProgrammaPrincipale;
    t.ConsentiRicreaManutenzioni = strumento.Impostata(QStringLiteral("ricrea-manutenzioni"));
    const bool eseguito = struttura.ControlloTracciati(db, t.VERSIONE_ARCHIVI);
    for (const QString& r : t.StringListErrori) st::Scrivi(r);
    if (t.Interrotto()) {
      st::Scrivi(QStringLiteral("Adeguamento ") + orv::ArrestoSuSegnale::Descrizione() +
                 QStringLiteral(": sarà ripreso al prossimo avvio"));
      esito = orv::ArrestoSuSegnale::CodiceUscita();
    } else if (t.ArchivioIlleggibile()) {
      st::Scrivi(QStringLiteral("Archivio illeggibile, non modificato: ") + t.ErroreLettura());
      esito = st::ArgomentiErrati;
    } else if (!eseguito) {
      const QString v = t.VersioneArchivio();
      const bool aggiornata = orv::TDMTracciati::VersioneAggiornata(v, t.VERSIONE_ARCHIVI);
      st::Scrivi(QStringLiteral("Struttura ") + v +
                 (aggiornata ? QStringLiteral(": nessun adeguamento necessario")
                             : QStringLiteral(": adeguamento non eseguito")));
      // A current database whose fields could not be completed says so and is not current.
      esito = aggiornata && t.StringListErrori.isEmpty() ? st::Fatto : st::Rifiutato;
    } else if (t.UltimaEsecuzioneRiuscita()) {
      st::Scrivi(QStringLiteral("Struttura adeguata da %1 a %2")
                     .arg(t.VersionePrecedente(), t.VERSIONE_ARCHIVI));
    } else {
      st::Scrivi(QStringLiteral("Adeguamento con errori, log: ") + t.PercorsoLog());
      esito = st::Rifiutato;
    }
    // Neither a run cut short nor an unreadable file gets records.
    if (!strumento.Impostata(QStringLiteral("solo-struttura")) && !t.Interrotto() &&
        !t.ArchivioIlleggibile() && (eseguito || struttura.RecordPredefinitiDaCompletare(db))) {
      QStringList rifiutati;
      if (!struttura.DoRecordPredefiniti(db, &rifiutati)) esito = st::Rifiutato;
      for (const QString& r : rifiutati) st::Scrivi(r);
    }
  }
  return esito;
}
