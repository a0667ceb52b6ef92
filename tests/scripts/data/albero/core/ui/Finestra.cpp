// Windows may use widgets and the engine below them.
#include <QDialog>

#include "core/util/Query.h"
