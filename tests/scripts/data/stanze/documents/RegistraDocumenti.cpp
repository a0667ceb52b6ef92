// The composition root at the subsystem's top may include every engine room.
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/output/StampaDocumenti.h"
#include "documents/services/ServiziRighe.h"
