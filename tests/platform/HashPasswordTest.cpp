/*
 * Checks that a salted hash fits in fifty characters and verifies, and that an old plain value
 * still matches.
 */
#include <gtest/gtest.h>

#include "platform/HashPassword.h"

namespace {

TEST(HashPassword, StaNeiCinquantaCaratteriEVerifica) {
  const QString h = orv::hashPassword("segreta è");
  EXPECT_EQ(h.size(), 50);
  EXPECT_TRUE(orv::eHashPassword(h));
  // Starts opposite to the expected result, so a call that never set it would fail.
  bool chiaro = true;
  EXPECT_TRUE(orv::verificaPassword("segreta è", h, &chiaro));
  EXPECT_FALSE(chiaro);
  EXPECT_FALSE(orv::verificaPassword("segreta", h));
  EXPECT_NE(orv::hashPassword("segreta è"), h);  // salted
}

TEST(HashPassword, ValoreVecchioInChiaro) {
  bool chiaro = false;
  EXPECT_TRUE(orv::verificaPassword("729", "729", &chiaro));
  EXPECT_TRUE(chiaro);
  EXPECT_FALSE(orv::verificaPassword("728", "729", &chiaro));
  EXPECT_FALSE(orv::verificaPassword("", "$p1$corto"));
}

}  // namespace
