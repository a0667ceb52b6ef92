#pragma once
// The wholesalers' logos by number (0 Finpolo, 1 Comet, 2 ElettroVeneta ... 17 L'Elettrica):
// placeholders of our own, a coloured tile with its number, in the two sizes the importer uses
// (130 by 130 in its window, 32 by 16 for the catalogue icon).
#include <QByteArray>
#include <QImage>

namespace orv {

inline constexpr int NumeroLoghi = 18;

// A null image for a number outside 0 .. 17.
QImage LogoGrossista(int numero, bool grande);
// The small logo as the bytes of a BMP file, as the catalogue stores its icons; empty for a
// number outside 0 .. 17.
QByteArray LogoPiccoloBmp(int numero);

}  // namespace orv
