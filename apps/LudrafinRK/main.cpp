// Entry point of the accounting program. The switches create, upgrade, back up and restore the
// accounting database without a window; without them the start-up check and connection run.
#include <QApplication>
#include <QGuiApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/Restructure.h"
#include "accounting/books/assets/Cespiti.h"
#include "accounting/books/entry/RegistraDaRiga.h"
#include "accounting/books/print/StampeNominate.h"
#include "accounting/books/tax/DatiFattura.h"
#include "accounting/books/tax/LiquidazioneTrimestrale.h"
#include "accounting/books/vat/Bollati.h"
#include "accounting/books/vat/LiquidazioneIva.h"
#include "accounting/books/yearend/Chiusure.h"
#include "accounting/core/ScriptCausali.h"
#include "accounting/core/StrutturaLudrafin.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/InterazioneContabile.h"
#include "accounting/ui/TFConfigDB.h"
#include "accounting/ui/TFLudrafin.h"
#include "accounting/ui/TFStatus.h"
#include "core/ui/InterazioneFinestre.h"
#include "core/config/Configurazione.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/BloccoVersione.h"
#include "platform/FbClient.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/TraduzioniQt.h"
#include "platform/SorveglianzaConnessione.h"

ORV_BLOCCO_VERSIONE("Contabilita Orvilant", "LudrafinRK", "LudrafinRK");

namespace {

void scrivi(const QString& testo) { std::fprintf(stderr, "%s\n", testo.toLocal8Bit().constData()); }

// The folder's CFGDB.txt, with an embedded Ludrafin section when it has none; the database is
// created when missing, on the server too (its base objects are completed at every start
// anyway).
bool preparaCartella(const QString& cartella) {
  if (!orv::assicuraCartella(cartella)) {
    scrivi("Impossibile creare la cartella " + cartella);
    return false;
  }
  const QString file = orv::trovaFile(cartella, orv::cfg::FileConfigurazione);
  orv::IniFile ini(file);
  ini.carica();
  if (ini.valore(orv::contabilita::SezioneLudrafin, orv::cfg::Database, QString()).isEmpty()) {
    if (!ini.valore(orv::cfg::Generale, orv::cfg::Protocol).has_value())
      ini.impostaValore(orv::cfg::Generale, orv::cfg::Protocol, "Local");
    ini.impostaValore(orv::contabilita::SezioneLudrafin, orv::cfg::Database,
                      QDir(cartella).filePath(orv::contabilita::NomeDatabaseLudrafin));
    if (!ini.salva()) {
      scrivi("Impossibile scrivere " + file);
      return false;
    }
  }
  orv::ParametriDb p;
  orv::contabilita::LeggiParametriLudrafin(file, &p);
  const orv::contabilita::ConfigDB c(cartella, file);
  orv::DestinazioneDb d = orv::DestinazioneDa(p);
  d.utente = c.Utente;
  d.password = c.Password;
  // On a server the file is looked for by the server, through one attach: a refused login or an
  // unreachable server is told at once, never tried again.
  bool manca = !QFileInfo::exists(d.percorso);
  if (!d.embedded) {
    const orv::FbEsito prova = orv::FbClient::provaConnessione(d.nomeCompleto(), d.utente,
                                                               d.password, d.attesaConnessioneS);
    manca = prova.tipo == orv::FbEsito::Tipo::FileAssente;
    if (!prova.ok && !manca) {
      orv::InterazioneAttiva().Avviso(QStringLiteral("Impossibile aprire il database LUDRAFIN.\r") +
                                      prova.messaggio);
      return false;
    }
  }
  if (manca) {
    QString errore;
    if (!orv::contabilita::StrutturaLudrafin::CreaDatabase(d, &errore)) {
      scrivi("Impossibile creare il database " + d.percorso + ": " + errore);
      return false;
    }
  }
  return true;
}

// The data module's start-up step; a failure is told through the process's interaction (a
// message box on screen, the error stream without one).
bool avvia(orv::contabilita::TDM& dm) {
  try {
    dm.AfterCreate();
  } catch (const std::exception& e) {
    orv::InterazioneAttiva().Avviso(QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

// A run that a signal cut short ends with its own code, after its message.
int esito(int codice) { return orv::ArrestoSuSegnale::CodiceFine(codice); }

int senzaFinestra(const QCommandLineParser& riga) {
  const QString cartella = QDir(riga.value("crea-aggiorna").isEmpty() ? riga.value("cartella")
                                                                       : riga.value("crea-aggiorna"))
                               .absolutePath();
  if (riga.isSet("crea-aggiorna") && !preparaCartella(cartella)) return esito(1);
  orv::contabilita::TDM dm(cartella);
  if (!avvia(dm)) return esito(1);
  if (riga.isSet("crea-aggiorna")) {
    int versione = 0;
    try {
      versione = orv::contabilita::ValoreContabile(dm.Conn(), "SELECT VERSIONE FROM VERSIONE").toInt();
    } catch (const orv::contabilita::ErroreDatabase& e) {
      scrivi(e.testo());
      return esito(1);
    }
    scrivi(QStringLiteral("Database aggiornato alla versione %1.").arg(versione));
    return esito(versione >= orv::contabilita::VersioneStrutturaLudrafin &&
                         dm.ErroreAggiornamento().isEmpty()
                     ? 0
                     : 1);
  }
  if (riga.isSet("backup")) {
    const orv::contabilita::EsitoAzione e = dm.SalvataggioArchivi();
    scrivi(e.messaggio + (e.ok ? " " + dm.UltimoFileBackup() : QString()));
    return esito(e.ok ? 0 : 1);
  }
  // The switch itself is the user's confirmation.
  const QString file = riga.value("ripristina");
  // A server's backup is a path of the server's, which only gbak through the server can read:
  // the restore itself tells when it is not there.
  if (!dm.SuServer() && !QFileInfo(file).isFile()) {
    scrivi("Impossibile ripristinare il database. BACKUP non esistente.");
    return 1;
  }
  const orv::contabilita::EsitoAzione e =
      dm.RipristinoDa(dm.SuServer() ? file : QFileInfo(file).absoluteFilePath());
  scrivi(orv::RigheDaMostrare(e.messaggio));
  return esito(e.ok ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  // Scripts and named prints run without a window, display or not, with their own arguments.
  const bool registrazioni = argc > 1 && (qstrcmp(argv[1], "--registra") == 0 ||
                                          qstrcmp(argv[1], "--azzera") == 0 ||
                                          qstrcmp(argv[1], "--cancella") == 0);
  const bool libri = argc > 1 && (qstrcmp(argv[1], "--liquidazione-iva") == 0 ||
                                  qstrcmp(argv[1], "--cancella-bollato") == 0 ||
                                  qstrcmp(argv[1], "--lipe") == 0 || qstrcmp(argv[1], "--dati-fattura") == 0);
  const bool annuali = argc > 1 && (qstrcmp(argv[1], "--chiusura") == 0 || qstrcmp(argv[1], "--cespiti") == 0);
  if (argc > 1 && (qstrcmp(argv[1], "--esegui-script") == 0 || qstrcmp(argv[1], "--stampa") == 0 ||
                   registrazioni || libri || annuali)) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName("LudrafinRK");
    const QStringList argomenti = QCoreApplication::arguments();
    orv::preparaFirebirdEmbedded();
    if (argomenti[1] == "--liquidazione-iva")
      return orv::contabilita::EseguiLiquidazioneDaRiga(argomenti.mid(2));
    if (argomenti[1] == "--lipe") return orv::contabilita::EseguiLipeDaRiga(argomenti.mid(2));
    if (argomenti[1] == "--dati-fattura") return orv::contabilita::EseguiDatiFatturaDaRiga(argomenti.mid(2));
    if (argomenti[1] == "--cancella-bollato")
      return orv::contabilita::EseguiCancellaBollatoDaRiga(argomenti.mid(2));
    if (argomenti[1] == "--chiusura") return orv::contabilita::EseguiChiusuraDaRiga(argomenti.mid(2));
    if (argomenti[1] == "--cespiti") return orv::contabilita::EseguiCespitiDaRiga(argomenti.mid(2));
    if (argomenti[1] == "--registra") return orv::contabilita::EseguiRegistraDaRiga(argomenti.mid(2));
    if (registrazioni)
      return orv::contabilita::EseguiManutenzioneDaRiga(argomenti[1] == "--azzera", argomenti.mid(2));
    return argomenti[1] == "--stampa" ? orv::contabilita::EseguiStampaDaRiga(argomenti.mid(2))
                                      : orv::contabilita::EseguiScriptDaRiga(argomenti.mid(2));
  }
  QApplication app(argc, argv);
  orv::CaricaTraduzioniQt(app);
  QApplication::setApplicationName("LudrafinRK");
  QCommandLineParser riga;
  riga.setApplicationDescription("Ludrafin RK");
  riga.addHelpOption();
  riga.addOption({"crea-aggiorna", "Crea (se manca) e aggiorna il database della cartella.", "cartella"});
  riga.addOption({"backup", "Salvataggio archivi."});
  riga.addOption({"ripristina", "Ripristino archivi dal file indicato.", "file"});
  riga.addOption({"cartella", "Cartella del CFGDB.txt (predefinita: quella del programma).",
                  "cartella", orv::cartellaProgramma()});
  riga.addPositionalArgument("argomenti", "Il terzo argomento è la cartella delle impostazioni.");
  riga.process(app);

  orv::preparaFirebirdEmbedded();
  // Before the first connection: the client library must leave the attachments to us.
  orv::ArrestoSuSegnale arresto(QStringLiteral("LudrafinRK"));
  QObject::connect(&arresto, &orv::ArrestoSuSegnale::arrestoRichiesto, &app,
                   [] { QCoreApplication::exit(orv::ArrestoSuSegnale::CodiceUscita()); });
  if (riga.isSet("crea-aggiorna") || riga.isSet("backup") || riga.isSet("ripristina"))
    return senzaFinestra(riga);

  orv::InterazioneFinestre finestre;
  const orv::InterazioneTemporanea conFinestre(finestre);
  const QString cartella = QDir(riga.value("cartella")).absolutePath();
  if (orv::contabilita::ConfigDB_OK(cartella) != 0) return esito(0);
  orv::contabilita::TDM dm(cartella);
  if (!avvia(dm)) return esito(1);
  if (orv::ArrestoSuSegnale::Richiesto()) return esito(0);
  // Only the third argument is read: the folder of the window and print settings.
  const QStringList posizionali = riga.positionalArguments();
  const QString impostazioni =
      posizionali.size() >= 3 ? QDir(posizionali[2]).absolutePath() : orv::cartellaProgramma();
  orv::contabilita::TFLudrafin finestra(dm, impostazioni);
  orv::contabilita::TFStatus stato;
  orv::contabilita::TFStatus2 occupato;
  orv::contabilita::InterazioneContabile conStato(stato, &finestra);
  const orv::InterazioneTemporanea conProgressi(conStato);
  orv::contabilita::RegistraFinestreContabili(finestra);
  // A lost database server, noticed while idle or by the statement that meets it, is told with
  // the engine's reason and ends the run.
  orv::SorveglianzaConnessione sorveglianza(
      {dm.Conn().connectionName()},
      orv::IniLeggiIntero(dm.FileConfigurazione(), orv::cfg::ControlloConnessione,
                          orv::IntervalloControlloConnessionePredefinito) *
          1000);
  QObject::connect(&sorveglianza, &orv::SorveglianzaConnessione::connessionePersa, &app,
                   [](const QString& motivo) {
                     const QString testo = orv::MessaggioConnessionePersa(motivo);
                     // Without a screen nobody could close a message box.
                     if (QGuiApplication::platformName() == QLatin1String("offscreen"))
                       orv::ScriviSuErrori(testo);
                     else
                       orv::InterazioneAttiva().Avviso(testo);
                     // Its attachments may never close: the end is not left to them.
                     orv::TerminaEntro(10000, 1);
                     QCoreApplication::exit(1);
                   });
  sorveglianza.avvia();
  finestra.show();
  std::fprintf(stderr, "LudrafinRK avviato\n");
  // The loop ends on a signal too; the journal and then the database are closed on the way out.
  const int codice = app.exec();
  dm.RilasciaGiornale();
  return esito(codice);
}
