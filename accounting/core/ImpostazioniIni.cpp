#include "accounting/core/ImpostazioniIni.h"

#include <QFile>
#include <QSaveFile>

#include "platform/IniFile.h"

namespace orv::contabilita {

namespace {
QString percorsoIn(const QTemporaryDir& d) { return d.filePath(QStringLiteral("impostazioni.ini")); }
}  // namespace

ImpostazioniIni::ImpostazioniIni() : ini_(std::make_unique<IniFile>(percorsoIn(cartella_))) {
  QFile::setPermissions(cartella_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

ImpostazioniIni::~ImpostazioniIni() = default;

void ImpostazioniIni::impostaTesto(const QString& testo) {
  QSaveFile f(percorsoIn(cartella_));
  if (f.open(QIODevice::WriteOnly)) {
    f.write(testo.toUtf8());
    f.commit();
  }
  ini_->carica();
}

QString ImpostazioniIni::testo() const {
  if (!ini_->salva()) return QString();
  QFile f(percorsoIn(cartella_));
  if (!f.open(QIODevice::ReadOnly)) return QString();
  QString t = QString::fromUtf8(f.readAll());
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  t.replace('\n', QLatin1String("\r\n"));
  return t;
}

QString ImpostazioniIni::leggi(const QString& sezione, const QString& chiave,
                               const QString& predefinito) const {
  return ini_->valore(sezione, chiave, predefinito);
}

void ImpostazioniIni::scrivi(const QString& sezione, const QString& chiave, const QString& valore) {
  ini_->impostaValore(sezione, chiave, valore);
}

}  // namespace orv::contabilita
