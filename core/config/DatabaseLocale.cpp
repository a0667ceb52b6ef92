/*
 * Opens a local SQLite file through SqlCipher and records the parameters it was opened with. The
 * free function and the TDM_SQLite method both go through connetti; the module keeps the parameter
 * list, while the free function drops it. CreaDaConfigurazione takes file and password from the
 * settings and builds a module only when the file exists.
 */
#include "core/config/DatabaseLocale.h"

#include <QFileInfo>

#include <exception>

namespace orv {

namespace {
constexpr char Memoria[] = ":memory:";
constexpr char SelettoreCifrario[] = "aes-256:";
}  // namespace

QStringList ParametriDBSQLite(const QString& file, const QString& password) {
  return {QStringLiteral("DriverID=SQLite"),
          QStringLiteral("Database=") + file,
          QStringLiteral("LockingMode=Normal"),
          QStringLiteral("Synchronous=Normal"),
          QStringLiteral("SharedCache=False"),
          QStringLiteral("Password=") + QLatin1String(SelettoreCifrario) + password,
          QStringLiteral("StringFormat=ANSI"),
          QStringLiteral("DateTimeFormat=String")};
}

namespace {
// The previous connection is closed and parametri replaced before any check, so after a failure
// the list describes the file last tried, not an open one.
bool connetti(SqlCipher& c, QStringList& parametri, const QString& file, bool crea,
              const QString& password) {
  try {
    c.chiudi();
    parametri = ParametriDBSQLite(file, password);
    // ":memory:" names no file on disk and so skips the existence test.
    if (file != QLatin1String(Memoria) && !QFileInfo::exists(file) && !crea) return false;
    // SQLCipher's default cipher is AES-256: the key is the password without the selector.
    if (!c.apri(file, password.toUtf8(), crea)) return false;
    // LockingMode=Normal, Synchronous=Normal; the shared cache is off unless asked for.
    c.eseguiScript(QStringLiteral("PRAGMA locking_mode=NORMAL; PRAGMA synchronous=NORMAL;"));
    return c.aperto();
  } catch (const std::exception&) {
    // The script may throw after the file was opened; closing makes aperto() agree with the false
    // returned.
    c.chiudi();
    return false;
  }
}
}  // namespace

bool ConnettiDBSQLite(SqlCipher& connessione, const QString& file, bool creaSeManca,
                      const QString& password) {
  QStringList parametri;
  return connetti(connessione, parametri, file, creaSeManca, password);
}

TDM_SQLite::TDM_SQLite(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("DMSQLite"));
}

bool TDM_SQLite::ConnettiDBSQLite(const QString& file, bool creaSeManca, const QString& password) {
  return connetti(libConve_, parametri_, file, creaSeManca, password);
}

TDM_SQLite* TDM_SQLite::CreaDaConfigurazione(const QString& fileConfigurazione, QObject* parent) {
  const QString file = IniLeggiValore(fileConfigurazione, cfg::DatabaseConversioni);
  if (file.isEmpty() || !QFileInfo::exists(file)) return nullptr;
  auto* dm = new TDM_SQLite(parent);
  // Creation stays off, so a file that vanishes after the test above is not replaced by an empty
  // one.
  dm->ConnettiDBSQLite(file, false, IniLeggiValore(fileConfigurazione, cfg::PasswordConversioni));
  return dm;
}

}  // namespace orv
