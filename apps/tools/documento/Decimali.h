#pragma once
// orv_documento's `decimali '[v1,v2,…]'`: the display format of each value, as a JSON array.
#include <QJsonDocument>
#include <QString>
#include <QStringList>

namespace orv::documento {

// Exit code 0 done, 2 when the argument is not a JSON array of numbers (reason in `motivo`).
int Decimali(const QStringList& arg, QJsonDocument& uscita, QString& motivo);

}  // namespace orv::documento
