#pragma once
// The numbered 16 x 16 state icons of the lists (the main data module's image list): the same
// number gives the same mark in every list.
#include <QIcon>

namespace orv {

QIcon Icona1616(int indice);

}  // namespace orv
