/*
 * Turns a flat Qt model into a tree of group rows, building the nodes anew in costruisci() while a
 * model reset is open. Each index carries in its internal pointer the node that contains the row,
 * not a node for the row itself, and nodo(), parent() and the two mapping methods all rest on
 * that. Signals from the source open the reset before a change and close it after the rebuild;
 * inReset_ tells the setters that such a rebuild is already on its way. data() answers group rows
 * from the stored nodes and passes data rows down to the source.
 */
#include "platform/griglia/ModelloRaggruppato.h"

#include <QFont>
#include <QHash>
#include <algorithm>

namespace orv {

// A node holds either subgroups in figli or source rows in righe, and foglia tells which. Parents
// own their children; padre is a plain back pointer. Nodes live on the heap, so the pointers kept
// in indexes and in posizione_ stay good when figli is sorted or grows.
struct ModelloRaggruppato::Nodo {
  Nodo* padre = nullptr;
  int riga = 0;          // place among the parent's groups
  int livello = 0;       // 0 the root
  bool foglia = false;   // its children are data rows
  QVariant valore;
  QString testo;         // the value as shown
  qint64 conteggio = 0;
  std::vector<std::unique_ptr<Nodo>> figli;
  // Source row numbers in ascending order, filled only when foglia is true, so each group keeps
  // the sort made by the model below.
  std::vector<int> righe;
  std::vector<Accumulatore> acc;  // per column
};

ModelloRaggruppato::ModelloRaggruppato(QObject* parent)
    : QAbstractItemModel(parent), radice_(std::make_unique<Nodo>()) {
  // A leaf root without rows is an empty flat model, so nodo() has a root to return before any
  // source is set.
  radice_->foglia = true;
}

ModelloRaggruppato::~ModelloRaggruppato() = default;

void ModelloRaggruppato::setSourceModel(QAbstractItemModel* sorgente) {
  beginResetModel();
  // Without this the previous source would go on triggering rebuilds of a tree that no longer
  // belongs to it.
  for (const auto& c : connessioni_) disconnect(c);
  connessioni_.clear();
  sorgente_ = sorgente;
  if (sorgente) {
    // The "about to" signals open the reset while our tree still matches the rows below, so
    // views and the widget can read it (expanded groups) before it goes.
    const auto apri = [this] {
      // Only the first "about to" signal opens the reset; further ones before the closing signal
      // find the flag set.
      if (!inReset_) {
        inReset_ = true;
        beginResetModel();
      }
    };
    const auto chiudi = [this] {
      // A source may report a change with no "about to" signal before it; the reset is then opened
      // here, so that begin and end stay paired.
      if (!inReset_) beginResetModel();
      costruisci();
      // Cleared before endResetModel(), whose modelReset signal may lead a listener to call a
      // setter here: with the flag still set, ricostruisci() would ignore it.
      inReset_ = false;
      endResetModel();
    };
    auto* s = sorgente;
    connessioni_ << connect(s, &QAbstractItemModel::modelAboutToBeReset, this, apri)
                 << connect(s, &QAbstractItemModel::modelReset, this, chiudi)
                 << connect(s, &QAbstractItemModel::layoutAboutToBeChanged, this, apri)
                 << connect(s, &QAbstractItemModel::layoutChanged, this, chiudi)
                 << connect(s, &QAbstractItemModel::rowsAboutToBeInserted, this, apri)
                 << connect(s, &QAbstractItemModel::rowsInserted, this, chiudi)
                 << connect(s, &QAbstractItemModel::rowsAboutToBeRemoved, this, apri)
                 << connect(s, &QAbstractItemModel::rowsRemoved, this, chiudi)
                 << connect(s, &QAbstractItemModel::rowsAboutToBeMoved, this, apri)
                 << connect(s, &QAbstractItemModel::rowsMoved, this, chiudi)
                 << connect(s, &QAbstractItemModel::columnsAboutToBeInserted, this, apri)
                 << connect(s, &QAbstractItemModel::columnsInserted, this, chiudi)
                 << connect(s, &QAbstractItemModel::columnsAboutToBeRemoved, this, apri)
                 << connect(s, &QAbstractItemModel::columnsRemoved, this, chiudi)
                 << connect(s, &QAbstractItemModel::dataChanged, this,
                            &ModelloRaggruppato::datiCambiati)
                 << connect(s, &QAbstractItemModel::headerDataChanged, this,
                            &QAbstractItemModel::headerDataChanged);
  }
  // Runs for a null source too, which leaves an empty tree with no columns.
  costruisci();
  endResetModel();
}

void ModelloRaggruppato::setColonneGruppo(const QList<int>& colonne) {
  // An unchanged list must not cause a reset, since a tree view forgets its expanded rows on one.
  if (colonne == colonneGruppo_) return;
  colonneGruppo_ = colonne;
  ricostruisci();
}

void ModelloRaggruppato::setRiepiloghi(const QList<Riepilogo>& riepiloghi) {
  if (riepiloghi == riepiloghi_) return;
  riepiloghi_ = riepiloghi;
  ricostruisci();
}

void ModelloRaggruppato::setColonnaDidascalia(int colonna) {
  if (colonna == didascalia_) return;
  const int prima = didascalia_;
  didascalia_ = colonna;
  // Without subgroups under the root there is no caption to repaint.
  if (radice_->figli.empty()) return;
  // Only group rows change; a reset would lose the view's expansion.
  std::vector<Nodo*> daVisitare{radice_.get()};
  while (!daVisitare.empty()) {
    Nodo* n = daVisitare.back();
    daVisitare.pop_back();
    // The children of a leaf group are data rows, which carry no caption.
    if (n->foglia || n->figli.empty()) continue;
    const int ultima = static_cast<int>(n->figli.size()) - 1;
    // The old column loses the caption and the new one gains it, so both need repainting. Either
    // may lie outside the current columns and is then skipped.
    for (int c : {prima, colonna}) {
      if (c < 0 || c >= columnCount()) continue;
      emit dataChanged(createIndex(0, c, n), createIndex(ultima, c, n));
    }
    for (auto& f : n->figli) daVisitare.push_back(f.get());
  }
}

// Only records the direction: groups already built keep their order until the next rebuild.
void ModelloRaggruppato::setOrdineGruppi(int colonna, Qt::SortOrder ordine) {
  ordineColonna_ = colonna;
  ordine_ = ordine;
}

void ModelloRaggruppato::ricostruisci() {
  // During an open reset the closing signal calls costruisci() anyway and will read the fields
  // just set, so a second, nested reset is avoided.
  if (inReset_) return;
  beginResetModel();
  costruisci();
  endResetModel();
}

// Must run between beginResetModel() and endResetModel(): replacing the root frees the old nodes,
// and every index handed out before points to one of them. It works in three passes: rows into
// groups, groups sorted from the root down, then counts and summaries from the leaves up.
void ModelloRaggruppato::costruisci() {
  radice_ = std::make_unique<Nodo>();
  posizione_.clear();
  intera_.clear();
  const int colonne = sorgente_ ? sorgente_->columnCount() : 0;
  const int n = sorgente_ ? sorgente_->rowCount() : 0;
  QList<int> gruppi;
  // Columns out of range or repeated are dropped, so each remaining column gives exactly one
  // level. With none left the root itself is the leaf and holds all rows.
  for (int c : colonneGruppo_)
    if (c >= 0 && c < colonne && !gruppi.contains(c)) gruppi << c;
  const int livelli = static_cast<int>(gruppi.size());
  radice_->foglia = livelli == 0;
  posizione_.assign(static_cast<size_t>(n), {nullptr, 0});

  // Rows into their groups, in the order below.
  QHash<Nodo*, QHash<QString, Nodo*>> mappe;
  for (int r = 0; r < n; ++r) {
    Nodo* nodoCorrente = radice_.get();
    for (int l = 0; l < livelli; ++l) {
      const QModelIndex cella = sorgente_->index(r, gruppi.at(l));
      const QVariant v = cella.data(Qt::EditRole);
      // The key is the edit value as text, with a mark for null so that null and empty text form
      // separate groups. chiaveGruppo() uses the same mark.
      const QString chiave = v.isNull() ? QStringLiteral("\x01") : v.toString();
      auto& mappa = mappe[nodoCorrente];
      // A reference into the map: assigning the new node below also registers it for the following
      // rows. Keys are looked up per parent, so the same value under two parents gives two groups.
      Nodo*& figlio = mappa[chiave];
      if (!figlio) {
        auto nuovo = std::make_unique<Nodo>();
        nuovo->padre = nodoCorrente;
        nuovo->livello = l + 1;
        nuovo->foglia = l + 1 == livelli;
        // The value and text of a group come from the first row that falls in it: the edit value
        // serves for sorting, the display value for the caption.
        nuovo->valore = v;
        nuovo->testo = testoCella(cella.data(Qt::DisplayRole));
        figlio = nuovo.get();
        nodoCorrente->figli.push_back(std::move(nuovo));
      }
      nodoCorrente = figlio;
    }
    nodoCorrente->righe.push_back(r);
  }

  QList<int> conRiepilogo;
  for (int c = 0; c < colonne; ++c)
    if (riepilogo(c) != Riepilogo::Nessuno) conRiepilogo << c;

  // Groups in value order, then counts and summaries bottom-up.
  std::vector<Nodo*> pila{radice_.get()};
  std::vector<Nodo*> ordine;
  while (!pila.empty()) {
    Nodo* nd = pila.back();
    pila.pop_back();
    ordine.push_back(nd);
    if (!nd->foglia) {
      // The children of a node at level n are grouped by gruppi[n], so this asks whether the
      // column that splits this node is the sort column. Levels split by other columns stay
      // ascending.
      const bool discendente = nd->livello < livelli && gruppi.at(nd->livello) == ordineColonna_ &&
                               ordine_ == Qt::DescendingOrder;
      // Keys distinguish case but the comparison does not, so "abc" and "ABC" are two groups that
      // compare equal; the stable sort keeps them in order of first appearance.
      std::stable_sort(nd->figli.begin(), nd->figli.end(), [discendente](const auto& a, const auto& b) {
        const int c = confrontaValori(a->valore, b->valore);
        return discendente ? c > 0 : c < 0;
      });
      for (size_t i = 0; i < nd->figli.size(); ++i) {
        // The place is set only after sorting, because parent() uses it as the row of the group.
        nd->figli[i]->riga = static_cast<int>(i);
        pila.push_back(nd->figli[i].get());
      }
    }
  }
  // ordine lists each parent before its children, so reading it backwards finds the subgroups
  // complete when their parent merges them. Two subgroups of 2 and 3 rows give their parent a
  // count of 5.
  for (auto it = ordine.rbegin(); it != ordine.rend(); ++it) {
    Nodo* nd = *it;
    // One slot per column even without a summary, so that a column number indexes acc directly.
    nd->acc.assign(static_cast<size_t>(colonne), Accumulatore{});
    if (nd->foglia) {
      nd->conteggio = static_cast<qint64>(nd->righe.size());
      for (size_t i = 0; i < nd->righe.size(); ++i) {
        const int r = nd->righe[i];
        // The inverse of righe: if a leaf holds source rows 4 and 9, then posizione_[9] is that
        // leaf with place 1.
        posizione_[static_cast<size_t>(r)] = {nd, static_cast<int>(i)};
        for (int c : conRiepilogo) nd->acc[static_cast<size_t>(c)].aggiungi(sorgente_->index(r, c).data(Qt::EditRole));
      }
    } else {
      nd->conteggio = 0;
      for (const auto& f : nd->figli) {
        nd->conteggio += f->conteggio;
        for (int c : conRiepilogo) nd->acc[static_cast<size_t>(c)].unisci(f->acc[static_cast<size_t>(c)]);
      }
    }
  }
}

void ModelloRaggruppato::datiCambiati(const QModelIndex& da, const QModelIndex& a,
                                      const QList<int>& ruoli) {
  if (inReset_ || !da.isValid() || !a.isValid()) return;
  for (int c = da.column(); c <= a.column(); ++c) {
    // A new value in a grouping column can move a row to another group, and one in a summary
    // column alters totals up to the root, so both need a full rebuild.
    if (colonneGruppo_.contains(c) || riepilogo(c) != Riepilogo::Nessuno) {
      ricostruisci();
      return;
    }
  }
  // Rows are announced one by one because neighbours in the source may sit in different groups.
  for (int r = da.row(); r <= a.row(); ++r) {
    const QModelIndex i = mapFromSource(sorgente_->index(r, da.column()));
    if (!i.isValid()) continue;
    emit dataChanged(i, i.siblingAtColumn(a.column()), ruoli);
  }
}

// Gives null for a data row, since its container is a leaf; isGruppo() relies on this, and index()
// and rowCount() use it to give data rows no children.
ModelloRaggruppato::Nodo* ModelloRaggruppato::nodo(const QModelIndex& i) const {
  if (!i.isValid()) return radice_.get();
  auto* p = static_cast<Nodo*>(i.internalPointer());
  if (!p || p->foglia || i.row() < 0 || i.row() >= static_cast<int>(p->figli.size())) return nullptr;
  return p->figli[static_cast<size_t>(i.row())].get();
}

bool ModelloRaggruppato::isGruppo(const QModelIndex& i) const {
  return i.isValid() && i.model() == this && nodo(i) != nullptr;
}

QModelIndex ModelloRaggruppato::mapToSource(const QModelIndex& i) const {
  if (!i.isValid() || i.model() != this || !sorgente_) return {};
  auto* p = static_cast<Nodo*>(i.internalPointer());
  if (!p || !p->foglia || i.row() >= static_cast<int>(p->righe.size())) return {};
  return sorgente_->index(p->righe[static_cast<size_t>(i.row())], i.column());
}

QModelIndex ModelloRaggruppato::mapFromSource(const QModelIndex& s) const {
  if (!s.isValid() || s.model() != sorgente_ || s.row() >= static_cast<int>(posizione_.size()))
    return {};
  const auto& [foglia, riga] = posizione_[static_cast<size_t>(s.row())];
  if (!foglia) return {};
  return createIndex(riga, s.column(), foglia);
}

// Walks up to the root, which has no parent and is left out. A group 2024 inside Nord gives "Nord"
// and "2024" joined by the separator character 0x1f.
QString ModelloRaggruppato::chiaveGruppo(const QModelIndex& gruppo) const {
  QStringList parti;
  for (const Nodo* n = isGruppo(gruppo) ? nodo(gruppo) : nullptr; n && n->padre; n = n->padre)
    parti.prepend(n->valore.isNull() ? QStringLiteral("\x01") : n->valore.toString());
  return parti.join(QChar(0x1f));
}

QVariant ModelloRaggruppato::riepilogoTotale(int colonna) const {
  if (colonna < 0 || colonna >= static_cast<int>(radice_->acc.size())) return {};
  return radice_->acc[static_cast<size_t>(colonna)].valore(riepilogo(colonna));
}

QVariant ModelloRaggruppato::riepilogoGruppo(const QModelIndex& gruppo, int colonna) const {
  const Nodo* n = isGruppo(gruppo) ? nodo(gruppo) : nullptr;
  if (!n || colonna < 0 || colonna >= static_cast<int>(n->acc.size())) return {};
  return n->acc[static_cast<size_t>(colonna)].valore(riepilogo(colonna));
}

bool ModelloRaggruppato::colonnaIntera(int colonna) const {
  if (!sorgente_ || colonna < 0 || colonna >= sorgente_->columnCount()) return false;
  // The cache is emptied at each rebuild and filled on demand, so a column's type is searched for
  // once per tree. An all-null column counts as not integer.
  if (intera_.size() != sorgente_->columnCount()) intera_ = QList<int>(sorgente_->columnCount(), -1);
  int& v = intera_[colonna];
  if (v < 0) v = tipoIntero(tipoColonna(sorgente_, colonna)) ? 1 : 0;
  return v == 1;
}

QModelIndex ModelloRaggruppato::index(int riga, int colonna, const QModelIndex& padre) const {
  // Only column 0 has children, as Qt's tree views expect; rowCount() keeps the same rule.
  if (riga < 0 || colonna < 0 || colonna >= columnCount() || padre.column() > 0) return {};
  Nodo* p = nodo(padre);
  if (!p) return {};
  const size_t n = p->foglia ? p->righe.size() : p->figli.size();
  if (static_cast<size_t>(riga) >= n) return {};
  return createIndex(riga, colonna, p);
}

QModelIndex ModelloRaggruppato::parent(const QModelIndex& figlio) const {
  if (!figlio.isValid()) return {};
  auto* p = static_cast<Nodo*>(figlio.internalPointer());
  if (!p || !p->padre) return {};
  // p is the group containing the row, so its own index needs its place and its own container. For
  // a data row in the third group of the root this gives row 2 with the root as pointer.
  return createIndex(p->riga, 0, p->padre);
}

int ModelloRaggruppato::rowCount(const QModelIndex& padre) const {
  if (padre.column() > 0) return 0;
  const Nodo* p = nodo(padre);
  if (!p) return 0;
  return static_cast<int>(p->foglia ? p->righe.size() : p->figli.size());
}

int ModelloRaggruppato::columnCount(const QModelIndex&) const {
  return sorgente_ ? sorgente_->columnCount() : 0;
}

bool ModelloRaggruppato::hasChildren(const QModelIndex& padre) const { return rowCount(padre) > 0; }

QVariant ModelloRaggruppato::data(const QModelIndex& i, int ruolo) const {
  if (!i.isValid() || !sorgente_) return {};
  auto* p = static_cast<Nodo*>(i.internalPointer());
  if (!p) return {};
  if (p->foglia) {
    // Answered here because the source knows nothing of this role.
    if (ruolo == RuoloGruppo) return false;
    const QModelIndex s = mapToSource(i);
    return s.isValid() ? s.data(ruolo) : QVariant();
  }
  const Nodo* g = nodo(i);
  if (!g) return {};
  const int c = i.column();
  const Riepilogo r = riepilogo(c);
  switch (ruolo) {
    case RuoloGruppo:
      return true;
    case RuoloConteggio:
      return g->conteggio;
    case RuoloValoreGruppo:
      return g->valore;
    case RuoloRiepilogo:
      return c < static_cast<int>(g->acc.size()) ? g->acc[static_cast<size_t>(c)].valore(r) : QVariant();
    case Qt::FontRole: {
      QFont f;
      f.setBold(true);
      return f;
    }
    case Qt::TextAlignmentRole:
      // Totals align right like figures; the caption column keeps the default alignment even when
      // it has a summary.
      if (c != didascalia_ && r != Riepilogo::Nessuno)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
      return {};
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
      const QString somma = r == Riepilogo::Nessuno || c >= static_cast<int>(g->acc.size())
                                ? QString()
                                : testoRiepilogo(r, g->acc[static_cast<size_t>(c)].valore(r), colonnaIntera(c));
      if (c != didascalia_) return somma.isEmpty() ? QVariant() : QVariant(somma);
      const int colonnaGruppo = colonneGruppo_.value(g->livello - 1, -1);
      // One arg() call with three texts replaces in a single pass, so a "%1" inside a group's
      // value stays as it is. A result reads "Zona: Nord (12)", followed by " - " and the summary
      // if the column has one.
      QString testo = QStringLiteral("%1: %2 (%3)")
                          .arg(sorgente_->headerData(colonnaGruppo, Qt::Horizontal).toString(),
                               g->testo, QString::number(g->conteggio));
      if (!somma.isEmpty()) testo += QStringLiteral(" - ") + somma;
      return testo;
    }
    default:
      return {};
  }
}

bool ModelloRaggruppato::setData(const QModelIndex& i, const QVariant& valore, int ruolo) {
  const QModelIndex s = mapToSource(i);
  // Group rows map to an invalid index, so writing to them returns false without reaching the
  // source.
  return s.isValid() && sorgente_->setData(s, valore, ruolo);
}

Qt::ItemFlags ModelloRaggruppato::flags(const QModelIndex& i) const {
  if (!i.isValid()) return Qt::NoItemFlags;
  if (isGruppo(i)) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const QModelIndex s = mapToSource(i);
  return s.isValid() ? sorgente_->flags(s) : Qt::NoItemFlags;
}

QVariant ModelloRaggruppato::headerData(int sezione, Qt::Orientation o, int ruolo) const {
  return sorgente_ ? sorgente_->headerData(sezione, o, ruolo) : QVariant();
}

void ModelloRaggruppato::sort(int colonna, Qt::SortOrder ordine) {
  // Stored before sorting the source: its layoutChanged signal rebuilds the tree, and costruisci()
  // must already see the new direction.
  ordineColonna_ = colonna;
  ordine_ = ordine;
  if (sorgente_) sorgente_->sort(colonna, ordine);
}

}  // namespace orv
