// Entry point of the accounting program. The switches create, upgrade, back up and restore the
// accounting database without a window; without them the start-up check and connection run.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/Restructure.h"
#include "accounting/core/StrutturaLudrafin.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/TFConfigDB.h"
#include "core/ui/InterazioneFinestre.h"
#include "core/config/Configurazione.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/BloccoVersione.h"
#include "platform/FbClient.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"

ORV_BLOCCO_VERSIONE("Contabilita Orvilant", "LudrafinRK", "LudrafinRK");

namespace {

void scrivi(const QString& testo) { std::fprintf(stderr, "%s\n", testo.toLocal8Bit().constData()); }

// The folder's CFGDB.txt, with an embedded Ludrafin section when it has none; the database file
// is created when missing (its base objects are completed at every start anyway).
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
  const QString db = p.valore(orv::cfg::Database);
  if (orv::DestinazioneDa(p).embedded && !QFileInfo::exists(db)) {
    orv::contabilita::ConfigDB c(cartella, file);
    QString errore;
    if (!orv::contabilita::StrutturaLudrafin::CreaDatabase(db, c.Utente, c.Password, &errore)) {
      scrivi("Impossibile creare il database " + db + ": " + errore);
      return false;
    }
  }
  return true;
}

// The data module's start-up step; a failure is told on the error stream.
bool avvia(orv::contabilita::TDM& dm) {
  try {
    dm.AfterCreate();
  } catch (const std::exception& e) {
    scrivi(QString::fromUtf8(e.what()));
    return false;
  }
  return true;
}

// A run that a signal cut short ends with its own code, after its message.
int esito(int codice) {
  return orv::ArrestoSuSegnale::Richiesto() ? orv::ArrestoSuSegnale::CodiceUscita() : codice;
}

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
  if (!QFileInfo(file).isFile()) {
    scrivi("Impossibile ripristinare il database. BACKUP non esistente.");
    return 1;
  }
  const orv::contabilita::EsitoAzione e = dm.RipristinoDa(QFileInfo(file).absoluteFilePath());
  scrivi(orv::RigheDaMostrare(e.messaggio));
  return esito(e.ok ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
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
  QMainWindow finestra;
  finestra.setObjectName("TFLudrafin");
  finestra.setWindowTitle("Ludrafin RK");
  finestra.setCentralWidget(new QLabel("Database: " + dm.Parametri().valore(orv::cfg::Database),
                                       &finestra));
  finestra.resize(640, 400);
  finestra.show();
  std::fprintf(stderr, "LudrafinRK avviato\n");
  // The loop ends on a signal too; the data module closes the database on the way out.
  return app.exec();
}
