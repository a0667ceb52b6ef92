/*
 * Edits discount rows in a grid and shows the same rows as a pivot on a second page. Both pages
 * read the table of sconti_; the pivot is a derived view that has to be rebuilt, which happens
 * when its page opens, on a refresh while it is showing, and before printing. A changed cell is
 * posted at once, and moving to another row posts any edit still open. Buttons and menu entries
 * pass the work to sconti_ and then call Aggiorna, which sets the buttons and edit triggers from
 * its locked and modified states.
 */
#include "masterdata/ui/TFrameSconti.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/Icone1616.h"
#include "core/ui/TDMSkin.h"
#include "masterdata/ui/ColonneDataSet.h"

namespace orv {

namespace {

const char kInserisci[] = "Inserisci nuovo record";
const char kModifica[] = "Modifica record";
const char kElimina[] = "Elimina record selezionati";
const char kAggiorna[] = "Aggiorna visualizzazione";
const char kConCat[] = "Seleziona tutti i record con CAT. CLI=";
const char kConFam[] = "Seleziona tutti i record con FAM. SC. ART.=";
const char kTutto[] = "Seleziona tutto";
const char kNiente[] = "Deseleziona tutto";
const char kInverti[] = "Inverti selezione";
const char kImposta[] = "Imposta sconto sui record selezionati";

// Rows marked for deletion are yellow with red text.
class ModelloSconti : public ColonneDataSet {
 public:
  using ColonneDataSet::ColonneDataSet;
  // Colour roles are answered here for every valid cell: a row whose CANCELLATO is not "S" gets an
  // empty value, meaning the view's default colours. Other roles go to the base class.
  QVariant data(const QModelIndex& i, int role) const override {
    if (i.isValid() && (role == Qt::BackgroundRole || role == Qt::ForegroundRole)) {
      if (valore(i.row(), QStringLiteral("CANCELLATO")).toString() != QLatin1String("S")) return {};
      return role == Qt::BackgroundRole ? QColor(Qt::yellow) : QColor(Qt::red);
    }
    return ColonneDataSet::data(i, role);
  }
};

// The category, family and document-kind cells edit through a drop-down.
class ScelteDelegate : public QStyledItemDelegate {
 public:
  ScelteDelegate(std::function<QStringList(int colonna)> scelte, QObject* parent)
      : QStyledItemDelegate(parent), scelte_(std::move(scelte)) {}
  // The list of choices decides the editor: a column without choices, such as the three discounts,
  // gets a plain text box. Column 3 has a closed list, while the other drop-downs also accept
  // typed text.
  QWidget* createEditor(QWidget* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    Q_UNUSED(o);
    const QStringList s = scelte_(i.column());
    if (s.isEmpty()) return new QLineEdit(p);
    auto* c = new QComboBox(p);
    c->setEditable(i.column() != 3);
    c->addItems(s);
    return c;
  }
  void setEditorData(QWidget* e, const QModelIndex& i) const override {
    if (auto* c = qobject_cast<QComboBox*>(e)) {
      const QString v = i.data(Qt::EditRole).toString();
      // Entries of column 3 are a code followed by its description, so the stored code is looked
      // up as the beginning of an entry. The other columns need the whole text to match.
      const int k = i.column() == 3 ? c->findText(v, Qt::MatchStartsWith) : c->findText(v);
      if (k >= 0) c->setCurrentIndex(k);
      else c->setEditText(v);
      return;
    }
    if (auto* l = qobject_cast<QLineEdit*>(e)) l->setText(i.data(Qt::DisplayRole).toString());
  }
  void setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& i) const override {
    if (auto* c = qobject_cast<QComboBox*>(e)) {
      const QString t = c->currentText();
      // For column 3 only the part before the first space is stored: the entry "X Y Z" gives "X".
      // The codes in the lookup table must therefore contain no spaces.
      m->setData(i, i.column() == 3 ? t.section(QLatin1Char(' '), 0, 0) : t, Qt::EditRole);
      return;
    }
    // The discounts as typed in the Italian format ("12,5").
    if (auto* l = qobject_cast<QLineEdit*>(e)) {
      // Text that does not convert gives an invalid value and is not written, so the cell keeps
      // its earlier discount.
      const QVariant v = DataSet::DaTestoDigitato(l->text(), TipoDato::Decimale);
      if (v.isValid()) m->setData(i, v, Qt::EditRole);
    }
  }

 private:
  std::function<QStringList(int)> scelte_;
};

QToolButton* Pulsante(const QString& testo, const char* nome, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(testo);
  b->setToolTip(testo);
  b->setObjectName(QLatin1String(nome));
  b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  return b;
}

}  // namespace

TFrameSconti::TFrameSconti(TDM_RK& dm, QWidget* parent) : QWidget(parent), dm_(dm), sconti_(dm) {
  MemTable& t = sconti_.TMemSconti();
  QList<ColonnaGriglia> colonne = {
      {"SELEZIONATO", " "},
      {"CATMERC_CLI", "Cat. merc. clienti", true},
      {"FAMSCO_ART", "Fam. sc. articoli", true},
      {"TIPODOC_FLAG", "Documenti", true},
      {"SC1", "Sconto % 1", true},
      {"SC2", "Sconto % 2", true},
      {"SC3", "Sconto % 3", true}};
  // Column 3 takes its shown text from _LOOK_TIPODOC, while the column itself is bound to
  // TIPODOC_FLAG.
  colonne[3].valore = [&t](int riga) { return t.ValoreRiga(riga, t.FindField("_LOOK_TIPODOC")); };
  modello_ = new ModelloSconti(t, colonne, this);

  pagine_ = new QTabWidget(this);
  pagine_->setObjectName(QStringLiteral("RaccoglitorePagine"));
  griglia_ = NuovaGriglia(modello_, pagine_);
  griglia_->setObjectName(QStringLiteral("GrigliaSconti"));
  griglia_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The lists are fetched each time an editor opens, so they follow the current contents of
  // sconti_. Column numbers here must match the order of colonne.
  griglia_->setItemDelegate(new ScelteDelegate(
      [this](int colonna) -> QStringList {
        if (colonna == 1) return sconti_.categorie;
        if (colonna == 2) return sconti_.famiglie;
        if (colonna != 3) return {};
        QStringList l;
        MemTable& k = sconti_.LookTipiDocFlag();
        for (int r = 0; r < k.RecordCount(); ++r)
          l << k.ValoreRiga(r, 0).toString() + QLatin1Char(' ') + k.ValoreRiga(r, 1).toString();
        return l;
      },
      griglia_));
  pagine_->addTab(griglia_, QStringLiteral("MODALITA' INSERIMENTO"));
  pivot_ = new QTableView(pagine_);
  pivot_->setObjectName(QStringLiteral("GPivot"));
  pivot_->setModel(&modelloPivot_);
  pivot_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pivot_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  pivot_->setContextMenuPolicy(Qt::CustomContextMenu);
  pagine_->addTab(pivot_, QStringLiteral("MODALITA' VISUALIZZAZIONE PIVOT"));

  auto* barra = new QWidget(this);
  auto* lb = new QHBoxLayout(barra);
  lb->setContentsMargins(2, 2, 2, 2);
  blocca_ = Pulsante(QStringLiteral("Blocca/Sblocca scheda"), "BloccaSblocca", barra);
  annulla_ = Pulsante(QStringLiteral("Annulla"), "BAnnulla", barra);
  salva_ = Pulsante(QStringLiteral("Salva"), "BSalva", barra);
  lb->addWidget(blocca_);
  lb->addStretch();
  lb->addWidget(annulla_);
  lb->addWidget(salva_);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(pagine_);
  l->addWidget(barra);

  menuPivot_ = new QMenu(this);
  connect(menuPivot_->addAction(QString::fromLatin1(kAggiorna)), &QAction::triggered, this,
          [this] { Comando(QString::fromLatin1(kAggiorna)); });
  connect(menuPivot_->addAction(QStringLiteral("Stampa")), &QAction::triggered, this,
          [this] { Comando(QStringLiteral("Stampa")); });
  connect(pivot_, &QTableView::customContextMenuRequested, this,
          [this](const QPoint& p) { menuPivot_->popup(pivot_->viewport()->mapToGlobal(p)); });
  // PopSconti returns null while the sheet is locked, and then no menu opens.
  connect(griglia_, &QTableView::customContextMenuRequested, this, [this](const QPoint& p) {
    if (QMenu* m = PopSconti()) m->popup(griglia_->viewport()->mapToGlobal(p));
  });

  connect(blocca_, &QToolButton::clicked, this, [this] {
    sconti_.BloccaSblocca();
    Aggiorna();
  });
  connect(salva_, &QToolButton::clicked, this, [this] {
    sconti_.BSalvaClick();
    Aggiorna();
  });
  connect(annulla_, &QToolButton::clicked, this, [this] {
    sconti_.BAnnullaClick();
    Aggiorna();
  });
  // The current row follows the grid; moving to another row posts the one being edited.
  connect(griglia_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this, &t](const QModelIndex& i, const QModelIndex& prima) {
            // Moving between cells of the same row must not post, or an edit would be closed
            // halfway through the row.
            if (!i.isValid() || i.row() == prima.row()) return;
            if (t.State() == StatoDataSet::Modifica || t.State() == StatoDataSet::Inserimento) t.Post();
            t.MoveTo(i.row());
            Aggiorna();
          });
  connect(griglia_, &QTableView::clicked, this, [this](const QModelIndex& i) {
    // A click on the row that is already current raises no row change, so the cursor is set here
    // too before CambiaSelezione uses it.
    sconti_.TMemSconti().MoveTo(i.row());
    if (i.column() == 0) sconti_.CambiaSelezione();
  });
  connect(modello_, &QAbstractItemModel::dataChanged, this, [this] {
    MemTable& m = sconti_.TMemSconti();
    if (m.State() == StatoDataSet::Modifica || m.State() == StatoDataSet::Inserimento) {
      // The position is taken before Post and restored after it, so the cursor stays on the edited
      // row whatever Post does to it.
      const int r = m.RecNo();
      m.Post();
      if (r >= 0) m.MoveTo(r);
    }
    Aggiorna();
  });
  // No other page while a row is being edited.
  connect(pagine_, &QTabWidget::currentChanged, this, [this](int pagina) {
    MemTable& m = sconti_.TMemSconti();
    if (pagina != 0 &&
        (m.State() == StatoDataSet::Modifica || m.State() == StatoDataSet::Inserimento)) {
      // Going back to page 0 raises this signal again, but with pagina 0 both tests fail and it
      // stops there.
      pagine_->setCurrentIndex(0);
      return;
    }
    if (pagina == 1) modelloPivot_.Aggiorna(m);
  });
}

void TFrameSconti::InitFrame(const QString& catmerc, const QString& famsco) {
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  sconti_.InitFrame(catmerc, famsco);
  // Needed here because Aggiorna rebuilds the pivot only when its page is the one showing.
  modelloPivot_.Aggiorna(sconti_.TMemSconti());
  Aggiorna();
}

void TFrameSconti::Aggiorna() {
  const bool sbloccato = sconti_.Sbloccato();
  // Save and cancel take the place of the lock button while there are changes, so the user must
  // settle them before locking or unlocking. The lock button's text names what the next click will
  // do, not the present state.
  salva_->setVisible(sconti_.Modificato);
  annulla_->setVisible(sconti_.Modificato);
  blocca_->setVisible(!sconti_.Modificato);
  blocca_->setText(sbloccato ? QStringLiteral("Blocca scheda") : QStringLiteral("Sblocca scheda"));
  blocca_->setIcon(Icona1616(sbloccato ? 52 : 51));
  griglia_->setEditTriggers(sbloccato ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
  if (pagine_->currentIndex() == 1) modelloPivot_.Aggiorna(sconti_.TMemSconti());
}

// Builds the grid's menu anew at each call, because its captions and enabled entries depend on the
// current row and the selection. The returned menu belongs to the frame and is deleted by the next
// call, so callers must not keep it.
QMenu* TFrameSconti::PopSconti() {
  if (!sconti_.Sbloccato()) return nullptr;
  MemTable& t = sconti_.TMemSconti();
  const QModelIndex i = griglia_->currentIndex();
  if (i.isValid()) t.MoveTo(i.row());
  delete menu_;
  menu_ = new QMenu(this);
  const bool selezionati = sconti_.Selezionati() > 0;
  const auto voce = [this](QMenu* m, const QString& c, bool attiva = true) {
    QAction* a = m->addAction(c);
    a->setEnabled(attiva);
    connect(a, &QAction::triggered, this, [this, c] { Comando(c); });
  };
  voce(menu_, QString::fromLatin1(kInserisci), t.Active());
  // A missing or zero IDGLOBALE converts to 0 and disables the entry.
  voce(menu_, QString::fromLatin1(kModifica), t.Value("IDGLOBALE").toInt() > 0);
  voce(menu_, QString::fromLatin1(kElimina), selezionati);
  voce(menu_, QString::fromLatin1(kAggiorna));
  menu_->addSeparator();
  // The value in quotes is for the user to read; Comando recognises the entry by its fixed
  // beginning and takes the value from the row.
  voce(menu_, QString::fromLatin1(kConCat) + '"' + t.Value("CATMERC_CLI").toString() + '"');
  voce(menu_, QString::fromLatin1(kConFam) + '"' + t.Value("FAMSCO_ART").toString() + '"');
  voce(menu_, QString::fromLatin1(kTutto));
  voce(menu_, QString::fromLatin1(kNiente));
  voce(menu_, QString::fromLatin1(kInverti));
  QMenu* sub = menu_->addMenu(QString::fromLatin1(kImposta));
  sub->setEnabled(selezionati);
  // These captions are "sconto 1" to "sconto 3", and Comando reads the number back from the text.
  for (int n = 1; n <= 3; ++n) voce(sub, QStringLiteral("sconto %1").arg(n));
  return menu_;
}

// Runs the command with that caption on the table's current row, then refreshes the buttons
// whatever the outcome. Calls from outside the menu must therefore place the cursor first, as
// PopSconti does.
void TFrameSconti::Comando(const QString& c) {
  MemTable& t = sconti_.TMemSconti();
  if (c == QLatin1String(kInserisci)) {
    // Posted at once with its defaults, so the grid shows it for the user to fill in.
    if (sconti_.Inserisci() && sconti_.ImpostaCampi({}))
      griglia_->setCurrentIndex(modello_->index(t.RecNo(), 1));
  } else if (c == QLatin1String(kModifica)) {
    sconti_.Modifica();
  } else if (c == QLatin1String(kElimina)) {
    sconti_.EliminaSelezionati();
  } else if (c == QLatin1String(kAggiorna)) {
    sconti_.Ricarica();
  } else if (c.startsWith(QLatin1String(kConCat))) {
    sconti_.SelezionaRigaXCampo(QStringLiteral("CATMERC_CLI"), t.Value("CATMERC_CLI"));
  } else if (c.startsWith(QLatin1String(kConFam))) {
    sconti_.SelezionaRigaXCampo(QStringLiteral("FAMSCO_ART"), t.Value("FAMSCO_ART"));
  } else if (c == QLatin1String(kTutto)) {
    sconti_.Seleziona(201);
  } else if (c == QLatin1String(kNiente)) {
    sconti_.Seleziona(202);
  } else if (c == QLatin1String(kInverti)) {
    sconti_.Seleziona(203);
  } else if (c.startsWith(QLatin1String("sconto "))) {
    // "sconto " is 7 characters long, so "sconto 2" leaves "2" and the call receives 2.
    sconti_.ImpostaSconto(c.mid(7).toInt());
  } else if (c == QLatin1String("Stampa")) {
    // The pivot may be out of date while the grid page is showing, so it is rebuilt before it is
    // printed.
    modelloPivot_.Aggiorna(t);
    dm_.StampaComponenti(modelloPivot_, QStringLiteral("TabSconti"),
                         QStringLiteral("Sconti per cat. merc./fam.sconto"), 5);
  }
  Aggiorna();
}

// Does the same as the save button but also hands back the result, so a caller can tell whether
// the save succeeded.
bool TFrameSconti::SalvaModifiche() {
  const bool ok = sconti_.BSalvaClick();
  Aggiorna();
  return ok;
}

void TFrameSconti::AnnullaModifiche() {
  sconti_.BAnnullaClick();
  Aggiorna();
}

void RegistraFrameSconti(TDM_RK& dm) {
  // One maker serves three kinds. Kind 160 ignores its parameters and passes two empty strings;
  // 161 and 162 expect a list with the client category first and the discount family second. A
  // missing element, or a parameter that is not a list, becomes an empty string.
  const CreaFrame crea = [&dm](TWRicarichi_RK& host, int quale, const QVariant& p) -> QWidget* {
    auto* f = new TFrameSconti(dm, &host);
    const QVariantList l = p.toList();
    if (quale == 160)
      f->InitFrame(QString(), QString());
    else
      f->InitFrame(l.value(0).toString(), l.value(1).toString());
    return f;
  };
  // Each registration holds its own copy of crea, but all of them refer to the same dm, which must
  // outlive them.
  for (int quale : {160, 161, 162}) RegistroFrame::di(dm).registra(quale, crea);
}

}  // namespace orv
