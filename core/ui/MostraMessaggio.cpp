/*
 * Shows a message window with one button per caption and turns the pressed button into a number.
 * MostraMessaggio picks the parent, creates a TWMessaggio, runs its event loop and reads the
 * answer before deleting it. A click stores the answer in risultato_ and then ends the dialog,
 * while reject() and closeEvent() look at the same field to refuse a dismissal that comes before
 * an answer.
 */
#include "core/ui/MostraMessaggio.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orv {

namespace {

QStyle::StandardPixmap iconaDelTipo(int tipo, bool& c_e) {
  c_e = true;
  switch (tipo) {
    case TMAvviso: return QStyle::SP_MessageBoxWarning;
    case TMErrore: return QStyle::SP_MessageBoxCritical;
    case TMInformazione: return QStyle::SP_MessageBoxInformation;
    case TMDomanda: return QStyle::SP_MessageBoxQuestion;
    default: c_e = false; return QStyle::SP_CustomBase;
  }
}

// An always-on-top window of ours (the progress window is one) would cover a plain dialog.
bool c_eFinestraSempreSopra(const QWidget* esclusa) {
  const auto finestre = QApplication::topLevelWidgets();
  for (const QWidget* w : finestre)
    if (w != esclusa && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
      return true;
  return false;
}

}  // namespace

TWMessaggio::TWMessaggio(const QString& testo, int tipo, const QString& pulsanti, QWidget* parent,
                         const QString& titolo)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), tipo_(tipo) {
  setObjectName(QStringLiteral("TWMessaggio"));
  setWindowTitle(titolo.isEmpty() ? QGuiApplication::applicationDisplayName() : titolo);
  setMinimumWidth(LarghezzaMinimaMessaggio);

  icona_ = new QLabel(this);
  icona_->setObjectName(QStringLiteral("Icona"));
  icona_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  bool c_e = false;
  const QStyle::StandardPixmap sp = iconaDelTipo(tipo, c_e);
  if (c_e) {
    const int lato = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icona_->setPixmap(style()->standardIcon(sp, nullptr, this).pixmap(lato, lato));
  }
  icona_->setVisible(c_e);

  testo_ = new QLabel(RigheDaMostrare(testo), this);
  testo_->setObjectName(QStringLiteral("Testo"));
  // Plain text keeps markup characters literal, so a message containing "<b>" shows them instead
  // of turning bold.
  testo_->setTextFormat(Qt::PlainText);
  testo_->setWordWrap(true);
  testo_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* contenuto = new QHBoxLayout;
  contenuto->addWidget(icona_);
  contenuto->addWidget(testo_, 1);

  auto* riga = new QHBoxLayout;
  riga->addStretch(1);
  const QStringList didascalie = PulsantiDaLista(pulsanti);
  for (int i = 0; i < didascalie.size(); ++i) {
    auto* b = new QPushButton(didascalie.at(i), this);
    b->setObjectName(QStringLiteral("Pulsante%1").arg(i));
    // The index is captured by value, so each button keeps its own: the third caption (i = 2)
    // answers PrimoPulsante + 2, that is 102. risultato_ is set before done(), so code that runs
    // as the dialog finishes already finds the answer.
    connect(b, &QPushButton::clicked, this, [this, i] {
      risultato_ = PrimoPulsante + i;
      done(risultato_);
    });
    riga->addWidget(b);
    pulsanti_.append(b);
  }
  if (!pulsanti_.isEmpty()) {
    pulsanti_.first()->setDefault(true);
    pulsanti_.first()->setFocus();
  }

  auto* principale = new QVBoxLayout(this);
  principale->addLayout(contenuto, 1);
  principale->addSpacing(8);
  principale->addLayout(riga);
}

QString TWMessaggio::testo() const { return testo_->text(); }

bool TWMessaggio::haIcona() const { return !icona_->pixmap().isNull(); }

// click() runs the connected handler before it returns, so risultato() can be read straight after
// a true result.
bool TWMessaggio::premi(int indice) {
  if (indice < 0 || indice >= pulsanti_.size()) return false;
  pulsanti_.at(indice)->click();
  return true;
}

void TWMessaggio::reject() {
  // Esc: only a button answers.
  if (risultato_ != NessunPulsante) QDialog::reject();
}

void TWMessaggio::closeEvent(QCloseEvent* event) {
  if (risultato_ == NessunPulsante)
    event->ignore();
  else
    QDialog::closeEvent(event);
}

// The active modal widget wins, which with nested messages is the one taking input. Otherwise the
// scan keeps the last visible message in Qt's list of top-level widgets.
TWMessaggio* MessaggioAperto() {
  if (auto* m = qobject_cast<TWMessaggio*>(QApplication::activeModalWidget())) return m;
  TWMessaggio* trovato = nullptr;
  const auto finestre = QApplication::topLevelWidgets();
  for (QWidget* w : finestre)
    if (auto* m = qobject_cast<TWMessaggio*>(w); m && m->isVisible()) trovato = m;
  return trovato;
}

QWidget* FinestraPrincipale() {
  const auto finestre = QApplication::topLevelWidgets();
  for (QWidget* w : finestre)
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return QApplication::activeWindow();
}

int MostraMessaggio(const QString& testo, int tipo, const QString& pulsanti, QObject* owner,
                    const QString& titolo) {
  QWidget* w = qobject_cast<QWidget*>(owner);
  QWidget* parent = (w && w->isWindow()) ? w : FinestraPrincipale();
  // Heap with a guard: the owner may go away while the dialog runs its own event loop.
  QPointer<TWMessaggio> dialogo = new TWMessaggio(testo, tipo, pulsanti, parent, titolo);
  // The flag has to be set before exec(), because changing window flags hides a widget that is
  // already shown.
  if (c_eFinestraSempreSopra(dialogo))
    dialogo->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  dialogo->setWindowModality(Qt::ApplicationModal);
  dialogo->exec();
  // A null guard means the dialog was destroyed, for instance with its parent, while its loop ran,
  // so there is no object left to ask.
  if (!dialogo) return NessunPulsante;
  const int risultato = dialogo->risultato();
  delete dialogo.data();
  return risultato;
}

}  // namespace orv
