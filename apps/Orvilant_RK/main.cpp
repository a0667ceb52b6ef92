// Entry point of the main program: one copy per desktop, splash, look, main data module with
// its databases and structure check, login, then the menu bar and the message loop.
#include <QApplication>
#include <QFile>
#include <cstdio>
#include <optional>

#include "apps/Orvilant_RK/ChiamateListini.h"
#include "apps/Orvilant_RK/PagineSoggetto.h"
#include "apps/Orvilant_RK/ServiziAvvio.h"
#include "core/datamodule/TDM_RK.h"
#include "core/ui/ComandiMenuIntegrazione.h"
#include "core/ui/FinestreDM_RK.h"
#include "core/ui/FinestreImpostazioni.h"
#include "core/ui/InterazioneFinestre.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWDialogs_RK.h"
#include "core/ui/TWIntro.h"
#include "core/ui/TWPrincipale_RK.h"
#include "documents/ui/FinestreDocumenti.h"
#include "einvoice/ui/TWPrincImpoDoc.h"
#include "documents/ui/PagineArticoloDocumenti.h"
#include "documents/ui/SelettoriRecord.h"
#include "finance/ui/TFramePagRisc.h"
#include "jobs/ServiziManutenzioni.h"
#include "jobs/ui/TFrameElencoImpianti.h"
#include "jobs/ui/TFrameScadManut.h"
#include "jobs/ui/TFrameTotCantieri_RK.h"
#include "jobs/ui/TWManodoperaBatch.h"
#include "masterdata/ui/EditorTabelle.h"
#include "masterdata/ui/RegistraPoliticaPrezzi.h"
#include "masterdata/ui/SceltaTemplateFinestra.h"
#include "masterdata/ui/TWArticoli_RK.h"
#include "masterdata/ui/TWSoggetti_RK.h"
#include "masterdata/ui/TWArticolo_RK.h"
#include "masterdata/ui/TWRicalcolaPrezziManualiArticolo_RK.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/BloccoVersione.h"
#include "platform/CanaleProgramma.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/TraduzioniQt.h"
#include "platform/SorveglianzaConnessione.h"
#include "core/config/Configurazione.h"

ORV_BLOCCO_VERSIONE("Gestionale Orvilant", "Orvilant_RK", "Orvilant_RK");

namespace {

// Without a screen of ours (tests, remote runs) messages go to the error stream instead of a
// box nobody can close: the process keeps its headless interaction.
bool senzaSchermo() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

void avviso(const QString& testo) {
  orv::InterazioneAttiva().Messaggio(testo, orv::TMAvviso, QStringLiteral("OK"));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  orv::CaricaTraduzioniQt(app);
  // The binding to the price-list library alone: no lock, login or main database.
  if (orv::ChiesteChiamateListini(QCoreApplication::arguments()))
    return orv::ChiamateListini(QCoreApplication::arguments());
  const bool interattivo = !senzaSchermo();
  orv::InterazioneFinestre finestre;
  std::optional<orv::InterazioneTemporanea> conFinestre;
  if (interattivo) conFinestre.emplace(finestre);
  // 1. A leftover updater beside the program goes; a locked one stays.
  QFile::remove(orv::trovaFile(orv::cartellaProgramma(), QStringLiteral("Aggiornamento.exe")));

  // 2. One copy per desktop.
  orv::IstanzaUnica istanza(QStringLiteral("ORVILANT_RK"));
  if (!istanza.acquisisci()) {
    avviso(QStringLiteral("ORVILANT_RK è già in esecuzione."));
    orv::AttivaIstanzaPrecedente(orv::TWPrincipale_RK::ClasseFinestra);
    return 0;
  }

  // 3. The application's title.
  QApplication::setApplicationName(QStringLiteral("Orvilant_RK"));
  QApplication::setApplicationDisplayName(QStringLiteral("Orvilant_RK"));
  if (orv::preparaFirebirdEmbedded().isEmpty()) {
    avviso(QStringLiteral("Impossibile preparare il motore database incorporato."));
    return 1;
  }
  // Before the first connection: the client library must leave the attachments to us. A signal
  // ends the loop (a modal window's too); the data module then closes the databases.
  orv::ArrestoSuSegnale arresto(QStringLiteral("Orvilant_RK"));
  QObject::connect(&arresto, &orv::ArrestoSuSegnale::arrestoRichiesto, &app,
                   [] { QCoreApplication::exit(orv::ArrestoSuSegnale::CodiceUscita()); });
  auto interrotto = [] { return orv::ArrestoSuSegnale::Richiesto(); };

  // 4. Splash.
  if (interattivo) {
    auto* intro = new orv::TWIntro();  // frees itself when closed
    intro->show();
    intro->Avanza();
    intro->close();
  }

  // 5. Look, read once more as the program block always did.
  orv::TDMSkin skin;
  skin.LeggiConfigurazione();

  // 6. Main data module and its start-up step.
  orv::TDM_RK dm(&skin);
  orv::ImpostaDM_RK(&dm);
  // Without a screen nobody can log in by hand or fix the connection settings.
  if (interattivo)
    dm.registra<orv::IFinestreDM>(std::make_unique<orv::FinestreDM_RK>(dm));
  orv::RegistraServizi(dm);
  orv::RegistraEditorTabelle(dm);
  if (interattivo) orv::RegistraAggiornamentoManuale(dm);
  orv::RegistraSelettoriRecord(dm);
  orv::RegistraFinestreImpostazioni(dm);
  orv::RegistraFinestreFinanza(dm);
  orv::RegistraFinestreDocumenti(dm);
  orv::RegistraFinestraImportaDoc(dm);
  orv::RegistraFinestreCommesse(dm);
  orv::RegistraFinestreManutenzioni(dm);
  orv::RegistraFinestreImpianti(dm);
  orv::RegistraFinestreTotaliCommesse(dm);
  orv::RegistraSchedeArticoli(dm);
  orv::RegistraElencoArticoli(dm);
  orv::RegistraElencoSoggetti(dm);
  orv::RegistraPoliticaPrezzi(dm);
  orv::RegistraStampeComponenti(dm);
  orv::RegistraPagineArticoloDocumenti(dm);
  orv::RegistraPagineSoggetto(dm);
  const bool avviato = dm.AfterCreate();
  if (interrotto()) return orv::ArrestoSuSegnale::CodiceUscita();
  if (!avviato) return 1;

  // 7-8. Login with the first two arguments; a refused login ends the program.
  const QStringList arg = QCoreApplication::arguments();
  dm.Logato = dm.DoLogin(arg.value(1), arg.value(2));
  if (interrotto()) return orv::ArrestoSuSegnale::CodiceUscita();
  if (!dm.Logato) return 0;

  // 9. Menu bar, the application's main window; a second copy asks it to come forward.
  orv::TWPrincipale_RK menu(dm, skin);
  menu.apriScadManut = [&dm](const QString& chiave) {
    dm.servizio<orv::IManutenzioniDM>().ApriScadManut(chiave);
  };
  orv::ImpostaComandiIntegrazione(menu, dm);
  const auto amministrazione = orv::ImpostaComandiAmministrazione(menu, dm);
  orv::CanaleProgramma canale;
  canale.ascolta(orv::TWPrincipale_RK::ClasseFinestra);
  QObject::connect(&canale, &orv::CanaleProgramma::attivazioneRichiesta, &menu, [&menu] {
    if (menu.isMinimized()) menu.showNormal();
    menu.show();
    menu.raise();
    menu.activateWindow();  // its first activation opens the other databases
  });

  // 10. The choice dialog of the run, with the look and the main connection.
  orv::TWDialogs_RK dialoghi;
  skin.SettaGrafica(&dialoghi, 0, true);
  dialoghi.Connessione = dm.Connessione;

  // A lost database server, noticed while idle or by the statement that meets it, is told with
  // the engine's reason and ends the run.
  orv::SorveglianzaConnessione sorveglianza(
      {dm.Connessione.connectionName(), dm.ConneDocExt.connectionName(),
       dm.ConnessioneLudrafin.connectionName(), dm.ConnessioneDocGrossisti.connectionName(),
       dm.ConneListini.connectionName()},
      orv::IniLeggiIntero(dm.FILE_CONFIGURAZIONE, orv::cfg::ControlloConnessione,
                          orv::IntervalloControlloConnessionePredefinito) *
          1000);
  QObject::connect(&sorveglianza, &orv::SorveglianzaConnessione::connessionePersa, &app,
                   [](const QString& motivo) {
                     avviso(orv::MessaggioConnessionePersa(motivo));
                     // Its attachments may never close: the end is not left to them.
                     orv::TerminaEntro(10000, 1);
                     QCoreApplication::exit(1);
                   });
  sorveglianza.avvia();

  // 11. The message loop; the bar opens the other databases at its first activation.
  menu.show();
  std::fprintf(stderr, "Orvilant_RK avviato\n");
  const int esito = interrotto() ? orv::ArrestoSuSegnale::CodiceUscita() : QApplication::exec();
  orv::ImpostaDM_RK(nullptr);
  return esito;
}
