/*
 * Lists the operations of a plant in a grid, edits one of them in a panel below it, and shows the
 * attached documents of the current one on a second page. InitFrameoperazioni has to run first,
 * since it creates operazioni_, through which rows are read, saved, deleted and dragged. A search
 * fills righe_, Mostra turns it into grid rows by way of indici_, and MostraDettaglio fills the
 * panel from inModifica_. While modifica_ is set, inModifica_ holds the row under edit and moving
 * through the grid does not replace it; Salva or AnnullaModifica ends that state.
 */
#include "jobs/ui/TFrameOperazioni.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QDropEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "core/util/DatePeriodi.h"
#include "documents/ui/TFrameDocSuDB.h"
#include "jobs/QueryDati.h"
#include "jobs/SchedaImpianto.h"
#include "platform/FormatoItaliano.h"
#include "jobs/ui/SupportoFinestre.h"
#include "platform/Interazione.h"
#include "core/util/MessaggiScheda.h"

namespace orv {

namespace {

// The position in this list is the grid's column number. Column 0 has no title because it holds
// the check box. Mostra fills columns 1 to 9 in this order and hides some by number, so a title
// added or moved here needs the same change there.
const QStringList kTitoli = {"", "Nr.", "Casistica", "Operazione", "Frequenza", "Durata",
                             "Ult. int.", "Doc.", "Codice", "Descrizione"};

}  // namespace

// Builds both pages once and connects the signals. No row is read here: the combos and the list
// stay empty until InitFrameoperazioni.
TFrameOperazioni::TFrameOperazioni(TDM_RK& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
  setObjectName(QStringLiteral("FrameOperazioni"));
  auto* lay = new QVBoxLayout(this);
  pagine_ = new QTabWidget(this);
  lay->addWidget(pagine_);
  auto* elenco = new QWidget(pagine_);
  auto* le = new QVBoxLayout(elenco);
  auto* riga = new QHBoxLayout;
  figli_ = new QCheckBox(QStringLiteral("Visualizza operazioni su oggetti figli"), elenco);
  figli_->setObjectName(QStringLiteral("CbFigli"));
  auto* cerca = new QPushButton(QStringLiteral("Cerca"), elenco);
  cerca->setObjectName(QStringLiteral("BQuery"));
  riga->addWidget(figli_);
  riga->addStretch();
  riga->addWidget(cerca);
  le->addLayout(riga);
  // The group-by box: the column the rows are grouped by.
  raggruppamento_ = new QLabel(QStringLiteral("Codice"), elenco);
  raggruppamento_->setObjectName(QStringLiteral("BoxRaggruppamento"));
  raggruppamento_->setFrameShape(QFrame::StyledPanel);
  raggruppamento_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  raggruppamento_->hide();
  le->addWidget(raggruppamento_);
  griglia_ = new GrigliaOperazioni(elenco, *this, QStringLiteral("GridOperazioni"));
  griglia_->setAcceptDrops(true);
  griglia_->setSelectionBehavior(QAbstractItemView::SelectRows);
  griglia_->setSelectionMode(QAbstractItemView::SingleSelection);
  le->addWidget(griglia_, 1);
  dettaglio_ = new QWidget(elenco);
  auto* f = new QFormLayout(dettaglio_);
  numero_ = new QLineEdit(dettaglio_);
  casistica_ = new QComboBox(dettaglio_);
  descrizione_ = new QLineEdit(dettaglio_);
  estesa_ = new QPlainTextEdit(dettaglio_);
  estesa_->setMaximumHeight(60);
  frequenza_ = new QComboBox(dettaglio_);
  auto* durata = new QHBoxLayout;
  durata_ = new QLineEdit(dettaglio_);
  // Read only because the duration is set through the popup, which writes DURATA straight into
  // inModifica_. Salva therefore does not read this field back.
  durata_->setReadOnly(true);
  auto* popup = new QToolButton(dettaglio_);
  popup->setText(QStringLiteral("..."));
  durata->addWidget(durata_);
  durata->addWidget(popup);
  importo_ = new QDoubleSpinBox(dettaglio_);
  // The spin box's default range ends at 99.99 and starts at 0, so without this an amount of 150
  // would be cut to 99.99 and a negative one to 0.
  importo_->setRange(-1e9, 1e9);
  ultimo_ = new QLineEdit(dettaglio_);
  ultimo_->setReadOnly(true);
  f->addRow(QStringLiteral("NR.:"), numero_);
  f->addRow(QStringLiteral("CASISTICA:"), casistica_);
  f->addRow(QStringLiteral("DESCRIZIONE BREVE:"), descrizione_);
  f->addRow(QStringLiteral("DESCRIZIONE ESTESA:"), estesa_);
  f->addRow(QStringLiteral("FREQUENZA:"), frequenza_);
  f->addRow(QStringLiteral("DURATA INTERVENTO:"), durata);
  f->addRow(QStringLiteral("IMPORTO:"), importo_);
  f->addRow(QStringLiteral("ULTIMO INTERVENTO:"), ultimo_);
  le->addWidget(dettaglio_);
  salvaAnnulla_ = new QWidget(elenco);
  auto* sa = new QHBoxLayout(salvaAnnulla_);
  auto* salva = new QPushButton(QStringLiteral("Salva"), salvaAnnulla_);
  auto* annulla = new QPushButton(QStringLiteral("Annulla"), salvaAnnulla_);
  sa->addWidget(salva);
  sa->addWidget(annulla);
  sa->addStretch();
  le->addWidget(salvaAnnulla_);
  pagine_->addTab(elenco, QStringLiteral("OPERAZIONI"));
  paginaDocumenti_ = new QWidget(pagine_);
  new QVBoxLayout(paginaDocumenti_);
  pagine_->addTab(paginaDocumenti_, QStringLiteral("DOCUMENTAZIONE ALLEGATA/STAMPABILE"));

  menu_ = new QMenu(this);
  connect(menu_->addAction(QStringLiteral("Aggiungi operazione")), &QAction::triggered, this,
          [this] { Aggiungioperazione1Click(); });
  connect(menu_->addAction(QStringLiteral("Modifica")), &QAction::triggered, this,
          [this] { Modifica1Click(); });
  connect(menu_->addAction(QStringLiteral("Elimina")), &QAction::triggered, this,
          [this] { Elimina1Click(); });
  connect(griglia_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    if (modifica_) return;
    const int r = Indice(griglia_->currentRow());
    // A group row gives r = -1 and a row without a positive PROGRESSIVO has no stored record to
    // work on, so in both cases only adding stays enabled. The actions are reached by position: 1
    // is "Modifica" and 2 is "Elimina", in the order they were added above.
    const bool suRiga = r >= 0 && righe_[r].value("PROGRESSIVO").toLongLong() > 0;
    menu_->actions()[1]->setEnabled(suRiga);
    menu_->actions()[2]->setEnabled(suRiga);
    menu_->popup(griglia_->viewport()->mapToGlobal(p));
  });
  connect(cerca, &QPushButton::clicked, this, [this] { BQueryClick(); });
  // Toggling the box regroups the rows already in memory. The choice reaches the query at the next
  // search, when BQueryClick passes it to CaricaElenco.
  connect(figli_, &QCheckBox::toggled, this, [this] { Mostra(); });
  connect(salva, &QPushButton::clicked, this, [this] { Salva(); });
  connect(annulla, &QPushButton::clicked, this, [this] { AnnullaModifica(); });
  connect(griglia_, &QTableWidget::currentCellChanged, this, [this] {
    // During an edit the selection may move, but the panel must keep the row being edited, so
    // neither the detail nor the documents follow.
    if (modifica_) return;
    MostraDettaglio();
    if (pagine_->currentWidget() == paginaDocumenti_) AllocaDocumentazioneEsterna();
  });
  // Carries the check box of column 0 back into the row. Because the mark lives in righe_ and not
  // in the grid item, it survives the redraws of Mostra, and TestoTrascinamento reads it from
  // there.
  connect(griglia_, &QTableWidget::cellChanged, this, [this](int g, int c) {
    const int r = Indice(g);
    if (c != 0 || r < 0 || !griglia_->item(g, 0)) return;
    const QString s = griglia_->item(g, 0)->checkState() == Qt::Checked ? "S" : "N";
    if (righe_[r].value("SELEZIONATO").toString() == s) return;
    righe_[r].insert("SELEZIONATO", s);  // the mark is the list's: nothing is written
  });
  // The documents are loaded when their page is shown, not with each move in the list while the
  // first page is in front.
  connect(pagine_, &QTabWidget::currentChanged, this, [this] {
    if (pagine_->currentWidget() == paginaDocumenti_) AllocaDocumentazioneEsterna();
  });
  connect(popup, &QToolButton::clicked, this, [this] {
    // A new popup is made at each click and deletes itself on closing. The button's connection
    // uses it as context, so it ends together with the spin boxes it captures.
    auto* p = new QFrame(this, Qt::Popup);
    p->setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QGridLayout(p);
    l->addWidget(new QLabel(QStringLiteral("HH"), p), 0, 0);
    l->addWidget(new QLabel(QStringLiteral("MM"), p), 0, 1);
    auto* ore = new QSpinBox(p);
    ore->setRange(0, 23);
    auto* minuti = new QSpinBox(p);
    minuti->setRange(0, 59);
    const double d = inModifica_.value("DURATA").toDouble();
    ore->setValue(int(d));
    // DURATA is in decimal hours: 1.75 gives 1 and 45. Rounding matters because the fraction is
    // rarely exact: for 2.3 the product is just under 18, and truncation would show 17 minutes.
    minuti->setValue(qRound((d - int(d)) * 60));
    l->addWidget(ore, 1, 0);
    l->addWidget(minuti, 1, 1);
    auto* imposta = new QPushButton(QStringLiteral("Imposta"), p);
    imposta->setEnabled(modifica_);
    l->addWidget(imposta, 1, 2);
    connect(imposta, &QPushButton::clicked, p, [this, p, ore, minuti] {
      ImpostaDurata(ore->value(), minuti->value());
      p->close();
    });
    p->resize(durata_->width() - 4, 67);
    p->move(durata_->mapToGlobal(QPoint(0, durata_->height())));
    p->show();
  });
}

TFrameOperazioni::~TFrameOperazioni() = default;

// Nothing is returned, so callers that need the outcome set a variable inside the work and test it
// afterwards, as Salva and Elimina1Click do.
void TFrameOperazioni::Esegui(const std::function<void()>& lavoro) { EseguiOMostra(dm_, lavoro); }

// Parameters by position: plant, parent plant, "S" to search at once, standard flag, key,
// frequency. Missing trailing entries read as 0, false or empty, so a short list is accepted. The
// combos are cleared before filling, so a second call does not double their entries.
void TFrameOperazioni::InitFrameoperazioni(const QVariantList& p) {
  ParametriOperazioni par;
  par.impianto = p.value(0).toLongLong();
  par.capofila = p.value(1).toLongLong();
  par.apri = p.value(2).toString() == QLatin1String("S");
  par.standard = p.value(3, false).toBool();
  par.chiave = p.value(4).toString();
  par.frequenza = p.value(5).toString();
  operazioni_ = std::make_unique<OperazioniImpianto>(dm_, par);
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  documenti_ = nullptr;
  ultimo_->setVisible(!par.standard);
  // Hiding the field alone would leave its label standing in the form; hiding the row takes both
  // away.
  if (auto* f = qobject_cast<QFormLayout*>(dettaglio_->layout())) f->setRowVisible(ultimo_, !par.standard);
  casistica_->clear();
  casistica_->addItems(Casistiche());
  frequenza_->clear();
  // The empty entry must stay at index 0: MostraDettaglio falls back to it when a row's frequency
  // is not in the list.
  frequenza_->addItem(QString(), QString());
  Esegui([&] {
    QueryDati q(dm_.Connessione,
                "select DESCRIZIONE_FREQ, FREQUENZASTR from FREQUENZE where TIPO = 2 order by "
                "ORDINAMENTO");
    while (q.next()) frequenza_->addItem(q.value(0).toString(), q.value(1));
  });
  dettaglio_->setEnabled(false);
  salvaAnnulla_->hide();
  if (par.apri) BQueryClick();
}

// Does nothing before InitFrameoperazioni. righe_ is assigned when CaricaElenco has returned, so a
// load that fails leaves the previous rows in place.
void TFrameOperazioni::BQueryClick() {
  if (!operazioni_) return;
  dm_.AdeguaTracciatoTabellaPerDocExt(QStringLiteral("OPERAZIONI"));
  Esegui([&] { righe_ = operazioni_->CaricaElenco(figli_->isChecked()); });
  Mostra();
}

// Translates a grid row into an index of righe_. The result is -1 for a group row, for no current
// row and for a row out of range, so callers test for a negative value before using it.
int TFrameOperazioni::Indice(int rigaGriglia) const {
  return rigaGriglia >= 0 && rigaGriglia < indici_.size() ? indici_[rigaGriglia] : -1;
}

// The inverse of Indice: -1 when the row is not in the grid. It must not be asked for -1, which
// would find the first group row.
int TFrameOperazioni::RigaGriglia(int indice) const { return int(indici_.indexOf(indice)); }

// Rebuilds indici_ and then the whole grid from righe_. It has to run after each change to the
// rows, since indici_ holds positions in righe_ that a removal shifts.
void TFrameOperazioni::Mostra() {
  const bool figli = figli_->isChecked();
  // With the plants below, the rows are grouped by the plant's code, each group under a row of
  // its own; "Nr." ascending inside.
  indici_.clear();
  for (int i = 0; i < righe_.size(); ++i) indici_ << i;
  if (figli) {
    // Sorting first brings equal codes together, which the grouping below relies on. righe_ keeps
    // its own order; only the indexes move, and rows equal in both keys stay as loaded.
    std::stable_sort(indici_.begin(), indici_.end(), [this](int a, int b) {
      const QString ca = righe_[a].value("I_CODICE").toString(), cb = righe_[b].value("I_CODICE").toString();
      if (ca != cb) return ca < cb;
      return righe_[a].value("ORDINAMENTO").toInt() < righe_[b].value("ORDINAMENTO").toInt();
    });
    QVector<int> conGruppi;
    for (int k = 0; k < indici_.size(); ++k) {
      // A -1 goes in front of each new code. With codes B, A, B in righe_ the sorted indexes are
      // 1, 0, 2 and the result is -1, 1, -1, 0, 2: a group of one for A and a group of two for B.
      if (k == 0 || righe_[indici_[k]].value("I_CODICE") != righe_[indici_[k - 1]].value("I_CODICE"))
        conGruppi << -1;
      conGruppi << indici_[k];
    }
    indici_ = conGruppi;
  }
  // Filling the cells would otherwise fire cellChanged and currentCellChanged on a half-built
  // grid, and their handlers would read and write righe_ through it.
  griglia_->blockSignals(true);
  griglia_->clear();
  // Clearing the items does not remove the spans. A span left by an old group row would cover the
  // cells of whatever row now stands there.
  griglia_->clearSpans();
  griglia_->setColumnCount(kTitoli.size());
  griglia_->setHorizontalHeaderLabels(kTitoli);
  griglia_->setRowCount(indici_.size());
  for (int g = 0; g < indici_.size(); ++g) {
    if (indici_[g] < 0) {
      // Reading g + 1 is within bounds because a -1 is always followed by at least one row of its
      // group.
      const QString codice = righe_[indici_[g + 1]].value("I_CODICE").toString();
      int n = 0;
      for (int k = g + 1; k < indici_.size() && indici_[k] >= 0; ++k) ++n;
      auto* gruppo = new QTableWidgetItem(QStringLiteral("Codice: %1 (%2)").arg(codice).arg(n));
      gruppo->setFlags(Qt::ItemIsEnabled);
      gruppo->setBackground(palette().alternateBase());
      QFont grassetto = gruppo->font();
      grassetto.setBold(true);
      gruppo->setFont(grassetto);
      griglia_->setItem(g, 0, gruppo);
      griglia_->setSpan(g, 0, 1, int(kTitoli.size()));
      continue;
    }
    const RigaOperazione& r = righe_[indici_[g]];
    auto* sel = new QTableWidgetItem;
    sel->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    sel->setCheckState(r.value("SELEZIONATO").toString() == "S" ? Qt::Checked : Qt::Unchecked);
    griglia_->setItem(g, 0, sel);
    const QDate ultimo = r.value("DATAULT").toDate();
    // Nine texts for columns 1 to 9, hence k + 1 below. A last intervention dated 1 January 2000
    // or earlier counts as none and is left blank, as in the detail panel.
    const QStringList testi = {
        r.value("ORDINAMENTO").toString(), r.value("ORD_STRAORD").toString(),
        r.value("DESCRIZIONE").toString(), r.value("D_FREQUENZA").toString(),
        OreToStr(r.value("DURATA").toDouble()),
        ultimo.isValid() && ultimo > QDate(2000, 1, 1) ? formatoData(ultimo) : QString(),
        r.value("NIMMAGINI").toInt() > 0 ? QStringLiteral("📎") : QString(),
        r.value("I_CODICE").toString(), r.value("I_DESCRIZIONE").toString()};
    for (int k = 0; k < testi.size(); ++k) {
      auto* c = new QTableWidgetItem(testi[k]);
      c->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
      griglia_->setItem(g, k + 1, c);
    }
  }
  // The last intervention is hidden for standard operations, as in the panel. The plant's code is
  // never a column because the group rows carry it, and its description appears only when child
  // plants are shown.
  griglia_->setColumnHidden(6, operazioni_ && operazioni_->parametri().standard);
  griglia_->setColumnHidden(8, true);
  griglia_->setColumnHidden(9, !figli);
  raggruppamento_->setVisible(figli);
  griglia_->blockSignals(false);
  // Selects the first row of righe_, which is not always the top one once the rows are grouped.
  // With an empty list the result is -1 and no cell is set, so the panel is refreshed explicitly
  // below.
  const int prima = RigaGriglia(0);
  if (prima >= 0) griglia_->setCurrentCell(prima, 1);
  MostraDettaglio();
}

// Outside an edit it first copies the current row into inModifica_, or an empty row when there is
// none or a group row is current. During an edit it shows inModifica_ as it stands.
void TFrameOperazioni::MostraDettaglio() {
  const int i = Indice(griglia_->currentRow());
  if (!modifica_) inModifica_ = i >= 0 ? righe_[i] : RigaOperazione{};
  const RigaOperazione& r = inModifica_;
  numero_->setText(r.value("ORDINAMENTO").toString());
  casistica_->setCurrentText(r.value("ORD_STRAORD").toString());
  descrizione_->setText(r.value("DESCRIZIONE").toString());
  estesa_->setPlainText(r.value("DESCRIZIONE2").toString());
  // findData gives -1 for an unknown frequency; the maximum turns that into 0, the empty entry.
  frequenza_->setCurrentIndex(std::max(0, frequenza_->findData(r.value("FREQUENZA").toString())));
  durata_->setText(OreToStr(r.value("DURATA").toDouble()));
  importo_->setValue(r.value("IMPORTO").toDouble());
  const QDate ultimo = r.value("DATAULT").toDate();
  ultimo_->setText(ultimo.isValid() && ultimo > QDate(2000, 1, 1) ? formatoData(ultimo) : QString());
}

void TFrameOperazioni::Aggiungioperazione1Click() {
  if (modifica_ || !operazioni_) return;
  pagine_->setCurrentIndex(0);
  inModifica_ = operazioni_->NuovaRiga(righe_);
  // Set before MostraDettaglio, which would otherwise overwrite the new row with the current one.
  // The new row stays out of righe_ until Salva succeeds, so cancelling has nothing to remove.
  modifica_ = true;
  dettaglio_->setEnabled(true);
  salvaAnnulla_->show();
  MostraDettaglio();
  numero_->setFocus();
}

void TFrameOperazioni::Modifica1Click() {
  const int i = Indice(griglia_->currentRow());
  if (modifica_ || i < 0) return;
  pagine_->setCurrentIndex(0);
  // The edit works on a copy, so the listed row stays unchanged until Salva puts the copy back.
  inModifica_ = righe_[i];
  modifica_ = true;
  dettaglio_->setEnabled(true);
  salvaAnnulla_->show();
  MostraDettaglio();
  descrizione_->setFocus();
}

void TFrameOperazioni::Elimina1Click() {
  const int i = Indice(griglia_->currentRow());
  if (modifica_ || i < 0 || !operazioni_) return;
  bool fatto = false;
  Esegui([&] { fatto = operazioni_->Elimina(righe_[i]); });
  // When the deletion is refused or fails, fatto stays false and the list is left as it was.
  if (!fatto) return;
  pagine_->setCurrentIndex(0);
  righe_.removeAt(i);
  Mostra();
}

// Changes the row under edit, not the database: the new duration is written with the other fields
// by Salva. Outside an edit it shows a message and changes nothing.
void TFrameOperazioni::ImpostaDurata(int ore, int minuti) {
  if (!modifica_) {
    dm_.interazione().Messaggio(QString::fromUtf8(MsgSchedaBloccata), TMInformazione,
                                QStringLiteral("Ok"));
    return;
  }
  inModifica_.insert("DURATA", DurataDaOreMinuti(ore, minuti));
  durata_->setText(OreToStr(inModifica_.value("DURATA").toDouble()));
}

// Gathers the editors into inModifica_, writes it, then updates righe_ without a new query. DURATA
// is not gathered because ImpostaDurata has already stored it.
bool TFrameOperazioni::Salva() {
  if (!modifica_ || !operazioni_) return false;
  inModifica_.insert("ORDINAMENTO", numero_->text().toInt());
  inModifica_.insert("ORD_STRAORD", casistica_->currentText());
  inModifica_.insert("DESCRIZIONE", descrizione_->text());
  inModifica_.insert("DESCRIZIONE2", estesa_->toPlainText());
  inModifica_.insert("FREQUENZA", frequenza_->currentData().toString());
  inModifica_.insert("IMPORTO", importo_->value());
  bool ok = false;
  Esegui([&] {
    operazioni_->Salva(inModifica_);
    ok = true;
  });
  // If the write did not complete, the panel stays open with modifica_ still set, so the user can
  // correct the values and save again.
  if (!ok) return false;
  const qint64 id = inModifica_.value("PROGRESSIVO").toLongLong();
  bool trovata = false;
  for (RigaOperazione& r : righe_)
    if (r.value("PROGRESSIVO").toLongLong() == id) {
      r = inModifica_;
      trovata = true;
    }
  // An edited row has been replaced in place by its PROGRESSIVO; a row not found in the list is a
  // new one and goes at the end.
  if (!trovata) righe_ << inModifica_;
  // Must come before Mostra, so that the panel follows the current row again.
  modifica_ = false;
  dettaglio_->setEnabled(false);
  salvaAnnulla_->hide();
  Mostra();
  // Mostra has moved the selection to the first row of righe_; this brings it back to the saved
  // one, whose grid position may have changed with its number.
  for (int i = 0; i < righe_.size(); ++i)
    if (righe_[i].value("PROGRESSIVO").toLongLong() == id) griglia_->setCurrentCell(RigaGriglia(i), 1);
  return true;
}

// Once modifica_ is off, MostraDettaglio reloads inModifica_ from the grid's current row, which
// discards the edit. If the selection moved meanwhile, the panel shows the row now selected.
void TFrameOperazioni::AnnullaModifica() {
  modifica_ = false;
  dettaglio_->setEnabled(false);
  salvaAnnulla_->hide();
  MostraDettaglio();
}

// Checked rows take precedence, even if the current row is not among them; the current row is used
// when none is checked. With neither, an empty selection is passed on.
QString TFrameOperazioni::TestoTrascinamento() const {
  if (!operazioni_) return {};
  QVector<RigaOperazione> segnate;
  for (const RigaOperazione& r : righe_)
    if (r.value("SELEZIONATO").toString() == "S") segnate << r;
  const int i = Indice(griglia_->currentRow());
  if (segnate.isEmpty() && i >= 0) segnate << righe_[i];
  return operazioni_->TestoTrascinamento(segnate);
}

void TFrameOperazioni::IniziaTrascinamento(QAbstractItemView& vista) {
  TrascinaTesto(&vista, TestoTrascinamento());
}

bool TFrameOperazioni::AccettaSopra(const QMimeData& dati) const { return dati.hasText(); }

// The drop point is ignored: the operations are copied to this frame's plant wherever in the grid
// they land.
bool TFrameOperazioni::Rilascia(const QMimeData& dati, const QPoint&) {
  return AccettaDrop(dati.text());
}

// True when at least one operation was copied. If the copy fails, nuove stays empty and the drop
// counts as not accepted.
bool TFrameOperazioni::AccettaDrop(const QString& testo) {
  if (!operazioni_) return false;
  QList<qint64> nuove;
  Esegui([&] { nuove = operazioni_->CopiaTrascinate(testo); });
  return !nuove.isEmpty();  // the list shows them at the next search
}

// Replaces the document frame with one for the current operation. A row without a positive
// PROGRESSIVO has no key to attach documents to, so no frame is made for it.
void TFrameOperazioni::AllocaDocumentazioneEsterna() {
  const int i = Indice(griglia_->currentRow());
  if (i < 0) return;
  const qint64 id = righe_[i].value("PROGRESSIVO").toLongLong();
  if (id <= 0) return;
  // Deleting the old frame also takes it out of the page's layout, so the new one added below does
  // not stack under it.
  delete documenti_;
  documenti_ = new TFrameDocSuDB(dm_, paginaDocumenti_);
  documenti_->setObjectName(QStringLiteral("FRAMEDOC_") + QString::number(id));
  documenti_->InitFrameDocSuDB({dm_.FILE_CONFIGURAZIONE, QStringLiteral("DocExtOV"),
                                QStringLiteral("OPERAZIONI"), id, QStringLiteral("OPERAZIONI"),
                                QStringLiteral("Stampa su intervento"), QString(), QString(),
                                QString()});
  paginaDocumenti_->layout()->addWidget(documenti_);
}

}  // namespace orv
