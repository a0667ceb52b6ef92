/*
 * Shows jobs as a tree under filter boxes and runs the commands that act on the selected row. Data
 * moves in two stages: BQueryClick loads rows into caricate_ by subject, parent, states, period
 * and year, then MostraRighe narrows them into righe_ with the full filter and rebuilds the model
 * from that. Corrente maps the selected node back to a row through the job id kept in column 0,
 * and the details, context menu, drag text and job commands start from it. InitFrameAlberoCantieri
 * must run after construction, because it fills the boxes, rights, states, tasks and labour items
 * these steps read.
 */
#include "jobs/ui/TFrameAlberoCantieri_RK.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/TDMSkin.h"
#include "core/util/DatePeriodi.h"
#include "jobs/CopiaCommesse.h"
#include "jobs/DocumentiSuCommessa.h"
#include "jobs/QueryDati.h"
#include "jobs/ServiziCommesse.h"
#include "jobs/ui/TWCantiere_RK.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// Headers, paired by index with kCampi below. Other code relies on fixed positions: 0 holds the
// id, 1 the customer, 3 is right-aligned, 7 is the state and 8 to 13 are the counters. Inserting a
// column means changing both lists and those numbers.
const QStringList kColonne = {"ID",          "Committente", "Codice", "Cod. 2",
                              "Descr. breve", "Data apertura", "Previsione", "Stato",
                              "FATT.",       "BOLL.",       "LAV.",   "ACQ.",
                              "PREV.",       "ALTRO"};
const QStringList kCampi = {"ID",          "RAGSOC1", "CODICESTR", "CODICE2",
                            "DESCRIZIONE", "DATAAPE", "DATAPREV",  "STATO",
                            "FATTURAZIONE", "BOLLETTAZIONE", "LAVORO", "ACQUISTO",
                            "PREVENTIVAZIONE", "ALTRO"};

// Cell text of a field. A QDate is written as day/month/year, so 5 March 2024 gives "05/03/2024",
// and an invalid date gives an empty string; other types use QVariant's own conversion.
QString Testo(const QVariant& v) {
  if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString("dd/MM/yyyy");
  return v.toString();
}

// Empties the box it watches on a double click (on the box or on its text).
class SvuotaConDoppioClic : public QObject {
 public:
  // An editable box receives its clicks in the inner line edit, so both objects are watched. The
  // line edit exists only once setEditable(true) has run, so this filter must be attached after
  // that.
  explicit SvuotaConDoppioClic(QComboBox* box) : QObject(box), box_(box) {
    box->installEventFilter(this);
    if (box->lineEdit()) box->lineEdit()->installEventFilter(this);
  }
  // An editable box loses its text; a fixed list goes to index -1, which also makes currentText()
  // empty.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonDblClick) return QObject::eventFilter(o, e);
    if (box_->isEditable())
      box_->setEditText(QString());
    else
      box_->setCurrentIndex(-1);
    // Consuming the event keeps the line edit from also treating the double click as a word
    // selection.
    return true;
  }

 private:
  QComboBox* box_;
};

}  // namespace

// Builds the widgets and connections but reads no states, tasks or jobs; those wait for
// InitFrameAlberoCantieri. The state row and the task panel are left empty here, with just a
// layout for CaricaStati and ImpostaTask to fill.
TFrameAlberoCantieri_RK::TFrameAlberoCantieri_RK(TDM_RK& dm, QWidget* parent)
    : QWidget(parent), dm_(dm), dati_(dm.Connessione) {
  setObjectName(QStringLiteral("FrameCommesseSottocommesse"));
  auto* lay = new QVBoxLayout(this);
  auto* filtri = new QGroupBox(QStringLiteral("FILTRI SU COMMESSE"), this);
  auto* g = new QGridLayout(filtri);
  g->addWidget(new QLabel(QStringLiteral("CODICE (%LIKE%):"), filtri), 0, 0);
  cerca_ = new QLineEdit(filtri);
  cerca_->setObjectName(QStringLiteral("ECerca"));
  g->addWidget(cerca_, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("CONTA DOC. NEL PER.:"), filtri), 0, 2);
  periodo_ = new QComboBox(filtri);
  anno_ = new QComboBox(filtri);
  anno_->setEditable(true);
  g->addWidget(periodo_, 0, 3);
  g->addWidget(anno_, 0, 4);
  auto* cambio = new QLabel(QStringLiteral("ULTIMO CAMBIO STATO:"), filtri);
  // eventFilter recognises this label by its object name, so the two strings must stay equal for
  // the export by double click to work.
  cambio->setObjectName(QStringLiteral("cxLabel12"));
  g->addWidget(cambio, 0, 5);
  periodoCambio_ = new QComboBox(filtri);
  annoCambio_ = new QComboBox(filtri);
  annoCambio_->setEditable(true);
  g->addWidget(periodoCambio_, 0, 6);
  g->addWidget(annoCambio_, 0, 7);
  auto* query = new QPushButton(QStringLiteral("Cerca"), filtri);
  query->setObjectName(QStringLiteral("BQuery"));
  g->addWidget(query, 0, 8);
  statiRiga_ = new QWidget(filtri);
  new QHBoxLayout(statiRiga_);
  statiRiga_->layout()->setContentsMargins(0, 0, 0, 0);
  g->addWidget(statiRiga_, 1, 0, 1, 9);
  auto* documenti = new QGroupBox(QStringLiteral("VISUALIZZA SOLO SE (DOC. ASSOCIATI)"), filtri);
  auto* gd = new QGridLayout(documenti);
  // Six boxes to a row: box 7 lands in row 1, column 1. The text is used unchanged, since both
  // CasellaDocumenti and the filter identify a box by it.
  for (int i = 0; i < FiltriDocumenti().size(); ++i) {
    auto* c = new QCheckBox(FiltriDocumenti()[i], documenti);
    caselleDocumenti_ << c;
    gd->addWidget(c, i / 6, i % 6);
    connect(c, &QCheckBox::toggled, this, [this] { CBF1Click(); });
  }
  g->addWidget(documenti, 2, 0, 1, 9);
  pannelloTask_ = new QGroupBox(QStringLiteral("STATO TASKS"), filtri);
  new QHBoxLayout(pannelloTask_);
  g->addWidget(pannelloTask_, 3, 0, 1, 9);
  lay->addWidget(filtri);

  // The second argument hands the frame to the view as its drag and drop handler;
  // IniziaTrascinamento, AccettaSopra and Rilascia are the overrides it offers.
  albero_ = new AlberoCommesse(this, *this, QStringLiteral("GrigliaCantieri"));
  albero_->setAcceptDrops(true);
  albero_->setDropIndicatorShown(true);
  albero_->setSelectionMode(QAbstractItemView::SingleSelection);
  albero_->setSelectionBehavior(QAbstractItemView::SelectRows);
  modello_ = new QStandardItemModel(this);
  albero_->setModel(modello_);
  lay->addWidget(albero_, 1);
  piede_ = new QLabel(this);
  lay->addWidget(piede_);
  auto* dettagli = new QGroupBox(QStringLiteral("DETTAGLI DELLA COMMESSA SELEZIONATA"), this);
  new QVBoxLayout(dettagli);
  dettagli_ = new QLabel(dettagli);
  dettagli_->setWordWrap(true);
  dettagli_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  dettagli->layout()->addWidget(dettagli_);
  lay->addWidget(dettagli);
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("PopGriglia"));
  menuStato_ = new QMenu(this);
  menuStato_->addAction(QStringLiteral("Definisci un nuovo stato"), this,
                        [this] { Definisciunnuovostato1Click(); });
  menuStato_->addAction(QStringLiteral("Modifica"), this, [this] { Modifica1Click(); });
  menuStato_->addAction(QStringLiteral("Rimuovi"));  // no action: removing a state is open

  // The button queries the database again, while Enter in the search box and the document boxes
  // just refilter the rows already loaded.
  connect(query, &QPushButton::clicked, this, [this] { BQueryClick(); });
  connect(cerca_, &QLineEdit::returnPressed, this, [this] { CBF1Click(); });
  connect(albero_, &QTreeView::doubleClicked, this, [this] { GrigliaCantieriDblClick(); });
  // conMenu_ is tested at each request because InitFrameAlberoCantieri sets it after this
  // connection is made. The menu is rebuilt before it is shown, so its entries fit the current
  // row. The point is in viewport coordinates, hence the viewport's mapToGlobal.
  connect(albero_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (!conMenu_) return;
    PopGrigliaPopup();
    menu_->popup(albero_->viewport()->mapToGlobal(p));
  });
  // setModel creates the selection model, so this connection has to come after it; setting another
  // model later would leave it attached to the old selection model.
  connect(albero_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { AggiornaDettagli(); });
  cambio->installEventFilter(this);
}

// Can be called again on the same frame, since every list it loads is emptied first. Missing or
// non-numeric values fall back to 0 for the ids and -1 for the level. With fewer than eight
// values, or a true eighth, it ends with a query; otherwise it just redraws the rows still in
// memory.
void TFrameAlberoCantieri_RK::InitFrameAlberoCantieri(const QVariantList& p) {
  // 1-2.
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  ListaDocMenu.clear();
  tipiDocumento_.clear();
  try {
    // Codes and descriptions go into two lists with the same index: the menu shows
    // tipiDocumento_[i] and passes i on, and Nuovomandatinosu1Click takes the code from
    // ListaDocMenu[i]. Both must be filled and cleared together.
    QueryDati q(dm_.Connessione,
                "Select CODICE, DESCRIZIONE from TIPODOCEM where DACOMMESSA='S' and "
                "((CANCELLATO<>'S') or (CANCELLATO is null)) order by DESCRIZIONE");
    while (q.next()) {
      ListaDocMenu << q.value(0).toString().trimmed();
      tipiDocumento_ << q.value(1).toString().trimmed();
    }
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
  }
  // 3.
  const qint64 prima = _id_soggetto;
  bool ok = false;
  _id_soggetto = p.value(0).toString().toLongLong(&ok);
  if (!ok) _id_soggetto = 0;
  _idcommessapadre = p.value(1).toString().toLongLong(&ok);
  if (!ok) _idcommessapadre = 0;
  _livellopadre = p.value(2).toString().toInt(&ok);
  if (!ok) _livellopadre = -1;
  _commessapadre = p.value(3).toString();
  _tiposoggetto = p.value(4).toString();
  _ragione = p.value(5).toString();
  _ismodal = p.value(6).toString();
  // 4.
  CaricaPeriodi(periodo_, anno_);
  CaricaPeriodi(periodoCambio_, annoCambio_);
  // 5.
  const QString diritto = dm_.QUtente.isEmpty() ? QString()
                                                 : dm_.QUtente.value("INSEMOD_CANT").toString();
  // Only an explicit "N" withdraws the menu and the double click. An empty user dataset or an
  // empty field leaves both enabled.
  conMenu_ = diritto.trimmed() != QLatin1String("N");
  // 6.
  albero_->setColumnHidden(1, _id_soggetto != 0);
  // Without this, a call that asks for no immediate query would redraw the previous subject's jobs
  // under the new one.
  if (_id_soggetto != prima) caricate_.clear();
  // 7-8.
  CaricaStati();
  // The key must be the one used by the store and reset entries of the context menu, or a stored
  // layout would not be found here.
  dm_.SalvaRipristinaGriglia(albero_, QStringLiteral("ALBEROCOMMESSE"), 4, QString());
  ImpostaTask();
  CaricaManodopera();
  // 9.
  if (p.size() < 8 || p.value(7).toBool()) BQueryClick();
  else MostraRighe();
}

// Index layout, which callers pass on as a number: 0 the whole year, 1 a separator, 2 to 13 the
// months, 14 a separator, 15 to 18 the quarters. The separators take up indexes, so the insertion
// order matters: March is 4, not 3.
void TFrameAlberoCantieri_RK::CaricaPeriodi(QComboBox* periodo, QComboBox* anno) {
  periodo->clear();
  periodo->addItem(QStringLiteral("TUTTO L'ANNO"));
  periodo->insertSeparator(1);
  periodo->addItems(NomiMesi());
  periodo->insertSeparator(14);
  periodo->addItems(NomiTrimestri());
  CaricaComboPeriodo(periodo, anno, QStringLiteral("2"));
  for (QComboBox* box : {periodo, anno})
    if (!box->property("svuotaConDoppioClic").toBool()) {
      // The boxes are refilled on each initialisation; this mark on the box itself keeps a second
      // event filter from being added.
      box->setProperty("svuotaConDoppioClic", true);
      new SvuotaConDoppioClic(box);  // owned by the box
    }
}

// Rebuilds the state boxes from the database. Ticks are not carried over: after each reload every
// state except "C" is ticked. If reading fails, the reason is shown and the row stays empty.
void TFrameAlberoCantieri_RK::CaricaStati() {
  for (QCheckBox* c : caselleStato_) delete c;
  caselleStato_.clear();
  try {
    stati_ = dati_.Stati();
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    stati_.clear();
  }
  for (const StatoCommessa& s : stati_) {
    QString caption = s.descrizione;
    // Puts a keyboard mnemonic on the code letter when the caption contains it: code "P" in "In
    // Prova" gives "In &Prova". The search is case sensitive, and a longer code or an absent
    // letter leaves the caption as it is.
    if (s.codice.size() == 1) {
      const int i = caption.indexOf(s.codice);
      if (i >= 0) caption.insert(i, '&');
    }
    auto* c = new QCheckBox(caption, statiRiga_);
    // CasellaStato finds the box by this name, because the caption may have gained an '&'.
    c->setObjectName(QStringLiteral("CBStatoCommessa_") + s.codice);
    c->setProperty("simbolo", s.simbolo);
    c->setToolTip(s.codice + QStringLiteral("\n(TASTO DESTRO DEL MOUSE PER MENU)"));
    c->setChecked(s.codice != QLatin1String("C"));
    c->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(c, &QWidget::customContextMenuRequested, this, [this, c](const QPoint& p) {
      // All state boxes share one menu, so the clicked box's symbol is noted before it opens;
      // Modifica1Click reads it to know which state is meant.
      simboloMenu_ = c->property("simbolo").toInt();
      menuStato_->popup(c->mapToGlobal(p));
    });
    statiRiga_->layout()->addWidget(c);
    caselleStato_ << c;
  }
}

QCheckBox* TFrameAlberoCantieri_RK::CasellaStato(const QString& codice) const {
  for (QCheckBox* c : caselleStato_)
    if (c->objectName() == QStringLiteral("CBStatoCommessa_") + codice) return c;
  return nullptr;
}

QCheckBox* TFrameAlberoCantieri_RK::CasellaDocumenti(const QString& testo) const {
  for (QCheckBox* c : caselleDocumenti_)
    if (c->text() == testo) return c;
  return nullptr;
}

// Creates one filter button per task. A failed read is silent and counts as having no tasks, which
// hides the panel and leaves out the task columns.
void TFrameAlberoCantieri_RK::ImpostaTask() {
  try {
    task_ = dati_.Task();
  } catch (const ErroreDati&) {
    task_.clear();
  }
  pannelloTask_->setVisible(!task_.isEmpty());
  for (const TaskDefinito& t : task_) {
    // Buttons from an earlier call are kept, so the user's choices survive a new initialisation
    // and no duplicate appears.
    if (filtriTask_.contains(t.id)) continue;
    auto* b = new QToolButton(pannelloTask_);
    b->setObjectName(QStringLiteral("CB_NTASK_") + QString::number(t.id));
    b->setText(t.descrizione);
    b->setPopupMode(QToolButton::InstantPopup);
    auto* m = new QMenu(b);
    // The disabled first entry stores the task's name. It is the text the button returns to when
    // nothing is ticked, so it must stay first; not being checkable, it never enters the filter.
    m->addAction(t.descrizione)->setEnabled(false);
    for (const auto& [caption, codice] :
         QList<QPair<QString, QString>>{{"Completato", "OK"}, {"Non completato", "NO"},
                                        {"In errore", "ER"}, {"Non abilitato", "NR"}}) {
      QAction* a = m->addAction(caption);
      a->setCheckable(true);
      a->setData(codice);
      // The button shows the ticked codes in place of the task's name: "Completato" and "In
      // errore" together give "OK;ER". Each toggle then refilters the loaded rows.
      connect(a, &QAction::toggled, this, [this, b, m] {
        QStringList scelti;
        for (QAction* x : m->actions())
          if (x->isChecked()) scelti << x->data().toString();
        b->setText(scelti.isEmpty() ? m->actions().first()->text() : scelti.join(';'));
        CBF1Click();
      });
    }
    b->setMenu(m);
    pannelloTask_->layout()->addWidget(b);
    filtriTask_.insert(t.id, b);
  }
}

// Collects the labour items offered in the three sub-menus, keyed by the sub-menu title.
// PopGrigliaPopup looks them up with the same three titles, so both places must spell them alike.
void TFrameAlberoCantieri_RK::CaricaManodopera() {
  manodopera_.clear();
  const QList<QPair<QString, QString>> tipi = {
      {"Standard", "TEC.STD."}, {"Straordinario", "TEC.STR."}, {"Festivo", "TEC.FES."}};
  try {
    for (const auto& [menu, prefisso] : tipi) {
      QueryDati q(dm_.Connessione,
                  "Select PROGRESSIVO, CODART, DESCRIZIONE, DESCR3 from ARTICOLI where "
                  "CODCOMPOSTO like ? and GESTITO='S'",
                  {prefisso + QStringLiteral("%")});
      while (q.next()) {
        const QString codice = q.value(1).toString().trimmed();
        const QString d3 = q.value(3).toString().trimmed();
        // DESCR3 is used when it says something other than DESCRIZIONE, cut to 15 characters and
        // followed by the code: "Operaio specializzato" with code T1 gives "Operaio special (T1)".
        // Otherwise the code stands alone.
        const QString caption = !d3.isEmpty() && d3 != q.value(2).toString().trimmed()
                                    ? d3.left(15) + QStringLiteral(" (") + codice + ')'
                                    : codice;
        manodopera_[menu].append({q.value(0).toLongLong(), caption});
      }
    }
  } catch (const ErroreDati&) {
    // An error part way discards what was already read, so the menu never offers a partial list.
    manodopera_.clear();
  }
}

// Snapshot of the filter widgets. State boxes and stati_ are matched by position, which holds
// because CaricaStati builds one from the other in order. Tasks are keyed by id: "OK" and "ER"
// ticked on task 7 give task[7] = {OK, ER}, while a task with nothing ticked has no entry.
FiltroCommesse TFrameAlberoCantieri_RK::Filtro() const {
  FiltroCommesse f;
  f.soggetto = _id_soggetto;
  f.padre = _commessapadre;
  for (int i = 0; i < caselleStato_.size() && i < stati_.size(); ++i)
    if (caselleStato_[i]->isChecked()) f.stati << stati_[i].codice;
  f.periodo = periodo_->currentText();
  f.anno = anno_->currentText();
  f.cerca = cerca_->text();
  for (QCheckBox* c : caselleDocumenti_)
    if (c->isChecked()) f.documenti << c->text();
  for (auto it = filtriTask_.cbegin(); it != filtriTask_.cend(); ++it)
    for (QAction* a : it.value()->menu()->actions())
      if (a->isChecked()) f.task[it.key()] << a->data().toString();
  return f;
}

// Replaces the loaded rows and redraws. Search text, document boxes and task choices stay out of
// the selection, so the loaded set is wide enough for them to be changed later without another
// query.
bool TFrameAlberoCantieri_RK::BQueryClick() {
  FiltroCommesse f = Filtro();
  // The query selects; the filter of the loaded rows runs apart.
  FiltroCommesse selezione;
  selezione.soggetto = f.soggetto;
  selezione.padre = f.padre;
  selezione.stati = f.stati;
  selezione.periodo = f.periodo;
  selezione.anno = f.anno;
  try {
    caricate_ = dati_.Interroga(selezione);
  } catch (const ErroreDati& e) {
    // The assignment to caricate_ has not taken place when the query throws, so the tree goes on
    // showing the earlier rows.
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return false;
  }
  MostraRighe();
  return true;
}

void TFrameAlberoCantieri_RK::CBF1Click() { MostraRighe(); }

// Rebuilds the whole model from caricate_, so a refilter, a state change or a deletion all end
// here. Nodes the user had opened are closed again, apart from the path to the selected job.
void TFrameAlberoCantieri_RK::MostraRighe() {
  // Must be read first: Corrente needs both the old model and the old righe_, and each is replaced
  // below.
  const qint64 corrente = Corrente().value("ID").toLongLong();
  const FiltroCommesse f = Filtro();
  QVector<RigaCommessa> passate;
  for (const RigaCommessa& r : caricate_)
    if (DatiCommesse::Passa(r, f, task_)) passate << r;
  // The loop below attaches a child only if its parent's node already exists, so it depends on
  // parents coming before their children in this order.
  righe_ = DatiCommesse::OrdineAlbero(passate);
  modello_->clear();
  QStringList intestazioni = kColonne;
  for (const TaskDefinito& t : task_) intestazioni << t.descrizione;
  modello_->setHorizontalHeaderLabels(intestazioni);
  QHash<qint64, QStandardItem*> nodi;
  for (const RigaCommessa& r : righe_) {
    QList<QStandardItem*> celle;
    for (int i = 0; i < kCampi.size(); ++i) {
      auto* c = new QStandardItem(Testo(r.value(kCampi[i])));
      // Column 7 is the state; a job in state "C" stands out as yellow on red.
      if (i == 7 && r.value("STATO").toString() == QLatin1String("C")) {
        c->setBackground(Qt::red);
        c->setForeground(Qt::yellow);
      }
      if (i == 3 || i >= 8) c->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      celle << c;
    }
    for (const TaskDefinito& t : task_) {
      const QString n = QString::number(t.id);
      const QString stato = r.value(QStringLiteral("NTASK_") + n).toString();
      auto* c = new QStandardItem;
      c->setCheckable(false);
      // Three-way mark: OK is ticked, NO is empty, and any other value, such as ER, NR or a
      // missing field, shows as partial. The tooltip carries the task's note.
      c->setData(stato == QLatin1String("OK")   ? Qt::Checked
                 : stato == QLatin1String("NO") ? Qt::Unchecked
                                                : Qt::PartiallyChecked,
                 Qt::CheckStateRole);
      c->setToolTip(r.value(QStringLiteral("NOTANTASK_") + n).toString());
      celle << c;
    }
    const qint64 id = r.value("ID").toLongLong();
    // The id in column 0 is the only link from a node back to its row; selection, drops and
    // Corrente all depend on it.
    celle[0]->setData(id, Qt::UserRole);
    // A row with no parent, or whose parent did not pass the filter, finds no node and goes to the
    // top level. If job 12 is filtered out, its child 15 still appears, as a root.
    QStandardItem* padre = nodi.value(r.value("PARENTID").toLongLong());
    if (padre) padre->appendRow(celle);
    else modello_->appendRow(celle);
    nodi.insert(id, celle[0]);
  }
  albero_->collapseAll();
  // Returns to the job selected before the rebuild, or to the first row if it is gone.
  if (!SelezionaCommessa(corrente) && modello_->rowCount() > 0)
    albero_->setCurrentIndex(modello_->index(0, 0));
  // Called explicitly because an empty tree sets no current index, and the footer and details must
  // still be refreshed.
  AggiornaDettagli();
}

// Returns false for id 0, which stands for no job, and for a job not in the tree. The ancestors
// are expanded one by one because MostraRighe collapses everything.
bool TFrameAlberoCantieri_RK::SelezionaCommessa(qint64 id) {
  if (id == 0) return false;
  const QModelIndexList trovati = modello_->match(modello_->index(0, 0), Qt::UserRole, id, 1,
                                                  Qt::MatchExactly | Qt::MatchRecursive);
  if (trovati.isEmpty()) return false;
  for (QModelIndex p = trovati[0].parent(); p.isValid(); p = p.parent()) albero_->expand(p);
  albero_->setCurrentIndex(trovati[0]);
  return true;
}

// The selected cell may be in any column, so the id is taken from column 0 of the same row. The
// result is a copy, and an empty row when nothing is selected; callers then read its id as 0.
RigaCommessa TFrameAlberoCantieri_RK::Corrente() const {
  const QModelIndex i = albero_->currentIndex();
  if (!i.isValid()) return {};
  const qint64 id = i.siblingAtColumn(0).data(Qt::UserRole).toLongLong();
  for (const RigaCommessa& r : righe_)
    if (r.value("ID").toLongLong() == id) return r;
  return {};
}

void TFrameAlberoCantieri_RK::AggiornaDettagli() {
  // One-based position in tree order, counting rows inside closed nodes. With nothing selected it
  // stays 0, as in "0 di 12".
  int posizione = 0;
  const qint64 id = Corrente().value("ID").toLongLong();
  for (int i = 0; i < righe_.size(); ++i)
    if (righe_[i].value("ID").toLongLong() == id) posizione = i + 1;
  piede_->setText(QStringLiteral("%1 di %2").arg(posizione).arg(righe_.size()));
  const RigaCommessa r = Corrente();
  if (r.isEmpty()) {
    dettagli_->clear();
    return;
  }
  QStringList righe{
      QStringLiteral("CODICE: ") + r.value("CODICESTR").toString() + QStringLiteral("   APERTA IL: ") +
          Testo(r.value("DATAAPE")) + QStringLiteral("   ULTIMO CAMBIO: ") + Testo(r.value("DATACHIU")),
      QStringLiteral("DESCRIZIONE: ") + r.value("DESCRIZIONE").toString(),
      QStringLiteral("CAPOCANTIERE: ") + r.value("LOOKCAPOCANTIERE").toString(),
      QStringLiteral("CLIENTE FINALE: ") + r.value("RAGSOC2").toString() + ", " +
          r.value("INDIRIZZO2").toString() + " " + r.value("CITTA2").toString(),
      QStringLiteral("CODICE ESTESO: ") + r.value("CODICECOMPLETO").toString() +
          QStringLiteral("   PREVISIONE: ") + Testo(r.value("DATAPREV")),
      QStringLiteral("NOTE: ") + r.value("NOTE").toString()};
  QStringList contatori;
  // The counter fields must follow the order of the headers from column 8 on, and there is room
  // for six: counter 0 is labelled "FATT.", counter 5 "ALTRO".
  for (int i = 0; i < ColonneContatori().size(); ++i)
    contatori << kColonne[8 + i] + ' ' + r.value(ColonneContatori()[i]).toString();
  righe << contatori.join("   ");
  dettagli_->setText(righe.join('\n'));
}

// Builds the menu for the current row. Entries that need a job are hidden when it has no full
// code, so on an empty tree just the creation entry, the state-independent grid entries and the
// separators can remain.
void TFrameAlberoCantieri_RK::PopGrigliaPopup() {
  menu_->clear();
  const RigaCommessa r = Corrente();
  const QString codice = r.value("CODICECOMPLETO").toString();
  const bool conCodice = !codice.trimmed().isEmpty();
  const QString seconda = QStringLiteral("Nuova sottocommessa di: ") + codice +
                          QStringLiteral("  (liv. %1)").arg(r.value("LIVELLO").toInt() + 1);
  // In a tree opened under a parent job the first entry creates a sibling of the rows shown, using
  // the parent's level plus 1; otherwise it creates a top-level job. The tags 1 to 5 select the
  // branch in NuovaCommessa1Click.
  if (!_commessapadre.isEmpty()) {
    menu_->addAction(QStringLiteral("Nuova sottocommessa di: ") + _commessapadre +
                         QStringLiteral("  (liv. %1)").arg(_livellopadre + 1),
                     this, [this] { NuovaCommessa1Click(1); });
    menu_->addAction(seconda, this, [this] { NuovaCommessa1Click(2); })->setVisible(conCodice);
  } else {
    menu_->addAction(QStringLiteral("Nuova commessa"), this, [this] { NuovaCommessa1Click(3); });
    menu_->addAction(seconda, this, [this] { NuovaCommessa1Click(4); })->setVisible(conCodice);
  }
  menu_->addAction(QStringLiteral("Visualizza/Gestisci"), this, [this] { NuovaCommessa1Click(5); })
      ->setVisible(conCodice);
  menu_->addAction(QStringLiteral("Elimina commessa/sottocommessa"), this, [this] { Elimina1Click(); })
      ->setVisible(conCodice);
  menu_->addSeparator();
  QMenu* documento = menu_->addMenu(QStringLiteral("Nuovo documento su: ") + codice);
  for (int i = 0; i < ListaDocMenu.size(); ++i) {
    QAction* a = documento->addAction(tipiDocumento_.value(i), this,
                                      [this, i] { Nuovomandatinosu1Click(i); });
    a->setData(IconaTipoDocumento(ListaDocMenu[i]));
  }
  documento->menuAction()->setVisible(conCodice);
  QMenu* stato = menu_->addMenu(QStringLiteral("Imposta stato commessa"));
  for (const StatoCommessa& s : stati_) {
    // The symbol is copied into the lambda, since stati_ may be reloaded while the entry still
    // exists.
    QAction* a = stato->addAction(s.descrizione + QStringLiteral("  (") + s.codice + ')', this,
                                  [this, simbolo = s.simbolo] { Impostastatocommessa1Click(simbolo); });
    a->setObjectName(QStringLiteral("MenuItemStatoCommessa_") + s.codice);
  }
  stato->menuAction()->setVisible(conCodice);
  int voci = 0;
  QMenu* ore = menu_->addMenu(QStringLiteral("Resgistra ore lavoro (modalità batch) su: ") + codice);
  for (const QString& tipo : {QStringLiteral("Standard"), QStringLiteral("Straordinario"),
                              QStringLiteral("Festivo")}) {
    QMenu* sotto = ore->addMenu(tipo);
    for (const auto& [articolo, caption] : manodopera_.value(tipo)) {
      // The init-capture gives the lambda its own copy; a structured binding cannot be captured
      // directly before C++20.
      sotto->addAction(caption, this, [this, articolo = articolo] { Manodopera1Click(articolo); });
      ++voci;
    }
    sotto->menuAction()->setVisible(!manodopera_.value(tipo).isEmpty());
  }
  // voci counts items over all three types, so the sub-menu appears from two items up: one
  // standard and one holiday item are enough, a single item is not.
  ore->menuAction()->setVisible(voci >= 2 && conCodice);
  menu_->addSeparator();
  menu_->addAction(QStringLiteral("Memorizza impostazioni griglia"), this, [this] {
    dm_.SalvaRipristinaGriglia(albero_, QStringLiteral("ALBEROCOMMESSE"), 0, QString());
  });
  menu_->addAction(QStringLiteral("Reset impostazioni griglia"), this, [this] {
    dm_.SalvaRipristinaGriglia(albero_, QStringLiteral("ALBEROCOMMESSE"), 1, QString());
  });
}

// Turns the symbol into its code and stores it through dati_. Nothing happens without a current
// job or with an unknown symbol.
void TFrameAlberoCantieri_RK::Impostastatocommessa1Click(int simbolo) {
  const RigaCommessa r = Corrente();
  const qint64 id = r.value("ID").toLongLong();
  if (id == 0) return;
  QString codice;
  for (const StatoCommessa& s : stati_)
    if (s.simbolo == simbolo) codice = s.codice;
  if (codice.isEmpty()) return;
  QList<qint64> cambiate;
  try {
    cambiate = dati_.ImpostaStato(id, codice);
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return;
  }
  // The loaded rows follow without a new query.
  for (RigaCommessa& x : caricate_)
    if (cambiate.contains(x.value("ID").toLongLong())) {
      x["STATO"] = codice;
      x["DATACHIU"] = QDate::currentDate();
    }
  MostraRighe();
  SelezionaCommessa(id);
}

void TFrameAlberoCantieri_RK::Definisciunnuovostato1Click() {
  QVariant risposta;
  QVariantList usati;
  try {
    for (int s : dati_.SimboliUsati()) usati << s;
    // The dialog exchanges code, order, description and symbol in that sequence, and any result
    // but 1 leaves without saving. StatoCommessa takes code, description, symbol and order, which
    // is why the indexes below run 0, 2, 3, 1.
    if (dm_.DoDialogs(15, QStringLiteral("Stato commessa"),
                      QVariantList{QString(), dati_.OrdineProposto(), QString(), -1}, usati, {},
                      risposta, true) != 1)
      return;
    const QVariantList v = risposta.toList();
    if (dati_.DefinisciStato({v.value(0).toString(), v.value(2).toString(), v.value(3).toInt(),
                              v.value(1).toInt()},
                             dm_.interazione()))
      CaricaStati();
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
  }
}

// Edits the state whose box opened the menu. Its own symbol is left out of the used ones, so
// keeping it does not count as a clash.
void TFrameAlberoCantieri_RK::Modifica1Click() {
  for (const StatoCommessa& s : stati_) {
    if (s.simbolo != simboloMenu_) continue;
    QVariant risposta;
    QVariantList usati;
    try {
      for (int x : dati_.SimboliUsati())
        if (x != s.simbolo) usati << x;
      if (dm_.DoDialogs(15, QStringLiteral("Stato commessa"),
                        QVariantList{s.codice, s.ordine, s.descrizione, s.simbolo}, usati, {},
                        risposta, true) != 1)
        return;
      const QVariantList v = risposta.toList();
      // The code comes from the existing state, not from the answer, so a code altered in the
      // dialog has no effect.
      if (dati_.ModificaStato(s.simbolo, {s.codice, v.value(2).toString(), v.value(3).toInt(),
                                          v.value(1).toInt()}))
        CaricaStati();
    } catch (const ErroreDati& e) {
      dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    }
    // Leaving the loop here is required: CaricaStati may have replaced stati_, which makes s and
    // the loop's iterators invalid.
    return;
  }
}

// A false result is a refusal with its own message, shown as a warning; an exception is a database
// error. Either way the tree stays as it was.
void TFrameAlberoCantieri_RK::Elimina1Click() {
  const RigaCommessa r = Corrente();
  const qint64 id = r.value("ID").toLongLong();
  if (id == 0 || r.value("CODICECOMPLETO2").toString().trimmed().isEmpty()) return;
  QString messaggio;
  try {
    if (!dati_.Elimina(id, &messaggio)) {
      dm_.interazione().Messaggio(messaggio, TMAvviso, QStringLiteral("Ok"));
      return;
    }
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return;
  }
  // Running backwards keeps the remaining indexes valid after a removal.
  for (int i = caricate_.size() - 1; i >= 0; --i)
    if (caricate_[i].value("ID").toLongLong() == id) caricate_.remove(i);
  MostraRighe();
}

void TFrameAlberoCantieri_RK::NuovaCommessa1Click(int tag) {
  const RigaCommessa r = Corrente();
  const qint64 id = r.value("ID").toLongLong();
  // The switch normally fills one of these: commessa opens an existing job, padre creates a
  // sub-job beneath it, cliente creates a top-level job for that customer.
  qint64 commessa = 0, padre = 0, cliente = 0;
  QString nome, caption;
  switch (tag) {
    case 1:
      padre = _idcommessapadre;
      nome = QStringLiteral("Nuova_Commessa_") + QString::number(padre);
      caption = QStringLiteral("Nuova sottocommessa di \"") + _commessapadre + '"';
      break;
    case 2:
    case 4:
      if (id == 0) return;
      padre = id;
      nome = QStringLiteral("Nuova_Commessa_") + QString::number(id);
      caption = QStringLiteral("Nuova sottocommessa di \"") + r.value("CODICECOMPLETO").toString() + '"';
      break;
    case 3: {
      cliente = _id_soggetto;
      // In a tree not tied to a subject the customer is asked for first. The pick comes back as
      // text in RisultatoModale, and cancelling it or getting no valid id opens nothing.
      if (cliente == 0) {
        if (dm_.SelezionaSoggetto(QVariantList{true, false, false, false, false, false}) != 6)
          return;
        QStringList scelti;
        dm_.GetValoreCampiFromXML(QStringLiteral("SOGGETTI"), QStringLiteral("PROGRESSIVO"), scelti,
                                  dm_.RisultatoModale);
        cliente = scelti.value(0).toLongLong();
      }
      if (cliente == 0) return;
      nome = QStringLiteral("Nuova_Commessa_000");
      caption = QStringLiteral("Nuova commessa");
      break;
    }
    default:
      if (id == 0) return;
      commessa = id;
      nome = QStringLiteral("Visualizza_Commessa_") + QString::number(id);
      caption = (r.value("PARENTID").toLongLong() != 0 ? QStringLiteral("Sottocommessa \"")
                                                        : QStringLiteral("Commessa \"")) +
                r.value("CODICECOMPLETO").toString() + '"';
  }
  TWCantiere_RK::Apri(dm_, nome, caption, commessa, padre, cliente, periodo_->currentIndex(),
                      anno_->currentIndex());
}

void TFrameAlberoCantieri_RK::Nuovomandatinosu1Click(int indice) {
  const RigaCommessa r = Corrente();
  if (r.value("ID").toLongLong() == 0) {
    dm_.interazione().Messaggio(QString::fromUtf8(MsgNessunaCommessa), TMAvviso, QStringLiteral("Ok"));
    return;
  }
  // The job's notes are passed on just for document types whose icon number is 94; the others
  // receive an empty string.
  NuovoDocumentoSuCommessa(dm_, ListaDocMenu.value(indice), r.value("CODICECOMPLETO2").toString(),
                           IconaTipoDocumento(ListaDocMenu.value(indice)) == 94 ? r.value("NOTE").toString()
                                                                    : QString());
}

void TFrameAlberoCantieri_RK::Manodopera1Click(qint64 articolo) {
  const qint64 id = Corrente().value("ID").toLongLong();
  if (articolo > 0 && id > 0) dm_.servizio<ICommesseDM>().InserisciManodoperaBatch(articolo, id);
}

// In a modal pick a double click returns the job instead of opening it. RisultatoModale has to be
// set before the signal and before done(6), because whoever receives either may read it at once.
void TFrameAlberoCantieri_RK::GrigliaCantieriDblClick() {
  if (!conMenu_) return;
  const RigaCommessa r = Corrente();
  if (r.value("ID").toLongLong() == 0) return;
  if (_ismodal == QLatin1String("S")) {
    dm_.RisultatoModale = XMLCommessa(r, QStringLiteral("CANTIERE"), dm_.interazione());
    emit Modale(6);
    if (auto* d = qobject_cast<QDialog*>(window())) d->done(6);
    return;
  }
  NuovaCommessa1Click(5);
}

void TFrameAlberoCantieri_RK::IniziaTrascinamento(QAbstractItemView& vista) {
  TrascinaTesto(&vista, TestoTrascinamento());
}

bool TFrameAlberoCantieri_RK::AccettaSopra(const QMimeData& dati) const {
  return dati.hasText() && _id_soggetto > 0;
}

// A drop on empty space passes 0, meaning no job underneath; on any cell the id comes from column
// 0 of that row.
bool TFrameAlberoCantieri_RK::Rilascia(const QMimeData& dati, const QPoint& punto) {
  const QModelIndex i = albero_->indexAt(punto);
  return AccettatoreDragDrop(dati, i.isValid() ? i.siblingAtColumn(0).data(Qt::UserRole).toLongLong() : 0);
}

QString TFrameAlberoCantieri_RK::TestoTrascinamento() const {
  const RigaCommessa r = Corrente();
  if (r.isEmpty()) return {};
  return XMLCommessa(r, QString::fromLatin1(DragAlberoCommesse), dm_.interazione());
}

// Handles the double click on the label watched since the constructor; every other event goes on
// to QWidget.
bool TFrameAlberoCantieri_RK::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonDblClick && o->objectName() == QLatin1String("cxLabel12")) {
    Esporta();
    return true;
  }
  return QWidget::eventFilter(o, e);
}

// Exports righe_, so rows in closed nodes are included but rows removed by the filter are not.
// Task columns hold the raw code, such as "OK", instead of a tick mark.
bool TFrameAlberoCantieri_RK::Esporta(const QString& file) {
  // Every row, every node open: the rows in tree order, flat.
  QStandardItemModel piatto;
  QStringList intestazioni = kColonne;
  for (const TaskDefinito& t : task_) intestazioni << t.descrizione;
  piatto.setHorizontalHeaderLabels(intestazioni);
  for (const RigaCommessa& r : righe_) {
    QList<QStandardItem*> celle;
    for (const QString& c : kCampi) celle << new QStandardItem(Testo(r.value(c)));
    for (const TaskDefinito& t : task_)
      celle << new QStandardItem(r.value(QStringLiteral("NTASK_") + QString::number(t.id)).toString());
    piatto.appendRow(celle);
  }
  QString nome = file;
  if (nome.isEmpty()) {
    nome = ScegliFileDestinazione(QStringLiteral("~TempExportFromOV").toUpper(),
                                  QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                  QStringLiteral(".xls"), QStringLiteral("Cartella MS Excel"), true,
                                  true, QString(), this);
    // Cancelling the file choice counts as success, so false is kept for a failed export.
    if (nome.isEmpty()) return true;
  }
  QString errore;
  if (!EsportaExcel(piatto, nome, this, &errore)) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  // A workbook is opened afterwards only if the user chose its name; a caller that passes a file
  // gets no window.
  if (file.isEmpty()) dm_.interazione().MostraFile(nome);
  return true;
}

// Needs a subject to receive the copied jobs, so a general tree ignores the drop. True means at
// least one job was copied; an empty result or a database error gives false.
bool TFrameAlberoCantieri_RK::AccettatoreDragDrop(const QMimeData& dati, qint64 sotto) {
  if (_id_soggetto <= 0) return false;
  try {
    const QList<CopiaCommessa> mappa = AccettaDropCommesse(dm_, dati, _id_soggetto, sotto);
    return !mappa.isEmpty();
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return false;
  }
}

}  // namespace orv
