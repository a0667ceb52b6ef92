#pragma once
// How orv_documento's commands print a field: null when empty, numbers as numbers, dates as
// "yyyy-mm-dd", a record as an object by field name.
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

#include "platform/dataset/DataSet.h"

namespace orv::documento {

inline QJsonValue InJson(const QVariant& v) {
  if (v.isNull() || !v.isValid()) return QJsonValue::Null;
  switch (v.metaType().id()) {
    case QMetaType::QDate:
      return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
      return v.toDateTime().toString(Qt::ISODate);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
      return v.toDouble();
    case QMetaType::Bool:
      return v.toBool();
    case QMetaType::QByteArray:
      return QString::fromUtf8(v.toByteArray());
    default:
      return v.toString();
  }
}

// The current record of `d`, every field by its name.
inline QJsonObject RecordJson(const DataSet& d) {
  QJsonObject o;
  for (int i = 0; i < d.FieldCount(); ++i) o.insert(d.Field(i).Nome, InJson(d.Value(i)));
  return o;
}

}  // namespace orv::documento
