#pragma once
// How the rows grid of the document card draws a cell: its colours by the row's flags, in
// order, each later rule over the earlier ones, and the icon of the flag columns. Widget-free:
// the grid's delegate asks it for every cell.
#include <QString>
#include <QVariant>
#include <functional>

namespace orv {

enum class ColoreRiga { Invariato, Grigio, Giallo, Argento, Nero, Verde, Rosso };

struct ColoriCella {
  ColoreRiga testo = ColoreRiga::Invariato;
  ColoreRiga sfondo = ColoreRiga::Invariato;
};

// A field of the cell's row (invalid when the row lacks it).
using ValoreRiga = std::function<QVariant(const QString& campo)>;

// The colours of the cell of `colonna` (a field name) in a document of type `tipodoc`.
ColoriCella ColoriCellaRiga(const QString& colonna, const ValoreRiga& riga,
                            const QString& tipodoc);
// The icon of the 16-pixel image list that replaces the cell's text; -1 for none, 0 for a flag
// cell drawn empty.
int IconaCellaRiga(const QString& colonna, const ValoreRiga& riga);

}  // namespace orv
