// The output may include the attachments, the lowest room.
#include "documents/attachments/DocSuDB.h"
#include "documents/services/ServiziRighe.h"
