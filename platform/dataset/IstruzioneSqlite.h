#pragma once
// One statement on the connection of Qt's QSQLITE driver, through the driver's own handle:
// prepared once, then bound and stepped row after row without the bookkeeping Qt's result does
// at every execution (column descriptions, row cache). Values are bound and read as that driver
// binds and reads them, so the two ways can be mixed on one connection.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace orv {

class IstruzioneSqlite {
 public:
  IstruzioneSqlite() = default;
  ~IstruzioneSqlite();
  IstruzioneSqlite(const IstruzioneSqlite&) = delete;
  IstruzioneSqlite& operator=(const IstruzioneSqlite&) = delete;

  // False (see errore()) when the connection is not a QSQLITE one or the text does not prepare.
  bool prepara(const QSqlDatabase& db, const QString& sql);
  bool pronta() const { return stmt_ != nullptr; }
  // Frees the statement (before its table or its connection goes).
  void libera();

  // Parameters by position from 0; a null value binds NULL.
  void lega(int posizione, const QVariant& valore);
  // A value as SQLite holds it once bound, before a column's affinity: an integer (qint64), a
  // real, a text, a blob or null; the same type valore() reads back.
  static QVariant ComeLegato(const QVariant& valore);
  // One step: true when a row is there to read. At the end, or on a failure (then errore()
  // tells it until the next step), the statement is reset for its next use.
  bool passo();
  // Resets it before its rows are all read (it must not stay pending).
  void azzera();
  QVariant valore(int colonna) const;
  // The same column without a QVariant: its kind, then its value of that kind (text in UTF-8,
  // valid until the next step).
  enum Classe { Nullo, Intero, Reale, Testo, Blob };
  Classe classe(int colonna) const;
  qint64 intero(int colonna) const;
  double reale(int colonna) const;
  std::string_view testoUtf8(int colonna) const;
  int colonne() const;
  // The rowid of the connection's last insert.
  qint64 ultimoRowid() const;
  QString errore() const { return errore_; }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  QString errore_;
};

}  // namespace orv
