#pragma once
// One row operation of a `righe` request, shared by the commands that run documents: an object
// of fields appends a row; "modifica": n edits the row whose NRIGA is n; "inserisci_articolo":
// id (with "qta") puts the item in as a drop does; "manuale": [19 values] a row without item.
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QVariant>

#include "apps/tools/strumento/Strumento.h"

namespace orv {
class DataSet;
class TDM_RK;
class TDMDocumento_RK;
}  // namespace orv

namespace orv::documento {

// Keys of a row operation that are not fields.
const QStringList& ChiaviSpecialiRiga();
QVariant DaJson(const QJsonValue& v);
// The fields of `oggetto` that the table may take; `speciali` are keys that are not fields.
strumento::Esito ControllaCampi(const DataSet& t, const QJsonObject& oggetto,
                                const QStringList& speciali);
// In alphabetical order (QJsonObject keeps its keys so).
void ImpostaCampi(DataSet& t, const QJsonObject& oggetto, const QStringList& speciali);
// A row operation checked before anything is done (exit 2 when malformed).
strumento::Esito ControllaRiga(const DataSet& righe, const QJsonValue& r);
// Runs it; `n` numbers it in the reasons (exit 1 when refused).
strumento::Esito EseguiRiga(TDM_RK& dm, TDMDocumento_RK& doc, const QJsonObject& riga, int n);

}  // namespace orv::documento
