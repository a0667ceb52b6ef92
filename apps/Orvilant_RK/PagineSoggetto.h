#pragma once
// The subject card's pages whose frames live in folders that cannot see the card's (jobs,
// contracts, plants and visits of the jobs' windows, the document list of the finance windows):
// registered by the program, which sees them all.
namespace orv {
class TDM_RK;
void RegistraPagineSoggetto(TDM_RK& dm);
}  // namespace orv
