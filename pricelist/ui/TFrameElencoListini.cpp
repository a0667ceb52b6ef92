/*
 * Shows the price lists as a tree of GRUPPO rows with SIGLA rows below them, and runs the commands
 * of its menus on them. The data live in the TLis table of elenco_; the tree is a copy that
 * costruisciModello throws away and builds again after a load, a filter or a command that changes
 * the table. The tree's current row and the table's cursor are two things: sincronizzaCorrente
 * copies the first to the second, and a command on the current list needs that done before it
 * reads Gruppo or Sigla. InitListini replaces elenco_ with one of the wanted type and loads it.
 */
#include "pricelist/ui/TFrameElencoListini.h"

#include <QActionGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/ui/FunzioniFinestre.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "pricelist/data/ElencoListini.h"
#include "pricelist/data/EsportaListini.h"
#include "pricelist/ui/DelegatoRigaCorrente.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/data/UFunzioniUtili.h"

namespace orv {

namespace {

// The keys travel on column 0 apart from the shown text. A group row has RuoloGruppo and no
// RuoloSigla, and the message row of an empty list has neither; the handlers tell the rows apart
// by this.
constexpr int RuoloGruppo = Qt::UserRole + 1;
constexpr int RuoloSigla = Qt::UserRole + 2;
constexpr int RuoloSinistra = Qt::UserRole + 3;  // the left offset of a group row's caption

// The group rows' logo: the artwork is not ours, so a numbered placeholder of its size.
QPixmap segnaposto(int logo) {
  QPixmap p(105, 18);
  p.fill(QColor(230, 236, 245));
  QPainter g(&p);
  g.setPen(QColor(90, 110, 140));
  g.drawRect(0, 0, 104, 17);
  g.drawText(p.rect(), Qt::AlignCenter, QStringLiteral("LOGO %1").arg(logo));
  return p;
}

// A group row: its background, the logo 8 pixels from the left and centred, then its caption in
// bold with its own left offset, the caption's foot 4 pixels above the row's.
class DelegatoElenco : public DelegatoRigaCorrente {
 public:
  using DelegatoRigaCorrente::DelegatoRigaCorrente;
  // Rows with a parent, columns past the first and the message row, which has no group, go to the
  // base delegate; the rest is painted by hand.
  void paint(QPainter* p, const QStyleOptionViewItem& opzione, const QModelIndex& i) const override {
    if (i.parent().isValid() || i.column() != 0 || !i.data(RuoloGruppo).isValid()) {
      DelegatoRigaCorrente::paint(p, opzione, i);
      return;
    }
    const QRect r = opzione.rect;
    p->fillRect(r, opzione.palette.brush(QPalette::AlternateBase));
    const QPixmap logo = i.data(Qt::DecorationRole).value<QPixmap>();
    if (!logo.isNull()) p->drawPixmap(r.left() + 8, r.top() + (r.height() - logo.height()) / 2, logo);
    const QString didascalia = i.data(Qt::DisplayRole).toString();
    if (didascalia.isEmpty()) return;
    QFont f = opzione.font;
    f.setBold(true);
    const QFontMetrics fm(f);
    p->save();
    p->setFont(f);
    p->setPen(opzione.palette.color(QPalette::Text));
    // This drawText takes the baseline, so the ascent is added to the text's top. With the row's
    // bottom at 21, a font height of 13 and an ascent of 10, the top is 21 - 13 - 4 = 4 and the
    // baseline 14.
    p->drawText(QPoint(r.left() + i.data(RuoloSinistra).toInt(), r.bottom() - fm.height() - 4 + fm.ascent()),
                didascalia);
    p->restore();
  }
};

// The object name is how PopElencoListiniPopup finds the entry later, so the two spellings must
// agree.
QAction* voce(QMenu* menu, const QString& nome, const QString& testo) {
  QAction* a = menu->addAction(testo);
  a->setObjectName(nome);
  return a;
}

}  // namespace

// Finds the logo number, caption and caption offset of a group by its exact name, case included.
// COMET gives logo 5 with no caption; a name in no row gets logo 12 and shows itself, 55 pixels
// in.
LogoGruppo LogoDelGruppo(const QString& g) {
  struct Voce {
    QStringList gruppi;
    int logo;
    const char* didascalia;
    int sinistra;
  };
  static const Voce voci[] = {{{"METEL", "LISTINI_METEL"}, 0, "", 0},
                              {{"SULVANE_XQ5E", "LISTINI_ANGAISA"}, 1, "LISTINI ANGAISA", 65},
                              {{"MEF"}, 2, "", 0},
                              {{"ELETTROVENETA"}, 3, "", 0},
                              {{"Dravoni", "LISTINI_Dravoni", "LISTINO_Dravoni"}, 4, "", 0},
                              {{"COMET"}, 5, "", 0},
                              {{"ELFI", "FINPOLO"}, 6, "", 0},
                              {{"CAMBIELLI"}, 7, "", 0},
                              {{"FABBI"}, 8, "", 0},
                              {{"MARCHIOL"}, 9, "", 0},
                              {{"SONEPAR"}, 10, "", 0},
                              {{"LISTINO_XQ5"}, 11, "LISTINI SPECIALI XQ5", 80},
                              {{"LELETTRICA"}, 13, "", 0}};
  for (const Voce& v : voci)
    if (v.gruppi.contains(g)) return {v.logo, QString::fromLatin1(v.didascalia), v.sinistra};
  return {12, g, 55};
}

// Starts with an unloaded list of type 0, so elenco_ is set before InitListini is called. The
// handlers reach it through this at each call and keep no pointer to it, since InitListini puts
// another in its place.
TFrameElencoListini::TFrameElencoListini(TDMPexoral& dm, QWidget* parent)
    : QWidget(parent), dm_(dm), elenco_(std::make_unique<ElencoListini>(dm, 0)) {
  auto* colonna = new QVBoxLayout(this);
  colonna->setContentsMargins(0, 0, 0, 0);
  auto* barra = new QWidget(this);
  barra->setObjectName(QStringLiteral("PCercaLis"));
  auto* riga = new QHBoxLayout(barra);
  riga->setContentsMargins(2, 2, 2, 2);
  riga->addWidget(new QLabel(QStringLiteral(" CERCA LISTINO:  "), barra));
  edCerca_ = new QLineEdit(barra);
  edCerca_->setObjectName(QStringLiteral("EdCercaLis"));
  edCerca_->installEventFilter(this);
  riga->addWidget(edCerca_, 1);
  bSubMenu_ = new QToolButton(barra);
  bSubMenu_->setObjectName(QStringLiteral("BSubMenu"));
  bSubMenu_->setText(QStringLiteral("▼"));
  bSubMenu_->setPopupMode(QToolButton::InstantPopup);
  riga->addWidget(bSubMenu_);
  colonna->addWidget(barra);

  griglia_ = new QTreeView(this);
  griglia_->setObjectName(QStringLiteral("GrigliaElencoListini"));
  griglia_->setHeaderHidden(true);
  griglia_->setRootIsDecorated(true);
  griglia_->setUniformRowHeights(true);
  griglia_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  griglia_->setIconSize(QSize(105, 18));
  griglia_->setAcceptDrops(true);
  griglia_->viewport()->setAcceptDrops(true);
  griglia_->viewport()->installEventFilter(this);
  griglia_->setContextMenuPolicy(Qt::CustomContextMenu);
  modello_ = new QStandardItemModel(this);
  griglia_->setModel(modello_);
  RigaCorrenteInGrassetto(griglia_, new DelegatoElenco(griglia_));
  colonna->addWidget(griglia_, 1);

  connect(edCerca_, &QLineEdit::textEdited, this, [this](const QString& t) {
    // The box upper-cases what is typed, at once.
    if (t != t.toUpper()) {
      // setText sends the cursor to the end, so typing in the middle of the text needs it put
      // back. setText doesn't emit textEdited, so this handler isn't entered again.
      const int c = edCerca_->cursorPosition();
      edCerca_->setText(t.toUpper());
      edCerca_->setCursorPosition(c);
    }
    elenco_->Filtra(edCerca_->text());
    costruisciModello();
    griglia_->expandAll();
  });
  connect(griglia_, &QTreeView::doubleClicked, this, [this](const QModelIndex& i) {
    // The keys are on column 0, so a double click in another column is led back to it. A group row
    // has no SIGLA and stops below.
    const QModelIndex prima = i.siblingAtColumn(0);
    const QString sigla = prima.data(RuoloSigla).toString();
    if (sigla.isEmpty() || !Interroga) return;
    Interroga(prima.data(RuoloGruppo).toString(), sigla.trimmed());
  });
  connect(modello_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* it) {
    // Changes made while the tree is being built aren't the user's and must not be posted.
    if (caricando_ || !it->isCheckable()) return;
    // A tick is posted at once.
    if (!elenco_->Posiziona(it->data(RuoloGruppo).toString(), it->data(RuoloSigla).toString())) return;
    // Posiziona has put the table on the ticked row, which need not be the tree's current one;
    // Edit and SetValue act there. A post that fails is cancelled, so the table doesn't stay in
    // editing.
    MemTable& t = elenco_->TLis;
    if (!t.Edit()) return;
    t.SetValue("SELEZIONATO", it->checkState() == Qt::Checked ? "S" : "N");
    if (!t.Post()) t.Cancel();
  });
  // Connected after setModel, which gives the tree a new selection model. The rebuilds clear
  // modello_ and don't replace it, so this connection goes on working.
  connect(griglia_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { sincronizzaCorrente(); });
  costruisciMenu();
  connect(griglia_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popGriglia_->popup(griglia_->viewport()->mapToGlobal(p)); });
}

TFrameElencoListini::~TFrameElencoListini() = default;

// Each new ElencoListini needs its ChiudiPagina wired again; the inner test runs at the call, so
// the host may set its own hook later. Type 1 opens with the groups closed; the others open
// expanded on the first SIGLA of the first group.
void TFrameElencoListini::InitListini(int tipo, const QString& gruppo, const QString& sigla) {
  Q_UNUSED(gruppo);
  Q_UNUSED(sigla);
  elenco_ = std::make_unique<ElencoListini>(dm_, tipo);
  elenco_->ChiudiPagina = [this](const QString& g) {
    if (ChiudiPagina) ChiudiPagina(g);
  };
  bSubMenu_->setVisible(true);
  CaricaElenco();
  if (tipo == 1) {
    griglia_->collapseAll();
  } else {
    griglia_->expandAll();
    const QModelIndex primo = modello_->index(0, 0);
    if (primo.isValid() && modello_->rowCount(primo) > 0) griglia_->setCurrentIndex(modello_->index(0, 0, primo));
  }
}

// A failure with no text passes in silence. The tree is rebuilt in either case, so it shows what
// the table holds after the attempt.
void TFrameElencoListini::CaricaElenco() {
  QString errore;
  if (!elenco_->CaricaElenco(&errore) && !errore.isEmpty())
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("OK"));
  costruisciModello();
}

void TFrameElencoListini::M_AggiornaElencoClick() {
  CaricaElenco();
  griglia_->expandAll();
}

void TFrameElencoListini::Refreshelenco1Click() {
  // Taken before the load, which may move the table's cursor; the keys find the same row again in
  // the new tree.
  const QString g = elenco_->Gruppo(), s = elenco_->Sigla();
  CaricaElenco();
  SelezionaRiga(g, s);
}

// Starts a new group row whenever GRUPPO differs from the row before, so it needs the rows of a
// group to stand together: METEL, METEL, COMET gives two groups, but METEL, COMET, METEL would
// give three.
void TFrameElencoListini::costruisciModello() {
  // Raised before clear, which changes the tree's current row: without it sincronizzaCorrente
  // would react to a half-built tree and could move the table's cursor.
  caricando_ = true;
  const QString gCorrente = elenco_->TLis.Active() ? elenco_->Gruppo() : QString();
  const QString sCorrente = elenco_->TLis.Active() ? elenco_->Sigla() : QString();
  modello_->clear();
  // clear also drops the columns, hence the count here and the widths set again further down.
  modello_->setColumnCount(4);
  MemTable& t = elenco_->TLis;
  QStandardItem* gruppo = nullptr;
  const int cG = t.FindField("GRUPPO"), cS = t.FindField("SIGLA"), cD = t.FindField("DENOMINAZIONE"),
            cU = t.FindField("ULTIMOAGGIORNAMENTO"), cSel = t.FindField("SELEZIONATO");
  for (int r = 0; t.Active() && r < t.RecordCount(); ++r) {
    const QString g = t.ValoreRiga(r, cG).toString();
    if (!gruppo || gruppo->data(RuoloGruppo).toString() != g) {
      const LogoGruppo logo = LogoDelGruppo(g);
      gruppo = new QStandardItem(segnaposto(logo.logo), logo.didascalia);
      gruppo->setData(g, RuoloGruppo);
      gruppo->setData(logo.sinistra, RuoloSinistra);
      gruppo->setEditable(false);
      QFont f = gruppo->font();
      f.setBold(true);
      gruppo->setFont(f);
      modello_->appendRow(QList<QStandardItem*>{gruppo, new QStandardItem, new QStandardItem, new QStandardItem});
      griglia_->setFirstColumnSpanned(modello_->rowCount() - 1, {}, true);
    }
    auto* spunta = new QStandardItem;
    spunta->setCheckable(true);
    spunta->setCheckState(t.ValoreRiga(r, cSel).toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked);
    spunta->setData(g, RuoloGruppo);
    // Stored untrimmed, as the table holds it, because Posiziona is given this text back;
    // SelezionaRiga trims when it compares.
    spunta->setData(t.ValoreRiga(r, cS).toString(), RuoloSigla);
    const QDate d = t.ValoreRiga(r, cU).toDate();
    QList<QStandardItem*> celle{spunta, new QStandardItem(t.ValoreRiga(r, cS).toString()),
                                new QStandardItem(t.ValoreRiga(r, cD).toString()),
                                new QStandardItem(d.isValid() ? d.toString(QStringLiteral("dd/MM/yy")) : QString())};
    for (QStandardItem* c : celle.mid(1)) c->setEditable(false);
    gruppo->appendRow(celle);
  }
  if (t.Active() && t.RecordCount() == 0) {
    modello_->appendRow(new QStandardItem(QStringLiteral("Nessun listino gestito")));
    griglia_->setFirstColumnSpanned(0, {}, true);
  }
  griglia_->setColumnWidth(0, 64);
  griglia_->setColumnWidth(1, 48);
  griglia_->setColumnWidth(2, 110);
  // Lowered before the row is chosen again, so that choice reaches sincronizzaCorrente like one
  // made by the user.
  caricando_ = false;
  if (!gCorrente.isEmpty()) SelezionaRiga(gCorrente, sCorrente);
}

// Makes the row of these keys current in the tree, then moves the table there as well and returns
// whether that worked. The group must match exactly, the SIGLA apart from blanks at its ends. A
// row left out by the filter isn't in the tree, so the result is false.
bool TFrameElencoListini::SelezionaRiga(const QString& gruppo, const QString& sigla) {
  for (int g = 0; g < modello_->rowCount(); ++g) {
    const QModelIndex ig = modello_->index(g, 0);
    if (ig.data(RuoloGruppo).toString() != gruppo) continue;
    for (int r = 0; r < modello_->rowCount(ig); ++r) {
      const QModelIndex i = modello_->index(r, 0, ig);
      if (i.data(RuoloSigla).toString().trimmed() == sigla.trimmed()) {
        griglia_->setCurrentIndex(i);
        return elenco_->Posiziona(gruppo, sigla);
      }
    }
  }
  return false;
}

// With no current row both keys are empty and the table stays where it is; the message row of an
// empty list does the same.
void TFrameElencoListini::sincronizzaCorrente() {
  if (caricando_) return;
  const QModelIndex i = griglia_->currentIndex().siblingAtColumn(0);
  const QString g = i.data(RuoloGruppo).toString();
  const QString s = i.data(RuoloSigla).toString();
  if (!s.isEmpty()) {
    elenco_->Posiziona(g, s);
  } else if (!g.isEmpty() && modello_->rowCount(i) > 0) {
    // A group row: its first SIGLA, so the group's commands know the group.
    elenco_->Posiziona(g, modello_->index(0, 0, i).data(RuoloSigla).toString());
  }
}

// Handles three things before the widgets see them: Escape or a double click in the search box
// drops the filter, and files can be dropped on the tree. Clearing the box doesn't emit
// textEdited, so the filter and the tree are reset here by hand.
bool TFrameElencoListini::eventFilter(QObject* o, QEvent* e) {
  if (o == edCerca_ && e->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
    edCerca_->clear();
    elenco_->Filtra(QString());
    costruisciModello();
    griglia_->expandAll();
    return true;
  }
  if (o == edCerca_ && e->type() == QEvent::MouseButtonDblClick) {
    edCerca_->clear();
    elenco_->Filtra(QString());
    costruisciModello();
    griglia_->expandAll();
    return true;
  }
  // The drop arrives only if the enter and move events before it are accepted. Both event classes
  // derive from QDropEvent, so the one cast serves them.
  if (o == griglia_->viewport() && (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove)) {
    auto* d = static_cast<QDropEvent*>(e);
    if (d->mimeData()->hasUrls()) {
      d->acceptProposedAction();
      return true;
    }
  }
  // Returning true keeps the drop from the tree's own handling, which would try to put the data
  // into the model.
  if (o == griglia_->viewport() && e->type() == QEvent::Drop) {
    auto* d = static_cast<QDropEvent*>(e);
    const QList<QUrl> urls = d->mimeData()->urls();
    d->acceptProposedAction();
    // Exactly one file or folder is imported; several are ignored.
    if (urls.size() == 1 && urls.first().isLocalFile()) Importa(urls.first().toLocalFile());
    return true;
  }
  return QWidget::eventFilter(o, e);
}

void TFrameElencoListini::Importa(const QString& nf) { elenco_->Importa(nf); }

// Runs once, from the constructor, and builds the entries for all the list types together. What
// shows, what is enabled and what the changing texts say is settled by PopElencoListiniPopup at
// each opening.
void TFrameElencoListini::costruisciMenu() {
  popGriglia_ = new QMenu(this);
  popGriglia_->setObjectName(QStringLiteral("AdvPopupMenu1"));
  const char* const selezioni[] = {"Seleziona tutto", "Deseleziona tutto", nullptr, "Inverti selezione"};
  for (int tag = 1; tag <= 4; ++tag) {
    if (!selezioni[tag - 1]) {
      popGriglia_->addSeparator();
      continue;
    }
    // The separator uses up tag 3, so the entries hand Seleziona 1, 2 and 3: the fourth place, tag
    // 4, becomes 3.
    const int quale = tag == 4 ? 3 : tag;
    connect(popGriglia_->addAction(QString::fromUtf8(selezioni[tag - 1])), &QAction::triggered, this,
            [this, quale] {
              sincronizzaCorrente();
              elenco_->Seleziona(quale);
              costruisciModello();
              griglia_->expandAll();
            });
  }

  pop_ = new QMenu(this);
  pop_->setObjectName(QStringLiteral("PopElencoListini"));
  bSubMenu_->setMenu(pop_);
  connect(pop_, &QMenu::aboutToShow, this, &TFrameElencoListini::PopElencoListiniPopup);
  connect(voce(pop_, "M_AggiornaElenco", QStringLiteral("Aggiorna elenco")), &QAction::triggered, this,
          &TFrameElencoListini::M_AggiornaElencoClick);
  pop_->addSeparator()->setObjectName(QStringLiteral("SepMetel"));
  QMenu* metel = pop_->addMenu(QStringLiteral("Attivazione sigle \"Metel\"..."));
  // A submenu is shown, hidden or greyed through its menuAction, so the name goes on that and not
  // on the menu.
  metel->menuAction()->setObjectName(QStringLiteral("AttivazioneMetel"));
  connect(voce(metel, "Attivazioneselettiva1", QStringLiteral("Attivazione selettiva")), &QAction::triggered, this,
          [this] {
            if (AttivazioneSelettiva) AttivazioneSelettiva();
          });
  metel->addSeparator();
  connect(voce(metel, "DisattivaSigla", QStringLiteral("Disattiva sigla (non più gestito)")), &QAction::triggered,
          this, [this] {
            sincronizzaCorrente();
            if (elenco_->DisattivaSigla()) costruisciModello();
          });
  connect(voce(metel, "DisattivaTutti", QStringLiteral("Disattiva tutte le sigle")), &QAction::triggered, this,
          [this] {
            if (elenco_->DisattivaTutte()) {
              costruisciModello();
              griglia_->expandAll();
            }
          });
  pop_->addSeparator();
  QMenu* elimina = pop_->addMenu(QStringLiteral("Eliminazioni..."));
  elimina->menuAction()->setObjectName(QStringLiteral("Eliminazioni"));
  const char* const cancellazioni[] = {"Cancella articoli per sigla", "Cancella per sigla/data",
                                       "Cancella per sigla/listino", "Cancella articoli di tutto il listino",
                                       "Elimina sigla", "Elimina listino",
                                       "Cancella articoli per sigla mantenendo un listino"};
  // The tag indexes the texts and is what CancellaPerSigla receives, so the order on screen is
  // kept apart from it: 6 stands after 2, and a separator comes before 4.
  const int ordine[] = {0, 1, 2, 6, 3, 4, 5};
  for (int tag : ordine) {
    if (tag == 4) elimina->addSeparator();
    QAction* a = voce(elimina, QStringLiteral("Cancella%1").arg(tag), QString::fromUtf8(cancellazioni[tag]));
    a->setData(tag);
    connect(a, &QAction::triggered, this, [this, tag] {
      sincronizzaCorrente();
      int n = 0;
      const bool fatto = elenco_->CancellaPerSigla(tag, &n);
      costruisciModello();
      // A rebuilt tree starts closed, so this kind opens it again.
      if (ElencoListini::TipoCancellazione(tag) == 4) griglia_->expandAll();
      if (fatto)
        dm_.interazione().Messaggio(QStringLiteral("Articoli cancellati: %1").arg(n), TMInformazione,
                                    QStringLiteral("OK"));
    });
  }
  pop_->addSeparator();
  // Tags 200, 300 and 400 are handled in aggiornamento itself; the others go to the host's
  // AggiornaListini.
  const struct {
    const char* nome;
    const char* testo;
    int tag;
  } aggiornamenti[] = {{"AggioMetel", "Aggiornamento listini METEL", 100},
                       {"AggioXQ5_10", "Aggiornamento listini METEL small (sottoscrizione annuale)", 10},
                       {"AggioXQ5_20", "Aggiornamento listini METEL full (sottoscrizione annuale)", 20},
                       {"AggioXQ5_1", "Aggiornamento listino speciale XQ5", 1},
                       {"AggioXQ5_2", "Aggiornamento listini termoidraulica", 2},
                       {"AggioGrossista", "Aggiornamento listino grossista", 200},
                       {"AggioListinoExt", "Aggiornamento listini", 300},
                       {"AggioListiniExt2", "Importa listino da file...", 400}};
  for (const auto& a : aggiornamenti) {
    const int tag = a.tag;
    connect(voce(pop_, QLatin1String(a.nome), QString::fromUtf8(a.testo)), &QAction::triggered, this,
            [this, tag] { aggiornamento(tag); });
  }
  pop_->addSeparator()->setObjectName(QStringLiteral("SepResync"));
  connect(voce(pop_, "Resyncdatabaseimmagini", QStringLiteral("Resync database immagini (post aggiornamento)")),
          &QAction::triggered, this, [this] {
            sincronizzaCorrente();
            dm_.AssegnaFlagImmaginiAListino(elenco_->Gruppo(), nullptr, true);
          });
  pop_->addSeparator();
  QMenu* esporta = pop_->addMenu(QStringLiteral("Esportazione listini"));
  esporta->menuAction()->setObjectName(QStringLiteral("EsportazioneListini"));
  // The tag is the export format given to EsportaListini and also ends the entry's name, as in
  // Esporta10; the row with null text is a separator.
  const struct {
    const char* testo;
    int tag;
  } formati[] = {{"Formato .XLS", 1},
                 {"Formato ASCII (.txt)", 2},
                 {"Formato ASCII - su un unico file (.txt)", 10},
                 {"Formato METEL-LIKE - su un unico file (.txt)", 11},
                 {nullptr, 0},
                 {"Formato ASCII esteso (.txt - 2014)", 3}};
  for (const auto& f : formati) {
    if (!f.testo) {
      esporta->addSeparator();
      continue;
    }
    const int tag = f.tag;
    connect(voce(esporta, QStringLiteral("Esporta%1").arg(tag), QString::fromUtf8(f.testo)), &QAction::triggered,
            this, [this, tag] { this->esporta(tag); });
  }
  QMenu* pubblica = pop_->addMenu(QStringLiteral("Pubblica"));
  pubblica->menuAction()->setObjectName(QStringLiteral("Pubblica"));
  const char* const pacchetti[] = {"Metel SMALL annuale", "Metel FULL annuale", "XQ5 speciale", "Sulvane"};
  for (int tag = 1; tag <= 4; ++tag)
    connect(voce(pubblica, QStringLiteral("Pubblica%1").arg(tag), QString::fromUtf8(pacchetti[tag - 1])),
            &QAction::triggered, this, [this, tag] { this->pubblica(tag); });
  pop_->addSeparator();
  // Both sheet submenus stay empty here; their entries are made at each opening.
  QMenu* attiva = pop_->addMenu(QStringLiteral("Imposta scheda sconti attiva"));
  attiva->menuAction()->setObjectName(QStringLiteral("ImpostaSchedaSconti"));
  QMenu* visualizza = pop_->addMenu(QStringLiteral("Visualizza/Modifica scheda sconto"));
  visualizza->menuAction()->setObjectName(QStringLiteral("VisualizzaSchedaSconti"));
  connect(voce(pop_, "Preparaschedascontisufoglioxls1", QStringLiteral("Prepara scheda sconti su foglio xls")),
          &QAction::triggered, this, [this] { dm_.CreaSchedaSconti(); });
  connect(voce(pop_, "Reimportaschedascontixls1", QStringLiteral("Importa scheda sconti da foglio xls")),
          &QAction::triggered, this, [this] {
            const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Seleziona scheda sconti da importare:"),
                                                           dm_.PRGDIR, QStringLiteral("File MS Excel (*sconti*.xls *sconti*.xlsx *.xls *.xlsx)"));
            if (!f.isEmpty()) dm_.ImportaSchedaScontiDaXLS(f);
          });
}

// Fits the menu to the list type and the current row. The table is synchronised first, so the
// texts name the row the user sees chosen. With the table closed or empty, g and s stay empty and
// the deletions and DisattivaSigla are greyed.
void TFrameElencoListini::PopElencoListiniPopup() {
  sincronizzaCorrente();
  const int tipo = elenco_->Tipo();
  const bool aperta = elenco_->TLis.Active() && !elenco_->TLis.IsEmpty();
  const QString g = aperta ? elenco_->Gruppo() : QString();
  const QString s = aperta ? elenco_->Sigla() : QString();
  auto trova = [this](const char* nome) { return pop_->findChild<QAction*>(QLatin1String(nome)); };
  // Searches by object name, among the actions first and then the submenus' own actions, and gives
  // null if neither has it. A name used here must be one that costruisciMenu sets.
  auto azione = [this](const char* nome) {
    for (QAction* a : pop_->findChildren<QAction*>())
      if (a->objectName() == QLatin1String(nome)) return a;
    for (QMenu* m : pop_->findChildren<QMenu*>())
      if (m->menuAction()->objectName() == QLatin1String(nome)) return m->menuAction();
    return static_cast<QAction*>(nullptr);
  };
  Q_UNUSED(trova);
  const bool metel = tipo == 4;
  for (const char* n : {"SepMetel", "AttivazioneMetel", "AggioMetel", "AggioXQ5_10", "AggioXQ5_20"})
    if (QAction* a = azione(n)) a->setVisible(metel);
  if (QAction* a = azione("DisattivaSigla")) {
    a->setEnabled(!s.isEmpty());
    a->setText(s.isEmpty() ? QStringLiteral("Disattiva sigla")
                           : QStringLiteral("Disattiva sigla: %1 (non verrà più gestita)").arg(s));
  }
  const bool riga = !s.isEmpty() && !g.isEmpty();
  azione("Eliminazioni")->setEnabled(riga);
  // Each deletion has a text that names the row and a plain one for no row. The two-argument arg
  // fills %1 and %2 in one pass, so a percent sign in a group's name isn't taken for a place to
  // fill.
  const struct {
    int tag;
    QString acceso, spento;
  } testi[] = {
      {0, QStringLiteral("Cancella articoli da listino: \"%1\" con sigla: \"%2\"").arg(g, s),
       QStringLiteral("Cancella articoli per sigla")},
      {1, QStringLiteral("Cancella articoli da listino: \"%1\" con sigla: \"%2\" e data ...").arg(g, s),
       QStringLiteral("Cancella articoli per sigla/data")},
      {2, QStringLiteral("Cancella articoli da: \"%1\" con sigla: \"%2\" e nr. listino ...").arg(g, s),
       QStringLiteral("Cancella articoli per sigla/nr. listino")},
      {6, QStringLiteral("Cancella articoli da: \"%1\" con sigla: \"%2\" mantenendo un listino ...").arg(g, s),
       QStringLiteral("Cancella articoli per sigla/nr. listino")},
      {3, QStringLiteral("Cancella tutti gli articoli del listino: \"%1\"").arg(g),
       QStringLiteral("Cancella tutti gli articoli del listino")},
      {4, QStringLiteral("Eliminazione definitiva articoli da listino: \"%1\" con sigla: \"%2\"").arg(g, s),
       QStringLiteral("Eliminazione definitiva articoli per sigla")},
      {5, QStringLiteral("Eliminazione definitiva del listino: \"%1\"").arg(g),
       QStringLiteral("Eliminazione definitiva listino")}};
  for (const auto& t : testi)
    if (QAction* a = azione(QStringLiteral("Cancella%1").arg(t.tag).toLatin1().constData())) {
      a->setEnabled(riga);
      a->setText(riga ? t.acceso : t.spento);
    }
  // Each type shows its own updates: with type 2 just AggioXQ5_2 stays of this set, with type 0
  // both AggioListinoExt and AggioListiniExt2.
  azione("AggioXQ5_1")->setVisible(tipo == 3);
  azione("AggioXQ5_2")->setVisible(tipo == 2);
  azione("AggioGrossista")->setVisible(tipo == 1);
  QAction* ext = azione("AggioListinoExt");
  ext->setVisible(tipo == 0);
  ext->setText(g.isEmpty() ? QStringLiteral("Nessun listino da aggiornare")
                           : QStringLiteral("Aggiorna %1 da file...").arg(g));
  azione("AggioListiniExt2")->setVisible(tipo == 0);
  const bool resync = dm_.ImmaginiArticoli && elenco_->TLis.Active() && !g.isEmpty();
  azione("SepResync")->setVisible(resync);
  QAction* r = azione("Resyncdatabaseimmagini");
  r->setVisible(resync);
  r->setText(QStringLiteral("Resync database immagini (post aggiornamento) - ") + g);
  azione("Pubblica")->setVisible(dm_.Amministrazione == QLatin1String("HG8VVF"));
  // Packages 1 and 2 belong to type 4, 3 to type 3 and 4 to type 2, so at most two are enabled.
  azione("Pubblica1")->setEnabled(metel);
  azione("Pubblica2")->setEnabled(metel);
  azione("Pubblica3")->setEnabled(tipo == 3);
  azione("Pubblica4")->setEnabled(tipo == 2);

  // The sheet submenus, rebuilt at every opening.
  dm_.ListaSchedeSconto = QStringList{QStringLiteral("DEFAULT")};
  QSqlQuery q(dm_.Connessione());
  if (ApriControllato(q, QStringLiteral("Select distinct(IDSCHEDA) from SCHEDESCONTO where IDSCHEDA<>'DEFAULT' "
                                        "order by IDSCHEDA")))
    while (q.next()) dm_.ListaSchedeSconto << q.value(0).toString();
  // Runs parallel to ListaSchedeSconto: the loop below takes the sheet and its logical name by the
  // same index.
  dm_.ListaNomiLogiciSchedeSconto.clear();
  for (const QString& n : dm_.ListaSchedeSconto)
    dm_.ListaNomiLogiciSchedeSconto << TDMPexoral::Calc_Nome_Logico_Scheda_Sconto(n);
  QMenu* attiva = azione("ImpostaSchedaSconti")->menu();
  QMenu* visualizza = azione("VisualizzaSchedaSconti")->menu();
  attiva->clear();
  visualizza->clear();
  auto* gruppoRadio = new QActionGroup(attiva);
  for (int i = 0; i < dm_.ListaSchedeSconto.size(); ++i) {
    const QString nome = dm_.ListaSchedeSconto[i];
    QAction* a = attiva->addAction(nome);
    a->setObjectName(dm_.ListaNomiLogiciSchedeSconto[i]);
    a->setCheckable(true);
    a->setActionGroup(gruppoRadio);
    a->setChecked(nome == dm_.Scheda_Sconto_Attiva);
    connect(a, &QAction::triggered, this, [this, nome] {
      // Choosing a sheet makes it the one active sheet: the active ones are closed and the table
      // is opened again to take a single row with its name in the first field.
      dm_.Scheda_Sconto_Attiva = nome;
      dm_.ChiudiSchedeAttive();
      dm_.TMemSchedeAttive.Open();
      dm_.TMemSchedeAttive.Append();
      dm_.TMemSchedeAttive.SetValue(0, nome);
      if (!dm_.TMemSchedeAttive.Post()) dm_.TMemSchedeAttive.Cancel();
    });
    QAction* v = visualizza->addAction(nome);
    // The prefix keeps this name different from that of the same sheet's entry in the other
    // submenu.
    v->setObjectName(QStringLiteral("VM_") + dm_.ListaNomiLogiciSchedeSconto[i]);
    connect(v, &QAction::triggered, this, [this, nome] {
      if (ApriSchedaSconto) ApriSchedaSconto(nome);
    });
  }
}

// Sends an update by its tag: 200 asks first and then takes a file, 300 and 400 take a file at
// once, and the other tags go to the host's hook. The table must stand on the chosen row, because
// 300 reads its DENOMINAZIONE and FILETIPO.
void TFrameElencoListini::aggiornamento(int tag) {
  sincronizzaCorrente();
  Interazione& i = dm_.interazione();
  if (tag == 200) {
    const int r = i.Messaggio(
        QStringLiteral("NOTA: \rPer aggiornare un listino grossista è sufficiente trascinare il file o la cartella "
                       "del listino nella griglia listini grossista.\rSe il file/cartella NON vengono agganciati "
                       "automaticamente è sempre possibile procedere in modalità manuale premendo il tasto "
                       "\"YES\"."),
        TMInformazione, QStringLiteral("Sì;OK"));
    if (r != PrimoPulsante) return;
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Seleziona file del listino grossista"),
                                                   QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (!f.isEmpty()) Importa(f);
    return;
  }
  if (tag == 300 || tag == 400) {
    const QString titolo = tag == 300 ? QStringLiteral("Agg.to listino ") + elenco_->TLis.Value("DENOMINAZIONE").toString()
                                      : QStringLiteral("Importazione listino da file...");
    const QString f = ScegliFileOrigine(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                        tag == 300 ? elenco_->TLis.Value("FILETIPO").toString() : QString(), titolo,
                                        QStringLiteral("*.*"), QStringLiteral("Tutti i file"), true, this);
    if (!f.isEmpty()) Importa(f);
    return;
  }
  // The downloads are the updates' windows; without them the command says so.
  if (AggiornaListini) {
    AggiornaListini(*this, tag);
    return;
  }
  i.Messaggio(QStringLiteral("Funzione non disponibile in questa installazione."), TMInformazione,
              QStringLiteral("OK"));
}

void TFrameElencoListini::esporta(int tag) {
  // The export works on the ticked SIGLA rows, not on the current one, so the tree isn't
  // synchronised here.
  if (elenco_->SigleSelezionate() == 0) {
    dm_.interazione().Messaggio(QStringLiteral("Nessuna sigla selezionata"), TMInformazione, QStringLiteral("OK"));
    return;
  }
  // A host that sets ScegliCartella replaces the folder dialog; an empty answer from either ends
  // the export.
  const QString cartella = ScegliCartella ? ScegliCartella() : SelezionaCartella(this, QString());
  if (cartella.isEmpty()) return;
  EsportaListini x(dm_);
  QStringList file;
  if (x.Esporta(elenco_->TLis, tag, cartella, &file))
    dm_.interazione().Messaggio(QStringLiteral("Esportazione completata: %1 file.").arg(file.size()), TMInformazione,
                                QStringLiteral("OK"));
  else if (!x.UltimoErrore().isEmpty())
    dm_.interazione().Messaggio(QStringLiteral("Esportazione non riuscita.\r") + x.UltimoErrore(), TMErrore,
                                QStringLiteral("OK"));
}

// An empty result shows no message; the tree is rebuilt in both cases.
void TFrameElencoListini::pubblica(int tag) {
  EsportaListini x(dm_);
  const QString c = x.Pubblica(elenco_->TLis, tag);
  if (!c.isEmpty())
    dm_.interazione().Messaggio(QStringLiteral("Pubblicazione generata in:\r") + c, TMInformazione,
                                QStringLiteral("OK"));
  costruisciModello();
}

}  // namespace orv
