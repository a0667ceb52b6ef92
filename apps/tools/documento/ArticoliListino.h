#pragma once
// orv_documento's `articoli-listino <file> [listino_provenienza]`: a price-list articles XML as
// document rows and article data, {"righe": [[19 values]], "articoli": [[30 values]]}.
#include <QJsonDocument>
#include <QString>
#include <QStringList>

namespace orv::documento {

// Exit code 0 done, 1 refused (file missing or unreadable, not an articles XML with rows).
int ArticoliListino(const QStringList& arg, QJsonDocument& uscita, QString& motivo);

}  // namespace orv::documento
