/*
 * Shows one deadline in a window of plain editors and lookup boxes, and writes it back through the
 * card engine scheda_, whose TScad table holds the row. Mostra has the engine load or make the
 * row, then Riempi copies its columns into the editors. Clicks on the type boxes and subject picks
 * go to the engine at once, and the affected widgets are redrawn from the row. What is typed in
 * the plain editors stays there until SalvaEdEsci parses the amounts, copies the fields into the
 * row and has the engine save it. Meanwhile modificata_, the new-row flag and the table's state
 * together decide whether the save button shows.
 */
#include "finance/ui/TWDettScadenza_RK.h"

#include <QCheckBox>
#include <QColor>
#include <QPalette>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "finance/pagamenti/InsePagRisc.h"
#include "masterdata/ui/TDBButtonEdit.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"

namespace orv {
namespace {

// Tags of the lookup boxes: the own accounts, the customers' banks, the liquidators; the
// subject box looks among customers or suppliers by the deadline's side.
constexpr int kTagContiInterni = 0;
constexpr int kTagBancheClienti = 1;
constexpr int kTagClienti = 100;
constexpr int kTagFornitori = 101;
constexpr int kTagLiquidatori = 104;

// One STATOPAG letter per state box, in the order of the labels in the constructor: the letter at
// position i belongs to stato_[i]. A change of order here must be made in the labels and in the
// colours of AdeguaCB too.
constexpr const char* kStati = "NPITA";

// A box that shows a state the user does not set: neither a click nor the space bar toggles it.
class CasellaSoloLettura : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  // Qt asks this hit test whether a mouse press lands on the button, so answering false leaves
  // clicks without effect. setChecked does not pass through it, which lets AdeguaCB still set the
  // box.
  bool hitButton(const QPoint&) const override { return false; }
  void keyPressEvent(QKeyEvent* e) override { e->ignore(); }
};

// A box drawn on its colour when checked and transparent otherwise; the boxes that sit on a
// dark colour turn their text yellow.
void Colora(QCheckBox* c, const QColor& colore, bool testoGiallo) {
  const bool si = c->isChecked();
  QPalette p = c->palette();
  p.setColor(QPalette::Window, si ? colore : QColor(Qt::transparent));
  p.setColor(QPalette::WindowText, testoGiallo && si ? QColor(Qt::yellow) : QColor(Qt::black));
  // A child widget does not paint its Window colour by itself; without the auto-fill the palette
  // change above would not show as a background.
  c->setAutoFillBackground(si);
  c->setPalette(p);
}

}  // namespace

// Builds the widgets first and wires them last. The row is not read here: the editors stay empty
// until Mostra, and soggetto_ gets its lookup tag in AdeguaCB, because that depends on the
// deadline's side.
TWDettScadenza_RK::TWDettScadenza_RK(TDM_RK& dm, QWidget* parent)
    : QWidget(parent, Qt::Window), dm_(dm), scheda_(dm) {
  setWindowTitle(QStringLiteral("WDettScadenza_RK"));
  auto* l = new QVBoxLayout(this);
  auto* pannello = new QGroupBox(QStringLiteral("DETTAGLIO SCADENZA SELEZIONATA"), this);
  auto* f = new QFormLayout(pannello);
  auto* tipo = new QHBoxLayout;
  attiva_ = new QCheckBox(QStringLiteral("ATT."), pannello);
  passiva_ = new QCheckBox(QStringLiteral("PASS."), pannello);
  tipo->addWidget(attiva_);
  tipo->addWidget(passiva_);
  tipo->addStretch();
  f->addRow(QString(), tipo);
  auto* stato = new QGroupBox(QStringLiteral("STATO PAGAMENTO"), pannello);
  auto* ls = new QHBoxLayout(stato);
  const char* etichette[] = {"&NO", "&PARZ.", "&INSOL.", "&TOT.", "&ANT."};
  for (int i = 0; i < 5; ++i) {
    stato_[i] = new CasellaSoloLettura(QString::fromLatin1(etichette[i]), stato);
    stato_[i]->setFocusPolicy(Qt::NoFocus);
    ls->addWidget(stato_[i]);
  }
  ls->addStretch();
  f->addRow(stato);
  riba_ = new QComboBox(pannello);
  riba_->setEditable(false);
  f->addRow(QStringLiteral("ATTESTATA SU RIBA"), riba_);
  fissata_ = new QCheckBox(QStringLiteral("SCADENZA FISSATA"), pannello);
  f->addRow(QString(), fissata_);
  modo_ = new QComboBox(pannello);
  modo_->addItems({QStringLiteral("cassa"), QStringLiteral("banca")});
  f->addRow(QStringLiteral("MODALITA'"), modo_);
  creazione_ = new QDateEdit(pannello);
  data_ = new QDateEdit(pannello);
  for (QDateEdit* d : {creazione_, data_}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  }
  f->addRow(QStringLiteral("DATA DI CREAZIONE"), creazione_);
  f->addRow(QStringLiteral("SCADENZA"), data_);
  for (int k = 0; k < 3; ++k) {
    desc_[k] = new QLineEdit(pannello);
    desc_[k]->setMaxLength(100);
    f->addRow(k == 0 ? QStringLiteral("DESCRIZIONE") : QString(), desc_[k]);
  }
  importo_ = new QLineEdit(pannello);
  ritenuta_ = new QLineEdit(pannello);
  f->addRow(QStringLiteral("IMPORTO"), importo_);
  f->addRow(QStringLiteral("RIT. ACC."), ritenuta_);
  auto* cliente = new QGroupBox(QStringLiteral("CLIENTE"), pannello);
  auto* fc = new QFormLayout(cliente);
  soggetto_ = new TDBButtonEdit(cliente);
  soggetto_->Collega(&scheda_.TScad, QStringLiteral("RIFSOGG"));
  fc->addRow(QStringLiteral("CODICE"), soggetto_);
  // Each entry holds the address of a member pointer, so the loop can create the editor and store
  // it in the member in one go. The same address tells the two tax codes, limited to 25
  // characters, from the others, limited to 100.
  const struct {
    QLineEdit** editor;
    const char* etichetta;
  } righe[] = {{&ragsoc_, "RAGIONE SOCIALE"}, {&indirizzo_, "INDIRIZZO"},
               {&citta_, "CITTA'"},           {&piva_, "P.IVA"},
               {&cfisc_, "C.F."}};
  for (const auto& r : righe) {
    *r.editor = new QLineEdit(cliente);
    (*r.editor)->setMaxLength(r.editor == &piva_ || r.editor == &cfisc_ ? 25 : 100);
    fc->addRow(QString::fromLatin1(r.etichetta), *r.editor);
  }
  f->addRow(cliente);
  bancaCli_ = new TDBButtonEdit(pannello);
  bancaCli_->Collega(&scheda_.TScad, QStringLiteral("BANCA_CLI"));
  bancaCli_->Tag = kTagBancheClienti;
  f->addRow(QStringLiteral("BANCA CLIENTE"), bancaCli_);
  bancaInterna_ = new TDBButtonEdit(pannello);
  bancaInterna_->Collega(&scheda_.TScad, QStringLiteral("BANCA_INTERNA"));
  bancaInterna_->Tag = kTagContiInterni;
  f->addRow(QStringLiteral("BANCA INTERNA"), bancaInterna_);
  liquidatore_ = new TDBButtonEdit(pannello);
  liquidatore_->Collega(&scheda_.TScad, QStringLiteral("RS_LIQ"));
  liquidatore_->Tag = kTagLiquidatori;
  f->addRow(QStringLiteral("LIQUIDATORE"), liquidatore_);
  l->addWidget(pannello);

  soggetto_->OnKeyDown = [this](TDBButtonEdit& e, int& Key, Qt::KeyboardModifiers Shift) {
    TastoSoggetto(e, Key, Shift);
  };
  soggetto_->OnButtonClick = [this](TDBButtonEdit& e, int AButtonIndex) {
    // The second button empties the subject in the engine. The name and address editors are not
    // linked to the table, so they must be refilled by hand afterwards.
    if (AButtonIndex == 1) {
      scheda_.PulisciSoggetto();
      MostraSoggetto();
      return;
    }
    QVariant valori;
    dm_.DBButtonEditButtonClick_Tabelle(&e, AButtonIndex, valori, QVariant());
  };
  CollegaRicerca(bancaCli_, QVariant());
  CollegaRicerca(bancaInterna_, QVariant());
  // The list runs parallel to Preleva_Campi_Cliente: a position holds the destination column for
  // the source field at that position, and the entries left invalid name none. Both field names
  // looked up must be in that list, since indexOf gives -1 for a missing one, which is no valid
  // position.
  QVariantList liquidatore(dm_.Preleva_Campi_Cliente.size());
  liquidatore[dm_.Preleva_Campi_Cliente.indexOf(QLatin1String("PROGRESSIVO"))] =
      QStringLiteral("LIQUIDATORE");
  liquidatore[dm_.Preleva_Campi_Cliente.indexOf(QLatin1String("RAGSOC"))] =
      QStringLiteral("RS_LIQ");
  CollegaRicerca(liquidatore_, liquidatore);

  salva_ = new QPushButton(QStringLiteral("Salva ed esci"), this);
  l->addWidget(salva_);
  connect(salva_, &QPushButton::clicked, this, [this] {
    // A refused save returns false and leaves the window open with the typed values still in the
    // editors.
    if (SalvaEdEsci()) close();
  });
  // Qt has already toggled the clicked box when this runs. AdeguaCB then sets both boxes again
  // from TIPOSCAD, so they behave as an exclusive pair: with "A" in the row, a second click on
  // ATT. leaves it checked.
  auto tipoCliccato = [this](const QString& valore) {
    scheda_.CambiaTipo(valore);
    AdeguaCB();
  };
  connect(attiva_, &QCheckBox::clicked, this, [tipoCliccato] { tipoCliccato("A"); });
  connect(passiva_, &QCheckBox::clicked, this, [tipoCliccato] { tipoCliccato("P"); });

  // Any edit by the user puts the row in edit, as a data-aware editor would.
  for (QLineEdit* e : {desc_[0], desc_[1], desc_[2], importo_, ritenuta_, ragsoc_, indirizzo_,
                       citta_, piva_, cfisc_})
    connect(e, &QLineEdit::textEdited, this, &TWDettScadenza_RK::Modificata);
  for (QDateEdit* d : {creazione_, data_})
    connect(d, &QDateEdit::editingFinished, this, &TWDettScadenza_RK::Modificata);
  // activated comes from a user's choice and not from setCurrentText, so filling the card does not
  // mark it as modified.
  for (QComboBox* c : {riba_, modo_})
    connect(c, &QComboBox::activated, this, &TWDettScadenza_RK::Modificata);
  connect(fissata_, &QCheckBox::clicked, this, &TWDettScadenza_RK::Modificata);
  for (TDBButtonEdit* e : {soggetto_, bancaCli_, bancaInterna_, liquidatore_}) {
    connect(e->editor(), &QLineEdit::textEdited, this, &TWDettScadenza_RK::Modificata);
    // textChanged also fires when code sets the text. After a pick the button is therefore worked
    // out again from the table's state, without setting modificata_.
    connect(e->editor(), &QLineEdit::textChanged, this, &TWDettScadenza_RK::AggiornaSalva);
  }
}

// Records the edit in a flag and leaves the table's state alone; SalvaEdEsci is what moves the row
// into edit.
void TWDettScadenza_RK::Modificata() {
  modificata_ = true;
  AggiornaSalva();
}

void TWDettScadenza_RK::AggiornaSalva() {
  salva_->setVisible(scheda_.Nuova() || modificata_ ||
                     scheda_.TScad.State() != StatoDataSet::Consultazione);
}

// A false from the engine returns before any widget is touched. The type boxes are enabled for a
// new row and locked for an existing one. modificata_ is cleared before Riempi, because Riempi
// reaches AggiornaSalva through AdeguaCB and an old flag would count there.
bool TWDettScadenza_RK::Mostra() {
  if (!scheda_.Mostra()) return false;
  attiva_->setEnabled(scheda_.Nuova());
  passiva_->setEnabled(scheda_.Nuova());
  modificata_ = false;
  Riempi();
  AggiornaSalva();
  if (scheda_.Nuova()) desc_[0]->setFocus();
  return true;
}

// The handlers keep their own copy of campi_dest, since they run long after the caller's variable
// is gone. The picked values in valori are dropped here, unlike in TastoSoggetto.
void TWDettScadenza_RK::CollegaRicerca(TDBButtonEdit* e, const QVariant& campi_dest) {
  e->OnKeyDown = [this, campi_dest](TDBButtonEdit& b, int& Key, Qt::KeyboardModifiers Shift) {
    QVariant valori;
    dm_.DBButtonEditKeyDown_Tabelle(&b, Key, Shift, valori, campi_dest);
  };
  e->OnButtonClick = [this, campi_dest](TDBButtonEdit& b, int AButtonIndex) {
    QVariant valori;
    dm_.DBButtonEditButtonClick_Tabelle(&b, AButtonIndex, valori, campi_dest);
  };
}

void TWDettScadenza_RK::TastoSoggetto(TDBButtonEdit& e, int& Key, Qt::KeyboardModifiers Shift) {
  // No destination columns: the card lays the picked values out itself.
  QVariant valori;
  dm_.DBButtonEditKeyDown_Tabelle(&e, Key, Shift, valori, QVariant());
  // Any key that leaves valori without a list, such as ordinary typing or a pick that returns
  // nothing, ends here with the subject unchanged.
  if (valori.typeId() != QMetaType::QVariantList) return;
  scheda_.ApplicaSoggetto(valori.toList());
  MostraSoggetto();
}

// Copies the subject columns from the row over whatever the editors show, so text typed there and
// not yet saved is replaced.
void TWDettScadenza_RK::MostraSoggetto() {
  const MemTable& t = scheda_.TScad;
  soggetto_->Aggiorna();
  ragsoc_->setText(t.Value("RAGSOC").toString());
  indirizzo_->setText(t.Value("INDIRIZZO").toString());
  citta_->setText(t.Value("CAPCITTAPROV").toString());
  piva_->setText(t.Value("PIVA").toString());
  cfisc_->setText(t.Value("CFISC").toString());
}

void TWDettScadenza_RK::AdeguaCB() {
  const QString tipo = scheda_.TScad.Value("TIPOSCAD").toString();
  // Blocks both boxes' signals while they are set from the row, so no listener reacts to a change
  // the user did not make.
  const QSignalBlocker a(attiva_), p(passiva_);
  attiva_->setChecked(tipo == QLatin1String("A"));
  passiva_->setChecked(tipo == QLatin1String("P"));
  // Any type other than "A", an empty one included, makes the subject box look among suppliers.
  soggetto_->Tag = tipo == QLatin1String("A") ? kTagClienti : kTagFornitori;
  const QString statopag = scheda_.TScad.Value("STATOPAG").toString().trimmed();
  // For example, STATOPAG "I" matches position 2 of kStati and checks &INSOL. alone; an empty or
  // unknown state leaves all five unchecked.
  for (int i = 0; i < 5; ++i) stato_[i]->setChecked(statopag == QLatin1Char(kStati[i]));
  // ATT., PASS., then the states in their order; PASS., INSOL. and TOT. sit on dark colours.
  const QColor verdeDenaro(0xC0, 0xDC, 0xC0), gialloInfo(0xFF, 0xFF, 0xE1);
  const QColor titoloAttivo = palette().color(QPalette::Active, QPalette::Highlight);
  Colora(attiva_, verdeDenaro, false);
  Colora(passiva_, Qt::red, true);
  Colora(stato_[0], gialloInfo, false);
  Colora(stato_[1], titoloAttivo, false);
  Colora(stato_[2], Qt::red, true);
  Colora(stato_[3], QColor(0x00, 0x80, 0x00), true);
  Colora(stato_[4], QColor(0xFF, 0xA5, 0x00), false);
  AggiornaSalva();
}

void TWDettScadenza_RK::Riempi() {
  const MemTable& t = scheda_.TScad;
  AdeguaCB();
  riba_->clear();
  riba_->addItems(scheda_.ListaRiba());
  const QString riba = t.Value("PAGCONRIBA").toString();
  // A list that cannot be typed in ignores setCurrentText for a text it lacks. Without the added
  // entry the box would show another batch, or none, and SalvaEdEsci would write that into
  // PAGCONRIBA.
  if (riba_->findText(riba) < 0) riba_->addItem(riba);
  riba_->setCurrentText(riba);
  fissata_->setChecked(t.Value("FISSATA").toString() == QLatin1String("S"));
  modo_->setCurrentText(t.Value("MODOPAG").toString());
  creazione_->setDate(t.Value("DATACREAZIONE").toDate());
  data_->setDate(t.Value("DATA").toDate());
  for (int k = 0; k < 3; ++k) desc_[k]->setText(t.Value(QStringLiteral("DESC%1").arg(k + 1)).toString());
  importo_->setText(formatoNumero(t.Value("IMPORTO").toDouble(), 2));
  ritenuta_->setText(formatoNumero(t.Value("RITENUTA").toDouble(), 2));
  MostraSoggetto();
  for (TDBButtonEdit* e : {bancaCli_, bancaInterna_, liquidatore_}) e->Aggiorna();
}

bool TWDettScadenza_RK::SalvaEdEsci() {
  MemTable& t = scheda_.TScad;
  // Both amounts are parsed before the row is touched, so a refusal leaves it as it was. The test
  // below asks whether a number was read, not whether it is nonzero: a parsed 0 is accepted.
  const std::optional<double> importo = leggiNumero(InsePagRisc::FiltraImporto(importo_->text().trimmed()));
  const std::optional<double> ritenuta =
      leggiNumero(InsePagRisc::FiltraImporto(ritenuta_->text().trimmed()));
  if (!importo || !ritenuta) {
    dm_.interazione().Messaggio(QStringLiteral("Importo non valido."), TMErrore,
                                QStringLiteral("Ok"));
    return false;
  }
  // A new row is already being inserted and an edited one already in edit; Edit is called just for
  // a row still in browse, before the first SetValue.
  if (t.State() == StatoDataSet::Consultazione) t.Edit();
  t.SetValue("PAGCONRIBA", riba_->currentText());
  t.SetValue("FISSATA", fissata_->isChecked() ? "S" : "N");
  t.SetValue("MODOPAG", modo_->currentText());
  t.SetValue("DATACREAZIONE", creazione_->date());
  t.SetValue("DATA", data_->date());
  // The columns count from 1 and the editors from 0: desc_[0] goes to DESC1 and desc_[2] to DESC3.
  for (int k = 0; k < 3; ++k) t.SetValue(QStringLiteral("DESC%1").arg(k + 1), desc_[k]->text());
  t.SetValue("IMPORTO", *importo);
  t.SetValue("RITENUTA", *ritenuta);
  t.SetValue("RAGSOC", ragsoc_->text());
  t.SetValue("INDIRIZZO", indirizzo_->text());
  t.SetValue("CAPCITTAPROV", citta_->text());
  t.SetValue("PIVA", piva_->text());
  t.SetValue("CFISC", cfisc_->text());
  // The subject code, banks and liquidator are not copied above, as their boxes are linked to
  // their columns. The engine's answer decides whether the window closes.
  return scheda_.Salva();
}

}  // namespace orv
