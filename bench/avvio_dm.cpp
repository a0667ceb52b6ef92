// Cold start of the main data module on a current database: creation and AfterCreate (config,
// folders, main and external-documents databases, structure check), splash excluded.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "platform/FbClient.h"
#include "schema/StrutturaDatabase.h"

namespace {

double avvio(const QString& programma, const QString& utente) {
  QElapsedTimer t;
  t.start();
  orv::TDMSkin skin(utente);
  orv::TDM_RK dm(&skin, programma, utente);
  dm.setStrutturaDatabase(std::make_unique<orv::StrutturaDatabase>(programma));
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
  QTemporaryDir fb, programma, utente;
  orv::preparaFirebirdEmbedded(fb.path());
  QFile cfg(QDir(programma.path()).filePath("CFGDB.txt"));
  cfg.open(QIODevice::WriteOnly);
  cfg.write("[Generale]\nProtocol=Local\n");
  cfg.close();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::printf("first start (creates and upgrades the databases): %.0f ms\n",
              avvio(programma.path(), utente.path()));
  for (int i = 1; i <= 3; ++i)
    std::printf("start %d on a current database: %.0f ms (target: under 1000 ms)\n", i,
                avvio(programma.path(), utente.path()));
  return 0;
}
