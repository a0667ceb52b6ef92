#pragma once
// SQLite databases with AES-256 encrypted pages, through the SQLCipher library loaded at run
// time. SQLCipher exports the same sqlite3_* names as the system SQLite that Qt's QSQLITE uses:
// linked, it would replace that SQLite for the whole process; loaded with RTLD_LOCAL and
// RTLD_DEEPBIND it keeps to itself. Each object holds its own reference to the library.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

namespace orv {

class SqlCipher {
 public:
  SqlCipher();
  ~SqlCipher();
  SqlCipher(const SqlCipher&) = delete;
  SqlCipher& operator=(const SqlCipher&) = delete;

  // Whether libsqlcipher.so.0 could be loaded with every function used here.
  bool disponibile() const;

  // Opens `file` (":memory:" for an in-memory database) under `chiave`; an empty key leaves the
  // pages in plain text. A missing file is created only with `crea`. A wrong key or a file that
  // is not a database fails here, not at the first query. Closes what was open before.
  bool apri(const QString& file, const QByteArray& chiave, bool crea);
  void chiudi();
  bool aperto() const;
  // The engine's words on the last failure (never the key).
  QString ultimoErrore() const { return errore_; }

  struct Risultato {
    QStringList colonne;
    QList<QVariantList> righe;
  };
  // One statement with positional parameters (?1, ?2... in order). Texts are bound as UTF-8;
  // text read back is decoded as UTF-8 when valid, else as Windows-1252 (files from outside).
  // Empty on failure.
  std::optional<Risultato> esegui(const QString& sql, const QVariantList& parametri = {});
  // Several statements separated by ";", without parameters.
  bool eseguiScript(const QString& sql);

 private:
  struct Libreria;
  std::unique_ptr<Libreria> lib_;
  void* db_ = nullptr;
  QString errore_;
  void annotaErrore(const QString& contesto);
};

}  // namespace orv
