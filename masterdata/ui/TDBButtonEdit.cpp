/*
 * Shows one dataset field in a read-only box and passes keys and button clicks to handlers set
 * from outside. The box never writes the field itself: a handler changes the dataset, then
 * Aggiorna reads the value back. The dataset's signals trigger the same refresh, so changes made
 * elsewhere appear too.
 */
#include "masterdata/ui/TDBButtonEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "platform/dataset/DataSet.h"

namespace orv {

TDBButtonEdit::TDBButtonEdit(QWidget* parent) : QWidget(parent) {
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(1);
  editor_ = new QLineEdit(this);
  editor_->setReadOnly(true);  // values arrive through the pickers
  editor_->installEventFilter(this);
  lay->addWidget(editor_);
  const char* testi[] = {"...", "X"};
  const char* suggerimenti[] = {"Cerca (F9)", "Cancella"};
  for (int i = 0; i < 2; ++i) {
    pulsanti_[i] = new QToolButton(this);
    pulsanti_[i]->setText(QString::fromLatin1(testi[i]));
    pulsanti_[i]->setToolTip(QString::fromLatin1(suggerimenti[i]));
    lay->addWidget(pulsanti_[i]);
    connect(pulsanti_[i], &QToolButton::clicked, this, [this, i] {
      if (OnButtonClick) OnButtonClick(*this, i);
      Aggiorna();
    });
  }
  // Focus given to the widget goes to the line edit, where the event filter listens for keys.
  setFocusProxy(editor_);
}

QToolButton* TDBButtonEdit::pulsante(int indice) const {
  return indice >= 0 && indice < 2 ? pulsanti_[indice] : nullptr;
}

void TDBButtonEdit::Collega(DataSet* dataset, const QString& campo) {
  // Without this, an edit bound again would still refresh on the old dataset's signals.
  if (dataset_) disconnect(dataset_, nullptr, this, nullptr);
  dataset_ = dataset;
  campo_ = campo;
  if (dataset_) {
    connect(dataset_, &DataSet::righeCambiate, this, &TDBButtonEdit::Aggiorna);
    connect(dataset_, &DataSet::rigaCambiata, this, &TDBButtonEdit::Aggiorna);
  }
  Aggiorna();
}

void TDBButtonEdit::Aggiorna() {
  editor_->setText(dataset_ && dataset_->Active() ? dataset_->Value(campo_).toString() : QString());
}

bool TDBButtonEdit::eventFilter(QObject* oggetto, QEvent* evento) {
  if (oggetto == editor_ && evento->type() == QEvent::KeyPress && OnKeyDown) {
    auto* k = static_cast<QKeyEvent*>(evento);
    int tasto = k->key();
    OnKeyDown(*this, tasto, k->modifiers());
    Aggiorna();
    // A handler that sets the key to 0 has consumed it; otherwise the line edit handles it as
    // usual.
    if (tasto == 0) return true;
  }
  return QWidget::eventFilter(oggetto, evento);
}

}  // namespace orv
