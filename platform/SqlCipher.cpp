/*
 * Runs SQL on encrypted SQLite files through functions looked up in the SQLCipher library at run
 * time. The constructor loads the library; apri then opens the file, sets the key and reads once
 * to prove it, and esegui and eseguiScript work on the connection it leaves in db_. A failure is
 * returned as false or an empty optional, with the reason in errore_. Since apri refuses an
 * incomplete library, an open db_ means that the function pointers are all set.
 */
#include "platform/SqlCipher.h"

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>

#include <type_traits>

#include "platform/Codifica.h"

// Types and constants only: nothing of this header is linked.
#include <sqlcipher/sqlite3.h>

namespace orv {

// The library handle and its functions. The signatures are written by hand and dlsym checks no
// types, so each must match the declaration in sqlite3.h.
struct SqlCipher::Libreria {
  void* handle = nullptr;
  int (*open_v2)(const char*, sqlite3**, int, const char*) = nullptr;
  int (*close_v2)(sqlite3*) = nullptr;
  int (*key)(sqlite3*, const void*, int) = nullptr;
  int (*exec)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**) = nullptr;
  void (*free)(void*) = nullptr;
  const char* (*errmsg)(sqlite3*) = nullptr;
  int (*prepare_v2)(sqlite3*, const char*, int, sqlite3_stmt**, const char**) = nullptr;
  int (*step)(sqlite3_stmt*) = nullptr;
  int (*finalize)(sqlite3_stmt*) = nullptr;
  int (*column_count)(sqlite3_stmt*) = nullptr;
  const char* (*column_name)(sqlite3_stmt*, int) = nullptr;
  int (*column_type)(sqlite3_stmt*, int) = nullptr;
  sqlite3_int64 (*column_int64)(sqlite3_stmt*, int) = nullptr;
  double (*column_double)(sqlite3_stmt*, int) = nullptr;
  const unsigned char* (*column_text)(sqlite3_stmt*, int) = nullptr;
  const void* (*column_blob)(sqlite3_stmt*, int) = nullptr;
  int (*column_bytes)(sqlite3_stmt*, int) = nullptr;
  int (*bind_null)(sqlite3_stmt*, int) = nullptr;
  int (*bind_int64)(sqlite3_stmt*, int, sqlite3_int64) = nullptr;
  int (*bind_double)(sqlite3_stmt*, int, double) = nullptr;
  int (*bind_text)(sqlite3_stmt*, int, const char*, int, void (*)(void*)) = nullptr;
  int (*bind_blob)(sqlite3_stmt*, int, const void*, int, void (*)(void*)) = nullptr;
  bool completa = false;

  Libreria() {
    // RTLD_NOW resolves the library's own symbols here, so a missing dependency fails at load and
    // not in the middle of a query.
    handle = dlopen("libsqlcipher.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    if (!handle) return;
    bool ok = true;
    // Casts the address to the type of the member it fills. One missing name is enough to leave
    // completa false.
    auto prendi = [&](auto& funzione, const char* nome) {
      void* p = dlsym(handle, nome);
      if (!p) ok = false;
      funzione = reinterpret_cast<std::remove_reference_t<decltype(funzione)>>(p);
    };
    prendi(open_v2, "sqlite3_open_v2");
    prendi(close_v2, "sqlite3_close_v2");
    prendi(key, "sqlite3_key");
    prendi(exec, "sqlite3_exec");
    prendi(free, "sqlite3_free");
    prendi(errmsg, "sqlite3_errmsg");
    prendi(prepare_v2, "sqlite3_prepare_v2");
    prendi(step, "sqlite3_step");
    prendi(finalize, "sqlite3_finalize");
    prendi(column_count, "sqlite3_column_count");
    prendi(column_name, "sqlite3_column_name");
    prendi(column_type, "sqlite3_column_type");
    prendi(column_int64, "sqlite3_column_int64");
    prendi(column_double, "sqlite3_column_double");
    prendi(column_text, "sqlite3_column_text");
    prendi(column_blob, "sqlite3_column_blob");
    prendi(column_bytes, "sqlite3_column_bytes");
    prendi(bind_null, "sqlite3_bind_null");
    prendi(bind_int64, "sqlite3_bind_int64");
    prendi(bind_double, "sqlite3_bind_double");
    prendi(bind_text, "sqlite3_bind_text");
    prendi(bind_blob, "sqlite3_bind_blob");
    completa = ok;
  }
  ~Libreria() {
    if (handle) dlclose(handle);
  }
};

SqlCipher::SqlCipher() : lib_(std::make_unique<Libreria>()) {}

// The body runs before lib_ is destroyed, so close_v2 can still be called; after dlclose it could
// not.
SqlCipher::~SqlCipher() { chiudi(); }

bool SqlCipher::disponibile() const { return lib_->completa; }

bool SqlCipher::aperto() const { return db_ != nullptr; }

// Call it before chiudi or finalize: errmsg speaks of the latest call on the connection and needs
// it open.
void SqlCipher::annotaErrore(const QString& contesto) {
  errore_ = contesto;
  if (db_) errore_ += QStringLiteral(": ") + QString::fromUtf8(lib_->errmsg(static_cast<sqlite3*>(db_)));
}

void SqlCipher::chiudi() {
  if (db_) lib_->close_v2(static_cast<sqlite3*>(db_));
  db_ = nullptr;
}

bool SqlCipher::apri(const QString& file, const QByteArray& chiave, bool crea) {
  chiudi();
  errore_.clear();
  if (!disponibile()) {
    errore_ = QStringLiteral("libsqlcipher.so.0 non disponibile");
    return false;
  }
  const bool memoria = file == QLatin1String(":memory:");
  // Checked here to give a clear message; an in-memory database has no file to look for and is
  // always created.
  if (!memoria && !crea && !QFileInfo::exists(file)) {
    errore_ = QStringLiteral("file inesistente: ") + file;
    return false;
  }
  sqlite3* db = nullptr;
  const int flag = SQLITE_OPEN_READWRITE | (crea || memoria ? SQLITE_OPEN_CREATE : 0);
  const int rc = lib_->open_v2(QFile::encodeName(file).constData(), &db, flag, nullptr);
  // SQLite usually hands back a connection even when opening fails. It is stored first so that
  // annotaErrore can read its message and chiudi can release it.
  db_ = db;
  if (rc != SQLITE_OK) {
    annotaErrore(QStringLiteral("apertura"));
    chiudi();
    return false;
  }
  // The key has to be set before the first read of the file, so nothing may be run between the
  // opening and this call.
  if (!chiave.isEmpty() && lib_->key(db, chiave.constData(), static_cast<int>(chiave.size())) != SQLITE_OK) {
    annotaErrore(QStringLiteral("chiave"));
    chiudi();
    return false;
  }
  // The key is checked only when the first page is read: read it now.
  if (lib_->exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    annotaErrore(QStringLiteral("lettura"));
    chiudi();
    return false;
  }
  return true;
}

// Prepares, binds, steps through the rows and finalizes; the statement is released on each way
// out. A success does not clear errore_, so it means something only after a failure.
std::optional<SqlCipher::Risultato> SqlCipher::esegui(const QString& sql,
                                                      const QVariantList& parametri) {
  if (!db_) {
    errore_ = QStringLiteral("database non aperto");
    return std::nullopt;
  }
  auto* db = static_cast<sqlite3*>(db_);
  sqlite3_stmt* st = nullptr;
  const QByteArray testo = sql.toUtf8();
  // The null last argument discards what follows the first statement, so further ones are not run.
  // Empty text or a lone comment gives SQLITE_OK with a null st, which counts as a failure.
  if (lib_->prepare_v2(db, testo.constData(), static_cast<int>(testo.size()), &st, nullptr) !=
          SQLITE_OK ||
      !st) {
    annotaErrore(QStringLiteral("preparazione"));
    if (st) lib_->finalize(st);
    return std::nullopt;
  }
  bool ok = true;
  for (int i = 0; i < parametri.size() && ok; ++i) {
    const QVariant& v = parametri[i];
    // SQLite numbers parameters from 1. A value beyond the last placeholder fails with a range
    // error; a placeholder without a value stays NULL.
    const int n = i + 1;
    int rc = SQLITE_OK;
    switch (v.typeId()) {
      case QMetaType::UnknownType:
      case QMetaType::Nullptr:
        rc = lib_->bind_null(st, n);
        break;
      case QMetaType::Bool:
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
        rc = lib_->bind_int64(st, n, v.toLongLong());
        break;
      case QMetaType::Double:
      case QMetaType::Float:
        rc = lib_->bind_double(st, n, v.toDouble());
        break;
      case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once: b is gone at the end of this case,
        // before the statement runs.
        rc = lib_->bind_blob(st, n, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
        break;
      }
      // Strings, dates and other types go in as text; a variant with a type but no value becomes
      // NULL.
      default: {
        if (v.isNull()) {
          rc = lib_->bind_null(st, n);
          break;
        }
        const QByteArray t = v.toString().toUtf8();
        rc = lib_->bind_text(st, n, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
      }
    }
    ok = rc == SQLITE_OK;
  }
  Risultato r;
  // Read before the first step, so a query without rows still returns its column names.
  const int colonne = lib_->column_count(st);
  for (int c = 0; c < colonne; ++c) r.colonne << QString::fromUtf8(lib_->column_name(st, c));
  int rc = SQLITE_DONE;
  while (ok && (rc = lib_->step(st)) == SQLITE_ROW) {
    QVariantList riga;
    riga.reserve(colonne);
    for (int c = 0; c < colonne; ++c) {
      // The type is that of the value in this row, not the declared one of the column, so one
      // column can give different types from row to row.
      switch (lib_->column_type(st, c)) {
        case SQLITE_INTEGER:
          riga << QVariant::fromValue<qlonglong>(lib_->column_int64(st, c));
          break;
        case SQLITE_FLOAT:
          riga << lib_->column_double(st, c);
          break;
        case SQLITE_NULL:
          riga << QVariant();
          break;
        case SQLITE_BLOB: {
          // The pointer is fetched before the length, the order SQLite asks for. An empty blob
          // gives a null pointer and length 0, which QByteArray accepts.
          const void* p = lib_->column_blob(st, c);
          riga << QByteArray(static_cast<const char*>(p), lib_->column_bytes(st, c));
          break;
        }
        default: {
          const auto* p = reinterpret_cast<const char*>(lib_->column_text(st, c));
          riga << decodificaTesto(QByteArray(p, lib_->column_bytes(st, c)));
        }
      }
    }
    r.righe << riga;
  }
  // ok is false after a failed binding, when no step was run; otherwise rc tells whether the rows
  // ended normally. Rows read before an error are dropped.
  if (!ok || rc != SQLITE_DONE) {
    annotaErrore(QStringLiteral("esecuzione"));
    lib_->finalize(st);
    return std::nullopt;
  }
  lib_->finalize(st);
  return r;
}

bool SqlCipher::eseguiScript(const QString& sql) {
  if (!db_) {
    errore_ = QStringLiteral("database non aperto");
    return false;
  }
  char* messaggio = nullptr;
  // Stops at the first statement that fails; those before it keep their effect unless the script
  // opened a transaction.
  const int rc = lib_->exec(static_cast<sqlite3*>(db_), sql.toUtf8().constData(), nullptr,
                            nullptr, &messaggio);
  if (rc != SQLITE_OK) {
    errore_ = QString::fromUtf8(messaggio ? messaggio : "errore");
    // The message was allocated by this library, so its own sqlite3_free must release it.
    if (messaggio) lib_->free(messaggio);
    return false;
  }
  return true;
}

}  // namespace orv
