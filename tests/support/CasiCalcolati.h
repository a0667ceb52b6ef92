#pragma once
// A table row for routines whose result is a text: a readable name, the call, the expected text.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <ostream>
#include <string>

namespace orv::test {

struct CasoTesto {
  const char* nome;
  std::function<QString()> calcola;
  QString atteso;
};

inline void PrintTo(const CasoTesto& c, std::ostream* os) { *os << c.nome; }
inline std::string nomeTesto(const testing::TestParamInfo<CasoTesto>& i) { return i.param.nome; }

}  // namespace orv::test
