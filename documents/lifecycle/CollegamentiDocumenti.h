#pragma once
// Which documents were derived from which (an order into a delivery note, delivery notes into an
// invoice): table DEST_TESTA, one row per document of origin, its derived documents as entries
// TYPE_ID each followed by "|".
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace orv {

// Adds the entry of the derived document to the row of `origine` (made when missing), once.
// The row is read locked and written in one transaction, so two desks adding to one origin
// both keep their entry. False, nothing written, on a database refusal (reason in `errore`).
bool AggiungiDestinazione(const QSqlDatabase& db, qint64 origine, qint64 destinazione,
                          const QString& destinazione_tipo, QString* errore = nullptr);
// The ids of a DESTINAZIONE_T text in entry order; with `listadoc` also one line per id:
// type description + " nr. " + number + " del " + dd/mm/yyyy + " (" + id + ")".
void EstraiDestinazione(const QSqlDatabase& db, const QString& stringa_origine,
                        QStringList& destinazione, QStringList* listadoc);
// Removes the entry `estrai` (TYPE_ID) from the row of `dadove` (every row when 0 or less), and
// deletes the rows left empty, in one transaction.
bool RimuoviCollegamentiDocumenti(const QSqlDatabase& db, const QString& estrai, qint64 dadove,
                                  QString* errore = nullptr);

}  // namespace orv
