#pragma once
// The importer's messages to the price-list library's window (listening as TWMainListini):
// the start of an import and the progress, as the copy-data block the library reads.
#include <QByteArray>
#include <QString>

namespace orv {

inline constexpr char ClasseFinestraListini[] = "TWMainListini";
inline constexpr char ClasseFinestraMolvrade[] = "TWMolvrade";
// The window-message number of a copy-data message (WM_COPYDATA).
inline constexpr quint32 TipoCopyData = 74;
// WM_USER + these: the start of an import (lParam 1), and the test message the importer's window
// answers with a box.
inline constexpr int ComandoAvvioImportazione = 4244;
inline constexpr int ComandoProvaMolvrade = 4243;
inline constexpr char EtichettaFinalizzazione[] = "Finalizzazione...";

// The number as the progress writes it: the nearest whole number, halves to the even one.
qint64 InteroAvanzamento(double valore);
// The label: "Finalizzazione..." when asked exactly, otherwise "<position> di <maximum>".
QString EtichettaAvanzamento(double massimo, double posizione, const QString& eti);
// group + "+" + position + "+" + maximum + "+" + label.
QString TestoAvanzamento(const QString& gruppo, double massimo, double posizione,
                         const QString& eti);
// The copy-data bytes of a text: its UTF-16 code units, little-endian, and the closing NUL.
QByteArray BloccoCopyData(const QString& testo);

// Both false when no library window listens; they wait for its handler.
bool InviaAvanzamento(const QString& testo);
bool InviaAvvioImportazione();

}  // namespace orv
