#pragma once
// Qt's own texts (standard buttons, file and colour dialogs, context menus) in Italian.
#include <QString>

class QCoreApplication;

namespace orv {

// Installs Qt's Italian translations on the application (the program's folder first, then the
// system's Qt translations). Returns the file loaded, empty when none was found: the program
// goes on with Qt's English texts.
QString CaricaTraduzioniQt(QCoreApplication& app);

}  // namespace orv
