/*
 * Shows plants and their parts as a tree, with a context menu, drag and drop, and a side panel
 * that edits the current row. Initialisation sets pagina_, which decides the columns, the menu and
 * the permitted drags; each search then fills righe_ and rebuilds the tree from it. Tree cells
 * carry only the row's ID, so actions find the current row's data by looking that ID up in righe_.
 * Changes go through albero_dati_ inside Esegui, usually followed by a reload and a return to the
 * row concerned. While an edit is open the tree and the filter are locked, so that the row being
 * edited stays current.
 */
#include "jobs/ui/TFrameElencoImpianti.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QDrag>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWRicarichi_RK.h"
#include "jobs/QueryDati.h"
#include "jobs/ui/TFrameElencoContratti.h"
#include "jobs/ui/TWContratto.h"
#include "jobs/ui/TWImpianto.h"
#include "jobs/ui/SupportoFinestre.h"
#include "masterdata/ui/RegistroPagineArticolo.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"

namespace orv {

namespace {

// Only values of type double get two decimals; the others, integers included, appear as plain text
// without outer spaces.
QString Testo(const QVariant& v) {
  if (v.typeId() == QMetaType::Double) return formatoNumero(v.toDouble(), 2);
  return v.toString().trimmed();
}

// The ID sits in column 0 alone, so an index from another column is first moved there. The result
// is 0 for an invalid index, as when nothing is current or a drop lands on blank space.
qint64 IdDi(const QModelIndex& i) {
  return i.isValid() ? i.siblingAtColumn(0).data(Qt::UserRole).toLongLong() : 0;
}

}  // namespace

// Builds widgets, connections and the drop menu, but loads nothing and leaves the context menu
// empty; InitFrameElencoImpianti does the rest.
TFrameElencoImpianti::TFrameElencoImpianti(TDM_RK& dm, QWidget* parent)
    : QWidget(parent), dm_(dm), albero_dati_(dm) {
  setObjectName(QStringLiteral("FrameImpianti"));
  auto* lay = new QVBoxLayout(this);
  auto* filtro = filtro_ = new QGroupBox(QStringLiteral("FILTRO SU IMPIANTI"), this);
  auto* f = new QHBoxLayout(filtro);
  f->addWidget(new QLabel(QStringLiteral("Stringa per la ricerca:"), filtro));
  cerca_ = new QLineEdit(filtro);
  cerca_->setObjectName(QStringLiteral("EdCerca"));
  f->addWidget(cerca_, 1);
  nascosti_ = new QCheckBox(QStringLiteral("Visualizza elementi nascosti"), filtro);
  nascosti_->setObjectName(QStringLiteral("CBVisualNascosti"));
  f->addWidget(nascosti_);
  auto* cerca = new QPushButton(QStringLiteral("Cerca"), filtro);
  cerca->setObjectName(QStringLiteral("BQuery"));
  f->addWidget(cerca);
  lay->addWidget(filtro);
  albero_ = new AlberoImpiantiVista(this, *this, QStringLiteral("AlberoImpianti"));
  albero_->setAcceptDrops(true);
  albero_->setDropIndicatorShown(false);
  modello_ = new QStandardItemModel(this);
  albero_->setModel(modello_);
  auto* corpo = new QHBoxLayout;
  corpo->addWidget(albero_, 1);
  CostruisciDettaglio();
  corpo->addWidget(dettaglio_);
  lay->addLayout(corpo, 1);
  // setModel installs a new selection model, so this connection has to come after it. Mostra
  // clears the same model instead of replacing it, which keeps the connection alive. The handler
  // also needs the panel that CostruisciDettaglio has just created.
  connect(albero_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { RiempiDettaglio(); });
  connect(cerca, &QPushButton::clicked, this, [this] { BQueryClick(); });
  connect(cerca_, &QLineEdit::returnPressed, this, [this] { BQueryClick(); });
  connect(nascosti_, &QCheckBox::toggled, this, [this] { ApplicaFiltro(); });
  connect(albero_, &QTreeView::doubleClicked, this, [this] { OperazioneSuImpianto(5); });
  SceltaColonne(
      albero_->header(), [this](int i) { return i < colonne_.size() && colonne_[i].modificabile; },
      [this](int i, bool mostra) {
        // Kept in colonne_ so that the next Mostra draws the same columns; a new initialisation
        // rebuilds the list and drops the choice.
        colonne_[i].visibile = mostra;
        albero_->setColumnHidden(i, !mostra);
        if (mostra) albero_->resizeColumnToContents(i);
      });
  menu_ = new QMenu(this);
  menuTrascina_ = new QMenu(this);
  connect(albero_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (!conMenu_) return;
    // Runs at each opening because the visible entries and the submenus of types depend on the
    // current row.
    PreparaMenu();
    menu_->popup(albero_->viewport()->mapToGlobal(p));
  });
  auto* clona = menuTrascina_->addMenu(QStringLiteral("Clona/Copia"));
  connect(clona->addAction(QStringLiteral("... singolo")), &QAction::triggered, this,
          [this] { ClonaCopia1Click(ComandoTrascina::Singolo); });
  connect(clona->addAction(QStringLiteral("... con sottovoci")), &QAction::triggered, this,
          [this] { ClonaCopia1Click(ComandoTrascina::ConSottovoci); });
  connect(menuTrascina_->addAction(QStringLiteral("Sposta")), &QAction::triggered, this,
          [this] { ClonaCopia1Click(ComandoTrascina::Sposta); });
}

// Order matters: the page comes first, then the columns and the menu derived from it, and last the
// search, which draws with those columns.
void TFrameElencoImpianti::InitFrameElencoImpianti(const QVariantList& parametri) {
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  const auto contesto = ContestoDaParola(parametri.value(0).toString());
  // Starting from an empty page keeps the sector or id of an earlier initialisation from lingering
  // when the new context does not set it.
  pagina_ = PaginaAlberoImpianti{};
  pagina_.contesto = contesto.value_or(ContestoImpianti::TuttiClienti);
  // The second parameter changes meaning with the context: a sector for Tipici, nothing for all
  // customers, and an id of customer, plant or contract for the rest.
  if (pagina_.contesto == ContestoImpianti::Tipici)
    pagina_.settore = parametri.value(1).toString().trimmed();
  else if (pagina_.contesto != ContestoImpianti::TuttiClienti)
    pagina_.idContesto = parametri.value(1).toLongLong();
  conMenu_ = dm_.QUtente.value(QStringLiteral("INSEMOD_CANT")).toString() != QLatin1String("N");
  const bool conTrascina = pagina_.contesto != ContestoImpianti::Impianto &&
                           pagina_.contesto != ContestoImpianti::Contratto;
  albero_->setDragEnabled(conTrascina);
  // Together with the drag setting above: Tipici and Cliente can both give and receive rows,
  // TuttiClienti only gives, Contratto only receives, and Impianto does neither.
  // AccettaTrascinamenti and AccettaSopra repeat these rules and must change with them.
  albero_->setAcceptDrops(pagina_.contesto != ContestoImpianti::Impianto &&
                          pagina_.contesto != ContestoImpianti::TuttiClienti);
  colonne_ = AlberoImpianti::Colonne(pagina_.contesto, !pagina_.settore.isEmpty(),
                                     dm_.AmministrazioneSbloccata);
  CostruisciMenu();
  // The panel edits customers' items only: the customer, plant and contract pages.
  dettaglio_->setVisible(pagina_.contesto == ContestoImpianti::Cliente ||
                         pagina_.contesto == ContestoImpianti::Impianto ||
                         pagina_.contesto == ContestoImpianti::Contratto);
  if (dettaglio_->isVisible()) {
    // The casts are unchecked: they rely on CostruisciDettaglio having registered these two keys
    // with combo boxes.
    auto* settore = static_cast<QComboBox*>(campiDettaglio_.value(QStringLiteral("SETTORE")));
    auto* frequenza = static_cast<QComboBox*>(campiDettaglio_.value(QStringLiteral("FREQUENZA")));
    settore->clear();
    frequenza->clear();
    // The blank entry lets a row have no frequency.
    frequenza->addItem(QString(), QString());
    Esegui([&] {
      QueryDati s(dm_.Connessione, "select distinct SETTORE from SETTORI_OGGETTI order by 1");
      while (s.next()) settore->addItem(s.value(0).toString(), s.value(0).toString());
      // The description is what the user reads; FREQUENZASTR is the item's data, by which the
      // panel finds the row's value and which it writes back.
      QueryDati f(dm_.Connessione,
                  "select DESCRIZIONE_FREQ, FREQUENZASTR from FREQUENZE where TIPO = 2 order by "
                  "ORDINAMENTO");
      while (f.next()) frequenza->addItem(f.value(0).toString(), f.value(1).toString());
    });
  }
  BQueryClick();
  // A plant's page opens on the plant itself, which is possible only once the search has filled
  // the tree.
  if (pagina_.contesto == ContestoImpianti::Impianto) Posiziona(pagina_.idContesto);
}

// Each editable widget is stored in campiDettaglio_ under the name of its row field. Filling,
// enabling and saving loop over that map, so a new field of a handled widget type needs just one
// more call to riga.
void TFrameElencoImpianti::CostruisciDettaglio() {
  dettaglio_ = new QGroupBox(QStringLiteral("DETTAGLI IMPIANTO/APPARECCHIO"), this);
  dettaglio_->setObjectName(QStringLiteral("Dettaglio"));
  dettaglio_->setFixedWidth(340);
  dettaglio_->hide();
  auto* colonna = new QVBoxLayout(dettaglio_);
  auto* f = new QFormLayout;
  colonna->addLayout(f);
  const auto riga = [this](const QString& campo, QWidget* w) {
    w->setObjectName(QStringLiteral("Dett") + campo);
    campiDettaglio_.insert(campo, w);
    // textEdited and the combo's activated come from the user's actions, not from setText or
    // setCurrentIndex, so filling the panel does not trigger them.
    if (auto* e = qobject_cast<QLineEdit*>(w))
      connect(e, &QLineEdit::textEdited, this, [this] { Modificato(); });
    if (auto* c = qobject_cast<QComboBox*>(w))
      connect(c, &QComboBox::activated, this, [this] { Modificato(); });
    // textChanged, unlike the two signals above, also fires on setPlainText; riempiendo_ is what
    // stops Modificato from taking a refill for an edit.
    if (auto* t = qobject_cast<QPlainTextEdit*>(w))
      connect(t, &QPlainTextEdit::textChanged, this, [this] { Modificato(); });
    return w;
  };
  f->addRow(QStringLiteral("SETTORE:"), riga(QStringLiteral("SETTORE"), new QComboBox(dettaglio_)));
  auto* tipo = new QLineEdit(dettaglio_);
  tipo->setReadOnly(true);
  f->addRow(QStringLiteral("IMP./APP./SERV.:"), riga(QStringLiteral("TIPOLOGIA"), tipo));
  auto* codici = new QVBoxLayout;
  for (const char* c : {"CODICESTR", "MATRICOLA", "BARCODE"})
    codici->addWidget(riga(QLatin1String(c), new QLineEdit(dettaglio_)));
  f->addRow(QStringLiteral("COD./MATR./BARCODE:"), codici);
  f->addRow(QStringLiteral("FREQUENZA:"), riga(QStringLiteral("FREQUENZA"), new QComboBox(dettaglio_)));
  f->addRow(QStringLiteral("DESCRIZIONE BREVE:"),
            riga(QStringLiteral("DESCRIZIONE"), new QLineEdit(dettaglio_)));
  auto* note = new QPlainTextEdit(dettaglio_);
  note->setMaximumHeight(80);
  f->addRow(QStringLiteral("DESCRIZIONE ESTESA:"), riga(QStringLiteral("NOTE"), note));
  auto* umQta = new QHBoxLayout;
  umQta->addWidget(riga(QStringLiteral("UM"), new QLineEdit(dettaglio_)));
  umQta->addWidget(riga(QStringLiteral("QTA"), new QLineEdit(dettaglio_)));
  f->addRow(QStringLiteral("UM/Q.TA'"), umQta);
  // Kept out of campiDettaglio_ because it joins two fields for display and is not saved.
  clienteDettaglio_ = new QLabel(dettaglio_);
  clienteDettaglio_->setObjectName(QStringLiteral("DettCLIENTE"));
  clienteDettaglio_->setWordWrap(true);
  clienteDettaglio_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  f->addRow(QStringLiteral("CLIENTE:"), clienteDettaglio_);
  colonna->addStretch(1);
  barraModifiche_ = new QWidget(dettaglio_);
  barraModifiche_->setObjectName(QStringLiteral("BarraModifiche"));
  auto* b = new QHBoxLayout(barraModifiche_);
  b->setContentsMargins(0, 0, 0, 0);
  auto* applica = new QPushButton(QStringLiteral("Applica modifiche"), barraModifiche_);
  applica->setObjectName(QStringLiteral("BApplica"));
  auto* annulla = new QPushButton(QStringLiteral("Annulla modifiche"), barraModifiche_);
  annulla->setObjectName(QStringLiteral("BAnnullaModifiche"));
  b->addWidget(applica);
  b->addWidget(annulla);
  colonna->addWidget(barraModifiche_);
  barraModifiche_->hide();
  connect(applica, &QPushButton::clicked, this, [this] { ApplicaModifiche1Click(); });
  connect(annulla, &QPushButton::clicked, this, [this] { AnnullaModifiche1Click(); });
}

// Copies the current row into the panel. It does nothing while an edit is open, otherwise the
// typed values would be overwritten. With no current row the fields are emptied.
void TFrameElencoImpianti::RiempiDettaglio() {
  if (modifica_ || !dettaglio_->isVisible()) return;
  riempiendo_ = true;
  const RigaImpianto r = Corrente();
  for (auto it = campiDettaglio_.begin(); it != campiDettaglio_.end(); ++it) {
    const QVariant v = r.value(it.key());
    const QString t = Testo(v);
    if (auto* e = qobject_cast<QLineEdit*>(it.value())) e->setText(t);
    // The extended description is taken as it is, without the trimming of Testo, so leading or
    // trailing blank lines survive an edit of another field.
    if (auto* p = qobject_cast<QPlainTextEdit*>(it.value())) p->setPlainText(v.toString());
    if (auto* c = qobject_cast<QComboBox*>(it.value())) {
      // The search is by item data, not by the visible text. An entry added below for an unknown
      // value stays in the combo until the list is loaded again.
      int i = c->findData(t);
      if (i < 0 && !t.isEmpty()) {  // a value no longer in the table still shows
        c->addItem(t, t);
        i = c->count() - 1;
      }
      c->setCurrentIndex(i);
    }
  }
  const QString tipoIndirizzo = Testo(r.value(QStringLiteral("TIPOINDIRIZZO")));
  clienteDettaglio_->setText(Testo(r.value(QStringLiteral("RAGSOC1"))) +
                             (tipoIndirizzo.isEmpty() ? QString() : QStringLiteral(" - ") + tipoIndirizzo));
  riempiendo_ = false;
  AggiornaModifica();
}

// The first change opens the edit and keeps a copy of the listed row, which ApplicaModifiche1Click
// later passes as the state before the edit. Further changes return at once, as do refills, users
// without the menu right and an empty selection.
void TFrameElencoImpianti::Modificato() {
  if (riempiendo_ || modifica_ || !conMenu_ || Corrente().isEmpty()) return;
  inModifica_ = Corrente();
  modifica_ = true;
  AggiornaModifica();
}

// Aligns the panel with modifica_, conMenu_ and the current row. Call it after changing any of
// them. Disabling the tree and the filter keeps the user from moving to another row with an edit
// pending.
void TFrameElencoImpianti::AggiornaModifica() {
  barraModifiche_->setVisible(modifica_);
  albero_->setEnabled(!modifica_);
  filtro_->setEnabled(!modifica_);
  const bool conRiga = !Corrente().isEmpty();
  // Parts take their head's frequency.
  const bool testa = Corrente().value(QStringLiteral("LIVELLO")).toInt() <= 0;
  for (auto it = campiDettaglio_.begin(); it != campiDettaglio_.end(); ++it) {
    const bool attivo = conMenu_ && conRiga && it.key() != QLatin1String("TIPOLOGIA") &&
                        (it.key() != QLatin1String("FREQUENZA") || testa);
    // Text fields turn read-only instead of disabled, so their content can still be selected and
    // copied; combo boxes have no such state and are disabled.
    if (auto* e = qobject_cast<QLineEdit*>(it.value())) e->setReadOnly(!attivo);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(it.value())) p->setReadOnly(!attivo);
    else it.value()->setEnabled(attivo);
  }
}

// Returns true only when the data layer reports a write. False covers three cases: no edit open, a
// failure, after which the edit stays open, and a call that completes without writing, after which
// the edit closes.
bool TFrameElencoImpianti::ApplicaModifiche1Click() {
  if (!modifica_) return false;
  // Starts from the copy of the listed row so that fields not in the panel go through unchanged.
  RigaImpianto dopo = inModifica_;
  for (auto it = campiDettaglio_.begin(); it != campiDettaglio_.end(); ++it) {
    if (auto* e = qobject_cast<QLineEdit*>(it.value())) dopo.insert(it.key(), e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(it.value())) dopo.insert(it.key(), p->toPlainText());
    if (auto* c = qobject_cast<QComboBox*>(it.value())) dopo.insert(it.key(), c->currentData().toString());
  }
  // A quantity that does not read as a number keeps the listed one.
  dopo.insert(QStringLiteral("QTA"), leggiNumero(dopo.value(QStringLiteral("QTA")).toString())
                                         .value_or(inModifica_.value(QStringLiteral("QTA")).toDouble()));
  // errore starts true and is cleared by the last step, so an exception is told apart from a plain
  // false result.
  bool scritto = false, errore = true;
  Esegui([&] {
    scritto = albero_dati_.ApplicaModifiche(inModifica_, dopo);
    errore = false;
  });
  if (errore) return false;  // the message was shown; the edit stays
  modifica_ = false;
  // Reloaded: the database recomputes the codes of the row and of its parts (and a row deleted
  // meanwhile leaves the list).
  BQueryClick();
  return scritto;
}

// modifica_ must be cleared first, because RiempiDettaglio refuses to run during an edit. The tree
// was locked meanwhile, so the refill comes from the same row.
void TFrameElencoImpianti::AnnullaModifiche1Click() {
  modifica_ = false;
  RiempiDettaglio();
}

void TFrameElencoImpianti::Esegui(const std::function<void()>& lavoro) { EseguiOMostra(dm_, lavoro); }

// Reloads the rows for the current page and search text, rebuilds the tree and returns to the row
// that was current. If the query throws, righe_ keeps its old content, which is drawn again, and
// the result is false.
bool TFrameElencoImpianti::BQueryClick() {
  modifica_ = false;  // the list is emptied: an edit not applied goes with it
  bool ok = false;
  // Must be read before the rows are replaced and the tree is cleared, since Corrente needs both.
  const qint64 corrente = Corrente().value(QStringLiteral("ID")).toLongLong();
  Esegui([&] {
    righe_ = albero_dati_.Interroga(pagina_, cerca_->text());
    ok = true;
  });
  {
    // The rows are copied into the tree under the progress window.
    const std::unique_ptr<Avanzamento> barra =
        AvanzamentoCaricamento(dm_, QStringLiteral("Caricamento..."), righe_.size());
    Mostra(barra.get());
  }
  if (corrente > 0) Posiziona(corrente);
  // Needed even after Posiziona: when no row becomes current again, no selection signal is sure to
  // arrive and the panel would keep old values.
  RiempiDettaglio();
  return ok;
}

// Builds the tree in one pass over righe_. A row goes under its parent only if the parent came
// earlier; otherwise it becomes a root. With rows 10 (parent 0), 11 (parent 10) and 12 (parent 99,
// not listed), 11 hangs under 10, while 10 and 12 are roots.
void TFrameElencoImpianti::Mostra(Avanzamento* barra) {
  const QList<ColonnaImpianti>& colonne = colonne_;
  modello_->clear();
  QStringList titoli;
  for (const ColonnaImpianti& c : colonne) titoli << c.titolo;
  modello_->setHorizontalHeaderLabels(titoli);
  QHash<qint64, QStandardItem*> nodi;
  for (const RigaImpianto& r : righe_) {
    QList<QStandardItem*> celle;
    const bool nascosto = r.value(QStringLiteral("VISIBILE")).toString().trimmed() == QLatin1String("N");
    for (const ColonnaImpianti& c : colonne) {
      QString t = Testo(r.value(c.campo));
      // The icon column shows the first letter of TIPOLOGIA instead of its own field.
      if (c.campo == QLatin1String("TIPO_ICONA")) t = Testo(r.value(QStringLiteral("TIPOLOGIA"))).left(1);
      if (c.campo == QLatin1String("DOC_COLLEGATI") || c.campo == QLatin1String("CONTA_CONTRATTI"))
        t = r.value(c.campo).toInt() > 0 ? QStringLiteral("●") : QString();
      // Two counters share one symbol. Counts of 2 and 0 give a full dot, 0 and 3 a hollow one, 2
      // and 3 the diamond, 0 and 0 nothing.
      if (c.campo == QLatin1String("CONTA_OPERAZ")) {
        const bool proprie = r.value(QStringLiteral("CONTA_OPERAZ")).toInt() > 0;
        const bool figli = r.value(QStringLiteral("CONTA_OPERAZ2")).toInt() > 0;
        t = proprie && figli ? QStringLiteral("◆") : proprie ? QStringLiteral("●") : figli ? QStringLiteral("○") : QString();
      }
      auto* cella = new QStandardItem(t);
      // Hidden rows get their own colours because they are still in the tree and appear when the
      // check box is on.
      if (nascosto) {
        cella->setForeground(QColor(Qt::darkBlue));
        cella->setBackground(QColor(192, 192, 192));
      }
      celle << cella;
    }
    const qint64 id = r.value(QStringLiteral("ID")).toLongLong();
    // This is the ID that IdDi, ApplicaFiltro and Posiziona read back. It requires at least one
    // column, so colonne_ must be filled before drawing.
    celle[0]->setData(id, Qt::UserRole);
    if (QStandardItem* padre = nodi.value(r.value(QStringLiteral("PARENTID")).toLongLong()))
      padre->appendRow(celle);
    else
      modello_->appendRow(celle);
    nodi.insert(id, celle[0]);
    if (barra) barra->Avanza();
  }
  for (int i = 0; i < colonne.size(); ++i) {
    albero_->setColumnHidden(i, !colonne[i].visibile);
    // The branches are drawn in the code's column: the first columns are hidden or icons.
    if (colonne[i].campo == QLatin1String("CODICESTR")) albero_->setTreePosition(i);
  }
  albero_->header()->setSectionsMovable(false);
  // Column widths are measured on the rows that are laid out, so the branches are opened for the
  // measurement and closed again afterwards.
  albero_->expandAll();
  for (int i = 0; i < colonne.size(); ++i)
    if (colonne[i].visibile) albero_->resizeColumnToContents(i);
  albero_->collapseAll();
  ApplicaFiltro();
}

// Hides or shows rows already in the tree, without a query. Hiding a row also takes its whole
// branch out of sight. Each tree row is looked up by scanning righe_, so the cost grows with the
// square of the number of rows.
void TFrameElencoImpianti::ApplicaFiltro() {
  const bool tutti = nascosti_->isChecked();
  // A std::function, captured by reference, lets the lambda call itself for the children.
  std::function<void(const QModelIndex&)> visita = [&](const QModelIndex& padre) {
    for (int r = 0; r < modello_->rowCount(padre); ++r) {
      const QModelIndex i = modello_->index(r, 0, padre);
      const qint64 id = i.data(Qt::UserRole).toLongLong();
      bool nascosto = false;
      for (const RigaImpianto& x : righe_)
        if (x.value(QStringLiteral("ID")).toLongLong() == id)
          nascosto = x.value(QStringLiteral("VISIBILE")).toString().trimmed() == QLatin1String("N");
      albero_->setRowHidden(r, padre, nascosto && !tutti);
      visita(i);
    }
  };
  visita(QModelIndex());
}

// Makes the row with this ID current, which also refills the panel through currentChanged, and
// leaves the tree fully expanded. An ID of 0 means the first row. If the ID is not in the tree, or
// the tree is empty, the current row does not change.
void TFrameElencoImpianti::Posiziona(qint64 id) {
  albero_->expandAll();
  const QModelIndexList trovati =
      id == 0 ? QModelIndexList{modello_->index(0, 0)}
              : modello_->match(modello_->index(0, 0), Qt::UserRole, id, 1,
                                Qt::MatchExactly | Qt::MatchRecursive);
  if (!trovati.isEmpty() && trovati[0].isValid()) albero_->setCurrentIndex(trovati[0]);
}

// Returns a copy, which stays valid when righe_ is replaced. With no match it is empty, so callers
// test isEmpty or find an ID of 0.
RigaImpianto TFrameElencoImpianti::Corrente() const {
  const qint64 id = IdDi(albero_->currentIndex());
  for (const RigaImpianto& r : righe_)
    if (r.value(QStringLiteral("ID")).toLongLong() == id) return r;
  return {};
}

// Sets up the entries that depend on the context alone; PreparaMenu then adapts them to the row at
// each opening. It recognises some by object name and others by their text, so both must be kept
// in step between the two methods.
void TFrameElencoImpianti::CostruisciMenu() {
  menu_->clear();
  // Null means that this context has no such submenu; PreparaMenu and CaricaImpiantiAssociabili
  // test for it before filling one.
  menuNuovo_ = menuSub_ = menuAssocia_ = nullptr;
  const auto voce = [this](QMenu* m, const QString& t, std::function<void()> f) {
    QAction* a = m->addAction(t);
    connect(a, &QAction::triggered, this, std::move(f));
    return a;
  };
  const ContestoImpianti c = pagina_.contesto;
  if (c == ContestoImpianti::Contratto) {
    menuAssocia_ = menu_->addMenu(QStringLiteral("Associa al contratto"));
    voce(menu_, QStringLiteral("Disassocia dal contratto"), [this] { Disassocia1Click(); })
        ->setObjectName(QStringLiteral("Disassocia"));
    voce(menu_, QStringLiteral("Visualizza"), [this] { OperazioneSuImpianto(5); });
    // Filled here and after each association or removal, not at each opening like the other
    // submenus.
    CaricaImpiantiAssociabili();
    return;
  }
  if (c == ContestoImpianti::Tipici || c == ContestoImpianti::Cliente) {
    menuNuovo_ = menu_->addMenu(c == ContestoImpianti::Tipici ? QStringLiteral("Nuovo")
                                                               : QStringLiteral("Nuovo impianto"));
    menuSub_ = menu_->addMenu(QStringLiteral("Nuovo subimpianto"));
    voce(menu_, QStringLiteral("Visualizza"), [this] { OperazioneSuImpianto(5); });
    menu_->addSeparator();
    voce(menu_, QStringLiteral("Clona (pari livello)"), [this] { Clona1Click(ClonaPariLivello); });
    voce(menu_, QStringLiteral("Clona (pari livello - senza dettagli)"),
         [this] { Clona1Click(ClonaPariLivelloSenzaDettagli); });
    voce(menu_, QStringLiteral("Clona a livello 0"), [this] { Clona1Click(ClonaLivello0); });
    voce(menu_, QStringLiteral("Clona a livello 0 (senza dettagli)"),
         [this] { Clona1Click(ClonaLivello0SenzaDettagli); });
    menu_->addSeparator();
  } else {
    voce(menu_, QStringLiteral("Visualizza"), [this] { OperazioneSuImpianto(5); });
    voce(menu_, QStringLiteral("Apri scheda cliente"), [this] {
      const qint64 cliente = Corrente().value(QStringLiteral("CLIENTE")).toLongLong();
      if (cliente > 0) dm_.ApriSchedaCliente(cliente);
    })->setObjectName(QStringLiteral("ApriCliente"));
  }
  QMenu* stato = menu_->addMenu(QStringLiteral("Imposta stato di visualizzazione..."));
  voce(stato, QStringLiteral("Visibile"), [this] { Visibile1Click(true); });
  voce(stato, QStringLiteral("Nascosto"), [this] { Visibile1Click(false); });
  voce(menu_, QStringLiteral("Elimina"), [this] { Elimina1Click(); });
  // The separator is named so that it can disappear together with the entry below it.
  menu_->addSeparator()->setObjectName(QStringLiteral("SepContratti"));
  voce(menu_, QStringLiteral("Apri contratti collegati"), [this] { Apricontratto1Click(); })
      ->setObjectName(QStringLiteral("ApriContratti"));
}

void TFrameElencoImpianti::PreparaMenu() {
  const RigaImpianto r = Corrente();
  const bool suVoce = !r.isEmpty();
  for (QAction* a : menu_->actions()) {
    const QString t = a->text();
    // Matches the visible texts: the Clona prefix covers all four clone entries, and Imposta stato
    // the visibility submenu. Rewording an entry takes it out of this rule.
    if (t.startsWith(QLatin1String("Clona")) || t == QLatin1String("Visualizza") ||
        t == QLatin1String("Elimina") || t.startsWith(QLatin1String("Imposta stato")))
      a->setVisible(suVoce);
    if (a->objectName() == QLatin1String("ApriContratti") ||
        a->objectName() == QLatin1String("SepContratti"))
      a->setVisible(r.value(QStringLiteral("CONTA_CONTRATTI")).toInt() > 0);
    if (a->objectName() == QLatin1String("ApriCliente"))
      a->setVisible(r.value(QStringLiteral("CLIENTE")).toLongLong() > 0);
    // Only the row that is its own CAPOFILAID can be detached; on its parts the entry is hidden.
    // Disassocia1Click makes the same test again.
    if (a->objectName() == QLatin1String("Disassocia"))
      a->setVisible(suVoce && r.value(QStringLiteral("ID")) == r.value(QStringLiteral("CAPOFILAID")));
  }
  // Reads the types of one sector in menu order. If the query fails before any row is read, the
  // list is empty and so is the submenu.
  const auto tipi = [this](const QString& settore) {
    QList<std::pair<QString, int>> l;
    Esegui([&] {
      QueryDati q(dm_.Connessione,
                  "select OGGETTO, TAGMENU from SETTORI_OGGETTI where SETTORE = ? order by ORDINE",
                  {settore});
      while (q.next()) l << std::pair{q.value(0).toString(), q.value(1).toInt()};
    });
    return l;
  };
  if (menuNuovo_) {
    menuNuovo_->clear();
    if (pagina_.contesto == ContestoImpianti::Tipici) {
      for (const auto& [tipo, tag] : tipi(pagina_.settore))
        connect(menuNuovo_->addAction(tipo), &QAction::triggered, this,
                [this, tipo = tipo] { OperazioneSuImpianto(3, tipo, pagina_.settore); });
    } else {
      QStringList settori;
      Esegui([&] {
        QueryDati q(dm_.Connessione,
                    "select SETTORE from SETTORI_OGGETTI group by SETTORE order by SETTORE");
        while (q.next()) settori << q.value(0).toString();
      });
      for (const QString& s : settori) {
        // The sector is later taken back from this title by cutting its first 9 characters, the
        // length of the prefix with its space: "Settore: ABC" gives "ABC". A change to the prefix
        // must change that number too.
        QMenu* sm = menuNuovo_->addMenu(QStringLiteral("Settore: ") + s);
        for (const auto& [tipo, tag] : tipi(s))
          connect(sm->addAction(tipo), &QAction::triggered, this,
                  [this, tipo = tipo, settore = sm->title().mid(9)] {
                    OperazioneSuImpianto(140, tipo, settore);
                  });
      }
    }
  }
  if (menuSub_) {
    menuSub_->menuAction()->setVisible(suVoce);
    menuSub_->clear();
    if (suVoce) {
      // The new item goes one level below the current row: on a row of level 1 the title reads
      // "Nuovo ... di liv. 2". The types offered are those of the row's own sector.
      menuSub_->setTitle(QStringLiteral("Nuovo ... di liv. ") +
                         QString::number(r.value(QStringLiteral("LIVELLO")).toInt() + 1));
      for (const auto& [tipo, tag] : tipi(r.value(QStringLiteral("SETTORE")).toString()))
        connect(menuSub_->addAction(tipo), &QAction::triggered, this,
                [this, tipo = tipo] { OperazioneSuImpianto(4, tipo); });
    }
  }
}

// Turns a command code into the name, title and inputs of a plant window: 3 and 140 create an
// item, 4 creates one under the current row, 5 opens the current row. Codes 4 and 5 do nothing
// without a current row, and other codes are ignored.
void TFrameElencoImpianti::OperazioneSuImpianto(int codice, const QString& tipo,
                                                const QString& settore) {
  const RigaImpianto r = Corrente();
  IngressiImpianto in;
  in.idcliente = pagina_.contesto == ContestoImpianti::Cliente ? pagina_.idContesto : 0;
  in.is_tipo = pagina_.contesto == ContestoImpianti::Tipici;
  QString nome, titolo;
  if (codice == 3 || codice == 140) {
    nome = NomeFinestraImpianti(QStringLiteral("Nuovo_") + tipo + QStringLiteral("_000"));
    titolo = QStringLiteral("Nuovo ") + tipo;
    // Code 3 is used on the Tipici page, which has a single sector; code 140 comes from the
    // submenus by sector and brings its own.
    in.settore = codice == 3 ? pagina_.settore : settore;
    in.tipo = tipo;
  } else if (codice == 4) {
    if (r.isEmpty()) return;
    nome = QStringLiteral("NuovoSub_") + r.value(QStringLiteral("ID")).toString();
    titolo = QStringLiteral("Nuovo ") + tipo + QStringLiteral(" (sub di \"") +
             Testo(r.value(QStringLiteral("CODICECOMPLETO"))) + QStringLiteral("\")");
    in.idimpiantopadre = r.value(QStringLiteral("ID")).toLongLong();
    in.settore = r.value(QStringLiteral("SETTORE")).toString();
    in.tipo = tipo;
  } else if (codice == 5) {
    if (r.isEmpty()) return;
    nome = QStringLiteral("Visualizza_Impianto_") + r.value(QStringLiteral("ID")).toString();
    titolo = Testo(r.value(QStringLiteral("TIPOLOGIA"))) + QStringLiteral(" - ") +
             Testo(r.value(QStringLiteral("CODICESTR"))) + QStringLiteral(" - ") +
             Testo(r.value(QStringLiteral("DESCRIZIONE")));
    in.idimpianto = r.value(QStringLiteral("ID")).toLongLong();
    in.settore = pagina_.settore;
    // Tipici has no customer to pass and Cliente has already set its own; on the other pages the
    // customer must come from the row.
    if (pagina_.contesto != ContestoImpianti::Tipici && pagina_.contesto != ContestoImpianti::Cliente)
      in.idcliente = r.value(QStringLiteral("CLIENTE")).toLongLong();
    // A row without a customer is treated as a type even when it is opened from a page other than
    // Tipici.
    in.is_tipo = in.is_tipo || r.value(QStringLiteral("CLIENTE")).toLongLong() == 0;
  } else {
    return;
  }
  TWImpianto::Apri(dm_, nome, titolo, in);
}

// The new row can be selected only after the reload has brought it into the tree. On failure nuovo
// stays 0 and the reload's own return to the previous row stands.
void TFrameElencoImpianti::Clona1Click(int comando) {
  const qint64 id = Corrente().value(QStringLiteral("ID")).toLongLong();
  if (id <= 0) return;
  qint64 nuovo = 0;
  Esegui([&] {
    const Attesa attesa(dm_.interazione());
    nuovo = albero_dati_.Clona(comando, id, pagina_);
  });
  BQueryClick();
  if (nuovo > 0) Posiziona(nuovo);
}

// Unlike the other commands it does not reload: after the database deletion it removes the branch
// from the tree and the same rows from righe_, keeping the two aligned.
void TFrameElencoImpianti::Elimina1Click() {
  const qint64 id = Corrente().value(QStringLiteral("ID")).toLongLong();
  if (id <= 0) return;
  bool eliminato = false;
  Esegui([&] { eliminato = albero_dati_.Elimina(id); });
  if (!eliminato) return;
  const QModelIndex i = albero_->currentIndex().siblingAtColumn(0);
  modello_->removeRow(i.row(), i.parent());
  // The sub-items went with it.
  QSet<qint64> via{id};
  QVector<RigaImpianto> restanti;
  for (const RigaImpianto& r : righe_) {
    if (via.contains(r.value(QStringLiteral("ID")).toLongLong()) ||
        via.contains(r.value(QStringLiteral("PARENTID")).toLongLong())) {
      via.insert(r.value(QStringLiteral("ID")).toLongLong());
      continue;
    }
    restanti << r;
  }
  righe_ = restanti;
}

// Once the database has accepted the change, the flag is updated in righe_ and the tree redrawn
// from memory, without a query. Mostra clears the tree and with it the current row, so Posiziona
// has to follow.
void TFrameElencoImpianti::Visibile1Click(bool visibile) {
  const qint64 id = Corrente().value(QStringLiteral("ID")).toLongLong();
  if (id <= 0) return;
  bool fatto = false;
  Esegui([&] { fatto = albero_dati_.ImpostaVisibile(id, visibile); });
  if (!fatto) return;
  for (RigaImpianto& r : righe_)
    if (r.value(QStringLiteral("ID")).toLongLong() == id)
      r.insert(QStringLiteral("VISIBILE"), visibile ? QStringLiteral("S") : QStringLiteral("N"));
  Mostra();
  Posiziona(id);
}

// Does nothing outside the contract page, where the submenu does not exist. The submenu is hidden
// when the contract has no customer, and also when reading the customer fails, because conCliente
// is then still false.
void TFrameElencoImpianti::CaricaImpiantiAssociabili() {
  if (!menuAssocia_) return;
  menuAssocia_->clear();
  QVector<RigaImpianto> voci;
  bool conCliente = false;
  Esegui([&] {
    QueryDati q(dm_.Connessione, "select CLIENTE from CONTRATTI where PROGRESSIVO = ?",
                {pagina_.idContesto});
    conCliente = q.next() && q.value(0).toLongLong() > 0;
    voci = albero_dati_.ImpiantiAssociabili(pagina_.idContesto);
  });
  menuAssocia_->menuAction()->setVisible(conCliente);
  for (const RigaImpianto& v : voci) {
    const qint64 id = v.value(QStringLiteral("ID")).toLongLong();
    connect(menuAssocia_->addAction(v.value(QStringLiteral("voce")).toString()), &QAction::triggered,
            this, [this, id] { Associa(id); });
  }
}

// Uses the same operation as a drop on the contract page, with no target row and no command. The
// submenu is reloaded because the association may change which plants can still be chosen.
void TFrameElencoImpianti::Associa(qint64 impianto) {
  Esegui([&] { albero_dati_.Trascina(impianto, pagina_, 0, std::nullopt); });
  BQueryClick();
  CaricaImpiantiAssociabili();
}

void TFrameElencoImpianti::Disassocia1Click() {
  const RigaImpianto r = Corrente();
  if (r.isEmpty() || r.value(QStringLiteral("ID")) != r.value(QStringLiteral("CAPOFILAID"))) return;
  bool fatto = false;
  Esegui([&] {
    fatto = albero_dati_.Disassocia(pagina_.idContesto, r.value(QStringLiteral("ID")).toLongLong());
  });
  if (!fatto) return;
  BQueryClick();
  CaricaImpiantiAssociabili();
}

// One linked contract opens its card directly; several are handed to window operation 152 with the
// plant's ID; with none, or after an error, nothing happens.
void TFrameElencoImpianti::Apricontratto1Click() {
  const RigaImpianto r = Corrente();
  if (r.isEmpty()) return;
  QList<AlberoImpianti::ContrattoCollegato> l;
  Esegui([&] { l = albero_dati_.ContrattiCollegati(r.value(QStringLiteral("ID")).toLongLong()); });
  if (l.size() == 1) {
    CartaContratto c;
    c.nome = QStringLiteral("Visualizza_Contratto_") + QString::number(l[0].id);
    // The customer's name is added in brackets only when there is one: code C12 without a name
    // gives Contratto: "C12".
    c.titolo = QStringLiteral("Contratto: \"") + l[0].codice + u'"' +
               (l[0].ragsoc.isEmpty() ? QString() : QStringLiteral(" (") + l[0].ragsoc + u')');
    c.ingressi.id_contratto = l[0].id;
    c.ingressi.id_cliente = c.ingressi.id_indirizzo = l[0].cliente;
    TWContratto::Apri(dm_, c);
  } else if (l.size() > 1) {
    dm_.OperazioneSuFinestra(152, QVariantList{r.value(QStringLiteral("ID"))});
  }
}

// The drag object takes ownership of the data. Only a copy action is offered, so the source tree
// changes nothing by itself; what the drop means is decided by the receiving page.
void TFrameElencoImpianti::IniziaTrascinamento(QAbstractItemView& vista) {
  const qint64 id = IdDi(vista.currentIndex());
  if (id <= 0 || !AccettaTrascinamenti()) return;
  auto* drag = new QDrag(&vista);
  drag->setMimeData(DatiTrascinamento(id));
  drag->exec(Qt::CopyAction);
}

bool TFrameElencoImpianti::AccettaSopra(const QMimeData& dati) const {
  return dati.hasText() && pagina_.contesto != ContestoImpianti::Impianto &&
         pagina_.contesto != ContestoImpianti::TuttiClienti;
}

// Over blank space the target ID is 0, meaning no row to drop under.
bool TFrameElencoImpianti::Rilascia(const QMimeData& dati, const QPoint& punto) {
  return AccettaDrop(dati, IdDi(albero_->indexAt(punto)));
}

bool TFrameElencoImpianti::AccettaTrascinamenti() const {
  return pagina_.contesto != ContestoImpianti::Impianto &&
         pagina_.contesto != ContestoImpianti::Contratto;
}

// The ID travels as decimal text in its own format, 42 as "42", and AccettaDrop reads it back. The
// caller takes ownership of the returned object.
QMimeData* TFrameElencoImpianti::DatiTrascinamento(qint64 id) const {
  auto* d = new QMimeData;
  // The text matters only by being there: AccettaSopra requires hasText and would refuse the drag
  // without it.
  d->setText(QStringLiteral("Menu"));
  d->setData(QString::fromLatin1(TipoImpiantoTrascinato), QByteArray::number(id));
  return d;
}

// On Tipici the drop is only recorded and a menu asks what to do, so true there means taken in
// charge, not done. On the customer and contract pages the operation runs at once, and true means
// that it returned an ID.
bool TFrameElencoImpianti::AccettaDrop(const QMimeData& dati, qint64 sotto) {
  const ContestoImpianti c = pagina_.contesto;
  if (c == ContestoImpianti::Impianto || c == ContestoImpianti::TuttiClienti) return false;
  // Data without this format gives an empty array, hence 0; on Tipici the menu then opens with its
  // entries disabled.
  const qint64 trascinato = dati.data(QString::fromLatin1(TipoImpiantoTrascinato)).toLongLong();
  if (c == ContestoImpianti::Tipici) {
    // Kept in members because the menu's choice arrives later, in ClonaCopia1Click, when the drop
    // data is no longer available.
    trascinato_ = trascinato;
    sotto_ = sotto;
    for (QAction* a : menuTrascina_->actions()) a->setEnabled(trascinato_ > 0);
    menuTrascina_->popup(QCursor::pos());
    return true;
  }
  qint64 nuovo = 0;
  Esegui([&] {
    const Attesa attesa(dm_.interazione());
    nuovo = albero_dati_.Trascina(trascinato, pagina_, sotto, std::nullopt);
  });
  BQueryClick();
  if (c == ContestoImpianti::Contratto) CaricaImpiantiAssociabili();
  if (nuovo > 0) Posiziona(nuovo);
  return nuovo > 0;
}

// Second half of a drop on Tipici: carries out the chosen command on the row and target stored by
// AccettaDrop.
void TFrameElencoImpianti::ClonaCopia1Click(ComandoTrascina comando) {
  if (trascinato_ <= 0) return;
  qint64 nuovo = 0;
  Esegui([&] {
    const Attesa attesa(dm_.interazione());
    nuovo = albero_dati_.Trascina(trascinato_, pagina_, sotto_, comando);
  });
  // Clears the pending drop, even after a failure, so the same row cannot be processed twice; a
  // new drop is needed to set it again.
  trascinato_ = 0;
  BQueryClick();
  if (nuovo > 0) Posiziona(nuovo);
}

// Registers the creators of the plant and contract frames. They hold dm by reference, so it must
// outlive the registries. Each frame gets the host as its Qt parent, which deletes it.
void RegistraFinestreImpianti(TDM_RK& dm) {
  const CreaFrame crea = [&dm](TWRicarichi_RK& host, int quale, const QVariant& p) -> QWidget* {
    auto* f = new TFrameElencoImpianti(dm, &host);
    QVariantList par = p.toList();
    // Code 141 always means all customers, whatever parameters were passed; 140 uses them as they
    // come.
    if (quale == 141) par = {QStringLiteral("TUTTICLIENTI"), QString()};
    f->InitFrameElencoImpianti(par);
    return f;
  };
  RegistroFrame::di(dm).registra(140, crea);
  RegistroFrame::di(dm).registra(141, crea);
  TWContratto::Registra(dm);
  // The subject card's plant and contract pages: the card hands ["CLIENTE", subject id].
  RegistroPagineArticolo& pagine = RegistroPagineArticolo::di(dm);
  pagine.registra(PaginaImpianti, [&dm](QWidget* pagina, const QString& nome,
                                        const QVariantList& parametri) -> QWidget* {
    auto* f = new TFrameElencoImpianti(dm, pagina);
    // Replaces the fixed object name given by the constructor with the one chosen by the card.
    f->setObjectName(nome);
    f->InitFrameElencoImpianti(parametri);
    return f;
  });
  pagine.registra(PaginaContratti, [&dm](QWidget* pagina, const QString& nome,
                                         const QVariantList& parametri) -> QWidget* {
    auto* f = new TFrameElencoContratti(dm, pagina);
    f->setObjectName(nome);
    f->InitFrameElencoContratti(parametri);
    return f;
  });
}

}  // namespace orv
