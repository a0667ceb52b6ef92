/*
 * Converts variants and data sets to JSON for printing. The record and row functions pass each
 * field through InJson, so a value looks the same wherever it appears.
 */
#include "apps/tools/strumento/Json.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "platform/dataset/DataSet.h"

namespace orv::strumento {

QJsonValue InJson(const QVariant& v) {
  // Tested before the type, because a null variant can still carry one: a null integer would
  // otherwise print as 0.
  if (!v.isValid() || v.isNull()) return QJsonValue::Null;
  switch (v.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
      QJsonArray a;
      // Recursive, so nested lists and the nulls inside them follow the same rules.
      for (const QVariant& e : v.toList()) a.append(InJson(e));
      return a;
    }
    case QMetaType::QDate:
      return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
      return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::QTime:
      return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QByteArray:
      return QString::fromLatin1(v.toByteArray().toBase64());
    case QMetaType::Bool:
      return v.toBool();
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
      return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
      return v.toDouble();
    default:
      // Types not listed above are printed as their text form.
      return v.toString();
  }
}

QJsonObject RecordJson(const DataSet& d) {
  QJsonObject o;
  for (int i = 0; i < d.FieldCount(); ++i) o.insert(d.Field(i).Nome, InJson(d.Value(i)));
  return o;
}

QJsonArray RigheJson(const DataSet& d) {
  QJsonArray a;
  // A closed data set gives an empty array, not an error.
  if (!d.Active()) return a;
  for (int r = 0; r < d.RecordCount(); ++r) {
    QJsonObject riga;
    for (int c = 0; c < d.FieldCount(); ++c) riga.insert(d.Field(c).Nome, InJson(d.ValoreRiga(r, c)));
    a.append(riga);
  }
  return a;
}

}  // namespace orv::strumento
