#pragma once
// The accounting program's helpers for its windows.
class QLineEdit;
class QWidget;

namespace orv::contabilita::Util {

// Makes the window tall enough for its lowest visible control, plus a margin of 5 pixels.
void AdattaAltezzaForm(QWidget* finestra);

// A text box that turns what is typed to capitals, keeping the cursor; `lunghezza` > 0 caps its
// length.
QLineEdit* CampoMaiuscolo(QWidget* padre, int lunghezza = 0);

}  // namespace orv::contabilita::Util
