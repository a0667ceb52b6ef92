#pragma once
// A count of the structure statements (CREATE, ALTER, DROP, RECREATE ...) run on a connection
// through the checked executors of IstruzioniFb.h, kept on the connection's driver, which every
// copy of the connection shares. Whoever keeps what it learnt of the catalogue for a connection
// (a relation's columns, a statement's fields) notes the count and learns again once it moved.
#include <QSqlDatabase>
#include <QString>

namespace orv {

quint64 CambiStruttura(const QSqlDatabase& db);
void StrutturaCambiata(const QSqlDatabase& db);
// Whether the statement's first word makes it a structure statement.
bool IstruzioneDiStruttura(const QString& sql);

}  // namespace orv
