// The accounting program's window helpers.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "accounting/ui/UtilFinestre.h"

namespace orv::contabilita::Util {
namespace {

// A window too short for its controls grows to the lowest edge plus 5 (80 + 20 + 5 = 105), while
// one already tall enough keeps its height.
TEST(Util, AdattaAltezzaFormAllungaFinoAiControlli) {
  QWidget w;
  w.resize(200, 50);
  auto* l = new QLabel("x", &w);
  l->setGeometry(10, 80, 50, 20);
  AdattaAltezzaForm(&w);
  EXPECT_EQ(w.height(), 105);
  w.resize(200, 300);
  AdattaAltezzaForm(&w);
  EXPECT_EQ(w.height(), 300);
}

}  // namespace
}  // namespace orv::contabilita::Util
