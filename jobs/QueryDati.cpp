#include "jobs/QueryDati.h"

#include <QSqlError>
#include <QSqlRecord>

#include "core/datamodule/ServiziDM.h"
#include "platform/dataset/ValoriLetti.h"

namespace orv {

QueryDati::QueryDati(const QSqlDatabase& db, const QString& sql, const QVariantList& valori)
    : db_(db), q_(db) {
  q_.setForwardOnly(true);
  if (!q_.prepare(sql)) throw ErroreDati(q_.lastError().text());
  for (int k = 0; k < valori.size(); ++k) q_.bindValue(k, valori[k]);
  if (!q_.exec()) throw ErroreDati(q_.lastError().text());
  const QSqlRecord r = q_.record();
  fisse_ = ColonneCharFisse(r, db_);
  blobTesto_.resize(r.count());
  for (int i = 0; i < r.count(); ++i) blobTesto_[i] = ColonnaBlobTesto(r, i, db_);
}

QVariant QueryDati::value(int colonna) const {
  if (colonna < 0 || colonna >= fisse_.size()) return {};
  const QVariant v = ValoreLetto(q_, colonna, fisse_[colonna]);
  if (blobTesto_[colonna] && !v.isNull() && v.metaType().id() == QMetaType::QByteArray)
    return QString::fromUtf8(v.toByteArray());
  return v;
}

QVariant QueryDati::value(const QString& nome) const { return value(q_.record().indexOf(nome)); }

void EseguiDati(const QSqlDatabase& db, const QString& sql, const QVariantList& valori) {
  QueryDati q(db, sql, valori);
}

void ApriTransazione(QSqlDatabase db) {
  if (!db.transaction()) {
    const QString e = db.lastError().text();
    throw ErroreDati(e.trimmed().isEmpty() ? QStringLiteral("Impossibile aprire la transazione.")
                                           : e);
  }
}

void ConfermaTransazione(QSqlDatabase db) {
  if (!db.commit()) throw ErroreDati(db.lastError().text());
}

void AnnullaTransazione(QSqlDatabase db) { db.rollback(); }

}  // namespace orv
