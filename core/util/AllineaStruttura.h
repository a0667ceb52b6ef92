#pragma once
// The structure aligner of every database of the suite: it reads the catalogue once and
// brings the described tables (core/util/Tracciato.h) to their description.
#include <QList>
#include <QSqlDatabase>

#include "core/util/OggettiDB.h"
#include "core/util/Tracciato.h"

namespace orv {

// Aligns the tables in order. A missing table is created with all its fields in one statement;
// an existing one gets its missing fields at the end, in order, and its fields moved onto their
// domain when it differs and made not null once no null is left (never nullable again; a
// column typed in place is only added, never retyped). Then come the table's objects, in the
// order listed, and the `trigger` that go right after it. A table to be recreated at every run
// is dropped first, with its triggers and key procedure.
//
// Answers the failures in the order met, each with the refused statement and the engine's
// message; what is still missing or different at the end and no failed statement already
// accounts for is added with the statement it would have taken. Empty: the structure is as
// described.
QList<EsitoIstruzione> AllineaStruttura(const QSqlDatabase& db, const QList<Tabella>& tabelle,
                                        const QList<TriggerTabella>& trigger = {});

}  // namespace orv
