#pragma once
// How the upgrade sends its own statements (drops, triggers, procedures, tables).
#include <QSqlDatabase>
#include <QString>

namespace orv {

// One statement in a transaction of its own on the connection's attachment, rolled back when
// the statement or its commit fails. False on failure.
bool EseguiDDL(const QSqlDatabase& db, const QString& sql);

}  // namespace orv
