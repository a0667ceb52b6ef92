// The small modal question of the data module: a date, a text or one choice of a list.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "pricelist/data/UDMPexoral.h"

namespace orv {
namespace {

// The value 1 as initial content means "no preset": today for a date, an empty field for a text. A
// string that reads as 1 counts too.
bool eUno(const QVariant& v) {
  bool ok = false;
  return v.isValid() && v.toDouble(&ok) == 1 && ok;
}

}  // namespace

// Builds the dialog around one editor chosen by tipo, runs it modally and writes risultato only
// when it returns true. The dialog is on the stack and owns its widgets, so every return frees
// them.
bool TDMPexoral::ChiediRoba(const QString& contenuto, const QString& istruzione, int tipo,
                            const QVariant& iniziale, QVariant& risultato) {
  QDialog dialogo;
  dialogo.setObjectName("ChiediRoba");
  dialogo.setWindowTitle(QApplication::applicationDisplayName());
  auto* layout = new QVBoxLayout(&dialogo);
  auto* icona = new QLabel(&dialogo);
  icona->setPixmap(dialogo.style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  layout->addWidget(icona);
  auto* testoIstruzione = new QLabel(istruzione, &dialogo);
  QFont grassetto = testoIstruzione->font();
  grassetto.setBold(true);
  testoIstruzione->setFont(grassetto);
  layout->addWidget(testoIstruzione);
  layout->addWidget(new QLabel(contenuto, &dialogo));

  QDateEdit* data = nullptr;
  QLineEdit* testo = nullptr;
  QComboBox* scelta = nullptr;
  QWidget* editor = nullptr;
  switch (tipo) {
    case 1:
      data = new QDateEdit(&dialogo);
      data->setButtonSymbols(QAbstractSpinBox::NoButtons);
      data->setDisplayFormat("dd/MM/yyyy");
      data->setDate(eUno(iniziale) ? QDate::currentDate() : iniziale.toDate());
      editor = data;
      break;
    case 2:
      testo = new QLineEdit(&dialogo);
      if (!eUno(iniziale)) testo->setText(iniziale.toString());
      editor = testo;
      break;
    case 3: {
      scelta = new QComboBox(&dialogo);
      // For a choice, iniziale is the list of entries rather than a preset. The first is selected;
      // an empty list still lets the user confirm, with an empty text as result.
      const QVariantList voci = iniziale.toList();
      for (const QVariant& v : voci) scelta->addItem(v.toString());
      if (!voci.isEmpty()) scelta->setCurrentIndex(0);
      editor = scelta;
      break;
    }
    // An unknown kind leaves before anything is shown, and to the caller it looks the same as a
    // cancelled question.
    default:
      return false;
  }
  editor->setObjectName("editor");
  editor->setFixedWidth(240);
  layout->addWidget(editor);

  auto* pulsanti = new QDialogButtonBox(&dialogo);
  QPushButton* annulla = pulsanti->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
  QPushButton* conferma = pulsanti->addButton(QStringLiteral("Conferma"), QDialogButtonBox::AcceptRole);
  annulla->setObjectName("Annulla");
  conferma->setObjectName("Conferma");
  QObject::connect(pulsanti, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
  QObject::connect(pulsanti, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
  layout->addWidget(pulsanti);

  // Cancelling and closing the window both end here, with risultato as the caller passed it.
  if (dialogo.exec() != QDialog::Accepted) return false;
  switch (tipo) {
    case 1: {
      QDate d = data->date();
      // Second attempt from the text as displayed; if that is no date either, the answer counts as
      // not given.
      if (!d.isValid()) d = QDate::fromString(data->text(), "dd/MM/yyyy");
      if (!d.isValid()) return false;
      risultato = d;
      return true;
    }
    case 2:
      risultato = testo->text();
      return true;
    // Only kind 3 can get here, since other kinds returned before the dialog opened.
    default:
      risultato = scelta->currentText();
      return true;
  }
}

}  // namespace orv
