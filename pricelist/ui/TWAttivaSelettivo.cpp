/*
 * Lets the user tick the brands to activate, in a tree grouped by initial letter. The dataset T is
 * the real state and the tree only a picture of it: costruisci redraws the tree from T, and each
 * tick is written back to T at once. Prepara must run first, because the constructor loads
 * nothing; Filtra then narrows T, and B1Click activates what T has marked.
 */
#include "pricelist/ui/TWAttivaSelettivo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "pricelist/data/ElencoListini.h"
#include "pricelist/data/UDMPexoral.h"

namespace orv {

namespace {
// Each brand item carries its code under this role, so a tick can be traced to its record without
// relying on the displayed text.
constexpr int RuoloSigla = Qt::UserRole + 1;
}

TWAttivaSelettivo::TWAttivaSelettivo(TDMPexoral& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  setObjectName(QStringLiteral("TWAttivaSelettivo"));
  setWindowTitle(QStringLiteral("Attivazione sigle/marchi trattati"));
  resize(420, 520);
  auto* colonna = new QVBoxLayout(this);
  auto* barra = new QWidget(this);
  barra->setObjectName(QStringLiteral("BarraMenu"));
  auto* rb = new QHBoxLayout(barra);
  rb->setContentsMargins(0, 0, 0, 0);
  b1_ = new QPushButton(QStringLiteral("Attiva sigle/marchi selezionati"), barra);
  b1_->setObjectName(QStringLiteral("B1"));
  // Push buttons in a dialog are auto-default, so Enter could trigger the activation; with this
  // off, Enter goes to the search button, the default one.
  b1_->setAutoDefault(false);
  rb->addWidget(b1_);
  colonna->addWidget(barra);
  auto* cerca = new QWidget(this);
  auto* rc = new QHBoxLayout(cerca);
  rc->setContentsMargins(0, 0, 0, 0);
  rc->addWidget(new QLabel(QStringLiteral("Cerca un listino per descrizione (anche parziale)"), cerca));
  filtro3_ = new QLineEdit(cerca);
  filtro3_->setObjectName(QStringLiteral("Filtro3"));
  rc->addWidget(filtro3_, 1);
  auto* bCerca = new QPushButton(QStringLiteral("cerca (F10)"), cerca);
  bCerca->setDefault(true);
  rc->addWidget(bCerca);
  colonna->addWidget(cerca);
  eleLis_ = new QTreeView(this);
  eleLis_->setObjectName(QStringLiteral("EleLis"));
  eleLis_->setHeaderHidden(true);
  eleLis_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  modello_ = new QStandardItemModel(this);
  eleLis_->setModel(modello_);
  colonna->addWidget(eleLis_, 1);
  // A blank box, or one with only spaces, removes the filter instead of searching for spaces.
  connect(bCerca, &QPushButton::clicked, this, [this] { Filtra(!filtro3_->text().trimmed().isEmpty()); });
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
  f10->setContext(Qt::WidgetWithChildrenShortcut);
  connect(f10, &QShortcut::activated, bCerca, &QPushButton::click);
  connect(filtro3_, &QLineEdit::returnPressed, bCerca, &QPushButton::click);
  connect(b1_, &QPushButton::clicked, this, [this] { B1Click(); });
  connect(modello_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* it) {
    // The signal also fires for changes made by code, so caricando_ shuts out those of costruisci.
    // Group heads and name cells are not checkable and stop here too.
    if (caricando_ || !it->isCheckable() || !T.Active()) return;
    const QString sigla = it->data(RuoloSigla).toString();
    const int c = T.FindField("SIGLA");
    for (int r = 0; r < T.RecordCount(); ++r)
      if (T.ValoreRiga(r, c).toString() == sigla && T.MoveTo(r) && T.Edit()) {
        T.SetValue("SELEZIONATO", it->checkState() == Qt::Checked ? "S" : "N");
        // A refused post is cancelled so that T does not stay in edit mode on that record.
        if (!T.Post()) T.Cancel();
        break;
      }
  });
}

// Fills T and draws it; T.Tag is 1 only while the fill is going on.
void TWAttivaSelettivo::Prepara() {
  T.Tag = 1;
  attivazione::Prepara(dm_, T);
  T.Tag = 0;
  costruisci();
}

// An empty text stands for no filter. The tree is redrawn afterwards because the set of records
// may have changed.
void TWAttivaSelettivo::Filtra(bool on) {
  attivazione::Filtra(T, on ? filtro3_->text() : QString());
  costruisci();
}

// Redraws the whole tree from T, ticks included; with T not active the tree is left empty.
void TWAttivaSelettivo::costruisci() {
  caricando_ = true;
  modello_->clear();
  // clear() also drops the columns, so the count has to be set again each time.
  modello_->setColumnCount(2);
  QStandardItem* gruppo = nullptr;
  const int cI = T.FindField("INIZIALE"), cS = T.FindField("SIGLA"), cR = T.FindField("RAGSOC"),
            cSel = T.FindField("SELEZIONATO");
  for (int r = 0; T.Active() && r < T.RecordCount(); ++r) {
    const QString iniziale = T.ValoreRiga(r, cI).toString();
    // A new head starts whenever the initial differs from the previous record's, so T must arrive
    // sorted by INIZIALE: A, A, B gives two heads, while A, B, A would give three.
    if (!gruppo || gruppo->text() != iniziale) {
      gruppo = new QStandardItem(iniziale);
      gruppo->setEditable(false);
      QFont f = gruppo->font();
      f.setBold(true);
      gruppo->setFont(f);
      modello_->appendRow(QList<QStandardItem*>{gruppo, new QStandardItem});
    }
    auto* spunta = new QStandardItem(T.ValoreRiga(r, cS).toString());
    spunta->setCheckable(true);
    spunta->setCheckState(T.ValoreRiga(r, cSel).toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked);
    spunta->setData(T.ValoreRiga(r, cS), RuoloSigla);
    gruppo->appendRow(QList<QStandardItem*>{spunta, new QStandardItem(T.ValoreRiga(r, cR).toString())});
  }
  // The items are all new and would appear collapsed, so the expansion is repeated after each
  // rebuild.
  eleLis_->expandAll();
  eleLis_->setColumnWidth(0, 90);
  caricando_ = false;
}

// Activates the marked brands and returns how many; the dialog closes as accepted only if there
// was at least one, otherwise it stays open with the tree redrawn.
int TWAttivaSelettivo::B1Click() {
  const int n = attivazione::Attiva(dm_, T);
  costruisci();
  if (n > 0) accept();
  return n;
}

}  // namespace orv
