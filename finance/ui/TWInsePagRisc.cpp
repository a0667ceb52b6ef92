/*
 * Shows the payments of one deadline in a grid, with editors below for the current row, and lets
 * the user insert, change or delete them. The rows live in the table T of the engine motore_, and
 * the state of T decides whether the window browses or edits. The menu commands work on T, then
 * Aggiorna copies the current row into the editors and enables them to match the state. Salva goes
 * the opposite way, from the editors into the row, and has the engine post it. The deadline must
 * be set before the first showing, which loads the data unless Popola has already run.
 */
#include "finance/ui/TWInsePagRisc.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "finance/ui/ModelloTitoli.h"
#include "platform/griglia/GrigliaOrv.h"

namespace orv {
namespace {

// The amount column: red background and yellow text below 0.
class DelegatoImporto : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The test reads the edit role rather than the displayed text, so it does not depend on how the
  // amount is formatted. HighlightedText is set too, otherwise a selected negative amount would
  // lose its yellow.
  void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
    QStyledItemDelegate::initStyleOption(o, i);
    if (TWInsePagRisc::ImportoInRosso(i.data(Qt::EditRole))) {
      o->backgroundBrush = QBrush(Qt::red);
      o->palette.setColor(QPalette::Text, Qt::yellow);
      o->palette.setColor(QPalette::HighlightedText, Qt::yellow);
    }
  }
};

}  // namespace

TWInsePagRisc::TWInsePagRisc(TDM_RK& dm, QWidget* parent)
    : QWidget(parent, Qt::Window), dm_(dm), motore_(std::make_unique<InsePagRisc>(dm)) {
  setObjectName(QStringLiteral("WInsePagRisc"));
  setWindowTitle(QString::fromUtf8(CaptionDesign));
  // Closing only hides the window, so popolato_ stays true and a later showing does not load
  // again. A caller that wants fresh rows has to call Popola itself.
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* l = new QVBoxLayout(this);

  testa_ = new QGroupBox(QStringLiteral("DETTAGLIO SCADENZA"), this);
  testa_->setCheckable(true);
  testa_->setChecked(false);  // collapsed
  auto* lt = new QVBoxLayout(testa_);
  testaTesto_ = new QLabel(testa_);
  testaTesto_->setVisible(false);
  lt->addWidget(testaTesto_);
  connect(testa_, &QGroupBox::toggled, testaTesto_, &QWidget::setVisible);
  l->addWidget(testa_);

  griglia_ = new GrigliaOrv(this);
  griglia_->setObjectName(QStringLiteral("GViewPagRisc"));
  const QList<QPair<const char*, const char*>> colonne = {
      {"PROGRESSIVO", "Progr."}, {"PRP", "P/R"},          {"DATAPAGRISC", "Data"},
      {"DESCR1", "Descrizione op."}, {"DESCR2", " "},     {"DESCR3", " "},
      {"IMPORTO", "Importo"},    {"MODOPAG", "C/B"},      {"SEGNOINPN", "E/U"},
      {"RITENUTA", "Rit. acc."}, {"PAGCONRIBA", "Ri.Ba."}};
  QHash<QString, QString> titoli;
  for (const auto& [campo, titolo] : colonne)
    titoli.insert(QString::fromLatin1(campo), QString::fromUtf8(titolo));
  modello_ = new ModelloTitoli(&motore_->T, titoli, this);
  griglia_->setModel(modello_);
  l->addWidget(griglia_, 1);
  // Grid columns are addressed by field number, so the fields of T must already exist here, before
  // Popola runs. Hiding every column first means that a field shows only if it is listed in
  // colonne.
  for (int c = 0; c < motore_->T.FieldCount(); ++c) griglia_->setColonnaVisibile(c, false);
  for (const auto& [campo, titolo] : colonne)
    griglia_->setColonnaVisibile(motore_->T.FindField(campo), true);
  griglia_->vista()->setItemDelegateForColumn(motore_->T.FindField("IMPORTO"),
                                              new DelegatoImporto(griglia_));
  griglia_->vista()->setContextMenuPolicy(Qt::CustomContextMenu);

  menu_ = new QMenu(this);
  auto voce = [this](const QString& testo, int tag, void (TWInsePagRisc::*f)()) {
    QAction* a = menu_->addAction(testo);
    a->setData(tag);
    connect(a, &QAction::triggered, this, f);
  };
  voce(QStringLiteral("Inserisci"), 1, &TWInsePagRisc::Inserisci);
  voce(QStringLiteral("Modifica"), 2, &TWInsePagRisc::Modifica);
  voce(QStringLiteral("Cancella"), 3, &TWInsePagRisc::Cancella);
  voce(QStringLiteral("Apri documento collegato"), 4, &TWInsePagRisc::ApriDocumentoCollegato);
  connect(griglia_->vista(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { menu_->popup(griglia_->vista()->viewport()->mapToGlobal(p)); });
  // The commands act on the current row of T, so a click has to move it there. During an edit the
  // click is ignored, because the editors belong to the row being edited. The view index is mapped
  // to the source row first, and an invalid one leaves the current row alone.
  connect(griglia_->vista(), &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
    if (InModifica()) return;
    const QModelIndex s = griglia_->indiceSorgente(i);
    if (s.isValid()) motore_->T.MoveTo(s.row());
    Aggiorna();
  });

  auto* dettaglio = new QGroupBox(QStringLiteral("DETTAGLIO DEL PAGAMENTO SELEZIONATO"), this);
  auto* f = new QFormLayout(dettaglio);
  data_ = new QDateEdit(dettaglio);
  data_->setCalendarPopup(true);
  data_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  f->addRow(QStringLiteral("DATA OPERAZ."), data_);
  for (int k = 0; k < 3; ++k) {
    descr_[k] = new QLineEdit(dettaglio);
    descr_[k]->setMaxLength(100);
    f->addRow(k == 0 ? QStringLiteral("DESCRIZIONE") : QString(), descr_[k]);
  }
  importo_ = new QLineEdit(dettaglio);
  importo_->setObjectName(QStringLiteral("IMPORTO"));
  f->addRow(QStringLiteral("IMPORTO"), importo_);
  conto_ = new QComboBox(dettaglio);
  conto_->setObjectName(QStringLiteral("CB"));
  // The visible text is the bank, or the code when the bank is empty. The item data is the code in
  // both cases, and that is what Aggiorna looks up and Salva writes.
  for (const InsePagRisc::Conto& c : motore_->Conti())
    conto_->addItem(c.banca.isEmpty() ? c.codice : c.banca, c.codice);
  f->addRow(QStringLiteral("CONTO"), conto_);
  operazioni_ = new QWidget(dettaglio);
  new QHBoxLayout(operazioni_);
  operazione_ = new QButtonGroup(this);
  f->addRow(QStringLiteral("OPERAZIONE"), operazioni_);
  spese_ = new QLineEdit(dettaglio);
  f->addRow(QStringLiteral("SPESE"), spese_);
  provvigione_ = new QLabel(dettaglio);
  f->addRow(QStringLiteral("QUOTA PARTE PROVVIGIONALE"), provvigione_);
  liquidazione_ = new QLabel(dettaglio);
  f->addRow(QStringLiteral("LIQUIDAZ."), liquidazione_);
  l->addWidget(dettaglio);

  auto* bottoni = new QHBoxLayout;
  salva_ = new QPushButton(QStringLiteral("Salva"), this);
  annulla_ = new QPushButton(QStringLiteral("Annulla"), this);
  bottoni->addStretch();
  bottoni->addWidget(salva_);
  bottoni->addWidget(annulla_);
  l->addLayout(bottoni);
  connect(salva_, &QPushButton::clicked, this, [this] { Salva(); });
  connect(annulla_, &QPushButton::clicked, this, &TWInsePagRisc::Annulla);
  resize(900, 600);
  // Brings editors and buttons in line with the state of T from the start, before Popola has
  // loaded anything.
  Aggiorna();
}

TWInsePagRisc::~TWInsePagRisc() = default;

// A value that does not convert to a number is never red: -0.01 gives true, while 0, an invalid
// variant and the text "abc" give false.
bool TWInsePagRisc::ImportoInRosso(const QVariant& valore) {
  bool ok = false;
  const double v = valore.toDouble(&ok);
  return ok && v < 0;
}

// Loads the engine first, since the caption, the operations and the head panel are all read from
// it afterwards. It can be called again to reload.
void TWInsePagRisc::Popola() {
  motore_->Popola();
  popolato_ = true;
  setWindowTitle(motore_->Caption());
  // The old buttons go before the new ones are made, or a second call would show each operation
  // twice. The loop runs over the copy that buttons() returns, so removing from the group does not
  // disturb it.
  for (QAbstractButton* b : operazione_->buttons()) {
    operazione_->removeButton(b);
    delete b;
  }
  for (const auto& [valore, testo] : motore_->Operazioni()) {
    auto* r = new QRadioButton(testo, operazioni_);
    r->setProperty("valore", valore);
    operazione_->addButton(r);
    operazioni_->layout()->addWidget(r);
    // Aggiorna also checks these buttons from code, and the group unchecks the previous one, which
    // emits toggled as well. The guard lets only a button being switched on during an edit reach
    // the engine. The first description is then reread from T, the other editors keep what was
    // typed.
    connect(r, &QRadioButton::toggled, this, [this, r, v = valore](bool acceso) {
      if (!acceso || !InModifica()) return;
      motore_->CambiaOperazione(v);
      descr_[0]->setText(motore_->T.Value("DESCR1").toString());
      Q_UNUSED(r);
    });
  }
  testa_->setVisible(motore_->TestaVisibile());
  if (!motore_->Testa.IsEmpty()) {
    const MemTable& t = motore_->Testa;
    testaTesto_->setText(
        formatoData(t.Value("DATA").toDate()) + "  " + t.Value("DESC1").toString() + "  " +
        t.Value("DESC2").toString() + "\nIMPORTO SCADENZA: " +
        formatoNumero(t.Value("IMPORTO").toDouble(), 2) + "   IMPONIBILE DOCUMENTO: " +
        formatoNumero(t.Value("IMPO").toDouble(), 2) + "   QUOTA PARTE PROVVIGIONALE: " +
        formatoNumero(t.Value("PROVVIGIONE").toDouble(), 2) +
        "   TOT. PROVVIGIONE SU DOCUMENTO: " +
        formatoNumero(t.Value("TOTPROVVIGIONE").toDouble(), 2) + " (" +
        formatoNumero(t.Value("PERCPROVV").toDouble(), 2) + "%)");
  }
  Aggiorna();
}

void TWInsePagRisc::ApriTesta() { testa_->setChecked(true); }

// Loading comes before the base handler and only once, so the first showing already has its rows.
void TWInsePagRisc::showEvent(QShowEvent* e) {
  if (!popolato_) Popola();
  QWidget::showEvent(e);
}

bool TWInsePagRisc::InModifica() const {
  const StatoDataSet s = motore_->T.State();
  return s == StatoDataSet::Modifica || s == StatoDataSet::Inserimento;
}

// Overwrites all the editors from T, so typed text that Salva has not yet put into the row is
// lost.
void TWInsePagRisc::Aggiorna() {
  const MemTable& t = motore_->T;
  // While editing, the row counts as present even if the table is empty or has no current record.
  // Otherwise the texts are blanked.
  const bool riga = InModifica() || (!t.IsEmpty() && t.RecNo() >= 0);
  // A date editor cannot be blank, so a missing or invalid date shows as today, and Salva would
  // store that day.
  data_->setDate(riga && t.Value("DATAPAGRISC").toDate().isValid() ? t.Value("DATAPAGRISC").toDate()
                                                                    : QDate::currentDate());
  for (int k = 0; k < 3; ++k)
    descr_[k]->setText(riga ? t.Value(QStringLiteral("DESCR%1").arg(k + 1)).toString() : QString());
  importo_->setText(riga ? formatoNumero(t.Value("IMPORTO").toDouble(), 2) : QString());
  spese_->setText(riga ? formatoNumero(t.Value("SPESE").toDouble(), 2) : QString());
  // An unknown account gives index -1, which clears the choice. Salva then leaves the stored
  // account as it is.
  conto_->setCurrentIndex(conto_->findData(t.Value("CCINTERESSATO").toString()));
  for (QAbstractButton* b : operazione_->buttons())
    if (b->property("valore").toString() == t.Value("PRP").toString()) b->setChecked(true);
  provvigione_->setText(riga ? formatoNumero(t.Value("PROVVDALIQUIDARE").toDouble(), 2) : QString());
  liquidazione_->setText(riga ? t.Value("LIQUIDATA").toString() : QString());
  const bool modifica = InModifica();
  // Disabling the container operazioni_ disables its radio buttons with it, including those that
  // Popola creates later.
  for (QWidget* w : std::initializer_list<QWidget*>{data_, descr_[0], descr_[1], descr_[2],
                                                    importo_, spese_, conto_, operazioni_})
    w->setEnabled(modifica);
  salva_->setVisible(modifica);
  annulla_->setVisible(modifica);
}

void TWInsePagRisc::Inserisci() {
  if (InModifica() || !motore_->T.Append()) return;
  Aggiorna();
  data_->setFocus();
}

// The engine is asked before Edit, so a refusal leaves the table browsing and the editors
// disabled.
void TWInsePagRisc::Modifica() {
  if (InModifica() || motore_->T.IsEmpty()) return;
  if (!motore_->ConfermaModifica()) return;
  motore_->T.Edit();
  Aggiorna();
  importo_->setFocus();
}

// The editors are refreshed whatever the outcome, because the current row may have changed.
void TWInsePagRisc::Cancella() {
  if (InModifica()) return;
  motore_->Cancella();
  Aggiorna();
}

void TWInsePagRisc::ApriDocumentoCollegato() {
  if (motore_->TScadenzaLocal)
    dm_.VisualizzaDocumento(motore_->TScadenzaLocal->Value("RIFDOC").toLongLong());
}

// Returns true when nothing is being edited, so it can be called without checking the state first.
bool TWInsePagRisc::Salva() {
  if (!InModifica()) return true;
  MemTable& t = motore_->T;
  // Both numbers are parsed before the first SetValue, so an invalid text leaves the row untouched
  // and still in edit. Empty expenses count as 0, while the amount has no such default.
  const std::optional<double> importo =
      leggiNumero(InsePagRisc::FiltraImporto(importo_->text().trimmed()));
  const QString spese = spese_->text().trimmed();
  const std::optional<double> valoreSpese =
      spese.isEmpty() ? std::optional<double>(0.0) : leggiNumero(InsePagRisc::FiltraImporto(spese));
  if (!importo || !valoreSpese) {
    dm_.interazione().Messaggio(QStringLiteral("Importo non valido."), TMErrore,
                                QStringLiteral("Ok"));
    return false;
  }
  t.SetValue("DATAPAGRISC", data_->date());
  for (int k = 0; k < 3; ++k) t.SetValue(QStringLiteral("DESCR%1").arg(k + 1), descr_[k]->text());
  t.SetValue("IMPORTO", *importo);
  t.SetValue("SPESE", *valoreSpese);
  if (conto_->currentIndex() >= 0) t.SetValue("CCINTERESSATO", conto_->currentData().toString());
  if (QAbstractButton* b = operazione_->checkedButton())
    t.SetValue("PRP", b->property("valore").toString());
  // The row already holds the typed values, so after a refused post Aggiorna shows them again,
  // with the amounts formatted to two decimals.
  const bool ok = motore_->Posta();
  Aggiorna();
  return ok;
}

void TWInsePagRisc::Annulla() {
  motore_->T.Cancel();
  Aggiorna();
}

// A row in edit blocks closing without a message: the user has to save or cancel first.
void TWInsePagRisc::closeEvent(QCloseEvent* e) {
  if (InModifica()) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

}  // namespace orv
