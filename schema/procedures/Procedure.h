#pragma once
// The final procedure bodies, by group, in the order the upgrade creates them.
#include "schema/Tracciato.h"

namespace orv {

// Stock on hand, order fulfilment and order state.
const QList<IstruzioneSQL>& ProcedureMagazzinoOrdini();
// Commissions, credit limit, letters of intent, grouped collections, item tree, job-site
// counts, plants and database utilities.
const QList<IstruzioneSQL>& ProcedureProvvigioniImpianti();

}  // namespace orv
