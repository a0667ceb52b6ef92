/*
 * Runs statements through the checked executors and turns their failures into a thrown ErroreDati.
 * The constructor opens the query and works out once, per column, which conversions `value`
 * applies to each row.
 */
#include "jobs/QueryDati.h"

#include <QSqlError>
#include <QSqlRecord>

#include "core/datamodule/ServiziDM.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/ValoriLetti.h"

namespace orv {

QueryDati::QueryDati(const QSqlDatabase& db, const QString& sql, const QVariantList& valori)
    : db_(db), q_(db) {
  QString errore;
  if (!ApriControllato(q_, sql, valori, &errore)) throw ErroreDati(errore);
  const QSqlRecord r = q_.record();
  fisse_ = ColonneCharFisse(r, db_);
  blobTesto_.resize(r.count());
  for (int i = 0; i < r.count(); ++i) blobTesto_[i] = ColonnaBlobTesto(r, i, db_);
}

QVariant QueryDati::value(int colonna) const {
  // An unknown column name arrives here as -1 from indexOf and gives an invalid QVariant, not an
  // error, so a misspelt name reads like a missing value.
  if (colonna < 0 || colonna >= fisse_.size()) return {};
  const QVariant v = ValoreLetto(q_, colonna, fisse_[colonna]);
  if (blobTesto_[colonna] && !v.isNull() && v.metaType().id() == QMetaType::QByteArray)
    return QString::fromUtf8(v.toByteArray());
  return v;
}

QVariant QueryDati::value(const QString& nome) const { return value(q_.record().indexOf(nome)); }

void EseguiDati(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QString errore;
  if (!EseguiControllato(db, sql, valori, &errore)) throw ErroreDati(errore);
}

}  // namespace orv
