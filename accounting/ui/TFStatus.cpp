/*
 * Shows that a procedure is at work, either with a label and a bar or with a ring of turning
 * segments. TFStatus is driven by its caller: Mostra resets it, Incrementa advances it and
 * Nascondi closes it and gives the cursor back. TFStatus2 runs on its own timer from show to hide,
 * so it turns only while the event loop runs.
 */
#include "accounting/ui/TFStatus.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace orv::contabilita {

namespace {
void centra(QWidget* w) {
  QScreen* schermo = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
  if (!schermo) return;
  const QRect r = schermo->availableGeometry();
  w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
}
}  // namespace

TFStatus::TFStatus(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      etichetta_(new QLabel(this)),
      barra_(new QProgressBar(this)) {
  setObjectName("TFStatus");
  setWindowTitle("Status");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(etichetta_);
  layout->addWidget(barra_);
  resize(360, 90);
}

void TFStatus::Mostra(const QString& titolo, const QString& messaggio, int totale) {
  // Override cursors are stacked by Qt. The flag pushes just one, so that a single Nascondi undoes
  // several Mostra in a row.
  if (!cursoreAttesa_) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursoreAttesa_ = true;
  }
  setWindowTitle(titolo);
  etichetta_->setText(messaggio);
  // With a total of 0 the range is 0 to 0, which Qt draws as a busy bar without a percentage.
  barra_->setRange(0, totale);
  barra_->setValue(0);
  centra(this);
  show();
  raise();
}

void TFStatus::Incrementa(int passo) {
  barra_->setValue(barra_->value() + passo);
  // Paints at once instead of queueing, because a long loop may not return to the event loop
  // between steps.
  repaint();
}

void TFStatus::Nascondi() {
  close();
  if (cursoreAttesa_) {
    QApplication::restoreOverrideCursor();
    cursoreAttesa_ = false;
  }
}

TFStatus2::TFStatus2(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("TFStatus2");
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(Lato, Lato);
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, [this] {
    passo_ = (passo_ + 1) % Segmenti;
    update();
  });
}

void TFStatus2::showEvent(QShowEvent* event) {
  centra(this);
  timer_.start();
  QWidget::showEvent(event);
}

void TFStatus2::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

void TFStatus2::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(Lato / 2.0, Lato / 2.0);
  for (int i = 0; i < Segmenti; ++i) {
    // The brightest segment is the current step; the others fade behind it.
    const int distanza = (passo_ - i + Segmenti) % Segmenti;
    // Adding Segmenti keeps the remainder from going negative. With passo_ 0, segment 11 is at
    // distance 1 and gets alpha 0.9375, while segment 1 is at distance 11 and gets 0.3125.
    QColor c(40, 110, 200);
    c.setAlphaF(1.0 - 0.75 * distanza / Segmenti);
    p.save();
    p.rotate(360.0 * i / Segmenti);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(-5, -Lato / 2.0 + 8, 10, 28), 5, 5);
    p.restore();
  }
}

}  // namespace orv::contabilita
