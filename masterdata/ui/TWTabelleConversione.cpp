/*
 * Builds the window that edits a table of code conversions between price lists and passes each
 * user action to the TabelleConversione object it owns. The grid's model reads that object's
 * in-memory table, so the popup commands, the cell edits and the buttons work on the same records.
 * Apart from clicks in the grid, each action that can alter the table ends in Aggiorna(), which
 * shows or hides the save and cancel buttons. The constructor wires the signals before it opens
 * the data, so the first values put in the combos already reach the object.
 */
#include "masterdata/ui/TWTabelleConversione.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/ApriFinestre.h"
#include "core/ui/Icone1616.h"
#include "core/ui/TDMSkin.h"
#include "masterdata/prices/Inventario.h"
#include "masterdata/ui/ColonneDataSet.h"
#include "platform/Interazione.h"

namespace orv {

namespace {

// These texts are both the menu captions and the keys Comando() compares, so a rewording stays
// consistent only through the constants. Keep them plain ASCII: the menu decodes them as UTF-8 and
// Comando() compares them as Latin-1, so an accented letter would never match.
const char kInserisci[] = "Inserimento manuale";
const char kTutto[] = "Seleziona tutto";
const char kNiente[] = "Deseleziona tutto";
const char kInverti[] = "Inverti selezione";
const char kCancella[] = "Cancella/Recupera riga corrente";
const char kCarica[] = "Carica sigle per il listino di origine";
const char kTutte[] = "su tutte le sigle";
const char kCorrente[] = "solo su sigla corrente";

// Deleted rows in yellow on red; the two state columns show their state as an icon (new 57,
// changed 22, associated 154), its word as the tooltip.
class ModelloConversioni : public ColonneDataSet {
 public:
  using ColonneDataSet::ColonneDataSet;
  QVariant data(const QModelIndex& i, int role) const override {
    if (!i.isValid()) return {};
    // Read for whichever column is asked, since a deleted row is coloured across its whole width.
    const QString stato = valore(i.row(), QStringLiteral("_STATO_1")).toString();
    if ((role == Qt::BackgroundRole || role == Qt::ForegroundRole) && stato == QLatin1String("ELIMINATO"))
      return role == Qt::BackgroundRole ? QColor(Qt::red) : QColor(Qt::yellow);
    if (i.column() == 1 || i.column() == 2) {
      const QString s = i.column() == 1 ? stato : valore(i.row(), QStringLiteral("_STATO_2")).toString();
      const int icona = s == QLatin1String("NUOVO")        ? 57
                        : s == QLatin1String("MODIFICATO") ? 22
                        : s == QLatin1String("ASSOCIATA")  ? 154
                                                           : -1;
      if (role == Qt::DecorationRole) return icona < 0 ? QVariant() : QVariant(Icona1616(icona));
      if (role == Qt::ToolTipRole) return s;
      // Empty text leaves the icon alone in the cell; without this the base class would be asked
      // for the text.
      if (role == Qt::DisplayRole) return QVariant();
    }
    return ColonneDataSet::data(i, role);
  }
};

QToolButton* Pulsante(const QString& testo, const char* nome, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(testo);
  b->setObjectName(QLatin1String(nome));
  return b;
}

}  // namespace

TWTabelleConversione::TWTabelleConversione(TDM_RK& dm, QWidget* parent)
    : QWidget(parent, Qt::Window), dm_(dm), tabelle_(dm) {
  setWindowTitle(QString::fromLatin1(Caption));
  resize(900, 600);
  auto* filtro = new QGroupBox(QStringLiteral("FILTRA PER LISTINO DI ORIGINE/DESTINAZIONE"), this);
  auto* lf = new QHBoxLayout(filtro);
  cb1_ = new QComboBox(filtro);
  cb1_->setObjectName(QStringLiteral("CB1"));
  cb2_ = new QComboBox(filtro);
  cb2_->setObjectName(QStringLiteral("CB2"));
  for (QComboBox* c : {cb1_, cb2_}) c->setEditable(true);
  query_ = Pulsante(QStringLiteral("Query"), "BQuery", filtro);
  lf->addWidget(new QLabel(QStringLiteral("LISTINO DI PARTENZA:"), filtro));
  lf->addWidget(cb1_, 1);
  lf->addWidget(new QLabel(QStringLiteral("LISTINO DI DESTINAZIONE:"), filtro));
  lf->addWidget(cb2_, 1);
  lf->addWidget(query_);

  // The order matters: the model takes columns 1 and 2 as the states, a click on column 0 flips
  // the tick, and Comando() puts the cursor on column 4, DASIGLA. A column inserted before these
  // shifts all those numbers.
  const QList<ColonnaGriglia> colonne = {{"_SELEZIONATO", " "},
                                         {"_STATO_1", " "},
                                         {"_STATO_2", " "},
                                         {"DALISTINO", "Listino origine"},
                                         {"DASIGLA", "Sigla origine", true},
                                         {"ALISTINO", "Listino destinazione"},
                                         {"ASIGLA", "Sigla destinazione", true},
                                         {"DASIGLADENOM", "Denominazione sigla", true},
                                         {"ID", "ID"},
                                         {"_ID_TEMPORANEO", "_ID_TEMPORANEO"}};
  modello_ = new ModelloConversioni(tabelle_.TMemConve(), colonne, this);
  auto* pagine = new QTabWidget(this);
  griglia_ = NuovaGriglia(modello_, pagine);
  griglia_->setObjectName(QStringLiteral("GView"));
  griglia_->setToolTip(QStringLiteral("CLICCA CON IL TASTO DESTRO PER INSERIRE/MODIFICARE/CANCELLARE"));
  griglia_->setContextMenuPolicy(Qt::CustomContextMenu);
  griglia_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
  pagine->addTab(griglia_, QStringLiteral("CONVERSIONI SIGLA->SIGLA"));

  auto* stato = new QStatusBar(this);
  esporta_ = Pulsante(QStringLiteral("Esporta XLS"), "BEsporta", stato);
  annulla_ = Pulsante(QStringLiteral("Annulla"), "BAnnulla", stato);
  salva_ = Pulsante(QStringLiteral("Salva"), "BSalva", stato);
  stato->addWidget(esporta_);
  stato->addPermanentWidget(annulla_);
  stato->addPermanentWidget(salva_);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(2, 2, 2, 2);
  l->addWidget(filtro);
  l->addWidget(pagine, 1);
  l->addWidget(stato);

  menu_ = new QMenu(this);
  // The lambda keeps only the pointer c, which stays valid because the captions are static arrays.
  // The action sends its caption to Comando(), the same way in as for a caller outside the menu.
  const auto voce = [this](QMenu* m, const char* c) {
    QAction* a = m->addAction(QString::fromUtf8(c));
    connect(a, &QAction::triggered, this, [this, c] { Comando(QString::fromUtf8(c)); });
  };
  for (const char* c : {kInserisci, kTutto, kNiente, kInverti, kCancella, kCarica}) voce(menu_, c);
  QMenu* abbina = menu_->addMenu(QStringLiteral("Tenta abbinamento con listino di destinazione"));
  voce(abbina, kTutte);
  voce(abbina, kCorrente);
  // The grid reports the position in the coordinates of its viewport, so it is mapped from there
  // and not from the grid, whose headers would shift the menu.
  connect(griglia_, &QTableView::customContextMenuRequested, this,
          [this](const QPoint& p) { menu_->popup(griglia_->viewport()->mapToGlobal(p)); });

  MemTable& t = tabelle_.TMemConve();
  // The combos are editable, so this runs for typed text as well as for a chosen entry.
  connect(cb1_, &QComboBox::currentTextChanged, this, [this](const QString& s) { tabelle_.CB1 = s; });
  connect(cb2_, &QComboBox::currentTextChanged, this, [this](const QString& s) { tabelle_.CB2 = s; });
  connect(query_, &QToolButton::clicked, this, [this] {
    tabelle_.Query();
    Aggiorna();
  });
  connect(salva_, &QToolButton::clicked, this, [this] {
    tabelle_.Salva();
    Aggiorna();
  });
  connect(annulla_, &QToolButton::clicked, this, [this] {
    tabelle_.Annulla();
    Aggiorna();
  });
  connect(esporta_, &QToolButton::clicked, this, [this] {
    const QString f = QFileDialog::getSaveFileName(
        this, QString(),
        QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).filePath(QStringLiteral("Conversioni.xlsx")),
        QStringLiteral("Cartella MS Excel (*.xlsx)"));
    QString errore;
    // An empty name means the dialog was cancelled: nothing is written and no message appears.
    if (!f.isEmpty() && !DataSetToXLS(tabelle_.TMemConve(), f, true, nullptr, &errore))
      dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  });
  // Typed cells are posted at once; a click on the tick column flips it.
  connect(modello_, &QAbstractItemModel::dataChanged, this, [this, &t] {
    // Posting only in these two states leaves alone a change notified while no record is being
    // edited.
    if (t.State() == StatoDataSet::Modifica || t.State() == StatoDataSet::Inserimento) t.Post();
    Aggiorna();
  });
  connect(griglia_, &QTableView::clicked, this, [this, &t](const QModelIndex& i) {
    // Spunta() takes no row, so the table must first stand on the clicked one.
    t.MoveTo(i.row());
    if (i.column() == 0) tabelle_.Spunta();
  });

  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  if (tabelle_.Apri()) {
    for (QComboBox* c : {cb1_, cb2_}) {
      c->addItems(tabelle_.listini);
      // Set after addItems(), which makes the first entry of an empty combo current. As the combo
      // is editable, the text need not be in the list.
      c->setCurrentText(QStringLiteral("*"));
    }
  }
  Aggiorna();
}

// Both buttons follow the one flag Modificato, so call this after whatever may change it.
void TWTabelleConversione::Aggiorna() {
  salva_->setVisible(tabelle_.Modificato);
  annulla_->setVisible(tabelle_.Modificato);
}

bool TWTabelleConversione::Comando(const QString& c) {
  MemTable& t = tabelle_.TMemConve();
  const QModelIndex i = griglia_->currentIndex();
  // The table follows the grid's cursor only while browsing, so that a record being edited or
  // inserted is not left midway.
  if (i.isValid() && t.Active() && t.State() == StatoDataSet::Consultazione) t.MoveTo(i.row());
  bool ok = false;
  if (c == QLatin1String(kInserisci)) {
    ok = tabelle_.Inserisci({{QStringLiteral("DALISTINO"), tabelle_.DalListino}});
    // Record numbers serve directly as model rows, as in MoveTo(i.row()).
    if (ok) griglia_->setCurrentIndex(modello_->index(t.RecNo(), 4));
  } else if (c == QLatin1String(kTutto)) {
    tabelle_.Seleziona(201);
    ok = true;
  } else if (c == QLatin1String(kNiente)) {
    tabelle_.Seleziona(202);
    ok = true;
  } else if (c == QLatin1String(kInverti)) {
    tabelle_.Seleziona(203);
    ok = true;
  } else if (c == QLatin1String(kCancella)) {
    ok = tabelle_.CancellaRecupera();
  } else if (c == QLatin1String(kCarica)) {
    // A count of zero gives false, so the result tells whether anything was done, not whether an
    // error occurred.
    ok = tabelle_.CaricaSigle() > 0;
  } else if (c == QLatin1String(kTutte)) {
    ok = tabelle_.TentaAbbinamento() > 0;
  } else if (c == QLatin1String(kCorrente)) {
    // The checks run left to right, so DASIGLA is read only from an open table with at least one
    // record.
    ok = t.Active() && t.RecordCount() > 0 && tabelle_.TentaAbbinamento(t.Value("DASIGLA").toString()) > 0;
  }
  // Reached also for an unknown caption, which changes nothing and returns false.
  Aggiorna();
  return ok;
}

void TWTabelleConversione::closeEvent(QCloseEvent* e) {
  // A refusal keeps the window open, and also keeps it from being deleted when WA_DeleteOnClose is
  // set.
  if (!tabelle_.PuoChiudere()) {
    e->ignore();
    return;
  }
  e->accept();
}

void RegistraTabelleConversione(TDM_RK& dm) {
  VoceFinestra v;
  // The lambda holds dm by reference, so dm must outlive the registration. The window is made
  // without a parent and frees itself on closing.
  v.crea = [&dm](int, const QVariant&) -> QWidget* {
    auto* w = new TWTabelleConversione(dm);
    w->setAttribute(Qt::WA_DeleteOnClose);
    return w;
  };
  v.nome = [](int, const QVariant&) { return QStringLiteral("WTabelleConversioni"); };
  v.classe = &TWTabelleConversione::staticMetaObject;
  ApriFinestre::di(dm).registra(190, v);
}

}  // namespace orv
