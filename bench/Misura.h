#pragma once
// What every benchmark shares: the size it runs at. Under CTest (ORV_BENCH_PICCOLO=1) each one
// runs at a tiny size, only to prove that it still works; its figures then mean nothing.
// Header only: every bench/*.cpp is a program of its own.
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace orv::bench {

inline bool Piccolo() { return qEnvironmentVariableIntValue("ORV_BENCH_PICCOLO") != 0; }

// `normale` rows (or repetitions), or `piccolo` under CTest.
inline int Dimensione(int normale, int piccolo) { return Piccolo() ? piccolo : normale; }

// The machine's load average over 1, 5 and 15 minutes: on a shared machine a figure means little
// without it, and only ratios measured in the same run compare.
inline QString carico() {
  QFile f(QStringLiteral("/proc/loadavg"));
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
  return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

}  // namespace orv::bench
