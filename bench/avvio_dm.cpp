// Cold start of the main data module on a current database: creation and AfterCreate (config,
// folders, main and external-documents databases, structure check, default records), splash
// excluded. Headless, as the program without a screen: messages go to the error stream.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "platform/FbClient.h"
#include "bench/DatabaseBench.h"
#include "bench/Misura.h"
#include "core/config/Configurazione.h"
#include "core/config/Connessioni.h"
#include "schema/StrutturaDatabase.h"
#include "schema/TDMTracciati.h"

namespace {

// Milliseconds of one start, or a negative value when AfterCreate failed.
double avvio(const QString& programma, const QString& utente) {
  QElapsedTimer t;
  t.start();
  orv::TDMSkin skin(utente);
  orv::TDM_RK dm(&skin, programma, utente);
  dm.registra<orv::IStrutturaDatabase>(std::make_unique<orv::StrutturaDatabase>(programma));
  if (!dm.AfterCreate()) {
    std::fprintf(stderr, "AfterCreate failed\n");
    return -1;
  }
  return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // The structure check upgrades only for the main program, which it knows by this name.
  QApplication::setApplicationName(orv::TitoloProgrammaPrincipale);
  QTemporaryDir fb, programma, utente;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  QFile cfg(QDir(programma.path()).filePath("CFGDB.txt"));
  if (!cfg.open(QIODevice::WriteOnly)) return 2;
  cfg.write("[Generale]\nProtocol=Local\n");
  cfg.close();
  // The tiny run's databases are empty files made beforehand, with forced writes off.
  if (orv::bench::Piccolo()) {
    const QDir archivio(QDir(programma.path()).filePath(orv::CartellaArchivio));
    QDir().mkpath(archivio.path());
    for (const char* file : {orv::cfg::Archivio.file, orv::cfg::DocExt.file})
      if (!orv::bench::creaDatabase(archivio.filePath(QString::fromLatin1(file)))) return 2;
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const double primo = avvio(programma.path(), utente.path());
  if (primo < 0) return 1;
  std::printf("first start (creates and upgrades the databases): %.0f ms\n", primo);
  const int avvii = orv::bench::Dimensione(3, 1);
  for (int i = 1; i <= avvii; ++i) {
    const double ms = avvio(programma.path(), utente.path());
    if (ms < 0) return 1;
    std::printf("start %d on a current database: %.0f ms (target: under 1000 ms)\n", i, ms);
  }
  return 0;
}
