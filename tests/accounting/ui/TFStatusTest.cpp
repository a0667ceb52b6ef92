// Progress and busy windows, on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include "accounting/ui/TFStatus.h"

namespace orv::contabilita {
namespace {

// Checks that the progress window adds up its steps, starts again from zero and gives the cursor
// back, and that the busy window moves only while it is shown.
TEST(TFStatus, MostraIncrementaNascondi) {
  TFStatus s;
  s.Mostra("Stampa", "Pagina 1", 10);
  EXPECT_TRUE(s.isVisible());
  EXPECT_EQ(s.windowTitle(), "Stampa");
  EXPECT_EQ(s.etichetta()->text(), "Pagina 1");
  EXPECT_EQ(s.barra()->maximum(), 10);
  EXPECT_EQ(s.barra()->value(), 0);
  EXPECT_TRUE(s.windowFlags() & Qt::WindowStaysOnTopHint);
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Steps are added to the bar and do not set it: 3 and then 4 give 7.
  s.Incrementa(3);
  s.Incrementa(4);
  EXPECT_EQ(s.barra()->value(), 7);
  // Shown again while open: one hourglass only, restored once.
  s.Mostra("Stampa", "Pagina 2", 5);
  EXPECT_EQ(s.barra()->value(), 0);
  // Qt keeps override cursors on a stack, so a second one pushed by the repeated Mostra would
  // survive this single Nascondi and fail the null check below.
  s.Nascondi();
  EXPECT_FALSE(s.isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(TFStatus2, GiraSoloQuandoVisibile) {
  TFStatus2 b;
  EXPECT_EQ(b.size(), QSize(116, 116));
  EXPECT_FALSE(b.animato());
  b.show();
  EXPECT_TRUE(b.animato());
  const int primo = b.passo();
  // qWait keeps the event loop running, which timers need in order to fire; a plain sleep would
  // leave the step unchanged.
  QTest::qWait(250);
  EXPECT_NE(b.passo(), primo);
  b.hide();
  EXPECT_FALSE(b.animato());
}

}  // namespace
}  // namespace orv::contabilita
