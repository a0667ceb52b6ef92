// Entry point of the price-list importer. Started by the library with six positions (the file or
// folder, "III"/"NON_III"/"DO_LOG", three empty ones, "NO_GAUGE"); every failure before the window
// exists ends it silently, except a second copy while an import runs. Two headless entry points
// answer one JSON object on the output (exit 0 done, 1 refused or failed, 2 bad arguments):
//   Molvrade --identifica PATH
//       {"codice", "formato", "gruppo", "sigla", "ragione_sociale", "decorrenza"}; no lock, no
//       database
//   Molvrade --senza-finestra [--gruppo G] [--decorrenza GG/MM/AAAA] [--sigla S]
//            [--ragione-sociale R] [--formato 1000|2000] [--imposta CAMPO=VALORE]...
//            [--risposta si|ok|annulla] PATH [arg2 ... arg6]
//       the import as "OK - IMPORTA" runs it, the switches editing the preview: {"esito": "ok",
//       "formato", "gruppo", "righe_lette", "righe_scritte", "righe_scartate", "righe_saltate",
//       "secondi", "avvisi"} or {"esito": "errore", "messaggio"}. A generic workbook or text
//       (or PATH taken as one with --formato) loads with the layout its window opens with, the
//       --imposta edits typed in turn, the question on a group already loaded answered by
//       --risposta (si). It listens as the importer's window while it runs.
//   Molvrade --tracciato [--formato 1000|2000] PATH [CAMPO=VALORE ...]
//       the layout the window opens PATH with, the edits typed: {"codice", "origine",
//       "tracciato", "rossi", "gialli", "importa_abilitato", "avvisi"}; no lock, no writes
//       (exit 1: not a generic list)
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/ui/InterazioneFinestre.h"
#include "importer/AnteprimaListino.h"
#include "importer/ImportazioneMolvrade.h"
#include "importer/MessaggiMolvrade.h"
#include "importer/TracciatiSalvati.h"
#include "importer/UDMMolvrade.h"
#include "importer/UIdentificaListini.h"
#include "importer/ui/TWMolvrade.h"
#include "platform/BloccoVersione.h"
#include "platform/ArrestoSuSegnale.h"
#include "platform/CanaleProgramma.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/TraduzioniQt.h"
#include "pricelist/data/UFunzioniUtili.h"

ORV_BLOCCO_VERSIONE("Importatore listini", "Molvrade", "Molvrade");

namespace {

constexpr char kGiaInCorso[] = "E' già in corso una importazione.";
constexpr char kUso[] =
    "uso: Molvrade --identifica PERCORSO\n"
    "     Molvrade --senza-finestra [--gruppo G] [--decorrenza GG/MM/AAAA] [--sigla S]\n"
    "              [--ragione-sociale R] [--formato 1000|2000] [--imposta CAMPO=VALORE]...\n"
    "              [--risposta si|ok|annulla] PERCORSO [arg2 ... arg6]\n"
    "     Molvrade --tracciato [--formato 1000|2000] PERCORSO [CAMPO=VALORE ...]";

void scrivi(const QJsonObject& o) {
  std::printf("%s\n", QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
  std::fflush(stdout);
}

int errore(const QString& messaggio, int codice = 1) {
  scrivi(QJsonObject{{"esito", "errore"}, {"messaggio", messaggio}});
  orv::ScriviSuErrori(messaggio);
  if (codice == 2) std::fprintf(stderr, "%s\n", kUso);
  return codice;
}

// The working folders of the program block: the unpacking folder created, the export one named.
void preparaCartelle(orv::TDMMolvrade& dm) {
  dm.CartellaTemporanea = QDir(orv::GetSpecialFolder(26)).filePath(QStringLiteral("LIS"));
  dm.CartellaExport = QDir(orv::GetSpecialFolder(0)).filePath(QStringLiteral("EXPORT"));
  QDir().mkpath(dm.CartellaTemporanea);
}

QJsonObject anteprimaJson(int codice, const orv::TestiAnteprima& t) {
  return QJsonObject{{"codice", codice},         {"formato", t.formato},
                     {"gruppo", t.gruppo},       {"sigla", t.sigla},
                     {"ragione_sociale", t.ragioneSociale}, {"decorrenza", t.decorrenza}};
}

int identifica(const QStringList& argomenti) {
  if (argomenti.size() != 1 || argomenti[0].trimmed().isEmpty())
    return errore(QStringLiteral("Indicare il file o la cartella da identificare."), 2);
  const QString percorso = argomenti[0].trimmed();
  if (!orv::EsisteDaImportare(percorso))
    return errore(QStringLiteral("Il file o la cartella %1 non esiste.").arg(percorso));
  const QString temporanea = QDir(orv::GetSpecialFolder(26)).filePath(QStringLiteral("LIS"));
  QDir().mkpath(temporanea);
  const int codice = orv::Identifica(percorso, temporanea);
  if (codice == orv::formato::NonIdentificato) return errore(QStringLiteral("Non riconosciuto."));
  scrivi(anteprimaJson(codice, orv::AnteprimaListino(codice, percorso, temporanea, QDate::currentDate())));
  return 0;
}

// --formato of the generic lists: 1000 or 2000; 0 when not given, -1 when wrong.
int formatoGenerico(const std::optional<QString>& testo) {
  if (!testo) return 0;
  const int f = testo->toInt();
  return f == orv::formato::ExcelGenerico || f == orv::formato::TestoGenerico ? f : -1;
}

orv::TipoTracciato tipoTracciato(int codice) {
  return codice == orv::formato::TestoGenerico ? orv::TipoTracciato::TXT : orv::TipoTracciato::XLS;
}

// The price-list database of the folder's CFGDB.txt; the reason when it cannot be opened.
std::optional<QString> connetti(orv::TDMMolvrade& dm) {
  if (orv::preparaFirebirdCarichi().isEmpty())
    return QStringLiteral("Impossibile preparare il motore database incorporato.");
  if (!QFileInfo::exists(dm.FILE_CONFIGURAZIONE))
    return QStringLiteral("Manca il file di configurazione %1.").arg(dm.FILE_CONFIGURAZIONE);
  if (!dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, QStringLiteral("Listini"), {}, {}, false))
    return QStringLiteral("Impossibile connettersi al database dei listini.");
  preparaCartelle(dm);
  return std::nullopt;
}

QJsonObject tracciatoJson(const orv::TracciatoImportazione& t) {
  QJsonObject o;
  for (const QString& c : orv::TracciatoImportazione::Campi(t.Tipo())) o.insert(c, t.Valore(c));
  return o;
}

int tracciato(const QStringList& argomenti) {
  std::optional<QString> formatoScelto;
  qsizetype i = 0;
  for (; i < argomenti.size() && argomenti[i].startsWith(QLatin1String("--")); ++i) {
    if (argomenti[i] != QLatin1String("--formato"))
      return errore(QStringLiteral("Opzione sconosciuta: %1").arg(argomenti[i]), 2);
    if (i + 1 >= argomenti.size()) return errore(QStringLiteral("Manca il valore di --formato."), 2);
    formatoScelto = argomenti[++i];
  }
  int codice = formatoGenerico(formatoScelto);
  if (codice < 0) return errore(QStringLiteral("--formato vale 1000 o 2000."), 2);
  const QStringList resto = argomenti.mid(i);
  if (resto.isEmpty() || resto[0].trimmed().isEmpty()) return errore(QStringLiteral("Indicare il file."), 2);
  orv::TDMMolvrade dm;
  if (const auto motivo = connetti(dm)) return errore(*motivo);
  orv::ImportazioneMolvrade imp(dm, orv::ArgomentiMolvrade::Da({}));
  const QString percorso = resto[0].trimmed();
  if (!QFileInfo(percorso).isFile()) return errore(QStringLiteral("Il file %1 non esiste.").arg(percorso));
  const int identificato = imp.IdentificaFile(percorso);
  if (codice == 0) codice = identificato;
  if (codice != orv::formato::ExcelGenerico && codice != orv::formato::TestoGenerico)
    return errore(QStringLiteral("Il file non è un listino generico (formato %1).").arg(identificato));
  orv::TracciatoAperto aperto = orv::ApriTracciato(dm, imp.NomeFile, tipoTracciato(codice));
  QString motivo;
  if (!orv::DigitaImpostazioni(aperto.tracciato, resto.mid(1), aperto.avvisi, &motivo)) return errore(motivo, 2);
  const orv::TracciatoImportazione& t = aperto.tracciato;
  scrivi(QJsonObject{{"codice", codice},
                     {"origine", aperto.origine},
                     {"tracciato", tracciatoJson(t)},
                     {"rossi", QJsonArray::fromStringList(t.Rossi())},
                     {"gialli", QJsonArray::fromStringList(t.Gialli())},
                     {"importa_abilitato", t.ImportaAbilitato()},
                     {"avvisi", QJsonArray::fromStringList(aperto.avvisi)}});
  return 0;
}

int senzaFinestra(const QStringList& argomenti) {
  std::optional<QString> gruppo, decorrenza, sigla, ragioneSociale, formatoScelto, risposta;
  QStringList posizioni, imposta;
  qsizetype i = 0;
  // Switches first, then the six positions.
  for (; i < argomenti.size() && argomenti[i].startsWith(QLatin1String("--")); ++i) {
    const QString& s = argomenti[i];
    std::optional<QString> impostazione;
    std::optional<QString>* dove = s == QLatin1String("--gruppo")            ? &gruppo
                                   : s == QLatin1String("--decorrenza")      ? &decorrenza
                                   : s == QLatin1String("--sigla")           ? &sigla
                                   : s == QLatin1String("--ragione-sociale") ? &ragioneSociale
                                   : s == QLatin1String("--formato")         ? &formatoScelto
                                   : s == QLatin1String("--risposta")        ? &risposta
                                   : s == QLatin1String("--imposta")         ? &impostazione
                                                                              : nullptr;
    if (!dove) return errore(QStringLiteral("Opzione sconosciuta: %1").arg(s), 2);
    if (i + 1 >= argomenti.size()) return errore(QStringLiteral("Manca il valore di %1.").arg(s), 2);
    *dove = argomenti[++i];
    if (impostazione) imposta << *impostazione;
  }
  const int generico = formatoGenerico(formatoScelto);
  if (generico < 0) return errore(QStringLiteral("--formato vale 1000 o 2000."), 2);
  // The three buttons of the question on a group already loaded.
  static const QStringList risposte = {QStringLiteral("si"), QStringLiteral("ok"), QStringLiteral("annulla")};
  const int pulsante = int(risposte.indexOf(risposta.value_or(QStringLiteral("si")).toLower()));
  if (pulsante < 0) return errore(QStringLiteral("--risposta vale si, ok o annulla."), 2);
  posizioni = argomenti.mid(i);
  if (posizioni.isEmpty() || posizioni[0].trimmed().isEmpty())
    return errore(QStringLiteral("Indicare il file o la cartella da importare."), 2);
  if (posizioni.size() > 6) return errore(QStringLiteral("Al massimo sei argomenti dopo le opzioni."), 2);

  orv::IstanzaUnica istanza(QStringLiteral("Molvrade"));
  if (!istanza.acquisisci()) return errore(QString::fromUtf8(kGiaInCorso));
  // Before the first connection: a signal stops the import, the list left as it was.
  const orv::ArrestoSuSegnale arresto(QStringLiteral("Molvrade"));
  orv::TDMMolvrade dm;
  if (const auto motivo = connetti(dm)) return errore(*motivo);
  // Whoever looks for the importer's window finds this run.
  orv::CanaleProgramma canale;
  canale.ascolta(QString::fromLatin1(orv::TWMolvrade::ClasseFinestra));

  orv::InterazioneRegistrata domande;
  domande.risposte = {orv::PrimoPulsante + pulsante};
  domande.eco = [](const QString& testo) { orv::ScriviSuErrori(testo); };
  orv::ImportazioneMolvrade imp(dm, orv::ArgomentiMolvrade::Da(posizioni), &domande);
  imp.Avvia();
  if (!orv::EsisteDaImportare(imp.NomeFile))
    return errore(QStringLiteral("Il file o la cartella %1 non esiste.").arg(imp.NomeFile));
  int tag = 0;
  if (generico != 0) {
    imp.TipoIdentificato = generico;
    tag = generico;
  } else {
    // The price schedule and the generic lists have no preview: the window goes on at once.
    const bool senzaAnteprima = imp.PassoIniziale(&tag) != orv::ImportazioneMolvrade::Passo::Anteprima;
    if ((senzaAnteprima && tag == 0) || imp.TipoIdentificato == 0) return errore(QStringLiteral("Non riconosciuto."));
  }
  imp.CompilaAnteprima(imp.TipoIdentificato);
  if (gruppo) imp.Anteprima.gruppo = gruppo->toUpper();
  if (decorrenza) imp.Anteprima.decorrenza = *decorrenza;
  if (sigla) imp.Anteprima.sigla = sigla->toUpper();
  if (ragioneSociale) imp.Anteprima.ragioneSociale = ragioneSociale->toUpper();
  QStringList avvisiTracciato;
  if (tag == orv::formato::ExcelGenerico || tag == orv::formato::TestoGenerico) {
    // The layout as the window opens it, the group edited like the window's GRUPPO, then the edits.
    orv::TracciatoAperto aperto = orv::ApriTracciato(dm, imp.NomeFile, tipoTracciato(tag));
    if (gruppo) imposta.prepend(QStringLiteral("GRUPPO=") + *gruppo);
    QString motivo;
    if (!orv::DigitaImpostazioni(aperto.tracciato, imposta, aperto.avvisi, &motivo)) return errore(motivo, 2);
    if (!aperto.tracciato.ImportaAbilitato())
      return errore(QStringLiteral("Tracciato incompleto: %1").arg(aperto.tracciato.Mancanti().join(QStringLiteral(", "))));
    imp.Tracciato = std::make_shared<orv::TracciatoImportazione>(aperto.tracciato);
    avvisiTracciato = aperto.avvisi;
  } else if (!imposta.isEmpty()) {
    return errore(QStringLiteral("--imposta vale solo per i listini generici."), 2);
  }

  const orv::EsitoImportazione e = imp.BImportaClick();
  if (!e.eseguita)
    return errore(QStringLiteral("Nessun lettore per il formato %1 (%2).").arg(imp.Anteprima.formato).arg(e.codice));
  if (!e.ok) return orv::ArrestoSuSegnale::CodiceFine(errore(e.messaggio));
  scrivi(QJsonObject{{"esito", "ok"},
                     {"formato", e.formato},
                     {"gruppo", e.gruppo},
                     {"righe_lette", e.righeLette},
                     {"righe_scritte", e.righeScritte},
                     {"righe_scartate", e.righeScartate},
                     {"righe_saltate", e.righeSaltate},
                     {"secondi", e.secondi},
                     {"avvisi", QJsonArray::fromStringList(avvisiTracciato + e.avvisi)}});
  return 0;
}

bool senzaSchermo() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

int conFinestra(int argc, char** argv) {
  QApplication app(argc, argv);
  orv::CaricaTraduzioniQt(app);
  QApplication::setApplicationName(QStringLiteral("Molvrade"));
  orv::InterazioneFinestre finestre;
  std::optional<orv::InterazioneTemporanea> conFinestre;
  // Offscreen nobody could close a box: the messages go to the error stream.
  if (!senzaSchermo()) conFinestre.emplace(finestre);

  // 1. One import at a time on the desktop.
  orv::IstanzaUnica istanza(QStringLiteral("Molvrade"));
  if (!istanza.acquisisci()) {
    orv::InterazioneAttiva().Messaggio(QString::fromUtf8(kGiaInCorso), orv::TMAvviso, QStringLiteral("OK"));
    orv::AttivaIstanzaPrecedente(QString::fromLatin1(orv::TWMolvrade::ClasseFinestra));
    return 0;
  }
  if (orv::preparaFirebirdCarichi().isEmpty()) return 0;
  // Ended by a signal as the other programs are: the loop stops, the import in course is
  // rolled back, the exit code tells the signal.
  orv::ArrestoSuSegnale arresto(QStringLiteral("Molvrade"));
  QObject::connect(&arresto, &orv::ArrestoSuSegnale::arrestoRichiesto, &app,
                   [] { QCoreApplication::exit(orv::ArrestoSuSegnale::CodiceUscita()); });

  // 3-5. The data module, CFGDB.txt beside the executable and the price-list database.
  orv::TDMMolvrade dm;
  // Without its price-list database the importer has nowhere to write: said, not left silent.
  if (!QFileInfo::exists(dm.FILE_CONFIGURAZIONE) ||
      !dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, QStringLiteral("Listini"), {}, {}, false)) {
    const QString archivio = dm.ArchivioListini();
    orv::InterazioneAttiva().Messaggio(
        (QFileInfo::exists(archivio) || archivio.contains(u':')
             ? QStringLiteral("Impossibile aprire l'archivio listini: ")
             : QStringLiteral("Archivio listini non trovato: ")) +
            archivio,
        orv::TMErrore, QStringLiteral("OK"));
    return 1;
  }
  // 6. The working folders.
  preparaCartelle(dm);

  // 7-8. Something to import, and identified: only then the window.
  QStringList argomenti = QCoreApplication::arguments().mid(1);
  const QString nomeFile = argomenti.value(0).trimmed();
  if (nomeFile.isEmpty() || !orv::EsisteDaImportare(nomeFile)) return 0;
  if (orv::IdentificaDaImportare(nomeFile, dm.CartellaTemporanea) == orv::formato::NonIdentificato) return 0;

  orv::ImportazioneMolvrade imp(dm, orv::ArgomentiMolvrade::Da(argomenti));
  orv::TWMolvrade finestra(imp);
  orv::CanaleProgramma canale;
  canale.ascolta(QString::fromLatin1(orv::TWMolvrade::ClasseFinestra));
  QObject::connect(&canale, &orv::CanaleProgramma::attivazioneRichiesta, &finestra, [&finestra] {
    if (finestra.Stato() == 3) return;
    if (finestra.isMinimized()) finestra.showNormal();
    finestra.raise();
    finestra.activateWindow();
  });
  // The test message of the window-message interface: shown, answered by nobody.
  QObject::connect(&canale, &orv::CanaleProgramma::messaggioRicevuto, &finestra,
                   [](quint32 tipo, const QByteArray& dati) {
                     if (tipo != 1024 + quint32(orv::ComandoProvaMolvrade)) return;
                     orv::InterazioneAttiva().Messaggio(
                         QStringLiteral("The other application sent the data %1 and %2.")
                             .arg(0)
                             .arg(QString::fromLatin1(dati).toLongLong()),
                         orv::TMInformazione, QStringLiteral("OK"));
                   });
  finestra.show();
  std::fprintf(stderr, "Molvrade in attesa\n");
  QApplication::exec();
  return orv::ArrestoSuSegnale::CodiceFine(finestra.CodiceUscita());
}

}  // namespace

int main(int argc, char** argv) {
  const char* primo = argc > 1 ? argv[1] : "";
  if (std::strcmp(primo, "--identifica") == 0 || std::strcmp(primo, "--senza-finestra") == 0 ||
      std::strcmp(primo, "--tracciato") == 0) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Molvrade"));
    const QStringList resto = QCoreApplication::arguments().mid(2);
    if (std::strcmp(primo, "--identifica") == 0) return identifica(resto);
    return std::strcmp(primo, "--tracciato") == 0 ? tracciato(resto) : senzaFinestra(resto);
  }
  return conFinestra(argc, argv);
}
