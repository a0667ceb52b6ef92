#pragma once
// The one checked way to run a statement on a database connection. Outside a transaction of the
// caller's, a Firebird statement runs in a transaction of its own, committed at once and rolled
// back when the statement or its commit fails; inside the caller's transaction it joins it and
// leaves the outcome to the caller. A failure comes back with the engine's own words.
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>

namespace orv {

// Values bound to a statement: in order to its "?" marks, or by name to its ":name" marks.
class ValoriSql {
 public:
  ValoriSql() = default;
  ValoriSql(QVariantList posizionali) : posizionali_(std::move(posizionali)) {}
  ValoriSql(std::initializer_list<QVariant> posizionali) : posizionali_(posizionali) {}
  // Names with their colon (":P0"); a name the statement lacks binds nothing.
  static ValoriSql PerNome(QList<QPair<QString, QVariant>> nominati);
  // Bound by the caller's own routine on the prepared query; its false fails the statement.
  static ValoriSql DaLegatore(std::function<bool(QSqlQuery&)> legatore);

  bool vuoti() const { return posizionali_.isEmpty() && nominati_.isEmpty() && !legatore_; }
  bool lega(QSqlQuery& query) const;

 private:
  QVariantList posizionali_;
  QList<QPair<QString, QVariant>> nominati_;
  std::function<bool(QSqlQuery&)> legatore_;
};

// The engine's own text of a driver error (its status vector as the client library words it),
// the driver's whole text when there is none.
QString TestoErrore(const QSqlError& errore);

// Runs one statement that returns no rows. Without values the text reaches the server untouched
// (no placeholder rewriting, so PSQL ":variables" survive). False, with the reason in `errore`,
// when the statement or its commit is refused; a statement of its own then leaves nothing open.
bool EseguiControllato(const QSqlDatabase& db, const QString& sql, const ValoriSql& valori = {},
                       QString* errore = nullptr);

// Statements without values that change the structure, in one transaction with one commit (on a
// database with forced writes each commit waits for the disk). False, with the reason, when any
// of them or the commit is refused: then none of them took effect.
bool EseguiStrutturaInsieme(const QSqlDatabase& db, const QStringList& istruzioni,
                            QString* errore = nullptr);

// Runs a query on `query` (forward-only), positioned before its first row; the reason in
// `errore` when it fails. Joins whatever transaction the connection has.
bool ApriControllato(QSqlQuery& query, const QString& sql, const ValoriSql& valori = {},
                     QString* errore = nullptr);

// First column of the first row into `valore` (an invalid QVariant when there is no row); false
// when the query or the reading of its first row fails.
bool PrimoValore(const QSqlDatabase& db, const QString& sql, const ValoriSql& valori,
                 QVariant* valore, QString* errore = nullptr);

}  // namespace orv
