// Times of the structure upgrade: a full run on an empty database (target under 15 s), a start
// on a current database (the check only, target under 0.5 s) and a forced run of every step on
// a current database.
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "bench/Misura.h"
#include "platform/FbClient.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir fb, dir;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  const QString percorso = dir.filePath("OVRK.FDB");
  if (!orv::bench::creaDatabase(percorso)) return 2;

  const auto pieno = orv::bench::controlloTracciati(percorso, dir.path());
  std::printf("full upgrade of an empty database: %.3f s (target < 15 s), steps ran: %s, "
              "failed statements: %lld\n",
              pieno.secondi, pieno.eseguito ? "yes" : "no", static_cast<long long>(pieno.errori));

  double peggiore = 0, totale = 0;
  const int Prove = orv::bench::Dimensione(5, 1);
  for (int i = 0; i < Prove; ++i) {
    const auto c = orv::bench::controlloTracciati(percorso, dir.path());
    peggiore = std::max(peggiore, c.secondi);
    totale += c.secondi;
    if (c.eseguito) {
      std::printf("unexpected: the check ran the steps\n");
      return 1;
    }
  }
  std::printf("start on a current database (check only): mean %.4f s, worst %.4f s over %d "
              "starts (target < 0.5 s)\n",
              totale / Prove, peggiore, Prove);

  QFile marker(dir.filePath(orv::FileForzaRistrutturazione));
  if (marker.open(QIODevice::WriteOnly)) marker.write("ZEZAZIZ\r\n");
  marker.close();
  const auto forzato = orv::bench::controlloTracciati(percorso, dir.path());
  std::printf("forced run of every step on a current database: %.3f s, failed statements: %lld\n",
              forzato.secondi, static_cast<long long>(forzato.errori));
  return pieno.errori == 0 && forzato.errori == 0 ? 0 : 1;
}
