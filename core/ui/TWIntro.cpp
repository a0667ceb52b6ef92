/*
 * Draws the start-up splash: a borderless window with rounded corners, a painted image and a thin
 * progress bar. The bar fills in two ways: Avanza lets the timer drive it and returns when it is
 * full, while avanzaPasso moves it by one for each step of the caller's work. Both stop at the
 * maximum.
 */
#include "core/ui/TWIntro.h"

#include <QApplication>
#include <QBitmap>
#include <QEventLoop>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegion>
#include <QScreen>

namespace orv {

namespace {

constexpr int Larghezza = 375;
constexpr int Altezza = 113;

// Painted in code at the exact window size, so the label showing it covers the whole window.
QPixmap immagineIntro() {
  QPixmap p(Larghezza, Altezza);
  p.fill(Qt::white);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QColor(90, 90, 90));
  QFont f("Tahoma", 20, QFont::Bold);
  g.setFont(f);
  g.drawText(QRect(0, 20, Larghezza, 50), Qt::AlignCenter, "Orvilant");
  g.setFont(QFont("Tahoma", 8));
  g.drawText(QRect(0, 70, Larghezza, 20), Qt::AlignCenter, "Caricamento in corso...");
  return p;
}

}  // namespace

TWIntro::TWIntro(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::Window) {
  setObjectName("WIntro");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Caricamento Orvilant");
  setFont(QFont("Tahoma", 8));
  setFixedSize(Larghezza, Altezza);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  cxImage1_ = new QLabel(this);
  cxImage1_->setObjectName("cxImage1");
  cxImage1_->setGeometry(0, 0, Larghezza, Altezza);
  cxImage1_->setPixmap(immagineIntro());
  cxImage1_->setAttribute(Qt::WA_TranslucentBackground);

  // Created after the image label, so it is stacked above it and stays visible.
  pb3_ = new QProgressBar(this);
  pb3_->setObjectName("PB3");
  pb3_->setGeometry(140, 106, 93, 5);
  pb3_->setTextVisible(false);
  pb3_->setStyleSheet(
      "QProgressBar { border: none; background: rgb(221,221,221); }"
      "QProgressBar::chunk { background: rgb(165,165,165); }");
  // 20 steps at one timer tick of 100 ms each make the two seconds of Avanza.
  pb3_->setRange(0, 20);
  pb3_->setValue(0);

  timer1_ = new QTimer(this);
  timer1_->setObjectName("Timer1");
  timer1_->setInterval(100);
  connect(timer1_, &QTimer::timeout, this, &TWIntro::Timer1Timer);

  QPainterPath bordo;
  bordo.addRoundedRect(QRectF(0, 0, Larghezza, Altezza), 10, 10);  // 20 x 20 corners
  // The mask cuts the window itself to the rounded outline; the area outside it is neither drawn
  // nor clickable.
  setMask(QRegion(bordo.toFillPolygon().toPolygon()));

  if (const QScreen* s = QApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

// attendi_ counts every tick, also those after the bar is full.
void TWIntro::Timer1Timer() {
  ++attendi_;
  if (pb3_->value() < pb3_->maximum()) pb3_->setValue(pb3_->value() + 1);
}

void TWIntro::Avanza() {
  timer1_->start();
  // The ticks that fill the bar are delivered by this call, so the timer has to be running before
  // the loop starts or it would not end.
  while (pb3_->value() < pb3_->maximum())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  timer1_->stop();
  pb3_->hide();
}

void TWIntro::avanzaPasso() {
  if (pb3_->value() < pb3_->maximum()) pb3_->setValue(pb3_->value() + 1);
  // Lets the window repaint while the caller keeps the GUI thread busy.
  QCoreApplication::processEvents();
}

}  // namespace orv
