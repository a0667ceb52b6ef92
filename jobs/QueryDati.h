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

void EseguiDati(const QSqlDatabase& db, const QString& sql, const QVariantList& valori = {});

// Runs `lavoro` in one transaction of the connection: committed when it returns, rolled back
// (and the error thrown again) when it throws or the commit fails.
template <class F>
void InTransazione(const QSqlDatabase& db, F&& lavoro);

void ApriTransazione(QSqlDatabase db);
void ConfermaTransazione(QSqlDatabase db);
void AnnullaTransazione(QSqlDatabase db);

template <class F>
void InTransazione(const QSqlDatabase& db, F&& lavoro) {
  ApriTransazione(db);
  try {
    lavoro();
    ConfermaTransazione(db);
  } catch (...) {
    AnnullaTransazione(db);
    throw;
  }
}

}  // namespace orv
