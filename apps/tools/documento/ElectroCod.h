#pragma once
// orv_documento's `electrocod <file>`: the ElectroCod classification into the item tree,
// {"importati": n, "errori": ["Riga n: …"]}.
#include <QJsonDocument>
#include <QString>
#include <QStringList>

namespace orv {
class TDM_RK;
}

namespace orv::documento {

// Exit code 0 done, 1 refused (file missing or unreadable, database error: nothing written).
int ElectroCod(TDM_RK& dm, const QStringList& arg, QJsonDocument& uscita, QString& motivo);

}  // namespace orv::documento
