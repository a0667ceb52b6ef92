/*
 * Builds the modal windows for fixed assets over the shared TDM and hands rules and writes to free
 * functions such as SalvaCespite and SalvaMovimento. RegistraFinestreCespiti ties three of them to
 * actions of TFLudrafin; from the asset list the user goes on to the detail dialog or to the
 * movements of one asset. Lists are loaded into a member, copied row by row into a grid that is
 * not sorted, and found again by row number, so grid and list must be refilled together. Writes
 * mostly report failure through a bool and an error text, while loads throw ErroreDatabase, which
 * the Ricarica methods turn into a message.
 */
#include "accounting/ui/TFCespiti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "accounting/books/assets/StampeCespiti.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "accounting/ui/StampeLibri.h"
#include "accounting/ui/TFLudrafin.h"
#include "accounting/ui/TWAnte.h"
#include "accounting/ui/UtilFinestre.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv::contabilita {

namespace {

// Shared question of the reject() overrides; answering No keeps the window open.
const QString kAnnulla = QStringLiteral("Vuoi veramente annullare le modifiche.");

// True only if the answer equals PrimoPulsante, so the affirmative label has to stay first in
// "Sì;No"; swapping the two would turn each confirmation round.
bool conferma(const QString& t) {
  return InterazioneAttiva().Messaggio(t, TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante;
}
void informa(const QString& t, int tipo = TMInformazione) { InterazioneAttiva().Messaggio(t, tipo, QStringLiteral("OK")); }

QLabel* testata(const QString& t, QWidget* padre) {
  auto* l = new QLabel(t, padre);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

// Clearing ItemIsEditable here is what makes a column read-only, since griglia() leaves the edit
// triggers of the table at their default. A column meant for typing gets a plain QTableWidgetItem
// instead. The table takes ownership of the item on setItem.
QTableWidgetItem* cella(const QString& t, bool destra = false) {
  auto* i = new QTableWidgetItem(t);
  i->setFlags(i->flags() & ~Qt::ItemIsEditable);
  if (destra) i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return i;
}

// The wide range is needed because a QDoubleSpinBox stops at 99.99 by default and silently clamps
// what setValue gives it. Values are also rounded to the number of decimals, so 12.345 is held as
// 12.35 or 12.34 with the default of two.
QDoubleSpinBox* numero(QWidget* padre, int decimali = 2) {
  auto* s = new QDoubleSpinBox(padre);
  s->setRange(-1e12, 1e12);
  s->setDecimals(decimali);
  s->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
  s->setGroupSeparatorShown(true);
  return s;
}

QTableWidget* griglia(QWidget* padre, const QStringList& colonne) {
  auto* g = new QTableWidget(0, static_cast<int>(colonne.size()), padre);
  g->setHorizontalHeaderLabels(colonne);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->horizontalHeader()->setStretchLastSection(true);
  g->verticalHeader()->hide();
  return g;
}

// An empty result means that the user cancelled, which callers take as the end of the whole
// operation. The amount travels as text: it is proposed in regional format with two decimals and
// read back with the regional reader, so both sides must keep the same notation.
std::optional<double> chiediImporto(const QString& titolo, double iniziale) {
  QVariant v;
  if (!InterazioneAttiva().ChiediValore({titolo, titolo, DomandaValore::Testo, formatoNumero(iniziale, 2, true)}, v))
    return std::nullopt;
  return leggiNumeroRegionale(v.toString());
}

// Empty only when the question is cancelled; callers test just that before they go on.
std::optional<QDate> chiediData(const QDate& iniziale) {
  QVariant v;
  if (!InterazioneAttiva().ChiediValore({QStringLiteral("Inserimento data"), QStringLiteral("Inserimento data"),
                                         DomandaValore::Data, iniziale},
                                        v))
    return std::nullopt;
  return v.toDate();
}

}  // namespace

// ---- TADettaglioCespite ----

TADettaglioCespite::TADettaglioCespite(TDM& dm, SchedaCespite cespite, QWidget* parent)
    : QDialog(parent), dm_(dm), cespite_(std::move(cespite)) {
  setObjectName("ADettaglioCespite");
  setWindowTitle(QStringLiteral("Dettaglio cespite"));
  setWindowFlag(Qt::Tool);
  // A CODICE of 0 marks an asset not yet saved, and the field then stays blank instead of showing
  // 0.
  Codice = new QLineEdit(cespite_.CODICE > 0 ? QString::number(cespite_.CODICE) : QString(), this);
  Codice->setReadOnly(true);
  Descrizione = Util::CampoMaiuscolo(this, 100);
  Descrizione->setObjectName("Descrizione");
  Descrizione->setText(cespite_.DESCRIZIONE);
  Categoria = new QComboBox(this);
  Categoria->setObjectName("Categoria");
  Categoria->setEditable(true);
  // A failed load is reported but does not stop the dialog: the combo is editable, so the asset's
  // own category can still be shown and typed.
  try {
    // The visible text joins code and description, while the item data holds the bare code.
    // findData below and letta() rely on that data, not on the text.
    for (const CategoriaCespite& c : CategorieCespiti(dm_)) Categoria->addItem(c.CSP + "  " + c.DESCR, c.CSP);
  } catch (const ErroreDatabase& e) {
    informa(e.testo(), TMErrore);
  }
  // findData gives -1 for a category that is not in the list. Its code is then put in the edit
  // field as free text, so that opening and confirming the asset does not replace it with a listed
  // one.
  const int i = Categoria->findData(cespite_.CATEGORIA);
  if (i >= 0)
    Categoria->setCurrentIndex(i);
  else
    Categoria->setEditText(cespite_.CATEGORIA);
  Periodi = new QSpinBox(this);
  Periodi->setRange(0, 999);
  Periodi->setValue(cespite_.PERIODI);
  Ordinario = numero(this);
  Ordinario->setValue(cespite_.ORDINARIO);
  Anticipato = numero(this);
  Anticipato->setValue(cespite_.ANTICIPATO);
  // Shown but not editable; letta() still reads it back, so the stored percentage is carried
  // through the save.
  Anticipato->setEnabled(false);
  PrimoAnno = numero(this);
  PrimoAnno->setValue(cespite_.PRIMO_ANNO);
  Indeducibile = numero(this);
  Indeducibile->setValue(cespite_.INDEDUCIBILE);
  AmmortamentoInConto = new QCheckBox(QStringLiteral("Ammortamento in conto"), this);
  // Only "S" ticks the box. Other values, the empty one included, show as unticked and are written
  // back as "N" by letta().
  AmmortamentoInConto->setChecked(cespite_.AMMORTAMENTO_IN_CONTO == QLatin1String("S"));
  AmmortamentoInConto->setEnabled(false);
  SospendiCalcolo = new QCheckBox(QStringLiteral("Sospendi calcolo ammortamento dell'anno"), this);
  SospendiCalcolo->setChecked(cespite_.SOSPENDI_CALCOLO == QLatin1String("S"));
  auto* f = new QFormLayout;
  f->addRow(QStringLiteral("Codice CESPITE"), Codice);
  f->addRow(QStringLiteral("Denominazione CESPITE"), Descrizione);
  f->addRow(QStringLiteral("Categoria CESPITE"), Categoria);
  auto* gp = new QGroupBox(QStringLiteral("Periodi di ammortamento (da usare in alternativa alle percentuali di ammortamento)"), this);
  (new QFormLayout(gp))->addRow(QStringLiteral("periodi"), Periodi);
  auto* ga = new QGroupBox(QStringLiteral("Percentuali di ammortamento"), this);
  auto* fa = new QFormLayout(ga);
  fa->addRow(QStringLiteral("ordinario"), Ordinario);
  fa->addRow(QStringLiteral("anticipato"), Anticipato);
  fa->addRow(QStringLiteral("primo anno"), PrimoAnno);
  fa->addRow(QStringLiteral("% inded."), Indeducibile);
  auto* fs = new QFormLayout;
  // These five figures are for display only and letta() does not read them back. Each std::pair
  // turns its label into a const char*, which gives all the entries one type and lets them share a
  // braced list in spite of labels of different length.
  for (const auto& [etichetta, valore] :
       {std::pair{"Valore contabile", cespite_.VALORE_CONTABILE}, std::pair{"Fondo Ammortamenti", cespite_.FONDO_AMMORTAMENTI},
        std::pair{"Residuo da ammortizzare", cespite_.RESIDUO}, std::pair{"Importo cessione", cespite_.IMPORTO_CESSIONE},
        std::pair{"Minus Plusvalenza", cespite_.MINUS_PLUSVALENZA}}) {
    auto* e = new QLineEdit(formatoNumero(valore, 2, true), this);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    fs->addRow(QString::fromUtf8(etichetta), e);
  }
  OK = new QPushButton(QStringLiteral("OK"), this);
  OK->setDefault(true);
  Annulla = new QPushButton(QStringLiteral("Annulla"), this);
  auto* pulsanti = new QHBoxLayout;
  pulsanti->addStretch();
  pulsanti->addWidget(OK);
  pulsanti->addWidget(Annulla);
  auto* v = new QVBoxLayout(this);
  v->addWidget(testata(QStringLiteral(" Anagrafica CESPITE"), this));
  v->addLayout(f);
  v->addWidget(gp);
  v->addWidget(ga);
  v->addWidget(AmmortamentoInConto);
  v->addWidget(SospendiCalcolo);
  v->addLayout(fs);
  v->addLayout(pulsanti);
  connect(OK, &QPushButton::clicked, this, &TADettaglioCespite::OKClick);
  // Escape and the close button of the window also end in reject(), so the confirmation asked
  // there covers each way of leaving without saving.
  connect(Annulla, &QPushButton::clicked, this, &TADettaglioCespite::reject);
  Descrizione->setFocus();
}

// Starts from a copy of cespite_, so CODICE and the read-only figures, which have no editable
// field, keep their values; only the editable fields and the two flags are overwritten.
SchedaCespite TADettaglioCespite::letta() const {
  SchedaCespite c = cespite_;
  c.DESCRIZIONE = Descrizione->text().trimmed().toUpper();
  const QVariant csp = Categoria->currentData();
  // The current index alone is not enough: in an editable combo it can still point to an item
  // after other text has been typed. The item's code is used only while the text matches that
  // item; otherwise the typed text is the category, so " ab " becomes "AB". With an empty list the
  // data is invalid and the typed text is used too.
  c.CATEGORIA = Categoria->currentText() == Categoria->itemText(Categoria->currentIndex()) && csp.isValid()
                    ? csp.toString()
                    : Categoria->currentText().trimmed().toUpper();
  c.PERIODI = Periodi->value();
  c.ORDINARIO = Ordinario->value();
  c.ANTICIPATO = Anticipato->value();
  c.PRIMO_ANNO = PrimoAnno->value();
  c.INDEDUCIBILE = Indeducibile->value();
  c.AMMORTAMENTO_IN_CONTO = AmmortamentoInConto->isChecked() ? "S" : "N";
  c.SOSPENDI_CALCOLO = SospendiCalcolo->isChecked() ? "S" : "N";
  return c;
}

void TADettaglioCespite::OKClick() {
  SchedaCespite c = letta();
  QString errore;
  // The empty category is tested first, so SalvaCespite is not called for it. Both cases show the
  // same message and leave the dialog open with what was typed.
  if (c.CATEGORIA.isEmpty() || !SalvaCespite(dm_, c, &errore)) {
    informa(QStringLiteral("Errore durante la conferma della variazioni.\rVerificare e poi riprovare."), TMErrore);
    return;
  }
  // Stored only after a successful save, because the caller reads Cespite() once the dialog is
  // accepted, to find the asset again by its CODICE.
  cespite_ = c;
  accept();
}

// The question comes whether or not a field was changed. Returning without calling the base method
// is what keeps the dialog open.
void TADettaglioCespite::reject() {
  if (!conferma(kAnnulla)) return;
  QDialog::reject();
}

// ---- TFAnagraficaMovimentiCespiti ----

TFAnagraficaMovimentiCespiti::TFAnagraficaMovimentiCespiti(TDM& dm, qint64 Cespite_ID, QString Cespite_DESCR,
                                                           QWidget* parent)
    : QDialog(parent), dm_(dm), cespite_(Cespite_ID), descr_(std::move(Cespite_DESCR)) {
  setObjectName("FAnagraficaMovimentiCespiti");
  setWindowTitle(QStringLiteral("Movimenti Cespiti"));
  resize(820, 560);
  // The description is put in last, so a percent sequence inside it cannot be taken for a place
  // marker by a later arg().
  Intestazione = testata(QStringLiteral(" Movimenti CESPITI : %1 - %2").arg(cespite_).arg(descr_), this);
  Griglia = griglia(this, {"Data", "Descrizione", "Imp. pos.", "Imp. neg.", "Tp"});
  Griglia->setColumnWidth(0, 90);
  Griglia->setColumnWidth(1, 360);
  Dettaglio = new QWidget(this);
  Data = new QDateEdit(Dettaglio);
  Data->setDisplayFormat("dd/MM/yyyy");
  Data->setCalendarPopup(true);
  Tipo = new QComboBox(Dettaglio);
  Tipo->setObjectName("Tipo");
  // The position in this list is the type code itself: OKClick saves the index as text and
  // apriDettaglio turns the stored type back into an index. TipoChange and OKClick also test for 1
  // and 4, so reordering the list would change the meaning of saved movements.
  Tipo->addItems(TipiMovimento());
  Descrizione = new QLineEdit(Dettaglio);
  Descrizione->setMaxLength(100);
  EtichettaAliquota = new QLabel(QStringLiteral("% di ammortamento"), Dettaglio);
  Aliquota = numero(Dettaglio);
  CostoStorico = numero(Dettaglio);
  Importo = numero(Dettaglio);
  ImportoIndeducibile = numero(Dettaglio);
  auto* fd = new QFormLayout(Dettaglio);
  fd->addRow(QStringLiteral("Data movimento"), Data);
  fd->addRow(QStringLiteral("Tipo movimento"), Tipo);
  fd->addRow(QStringLiteral("Descrizione"), Descrizione);
  fd->addRow(EtichettaAliquota, Aliquota);
  fd->addRow(QStringLiteral("Costo storico"), CostoStorico);
  fd->addRow(QStringLiteral("Importo"), Importo);
  fd->addRow(QStringLiteral("Importo indeducibile"), ImportoIndeducibile);
  Dettaglio->hide();
  Nuovo = new QPushButton(QStringLiteral("Nuovo"), this);
  Modifica = new QPushButton(QStringLiteral("Modifica"), this);
  Elimina = new QPushButton(QStringLiteral("Elimina"), this);
  Ammortamento = new QPushButton(QStringLiteral("Ammortamento"), this);
  CessioneParziale = new QPushButton(QStringLiteral("Cessione parziale"), this);
  Cessione = new QPushButton(QStringLiteral("Cessione"), this);
  Stampa = new QPushButton(QStringLiteral("Stampa"), this);
  OK = new QPushButton(QStringLiteral("OK"), this);
  auto* nav = new QHBoxLayout;
  for (QPushButton* b : {Nuovo, Modifica, Elimina}) nav->addWidget(b);
  nav->addStretch();
  auto* op = new QHBoxLayout;
  for (QPushButton* b : {Ammortamento, CessioneParziale, Cessione, Stampa}) op->addWidget(b);
  op->addStretch();
  op->addWidget(OK);
  auto* v = new QVBoxLayout(this);
  v->addWidget(Intestazione);
  v->addLayout(nav);
  v->addWidget(Griglia, 1);
  v->addWidget(Dettaglio);
  v->addLayout(op);
  connect(Nuovo, &QPushButton::clicked, this, [this] { apriDettaglio(true); });
  connect(Modifica, &QPushButton::clicked, this, [this] { apriDettaglio(false); });
  connect(Elimina, &QPushButton::clicked, this, [this] {
    const int r = Griglia->currentRow();
    // currentRow() is -1 when no row is current. The range test comes before the question, so
    // nothing is asked when there is nothing to delete.
    if (r < 0 || r >= movimenti_.size() || !conferma(QStringLiteral("Eliminare il movimento?"))) return;
    QString errore;
    if (!EliminaMovimento(dm_, movimenti_[r].masterId, &errore)) informa(errore, TMErrore);
    // Reloaded after a failure as well, so the grid shows what the database holds.
    Ricarica();
  });
  connect(Tipo, &QComboBox::currentIndexChanged, this, &TFAnagraficaMovimentiCespiti::TipoChange);
  connect(Ammortamento, &QPushButton::clicked, this, &TFAnagraficaMovimentiCespiti::AmmortamentoClick);
  connect(CessioneParziale, &QPushButton::clicked, this, &TFAnagraficaMovimentiCespiti::CessioneParzialeClick);
  connect(Cessione, &QPushButton::clicked, this, &TFAnagraficaMovimentiCespiti::CessioneClick);
  connect(Stampa, &QPushButton::clicked, this, &TFAnagraficaMovimentiCespiti::StampaClick);
  connect(OK, &QPushButton::clicked, this, &TFAnagraficaMovimentiCespiti::OKClick);
  connect(Griglia, &QTableWidget::cellDoubleClicked, this, [this] { apriDettaglio(false); });
  // Comes last because it fills the grid and sets the state of the buttons, which must exist by
  // then.
  Ricarica();
}

// If the load throws, the assignment does not happen and movimenti_ keeps the earlier list, so the
// grid is rebuilt from that and stays in step with it. The last movement ends up selected, and
// Modifica and Elimina act on it unless another row is chosen.
void TFAnagraficaMovimentiCespiti::Ricarica() {
  try {
    movimenti_ = MovimentiCespite(dm_, cespite_);
  } catch (const ErroreDatabase& e) {
    informa(e.testo(), TMErrore);
  }
  Griglia->setRowCount(static_cast<int>(movimenti_.size()));
  for (int r = 0; r < movimenti_.size(); ++r) {
    const MovimentoCespite& m = movimenti_[r];
    // One signed or typed amount is divided over two columns according to the movement type; a
    // part equal to zero leaves its cell blank rather than showing 0,00.
    const auto [pos, neg] = DividiImportoMovimento(m.tipo, m.importo);
    Griglia->setItem(r, 0, cella(formatoData(m.data)));
    Griglia->setItem(r, 1, cella(m.descrizione));
    Griglia->setItem(r, 2, cella(pos != 0 ? formatoNumero(pos, 2, true) : QString(), true));
    Griglia->setItem(r, 3, cella(neg != 0 ? formatoNumero(neg, 2, true) : QString(), true));
    Griglia->setItem(r, 4, cella(m.tipo));
  }
  if (!movimenti_.isEmpty()) Griglia->selectRow(static_cast<int>(movimenti_.size()) - 1);
  statoPulsanti();
}

// The window has two states, and inModifica_ decides between them. While a movement is being
// edited the panel is visible and the other buttons are off; OK is left out of the list because it
// then saves the movement, and otherwise closes the window.
void TFAnagraficaMovimentiCespiti::statoPulsanti() {
  for (QPushButton* b : {Ammortamento, CessioneParziale, Cessione, Stampa, Nuovo, Modifica, Elimina})
    b->setEnabled(!inModifica_);
  Dettaglio->setVisible(inModifica_);
}

// Opens the panel for a new movement or for the selected one. The state must be set before
// TipoChange is called at the end, since that method returns at once when no editing is under way.
void TFAnagraficaMovimentiCespiti::apriDettaglio(bool nuovo) {
  const int r = Griglia->currentRow();
  if (!nuovo && (r < 0 || r >= movimenti_.size())) return;
  inModifica_ = true;
  // An id of 0 stands for a new movement, here, in TipoChange and in OKClick.
  inModificaId_ = nuovo ? 0 : movimenti_[r].masterId;
  const MovimentoCespite m = nuovo ? MovimentoCespite{} : movimenti_[r];
  // A new movement follows the periods set on the asset, an existing one those stored with it.
  const int periodi = nuovo ? GetPeriodi(dm_, cespite_) : m.periodi.toInt();
  // The label is also data: OKClick looks at its first word to decide whether the number goes to
  // periodi or to ammortamento. With 5 periods the row reads "periodo 1/" followed by 5. Changing
  // this text means changing that test too.
  EtichettaAliquota->setText(periodi != 0 ? QStringLiteral("periodo 1/") : QStringLiteral("% di ammortamento"));
  // Set before the value, because the spin box rounds to its current decimals: with 0 left over
  // from a movement by periods, a rate of 12.5 would lose its fraction.
  Aliquota->setDecimals(periodi != 0 ? 0 : 2);
  {
    // Blocks the combo's signal while the fields are being filled; otherwise a change of index
    // would run TipoChange over values that the lines below are still going to set. It is called
    // once by hand when all of them are in place.
    const QSignalBlocker blocco(Tipo);
    Data->setDate(nuovo ? QDate::currentDate() : m.data);
    // toInt() gives 0 for text that is not a number, and max() turns a negative code into the
    // first entry, so the combo does not end up without a selection.
    Tipo->setCurrentIndex(nuovo ? 0 : std::max(0, m.tipo.toInt()));
  }
  Descrizione->setText(m.descrizione);
  Aliquota->setValue(periodi != 0 ? periodi : m.ammortamento.toDouble());
  CostoStorico->setValue(m.costoStorico.toDouble());
  Importo->setValue(m.importo);
  ImportoIndeducibile->setValue(m.quotaInd.toDouble());
  statoPulsanti();
  TipoChange();
  Data->setFocus();
}

// Enables the fields that suit the chosen type: index 1, depreciation, opens the rate and the
// non-deductible amount, index 4 the historic cost. For types other than depreciation the rate is
// set to zero and nothing is computed.
void TFAnagraficaMovimentiCespiti::TipoChange() {
  if (!inModifica_) return;
  const bool ammortamento = Tipo->currentIndex() == 1;
  Aliquota->setEnabled(ammortamento);
  ImportoIndeducibile->setEnabled(ammortamento);
  CostoStorico->setEnabled(Tipo->currentIndex() == 4);
  if (!ammortamento) {
    Aliquota->setValue(0);
    return;
  }
  try {
    const QDate d = Data->date().isValid() ? Data->date() : QDate::currentDate();
    const double aliquota = GetAliquota(dm_, cespite_, d);
    const int periodi = GetPeriodi(dm_, cespite_);
    Aliquota->setValue(periodi != 0 ? periodi : aliquota);
    // Amounts and description are proposed only for a new movement; an existing one keeps the
    // figures and the text it was saved with.
    if (inModificaId_ == 0) {
      // The quota depends on the date in the panel as well as on rate and periods, and the
      // non-deductible part is then derived from that same quota. For a date in 2024 the
      // description becomes "Ammortamento anno 2024".
      const double quota = GetQuotaAmmortamento(dm_, cespite_, aliquota, periodi, d);
      Importo->setValue(quota);
      ImportoIndeducibile->setValue(ArrotondaAliquota(quota, GetAliquotaInd(dm_, cespite_)));
      Descrizione->setText(QStringLiteral("Ammortamento anno %1").arg(d.year()));
    }
  } catch (const ErroreDatabase& e) {
    informa(e.testo(), TMErrore);
  }
}

void TFAnagraficaMovimentiCespiti::OKClick() {
  // Outside editing the same button closes the window with Accepted, which makes ApriMovimenti
  // reload the asset list.
  if (!inModifica_) {
    accept();
    return;
  }
  MovimentoCespite m;
  m.masterId = inModificaId_;
  m.cespite = cespite_;
  m.data = Data->date();
  m.tipo = QString::number(Tipo->currentIndex());
  m.descrizione = Descrizione->text();
  m.importo = Importo->value();
  // Fields that do not belong to the type are left as MovimentoCespite creates them, so a number
  // still standing in a disabled field is not saved.
  if (Tipo->currentIndex() == 1) {
    if (EtichettaAliquota->text().startsWith(QLatin1String("periodo")))
      m.periodi = static_cast<int>(Aliquota->value());
    else
      m.ammortamento = Aliquota->value();
    // Taken from the asset when saving, as the panel has a field for the non-deductible amount but
    // none for its percentage.
    m.ammInd = GetAliquotaInd(dm_, cespite_);
    m.quotaInd = ImportoIndeducibile->value();
  }
  if (Tipo->currentIndex() == 4) m.costoStorico = CostoStorico->value();
  QString errore;
  // On failure the method returns with inModifica_ still set, so the panel stays open and the
  // input can be corrected.
  if (!SalvaMovimento(dm_, m, &errore)) {
    informa(errore, TMErrore);
    return;
  }
  // Must come before Ricarica(), which ends in statoPulsanti() and would otherwise leave the panel
  // open and the buttons disabled.
  inModifica_ = false;
  Ricarica();
}

// Asks only while a movement is being edited. A yes closes the whole window, not just the panel.
void TFAnagraficaMovimentiCespiti::reject() {
  if (inModifica_ && !conferma(kAnnulla)) return;
  QDialog::reject();
}

// Common end of the three asset operations: the error is shown if there is one, and the movements
// are reloaded in both cases.
void TFAnagraficaMovimentiCespiti::mostraEsito(const EsitoCespiti& e) {
  if (!e.ok) informa(e.errore, TMErrore);
  Ricarica();
}

void TFAnagraficaMovimentiCespiti::AmmortamentoClick() {
  // The proposed date is worked out from the movements in memory, which is why each operation
  // reloads them before the next can start.
  const std::optional<QDate> d = chiediData(DataAmmortamento(movimenti_, {"1"}, QDate(9999, 12, 31)));
  if (!d) return;
  mostraEsito(AmmortamentoCespite(dm_, cespite_, *d));
}

// Date and price are both asked before CessioneCespite is called, so cancelling either question
// leaves the asset untouched.
void TFAnagraficaMovimentiCespiti::CessioneClick() {
  const std::optional<QDate> d = chiediData(QDate::currentDate());
  if (!d) return;
  const std::optional<double> prezzo = chiediImporto(QStringLiteral("Inserimento importo"), 0);
  if (!prezzo) return;
  mostraEsito(CessioneCespite(dm_, cespite_, *d, *prezzo));
}

void TFAnagraficaMovimentiCespiti::CessioneParzialeClick() {
  const std::optional<QDate> d = chiediData(QDate::currentDate());
  if (!d) return;
  // Proposes as historic cost the amount at the end of the year before the disposal: for
  // 15/06/2024 GetImporto is asked for 31/12/2023. The date therefore has to be asked first.
  const std::optional<double> costo =
      chiediImporto(QStringLiteral("Inserimento costo storico"), GetImporto(dm_, cespite_, QDate(d->year() - 1, 12, 31)));
  if (!costo) return;
  const std::optional<double> prezzo = chiediImporto(QStringLiteral("Inserimento importo"), 0);
  if (!prezzo) return;
  mostraEsito(CessioneParzialeCespite(dm_, cespite_, *d, *costo, *prezzo));
}

void TFAnagraficaMovimentiCespiti::StampaClick() {
  // The preview belongs to this window: a modeless one beside a modal window takes no input.
  TWAnte* anteprima = ApriAnteprima(dm_, CartellaImpostazioni, this);
  if (!anteprima) return;
  // Both tables get the preview as parent instead of being locals, because the preview is handed
  // pointers to them through ImpostaTabelle.
  auto* righe = new MemTable(anteprima);
  auto* testa = new MemTable(anteprima);
  // Prepares the two tables before StampaScheda receives them to fill.
  InitStampaCespiti(*righe, *testa);
  anteprima->ImpostaTabelle(righe, testa);
  StampaTesto& s = anteprima->Stampa();
  try {
    s.NuovaStampa();
    StampaScheda(dm_, s, cespite_, descr_, true, righe, testa);
    s.ChiudiPaginaVuoto();
  } catch (const ErroreDatabase& e) {
    // The preview has not been shown yet at this point, so it is removed before the message
    // appears and no empty window is left behind.
    delete anteprima;
    informa(e.testo(), TMErrore);
    return;
  }
  s.Template = QString::fromLatin1(kTemplateRegistroCespiti);
  s.IfMaster = true;
  s.MasterField = QStringLiteral("ID");
  anteprima->setWindowTitle(QStringLiteral("Stampa REGISTRO CESPITI AMMORTIZZABILI"));
  anteprima->Mostra();
}

// ---- TFAnagraficaCespiti ----

TFAnagraficaCespiti::TFAnagraficaCespiti(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName("FAnagraficaCespiti");
  setWindowTitle(QStringLiteral("Anagrafica Cespiti"));
  resize(720, 480);
  Griglia = griglia(this, {"Cod.", "Descrizione", "Categoria"});
  Griglia->setColumnWidth(1, 380);
  Contatore = new QLabel(this);
  Nuovo = new QPushButton(QStringLiteral("Nuovo"), this);
  Modifica = new QPushButton(QStringLiteral("Modifica"), this);
  Elimina = new QPushButton(QStringLiteral("Elimina"), this);
  Aggiorna = new QPushButton(QStringLiteral("Aggiorna"), this);
  OK = new QPushButton(QStringLiteral("OK"), this);
  auto* nav = new QHBoxLayout;
  for (QPushButton* b : {Nuovo, Modifica, Elimina, Aggiorna}) nav->addWidget(b);
  nav->addStretch();
  nav->addWidget(Contatore);
  auto* v = new QVBoxLayout(this);
  v->addWidget(testata(QStringLiteral(" Anagrafica CESPITI"), this));
  v->addLayout(nav);
  v->addWidget(Griglia, 1);
  v->addWidget(OK, 0, Qt::AlignRight);
  connect(Nuovo, &QPushButton::clicked, this, [this] { Dettaglio(true); });
  connect(Modifica, &QPushButton::clicked, this, [this] { Dettaglio(false); });
  connect(Aggiorna, &QPushButton::clicked, this, &TFAnagraficaCespiti::Ricarica);
  connect(Elimina, &QPushButton::clicked, this, [this] {
    const qint64 c = CodiceCorrente();
    // A code of 0 means that no row is current; the test comes first, so the question is not asked
    // for nothing.
    if (c <= 0 || !conferma(QStringLiteral("Eliminare il cespite e i suoi movimenti?"))) return;
    QString errore;
    if (!EliminaCespite(dm_, c, &errore)) informa(errore, TMErrore);
    Ricarica();
  });
  connect(OK, &QPushButton::clicked, this, &QDialog::accept);
  connect(Griglia, &QTableWidget::cellDoubleClicked, this, &TFAnagraficaCespiti::ApriMovimenti);
  // Rows count from 0 and the label from 1, so the first of 12 assets reads "1 di 12". The
  // connection is made before the first Ricarica(), whose row selection then fills the label.
  connect(Griglia, &QTableWidget::currentCellChanged, this, [this](int r) {
    Contatore->setText(QStringLiteral("%1 di %2").arg(r + 1).arg(cespiti_.size()));
  });
  Ricarica();
}

// Grid row r corresponds to cespiti_[r], and CodiceCorrente, Dettaglio and ApriMovimenti depend on
// it; sorting the grid on its own would make them act on the wrong asset. When the load throws,
// the earlier list is kept and shown again.
void TFAnagraficaCespiti::Ricarica() {
  try {
    cespiti_ = ElencoCespiti(dm_);
  } catch (const ErroreDatabase& e) {
    informa(e.testo(), TMErrore);
  }
  Griglia->setRowCount(static_cast<int>(cespiti_.size()));
  for (int r = 0; r < cespiti_.size(); ++r) {
    Griglia->setItem(r, 0, cella(QString::number(cespiti_[r].CODICE), true));
    Griglia->setItem(r, 1, cella(cespiti_[r].DESCRIZIONE));
    Griglia->setItem(r, 2, cella(cespiti_[r].CATEGORIA));
  }
  if (cespiti_.isEmpty())
    Contatore->setText(QStringLiteral("<Nessun dato da visualizzare>"));
  else
    Griglia->selectRow(0);
}

// Returns 0 when no row is current or the row lies outside the list, which lets callers do with a
// single test for a positive code.
qint64 TFAnagraficaCespiti::CodiceCorrente() const {
  const int r = Griglia->currentRow();
  return r >= 0 && r < cespiti_.size() ? cespiti_[r].CODICE : 0;
}

void TFAnagraficaCespiti::Dettaglio(bool nuovo) {
  const int r = Griglia->currentRow();
  // A positive code also proves that r is a valid index, which cespiti_[r] needs below. For a new
  // asset r may be -1, but it is then not used.
  if (!nuovo && CodiceCorrente() <= 0) return;
  TADettaglioCespite d(dm_, nuovo ? SchedaCespite{} : cespiti_[r], this);
  if (d.exec() != QDialog::Accepted) return;
  const qint64 codice = d.Cespite().CODICE;
  Ricarica();
  // Ricarica() has just selected the first row, so the saved asset is looked up by code, as its
  // row may have changed or be new. If it is not found, the first row stays selected.
  for (int i = 0; i < cespiti_.size(); ++i)
    if (cespiti_[i].CODICE == codice) Griglia->selectRow(i);
}

void TFAnagraficaCespiti::ApriMovimenti() {
  const qint64 codice = CodiceCorrente();
  if (codice <= 0) {
    informa(QStringLiteral("Confermare l'inserimento prima di accedere ai movimenti."));
    return;
  }
  TFAnagraficaMovimentiCespiti m(dm_, codice, cespiti_[Griglia->currentRow()].DESCRIZIONE, this);
  // Has to be passed on before exec(), because StampaClick in that window opens its preview with
  // this folder.
  m.CartellaImpostazioni = CartellaImpostazioni;
  if (m.exec() == QDialog::Accepted) Ricarica();
}

// ---- TFConfigurazioneCategorie ----

TFConfigurazioneCategorie::TFConfigurazioneCategorie(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName("FConfigurazioneCategorie");
  setWindowTitle(QStringLiteral("Categorie CESPITI"));
  resize(820, 420);
  // May turn out to be empty as a callable; ScegliClick tests it before use.
  ScegliConto = PickerPianoDeiConti(dm, this);
  Griglia = griglia(this, {"Codice", "Categoria cespite", "Conto Amm.to", "F.do Amm.to", "F.do Svalutaz."});
  Griglia->setColumnWidth(0, 90);
  Griglia->setColumnWidth(1, 260);
  // The key press arrives at the grid and not at the dialog, hence the filter that eventFilter()
  // uses to catch F12.
  Griglia->installEventFilter(this);
  Scegli = new QPushButton(QStringLiteral("..."), this);
  Scegli->setToolTip(QStringLiteral("Scegli il conto (F12)"));
  OK = new QPushButton(QStringLiteral("OK"), this);
  auto* basso = new QHBoxLayout;
  basso->addWidget(Scegli);
  basso->addStretch();
  basso->addWidget(OK);
  auto* v = new QVBoxLayout(this);
  v->addWidget(testata(QStringLiteral(" Configurazione categorie CESPITI"), this));
  v->addWidget(Griglia, 1);
  v->addLayout(basso);
  try {
    categorie_ = CategorieCespiti(dm_);
  } catch (const ErroreDatabase& e) {
    informa(e.testo(), TMErrore);
  }
  Griglia->setRowCount(static_cast<int>(categorie_.size()));
  for (int r = 0; r < categorie_.size(); ++r) {
    const CategoriaCespite& c = categorie_[r];
    Griglia->setItem(r, 0, cella(c.CSP));
    Griglia->setItem(r, 1, cella(c.DESCR));
    // The three account columns use plain items, so they can be edited; the code and the
    // description before them go through cella() and cannot.
    Griglia->setItem(r, 2, new QTableWidgetItem(c.CONTO_AMMORTAMENTO));
    Griglia->setItem(r, 3, new QTableWidgetItem(c.CONTO_FONDO_AMMORTAMENTO));
    Griglia->setItem(r, 4, new QTableWidgetItem(c.CONTO_FONDO_SVALUTAZIONE));
  }
  // Connected after the grid has been filled; earlier, loading the rows would itself set
  // modificata_ and closing an untouched window would ask for confirmation.
  connect(Griglia, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
    if (i->column() < 2) return;
    modificata_ = true;
    // setText raises itemChanged again, so the handler calls itself once: "ab1" becomes "AB1", and
    // the second pass finds the text already in capitals and stops. Without the comparison the
    // nested calls would rest only on the item ignoring equal text.
    if (i->text() != i->text().toUpper()) i->setText(i->text().toUpper());
  });
  connect(Scegli, &QPushButton::clicked, this, &TFConfigurazioneCategorie::ScegliClick);
  connect(OK, &QPushButton::clicked, this, &TFConfigurazioneCategorie::OKClick);
}

bool TFConfigurazioneCategorie::eventFilter(QObject* o, QEvent* e) {
  if (o == Griglia && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F12) {
    ScegliClick();
    // Returning true consumes the key, so the grid does not handle it as well; other events go on
    // to the base class.
    return true;
  }
  return QDialog::eventFilter(o, e);
}

void TFConfigurazioneCategorie::ScegliClick() {
  QTableWidgetItem* i = Griglia->currentItem();
  if (!i || i->column() < 2 || !ScegliConto) return;
  // Writing through the item raises itemChanged, so a picked account is put in capitals and marks
  // the window as modified just like a typed one. A cancelled choice leaves the cell as it was.
  if (const std::optional<QString> csp = ScegliConto(i->text())) i->setText(*csp);
}

void TFConfigurazioneCategorie::OKClick() {
  // Each row maps to the category with the same index, and item() is not null here because the
  // constructor filled the five cells of every row and the window adds no rows.
  for (int r = 0; r < categorie_.size(); ++r) {
    categorie_[r].CONTO_AMMORTAMENTO = Griglia->item(r, 2)->text().trimmed();
    categorie_[r].CONTO_FONDO_AMMORTAMENTO = Griglia->item(r, 3)->text().trimmed();
    categorie_[r].CONTO_FONDO_SVALUTAZIONE = Griglia->item(r, 4)->text().trimmed();
  }
  QString errore;
  if (!SalvaCategorie(dm_, categorie_, &errore)) informa(errore, TMErrore);
  accept();
}

void TFConfigurazioneCategorie::reject() {
  // modificata_ is set only by changes in the account columns, so an untouched window closes
  // without a question.
  if (modificata_ && !conferma(kAnnulla)) return;
  QDialog::reject();
}

// ---- TFConfigurazioneContiSottoconti ----

TFConfigurazioneContiSottoconti::TFConfigurazioneContiSottoconti(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName("FConfigurazioneContiSottoconti");
  setWindowTitle(QStringLiteral("Conti - Sottoconti CESPITI"));
  setWindowFlag(Qt::Tool);
  ScegliConto = PickerPianoDeiConti(dm, this);
  auto* f = new QFormLayout;
  // The fields come from the list given by ContiCespiti(), so a new account needs only an entry
  // there. The key serves as settings key, object name and key in Campi.
  for (const auto& [chiave, etichetta] : ContiCespiti()) {
    auto* campo = Util::CampoMaiuscolo(this, 25);
    campo->setObjectName(chiave);
    campo->setText(dm_.ReadStringIniFile("Cespiti", chiave, QString()));
    auto* scegli = new QPushButton(QStringLiteral("..."), this);
    scegli->setMaximumWidth(30);
    // The pointer is captured by value, which ties each button to its own field; a reference to
    // the loop variable would no longer be valid when the button is clicked.
    connect(scegli, &QPushButton::clicked, this, [this, campo] {
      if (!ScegliConto) return;
      if (const std::optional<QString> csp = ScegliConto(campo->text())) campo->setText(*csp);
    });
    auto* riga = new QHBoxLayout;
    riga->addWidget(campo, 1);
    riga->addWidget(scegli);
    f->addRow(etichetta, riga);
    Campi.insert(chiave, campo);
  }
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  auto* annulla = new QPushButton(QStringLiteral("Annulla"), this);
  auto* pulsanti = new QHBoxLayout;
  pulsanti->addStretch();
  pulsanti->addWidget(ok);
  pulsanti->addWidget(annulla);
  auto* v = new QVBoxLayout(this);
  v->addWidget(testata(QStringLiteral(" Conti - Sottoconti CESPITI"), this));
  v->addLayout(f);
  v->addLayout(pulsanti);
  connect(ok, &QPushButton::clicked, this, &TFConfigurazioneContiSottoconti::OKClick);
  connect(annulla, &QPushButton::clicked, this, &QDialog::reject);
}

// Passes the values to dm_ without saving the file; that is done by the action that opened the
// window, once it sees Accepted. It goes through the same ContiCespiti() list as the constructor,
// so each key is present in Campi.
void TFConfigurazioneContiSottoconti::OKClick() {
  for (const auto& [chiave, etichetta] : ContiCespiti())
    dm_.WriteStringIniFile("Cespiti", chiave, Campi.value(chiave)->text().trimmed());
  accept();
}

// The actions keep references to f and its TDM, so both must live as long as the actions can be
// triggered. Each window is a local object run with exec(), and is built afresh from the stored
// data at each opening.
void RegistraFinestreCespiti(TFLudrafin& f) {
  TDM& dm = f.DM();
  f.RegistraAzione("actAnagraficaCespiti", [&f, &dm] {
    // Copied at each opening, and before the window is built, because its constructor already
    // loads the assets through dm.
    dm.Periodo = f.Periodo();
    TFAnagraficaCespiti finestra(dm, &f);
    finestra.CartellaImpostazioni = f.cartellaImpostazioni();
    finestra.exec();
  });
  f.RegistraAzione("actConfigurazioneCategorie", [&f, &dm] {
    TFConfigurazioneCategorie finestra(dm, &f);
    finestra.exec();
  });
  f.RegistraAzione("actConfigurazioneContiSottoconti", [&f, &dm] {
    TFConfigurazioneContiSottoconti finestra(dm, &f);
    // Cancelling skips the save, and OKClick has not run either, so the settings remain as they
    // were.
    if (finestra.exec() != QDialog::Accepted) return;
    try {
      dm.SaveIniFile();
    } catch (const std::exception& e) {
      informa(QString::fromUtf8(e.what()), TMErrore);
    }
  });
}

}  // namespace orv::contabilita
