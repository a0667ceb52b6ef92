#pragma once
// Qt in Italian: its own texts (standard buttons, file and colour dialogs, context menus) and
// the dates and numbers its widgets show and read.
#include <QString>

class QCoreApplication;

namespace orv {

// Installs Qt's Italian translations on the application (the program's folder first, then the
// system's Qt translations) and makes the Italian locale every widget's: a date editor without
// a format of its own shows dd/mm/yyyy (the year in four digits, as every date the programs
// write), a decimal number its comma; whole numbers stay without a thousands point, as the
// grids always showed codes and years. Whatever the machine's locale is. Returns the
// translation file loaded, empty when none was found: the program goes on with Qt's English
// texts.
QString CaricaTraduzioniQt(QCoreApplication& app);

}  // namespace orv
