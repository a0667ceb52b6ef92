/*
 * Reads the lists behind a choice dialog: document types with their group captions, and the
 * price-list codes of one list. Each query works on the connection passed in, and a failed one
 * yields an empty list rather than an error.
 */
#include "core/ui/TWDialogs_RKLogica.h"

#include <QSqlQuery>
#include <QVariant>

namespace orv {

QString GruppoTipoDocumento(const QString& flagSys) {
  // An empty flag gives a null character, which matches no letter below and so falls through to
  // the empty caption.
  const QChar prima = flagSys.isEmpty() ? QChar() : flagSys.at(0).toUpper();
  if (prima == 'V') return QStringLiteral("DOCUMENTI DI VENDITA");
  if (prima == 'A') return QStringLiteral("ACQUISTO");
  if (prima == 'B') return QStringLiteral("BUONI DI LAVORO");
  if (prima == 'L') return QStringLiteral("ALTRI DOCUMENTI");
  if (prima == 'R') return QStringLiteral("RESI");
  return {};
}

QList<VoceTipoDocumento> TipiDocumento(const QSqlDatabase& db) {
  QList<VoceTipoDocumento> voci;
  QSqlQuery q(db);
  // The IS NULL test is needed because in SQL a NULL compared with <> 'S' is not true, so those
  // rows would be dropped.
  if (!q.exec("SELECT CODICE, DESCRIZIONE, FLAG_SYS FROM TIPODOCEM WHERE CANCELLATO IS NULL "
              "OR CANCELLATO <> 'S' ORDER BY DESCRIZIONE"))
    return voci;
  while (q.next())
    voci.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                 GruppoTipoDocumento(q.value(2).toString())});
  return voci;
}

QStringList SigleListino(const QSqlDatabase& db, const QString& listino) {
  QStringList sigle;
  QSqlQuery q(db);
  q.prepare("SELECT DISTINCT SIGLALIS FROM CONNESSIONI WHERE LISTINO = ? ORDER BY 1");
  q.addBindValue(listino);
  if (q.exec())
    while (q.next()) sigle << q.value(0).toString().trimmed();
  return sigle;
}

}  // namespace orv
