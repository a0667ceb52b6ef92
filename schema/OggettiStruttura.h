#pragma once
// Former home of the upgrade's object routines, kept for the callers that still include it:
// the routines are the shared ones of core/util/OggettiDB.h.
#include "core/util/OggettiDB.h"

namespace orv::struttura {

using orv::AdeguaCampo;
using orv::CreaChiavePrimaria;
using orv::CreaDomini;
using orv::CreaGeneratore;
using orv::CreaIndice;

}  // namespace orv::struttura
