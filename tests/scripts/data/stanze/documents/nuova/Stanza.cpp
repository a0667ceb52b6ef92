// A room the check gives no rank to.
#include "documents/datamodule/UDMDocumento_RK.h"
