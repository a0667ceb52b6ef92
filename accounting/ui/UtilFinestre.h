#pragma once
// The accounting program's helpers for its windows.
class QWidget;

namespace orv::contabilita::Util {

// Makes the window tall enough for its lowest visible control, plus a margin of 5 pixels.
void AdattaAltezzaForm(QWidget* finestra);

}  // namespace orv::contabilita::Util
