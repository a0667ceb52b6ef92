#pragma once
// The fields of the document data module's own tables, declared once as data: the head (the
// DOCT columns, work fields beginning "_" and lookups), the rows (DOCD columns and work
// fields), the e-invoice data rows (DOCPA) and the small work tables. The lookup tables and
// the items cache take the columns of their source queries instead.
#include <QString>

namespace orv {

class MemTable;

void DefinisciTesta(MemTable& tabella);
// `seconda`: the second rows table (it has _PREZZOLORDO_STR, not _CODALTSUSTAMPA).
void DefinisciRighe(MemTable& tabella, bool seconda);
void DefinisciFPA(MemTable& tabella);
void DefinisciCommesse(MemTable& tabella);
void DefinisciSezioni(MemTable& tabella);
void DefinisciContropartita(MemTable& tabella);

}  // namespace orv
