/*
 * Turns command texts into checked ids and JSON, and values back into JSON. A text that fails its
 * test leaves by a thrown ArgomentiErrati, so callers use the results without testing them.
 */
#include "apps/tools/servizi_dm/Argomenti.h"

#include <QDate>

#include "apps/tools/strumento/Json.h"

namespace orv::servizi_dm {

// Zero and negative numbers pass: a caller that needs a positive id has to test for it.
qint64 Id(const QString& testo, const char* cosa) {
  bool ok = false;
  const qint64 n = testo.toLongLong(&ok);
  if (!ok)
    throw ArgomentiErrati{QString::fromLatin1(cosa) + QStringLiteral(" non numerico: ") + testo};
  return n;
}

void Quanti(const QString& comando, const QStringList& p, int minimo, int massimo) {
  if (p.size() < minimo || (massimo >= 0 && p.size() > massimo))
    throw ArgomentiErrati{QStringLiteral("numero di argomenti errato per ") + comando};
}

QJsonDocument Documento(const QString& testo) {
  QJsonParseError e;
  const QJsonDocument d = QJsonDocument::fromJson(testo.toUtf8(), &e);
  if (d.isNull()) throw ArgomentiErrati{QStringLiteral("JSON non valido: ") + e.errorString()};
  return d;
}

QJsonObject Oggetto(const QString& testo) {
  QJsonParseError e;
  const QJsonDocument d = QJsonDocument::fromJson(testo.toUtf8(), &e);
  if (!d.isObject()) throw ArgomentiErrati{QStringLiteral("JSON non valido: ") + e.errorString()};
  return d.object();
}

QJsonValue ValoreONull(const QVariant& v) {
  // An empty text or an invalid date can sit in a variant that is not null itself, hence the tests
  // by type.
  if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()) ||
      (v.typeId() == QMetaType::QDate && !v.toDate().isValid()))
    return QJsonValue::Null;
  return strumento::InJson(v);
}

QJsonArray Ids(const QList<qint64>& ids) {
  QJsonArray a;
  for (qint64 id : ids) a.append(id);
  return a;
}

}  // namespace orv::servizi_dm
