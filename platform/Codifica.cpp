/*
 * Converts text between Unicode and the bytes of UTF-8, Windows-1252 and plain ASCII.
 * decodificaTesto tries UTF-8 first and falls back on decodificaWindows1252, which gives a
 * character for any byte. One table serves both directions of Windows-1252, so decoded bytes
 * encode back to themselves.
 */
#include "platform/Codifica.h"

#include <QStringDecoder>

namespace orv {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five undefined positions (kept as Latin-1 controls).
constexpr char16_t kCp1252Alti[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

QString decodificaWindows1252(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Byte 0x80 takes entry 0, the euro sign; 0x81 has a 0 entry and stays U+0081.
    if (b >= 0x80 && b <= 0x9F && kCp1252Alti[b - 0x80] != 0)
      out.append(QChar(kCp1252Alti[b - 0x80]));
    else
      out.append(QChar(b));
  }
  return out;
}

QString decodificaTesto(const QByteArray& bytes) {
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  QString testo = utf8.decode(bytes);
  // An accented letter in Windows-1252, such as a lone 0xF9, is invalid UTF-8 and triggers the
  // fallback.
  if (utf8.hasError()) return decodificaWindows1252(bytes);
  if (testo.startsWith(QChar(0xFEFF))) testo.remove(0, 1);
  return testo;
}

QByteArray codificaWindows1252(const QString& testo) {
  QByteArray out;
  out.reserve(testo.size());
  for (QChar ch : testo) {
    const char16_t u = ch.unicode();
    // The unassigned positions were read as their Latin-1 controls: they go back as they came.
    const bool nonAssegnato = u >= 0x80 && u <= 0x9F && kCp1252Alti[u - 0x80] == 0;
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || nonAssegnato) {
      out.append(static_cast<char>(u));
      continue;
    }
    // Stays '?' when the search finds nothing; a character stored as a surrogate pair gives two.
    char c = '?';
    for (int i = 0; i < 32; ++i)
      if (kCp1252Alti[i] == u && u != 0) c = static_cast<char>(0x80 + i);
    out.append(c);
  }
  return out;
}

QByteArray translitteraAscii(const QString& testo) {
  // Decomposition splits "è" into "e" and a combining mark, dropped below. Output can outgrow the
  // input ("ß" gives "ss"), so fixed widths must be applied afterwards.
  const QString scomposto = testo.normalized(QString::NormalizationForm_KD);
  QByteArray out;
  out.reserve(testo.size());
  for (QChar ch : scomposto) {
    if (ch.category() == QChar::Mark_NonSpacing) continue;
    const char16_t u = ch.unicode();
    if (u < 0x80)
      out.append(static_cast<char>(u));
    else if (u == 0x20AC)
      out.append("E");
    else if (u == 0x00DF)
      out.append("ss");
    else if (u == 0x00C6 || u == 0x00E6)
      out.append(u == 0x00C6 ? "AE" : "ae");
    else if (u == 0x00D8 || u == 0x00F8)
      out.append(u == 0x00D8 ? 'O' : 'o');
    else
      out.append(' ');
  }
  return out;
}

}  // namespace orv
