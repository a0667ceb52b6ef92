/*
 * Asks the user for one value and shows the progress of long jobs on behalf of the price-list
 * library. ChiediValore refuses an unknown question type, runs the dialog and lets Valore read the
 * answer from the editor the constructor built; both switch on the same type, so a new type needs
 * a branch in each. ApriAvanzamento opens a gauge for the window style and leaves the other styles
 * to the base class. The gauge is held through a QPointer, so its early destruction is noticed and
 * reads as a cancellation.
 */
#include "pricelist/ui/TWChiediRoba.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <algorithm>

#include "pricelist/ui/UGauge.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orv {
namespace {

// The callers pass 1 for "no proposed value".
bool eUno(const QVariant& v) {
  bool ok = false;
  return v.isValid() && v.toDouble(&ok) == 1 && ok;
}

}  // namespace

TWChiediRoba::TWChiediRoba(const DomandaValore& d, QWidget* parent)
    : QDialog(parent), tipo_(d.tipo) {
  setObjectName("ChiediRoba");
  setWindowTitle(QApplication::applicationDisplayName());
  auto* layout = new QVBoxLayout(this);
  auto* icona = new QLabel(this);
  icona->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  layout->addWidget(icona);
  auto* testoIstruzione = new QLabel(d.istruzione, this);
  QFont grassetto = testoIstruzione->font();
  grassetto.setBold(true);
  testoIstruzione->setFont(grassetto);
  layout->addWidget(testoIstruzione);
  layout->addWidget(new QLabel(d.contenuto, this));

  // One branch runs, so the pointers of the other two editors stay null.
  QWidget* editor = nullptr;
  switch (d.tipo) {
    case DomandaValore::Data:
      data_ = new QDateEdit(this);
      data_->setButtonSymbols(QAbstractSpinBox::NoButtons);
      data_->setDisplayFormat("dd/MM/yyyy");
      data_->setDate(eUno(d.iniziale) ? QDate::currentDate() : d.iniziale.toDate());
      editor = data_;
      break;
    case DomandaValore::Testo:
      testo_ = new QLineEdit(this);
      if (!eUno(d.iniziale)) testo_->setText(d.iniziale.toString());
      editor = testo_;
      break;
    // An empty list leaves the box empty, and Valore then answers with an empty text.
    default: {
      scelta_ = new QComboBox(this);
      const QVariantList voci = d.iniziale.toList();
      for (const QVariant& v : voci) scelta_->addItem(v.toString());
      if (!voci.isEmpty()) scelta_->setCurrentIndex(0);
      editor = scelta_;
      break;
    }
  }
  editor->setObjectName("editor");
  editor->setFixedWidth(240);
  layout->addWidget(editor);

  auto* pulsanti = new QDialogButtonBox(this);
  QPushButton* annulla = pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
  QPushButton* conferma = pulsanti->addButton(QStringLiteral("Conferma"), QDialogButtonBox::AcceptRole);
  annulla->setObjectName("Annulla");
  conferma->setObjectName("Conferma");
  connect(pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(pulsanti);
}

// `risultato` is written only on success, so a false return leaves the caller's value as it was.
bool TWChiediRoba::Valore(QVariant& risultato) const {
  switch (tipo_) {
    case DomandaValore::Data: {
      QDate d = data_->date();
      if (!d.isValid()) d = QDate::fromString(data_->text(), "dd/MM/yyyy");
      if (!d.isValid()) return false;
      risultato = d;
      return true;
    }
    case DomandaValore::Testo:
      risultato = testo_->text();
      return true;
    default:
      risultato = scelta_->currentText();
      return true;
  }
}

// The range check keeps an unknown type away from the constructor, whose default branch would take
// it for a list.
bool InterazioneListini::ChiediValore(const DomandaValore& domanda, QVariant& risultato) {
  if (domanda.tipo < DomandaValore::Data || domanda.tipo > DomandaValore::Scelta) return false;
  TWChiediRoba dialogo(domanda);
  if (dialogo.exec() != QDialog::Accepted) return false;
  return dialogo.Valore(risultato);
}

namespace {

class AvanzamentoListini : public Avanzamento {
 public:
  explicit AvanzamentoListini(QPointer<TWGauge> g) : g_(std::move(g)) {}
  ~AvanzamentoListini() override { Chiudi(); }
  void ImpostaMassimo(int massimo) override {
    // A maximum of 0 or less becomes 1, so the bar keeps a real range.
    if (g_) g_->Gauge1()->setMaximum(massimo > 0 ? massimo : 1);
  }
  int Massimo() const override { return g_ ? g_->Gauge1()->maximum() : 0; }
  void ImpostaPosizione(int posizione) override {
    // The position is capped: with a maximum of 100, a step to 120 is set as 100.
    if (g_) g_->Gauge1()->setValue(std::min(posizione, g_->Gauge1()->maximum()));
    // Lets a click on the cancel button arrive before the caller asks Annullato again.
    QCoreApplication::processEvents();
  }
  int Posizione() const override { return g_ ? g_->Gauge1()->value() : 0; }
  void ImpostaTesto(const QString& testo) override {
    if (g_) g_->setWindowTitle(testo);
  }
  bool Annullato() const override { return !g_ || g_->Annullato(); }
  void Chiudi() override { ChiudiGauge(g_); }

 private:
  QPointer<TWGauge> g_;
};

}  // namespace

std::unique_ptr<Avanzamento> InterazioneListini::ApriAvanzamento(
    const RichiestaAvanzamento& richiesta) {
  if (richiesta.stile != RichiestaAvanzamento::Finestra)
    return InterazioneFinestre::ApriAvanzamento(richiesta);
  QPointer<TWGauge> g;
  ApriGauge(g, nullptr, richiesta.massimo, richiesta.annullabile, richiesta.titolo);
  // Gives the new gauge a chance to paint before the caller starts its work.
  QCoreApplication::processEvents();
  return std::make_unique<AvanzamentoListini>(std::move(g));
}

}  // namespace orv
