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

// For a database already at its structure version, whose description may since have grown
// without a new version: only what loses nothing. A nullable field missing from an existing
// table is added; a field whose described domain is text of the same kind as its own, only
// longer, is moved onto it; a fixed-name index (IndiceSeManca) missing on an existing table is
// made. Nothing else is touched (missing tables, keys, narrower or other types wait for a
// versioned step). Everything runs in one transaction: committed when every
// statement went through, rolled back at the first refusal, which is the answer. `eseguite`
// gets the number of statements committed.
QList<EsitoIstruzione> AllargaStruttura(const QSqlDatabase& db, const QList<Tabella>& tabelle,
                                        int* eseguite = nullptr);

}  // namespace orv
