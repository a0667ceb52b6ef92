/*
 * Keeps a counter in a dynamic property of the connection's driver and recognises structure
 * statements by their first word.
 */
#include "platform/CambiStruttura.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QVariant>

namespace orv {

namespace {

constexpr char kCambiStruttura[] = "orv_cambi_struttura";

}  // namespace

quint64 CambiStruttura(const QSqlDatabase& db) {
  const QSqlDriver* d = db.driver();
  // A driver never marked has no such property, which converts to 0.
  return d ? d->property(kCambiStruttura).toULongLong() : 0;
}

void StrutturaCambiata(const QSqlDatabase& db) {
  if (QSqlDriver* d = db.driver()) d->setProperty(kCambiStruttura, CambiStruttura(db) + 1);
}

bool IstruzioneDiStruttura(const QString& sql) {
  // "  alter table X" gives "alter", which matches because case is ignored.
  const QString primo = sql.trimmed().section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
  for (const char* parola : {"CREATE", "ALTER", "DROP", "RECREATE", "COMMENT", "DECLARE"})
    if (primo.compare(QLatin1String(parola), Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace orv
