#pragma once
// The local database of code conversions (supplier codes of one article under other suppliers),
// a ready-made SQLite file with AES-256 pages named by Estensioni/ABC7385.
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/config/Configurazione.h"
#include "platform/SqlCipher.h"

namespace orv {

namespace cfg {
// The conversion files are encrypted under this password; a setting so that a site can change it.
inline constexpr ChiaveConfig PasswordConversioni{Estensioni, "ABC7385_Password", "Tz4mWq9e"};
}  // namespace cfg

// Parameters of the connection, in the order they are set; the password line carries the cipher
// selector ("aes-256:" and the password) and is never shown.
QStringList ParametriDBSQLite(const QString& file, const QString& password);

// Opens `connessione` on `file` (":memory:" for an in-memory database) under `password`.
// Only ":memory:", an existing file, or a missing one with `creaSeManca` is opened. True when
// the connection is open at the end; a wrong password or a damaged file gives false.
bool ConnettiDBSQLite(SqlCipher& connessione, const QString& file, bool creaSeManca,
                      const QString& password = QString::fromLatin1(
                          cfg::PasswordConversioni.predefinito));

class TDM_SQLite : public QObject {
  Q_OBJECT
 public:
  explicit TDM_SQLite(QObject* parent = nullptr);

  // What the main data module does at start: nothing when ABC7385 is empty or names a missing
  // file; otherwise a module whose connection may still be closed (a wrong password and such),
  // which its users check before reading.
  static TDM_SQLite* CreaDaConfigurazione(const QString& fileConfigurazione, QObject* parent);

  bool ConnettiDBSQLite(const QString& file, bool creaSeManca, const QString& password);
  SqlCipher& LibConve() { return libConve_; }
  bool aperto() const { return libConve_.aperto(); }
  const QStringList& parametri() const { return parametri_; }

 private:
  SqlCipher libConve_;
  QStringList parametri_;
};

}  // namespace orv
