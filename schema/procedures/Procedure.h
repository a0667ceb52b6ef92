#pragma once
// The final procedure bodies, by group, in the order the upgrade creates them, and the
// placeholders the first step derives from them.
#include "schema/Tracciato.h"

namespace orv {

// Stock on hand, order fulfilment and order state.
const QList<IstruzioneSQL>& ProcedureMagazzinoOrdini();
// Commissions, credit limit, letters of intent, grouped collections, item tree, job-site
// counts, plants and database utilities.
const QList<IstruzioneSQL>& ProcedureProvvigioniImpianti();

// The placeholder of a final procedure: its header up to the line "as" (name, parameters,
// returns), then a body that only sets the outputs to null and suspends once when the final
// one returns rows.
IstruzioneSQL Segnaposto(const IstruzioneSQL& finale);

}  // namespace orv
