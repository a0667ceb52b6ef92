#pragma once
// What every benchmark shares: the size it runs at. Under CTest (ORV_BENCH_PICCOLO=1) each one
// runs at a tiny size, only to prove that it still works; its figures then mean nothing.
// Header only: every bench/*.cpp is a program of its own.
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <ctime>
#include <vector>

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

// The CPU time of the process (every thread, the embedded engine's included), in milliseconds.
// On a machine shared with builds the wall clock of a run counts the waits for a core too, which
// the load moves from one run to the next; the work itself shows in the CPU time.
inline double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double Mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The median of `volte` runs of `f`, in milliseconds.
template <typename F>
double MedianaMs(F&& f, int volte = 5) {
  std::vector<double> tempi;
  for (int i = 0; i < volte; ++i) {
    QElapsedTimer t;
    t.start();
    f();
    tempi.push_back(double(t.nsecsElapsed()) / 1e6);
  }
  return Mediana(tempi);
}

}  // namespace orv::bench
