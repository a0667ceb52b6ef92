// A folder including a later one.
#include "core/config/Configurazione.h"
#include "pricelist/data/UDMPexoral.h"
