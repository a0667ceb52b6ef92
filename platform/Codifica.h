#pragma once
// Text encodings of files written by the original Windows programs and by outside parties.
#include <QByteArray>
#include <QString>

namespace orv {

// Valid UTF-8 (with or without BOM) is read as UTF-8, anything else as Windows-1252.
QString decodificaTesto(const QByteArray& bytes);

// Windows-1252 bytes for peers that need them; characters outside the code page become '?'.
QByteArray codificaWindows1252(const QString& testo);
QString decodificaWindows1252(const QByteArray& bytes);

// Plain ASCII with accented letters transliterated (bank records).
QByteArray translitteraAscii(const QString& testo);

}  // namespace orv
