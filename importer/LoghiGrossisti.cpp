/*
 * Draws a wholesaler's tile in memory: a background whose hue comes from the number, with the
 * number in white dots at its centre. LogoGrossista checks the number, picks the size and calls
 * disegnaNumero; LogoPiccoloBmp encodes the small tile as BMP bytes. No state is kept between
 * calls.
 */
#include "importer/LoghiGrossisti.h"

#include <QBuffer>
#include <QColor>

namespace orv {
namespace {

// Digits of 3 by 5 dots, a row a byte (bit 2 the left dot): drawn without fonts, so that the
// headless importer makes the same icons.
constexpr unsigned char kCifre[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};

// A digit takes 3 dots and a gap of 1, the last gap being dropped. For 17 with `punto` 10 the
// width is 2 * 40 - 10 = 70, so on 130 pixels the drawing starts at x 30 and y 40. The number must
// not be negative: a minus sign has no row in kCifre.
void disegnaNumero(QImage& img, int numero, int punto) {
  const QByteArray testo = QByteArray::number(numero);
  const int larghezza = int(testo.size()) * 4 * punto - punto;
  int x0 = (img.width() - larghezza) / 2;
  const int y0 = (img.height() - 5 * punto) / 2;
  const QRgb bianco = qRgb(255, 255, 255);
  for (char c : testo) {
    const auto& cifra = kCifre[c - '0'];
    for (int r = 0; r < 5; ++r)
      for (int k = 0; k < 3; ++k)
        if (cifra[r] & (4 >> k))
          for (int dy = 0; dy < punto; ++dy)
            for (int dx = 0; dx < punto; ++dx)
              img.setPixel(x0 + k * punto + dx, y0 + r * punto + dy, bianco);
    x0 += 4 * punto;
  }
}

}  // namespace

QImage LogoGrossista(int numero, bool grande) {
  if (numero < 0 || numero >= NumeroLoghi) return {};
  QImage img(grande ? QSize(130, 130) : QSize(32, 16), QImage::Format_RGB32);
  // Steps of 20 degrees: 0 gives hue 0 and 17 gives 340, below the 360 where the hues would start
  // again.
  img.fill(QColor::fromHsv(numero * 360 / NumeroLoghi, 160, 150).rgb());
  disegnaNumero(img, numero, grande ? 10 : 2);
  return img;
}

QByteArray LogoPiccoloBmp(int numero) {
  const QImage img = LogoGrossista(numero, false);
  if (img.isNull()) return {};
  QByteArray dati;
  QBuffer buffer(&dati);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "BMP");
  return dati;
}

}  // namespace orv
