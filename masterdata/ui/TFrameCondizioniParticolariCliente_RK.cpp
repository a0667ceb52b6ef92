/*
 * Edits three lists of conditions through grids that share one CondizioniParticolari object,
 * either owned by the frame or lent by the caller. One of the two InitFrame calls must come first:
 * it sets the object, then Costruisci builds the grids, models and menus that refer to it. Typed
 * values, ticks, drops and menu commands all go through that object. The grids, models and menus
 * sit in arrays indexed by the list's enum value.
 */
#include "masterdata/ui/TFrameCondizioniParticolariCliente_RK.h"

#include <QBrush>
#include <QGroupBox>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "masterdata/ui/ColonneDataSet.h"
#include "platform/dataset/DataSet.h"

namespace orv {

namespace {

constexpr char kNuovaVoce[] = "Inserisci una nuova voce";

// Expired and deleted rows in yellow on red. A value typed in a cell goes through the conditions'
// rules and is posted at once, so it counts as a change of the card.
class ModelloCondizioni : public ColonneDataSet {
 public:
  ModelloCondizioni(CondizioniParticolari& c, CondizioniParticolari::Lista l, QList<ColonnaGriglia> colonne,
                    QObject* parent)
      : ColonneDataSet(c.Tabella(l), std::move(colonne), parent), c_(c), l_(l) {}
  // Gives true when the rules accept the value and the row is then posted; a refused value is
  // never followed by a post.
  bool setData(const QModelIndex& i, const QVariant& v, int role) override {
    if (!i.isValid() || role != Qt::EditRole || !(flags(i) & Qt::ItemIsEditable)) return false;
    DataSet& d = dataset();
    // The cursor moves to the edited row just when the table is browsing. If a record is already
    // being edited or inserted, the cursor stays and the value goes into that record.
    if (d.State() == StatoDataSet::Consultazione && !d.MoveTo(i.row())) return false;
    return c_.ImpostaCampo(l_, campo(i.column()), v) && c_.Posta(l_);
  }
  QVariant data(const QModelIndex& i, int role) const override {
    // Either flag is enough, and the colours apply to the whole row because the test ignores the
    // column.
    const bool segnata = valore(i.row(), QStringLiteral("SCADUTO")).toString() == QLatin1String("S") ||
                         valore(i.row(), QStringLiteral("CANCELLATO")).toString() == QLatin1String("S");
    if (role == Qt::BackgroundRole && segnata) return QBrush(Qt::red);
    if (role == Qt::ForegroundRole && segnata) return QBrush(Qt::yellow);
    if (i.column() == 0 && role == Qt::CheckStateRole)
      return valore(i.row(), QStringLiteral("SELEZIONATO")).toString() == QLatin1String("S") ? Qt::Checked
                                                                                             : Qt::Unchecked;
    // Column 0 shows its value as a tick box, so the text "S" behind it is suppressed.
    if (i.column() == 0 && role == Qt::DisplayRole) return {};
    return ColonneDataSet::data(i, role);
  }

 private:
  CondizioniParticolari& c_;
  CondizioniParticolari::Lista l_;
};

// Column order matters: column 0 must be the tick box, and in the text list column 3 must be
// COMUNICAZIONE, the cell Menu opens for typing. The list decides the rest: 7 columns for texts,
// 13 for automatic items, 11 for the remaining list. DOVE is a position in the first case and a
// row number in the second.
QList<ColonnaGriglia> Colonne(CondizioniParticolari::Lista l) {
  QList<ColonnaGriglia> c = {{"SELEZIONATO", ""}, {"TIPODOC", "Sigla doc."}, {"LookTipoDoc", "Documento"}};
  if (l == CondizioniParticolari::Testi) {
    c << ColonnaGriglia{"COMUNICAZIONE", "Testo", true} << ColonnaGriglia{"DOVE", "Posizione", true};
  } else {
    c << ColonnaGriglia{"ARTICOLO", "Art."} << ColonnaGriglia{"LookCodiceArticolo", "Codice"}
      << ColonnaGriglia{"COMUNICAZIONE", "Descrizione"};
    if (l == CondizioniParticolari::Automatici)
      c << ColonnaGriglia{"DOVE", "Nr. riga", true} << ColonnaGriglia{"QTA", "Q.tà", true};
    c << ColonnaGriglia{"PREZZO", "Prezzo blocc.", true} << ColonnaGriglia{"SCONTO", "Sconto % ", true}
      << ColonnaGriglia{"COSTO", "Costo blocc.", true};
  }
  c << ColonnaGriglia{"DAL", "Dal", true} << ColonnaGriglia{"AL", "Al", true};
  return c;
}

}  // namespace

TFrameCondizioniParticolariCliente_RK::TFrameCondizioniParticolariCliente_RK(TDM_RK& dm, QWidget* parent)
    : QWidget(parent), dm_(dm) {
  setObjectName(QStringLiteral("FrameCondizioni"));
}

TFrameCondizioniParticolariCliente_RK::~TFrameCondizioniParticolariCliente_RK() = default;

void TFrameCondizioniParticolariCliente_RK::InitFrame(qint64 cliente, qint64 cantiere) {
  // The object is made once and initialised again on later calls, since the models built on it
  // keep a reference to it.
  if (!propria_) propria_ = std::make_unique<CondizioniParticolari>(dm_);
  propria_->InitFrame(cliente, cantiere);
  c_ = propria_.get();
  Costruisci();
}

// The caller keeps ownership, and the conditions must outlive the frame's use of them, as both c_
// and the models refer to them.
void TFrameCondizioniParticolariCliente_RK::InitFrame(CondizioniParticolari& condizioni) {
  c_ = &condizioni;
  Costruisci();
}

// Before InitFrame there is nothing to save, so this gives false and leaves the error text
// untouched.
bool TFrameCondizioniParticolariCliente_RK::Salva(QString* errore) { return c_ && c_->Salva(errore); }

void TFrameCondizioniParticolariCliente_RK::Costruisci() {
  // The first grid doubles as the mark that everything is built, so a second InitFrame adds no
  // second set of panels.
  if (griglie_[0]) return;
  auto* lay = new QVBoxLayout(this);
  for (int k = 0; k < 3; ++k) {
    // The loop index is the enum value, the caption index and the array index at once, so the
    // three orders must agree.
    const auto l = static_cast<CondizioniParticolari::Lista>(k);
    auto* box = new QGroupBox(CondizioniParticolari::Caption().at(k), this);
    auto* bl = new QVBoxLayout(box);
    modelli_[k] = new ModelloCondizioni(*c_, l, Colonne(l), this);
    QTableView* g = NuovaGriglia(modelli_[k], box);
    g->setObjectName(QStringLiteral("GView%1").arg(k + 1));
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    griglie_[k] = g;
    bl->addWidget(g);
    lay->addWidget(box, 1);
    menu_[k] = new QMenu(this);
    connect(g, &QWidget::customContextMenuRequested, this, [this, g, l](const QPoint& p) {
      // An unset editabile function counts as editable; when set, it can block both the menu and
      // the tick box.
      if (c_->editabile && !c_->editabile()) return;
      Menu(l)->popup(g->viewport()->mapToGlobal(p));
    });
    // A click on the selection box toggles the row.
    connect(g, &QTableView::clicked, this, [this, l](const QModelIndex& i) {
      if (i.column() != 0 || (c_->editabile && !c_->editabile())) return;
      c_->Spunta(l, c_->Tabella(l).ValoreRiga(i.row(), c_->Tabella(l).FindField(QStringLiteral("IDGLOBALE"))).toLongLong());
    });
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, l](const QModelIndex& i) {
              MemTable& t = c_->Tabella(l);
              // An edit or insert in progress must not be left by a mere change of selection, so
              // the cursor follows the grid just while browsing.
              if (i.isValid() && t.State() == StatoDataSet::Consultazione) t.MoveTo(i.row());
            });
    if (l != CondizioniParticolari::Testi)
      AccettaTesto(g, [] { return true; }, [this, l](const QString& testo) { return c_->Rilascia(l, testo); });
  }
}

// Needs InitFrame to have run. The menu is refilled at each call, so its entries reflect the state
// of the moment; clearing it also deletes the old actions and their connections.
QMenu* TFrameCondizioniParticolariCliente_RK::Menu(CondizioniParticolari::Lista l) {
  QMenu* m = menu_[l];
  m->clear();
  for (const QString& comando : CondizioniParticolari::Comandi(l)) {
    QAction* a = m->addAction(comando);
    a->setEnabled(c_->Abilitato(l, comando));
    connect(a, &QAction::triggered, this, [this, l, comando] {
      const bool nuova = comando == QLatin1String(kNuovaVoce);
      // A refused command stops here, and so does any command other than the new entry, which
      // alone needs the steps below.
      if (!c_->Comando(l, comando) || !nuova) return;
      // The new text shows at once with its defaults, its text box open for typing.
      c_->Posta(l);
      QTableView* g = griglie_[l];
      // The new row is expected last: with 4 rows after the post, the cell opened is row 3, column
      // 3.
      const QModelIndex testo = modelli_[l]->index(modelli_[l]->rowCount() - 1, 3);
      g->setCurrentIndex(testo);
      g->edit(testo);
    });
  }
  return m;
}

}  // namespace orv
