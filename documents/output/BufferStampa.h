#pragma once
// The print buffers of a document: TStampaT (one head record) and TStampaD (one record per
// printed row), every field a ready text in the Italian format, so that a template only places
// them. They are the document data module's tables of those names; their field names are the
// interface of every stored template.
#include <QByteArray>
#include <QSqlDatabase>

#include "core/datamodule/ServiziStampa.h"

namespace orv {

class IDocumentoDM;
class MemTable;

// The fields of the buffers, declared on a closed table that has none yet.
void DefinisciTStampaT(MemTable& t);
void DefinisciTStampaD(MemTable& t);

// The delivery text of a row: empty up to 1 January 2000, the three markers of 2 to 4 January
// 2000, otherwise the date as dd/mm/yy.
QString TestoConsegna(const QVariant& dataconsegna);

// Fills both buffers of the open document (TMemTesta's current record, every row of TMemDett)
// with the print options; `db` answers the bank, address kind, deadlines, liquidator and EAN-13
// reads. `Firma`: the signature picture's bytes, or none. Nothing is written to the document.
void PreparaStampaDocumento(IDocumentoDM& DBDoc, const QSqlDatabase& db,
                            const OpzioniStampaDocumento& opzioni,
                            const QByteArray* Firma = nullptr);

}  // namespace orv
