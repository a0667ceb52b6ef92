#pragma once
// What the master data gives the main data module at start-up: the drag text of records,
// inserting an item by code, the first-note operations and the memory tables' events.
namespace orv {
class TDM_RK;
void RegistraServiziAnagrafiche(TDM_RK& dm);
}  // namespace orv
