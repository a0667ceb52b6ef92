#pragma once
// The codes a request names (document type, causal, subject) must be in their tables. A read
// that fails is told in the engine's words: a damaged database is no unknown code.
#include <QString>
#include <QVariant>

#include "core/datamodule/TDM_RK.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv::documento {

// Empty when `sql` (one value at :P0) finds a row; `assente` when it finds none; the engine's
// error when the read fails.
inline QString CodiceAssente(TDM_RK& dm, const QString& sql, const QVariant& valore,
                             const QString& assente) {
  QueryDataSet q(dm.Connessione);
  q.SetSQL(sql);
  q.SetParametro("P0", valore);
  if (!q.Open()) return QStringLiteral("Lettura dal database non riuscita: ") + q.UltimoErrore();
  return q.RecordCount() > 0 ? QString() : assente;
}

}  // namespace orv::documento
