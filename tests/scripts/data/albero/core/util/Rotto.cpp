// Offences the include check must find: a Qt Widgets header and a window folder in an engine
// folder, and the client library's header outside platform/FbClient.
#include <QDialog>
#include <ibase.h>

#include "core/ui/MostraMessaggio.h"
#include "core/util/Query.h"
