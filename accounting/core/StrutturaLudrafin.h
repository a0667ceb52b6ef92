#pragma once
// The accounting database LUDRAFIN.FDB: the base objects every such database starts with, and
// the creation of a new, empty one. The upgrade (Restructure) adds the rest.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace orv::contabilita {

inline constexpr char NomeDatabaseLudrafin[] = "LUDRAFIN.FDB";

namespace StrutturaLudrafin {

// Statements creating the base objects, in order (domains, generators, tables, keys,
// procedures, triggers).
QStringList ScriptBase();

// Journal triggers shared by the creation script and the upgrade steps that replace older forms.
QString TriggerRegistrazioniAD0();
QString TriggerRegistrazioniAU0();

// Runs ScriptBase on an open, empty database, statement by statement; throws ErroreDatabase.
void CreaStrutturaBase(const QSqlDatabase& db);

// Creates the file with character set UTF8 and the base objects. False, with the reason in
// `errore`, when the file exists already or cannot be created.
bool CreaDatabase(const QString& percorso, const QString& utente, const QString& password,
                  QString* errore = nullptr);

}  // namespace StrutturaLudrafin
}  // namespace orv::contabilita
