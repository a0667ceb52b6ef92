#pragma once
// The accounting database LUDRAFIN.FDB: the base objects every such database starts with, the
// lock that serialises structure work between programs, and the creation of a new one. The
// upgrade (Restructure) adds the rest.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <memory>

#include "core/util/BloccoStruttura.h"

namespace orv {
struct DestinazioneDb;
}

namespace orv::contabilita {

inline constexpr char NomeDatabaseLudrafin[] = "LUDRAFIN.FDB";

namespace StrutturaLudrafin {

// Journal triggers shared by the base objects and the upgrade steps that replace older forms.
QString TriggerRegistrazioniAD0();
QString TriggerRegistrazioniAU0();
// The account totals (TOTALIZZA), also brought to older databases by the upgrade.
QString ProceduraTotalizza();

// The triggers among the base objects.
QStringList TriggerBase();

// Looks each base object up in the catalogue (domains, generators, tables with their fields,
// keys and indexes, procedures, triggers) and makes the missing ones, whatever made the file and
// wherever an earlier run stopped. Throws ErroreDatabase at the first refused statement or
// failed read. To be run holding BloccoStruttura.
void CompletaStrutturaBase(const QSqlDatabase& db);

// Serialises the structure work on one accounting database between programs (see
// BloccoStrutturaDb), on a table of its own.
class BloccoStruttura : public BloccoStrutturaDb {
 public:
  explicit BloccoStruttura(const QSqlDatabase& db) : BloccoStrutturaDb(db, Tabella) {}
  static constexpr const char* Tabella = "STRUTTURA_BLOCCO";
};

inline constexpr int AttesaBloccoStrutturaMs = AttesaBloccoStrutturaPredefinitaMs;

// A new database: the file with character set UTF8 (put in place only once complete, see
// orv::CreaDatabase), then its base objects. A file that another program made meanwhile is
// completed the same way. False, with the reason in `errore`, when it cannot be created or
// completed.
// The same on any destination, embedded or on a server (where the server makes the file).
bool CreaDatabase(const DestinazioneDb& destinazione, QString* errore = nullptr);
bool CreaDatabase(const QString& percorso, const QString& utente, const QString& password,
                  QString* errore = nullptr);

}  // namespace StrutturaLudrafin
}  // namespace orv::contabilita
