#pragma once
// The window side of the library's utility routines: the task-style message and the size of the
// desktop's panel. The file and folder dialogs are the application core's (core/ui/FunzioniFinestre).
#include <QString>

class QObject;

namespace orv {

// Shows the content with one button per ";" token (kinds 0 and 1 error, 2 information,
// 3 question, 4 no icon) and answers 100 + the index of the button pressed. The title, when
// given, replaces the application's; the dialog belongs to `owner` when it is a window.
int MessaggioTaskDialog(const QString& contenuto, int tipo, const QString& pulsanti,
                        const QString& titolo = QString(), QObject* owner = nullptr);

// The room the desktop's panels take on the primary screen, at its top or bottom (height) and
// at its left or right (width); 0 when there is none.
int AltezzaBarraApplicazioni();
int LarghezzaBarraApplicazioni();

}  // namespace orv
