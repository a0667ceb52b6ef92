/*
 * Shows contracts in a grid whose contents depend on the mode chosen at start: the Tipici set, one
 * customer, one plant or all customers. Initialisation fixes the mode, the id and the visible
 * columns, then loads; later searches reuse them. The loaded rows are the shared state: grid row i
 * is drawn from righe_[i], so commands, drags and reselection go from the current grid row
 * straight to its data. Queries and drop parsing run through Esegui, and a query that throws
 * leaves the previous rows in place.
 */
#include "jobs/ui/TFrameElencoContratti.h"

#include <QDrag>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "jobs/ui/TWContratto.h"
#include "masterdata/services/XMLRecord.h"
#include "platform/FormatoItaliano.h"
#include "jobs/ui/SupportoFinestre.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// campo is the key looked up in each row; titolo is the header text, read as UTF-8.
struct Colonna {
  const char* campo;
  const char* titolo;
};
// Per mode 0 and modes 1-3: shown or not, and whether the user may show or hide it.
struct Regola {
  Colonna c;
  bool tipici, clienti;
  // These two let the header's column chooser offer the column in the matching mode. Left out of
  // an entry they are false, so the column stays fixed unless administration is unlocked.
  bool sceltaTipici = false, sceltaClienti = false;
};
// The position in this list is the column number used by the grid, by visibili_ and by the column
// chooser, so the three stay aligned as long as columns are added or moved here. ORE_USUFRUITE,
// for example, is column 12: it starts hidden in all modes and can be switched on in modes 1-3 but
// not in mode 0.
const QList<Regola>& Colonne() {
  static const QList<Regola> r = {
      {{"PROGRESSIVO", "ID"}, true, true},          {{"DOC_COLLEGATI", "D"}, true, true},
      {{"CONTADAPIANIFICARE", "P"}, false, true},   {{"CONTAPROBLEMI", "!"}, false, true},
      {{"STATO", "Stato"}, false, true},            {{"CODICE", "Codice"}, true, true},
      {{"LIVELLO", "Livello"}, true, true},         {{"DATA_FINE", "Scadenza"}, false, true},
      {{"GG_PREAVVISO_RINNOVO", "R"}, false, true}, {{"IMPORTO", "Importo"}, false, false, true, true},
      {{"FREQUENZA_FATT", "Freq. fatturazione"}, false, false, true, true},
      {{"ORE_CONTRATTO", "Ore"}, false, false, true, true},
      {{"ORE_USUFRUITE", "Ore ut."}, false, false, false, true},
      {{"DESCRIZIONE", "Descrizione"}, true, true}, {{"TIPOINDIRIZZO", "Localizzazione"}, false, true},
      {{"RAGSOC1", "Cliente"}, false, true},        {{"SETTORE", "Settore"}, false, false},
      {{"CLIENTE", "ID cliente"}, false, false},    {{"INDIRIZZO", "ID indirizzo"}, false, false},
      {{"SELEZIONATO", "Sel."}, false, false},      {{"GIORNICOMPORTO", "Giorni di comporto"}, false, false},
  };
  return r;
}

}  // namespace

// Builds the widgets and connections without loading anything; InitFrameElencoContratti must
// follow, since it sets the mode and the column visibility that the drawing depends on.
TFrameElencoContratti::TFrameElencoContratti(TDM_RK& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
  setObjectName(QStringLiteral("FrameContratti"));
  auto* lay = new QVBoxLayout(this);
  auto* filtro = new QGroupBox(QStringLiteral("FILTRO SU CONTRATTI"), this);
  auto* f = new QHBoxLayout(filtro);
  f->addWidget(new QLabel(QStringLiteral("Stato:"), filtro));
  statoTesto_ = new QToolButton(filtro);
  statoTesto_->setText(QStringLiteral("TUTTI"));
  statoTesto_->setPopupMode(QToolButton::InstantPopup);
  stati_ = new QListWidget(filtro);
  stati_->setObjectName(QStringLiteral("Stati"));
  stati_->setMaximumHeight(70);
  f->addWidget(statoTesto_);
  f->addWidget(stati_);
  f->addWidget(new QLabel(QStringLiteral("Stringa per la ricerca:"), filtro));
  cerca_ = new QLineEdit(filtro);
  f->addWidget(cerca_, 1);
  auto* cerca = new QPushButton(QStringLiteral("Cerca"), filtro);
  cerca->setObjectName(QStringLiteral("BQuery"));
  f->addWidget(cerca);
  lay->addWidget(filtro);
  griglia_ = new GrigliaContratti(this, *this, QStringLiteral("GridContratti"));
  griglia_->setSelectionBehavior(QAbstractItemView::SelectRows);
  griglia_->setSelectionMode(QAbstractItemView::SingleSelection);
  lay->addWidget(griglia_, 1);
  menu_ = new QMenu(this);
  for (const auto& [testo, codice] : QList<std::pair<QString, int>>{
           {"Nuovo contratto", 3}, {"Clona", 4}, {"Visualizza", 5}, {"Elimina", 0}}) {
    QAction* a = menu_->addAction(testo);
    // The code kept in the action lets initialisation decide which entries stay visible without
    // comparing their texts.
    a->setData(codice);
    if (codice) connect(a, &QAction::triggered, this, [this, c = codice] { Nuovocontratto1Click(c); });
  }
  connect(griglia_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    menu_->popup(griglia_->viewport()->mapToGlobal(p));
  });
  connect(griglia_, &QTableWidget::cellDoubleClicked, this, [this] { Nuovocontratto1Click(5); });
  SceltaColonne(
      griglia_->horizontalHeader(),
      [this](int k) {
        if (k < 0 || k >= Colonne().size()) return false;
        return dm_.AmministrazioneSbloccata ||
               (modo_ == ContestoContratti::Tipici ? Colonne()[k].sceltaTipici : Colonne()[k].sceltaClienti);
      },
      [this](int k, bool mostra) {
        // The choice is stored as well as applied, because Mostra sets the visibility of all
        // columns again after each search. Before initialisation visibili_ is empty, hence the
        // check on k.
        if (k < visibili_.size()) visibili_[k] = mostra;
        griglia_->setColumnHidden(k, !mostra);
      });
  connect(cerca, &QPushButton::clicked, this, [this] { BQueryClick(); });
  connect(cerca_, &QLineEdit::returnPressed, this, [this] { BQueryClick(); });
  connect(stati_, &QListWidget::itemChanged, this, [this](QListWidgetItem* i) {
    // itemChanged also fires when the code itself sets a tick; spuntando_ tells those changes from
    // the user's.
    if (!spuntando_) Spunta(stati_->row(i), i->checkState() == Qt::Checked);
  });
}

void TFrameElencoContratti::Esegui(const std::function<void()>& lavoro) { EseguiOMostra(dm_, lavoro); }

// The mode, the value and the column visibility must be in place before the final BQueryClick,
// which reads all of them. It can be called again to switch the widget to another mode.
void TFrameElencoContratti::InitFrameElencoContratti(const QVariantList& p) {
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  // A word that is not recognised, or a missing one, falls back to the list of all customers.
  modo_ = ContestoContrattiDaParola(p.value(0).toString()).value_or(ContestoContratti::TuttiClienti);
  // Two modes carry an id; in the others the value is forced to 0, whatever was passed.
  valore_ = modo_ == ContestoContratti::Cliente || modo_ == ContestoContratti::Impianto
                ? p.value(1).toLongLong()
                : 0;
  if (dm_.QUtente.value(QStringLiteral("INSEMOD_CANT")).toString() == QLatin1String("N"))
    griglia_->setContextMenuPolicy(Qt::NoContextMenu);
  griglia_->setAcceptDrops(modo_ == ContestoContratti::Cliente);
  visibili_.clear();
  for (const Regola& c : Colonne()) {
    bool visibile = modo_ == ContestoContratti::Tipici ? c.tipici : c.clienti;
    // Overrides the table's entry: the customer's name is shown where rows of different customers
    // are mixed, and hidden on one customer's or one plant's list.
    if (QLatin1String(c.c.campo) == QLatin1String("RAGSOC1"))
      visibile = modo_ == ContestoContratti::TuttiClienti;
    visibili_ << visibile;
  }
  // A plant's and all customers' lists only show a contract.
  const bool soloVedi = modo_ == ContestoContratti::Impianto || modo_ == ContestoContratti::TuttiClienti;
  for (QAction* a : menu_->actions()) a->setVisible(!soloVedi || a->data().toInt() == 5);
  BQueryClick();
}

// Reloads the rows, redraws the grid and puts the selection back on the same contract by its
// PROGRESSIVO, since its row number may have changed. If the query throws, ok stays false and the
// old rows are drawn again.
bool TFrameElencoContratti::BQueryClick() {
  const int r = griglia_->currentRow();
  const qint64 corrente = r >= 0 && r < righe_.size() ? righe_[r].value("PROGRESSIVO").toLongLong() : 0;
  bool ok = false;
  Esegui([&] {
    righe_ = ElencoContratti(dm_, modo_, valore_, cerca_->text());
    ok = true;
  });
  {
    // The block ends the progress window's life as soon as the grid is full, before the state list
    // is rebuilt.
    const std::unique_ptr<Avanzamento> barra =
        AvanzamentoCaricamento(dm_, QStringLiteral("Caricamento contratti..."), righe_.size());
    Mostra(barra.get());
  }
  PopolaStati();
  for (int i = 0; i < righe_.size(); ++i)
    if (righe_[i].value("PROGRESSIVO").toLongLong() == corrente) griglia_->selectRow(i);
  return ok;
}

// Creates all columns, hidden ones included, and fills the rows in the order of righe_. Sorting
// the grid itself would break the match between currentRow and righe_ on which the other methods
// depend.
void TFrameElencoContratti::Mostra(Avanzamento* barra) {
  const QList<Regola>& colonne = Colonne();
  griglia_->clear();
  griglia_->setColumnCount(colonne.size());
  QStringList titoli;
  for (const Regola& c : colonne) titoli << QString::fromUtf8(c.c.titolo);
  griglia_->setHorizontalHeaderLabels(titoli);
  griglia_->setRowCount(righe_.size());
  for (int i = 0; i < righe_.size(); ++i) {
    for (int k = 0; k < colonne.size(); ++k) {
      const QString campo = QString::fromLatin1(colonne[k].c.campo);
      const QVariant v = righe_[i].value(campo);
      QString t = v.toString();
      // A count becomes a mark: 3 linked documents show the clip, 0 shows an empty cell. Dates are
      // recognised by the value's type, not by the field.
      if (campo == QLatin1String("DOC_COLLEGATI")) t = v.toInt() > 0 ? QStringLiteral("📎") : QString();
      else if (campo == QLatin1String("IMPORTO")) t = formatoNumero(v.toDouble(), 2);
      else if (v.typeId() == QMetaType::QDate) t = formatoData(v.toDate());
      griglia_->setItem(i, k, new QTableWidgetItem(t));
    }
    if (barra) barra->Avanza();
  }
  for (int k = 0; k < colonne.size(); ++k) griglia_->setColumnHidden(k, !visibili_.value(k));
  griglia_->horizontalHeader()->setStretchLastSection(modo_ == ContestoContratti::Tipici);
}

// Rebuilds the checklist from the states found in the loaded rows, so ticks made before a search
// are lost. The guard keeps setCheckState from calling Spunta halfway through the rebuild.
void TFrameElencoContratti::PopolaStati() {
  spuntando_ = true;
  voci_ = VociStati(righe_);
  stati_->clear();
  for (const QString& v : voci_) {
    auto* i = new QListWidgetItem(v, stati_);
    i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
    i->setCheckState(Qt::Unchecked);
  }
  statoTesto_->setText(QStringLiteral("TUTTI"));
  spuntando_ = false;
}

// Applies one tick, lets SpuntaStato adjust the others when an entry is being ticked, then writes
// the whole set back to the list. voci_ and stati_ share the same indexes; an index outside them
// is ignored.
void TFrameElencoContratti::Spunta(int voce, bool spuntata) {
  QList<bool> spunte;
  for (int i = 0; i < stati_->count(); ++i) spunte << (stati_->item(i)->checkState() == Qt::Checked);
  if (voce < 0 || voce >= spunte.size()) return;
  // After a click the item already has this value, but on a direct call it does not; setting it
  // here makes both paths equal.
  spunte[voce] = spuntata;
  if (spuntata) spunte = SpuntaStato(voci_, spunte, voce);
  spuntando_ = true;
  for (int i = 0; i < spunte.size(); ++i)
    stati_->item(i)->setCheckState(spunte[i] ? Qt::Checked : Qt::Unchecked);
  spuntando_ = false;
  // Ticking entry 1 shows NESSUNO directly; unticking it, or touching another entry, takes the
  // text from TestoStati.
  statoTesto_->setText(voce == 1 && spuntata ? QStringLiteral("NESSUNO") : TestoStati(voci_, spunte));
}

void TFrameElencoContratti::Nuovocontratto1Click(int codice) {
  const int r = griglia_->currentRow();
  // Points into righe_, so it is valid only until the next search; it is null when no row is
  // current.
  const RigaContratto* riga = r >= 0 && r < righe_.size() ? &righe_[r] : nullptr;
  if (const auto carta = CartaDaComando(codice, modo_, valore_, riga)) TWContratto::Apri(dm_, *carta);
}

// Rows marked S in SELEZIONATO take precedence over the current one: with two marked rows and a
// third one current, the text holds the two. With nothing to drag, or if the table fails to open,
// it is empty.
QString TFrameElencoContratti::TestoTrascinamento() const {
  MemTable t;
  t.AggiungiCampo(QStringLiteral("PROGRESSIVO"), TipoDato::Intero64);
  t.AggiungiCampo(QStringLiteral("CODICE"), TipoDato::Memo);
  if (!t.Open()) return {};
  QVector<const RigaContratto*> scelte;
  for (const RigaContratto& r : righe_)
    if (r.value("SELEZIONATO").toString() == QLatin1String("S")) scelte << &r;
  const int r = griglia_->currentRow();
  if (scelte.isEmpty() && r >= 0 && r < righe_.size()) scelte << &righe_[r];
  for (const RigaContratto* x : scelte) {
    t.Append();
    t.SetValue(QStringLiteral("PROGRESSIVO"), x->value("PROGRESSIVO"));
    t.SetValue(QStringLiteral("CODICE"), x->value("CODICE"));
    t.Post();
  }
  if (t.IsEmpty()) return {};
  return FromTabellaToXML(t, QStringLiteral("CONTRATTI"), 2, dm_.interazione());
}

void TFrameElencoContratti::IniziaTrascinamento(QAbstractItemView& vista) {
  TrascinaTesto(&vista, TestoTrascinamento());
}

bool TFrameElencoContratti::AccettaSopra(const QMimeData& dati) const {
  return dati.hasText() && modo_ == ContestoContratti::Cliente;
}

bool TFrameElencoContratti::Rilascia(const QMimeData& dati, const QPoint&) {
  return AccettaDrop(dati.text());
}

// Checks the mode itself because it can be called without AccettaSopra having run. It returns
// false both when the text yields no card and when reading it fails; true means that a card was
// opened.
bool TFrameElencoContratti::AccettaDrop(const QString& testo) {
  if (modo_ != ContestoContratti::Cliente) return false;
  std::optional<CartaContratto> carta;
  Esegui([&] { carta = CartaDaTrascinamento(dm_, testo, valore_); });
  if (!carta) return false;
  TWContratto::Apri(dm_, *carta);
  return true;
}

}  // namespace orv
