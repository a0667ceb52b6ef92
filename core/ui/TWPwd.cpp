/*
 * Runs a small login dialog that hands the typed user and password to the check given at
 * construction and closes as accepted only when that check agrees. One timer is both the lock and
 * its memory: while it runs, button presses and Return do nothing, and its interval keeps the
 * length of the last lock so that the next refusal can add to it.
 */
#include "core/ui/TWPwd.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace orv {

TWPwd::TWPwd(const QString& caption, Verifica verifica, QWidget* parent)
    : QDialog(parent), verifica_(std::move(verifica)) {
  setObjectName("WPwd");
  setWindowTitle(caption);
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(420, 110);

  QFont grande = font();
  grande.setPointSize(14);
  auto* lay = new QGridLayout(this);
  auto* lu = new QLabel(QStringLiteral("UTENTE:"), this);
  auto* lp = new QLabel(QStringLiteral("PASSWORD:"), this);
  edUser_ = new QLineEdit(this);
  edUser_->setObjectName("EdUser");
  edPwd_ = new QLineEdit(this);
  edPwd_->setObjectName("EdPwd");
  edPwd_->setEchoMode(QLineEdit::Password);
  for (QLineEdit* e : {edUser_, edPwd_}) {
    e->setFont(grande);
    e->setFixedHeight(31);
  }
  bottone_ = new QPushButton(this);
  bottone_->setObjectName("Bottone");
  bottone_->setFixedSize(64, 64);
  bottone_->setIconSize(QSize(40, 40));
  // With auto-default on, Return in the user field would also click this button and submit before
  // a password is typed.
  bottone_->setAutoDefault(false);
  lay->addWidget(lu, 0, 0);
  lay->addWidget(edUser_, 0, 1);
  lay->addWidget(lp, 1, 0);
  lay->addWidget(edPwd_, 1, 1);
  lay->addWidget(bottone_, 0, 2, 2, 1);

  timer_.setSingleShot(false);
  timer_.setInterval(0);
  // The timer repeats, so it must be stopped by hand here; stopping ends the lock but leaves the
  // interval as the base for the next one.
  connect(&timer_, &QTimer::timeout, this, [this] {
    timer_.stop();
    mostraStato(false);
  });
  connect(edUser_, &QLineEdit::returnPressed, edPwd_, qOverload<>(&QWidget::setFocus));
  connect(edPwd_, &QLineEdit::returnPressed, this, &TWPwd::BottoneClick);
  connect(bottone_, &QPushButton::clicked, this, &TWPwd::BottoneClick);
  mostraStato(false);
}

void TWPwd::showEvent(QShowEvent* e) {
  edUser_->setFixedHeight(31);
  edPwd_->setFixedHeight(31);
  QDialog::showEvent(e);
}

void TWPwd::mostraStato(bool bloccato) {
  bottone_->setIcon(style()->standardIcon(bloccato ? QStyle::SP_MessageBoxCritical
                                                   : QStyle::SP_DialogApplyButton));
  bottone_->setProperty("bloccato", bloccato);
}

// With the default 1000 ms unit, three refusals lock for 1000, 3000 and 6000 ms. A missing check
// counts as a refusal.
void TWPwd::BottoneClick() {
  if (timer_.isActive()) return;  // locked: presses are ignored
  if (verifica_ && verifica_(edUser_->text(), edPwd_->text())) {
    logato_ = true;
    accept();
    return;
  }
  ++tentativi_;
  mostraStato(true);
  // The lock grows with every refusal and never shrinks while the dialog lives.
  timer_.setInterval(timer_.interval() + tentativi_ * unitaMs_);
  timer_.start();
}

}  // namespace orv
