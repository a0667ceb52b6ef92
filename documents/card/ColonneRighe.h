#pragma once
// The columns of the document card's rows grid: the field each shows, its caption, whether it
// shows before any saved layout changes it, and whether its cells are typed in.
#include <QList>
#include <QString>

namespace orv {

struct ColonnaRighe {
  // When the column shows by default: always, never, for order types (the type's
  // TIPOSUCOMMESSA "ORDINE"), for supplier orders ("OAF").
  enum Visibile { Si, No, SeOrdine, SeOAF };
  QString campo;
  QString titolo;
  Visibile visibile = Si;
  bool modificabile = false;
  // A check box of "S"/"N" instead of the text.
  bool spunta = false;
};

// In the order of the grid's columns.
const QList<ColonnaRighe>& ColonneRighe();

}  // namespace orv
