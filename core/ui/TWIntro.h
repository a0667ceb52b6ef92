#pragma once
// Splash window of the start-up, reused as the progress window of a structure upgrade.
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

class QLabel;

namespace orv {

class TWIntro : public QWidget {
  Q_OBJECT
 public:
  explicit TWIntro(QWidget* parent = nullptr);

  QLabel* cxImage1() const { return cxImage1_; }
  QProgressBar* PB3() const { return pb3_; }
  QTimer* Timer1() const { return timer1_; }
  int Attendi() const { return attendi_; }

  // Runs the timer and lets events run until the bar is full (about two seconds), then hides it.
  void Avanza();
  void Timer1Timer();

  // One step of an upgrade: the bar moves on by one and the window repaints.
  void avanzaPasso();

 private:
  QLabel* cxImage1_;
  QProgressBar* pb3_;
  QTimer* timer1_;
  int attendi_ = 0;
};

}  // namespace orv
