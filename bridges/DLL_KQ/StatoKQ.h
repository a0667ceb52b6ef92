#pragma once
// What the accounting bridge's exports share: the accounting database, opened as the
// accounting program opens it (CFGDB.txt of the bridge's own folder, accounting/core), and the
// call log.
#include <QJsonValue>
#include <QString>

namespace orv::contabilita {
class TDM;
}

namespace orv::dllkq {

// The accounting data module, connected and upgraded on first need; null when the database
// cannot be opened.
contabilita::TDM* DatabaseContabile();
void ChiudiDatabaseContabile();
// Records a call: its inputs as an array.
void Registra(const char* funzione, const QJsonValue& ingressi);

}  // namespace orv::dllkq
