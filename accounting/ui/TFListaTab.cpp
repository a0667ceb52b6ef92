/*
 * A list window over one database table, used to maintain its records or, with IsTabella, to pick
 * one. The caller sets table, columns and options first; showEvent then builds the grid around a
 * cached dataset. Sorting, column filters and quick search do not rearrange loaded rows: they
 * change Ordinamento or FilterText and call apri, which queries again. Record changes are made in
 * the dataset, written by salva and followed by a reload. In pick mode OK leaves the chosen fields
 * in ValueResult. TFSearch is the small box that completes a search text during typing.
 */
#include "accounting/ui/TFListaTab.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "accounting/core/Util.h"
#include "accounting/ui/UtilFinestre.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSetInCache.h"
#include "platform/dataset/DataSetModel.h"

namespace orv::contabilita {

namespace {
// Column captions over the dataset's field names.
class Didascalie : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Keyed by dataset column, not by position on screen, so a caption follows its column when
  // showEvent moves the sections.
  QHash<int, QString> titoli;
  QVariant headerData(int s, Qt::Orientation o, int ruolo) const override {
    if (o == Qt::Horizontal && ruolo == Qt::DisplayRole && titoli.contains(s)) return titoli[s];
    return QIdentityProxyModel::headerData(s, o, ruolo);
  }
};

constexpr char kSuggerimento[] =
    "  Iniziare a digitare per avviare la ricerca - ? per avviare la ricerca sul secondo campo "
    "(es. RAGIONE SOCIALE)";
}

TFListaTab::TFListaTab(QWidget* parent)
    : QDialog(parent),
      griglia_(new QTableView(this)),
      rigaFiltri_(new QWidget(this)),
      stato_(new QStatusBar(this)) {
  setObjectName("FListaTab");
  setWindowTitle(QStringLiteral("Lista"));
  Filtro.clear();
  IfCodice = true;
  Modificabile = true;
  nuovo_ = new QPushButton(QStringLiteral("Nuovo"), this);
  modifica_ = new QPushButton(QStringLiteral("Modifica"), this);
  elimina_ = new QPushButton(QStringLiteral("Elimina"), this);
  stampa_ = new QPushButton(QStringLiteral("Stampa"), this);
  ok_ = new QPushButton(QStringLiteral("OK"), this);
  esci_ = new QPushButton(QStringLiteral("Esci"), this);
  // These start hidden and showEvent reveals the ones that suit the mode; Esci stays visible in
  // both modes.
  for (QPushButton* b : {nuovo_, modifica_, elimina_, stampa_, ok_}) b->hide();
  ok_->setDefault(true);
  auto* pannello = new QHBoxLayout;
  for (QPushButton* b : {nuovo_, modifica_, elimina_, stampa_}) pannello->addWidget(b);
  pannello->addStretch();
  pannello->addWidget(ok_);
  pannello->addWidget(esci_);
  auto* l = new QVBoxLayout(this);
  l->addLayout(pannello);
  // Passing the widget installs the layout on it, so no pointer is kept; showEvent reaches it
  // through rigaFiltri_->layout().
  new QHBoxLayout(rigaFiltri_);
  rigaFiltri_->layout()->setContentsMargins(0, 0, 0, 0);
  l->addWidget(rigaFiltri_);
  l->addWidget(griglia_);
  l->addWidget(stato_);
  stato_->showMessage(QString::fromUtf8(kSuggerimento));
  griglia_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  griglia_->setSelectionBehavior(QAbstractItemView::SelectRows);
  griglia_->setSelectionMode(QAbstractItemView::SingleSelection);
  griglia_->setAlternatingRowColors(true);
  // The view does not sort by itself. With the indicator shown and the sections clickable, a
  // header click still flips the indicator, and sortIndicatorChanged, connected below, reloads in
  // the new order.
  griglia_->setSortingEnabled(false);
  griglia_->horizontalHeader()->setSortIndicatorShown(true);
  griglia_->horizontalHeader()->setSectionsClickable(true);
  griglia_->horizontalHeader()->setStretchLastSection(true);
  griglia_->installEventFilter(this);
  griglia_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(griglia_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // A pick list that is not Modificabile gets no editing menu. Outside pick mode the menu
    // appears whatever Modificabile says.
    if (IsTabella && !Modificabile) return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("&Inserisci"), this, &TFListaTab::Inseriscinuovorecord1Click);
    menu.addAction(QStringLiteral("&Modifica"), this, &TFListaTab::Modificarecord1Click);
    menu.addAction(QStringLiteral("&Cancella"), this, &TFListaTab::Cancellarecord1Click);
    menu.exec(griglia_->viewport()->mapToGlobal(p));
  });
  connect(griglia_->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this,
          &TFListaTab::DBGrid1DataControllerSortingChanged);
  // Each keystroke in a filter cell restarts this one-shot timer, so the query waits for a 400 ms
  // pause: ROSSI typed at 100 ms per letter loads once, not five times.
  ritardoFiltro_.setSingleShot(true);
  ritardoFiltro_.setInterval(400);
  connect(&ritardoFiltro_, &QTimer::timeout, this, &TFListaTab::DBGrid1DataControllerFilterBeforeChange);
  connect(nuovo_, &QPushButton::clicked, this, &TFListaTab::Inseriscinuovorecord1Click);
  connect(modifica_, &QPushButton::clicked, this, &TFListaTab::Modificarecord1Click);
  connect(elimina_, &QPushButton::clicked, this, &TFListaTab::Cancellarecord1Click);
  connect(ok_, &QPushButton::clicked, this, &TFListaTab::BitBtn1Click);
  connect(esci_, &QPushButton::clicked, this, &QDialog::reject);
  connect(griglia_, &QTableView::doubleClicked, this, [this] {
    if (IsTabella) BitBtn1Click();
    else Modificarecord1Click();
  });
}

// Defaulted here, where the included headers make DataSetInCache and DataSetModel complete types,
// as destroying query_ and modello_ requires.
TFListaTab::~TFListaTab() = default;

// Gives the text for the current filters and order, without the values to bind. The namespace
// prefix is required, because the plain name would find this member instead of the free function.
QString TFListaTab::MakeQuery(const QString& _Filtro) const {
  return contabilita::MakeQuery(*this, FilterText, Ordinamento, _Filtro).testo;
}

// Each load goes through here. Dataset and model are created once and reused, so the grid's model
// stays valid across reloads. False means either a query that is not valid, which leaves the
// dataset untouched, or a failed load, which is reported. AfterOpen runs after each successful
// load, including those caused by a filter or a sort.
bool TFListaTab::apri() {
  const TestoSql sql = contabilita::MakeQuery(*this, FilterText, Ordinamento);
  if (!sql.valido) return false;
  if (!query_) {
    query_ = std::make_unique<DataSetInCache>(Connection);
    modello_ = std::make_unique<DataSetModel>(query_.get());
  }
  query_->Tabella = TableName;
  query_->Chiave = CampoIndice1;
  query_->SetSQL(sql.testo);
  // Values are bound by position, counting from zero: the first goes to parameter P0, the second
  // to P1.
  for (int i = 0; i < sql.valori.size(); ++i) query_->SetParametro(QStringLiteral("P%1").arg(i), sql.valori[i]);
  if (!query_->Carica()) {
    InterazioneAttiva().Messaggio(query_->UltimoErrore(), TMErrore, QStringLiteral("OK"));
    return false;
  }
  if (AfterOpen) AfterOpen(*query_);
  return true;
}

// Each showing starts again ordered by CampoIndice1 and with no filter, whatever the last one
// left. The load precedes the grid set-up because the columns are looked up in the dataset's
// fields.
void TFListaTab::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Ordinamento = CampoIndice1;
  FilterText.clear();
  if (CampoIndice1.trimmed().isEmpty() && CampoIndice2.trimmed().isEmpty()) stato_->clearMessage();
  setWindowTitle(Titolo);
  apri();
  auto* didascalie = new Didascalie(griglia_);
  didascalie->setSourceModel(modello_.get());
  griglia_->setModel(didascalie);
  // One column per element of Colonne, in order; the others hidden.
  int somma = 0;
  QList<int> visibili;
  for (int c = 0; c < query_->FieldCount(); ++c) griglia_->setColumnHidden(c, true);
  for (int i = 0; i < Colonne.size(); ++i) {
    const int c = query_->FindField(Colonne[i]);
    if (c < 0) continue;
    griglia_->setColumnHidden(c, false);
    // moveSection wants positions on screen, and earlier moves shift them, so visualIndex is asked
    // again each time. With fields A, B, C, D and Colonne C, B: C goes from 2 to 0, giving C, A,
    // B, D; B is now at 2 and goes to 1, giving C, B, A, D.
    griglia_->horizontalHeader()->moveSection(griglia_->horizontalHeader()->visualIndex(c), i);
    didascalie->titoli[c] = TitoliColonne.value(i);
    somma += griglia_->columnWidth(c);
    visibili << c;
  }
  // The filter row: one upper-case cell per column.
  qDeleteAll(filtri_);
  filtri_.clear();
  for (int i = 0; i < Colonne.size(); ++i) {
    auto* cella = new QLineEdit(rigaFiltri_);
    cella->setPlaceholderText(QStringLiteral("Clicca qui per definire un filtro"));
    // setText does not emit textEdited, so raising the case here does not call the lambda again.
    // It does move the cursor to the end, hence the saved position: a b typed inside AC gives ABC
    // with the cursor still after the B.
    connect(cella, &QLineEdit::textEdited, this, [this, cella](const QString& t) {
      const int pos = cella->cursorPosition();
      cella->setText(t.toUpper());
      cella->setCursorPosition(pos);
      ritardoFiltro_.start();
    });
    rigaFiltri_->layout()->addWidget(cella);
    filtri_ << cella;
  }
  // Column widths plus a margin give the wanted width: 600 becomes 647. Below, max keeps room for
  // the buttons and min keeps the window within the screen, taken as 1920 wide when none is
  // reported.
  const int b = somma + 47;
  const int schermo = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().width() : 1920;
  if (IsTabella) {
    resize(std::min(schermo, std::max(b, ok_->width() + esci_->width() + 32)), height());
    ok_->show();
  } else {
    int pulsanti = 56;
    for (QPushButton* p : {nuovo_, modifica_, elimina_, stampa_, esci_}) pulsanti += p->width();
    resize(std::min(schermo, std::max(b, pulsanti)), height());
    nuovo_->show();
    modifica_->show();
    elimina_->show();
    stampa_->setVisible(!ReportName.trimmed().isEmpty());
  }
  // A valid SearchIndice1 chooses the starting row. RecNo doubles as the grid row number and is
  // negative when there is no current record.
  if (!CampoIndice1.trimmed().isEmpty() && SearchIndice1.isValid() && !SearchIndice1.isNull())
    query_->Locate(CampoIndice1, SearchIndice1);
  if (query_->RecNo() >= 0) griglia_->selectRow(query_->RecNo());
  Util::AdattaAltezzaForm(this);
}

// Hiding closes the dataset, and the next showEvent loads it again. accept() hides the window too,
// so anything needed from the current record must be read before it.
void TFListaTab::hideEvent(QHideEvent* e) {
  if (query_) query_->Close();
  QDialog::hideEvent(e);
}

// The position is kept by row number, not by key. After deleting the last of five rows, r is 4 and
// is clamped to 3. The empty case must leave first, because std::clamp needs an upper bound that
// is not below the lower one.
void TFListaTab::QueryRefresh() {
  if (!query_) return;
  const int r = griglia_->currentIndex().isValid() ? griglia_->currentIndex().row() : query_->RecNo();
  apri();
  if (query_->RecordCount() == 0) return;
  query_->MoveTo(std::clamp(r, 0, query_->RecordCount() - 1));
  griglia_->selectRow(query_->RecNo());
}

QString TFListaTab::QueryProssimoCodice(const QString& Campo, const QString& Tabella,
                                        const QString& Filtro) {
  return ProssimoCodice(Connection, Campo, Tabella, Filtro);
}

// Sends the cached changes to the database. They are marked as written only after success; on
// failure the error is shown and the list is reloaded.
bool TFListaTab::salva() {
  QString errore;
  if (!query_->ApplicaModifiche(&errore)) {
    InterazioneAttiva().Messaggio(errore, TMErrore, QStringLiteral("OK"));
    QueryRefresh();
    return false;
  }
  query_->SegnaScritte();
  return true;
}

// The code is asked for and checked before Append, so cancelling the question or giving a code
// already in the list leaves no half-made record behind.
void TFListaTab::Inseriscinuovorecord1Click() {
  if (!query_ || !query_->Active()) return;
  QString codice;
  if (IfCodice) {
    DomandaValore d;
    d.contenuto = QStringLiteral("Codice");
    d.istruzione = QStringLiteral("Codice");
    d.tipo = DomandaValore::Testo;
    d.iniziale = QString();
    QVariant risposta;
    if (!InterazioneAttiva().ChiediValore(d, risposta)) return;
    codice = Util::MaiuscoloAscii(risposta.toString());
    // A code containing % is not taken literally: it is passed as the filter to
    // QueryProssimoCodice, and the code that comes back replaces it.
    if (codice.contains('%')) codice = QueryProssimoCodice(CampoIndice1, TableName, codice);
    if (query_->Locate(CampoIndice1, codice) && query_->Value(CampoIndice1).toString() == codice) {
      InterazioneAttiva().Messaggio(QStringLiteral("Codice già inserito."), TMAvviso,
                                    QStringLiteral("OK"));
      return;
    }
  }
  if (!query_->Append()) return;
  if (IfCodice) query_->SetValue(CampoIndice1, codice);
  // With no FormTabella installed the result counts as Rejected. The form has to post the record
  // itself: one still in Inserimento on return is cancelled, even after Accepted, before salva
  // writes.
  const int esito = FormTabella ? FormTabella(*query_) : QDialog::Rejected;
  if (query_->State() == StatoDataSet::Inserimento) query_->Cancel();
  if (esito == QDialog::Accepted) salva();
  QueryRefresh();
}

void TFListaTab::Modificarecord1Click() {
  if (!query_ || !query_->Active() || query_->RecNo() < 0) return;
  // Selecting a row in the grid does not move the dataset, so the cursor is brought to the
  // selected row before Edit. Otherwise another record could be opened.
  if (griglia_->currentIndex().isValid()) query_->MoveTo(griglia_->currentIndex().row());
  if (!query_->Edit()) return;
  const int esito = FormTabella ? FormTabella(*query_) : QDialog::Rejected;
  if (query_->State() == StatoDataSet::Modifica) query_->Cancel();
  if (esito == QDialog::Accepted) {
    salva();
    QueryRefresh();
  }
}

void TFListaTab::Cancellarecord1Click() {
  if (!query_ || !query_->Active() || query_->RecNo() < 0) return;
  if (griglia_->currentIndex().isValid()) query_->MoveTo(griglia_->currentIndex().row());
  // Only the first button, Sì, deletes; any other answer leaves the record alone.
  if (InterazioneAttiva().Messaggio(QStringLiteral("Vuoi cancellare la scheda selezionata?"),
                                    TMAvviso, QStringLiteral("Sì;No")) != PrimoPulsante)
    return;
  if (query_->Delete()) salva();
  QueryRefresh();
}

// ValueResult follows the order of CampiResult, one value per field, and holds invalid values when
// there is no dataset. It is filled before accept(), whose hideEvent closes the dataset.
void TFListaTab::BitBtn1Click() {
  ValueResult.clear();
  if (query_ && griglia_->currentIndex().isValid()) query_->MoveTo(griglia_->currentIndex().row());
  for (const QString& c : CampiResult) ValueResult << (query_ ? query_->Value(c) : QVariant());
  accept();
}

// Rebuilds the conditions from all the cells, so emptying a cell removes its condition. With a
// blank first cell and ROSSI in the second, FilterText holds one entry, for Colonne[1].
void TFListaTab::DBGrid1DataControllerFilterBeforeChange() {
  FilterText.clear();
  for (int i = 0; i < filtri_.size() && i < Colonne.size(); ++i) {
    const QString t = filtri_[i]->text().trimmed();
    if (!t.isEmpty()) FilterText << Uguaglianza{Colonne[i], t};
  }
  apri();
}

// colonna is the logical index, which moving sections does not change, so it still names the right
// dataset field. The guard covers a signal that comes before the first load or without a valid
// column.
void TFListaTab::DBGrid1DataControllerSortingChanged(int colonna, Qt::SortOrder ordine) {
  if (!query_ || colonna < 0 || colonna >= query_->FieldCount()) return;
  Ordinamento = OrdinamentoDa({{query_->Field(colonna).Nome, ordine == Qt::DescendingOrder}});
  apri();
}

// A leading ? sends the search to the second field: ?ROSSI looks for ROSSI in CampoIndice2, cut to
// 1000 characters. With no second field the list reloads unfiltered. The text is copied into the
// matching filter cell so that a later filter edit keeps it; setText does not start the filter
// timer.
void TFListaTab::ApplicaRicerca(const QString& t) {
  FilterText.clear();
  for (QLineEdit* c : filtri_) c->clear();
  if (!t.startsWith('?')) {
    FilterText << Uguaglianza{CampoIndice1, t};
    const int i = Colonne.indexOf(CampoIndice1);
    if (i >= 0 && i < filtri_.size()) filtri_[i]->setText(t);
  } else if (!CampoIndice2.isEmpty()) {
    FilterText << Uguaglianza{CampoIndice2, t.mid(1).left(1000)};
    const int i = Colonne.indexOf(CampoIndice2);
    if (i >= 0 && i < filtri_.size()) filtri_[i]->setText(t.mid(1).left(1000));
  }
  apri();
}

// Opens the search box with the typed character already in it. FSearch_ is non-null while a box
// exists, which prevents a second one, so both paths below must reset it to nullptr.
void TFListaTab::DBGrid1KeyPress(const QString& carattere, bool modale) {
  if (CampoIndice1.trimmed().isEmpty() || carattere.size() != 1 || FSearch_) return;
  const ushort c = carattere[0].unicode();
  if (c < 32 || c > 255) return;
  FSearch_ = new TFSearch(this);
  FSearch_->Tabella = Connection;
  FSearch_->TableName = TableName;
  FSearch_->Field1 = CampoIndice1;
  FSearch_->Field2 = CampoIndice2;
  FSearch_->EditSearch->setText(carattere);
  FSearch_->IsUppercase = true;
  if (!modale) {
    FSearch_->show();
    // This runs inside a signal of the search box, so the box is released with deleteLater; the
    // modal path can delete it directly once exec has returned.
    connect(FSearch_, &QDialog::finished, this, [this](int esito) {
      if (esito == QDialog::Accepted) ApplicaRicerca(FSearch_->EditSearch->text());
      FSearch_->deleteLater();
      FSearch_ = nullptr;
    });
    return;
  }
  if (FSearch_->exec() == QDialog::Accepted) ApplicaRicerca(FSearch_->EditSearch->text());
  delete FSearch_;
  FSearch_ = nullptr;
}

// A printable key is consumed here, so it starts the search instead of the view's own keyboard
// search. Arrows and Enter go on to the grid.
bool TFListaTab::eventFilter(QObject* o, QEvent* e) {
  if (o == griglia_ && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->text().size() == 1 && k->text()[0].unicode() >= 32) {
      DBGrid1KeyPress(k->text());
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

// ---- Search window ----

TFSearch::TFSearch(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      EditSearch(new QLineEdit(this)),
      BOk(new QPushButton(QStringLiteral("OK"), this)),
      BCancel(new QPushButton(QStringLiteral("Annulla"), this)) {
  setObjectName("FSearch");
  setWindowTitle(QStringLiteral("Ricerca ..."));
  BOk->setDefault(true);
  auto* l = new QVBoxLayout(this);
  l->addWidget(EditSearch);
  auto* p = new QHBoxLayout;
  p->addStretch();
  p->addWidget(BOk);
  p->addWidget(BCancel);
  l->addLayout(p);
  EditSearch->installEventFilter(this);
  connect(BOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(EditSearch, &QLineEdit::textChanged, this, &TFSearch::EditSearchChange);
}

void TFSearch::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Util::AdattaAltezzaForm(this);
  // DBGrid1KeyPress puts the first character in without raising its case, so it is raised here
  // when the box appears.
  if (IsUppercase) EditSearch->setText(EditSearch->text().toUpper());
}

// Runs before the line edit handles the key, so text() is still the text without it. IsChar is
// false for keys such as Backspace, which stops EditSearchChange from putting back what was just
// deleted. Setting the cursor after a single character also drops any selection, so the second key
// does not replace the first.
void TFSearch::EditSearchKeyDown(int tasto, const QString& testoTasto) {
  const ushort c = testoTasto.size() == 1 ? testoTasto[0].unicode() : 0;
  Q_UNUSED(tasto);
  if (c < 32 || c > 255) {
    IsChar = false;
  } else {
    IsChar = true;
    if (EditSearch->text().size() == 1) EditSearch->setCursorPosition(1);
  }
  if (EditSearch->text().size() > 1) NotFirst = true;
}

// Starts once NotFirst is set: opened with R and NotFirst false, O finds one character and sets
// nothing, then S finds two, so ROS is the first text completed.
void TFSearch::EditSearchChange() {
  if (!NotFirst) return;
  const QString t = EditSearch->text();
  const int n = t.size();
  QString valore;
  QString cercato = t;
  QString prima;
  if (!t.startsWith('?')) {
    valore = CompletaRicerca(Tabella, TableName, Field1, Fixed1, t);
  } else if (!Field2.isEmpty()) {
    cercato = t.mid(1);
    prima = QStringLiteral("?");
    valore = CompletaRicerca(Tabella, TableName, Field2, Fixed2, cercato);
  } else {
    return;
  }
  // The value found must begin with exactly what was typed, or completing would alter the user's
  // own characters.
  if (valore.isEmpty() || valore.left(cercato.size()) != cercato || !IsChar) return;
  // Without the blocker, setText would emit textChanged and enter this method again. The added
  // part is left selected so the next key replaces it: ?RO completed to ?ROSSI has n = 3 and the
  // last three letters selected.
  const QSignalBlocker blocco(EditSearch);
  EditSearch->setText(prima + valore);
  EditSearch->setSelection(n, EditSearch->text().size() - n);
}

bool TFSearch::eventFilter(QObject* o, QEvent* e) {
  if (o == EditSearch && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // The flags must be set before insert below, because insert emits textChanged and
    // EditSearchChange reads them. Returning true then keeps the original lower-case letter from
    // being typed as well.
    EditSearchKeyDown(k->key(), k->text());
    if (IsUppercase && k->text().size() == 1 && k->text() != k->text().toUpper()) {
      EditSearch->insert(k->text().toUpper());
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}

}  // namespace orv::contabilita
