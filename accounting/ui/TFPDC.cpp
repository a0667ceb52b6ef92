/*
 * Shows the chart of accounts as a tree in which entries are searched, added, changed, deleted,
 * printed and chosen, with detail dialogs for single entries and a picker for a flat list of
 * accounts. Levels run from 0 for the root and 1 for the account type to 2 CONTO, 3 SOTTOCONTO and
 * 4 PARTITARIO, and most decisions hang on that number. Branches are read from the database only
 * when opened, and nodi_ ties tree items to their data, so tree and map must change together. A
 * caller fills a dialog's public fields before showing it, showEvent reads them, and accepting
 * writes the result back into them.
 */
#include "accounting/ui/TFPDC.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "accounting/books/accounts/SchedeConto.h"
#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/print/StampeNominate.h"
#include "accounting/books/print/ValutaStampa.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/IntestazioneDitta.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/StampeLibri.h"
#include "accounting/ui/TWAnte.h"
#include "accounting/ui/UtilFinestre.h"
#include "platform/Interazione.h"

namespace orv::contabilita {

namespace {

void informa(const QString& t) { InterazioneAttiva().Messaggio(t, TMInformazione, QStringLiteral("OK")); }

// The groups of the lists: rows of GRUPPI whose CONTO is 'S'; the first item is "none".
QComboBox* listaGruppi(TDM& dm, QWidget* padre) {
  auto* c = new QComboBox(padre);
  // Index 0 carries an empty code as its data, so "no group" is stored as an empty string;
  // scegliGruppo and the F12 key both rely on it being first.
  c->addItem(QString(), QString());
  try {
    // A failed read is swallowed here: the dialog still opens, and the list simply has fewer
    // entries, at least the blank one.
    QSqlQuery q = ApriContabile(dm.Conn(), "SELECT GRUPPO, DESCRIZIONE FROM GRUPPI WHERE CONTO = 'S' ORDER BY GRUPPO");
    while (q.next())
      c->addItem(q.value(0).toString().trimmed() + "  " + q.value(1).toString().trimmed(),
                 q.value(0).toString().trimmed());
  } catch (const ErroreDatabase&) {
  }
  return c;
}

// The match is on the item data, the trimmed code, not on the visible text. A code that is not in
// the list gives -1 and selects the blank entry at index 0.
void scegliGruppo(QComboBox* c, const QString& gruppo) {
  const int i = c->findData(gruppo);
  c->setCurrentIndex(i < 0 ? 0 : i);
}

}  // namespace

// ---- Detail dialogs ----

TADettaglioPdc::TADettaglioPdc(TDM& dm, int livello, const QString& titolo, QWidget* parent)
    : QDialog(parent), dm_(dm), livello_(livello) {
  // The whole form follows from livello, which must be 2, 3 or 4: it indexes the labels, decides
  // whether radio buttons exist and adds the extra pages for a PARTITARIO. Scelta is created just
  // for levels 2 and 3, EPartitaIva, ECodiceFiscale and Altri's fields just for level 4, so later
  // code has to test the level before touching them.
  setWindowTitle(titolo);
  Codice = Util::CampoMaiuscolo(this, livello == 4 ? 10 : 4);
  EDescr = Util::CampoMaiuscolo(this, 100);
  GruppoD = listaGruppi(dm, this);
  GruppoA = listaGruppi(dm, this);
  // The combo boxes get the key press before the dialog does, so F12 has to be caught by a filter
  // on them.
  for (QComboBox* c : {GruppoD, GruppoA}) c->installEventFilter(this);
  auto* generale = new QWidget(this);
  auto* f = new QFormLayout(generale);
  const char* etichette[] = {"Codice CONTO", "Codice SOTTOCONTO", "Codice PARTITARIO"};
  // Level 2 takes label 0, level 3 label 1 and level 4 label 2; another level would read outside
  // the array.
  f->addRow(QString::fromLatin1(etichette[livello - 2]), Codice);
  f->addRow(QStringLiteral("Descrizione"), EDescr);
  if (livello == 2 || livello == 3) {
    Scelta = new QButtonGroup(this);
    auto* riga = new QHBoxLayout;
    const QStringList voci = livello == 2 ? QStringList{"Patrimoniale", "Economico"}
                                          : QStringList{"Dare", "Avere", "Variabile"};
    for (int i = 0; i < voci.size(); ++i) {
      auto* b = new QRadioButton(voci[i], this);
      // The button id is the position in the list. Loading and saving translate by it: 0 and 1
      // stand for P and E at level 2, and 0, 1, 2 for D, A, V at level 3, so reordering the labels
      // would change what is stored.
      Scelta->addButton(b, i);
      riga->addWidget(b);
    }
    f->addRow(livello == 2 ? QStringLiteral("Tipo") : QStringLiteral("Eccedenza"), riga);
  }
  QTabWidget* pagine = nullptr;
  if (livello == 4) {
    EPartitaIva = Util::CampoMaiuscolo(this, 16);
    ECodiceFiscale = Util::CampoMaiuscolo(this, 16);
    // One field per column, keyed by column name. The layouts below look fields up by these names,
    // so each name they use must be among ColonnePartitario's columns; an absent one would yield a
    // null widget.
    for (const auto& [c, w] : ColonnePartitario()) Altri.insert(c, Util::CampoMaiuscolo(this, w));
    auto* iva = new QHBoxLayout;
    iva->addWidget(Altri["IDPAESE"]);
    iva->addWidget(EPartitaIva);
    f->addRow(QStringLiteral("Partita IVA"), iva);
    f->addRow(QStringLiteral("Codice fiscale"), ECodiceFiscale);
    auto coppia = [this](std::initializer_list<const char*> colonne) {
      auto* r = new QHBoxLayout;
      for (const char* c : colonne) r->addWidget(Altri[QString::fromLatin1(c)]);
      return r;
    };
    f->addRow(QStringLiteral("Indirizzo"), coppia({"SEDE_INDIRIZZO", "SEDE_CIVICO"}));
    f->addRow(QStringLiteral("Cap - Comune - Provincia"), coppia({"SEDE_CAP", "SEDE_COMUNE", "PROVINCIA"}));
    f->addRow(QStringLiteral("Nazione"), Altri["SEDE_NAZIONE"]);
    pagine = new QTabWidget(this);
    pagine->addTab(generale, QStringLiteral("Dati generali"));
    auto* so = new QWidget(this);
    auto* fso = new QFormLayout(so);
    fso->addRow(QStringLiteral("Indirizzo"), coppia({"SO_INDIRIZZO", "SO_CIVICO"}));
    fso->addRow(QStringLiteral("Cap - Comune - Provincia"), coppia({"SO_CAP", "SO_COMUNE", "SO_PROVINCIA"}));
    fso->addRow(QStringLiteral("Nazione"), Altri["SO_NAZIONE"]);
    pagine->addTab(so, QStringLiteral("Stabile Organizzazione"));
    auto* rf = new QWidget(this);
    auto* frf = new QFormLayout(rf);
    frf->addRow(QStringLiteral("Denominazione"), Altri["RF_DENOMINAZIONE"]);
    frf->addRow(QStringLiteral("Partita IVA"), coppia({"RF_IDPAESE", "RF_IDCODICE"}));
    pagine->addTab(rf, QStringLiteral("Rappresentante Fiscale"));
  }
  f->addRow(QStringLiteral("Gruppo DARE"), GruppoD);
  f->addRow(QStringLiteral("Gruppo AVERE"), GruppoA);
  auto* pulsanti = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(pulsanti, &QDialogButtonBox::accepted, this, &TADettaglioPdc::BitBtn1Click);
  connect(pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* v = new QVBoxLayout(this);
  // With tabs, the general page already belongs to the tab widget, so only one of the two goes
  // into the outer layout.
  if (pagine)
    v->addWidget(pagine);
  else
    v->addWidget(generale);
  v->addWidget(pulsanti);
}

// F12 on either group list puts it back to "none". Returning true ends the key press there; other
// events go on to the base class.
bool TADettaglioPdc::eventFilter(QObject* o, QEvent* e) {
  if ((o == GruppoD || o == GruppoA) && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_F12) {
    static_cast<QComboBox*>(o)->setCurrentIndex(0);
    return true;
  }
  return QDialog::eventFilter(o, e);
}

// A reference to the one code that identifies a row at this level; the codes above it merely
// locate its parent.
QString& TADettaglioPdc::proprio() { return livello_ == 2 ? Conto : livello_ == 3 ? SottoConto : Partitario; }

// Loads the entry named by the public fields each time the dialog is shown. A blank code of its
// own level means a new entry, so a caller that adds leaves that field empty and fills just the
// parent codes.
void TADettaglioPdc::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Util::AdattaAltezzaForm(this);
  PianoDeiConti pdc(dm_);
  nuovo_ = proprio().trimmed().isEmpty();
  std::optional<DatiConto> d;
  if (!nuovo_) {
    try {
      d = pdc.Leggi(livello_, Conto, SottoConto, Partitario, CEPP);
    } catch (const ErroreDatabase& ex) {
      informa(ex.testo());
    }
  }
  // Reached for a new entry and also when no row came back. The form then starts from the parent
  // codes and is treated as new, which leaves the code field editable.
  if (!d) {
    d = DatiConto{};
    d->conto = Conto;
    d->sottoconto = SottoConto;
    d->cepp = CEPP;
    // The caller's Eccedenza is used just for a new SOTTOCONTO; otherwise the starting value is V,
    // the "Variabile" button.
    d->eccedenza = livello_ == 3 && !Eccedenza.isEmpty() ? Eccedenza : QStringLiteral("V");
    nuovo_ = true;
  }
  dati_ = *d;
  // Kept so that the caller can tell after the save whether the value changed; for a new entry
  // there is no earlier value and it is empty.
  if (livello_ == 3) OldEccedenza = nuovo_ ? QString() : dati_.eccedenza;
  // The codes of a stored row are what finds it: they are not edited.
  Codice->setText(livello_ == 2 ? dati_.conto : livello_ == 3 ? dati_.sottoconto : dati_.partitario);
  Codice->setReadOnly(!nuovo_);
  EDescr->setText(dati_.descr);
  scegliGruppo(GruppoD, dati_.gruppoD);
  scegliGruppo(GruppoA, dati_.gruppoA);
  // E selects button 1, "Economico"; another value, an empty one included, selects "Patrimoniale".
  if (livello_ == 2) Scelta->button(dati_.cepp == QLatin1String("E") ? 1 : 0)->setChecked(true);
  if (livello_ == 3) {
    // The position in "DAV" is the button id: A gives 1. An empty value counts as V and gives 2,
    // and an unknown letter gives -1, which also ends on 2.
    const int i = QStringLiteral("DAV").indexOf(dati_.eccedenza.isEmpty() ? QStringLiteral("V") : dati_.eccedenza);
    Scelta->button(i < 0 ? 2 : i)->setChecked(true);
  }
  if (livello_ == 4) {
    EPartitaIva->setText(dati_.partitaIva);
    ECodiceFiscale->setText(dati_.codiceFiscale);
    for (auto it = Altri.begin(); it != Altri.end(); ++it) it.value()->setText(dati_.altri.value(it.key()));
  }
  (nuovo_ ? Codice : EDescr)->setFocus();
}

// Builds the row from the form, saves it and publishes the result in the public fields, which the
// caller reads once the dialog is accepted.
void TADettaglioPdc::BitBtn1Click() {
  // Starting from the loaded row keeps the values that have no field on this form; only what is
  // edited below is replaced.
  DatiConto d = dati_;
  // The conditional picks the member for this level and assigns to it. A stored row keeps the code
  // it was loaded with.
  if (nuovo_) (livello_ == 2 ? d.conto : livello_ == 3 ? d.sottoconto : d.partitario) = Codice->text();
  d.descr = EDescr->text();
  d.gruppoD = GruppoD->currentData().toString();
  d.gruppoA = GruppoA->currentData().toString();
  if (livello_ == 2) d.cepp = Scelta->checkedId() == 1 ? "E" : "P";
  // checkedId() is -1 when no button is checked; max() turns that into 0, so at() stays in range
  // and gives D.
  if (livello_ == 3) d.eccedenza = QString(QStringLiteral("DAV").at(std::max(0, Scelta->checkedId())));
  if (livello_ == 4) {
    d.partitaIva = EPartitaIva->text();
    d.codiceFiscale = ECodiceFiscale->text();
    for (auto it = Altri.cbegin(); it != Altri.cend(); ++it) d.altri[it.key()] = it.value()->text();
  }
  PianoDeiConti pdc(dm_);
  // Salva returns a text only when it refuses the row. The dialog then stays open with the input
  // intact, the public fields still unchanged and the focus on the code.
  if (const std::optional<QString> rifiuto = pdc.Salva(livello_, d, nuovo_)) {
    informa(*rifiuto);
    Codice->setFocus();
    return;
  }
  Conto = d.conto;
  SottoConto = d.sottoconto;
  Partitario = d.partitario;
  Descr = d.descr;
  // The type can be edited only at level 2, so deeper levels leave the caller's CEPP alone.
  if (livello_ == 2) CEPP = d.cepp;
  Eccedenza = d.eccedenza;
  PartitaIva = d.partitaIva;
  CodiceFiscale = d.codiceFiscale;
  accept();
}

// This constructor and the two below fix just the level and the title; the base class branches on
// the level for everything else.
TADettConto::TADettConto(TDM& dm, QWidget* parent)
    : TADettaglioPdc(dm, 2, QStringLiteral("Dettaglio CONTO"), parent) {}
TADettSottoConto::TADettSottoConto(TDM& dm, QWidget* parent)
    : TADettaglioPdc(dm, 3, QStringLiteral("Dettaglio SOTTOCONTO"), parent) {}
TADettPartitario::TADettPartitario(TDM& dm, QWidget* parent)
    : TADettaglioPdc(dm, 4, QStringLiteral("Dettaglio PARTITARIO"), parent) {}

// ---- Chart window ----

TFPDC::TFPDC(TDM& dm, QString cartellaImpostazioni, QWidget* parent)
    : QDialog(parent), dm_(dm), pdc_(dm), cartellaImpostazioni_(std::move(cartellaImpostazioni)) {
  // Builds the window with the root and the two account types under it; nothing is read from the
  // database until a branch is opened or a search runs.
  setObjectName("FPDC");
  setWindowTitle(QStringLiteral("Piano dei CONTI"));
  // Detail dialogs are run through this replaceable function. Callers compare its result with
  // QDialog::Accepted and then read the dialog's fields, so a replacement has to honour both.
  MostraDettaglio = [](TADettaglioPdc& d) { return d.exec(); };
  ComboEdit1 = Util::CampoMaiuscolo(this, 100);
  ListBox1 = new QListWidget(this);
  ListBox1->setFont(QFont(QStringLiteral("Courier New")));
  ListBox1->hide();
  TreeView1 = new QTreeWidget(this);
  TreeView1->setHeaderHidden(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Double-click is taken over by Carica, which fills the node and expands it itself; Qt's own
  // toggling would work against that.
  TreeView1->setExpandsOnDoubleClick(false);
  const QList<NodoPdc> iniziali = PianoDeiConti::NodiIniziali();
  // NodiIniziali must give at least three nodes with the root first, since the other two are hung
  // under it.
  QTreeWidgetItem* radice = aggiungi(nullptr, iniziali[0]);
  aggiungi(radice, iniziali[1]);
  aggiungi(radice, iniziali[2]);
  radice->setExpanded(true);
  BitBtn1 = new QPushButton(QStringLiteral("Nuovo"), this);
  BitBtn2 = new QPushButton(QStringLiteral("Modifica"), this);
  BitBtn3 = new QPushButton(QStringLiteral("Cancella"), this);
  BitBtn5 = new QPushButton(QStringLiteral("Stampa"), this);
  BitBtn6 = new QPushButton(QStringLiteral("Partite aperte"), this);
  // Starts disabled because nothing suitable is selected yet; the currentItemChanged handler below
  // enables it for a SOTTOCONTO only.
  BitBtn6->setEnabled(false);
  cxButton1 = new QPushButton(QStringLiteral("Movimentati"), this);
  BitBtn4 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn4->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &TFPDC::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TFPDC::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TFPDC::BitBtn3Click);
  connect(BitBtn4, &QPushButton::clicked, this, &TFPDC::BitBtn4Click);
  connect(BitBtn5, &QPushButton::clicked, this, &TFPDC::BitBtn5Click);
  connect(BitBtn6, &QPushButton::clicked, this, &TFPDC::BitBtn6Click);
  connect(cxButton1, &QPushButton::clicked, this, &TFPDC::cxButton1Click);
  connect(ComboEdit1, &QLineEdit::returnPressed, this, &TFPDC::Cerca);
  connect(ListBox1, &QListWidget::currentRowChanged, this, &TFPDC::Posiziona);
  connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* i) { Carica(i); });
  connect(TreeView1, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) {
    // Closing a branch discards its children, so opening it again reads fresh rows. The root is
    // spared: its children are fixed and Carica does not load level 0, so they could not come
    // back.
    if (i->text(0).trimmed() != QLatin1String("PIANO DEI CONTI")) togliFigli(i);
  });
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* i) {
    // The current item may be null when the selection disappears; Nodo then finds nothing and the
    // button is disabled.
    const NodoPdc* n = Nodo(i);
    BitBtn6->setEnabled(n && n->livello == 3);
  });
  auto* colonna = new QVBoxLayout;
  for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn5, BitBtn6, cxButton1, BitBtn4}) colonna->addWidget(b);
  colonna->addStretch();
  auto* sinistra = new QVBoxLayout;
  sinistra->addWidget(new QLabel(QStringLiteral("Campo di ricerca"), this));
  sinistra->addWidget(ComboEdit1);
  auto* divisore = new QSplitter(Qt::Vertical, this);
  divisore->addWidget(ListBox1);
  divisore->addWidget(TreeView1);
  sinistra->addWidget(divisore);
  auto* h = new QHBoxLayout(this);
  h->addLayout(sinistra, 1);
  h->addLayout(colonna);
  resize(720, 520);
}

// Items are created here and nowhere else, so that each one gets its entry in nodi_. A null parent
// makes a top-level item.
QTreeWidgetItem* TFPDC::aggiungi(QTreeWidgetItem* padre, const NodoPdc& n) {
  auto* item = padre ? new QTreeWidgetItem(padre, {n.Testo()}) : new QTreeWidgetItem(TreeView1, {n.Testo()});
  nodi_.insert(item, n);
  return item;
}

// Goes depth first and drops each map entry before deleting the item, so no key is left pointing
// at freed memory. Deleting a child detaches it from its parent, which is what makes childCount()
// fall and the loop end. The item itself stays, and so does its entry.
void TFPDC::togliFigli(QTreeWidgetItem* item) {
  while (item->childCount() > 0) {
    QTreeWidgetItem* figlio = item->child(0);
    togliFigli(figlio);
    nodi_.remove(figlio);
    delete figlio;
  }
}

// The pointer leads into nodi_ and holds only while the map is not altered, so callers copy the
// node or finish reading it before adding or removing items. An item without an entry, null
// included, gives null.
const NodoPdc* TFPDC::Nodo(QTreeWidgetItem* item) const {
  const auto it = nodi_.constFind(item);
  return it == nodi_.cend() ? nullptr : &it.value();
}

// Depth-first search by the full displayed text, ignoring case; the first match wins. A null
// parent means the whole tree. Only items already loaded can be found, so Posiziona loads each
// level before searching the next.
QTreeWidgetItem* TFPDC::Trova(QTreeWidgetItem* padre, const QString& testo) const {
  const int n = padre ? padre->childCount() : TreeView1->topLevelItemCount();
  for (int i = 0; i < n; ++i) {
    QTreeWidgetItem* c = padre ? padre->child(i) : TreeView1->topLevelItem(i);
    if (c->text(0).compare(testo, Qt::CaseInsensitive) == 0) return c;
    if (QTreeWidgetItem* sotto = Trova(c, testo)) return sotto;
  }
  return nullptr;
}

// A database failure reads the same as an empty value; the caller gets no message.
QString TFPDC::ExtractData(const QString& csp, const QString& Field) const {
  try {
    return pdc_.ExtractData(csp, Field);
  } catch (const ErroreDatabase&) {
    return {};
  }
}

// Fills a node once: one that already has children is left alone, the root has fixed children and
// a PARTITARIO has none. The node is expanded even when the read failed or gave no rows.
void TFPDC::Carica(QTreeWidgetItem* item) {
  const NodoPdc* n = Nodo(item);
  if (!n || item->childCount() > 0 || n->livello == 0 || n->livello == 4) return;
  try {
    // Figli is evaluated once, before the first insertion into nodi_; n is not used after that, as
    // the insertion may move the entry it points to.
    for (const NodoPdc& f : pdc_.Figli(*n)) aggiungi(item, f);
  } catch (const ErroreDatabase& e) {
    informa(e.testo());
  }
  item->sortChildren(0, Qt::AscendingOrder);
  item->setExpanded(true);
}

// Adds an entry one level below the current node: under a type a CONTO, under a CONTO a
// SOTTOCONTO, under a SOTTOCONTO a PARTITARIO. On a PARTITARIO the button does nothing.
void TFPDC::BitBtn1Click() {
  QTreeWidgetItem* item = TreeView1->currentItem();
  const NodoPdc* n = Nodo(item);
  if (!n || n->livello == 0) {
    informa(QStringLiteral("Impossibile inserire una nuova voce."));
    return;
  }
  if (n->livello == 4) return;
  std::unique_ptr<TADettaglioPdc> d;
  if (n->livello == 1) {
    d = std::make_unique<TADettConto>(dm_, this);
    d->CEPP = n->tipo;
  } else if (n->livello == 2) {
    d = std::make_unique<TADettSottoConto>(dm_, this);
    d->Conto = n->conto;
    d->CEPP = n->tipo;
    d->Eccedenza = "V";
  } else {
    d = std::make_unique<TADettPartitario>(dm_, this);
    d->Conto = n->conto;
    d->SottoConto = n->sottoconto;
    d->CEPP = n->tipo;
  }
  if (MostraDettaglio(*d) != QDialog::Accepted) return;
  // Built before the tree is touched, because n may no longer be valid once Carica or aggiungi
  // inserts. A new CONTO takes the type picked in its dialog; deeper entries inherit their
  // parent's.
  NodoPdc nuovo{n->livello + 1, n->livello == 1 ? d->CEPP : n->tipo, d->Conto, d->SottoConto,
                d->Partitario, d->Descr, d->PartitaIva, d->CodiceFiscale};
  // A parent not opened yet reads its children, the new one among them; an open one takes it.
  QTreeWidgetItem* aggiunto = nullptr;
  if (item->childCount() == 0) {
    Carica(item);
    aggiunto = Trova(item, nuovo.Testo());
  } else {
    aggiunto = aggiungi(item, nuovo);
    item->sortChildren(0, Qt::AscendingOrder);
  }
  item->setExpanded(true);
  // Trova gives null when the reload failed or shows the entry with a different text; the
  // selection then stays where it was.
  if (aggiunto) {
    TreeView1->setCurrentItem(aggiunto);
    TreeView1->scrollToItem(aggiunto);
  }
}

void TFPDC::BitBtn2Click() {
  QTreeWidgetItem* item = TreeView1->currentItem();
  const NodoPdc* n = Nodo(item);
  // Levels 0 and 1 are headings of the tree, not stored accounts, so they can be neither changed
  // here nor deleted below.
  if (!n || n->livello < 2) {
    informa(QStringLiteral("Impossibile modificare questa voce."));
    return;
  }
  std::unique_ptr<TADettaglioPdc> d;
  // The test above leaves levels 2 to 4, so exactly one of these three lines creates the dialog.
  if (n->livello == 2) d = std::make_unique<TADettConto>(dm_, this);
  if (n->livello == 3) d = std::make_unique<TADettSottoConto>(dm_, this);
  if (n->livello == 4) d = std::make_unique<TADettPartitario>(dm_, this);
  // With its own code filled in, the dialog's showEvent reads the stored row instead of starting a
  // new one.
  d->Conto = n->conto;
  d->SottoConto = n->sottoconto;
  d->Partitario = n->partitario;
  d->CEPP = n->tipo;
  if (MostraDettaglio(*d) != QDialog::Accepted) return;
  // The same entry that n points to: the key already exists, so nothing is inserted and n stays
  // usable below.
  NodoPdc& nodo = nodi_[item];
  nodo.descr = d->Descr;
  if (n->livello == 2) nodo.tipo = d->CEPP;
  if (n->livello == 4) {
    nodo.partitaIva = d->PartitaIva;
    nodo.codiceFiscale = d->CodiceFiscale;
  }
  item->setText(0, nodo.Testo());
  // The new text may belong at another place among its siblings.
  if (item->parent()) item->parent()->sortChildren(0, Qt::AscendingOrder);
  // The question comes up only for a SOTTOCONTO whose value really changed: from D to A it is
  // asked, from D to D it is not. The account itself is already saved by then, so answering No
  // keeps that change and leaves the rows below it as they are.
  if (n->livello == 3 && d->Eccedenza != d->OldEccedenza &&
      InterazioneAttiva().Messaggio(QStringLiteral("Vuoi aggiornare le eccedenze a tutti i partitari?"),
                                    TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante) {
    try {
      pdc_.AggiornaEccedenze(nodo.conto, nodo.sottoconto, d->Eccedenza);
    } catch (const ErroreDatabase& e) {
      informa(e.testo());
    }
  }
}

void TFPDC::BitBtn3Click() {
  QTreeWidgetItem* item = TreeView1->currentItem();
  const NodoPdc* n = Nodo(item);
  if (!n || n->livello < 2) {
    informa(QStringLiteral("Impossibile cancellare questa voce."));
    return;
  }
  // The database goes first; the tree is changed only after the deletion succeeded.
  const EsitoAzione e = pdc_.Cancella(*n);
  if (!e.ok) {
    // A refused deletion says why; the tree stays as it was.
    if (!e.messaggio.isEmpty()) InterazioneAttiva().Messaggio(e.messaggio, TMErrore, QStringLiteral("OK"));
    return;
  }
  // Deleting an item also deletes its children, so their map entries have to go first, then the
  // item's own entry, then the item.
  togliFigli(item);
  nodi_.remove(item);
  delete item;
}

void TFPDC::BitBtn4Click() {
  // While the focus is in the search field, this default button starts a search instead of
  // choosing the current node.
  if (ComboEdit1->hasFocus()) {
    Cerca();
    return;
  }
  const NodoPdc* n = Nodo(TreeView1->currentItem());
  if (!n) {
    informa(QStringLiteral("Non posso selezionare questa voce."));
    return;
  }
  const SceltaConto s = PianoDeiConti::Scelta(*n);
  Conto = s.Conto;
  SottoConto = s.SottoConto;
  Partitario = s.Partitario;
  CSP = s.CSP;
  Descr = s.Descr;
  PartitaIva = s.PartitaIva;
  CodiceFiscale = s.CodiceFiscale;
  // Posiziona disables the list while it moves the tree, and the window must not close with a
  // choice made halfway through that.
  if (ListBox1->isEnabled()) accept();
}

namespace {

// The chart may itself be modal: its preview is its own window, modal above it, so the preview
// takes the input until it is closed.
void mostraSopra(TWAnte* anteprima, const QString& titolo) {
  // Qt applies a change of modality only when a window is shown, so it is set before Mostra.
  anteprima->setWindowModality(Qt::ApplicationModal);
  anteprima->setWindowTitle(titolo);
  anteprima->Mostra();
}

// Runs a card print into the preview; a refusal or a failure frees it and says why.
bool stampaSchede(TWAnte* anteprima, const std::function<void(StampaTesto&)>& lavoro) {
  // A card print returns nothing, so the wrapper answers true for it once it has run to its end.
  return CompilaAnteprima(anteprima, [&lavoro](StampaTesto& s) {
    lavoro(s);
    return true;
  });
}

// Prepares the preview for master and detail rows linked by ID. It has to run before the cards are
// written and the preview is shown.
void schedaMastrino(TWAnte& anteprima) {
  anteprima.Stampa().Template = QString::fromLatin1(kTemplateMastrino);
  anteprima.Stampa().IfMaster = true;
  anteprima.Stampa().MasterField = QStringLiteral("ID");
}

}  // namespace

// Prints the whole chart from the root, or the cards of a SOTTOCONTO or PARTITARIO over the
// working period. Types and CONTO entries, levels 1 and 2, are refused.
void TFPDC::BitBtn5Click() {
  const NodoPdc* n = Nodo(TreeView1->currentItem());
  if (!n || (n->livello != 0 && n->livello != 3 && n->livello != 4)) {
    informa(QStringLiteral("Non posso stampare la voce selezionata."));
    return;
  }
  if (n->livello == 0) {
    TWAnte* anteprima = ApriAnteprima(dm_, cartellaImpostazioni_, this);
    if (!anteprima) return;
    QString errore;
    // This print reports failure by its return value, so the preview is deleted here before the
    // message; the card prints below leave that to stampaSchede.
    if (!StampaPianoDeiConti(anteprima->Stampa(), ContestoStampa{&dm_, dm_.Periodo, {}}, &errore)) {
      delete anteprima;
      informa(errore);
      return;
    }
    mostraSopra(anteprima, QStringLiteral("Piano dei CONTI"));
    return;
  }
  // A copy, so that the questions and the preview below do not depend on nodi_ staying unchanged.
  const NodoPdc nodo = *n;
  QList<ContoScheda> partitari;
  if (nodo.livello == 3) {
    try {
      // Rows without a PARTITARIO code are skipped, since only sub-ledgers can be printed one by
      // one.
      for (const ContoScheda& c : ContiDelSottoconto(dm_, nodo.conto, nodo.sottoconto))
        if (!c.partitario.isEmpty()) partitari << c;
    } catch (const ErroreDatabase& e) {
      informa(e.testo());
      return;
    }
    // Asked only when there are sub-ledgers. Any answer but the first button empties the list, and
    // an empty list is what later selects the single card of the whole SOTTOCONTO.
    if (!partitari.isEmpty() &&
        InterazioneAttiva().Messaggio(QStringLiteral("Vuoi stampare i partitari singolarmente?"), TMDomanda,
                                      QStringLiteral("Sì;No")) != PrimoPulsante)
      partitari.clear();
  }
  TWAnte* anteprima = ApriAnteprima(dm_, cartellaImpostazioni_, this, -1, true);
  if (!anteprima) return;
  const TabelleSchede t = TabelleDi(*anteprima);
  schedaMastrino(*anteprima);
  // Both ends are optional; a missing one is passed on as a null QDate.
  const std::optional<QDate> da = Periodo::CalcolaInizioMese(dm_.Periodo), a = Periodo::CalcolaFineMese(dm_.Periodo);
  const bool ok = stampaSchede(anteprima, [&](StampaTesto& s) {
    s.NuovaStampa();
    SchedeConto schede(dm_, s, t.stampa, t.master);
    double dare = 0, avere = 0;
    const ContoScheda c{nodo.conto, nodo.sottoconto, nodo.partitario, nodo.descr};
    if (nodo.livello == 4) {
      schede.StampaPartitario(c, da.value_or(QDate()), a.value_or(QDate()), dare, avere, s.StampaP8);
    } else if (partitari.isEmpty()) {
      schede.StampaSottoConto(c, da.value_or(QDate()), a.value_or(QDate()), dare, avere, s.StampaP8);
    } else {
      for (const ContoScheda& p : partitari) {
        schede.StampaPartitario(p, da.value_or(QDate()), a.value_or(QDate()), dare, avere, s.StampaP8);
        // Checked after each card, so a page that is full gets its bottom margin before the next
        // card starts.
        if (s.ControlloFinePagina()) s.StampaMargineInferiore();
      }
    }
    s.ChiudiPaginaVuoto();
  });
  // On failure the preview has already been freed and must not be touched.
  if (ok)
    mostraSopra(anteprima, nodo.livello == 4 ? QStringLiteral("Stampa PARTITARIO") : QStringLiteral("Stampa SOTTOCONTO"));
}

// The level is tested again although the button is enabled only for a SOTTOCONTO, as the method
// can also be called directly.
void TFPDC::BitBtn6Click() {
  const NodoPdc* n = Nodo(TreeView1->currentItem());
  if (!n || n->livello != 3) return;
  const NodoPdc nodo = *n;
  TWAnte* anteprima = ApriAnteprima(dm_, cartellaImpostazioni_, this);
  if (!anteprima) return;
  const TabelleSchede t = TabelleDi(*anteprima, false);
  anteprima->Stampa().Template = QString::fromLatin1(kTemplatePartiteAperte);
  if (stampaSchede(anteprima, [&](StampaTesto& s) { StampaPartiteAperte(dm_, s, nodo.conto, nodo.sottoconto, t.stampa); }))
    mostraSopra(anteprima, QStringLiteral("STAMPA PARTITE APERTE"));
}

void TFPDC::cxButton1Click() {
  const NodoPdc* n = Nodo(TreeView1->currentItem());
  // The moved cards of a branch: a sub-account's rows, or those of the sub-ledger's sub-account.
  if (!n || (n->livello != 3 && n->livello != 4)) return;
  const NodoPdc nodo = *n;
  TWAnte* anteprima = ApriAnteprima(dm_, cartellaImpostazioni_, this, -1, true);
  if (!anteprima) return;
  const TabelleSchede t = TabelleDi(*anteprima);
  const std::optional<QDate> da = Periodo::CalcolaInizioMese(dm_.Periodo), a = Periodo::CalcolaFineMese(dm_.Periodo);
  const bool ok = stampaSchede(anteprima, [&](StampaTesto& s) {
    s.NuovaStampa();
    s.StampaIntestazioni();
    // Read inside the job, so a database error here ends up with stampaSchede, which frees the
    // preview and shows the reason.
    const QList<ContoScheda> conti = ContiDelSottoconto(dm_, nodo.conto, nodo.sottoconto);
    // The progress object may be null, hence the tests before each use; Serie receives the raw
    // pointer and the window keeps ownership.
    std::unique_ptr<Avanzamento> barra = InterazioneAttiva().ApriAvanzamento(
        {QStringLiteral("Elaborazione piano dei conti"), static_cast<int>(conti.size())});
    if (barra) barra->ImpostaTesto(QStringLiteral("Stampa conti movimentati"));
    // Each card closes its page; a full page is closed by its own margin, not by a blank one.
    SchedeConto(dm_, s, t.stampa, t.master)
        .Serie(conti, da.value_or(QDate()), a.value_or(QDate()), s.StampaP8, true,
               [&s](bool sottoconto) {
                 if (sottoconto)
                   s.ChiudiPaginaVuoto();
                 else
                   s.ChiudiPaginaAsterisco();
               },
               barra.get());
    if (barra) barra->Chiudi();
    if (s.NumeroRiga > 1) s.ChiudiPaginaVuoto();  // the last card may have closed it already
  });
  if (ok) mostraSopra(anteprima, QStringLiteral("Stampa MASTRI"));
}

// Fills the result list and moves the tree to the first hit. Signals are blocked meanwhile,
// because a changing current row would run Posiziona on a list that is still being rebuilt.
void TFPDC::Cerca() {
  ListBox1->blockSignals(true);
  ListBox1->clear();
  ListBox1->show();
  try {
    ListBox1->addItems(pdc_.Cerca(ComboEdit1->text()));
  } catch (const ErroreDatabase& e) {
    informa(e.testo());
  }
  ListBox1->blockSignals(false);
  // After the unblocking this selection emits currentRowChanged and so calls Posiziona. With no
  // hits nothing is selected and the tree stays where it was.
  if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
}

// Walks the tree down to the account of a result row, loading branches on the way. Row -1, which
// the list reports when it has no current item, is ignored.
void TFPDC::Posiziona(int riga) {
  if (riga < 0 || riga >= ListBox1->count()) return;
  // Disabled for the whole walk; BitBtn4Click tests the list's state before it closes the window.
  ListBox1->setEnabled(false);
  BitBtn4->setEnabled(false);
  QList<NodoPdc> percorso;
  try {
    percorso = pdc_.PercorsoDi(ListBox1->item(riga)->text());
  } catch (const ErroreDatabase&) {
  }
  QTreeWidgetItem* corrente = nullptr;
  for (const NodoPdc& n : percorso) {
    // Each step is searched beneath the one before it; the first has no parent yet and is searched
    // in the whole tree.
    QTreeWidgetItem* trovato = Trova(corrente, n.Testo());
    // A step that is not found ends the walk at the deepest ancestor reached: with three steps and
    // the third missing, the second is selected.
    if (!trovato) break;
    corrente = trovato;
    // Brings in the children, without which the next Trova would find nothing under a closed
    // branch.
    Carica(corrente);
  }
  if (corrente) {
    TreeView1->setCurrentItem(corrente);
    TreeView1->scrollToItem(corrente);
  }
  // Enabled before setFocus, since a disabled widget cannot take the focus, and disabling the list
  // made it lose the focus it may have had.
  ListBox1->setEnabled(true);
  BitBtn4->setEnabled(true);
  ListBox1->setFocus();
}

void TFPDC::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Choosing an account makes sense only when a caller is waiting for the result.
  BitBtn4->setVisible(Modal);
  ComboEdit1->setFocus();
  // A caller can set Ricerca to open the window already placed on an account. Cerca handles
  // database errors itself, so the wait started here is also ended after a failed search.
  if (!Ricerca.trimmed().isEmpty()) {
    ComboEdit1->setText(Ricerca.trimmed().toUpper());
    InterazioneAttiva().IniziaAttesa();
    Cerca();
    InterazioneAttiva().FineAttesa();
  }
}

// ---- Pickers ----

TFSelConto::TFSelConto(TDM& dm, int tipo, QWidget* parent) : QDialog(parent), dm_(dm), tipo_(tipo) {
  // tipo indexes this array and the one for the column captions, so it must be 0, 1 or 2:
  // sub-ledgers of one account, then balance-sheet and income accounts.
  const char* titoli[] = {"PARTITARIO", "CONTO PATRIMONIALE", "CONTO ECONOMICO"};
  setWindowTitle(QStringLiteral("Selezione del ") + titoli[tipo]);
  auto* testa = new QLabel(QStringLiteral(" Selezionare ") + titoli[tipo], this);
  QFont f = testa->font();
  f.setBold(true);
  f.setPixelSize(21);
  testa->setFont(f);
  const char* colonne[] = {" Partitario", " Conto patrimoniale", " Conto economico"};
  PanelCodice = new QPushButton(QString::fromLatin1(colonne[tipo]), this);
  PanelDescr = new QPushButton(QStringLiteral("Descrizione"), this);
  Griglia = new QTableWidget(0, 2, this);
  Griglia->horizontalHeader()->hide();
  Griglia->verticalHeader()->hide();
  Griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
  Griglia->setSelectionMode(QAbstractItemView::SingleSelection);
  Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Griglia->setAlternatingRowColors(true);
  Griglia->setColumnWidth(0, 125);
  Griglia->setColumnWidth(1, 310);
  // Typed characters must be taken from the grid, which has the focus, before its own key search
  // uses them.
  Griglia->installEventFilter(this);
  OK = new QPushButton(QStringLiteral("OK"), this);
  OK->setDefault(true);
  connect(OK, &QPushButton::clicked, this, &TFSelConto::BitBtn1Click);
  connect(PanelCodice, &QPushButton::clicked, this, [this] { OrdinaPer(true); });
  connect(PanelDescr, &QPushButton::clicked, this, [this] { OrdinaPer(false); });
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &TFSelConto::Azzera);
  // Ticks once a second while the picker exists; Azzera decides whether the typed key has expired.
  timer->start(1000);
  auto* v = new QVBoxLayout(this);
  v->addWidget(testa);
  if (tipo == 0) {
    // Exists for tipo 0 only, and showEvent touches it only then.
    LConto = new QLabel(this);
    v->addWidget(LConto);
  }
  auto* teste = new QHBoxLayout;
  teste->addWidget(PanelCodice);
  teste->addWidget(PanelDescr, 1);
  v->addLayout(teste);
  v->addWidget(Griglia);
  v->addWidget(OK);
  UltimaDigit.start();
}

// Grid row i always shows righe_[i]. Key search and the final choice use the row number as an
// index into righe_, so the grid must not be sorted on its own.
void TFSelConto::riempi() {
  Griglia->setRowCount(static_cast<int>(righe_.size()));
  for (int i = 0; i < righe_.size(); ++i) {
    Griglia->setItem(i, 0, new QTableWidgetItem(righe_[i].first));
    Griglia->setItem(i, 1, new QTableWidgetItem(righe_[i].second));
  }
}

// Reads the rows afresh on each showing. For tipo 0, CSP and Descr are input: they name the
// account whose sub-ledgers are listed.
void TFSelConto::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Chiave.clear();
  UltimaDigit.restart();
  PianoDeiConti pdc(dm_);
  try {
    if (tipo_ == 0) {
      LConto->setText("CONTO : [" + CSP + "] " + Descr);
      righe_ = pdc.Partitari(CSP);
    } else {
      righe_ = pdc.ContiDiTipo(tipo_ == 1 ? "P" : "E");
    }
  } catch (const ErroreDatabase& ex) {
    InterazioneAttiva().Messaggio(ex.testo(), TMErrore, QStringLiteral("OK"));
  }
  perCodice_ = tipo_ != 0;  // so that the first order below is always applied
  // Sub-ledgers start ordered by code, the other two lists by description. perCodice_ was just set
  // to the opposite, so OrdinaPer does not return early and the grid gets filled.
  OrdinaPer(tipo_ == 0);
  Griglia->setFocus();
}

// Sorts, refills the grid and marks the active heading in bold navy. Asking for the order already
// in force does nothing, so the selected row is kept in that case.
void TFSelConto::OrdinaPer(bool perCodice) {
  if (perCodice == perCodice_) return;
  perCodice_ = perCodice;
  // Stable, so rows that compare equal keep their earlier order: going from code to description,
  // equal descriptions remain sorted by code. Codes are compared as they are, descriptions without
  // regard to case.
  std::stable_sort(righe_.begin(), righe_.end(), [perCodice](const auto& a, const auto& b) {
    return perCodice ? a.first < b.first : a.second.toUpper() < b.second.toUpper();
  });
  riempi();
  for (auto [b, attivo] : {std::pair{PanelCodice, perCodice}, std::pair{PanelDescr, !perCodice}}) {
    QFont f = b->font();
    f.setBold(attivo);
    b->setFont(f);
    b->setStyleSheet(attivo ? QStringLiteral("color: navy") : QString());
  }
  if (!righe_.isEmpty()) Griglia->selectRow(0);
}

// Adds the character to the key typed so far and selects the row it leads to. Without a match the
// selection stays, but the character remains in the key until Azzera clears it.
void TFSelConto::TastoPremuto(const QString& carattere) {
  UltimaDigit.restart();
  Chiave += carattere;
  QString chiave = Chiave.toUpper();
  // Sub-ledgers ordered by code are searched with their account in front: with CSP "10-20", typing
  // a and then 5 looks for "10-20-A5". By description the typed text is used alone.
  if (tipo_ == 0 && perCodice_) chiave = (CSP + '-' + Chiave).toUpper();
  const int i = PosizioneChiave(righe_, chiave, perCodice_);
  if (i >= 0) Griglia->selectRow(i);
  UltimaDigit.restart();
}

void TFSelConto::Azzera() {
  // The division drops the fraction, so the key lasts at least two full seconds: 1999 ms gives 1
  // and keeps it, 2000 ms gives 2 and clears it. With one tick a second, the clearing comes about
  // two to three seconds after the last key.
  if (UltimaDigit.elapsed() / 1000 > 1) {
    Chiave.clear();
    UltimaDigit.restart();
  }
}

// Overwrites the input fields CSP and Descr with the chosen row. Without a current row both become
// empty and the dialog is still accepted, so the caller has to look at CSP too.
void TFSelConto::BitBtn1Click() {
  const int r = Griglia->currentRow();
  CSP = r >= 0 && r < righe_.size() ? righe_[r].first : QString();
  Descr = r >= 0 && r < righe_.size() ? righe_[r].second : QString();
  accept();
}

bool TFSelConto::eventFilter(QObject* o, QEvent* e) {
  if (o == Griglia && e->type() == QEvent::KeyPress) {
    const auto* k = static_cast<QKeyEvent*>(e);
    const QString t = k->text();
    // One printable character, the space included, belongs to the search key and is consumed.
    // Arrows carry no text and Enter's is not printable, so they pass on to the grid and the
    // dialog.
    if (t.size() == 1 && t[0].isPrint()) {
      TastoPremuto(t);
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

}  // namespace orv::contabilita
