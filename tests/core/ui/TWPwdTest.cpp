/*
 * Exercises the login dialog by typing and clicking, with a small function in place of the real
 * credential check. A refused attempt locks the dialog for longer each time, and an accepted one
 * closes it.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/ui/TWPwd.h"

namespace {

using orv::TWPwd;

TEST(TWPwd, BloccoCrescenteEIgnoraIClicDuranteIlBlocco) {
  int chiamate = 0;
  TWPwd d("Accedi a Orvilant_RK...", [&](const QString& u, const QString& p) {
    ++chiamate;
    return u == "mario" && p == "giusta";
  });
  // A short unit keeps the three locks to 40 + 120 + 240 = 400 ms in all.
  d.setUnitaBloccoMs(40);
  d.show();
  QTest::keyClicks(d.EdUser(), "mario");
  QTest::keyClicks(d.EdPwd(), "sbagliata");
  const int attesi[] = {40, 120, 240};  // 1, 3, 6 units
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(d.Bottone(), Qt::LeftButton);
    EXPECT_TRUE(d.bloccato());
    EXPECT_EQ(d.intervalloBloccoMs(), attesi[i]);
    QTest::mouseClick(d.Bottone(), Qt::LeftButton);  // ignored while locked
    // One call per round, although the button was clicked twice.
    EXPECT_EQ(chiamate, i + 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d.bloccato(); }, 2000));
  }
  EXPECT_EQ(d.tentativi(), 3);
  EXPECT_FALSE(d.logato());

  d.EdPwd()->clear();
  QTest::keyClicks(d.EdPwd(), "giusta");
  QTest::keyClick(d.EdPwd(), Qt::Key_Return);  // Enter in the password presses the button
  EXPECT_TRUE(d.logato());
  EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(TWPwd, InvioSullUtentePassaAllaPassword) {
  TWPwd d("x", [](const QString&, const QString&) { return false; });
  d.show();
  d.activateWindow();
  d.EdUser()->setFocus();
  QTest::keyClick(d.EdUser(), Qt::Key_Return);
  // Asks the dialog for its focus widget, which does not depend on the window being active.
  EXPECT_EQ(d.focusWidget(), d.EdPwd());
  EXPECT_EQ(d.EdPwd()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(d.size(), QSize(420, 110));
}

}  // namespace
