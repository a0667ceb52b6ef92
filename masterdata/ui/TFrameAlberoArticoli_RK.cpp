/*
 * Shows the item hierarchy as a tree that loads children on demand, with a context menu to create
 * and change nodes. InitAlbero must run first: it creates regole_, which answers the queries and
 * saves the changes, and adds the roots. A node with children starts with a placeholder child;
 * opening it makes Espandi put freshly read rows in its place, and closing it restores a
 * placeholder. Menu texts go to Comando, which starts the change and has the affected part of the
 * tree read again. Nodes are found again by id, because reloading deletes the items.
 */
#include "masterdata/ui/TFrameAlberoArticoli_RK.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QGroupBox>
#include <QMenu>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "platform/Interazione.h"
#include "core/ui/TWDialogs_RK.h"

namespace orv {

namespace {

// Column 0 is what the user sees; the hidden ones hold the node's record as text, read back by Id,
// CodiceCompleto, FindNodo and Modifica.
enum Colonna { Descrizione = 0, ColId, ColParent, ColImmagine, ColChiave, ColLivello, ColCodice, ColAccorpa };
constexpr int kSegnaposto = -1;  // the child that marks a node with children not yet loaded

}  // namespace

TFrameAlberoArticoli_RK::TFrameAlberoArticoli_RK(TDM_RK& dm, QWidget* parent)
    : QWidget(parent), dm_(dm) {
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  albero_ = new QTreeWidget(this);
  albero_->setColumnCount(8);
  albero_->setHeaderLabels({QStringLiteral("Descrizione"), "ID", "PARENTID", "IMMAGINE", "CHIAVE",
                            "LIVELLO", "CODICECOMPLETO", "ACCORPAINTO"});
  for (int c = 1; c < 8; ++c) albero_->setColumnHidden(c, true);
  albero_->header()->hide();
  // The double-click handler below expands the node itself, so a second double click does not
  // close it.
  albero_->setExpandsOnDoubleClick(false);
  albero_->setContextMenuPolicy(Qt::CustomContextMenu);
  lay->addWidget(albero_);
  menu_ = new QMenu(this);
  connect(albero_, &QTreeWidget::itemExpanded, this, &TFrameAlberoArticoli_RK::Espandi);
  connect(albero_, &QTreeWidget::itemCollapsed, this, &TFrameAlberoArticoli_RK::Comprimi);
  connect(albero_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* n) {
    NodoPopup = n;
    n->setExpanded(true);
  });
  connect(albero_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // Null when the click falls on empty space; commands that need a node check for this.
    NodoPopup = albero_->itemAt(p);
    // PreparaMenu leaves the menu empty for a read-only tree, and then nothing pops up.
    if (menu_->isEmpty()) return;
    for (QAction* a : menu_->actions())
      if (a->text() == QLatin1String("Modifica descrizione"))
        a->setEnabled(NodoPopup && Id(NodoPopup) > 0);
    menu_->popup(albero_->viewport()->mapToGlobal(p));
  });
  connect(albero_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* n) {
    if (n && SpazioEdit) SpazioEdit->setText(CodiceCompleto(n));
  });
}

qint64 TFrameAlberoArticoli_RK::Id(const QTreeWidgetItem* n) {
  // Gives 0 for no node and also for a placeholder, whose id text is empty, so callers test for an
  // id above 0.
  return n ? n->text(ColId).toLongLong() : 0;
}

QString TFrameAlberoArticoli_RK::CodiceCompleto(const QTreeWidgetItem* n) {
  return n ? n->text(ColCodice) : QString();
}

QTreeWidgetItem* TFrameAlberoArticoli_RK::Selezionato() const {
  const QList<QTreeWidgetItem*> s = albero_->selectedItems();
  return s.isEmpty() ? nullptr : s.first();
}

QTreeWidgetItem* TFrameAlberoArticoli_RK::AddNodo(const NodoAlbero& n, QTreeWidgetItem* padre) {
  // A node already in the tree is returned as it is, neither duplicated nor updated; to show new
  // data its old item must be removed first.
  if (QTreeWidgetItem* c = FindNodo(n.id)) return c;
  auto* i = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(albero_);
  i->setText(Descrizione, n.descrizione);
  i->setText(ColId, QString::number(n.id));
  i->setText(ColParent, QString::number(n.parentId));
  i->setText(ColImmagine, QString::number(n.immagine));
  i->setText(ColChiave, n.chiave());
  i->setText(ColLivello, QString::number(n.livello));
  i->setText(ColCodice, n.codiceCompleto);
  i->setText(ColAccorpa, QString::number(n.accorpaInto));
  // The placeholder gives the node an expansion arrow before its children have been read.
  if (n.haFigli) (new QTreeWidgetItem(i))->setData(0, Qt::UserRole, kSegnaposto);
  return i;
}

QTreeWidgetItem* TFrameAlberoArticoli_RK::FindNodo(qint64 id) const {
  // Id 42 is searched as H42Z in the key column. Only loaded nodes can match, so null does not
  // mean that the node is absent from the database.
  const QList<QTreeWidgetItem*> t =
      albero_->findItems(QStringLiteral("H%1Z").arg(id), Qt::MatchExactly | Qt::MatchRecursive, ColChiave);
  return t.isEmpty() ? nullptr : t.first();
}

// The texts are both labels and command names: Comando compares them literally, so a change here
// must be made there too, and in the constructor for "Modifica descrizione". It reads regole_,
// which must already exist.
void TFrameAlberoArticoli_RK::PreparaMenu() {
  menu_->clear();
  if (regole_->SolaLettura()) return;
  const auto voce = [this](QMenu* m, const QString& t) {
    connect(m->addAction(t), &QAction::triggered, this, [this, t] { Comando(t); });
  };
  if (Tipo_Albero == 0) {
    for (const char* c : {"Nuovo gruppo a livello 0", "Nuovo gruppo pari livello", "Nuovo sottogruppo",
                          "Modifica", "Cancella", "Refresh totale"})
      voce(menu_, QString::fromUtf8(c));
  } else if (Tipo_Albero == 1) {
    voce(menu_, QStringLiteral("Modifica descrizione"));
    voce(menu_, QStringLiteral("Ricalcola nodi mancanti"));
    QMenu* nulli = menu_->addMenu(QStringLiteral("Eliminazione nodi nulli"));
    voce(nulli, QStringLiteral("Mantieni nodi relativi esclusivamente ad articoli gestiti"));
    voce(nulli, QStringLiteral("Mantieni nodi relativi ad articoli gestiti e non gestiti"));
    voce(menu_, QStringLiteral("Refresh totale"));
  }
}

void TFrameAlberoArticoli_RK::InitAlbero(int tipo) {
  // The id is taken before the tree is cleared, because clearing deletes the items. The selected
  // node comes first, then the one last used by the menu or a double click.
  const qint64 ricordato = Selezionato() ? Id(Selezionato()) : Id(NodoPopup);
  Tipo_Albero = tipo;
  regole_ = std::make_unique<AlberoArticoli>(dm_, tipo);
  NodoPopup = nullptr;
  albero_->clear();
  QList<NodoAlbero> radici;
  regole_->Radici(radici);
  for (const NodoAlbero& n : radici) AddNodo(n, nullptr);
  PreparaMenu();
  // Only the roots are loaded at this point, so the old position comes back for a root or a child
  // of a root; for a deeper node PosizionaNodo returns null and selects nothing.
  if (ricordato > 0) PosizionaNodo(ricordato);
}

void TFrameAlberoArticoli_RK::Espandi(QTreeWidgetItem* n) {
  if (caricando_ || !n) return;
  // While this is set, expand and collapse signals raised by the reload itself are ignored.
  caricando_ = true;
  qDeleteAll(n->takeChildren());
  QList<NodoAlbero> figli;
  regole_->Figli(Id(n), figli);
  QTreeWidgetItem* ultimo = nullptr;
  for (const NodoAlbero& f : figli) ultimo = AddNodo(f, n);
  n->setExpanded(true);
  albero_->clearSelection();
  // The last child becomes the current node, which also puts its code in SpazioEdit when there is
  // one. With no children nothing is selected.
  if (ultimo) albero_->setCurrentItem(ultimo);
  caricando_ = false;
}

void TFrameAlberoArticoli_RK::Comprimi(QTreeWidgetItem* n) {
  if (caricando_ || !n) return;
  // The next expansion reads the children again.
  qDeleteAll(n->takeChildren());
  (new QTreeWidgetItem(n))->setData(0, Qt::UserRole, kSegnaposto);
}

// Selects a node, reading it in first if it is not loaded. For a missing root all roots are read
// again; for a missing child its parent is, provided that the parent is loaded. It gives null when
// the database has no such node or the parent is not in the tree.
QTreeWidgetItem* TFrameAlberoArticoli_RK::PosizionaNodo(qint64 id) {
  QTreeWidgetItem* n = FindNodo(id);
  if (!n) {
    NodoAlbero riga;
    if (!regole_->Nodo(id, riga)) return nullptr;
    if (riga.parentId == 0) {
      albero_->clear();
      QList<NodoAlbero> radici;
      regole_->Radici(radici);
      for (const NodoAlbero& r : radici) AddNodo(r, nullptr);
    } else if (QTreeWidgetItem* p = FindNodo(riga.parentId)) {
      p->setExpanded(false);
      // Called directly because a node that was already closed sends no collapse signal. It leaves
      // a placeholder, so that the expansion below makes Espandi read the children, the new one
      // included.
      Comprimi(p);
      p->setExpanded(true);
    } else {
      return nullptr;
    }
    n = FindNodo(id);
  }
  if (n) {
    // This must follow the expansion, which makes the last child current.
    albero_->setCurrentItem(n);
    n->setSelected(true);
  }
  return n;
}

// Asks for the data of a new or existing node and saves it through regole_. For a new one, come is
// 0 for a root, 1 for the same level as NodoPopup and 2 for a child of it. When Tipo_Albero is not
// 0, an existing node can change only its description and symbol.
void TFrameAlberoArticoli_RK::Modifica(bool nuovo, int come) {
  if (!nuovo && !NodoPopup) return;
  TWDialogs_RK d(this);
  d.SetTipo(TWDialogs_RK::Albero);
  QTreeWidgetItem* n = NodoPopup;
  const bool descrizioneSola = Tipo_Albero != 0;
  d.SetCaption(nuovo ? QStringLiteral("Nuovo gruppo/sottogruppo")
               : descrizioneSola
                   ? (n->text(ColLivello) != QLatin1String("0") ? QStringLiteral("Modifica descrizione COD. 2")
                                                                 : QStringLiteral("Modifica descrizione COD. 1"))
                   : QStringLiteral("Modifica gruppo"));
  d.L3->setText(nuovo ? QStringLiteral("Nuovo gruppo") : QStringLiteral("Nuova descrizione"));
  d.L4->setText(QStringLiteral("Simbolo"));
  if (nuovo && come == 1 && n) {
    d.L1->setText(QStringLiteral("Livello"));
    d.E1->setText(n->text(ColLivello));
    d.L2->setText(QStringLiteral("Pari a"));
    d.E2->setText(n->text(Descrizione));
  } else if (nuovo && come == 2 && n) {
    d.L1->setText(QStringLiteral("Nuovo livello"));
    // A child sits one level below its parent: under a node of level 1 the dialog shows 2.
    d.E1->setText(QString::number(n->text(ColLivello).toInt() + 1));
    d.L2->setText(QStringLiteral("Sottogruppo di"));
    d.E2->setText(n->text(Descrizione));
    // The new child starts with its parent's value; one below 1 counts as none and the box is left
    // alone.
    if (n->text(ColAccorpa).toLongLong() >= 1) d.E5->setText(n->text(ColAccorpa));
  } else if (!nuovo) {
    d.L2->setText(QStringLiteral("Vecchia descrizione"));
    d.E2->setText(n->text(Descrizione));
    d.E3->setText(n->text(Descrizione));
    // For descriptions that GruppoFisso recognises the text cannot be changed, though the other
    // boxes stay usable.
    d.E3->setEnabled(!GruppoFisso(n->text(Descrizione)));
    d.E5->setText(n->text(ColAccorpa).toLongLong() >= 1 ? n->text(ColAccorpa) : QString());
    // A symbol missing from the list gives -1 from findData, raised here to the first entry.
    d.E4->setCurrentIndex(qMax(0, d.E4->findData(n->text(ColImmagine).toInt())));
  }
  d.GBGruppo->setVisible(!descrizioneSola);
  d.E3->selectAll();
  if (d.Esegui() != 1) return;
  const int simbolo = d.E4->currentData().isValid() ? d.E4->currentData().toInt() : -1;
  // Stays 0 when saving fails, and then the tree is left untouched. An id is kept, not the item,
  // because the reload below deletes the item behind n.
  qint64 scelto = 0;
  if (nuovo) {
    scelto = regole_->Nuovo(come == 0 ? ComeNuovo::Radice : come == 1 ? ComeNuovo::Pari : ComeNuovo::Sotto,
                            Id(n), d.E3->text(), d.E5->text(), simbolo);
  } else if (descrizioneSola) {
    if (regole_->ModificaDescrizione(Id(n), d.E3->text(), simbolo)) scelto = Id(n);
  } else if (regole_->Modifica(Id(n), d.E3->text(), d.E5->text(), simbolo)) {
    scelto = Id(n);
  }
  if (scelto <= 0) return;
  // A renamed node is shown again from the database.
  if (!nuovo) {
    // Reading the parent's children again is enough for an inner node; a root has no parent item,
    // so the whole tree is rebuilt.
    if (QTreeWidgetItem* p = n->parent()) {
      p->setExpanded(false);
      Comprimi(p);
      p->setExpanded(true);
    } else {
      InitAlbero(Tipo_Albero);
    }
  }
  // A new node is not in the tree yet, so this call also loads it.
  PosizionaNodo(scelto);
}

void TFrameAlberoArticoli_RK::Comando(const QString& c) {
  // Commands do nothing before InitAlbero or on a read-only tree, even if they arrive by another
  // way than the menu.
  if (!regole_ || regole_->SolaLettura()) return;
  if (c == QLatin1String("Nuovo gruppo a livello 0")) Modifica(true, 0);
  else if (c == QLatin1String("Nuovo gruppo pari livello")) { if (NodoPopup) Modifica(true, 1); }
  else if (c == QLatin1String("Nuovo sottogruppo")) { if (NodoPopup) Modifica(true, 2); }
  else if (c == QLatin1String("Modifica") || c == QLatin1String("Modifica descrizione")) Modifica(false, 0);
  else if (c == QLatin1String("Cancella"))
    dm_.interazione().Messaggio(QStringLiteral("Funzionalità non implementata"), TMInformazione,
                    QStringLiteral("Ok"));
  else if (c == QLatin1String("Refresh totale")) InitAlbero(Tipo_Albero);
  else if (c == QLatin1String("Ricalcola nodi mancanti")) { if (regole_->Pulisci(QString())) InitAlbero(Tipo_Albero); }
  else if (c == QLatin1String("Mantieni nodi relativi esclusivamente ad articoli gestiti")) {
    // The tree is rebuilt only when Pulisci reports success. The argument tells the two choices
    // apart: S keeps nodes of managed items alone, N those of unmanaged items as well.
    if (regole_->Pulisci(QStringLiteral("S"))) InitAlbero(Tipo_Albero);
  } else if (c == QLatin1String("Mantieni nodi relativi ad articoli gestiti e non gestiti")) {
    if (regole_->Pulisci(QStringLiteral("N"))) InitAlbero(Tipo_Albero);
  }
}

}  // namespace orv
