#pragma once
// Statements of the data module's services whose database errors reach the caller: a failure
// throws ErroreDati with the engine's text. Values are bound in order ("?" placeholders) and
// read as the program expects them: CHAR text without its pad blanks, text BLOBs as text.
// Inside an open transaction of the connection the statements join it.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>

#include "core/datamodule/ServiziDM.h"
#include "platform/TransazioneFb.h"

namespace orv {

class QueryDati {
 public:
  QueryDati(const QSqlDatabase& db, const QString& sql, const QVariantList& valori = {});
  bool next() { return q_.next(); }
  QVariant value(int colonna) const;
  QVariant value(const QString& nome) const;
  QSqlQuery& query() { return q_; }

 private:
  QSqlDatabase db_;
  QSqlQuery q_;
  QVector<bool> fisse_, blobTesto_;
};

// One statement that returns no rows, through the checked executor.
void EseguiDati(const QSqlDatabase& db, const QString& sql, const QVariantList& valori = {});

// Runs `lavoro` in one transaction scope of the connection: committed when it returns, rolled
// back when it throws (the error thrown again) or the commit fails (ErroreDati with the
// engine's words). Inside the caller's transaction the outcome stays the caller's.
template <class F>
void InTransazione(const QSqlDatabase& db, F&& lavoro) {
  TransazioneFb transazione(db);
  if (!transazione.aperta()) throw ErroreDati(transazione.errore());
  lavoro();
  QString errore;
  if (!transazione.conferma(&errore)) throw ErroreDati(errore);
}

}  // namespace orv
