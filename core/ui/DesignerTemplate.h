#pragma once
// The designer of the suite's print templates ("Editor dei template di stampa"): the template's
// HTML text in an editor, written back whole on "Salva".
#include <QString>

class QWidget;

namespace orv {

// Shows the designer modally on the file (a new file when it does not exist yet); true once it
// was shown.
bool DesignerTemplate(QWidget* padre, const QString& file);

}  // namespace orv
