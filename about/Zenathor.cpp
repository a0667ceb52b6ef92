#include "about/Zenathor.h"

#include "platform/IniFile.h"
#include "platform/Percorsi.h"

namespace {

// The values the exports receive do not change the window; the producer's address is a setting
// of the host's CFGDB.txt.
orv::TFAbsAbout* creaFinestra() {
  auto* f = new orv::TFAbout();
  orv::IniFile cfg(orv::trovaFile(orv::cartellaProgramma(), QStringLiteral("CFGDB.txt")));
  if (cfg.carica())
    f->IndirizzoProduttore = cfg.valore(QStringLiteral("Generale"),
                                        QStringLiteral("IndirizzoProduttore"), QString());
  return f;
}

}  // namespace

extern "C" {

orv::TFAbsAbout* CreateAboutForm(int, const QVariant*, const QVariant*) { return creaFinestra(); }

orv::TFAbsAbout* CreateAboutFormXml(int, const QVariant*, const QVariant*, int, int) {
  return creaFinestra();
}

orv::TFAbsAbout* CreateAboutFormAppData(int, const QVariant*, const QVariant*, int) {
  return creaFinestra();
}
}
