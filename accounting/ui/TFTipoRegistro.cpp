/*
 * Asks for the date, document data and causal of a registration and accepts only what passes its
 * checks. The constructor fills the causal list from the database, and showEvent proposes date and
 * currency. A change of causal may propose a protocol number, and OK validates the input before
 * publishing the result in DataRegistrazione and Causale. The causal travels as the first two
 * characters of the list entry, so the format of the entries and the code reading them must change
 * together.
 */
#include "accounting/ui/TFTipoRegistro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>

#include "accounting/books/entry/RegoleRegistrazione.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/UtilFinestre.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSet.h"

namespace orv::contabilita {

namespace {

bool si(const QString& domanda) {
  return InterazioneAttiva().Messaggio(domanda, TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante;
}

}  // namespace

TFTipoRegistro::TFTipoRegistro(TDM& dm, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), dm_(dm) {
  setWindowTitle(QStringLiteral("Scelta CAUSALE"));
  EData = new QDateEdit(this);
  EData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  EData->setCalendarPopup(true);
  // Free text, because a QDateEdit cannot be left blank and this date is optional.
  EDataDoc = new QLineEdit(this);
  EDataDoc->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
  ENumDoc = Util::CampoMaiuscolo(this, 20);
  ENumProt = Util::CampoMaiuscolo(this, 5);
  Lire = new QRadioButton(QStringLiteral("Lire"), this);
  Euro = new QRadioButton(QStringLiteral("Euro"), this);
  ECausale = new QComboBox(this);
  IvaMesePrecedente = new QCheckBox(QStringLiteral("Competenza IVA mese precedente"), this);
  // A failed read is reported and the dialog still opens, with no causal to choose.
  try {
    QSqlQuery q = ApriContabile(dm.Conn(), "SELECT CAUSALE, DESCR FROM TUTTECAUSALI ORDER BY CAUSALE");
    // Each entry is the code padded to two digits, then the description: causal 5 becomes "05) "
    // and its text. The padding also lets the plain text sort below put 05 before 12.
    QStringList voci;
    while (q.next())
      voci << QString::number(q.value(0).toInt()).rightJustified(2, '0').left(2) + ") " +
                  q.value(1).toString().trimmed();
    voci.sort();
    // The blank first entry stands for no causal. The list is filled before currentIndexChanged is
    // connected, so filling it does not run CausaleCambiata.
    ECausale->addItem(QString());
    ECausale->addItems(voci);
  } catch (const ErroreDatabase& e) {
    InterazioneAttiva().Messaggio(e.testo(), TMErrore, QStringLiteral("OK"));
  }
  auto* valuta = new QHBoxLayout;
  valuta->addWidget(Lire);
  valuta->addWidget(Euro);
  auto* f = new QFormLayout;
  f->addRow(QStringLiteral(" Data registrazione "), EData);
  f->addRow(QStringLiteral(" Data documento "), EDataDoc);
  f->addRow(QStringLiteral(" Numero documento "), ENumDoc);
  f->addRow(QStringLiteral(" Numero protocollo "), ENumProt);
  f->addRow(QStringLiteral(" Valuta documento "), valuta);
  f->addRow(QStringLiteral(" Causale documento "), ECausale);
  f->addRow(IvaMesePrecedente);
  auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(pulsanti, &QDialogButtonBox::accepted, this, &TFTipoRegistro::BitBtn1Click);
  connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(ECausale, &QComboBox::currentIndexChanged, this, &TFTipoRegistro::CausaleCambiata);
  // Uses clicked, which setChecked does not emit, so unticking the box from here asks nothing
  // again. The second question comes only after a yes to the first.
  connect(IvaMesePrecedente, &QCheckBox::clicked, this, [this](bool spuntata) {
    if (spuntata && !(si(QStringLiteral("Sei sicuro di voler imputare l'iva al mese precedente?")) &&
                      si(QStringLiteral("Sei veramente sicuro di voler imputare l'iva al mese precedente?"))))
      IvaMesePrecedente->setChecked(false);
  });
  auto* v = new QVBoxLayout(this);
  v->addLayout(f);
  v->addWidget(pulsanti);
}

void TFTipoRegistro::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Util::AdattaAltezzaForm(this);
  // The causal starts again from 0 at each showing, whereas a valid DataRegistrazione is proposed
  // again.
  Causale = 0;
  // The date also preselects the currency: 31/12/2001 gives Lire, 01/01/2002 gives Euro. Changing
  // the date afterwards does not move the choice.
  EData->setDate(DataRegistrazione.isValid() ? DataRegistrazione : QDate::currentDate());
  (EData->date() < QDate(2002, 1, 1) ? Lire : Euro)->setChecked(true);
  ECausale->setFocus();
}

// "05) ..." gives 5; the blank entry does not convert and gives 0, meaning no causal.
int TFTipoRegistro::causaleScelta() const {
  bool ok = false;
  const int n = ECausale->currentText().left(2).toInt(&ok);
  return ok ? n : 0;
}

QDate TFTipoRegistro::DataDocumento() const {
  // The calendar is checked too: 31/02/2024 gives an invalid date.
  return QDate::fromString(EDataDoc->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
}

QString TFTipoRegistro::Valuta() const { return Lire->isChecked() ? QStringLiteral("LIT") : QStringLiteral("EUR"); }

// Works only with the automatic protocol setting at "S", and then replaces whatever is in the
// protocol box. With no causal chosen it asks for the proposal with 100 instead of the 0 used on
// OK.
void TFTipoRegistro::CausaleCambiata() {
  if (dm_.ReadStringIniFile("Conti", "Protocollo_Automatico", "N") != QLatin1String("S")) return;
  bool ok = false;
  int causale = ECausale->currentText().left(2).toInt(&ok);
  if (!ok) causale = 100;
  try {
    // The registration's own year, not another one chosen elsewhere.
    ENumProt->setText(ProtocolloProposto(dm_, causale, EData->date().year()));
  } catch (const ErroreDatabase& e) {
    InterazioneAttiva().Messaggio(e.testo(), TMErrore, QStringLiteral("OK"));
  }
}

void TFTipoRegistro::BitBtn1Click() {
  // A document date that is no date would go unseen into the rows as the registration's own.
  const QString dataDoc = EDataDoc->text().trimmed();
  // Blank is allowed; text that is not a date keeps the dialog open with the cursor back in that
  // box.
  if (!dataDoc.isEmpty() && !DataDocumento().isValid()) {
    InterazioneAttiva().Messaggio(DataSet::ValoreNonValido(QStringLiteral("Data documento"), dataDoc), TMAvviso,
                                  QStringLiteral("OK"));
    EDataDoc->setFocus();
    return;
  }
  DataRegistrazione = EData->date();
  Causale = causaleScelta();
  try {
    // Any result other than 0 means the date is refused for this causal. Without a causal the
    // question is not asked and the dialog is accepted. A database error keeps it open, like a
    // refusal.
    if (Causale != 0 && dm_.RegIsPossible(DataRegistrazione, Causale) != 0) {
      InterazioneAttiva().Messaggio(QStringLiteral("Impossibile effettuare la registrazione in questa data."),
                                    TMAvviso, QStringLiteral("OK"));
      return;
    }
  } catch (const ErroreDatabase& e) {
    InterazioneAttiva().Messaggio(e.testo(), TMErrore, QStringLiteral("OK"));
    return;
  }
  accept();
}

}  // namespace orv::contabilita
