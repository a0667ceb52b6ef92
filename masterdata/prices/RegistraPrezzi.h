#pragma once

namespace orv {

class TDM_RK;

// The item price policy on the main data module: markup schemes and sale prices, items priced
// with a discount sheet, the price-list queries, costs from purchase documents and the
// synchronisation with the price lists.
void RegistraServiziPrezzi(TDM_RK& dm);

}  // namespace orv
