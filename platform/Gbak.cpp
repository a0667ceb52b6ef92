#include "platform/Gbak.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

#include <unistd.h>

#include "platform/ArrestoSuSegnale.h"

namespace orv {
namespace {

constexpr int kRigheTenute = 40;
// gbak's progress lines come at least this often while it works.
constexpr char kIntervalloRecord[] = "20000";

QString programmaGbak(const QString& dato) {
  if (!dato.isEmpty()) return dato;
  const QString trovato = QStandardPaths::findExecutable(QStringLiteral("gbak"));
  return trovato.isEmpty() ? QStringLiteral("/usr/bin/gbak") : trovato;
}

// The lines where gbak names its error, without its prefix; the last line when none does.
QString paroleDiGbak(const QStringList& righe) {
  QStringList errori;
  for (const QString& r : righe) {
    const int pos = r.indexOf(QLatin1String("ERROR:"));
    if (pos >= 0) errori << r.mid(pos + 6).trimmed();
  }
  if (!errori.isEmpty()) return errori.join(' ');
  for (auto i = righe.crbegin(); i != righe.crend(); ++i)
    if (!i->trimmed().isEmpty()) return i->trimmed();
  return {};
}

bool eRipristino(const QStringList& argomenti) {
  for (const QString& a : argomenti)
    if (a == QLatin1String("-c") || a == QLatin1String("-create") || a == QLatin1String("-r") ||
        a == QLatin1String("-rep") || a == QLatin1String("-replace") ||
        a == QLatin1String("-recreate"))
      return true;
  return false;
}

// The last step of gbak's verbose restore.
constexpr char kFineRipristino[] = "finishing, closing, and going home";

}  // namespace

EsitoGbak EseguiGbak(const RichiestaGbak& r) {
  EsitoGbak esito;
  const QString programma = programmaGbak(r.programma);
  if (!QFileInfo(programma).isExecutable()) {
    esito.motivo = EsitoGbak::Motivo::ProgrammaAssente;
    esito.errore = QStringLiteral("Programma gbak non trovato (%1).").arg(programma);
    return esito;
  }
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("ISC_USER"), r.utente);
  env.insert(QStringLiteral("ISC_PASSWORD"), r.password);
  // An embedded restore into a new file shares that file with nobody, so gbak gets lock tables
  // of its own: a gbak killed mid-work (a cut backup asking for its next volume) cannot leave a
  // held mutex in ours, which would make our next attach wait for ever.
  QTemporaryDir blocchi;
  const bool nuovoFile = r.server.isEmpty() &&
                         (r.argomenti.contains(QLatin1String("-c")) ||
                          r.argomenti.contains(QLatin1String("-create")));
  if (nuovoFile && blocchi.isValid()) env.insert(QStringLiteral("FIREBIRD_LOCK"), blocchi.path());
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  // Nothing to read from, and no terminal of ours to open either.
  p.setStandardInputFile(QProcess::nullDevice());
  p.setChildProcessModifier([] { setsid(); });
  QStringList argomenti = r.argomenti;
  argomenti << QStringLiteral("-verbint") << QString::fromLatin1(kIntervalloRecord);
  if (!r.server.isEmpty()) argomenti << QStringLiteral("-se") << r.server + QStringLiteral(":service_mgr");
  p.start(programma, argomenti);
  if (!p.waitForStarted(30000)) {
    esito.motivo = EsitoGbak::Motivo::ProgrammaAssente;
    esito.errore = QStringLiteral("Impossibile avviare gbak: %1").arg(p.errorString());
    return esito;
  }

  QStringList righe;
  QString parziale;
  auto leggi = [&] {
    parziale += QString::fromLocal8Bit(p.readAll());
    const int ultima = parziale.lastIndexOf('\n');
    if (ultima < 0) return;
    for (const QString& riga : parziale.left(ultima).split('\n')) righe << riga.trimmed();
    parziale = parziale.mid(ultima + 1);
    if (righe.size() > kRigheTenute) righe = righe.mid(righe.size() - kRigheTenute);
  };
  QDeadlineTimer silenzio(r.silenzioMassimoMs);
  std::optional<ArrestoSuSegnale::Rinvio> rinvio;
  auto ferma = [&](EsitoGbak::Motivo motivo) {
    esito.motivo = motivo;
    p.kill();
    p.waitForFinished(10000);
  };
  while (!p.waitForFinished(200)) {
    if (p.bytesAvailable() > 0) {
      leggi();
      silenzio.setRemainingTime(r.silenzioMassimoMs);
    }
    // A backup cut short makes gbak ask for the file of its next volume.
    if (parziale.contains(QLatin1String("Press return")) ||
        righe.filter(QLatin1String("Press return")).size() > 0) {
      ferma(EsitoGbak::Motivo::FileIncompleto);
      break;
    }
    if (ArrestoSuSegnale::Richiesto()) {
      // A server's service goes on without its gbak: stopping ours would only hide how the
      // database ends up. It is waited for, the watchdog held off meanwhile.
      if (!r.server.isEmpty()) {
        if (!rinvio) rinvio.emplace();
        esito.segnaleDurante = true;
      } else {
        ferma(EsitoGbak::Motivo::Interrotto);
        break;
      }
    }
    if (silenzio.hasExpired()) {
      ferma(EsitoGbak::Motivo::Scaduto);
      break;
    }
  }
  leggi();
  if (!parziale.trimmed().isEmpty()) righe << parziale.trimmed();
  esito.uscita = righe.join('\n');
  if (esito.motivo == EsitoGbak::Motivo::Nessuno) {
    esito.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const bool incompleto = !righe.filter(QLatin1String("Press return")).isEmpty() ||
                            !righe.filter(QLatin1String("Backup incomplete")).isEmpty() ||
                            (eRipristino(r.argomenti) &&
                             righe.filter(QLatin1String(kFineRipristino)).isEmpty());
    if (esito.ok && !incompleto) return esito;
    esito.ok = false;
    esito.motivo = incompleto ? EsitoGbak::Motivo::FileIncompleto : EsitoGbak::Motivo::Errore;
  }
  const QString parole = paroleDiGbak(righe);
  switch (esito.motivo) {
    case EsitoGbak::Motivo::FileIncompleto:
      esito.errore = QStringLiteral("Il file di backup è incompleto o illeggibile.");
      break;
    case EsitoGbak::Motivo::Scaduto:
      esito.errore = QStringLiteral("gbak non ha dato segni di vita per %1 secondi ed è stato "
                                    "fermato.")
                         .arg(r.silenzioMassimoMs / 1000);
      break;
    case EsitoGbak::Motivo::Interrotto:
      esito.errore = QStringLiteral("Operazione %1.").arg(ArrestoSuSegnale::Descrizione());
      break;
    default:
      esito.errore = QStringLiteral("gbak ha terminato con un errore.");
  }
  if (!parole.isEmpty()) esito.errore += ' ' + parole;
  return esito;
}

}  // namespace orv
