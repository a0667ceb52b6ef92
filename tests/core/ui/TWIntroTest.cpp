// The splash window, driven as the start-up and the upgrade drive it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>

#include "core/ui/TWIntro.h"

namespace orv::test {
namespace {

TEST(TWIntro, AspettoIniziale) {
  QPointer<TWIntro> w = new TWIntro();
  EXPECT_EQ(w->size(), QSize(375, 113));
  EXPECT_EQ(w->windowTitle(), "Caricamento Orvilant");
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(w->PB3()->geometry(), QRect(140, 106, 93, 5));
  EXPECT_EQ(w->PB3()->maximum(), 20);
  EXPECT_EQ(w->PB3()->value(), 0);
  EXPECT_FALSE(w->PB3()->isTextVisible());
  EXPECT_EQ(w->Timer1()->interval(), 100);
  EXPECT_FALSE(w->Timer1()->isActive());
  EXPECT_EQ(w->Attendi(), 0);
  EXPECT_EQ(w->cxImage1()->geometry(), QRect(0, 0, 375, 113));
  // Rounded corners: the very corner pixel is outside the shape, the centre inside.
  EXPECT_FALSE(w->mask().contains(QPoint(0, 0)));
  EXPECT_TRUE(w->mask().contains(QPoint(187, 56)));
  w->close();
}

TEST(TWIntro, AvanzaRiempieLaBarraELaNasconde) {
  QPointer<TWIntro> w = new TWIntro();
  w->show();
  w->Avanza();
  EXPECT_EQ(w->PB3()->value(), 20);
  EXPECT_GE(w->Attendi(), 20);
  EXPECT_TRUE(w->PB3()->isHidden());
  w->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());  // closing frees it
}

TEST(TWIntro, PassiNonSuperanoIlMassimo) {
  TWIntro* w = new TWIntro();
  w->PB3()->setRange(0, 2);
  for (int i = 0; i < 5; ++i) w->avanzaPasso();
  EXPECT_EQ(w->PB3()->value(), 2);
  w->Timer1Timer();
  EXPECT_EQ(w->PB3()->value(), 2);
  EXPECT_EQ(w->Attendi(), 1);
  w->close();
}

}  // namespace
}  // namespace orv::test
