// The lifecycle including the services that sit above it.
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/services/DocumentiGrossisti.h"
