/*
 * A 10 ms timer compares the active modal window with the first step left. A match takes the step
 * off the list and queues its action, so guarda returns before the action runs. If that action
 * opens a nested dialog, its event loop keeps the timer ticking and the next step can answer it.
 */
#include "tests/support/CopioneModale.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace orv::test {

CopioneModale::CopioneModale(QList<Passo> passi) : passi_(std::move(passi)) {
  connect(&timer_, &QTimer::timeout, this, &CopioneModale::guarda);
  timer_.start(10);
}

void CopioneModale::guarda() {
  QWidget* m = QApplication::activeModalWidget();
  if (!m) {
    attese_ = 0;
    return;
  }
  auto* testo = m->findChild<QLabel*>(QStringLiteral("Testo"));
  // ultima_ stops the window answered last from using up a second step while it is still closing.
  if (m != ultima_ && !passi_.isEmpty() &&
      (m->objectName() == passi_.first().finestra ||
       QLatin1String(m->metaObject()->className()) == passi_.first().finestra)) {
    if (testo) detti << testo->text();
    const Passo passo = passi_.takeFirst();
    ultima_ = m;
    attese_ = 0;
    // With m as the context object, the queued action is dropped if the window is destroyed first.
    QTimer::singleShot(0, m, [passo, m] { passo.azione(m); });
    return;
  }
  // 500 ticks of 10 ms make about 5 seconds; a match or a tick with no modal window restarts the
  // count, a change of unmatched window does not.
  if (++attese_ < 500) return;
  bloccati << m->objectName() + (testo ? QStringLiteral(": ") + testo->text() : QString());
  attese_ = 0;
  // The dialog's own closing rules (questions, refusals) are what may have stuck it: the base
  // class's closes it whatever they say.
  if (auto* d = qobject_cast<QDialog*>(m)) d->QDialog::done(QDialog::Rejected);
}

void ScriviIn(QWidget* finestra, const QString& casella, const QString& testo) {
  auto* e = finestra->findChild<QLineEdit*>(casella);
  ASSERT_NE(e, nullptr) << casella.toStdString();
  e->setFocus();
  e->selectAll();
  QTest::keyClick(e, Qt::Key_Delete);
  QTest::keyClicks(e, testo);
}

void PremiIn(QWidget* finestra, const QString& pulsante) {
  auto* b = finestra->findChild<QPushButton*>(pulsante);
  ASSERT_NE(b, nullptr) << pulsante.toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

CopioneModale::Passo RispostaMessaggio(int indice) {
  return {QStringLiteral("TWMessaggio"),
          [indice](QWidget* w) { PremiIn(w, QStringLiteral("Pulsante%1").arg(indice)); }};
}

void SulModale(std::function<void(QWidget*)> azione) {
  // Queued, so it must be called before the blocking call that opens the window.
  QTimer::singleShot(0, [azione] {
    QWidget* w = QApplication::activeModalWidget();
    ASSERT_NE(w, nullptr);
    azione(w);
  });
}

}  // namespace orv::test
