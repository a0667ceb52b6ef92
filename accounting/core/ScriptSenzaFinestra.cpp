// The causals' script engine without a window, for reviewers and tests.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cstdio>

#include "accounting/core/InterazioneSi.h"
#include "accounting/core/ScriptCausali.h"
#include "accounting/core/TDM.h"
#include "platform/Codifica.h"
#include "platform/Interazione.h"

namespace orv::contabilita {

namespace {

// Compact output holds no line breaks, so the object takes one line; the flush makes it visible at
// once to a reading process.
void stampaJson(const QJsonObject& j) {
  std::printf("%s\n", QJsonDocument(j).toJson(QJsonDocument::Compact).constData());
  std::fflush(stdout);
}

// Prints the failure as JSON on standard output and yields the exit code, so callers can return
// its result directly.
int errore(const QString& testo) {
  stampaJson({{"errore", testo}});
  return 1;
}

}  // namespace

int EseguiScriptDaRiga(const QStringList& argomenti) {
  QStringList posizionali;
  QString anno, mesi;
  for (int i = 0; i < argomenti.size(); ++i) {
    const QString& a = argomenti[i];
    if (a == QLatin1String("--anno") || a == QLatin1String("--mesi")) {
      if (i + 1 >= argomenti.size()) return 2;
      (a == QLatin1String("--anno") ? anno : mesi) = argomenti[++i];
    } else if (a.startsWith(QLatin1String("--"))) {
      std::fprintf(stderr, "Opzione sconosciuta: %s\n", a.toUtf8().constData());
      return 2;
    } else {
      posizionali << a;
    }
  }
  PeriodoScelto periodo;
  // Options left out reach DaArgomenti as empty strings.
  if (posizionali.size() != 2 || !Periodo::DaArgomenti(anno, mesi, &periodo)) {
    std::fprintf(stderr, "Uso: LudrafinRK --esegui-script <cartella> <file.js> [--anno AAAA] "
                         "[--mesi M1-M2]\n");
    return 2;
  }
  QFile f(posizionali[1]);
  if (!f.open(QIODevice::ReadOnly)) return errore("Impossibile leggere " + posizionali[1]);
  const QString sorgente = decodificaTesto(f.readAll());

  // Installed before the TDM is built, so questions raised while it opens are answered too, and
  // declared outside the try so that it outlives the TDM.
  InterazioneSi io;
  const InterazioneTemporanea senzaSchermo(io);
  try {
    TDM dm(QDir(posizionali[0]).absolutePath());
    dm.AfterCreate();
    // Set after AfterCreate and before the script runs, since DM.Totalizza reads it at the call.
    dm.Periodo = periodo;
    ScriptCausali& s = dm.Script();
    ScriptCausali::Esito e = s.Carica(sorgente);
    if (e.ok) e = s.Chiama(QStringLiteral("Esegui"), {});
    if (!e.ok) return errore(e.riga > 0 ? QStringLiteral("riga %1: %2").arg(e.riga).arg(e.errore)
                                        : e.errore);
    QJsonArray messaggi;
    for (const QString& t : io.testi()) messaggi.append(t);
    // The keys in the documented order: the result first, then what was said.
    const QJsonValue risultato = QJsonValue::fromVariant(ScriptCausali::PerJson(e.valore));
    // QJsonDocument takes just an array or an object, so the value is wrapped and the brackets cut
    // off again: 12 becomes [12], then [12, then 12.
    const QByteArray valore =
        QJsonDocument(QJsonArray{risultato}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    // Written by hand because QJsonObject sorts its keys and would put messaggi before risultato.
    std::printf("{\"risultato\":%s,\"messaggi\":%s}\n", valore.constData(),
                QJsonDocument(messaggi).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return 0;
  } catch (const std::exception& ex) {
    return errore(QString::fromUtf8(ex.what()));
  }
}

}  // namespace orv::contabilita
