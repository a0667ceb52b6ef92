/*
 * Answers local selects on a memory table with values already copied out, so callers never hold a
 * live cursor. Each read goes through the statement kept for its table and text and closes the
 * cursor before returning.
 */
#include "documents/datamodule/LetturaLocale.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/dataset/MemTable.h"

namespace orv {

LettureLocali::LettureLocali() = default;
LettureLocali::~LettureLocali() = default;

void LettureLocali::Dimentica() { preparate_.clear(); }

QSqlQuery* LettureLocali::Esegui(MemTable& tabella, const QString& sql,
                                 const QVariantList& valori) {
  // The lookup adds an empty entry for a new key. A failed prepare empties it again, so the next
  // call with the same text tries afresh.
  auto& q = preparate_[{&tabella, sql}];
  if (!q) {
    q = std::make_unique<QSqlQuery>(tabella.Connessione());
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
      q.reset();
      return nullptr;
    }
  }
  for (int k = 0; k < valori.size(); ++k) q->bindValue(k, valori[k]);
  return q->exec() ? q.get() : nullptr;
}

QVariantList LettureLocali::Riga(MemTable& tabella, const QString& sql,
                                 const QVariantList& valori) {
  QVariantList riga;
  if (QSqlQuery* q = Esegui(tabella, sql, valori)) {
    // The record carries the row's values too: it is taken once.
    if (q->next())
      for (int c = 0, n = q->record().count(); c < n; ++c) riga << q->value(c);
    // Closes the cursor but keeps the statement prepared for the next values.
    q->finish();
  }
  return riga;
}

QStringList LettureLocali::Colonna(MemTable& tabella, const QString& sql,
                                   const QVariantList& valori) {
  QStringList lista;
  if (QSqlQuery* q = Esegui(tabella, sql, valori)) {
    while (q->next()) lista << q->value(0).toString();
    q->finish();
  }
  return lista;
}

}  // namespace orv
