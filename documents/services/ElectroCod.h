#pragma once
// The ElectroCod classification of electrical products loaded into the item tree: a root "EC"
// and one node per code, a first level keyed by the code's first two characters and one level
// for each further character. Running it again on a newer file updates the descriptions.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace orv {

struct EsitoElectroCod {
  bool ok = false;       // false: nothing written (missing file, database error in `errore`)
  int importati = 0;     // lines written as nodes, new or updated
  QStringList errori;    // lines left out: "Riga n: reason"
  QString errore;
};

// Reads `nf` (CR LF lines of "code";"description"…, UTF-8 or Windows-1252) and writes every
// line's node in one transaction. A node is found again by its parent and its own code part.
EsitoElectroCod ImportaElectroCodFromCSV(const QSqlDatabase& db, const QString& nf);

}  // namespace orv
