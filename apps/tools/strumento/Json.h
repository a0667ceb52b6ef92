#pragma once
// How every tool prints a value: null when empty, numbers and booleans as themselves, dates as
// "yyyy-mm-dd", date-times ISO 8601, times "HH:mm:ss", bytes in base64, lists as arrays; a
// record as an object by field name.
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace orv {
class DataSet;
}

namespace orv::strumento {

QJsonValue InJson(const QVariant& v);
// The current record of `d`, every field by its name.
QJsonObject RecordJson(const DataSet& d);
// Every row of `d`, from the first, without moving its cursor.
QJsonArray RigheJson(const DataSet& d);

}  // namespace orv::strumento
