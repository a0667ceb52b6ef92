#pragma once
// Object routines the upgrade runs on: domains, fields, primary keys, indexes, key generators.
// Each looks the object up and acts only when needed; failures are silent (the upgrade checks
// the outcome afterwards). They stand in for the shared object helpers of core/util until
// those exist, and keep their arguments so that the switch is a rename.
#include <QSqlDatabase>
#include <QString>

namespace orv::struttura {

bool CreaDomini(QSqlDatabase& db, bool soloStr15);
void AdeguaCampo(QSqlDatabase& db, const QString& tabella, const QString& campo,
                 const QString& dominio, bool nonNullo);
void CreaChiavePrimaria(QSqlDatabase& db, const QString& tabella, const QString& nome,
                        const QString& campi);
void CreaIndice(QSqlDatabase& db, const QString& tabella, const QString& campi, bool unico,
                const QString& prefisso);
void CreaGeneratore(QSqlDatabase& db, const QString& tabella, const QString& campo);

}  // namespace orv::struttura
