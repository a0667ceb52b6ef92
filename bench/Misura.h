#pragma once
// What every benchmark shares: the size it runs at. Under CTest (ORV_BENCH_PICCOLO=1) each one
// runs at a tiny size, only to prove that it still works; its figures then mean nothing.
// Header only: every bench/*.cpp is a program of its own.
#include <QtGlobal>

namespace orv::bench {

inline bool Piccolo() { return qEnvironmentVariableIntValue("ORV_BENCH_PICCOLO") != 0; }

// `normale` rows (or repetitions), or `piccolo` under CTest.
inline int Dimensione(int normale, int piccolo) { return Piccolo() ? piccolo : normale; }

}  // namespace orv::bench
