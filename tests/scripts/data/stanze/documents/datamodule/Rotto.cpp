// The lowest room including the composition root above it.
#include "documents/RegistraDocumenti.h"
#include "documents/datamodule/UDMDocumento_RK.h"
