/*
 * Two dialogs that fill their controls when shown and write them back on OK. The VAT card works on
 * one dataset row: showEvent reads the columns, Conferma writes them and posts, while Annulla and
 * the window's close box cancel the pending edit. Nothing here puts the row in edit or insert
 * state, so that belongs to the code opening the card. The company header dialog does the same
 * with a plain struct, which it then has written through the TDM. Both keep references, so the
 * row, the struct and the TDM must outlive their dialog.
 */
#include "accounting/ui/TFScCodIva.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounting/books/vat/CodiciIva.h"
#include "accounting/core/IntestazioneDitta.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/UtilFinestre.h"
#include "platform/dataset/DataSet.h"

namespace orv::contabilita {

namespace {

// A null column reads as empty text, so a null flag differs from "S" and leaves its box unticked.
QString testo(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

TFScCodIva::TFScCodIva(DataSet& riga, QWidget* parent)
    : QDialog(parent, Qt::Tool), riga_(riga) {
  setObjectName("FScCodIva");
  setWindowTitle(QStringLiteral("Scheda Codice Iva"));
  CODICEIVA = Util::CampoMaiuscolo(this);
  CODICEIVA->setMaxLength(4);
  DESCRIZION = Util::CampoMaiuscolo(this);
  DESCRIZION->setMaxLength(40);
  DESCBREVE = Util::CampoMaiuscolo(this);
  DESCBREVE->setMaxLength(10);
  IVA = new QDoubleSpinBox(this);
  DEDUZIONE = new QDoubleSpinBox(this);
  // QDoubleSpinBox clamps and rounds to these limits, so OK can only write percentages from 0 to
  // 100 with two decimals.
  for (QDoubleSpinBox* s : {IVA, DEDUZIONE}) {
    s->setRange(0, 100);
    s->setDecimals(2);
  }
  ACCORPA = new QCheckBox(QStringLiteral("Accorpamento F.C.I. in dichiarazione"), this);
  FCI = new QCheckBox(QStringLiteral("F.C.I. - escludi da Liquidazione periodica"), this);
  NATURAPA = new QComboBox(this);
  // The entries must stay in step with IndiceNaturaPA, whose result is used as a position in this
  // list, and with ValoreNaturaPA, which is given the entry's text. The same holds for the ESIG
  // list below.
  NATURAPA->addItems(VociNaturaPA());
  ESIG = new QComboBox(this);
  ESIG->addItems(VociEsigibilita());
  auto* f = new QFormLayout;
  f->addRow(QStringLiteral("Codice"), CODICEIVA);
  f->addRow(QStringLiteral("Descrizione"), DESCRIZION);
  f->addRow(QStringLiteral("Descrizione breve"), DESCBREVE);
  f->addRow(QStringLiteral("% IVA"), IVA);
  f->addRow(QStringLiteral("% Non ded."), DEDUZIONE);
  f->addRow(QString(), ACCORPA);
  f->addRow(QString(), FCI);
  f->addRow(QStringLiteral("Natura FCI per fattura PA"), NATURAPA);
  f->addRow(QStringLiteral("Esigibilità"), ESIG);
  auto* pulsanti = new QDialogButtonBox(this);
  pulsanti->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  pulsanti->addButton(QStringLiteral("&Annulla"), QDialogButtonBox::RejectRole);
  auto* l = new QVBoxLayout(this);
  l->addLayout(f);
  l->addWidget(pulsanti);
  connect(pulsanti, &QDialogButtonBox::accepted, this, &TFScCodIva::Conferma);
  connect(pulsanti, &QDialogButtonBox::rejected, this, &TFScCodIva::Annulla);
}

void TFScCodIva::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Util::AdattaAltezzaForm(this);
  CODICEIVA->setText(testo(riga_.Value("CODICEIVA")));
  DESCRIZION->setText(testo(riga_.Value("DESCRIZION")));
  DESCBREVE->setText(testo(riga_.Value("DESCBREVE")));
  IVA->setValue(riga_.Value("IVA").toDouble());
  DEDUZIONE->setValue(riga_.Value("DEDUZIONE").toDouble());
  ACCORPA->setChecked(testo(riga_.Value("ACCORPA")) == QLatin1String("S"));
  FCI->setChecked(testo(riga_.Value("FCI")) == QLatin1String("S"));
  // A negative index would leave the box with no selection; max turns it into the first entry,
  // which is then what OK translates and stores.
  NATURAPA->setCurrentIndex(std::max(0, IndiceNaturaPA(testo(riga_.Value("NATURAPA")))));
  ESIG->setCurrentIndex(std::max(0, IndiceEsigibilita(testo(riga_.Value("ESIG")))));
}

// Takes over all the controls before posting, whether or not they were changed. The two flags are
// written as "S" or "N", so a flag that was null becomes "N".
void TFScCodIva::Conferma() {
  riga_.SetValue("CODICEIVA", CODICEIVA->text());
  riga_.SetValue("DESCRIZION", DESCRIZION->text());
  riga_.SetValue("DESCBREVE", DESCBREVE->text());
  riga_.SetValue("IVA", IVA->value());
  riga_.SetValue("DEDUZIONE", DEDUZIONE->value());
  riga_.SetValue("ACCORPA", ACCORPA->isChecked() ? "S" : "N");
  riga_.SetValue("FCI", FCI->isChecked() ? "S" : "N");
  const QString natura = ValoreNaturaPA(NATURAPA->currentText());
  // No value is stored as a null column rather than as an empty string; ESIG follows the same
  // rule.
  riga_.SetValue("NATURAPA", natura.isEmpty() ? QVariant() : QVariant(natura));
  const QString esig = ValoreEsigibilita(ESIG->currentText());
  riga_.SetValue("ESIG", esig.isEmpty() ? QVariant() : QVariant(esig));
  // When Post returns false the card stays open with what was typed, so the user can correct it
  // and press OK again.
  if (riga_.Post()) accept();
}

void TFScCodIva::Annulla() {
  riga_.Cancel();
  reject();
}

// The title bar's close box does not pass through Annulla, so the edit is dropped here. The state
// test leaves a row that is not being edited or inserted alone.
void TFScCodIva::closeEvent(QCloseEvent* e) {
  if (riga_.State() == StatoDataSet::Modifica || riga_.State() == StatoDataSet::Inserimento)
    riga_.Cancel();
  QDialog::closeEvent(e);
}

TFIntestazione::TFIntestazione(TDM& dm, IntestazioneDitta& campi, QWidget* parent)
    : QDialog(parent, Qt::Tool), dm_(dm), campi_(campi) {
  setObjectName("FIntestazione");
  setWindowTitle(QStringLiteral("Intestazione ditta corrente"));
  auto* f = new QFormLayout;
  // Makes one edit box and its form row together, so the order of the calls below is the order on
  // screen.
  auto riga = [&](const char* etichetta) {
    auto* e = new QLineEdit(this);
    f->addRow(QString::fromUtf8(etichetta), e);
    return e;
  };
  Ragione = riga("Ragione sociale");
  Indirizzo = riga("Indirizzo");
  CAP = riga("CAP");
  Citta = riga("Citta");
  Provincia = riga("Provincia");
  PartitaIVA = riga("Partita IVA");
  CodiceFiscale = riga("Codice fiscale");
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  auto* l = new QVBoxLayout(this);
  l->addLayout(f);
  l->addWidget(ok, 0, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, this, &TFIntestazione::BitBtn1Click);
}

void TFIntestazione::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Util::AdattaAltezzaForm(this);
  Ragione->setText(campi_.Ragione);
  Indirizzo->setText(campi_.Indirizzo);
  CAP->setText(campi_.CAP);
  Citta->setText(campi_.Citta);
  Provincia->setText(campi_.Provincia);
  PartitaIVA->setText(campi_.PartitaIVA);
  CodiceFiscale->setText(campi_.CodiceFiscale);
}

void TFIntestazione::BitBtn1Click() {
  // The values are matched to the struct's members by position: a new or moved member needs the
  // same change here, or texts end up in the wrong field.
  campi_ = {Ragione->text(),   Indirizzo->text(),  CAP->text(),          Citta->text(),
            Provincia->text(), PartitaIVA->text(), CodiceFiscale->text()};
  campi_.Scrivi(dm_);
  accept();
}

}  // namespace orv::contabilita
