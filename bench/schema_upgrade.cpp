// Times of the structure upgrade: a full run on an empty database (target under 15 s), a start
// on a current database (the check only, target under 0.5 s) and a forced run of every step on
// a current database.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/FbClient.h"
#include "schema/TDMTracciati.h"

namespace {

struct Esito {
  double secondi;
  bool eseguito;
  qsizetype errori;
};

Esito avvio(const QString& percorso, const QString& cartella) {
  Esito e{};
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "bench");
    db.setDatabaseName(percorso);
    db.setUserName("SYSDBA");
    db.setPassword("masterkey");
    db.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    if (!db.open()) return e;
    orv::TDMTracciati t;
    t.Connessione = db;
    t.TitoloApplicazione = orv::TitoloProgrammaPrincipale;
    t.CartellaProgramma = cartella;
    t.CartellaLog = cartella;
    QElapsedTimer tempo;
    tempo.start();
    e.eseguito = t.ControlloTracciati();
    e.secondi = tempo.nsecsElapsed() / 1e9;
    e.errori = t.StringListErrori.size();
    db.close();
  }
  QSqlDatabase::removeDatabase("bench");
  return e;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir fb, dir;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  const QString percorso = dir.filePath("OVRK.FDB");
  if (!orv::FbClient::creaDatabase(percorso, "SYSDBA", "masterkey").ok) return 2;

  const Esito pieno = avvio(percorso, dir.path());
  std::printf("full upgrade of an empty database: %.3f s (target < 15 s), steps ran: %s, "
              "failed statements: %lld\n",
              pieno.secondi, pieno.eseguito ? "yes" : "no", static_cast<long long>(pieno.errori));

  double peggiore = 0, totale = 0;
  constexpr int Prove = 5;
  for (int i = 0; i < Prove; ++i) {
    const Esito c = avvio(percorso, dir.path());
    peggiore = std::max(peggiore, c.secondi);
    totale += c.secondi;
    if (c.eseguito) std::printf("unexpected: the check ran the steps\n");
  }
  std::printf("start on a current database (check only): mean %.4f s, worst %.4f s over %d "
              "starts (target < 0.5 s)\n",
              totale / Prove, peggiore, Prove);

  QFile marker(dir.filePath(orv::FileForzaRistrutturazione));
  if (marker.open(QIODevice::WriteOnly)) marker.write("ZEZAZIZ\r\n");
  marker.close();
  const Esito forzato = avvio(percorso, dir.path());
  std::printf("forced run of every step on a current database: %.3f s, failed statements: %lld\n",
              forzato.secondi, static_cast<long long>(forzato.errori));
  return pieno.errori == 0 && forzato.errori == 0 ? 0 : 1;
}
