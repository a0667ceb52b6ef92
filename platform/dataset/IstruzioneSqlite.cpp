/*
 * Runs one SQLite statement through the C interface, on the handle that an open Qt connection
 * lends. The calls go in a fixed order: prepara() compiles, lega() binds, passo() steps, and the
 * column readers take values from the row that passo() has just reached. A null stmt_ means that
 * nothing is prepared; binding, stepping and resetting check for it, while the column readers
 * count on a current row.
 */
#include "platform/dataset/IstruzioneSqlite.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QSqlDriver>

namespace orv {

namespace {

QString Messaggio(sqlite3* db) {
  return db ? QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(db)))
            : QStringLiteral("connessione SQLite non disponibile");
}

}  // namespace

IstruzioneSqlite::~IstruzioneSqlite() { libera(); }

void IstruzioneSqlite::libera() {
  if (stmt_) sqlite3_finalize(stmt_);
  stmt_ = nullptr;
}

bool IstruzioneSqlite::prepara(const QSqlDatabase& db, const QString& sql) {
  libera();
  errore_.clear();
  db_ = nullptr;
  const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
  // The handle is a pointer whose type depends on the driver, so its name is checked before the
  // cast. The variant stores the sqlite3* itself, hence the extra dereference.
  if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
    db_ = *static_cast<sqlite3* const*>(h.constData());
  if (!db_) {
    errore_ = Messaggio(nullptr);
    return false;
  }
  // Empty text or a lone comment compiles with SQLITE_OK but yields no statement, so stmt_ is
  // tested as well.
  if (sqlite3_prepare16_v2(db_, sql.utf16(), int(sql.size() * sizeof(QChar)), &stmt_, nullptr) !=
          SQLITE_OK ||
      !stmt_) {
    errore_ = Messaggio(db_);
    libera();
    return false;
  }
  return true;
}

// Narrows the types to the few that lega() switches on: an int 7 becomes a qint64 7 and true
// becomes 1.
QVariant IstruzioneSqlite::ComeLegato(const QVariant& v) {
  if (v.isNull()) return {};
  // As Qt's driver binds them.
  switch (v.metaType().id()) {
    case QMetaType::QByteArray:
    case QMetaType::QString:
    case QMetaType::Double:
    case QMetaType::LongLong:
      return v;
    case QMetaType::Int:
    case QMetaType::Bool:
      return QVariant(qint64(v.toInt()));
    case QMetaType::UInt:
      return QVariant(v.toLongLong());
    case QMetaType::QDateTime:
      return v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QTime:
      return v.toTime().toString(u"hh:mm:ss.zzz");
    default:
      return v.toString();
  }
}

void IstruzioneSqlite::lega(int posizione, const QVariant& v) {
  if (!stmt_) return;
  // SQLite numbers its parameters from 1.
  const int i = posizione + 1;
  const QVariant c = ComeLegato(v);
  switch (c.metaType().id()) {
    case QMetaType::LongLong:
      sqlite3_bind_int64(stmt_, i, c.toLongLong());
      break;
    case QMetaType::Double:
      sqlite3_bind_double(stmt_, i, c.toDouble());
      break;
    case QMetaType::QByteArray: {
      const QByteArray b = c.toByteArray();
      // SQLITE_TRANSIENT makes SQLite copy the bytes, since b is gone at the end of this block.
      sqlite3_bind_blob(stmt_, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
      break;
    }
    case QMetaType::QString: {
      const QString t = c.toString();
      sqlite3_bind_text16(stmt_, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
      break;
    }
    default:
      sqlite3_bind_null(stmt_, i);
  }
}

bool IstruzioneSqlite::passo() {
  errore_.clear();
  if (!stmt_) {
    errore_ = QStringLiteral("istruzione SQLite non preparata");
    return false;
  }
  const int esito = sqlite3_step(stmt_);
  if (esito == SQLITE_ROW) return true;
  if (esito != SQLITE_DONE) errore_ = Messaggio(db_);
  // A reset keeps the bindings, so a parameter not bound again keeps its last value.
  sqlite3_reset(stmt_);
  return false;
}

// SQLite refuses new bindings on a statement that still has rows pending, so this comes before the
// next lega().
void IstruzioneSqlite::azzera() {
  if (stmt_) sqlite3_reset(stmt_);
}

QVariant IstruzioneSqlite::valore(int c) const {
  // As Qt's driver reads them (a null as a null value).
  switch (sqlite3_column_type(stmt_, c)) {
    case SQLITE_INTEGER:
      return QVariant(qint64(sqlite3_column_int64(stmt_, c)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(stmt_, c));
    case SQLITE_NULL:
      return {};
    case SQLITE_BLOB: {
      // The pointer first, then its size (the order SQLite asks for).
      const auto* dati = static_cast<const char*>(sqlite3_column_blob(stmt_, c));
      return QByteArray(dati, sqlite3_column_bytes(stmt_, c));
    }
    default: {
      const auto* testo = static_cast<const QChar*>(sqlite3_column_text16(stmt_, c));
      // The size is in bytes: "abc" takes 6 in UTF-16, which makes 3 characters.
      return QString(testo, sqlite3_column_bytes16(stmt_, c) / qsizetype(sizeof(QChar)));
    }
  }
}

IstruzioneSqlite::Classe IstruzioneSqlite::classe(int c) const {
  switch (sqlite3_column_type(stmt_, c)) {
    case SQLITE_INTEGER: return Intero;
    case SQLITE_FLOAT: return Reale;
    case SQLITE_NULL: return Nullo;
    case SQLITE_BLOB: return Blob;
    default: return Testo;
  }
}

qint64 IstruzioneSqlite::intero(int c) const { return sqlite3_column_int64(stmt_, c); }

double IstruzioneSqlite::reale(int c) const { return sqlite3_column_double(stmt_, c); }

std::string_view IstruzioneSqlite::testoUtf8(int c) const {
  const auto* testo = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
  // A NULL column gives a null pointer and size 0, turned into an empty view. The text is asked
  // for first, so the size counts its UTF-8 form.
  return {testo ? testo : "", size_t(sqlite3_column_bytes(stmt_, c))};
}

int IstruzioneSqlite::colonne() const { return stmt_ ? sqlite3_column_count(stmt_) : 0; }

qint64 IstruzioneSqlite::ultimoRowid() const { return db_ ? sqlite3_last_insert_rowid(db_) : -1; }

}  // namespace orv
