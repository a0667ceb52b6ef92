/*
 * Shows the table of riordini_ in a grid and stores what the user types before anything else acts
 * on it. A cell edit, a click and the create button each post the pending row first, and only then
 * move the cursor or start the work. Popup entries reach Comando by their caption, which aligns
 * the table's cursor with the grid before acting on a row. InitFrame runs the computation, and the
 * orders made by the button stay in ordini_ until the next click replaces them.
 */
#include "masterdata/ui/TFrameRiordini_RK.h"

#include <QHeaderView>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWRicarichi_RK.h"
#include "masterdata/ui/ColonneDataSet.h"

namespace orv {

namespace {

const char kRicalcola[] = "Ricalcola riordini";
const char kTutto[] = "Seleziona tutto";
const char kDoveManca[] = "esclusivamente ove non impostato";
const char kSuTutte[] = "su tutte le voci selezionate";
const char kScheda[] = "Visualizza scheda articolo/oggetto";

// Position of _QTAASSEGNATA in the constructor's column list, counted from 0. It selects the
// specially drawn cell and the point after which columns are hidden, so inserting a column before
// it means changing this number.
constexpr int kColonnaRiordina = 15;

// Proposals stand out; the quantity to order shows on proposals only, green when set.
class ModelloRiordini : public ColonneDataSet {
 public:
  ModelloRiordini(DataSet& d, QList<ColonnaGriglia> c, QPalette tavolozza, QObject* parent)
      : ColonneDataSet(d, std::move(c), parent), tavolozza_(std::move(tavolozza)) {}
  // The Riordina cell is tested first so that its colours win over the row's. On a proposal a
  // quantity of 5 gives yellow on green, while 0 falls through to the row's highlight. On other
  // rows its text is blank, but the background still follows the document type.
  QVariant data(const QModelIndex& i, int role) const override {
    if (!i.isValid()) return {};
    const QString tipo = valore(i.row(), QStringLiteral("TIPODOC")).toString();
    const bool proposta = tipo == QLatin1String(Riordini::Proposta);
    if (i.column() == kColonnaRiordina) {
      if (!proposta && role == Qt::DisplayRole) return {};
      const bool daOrdinare = valore(i.row(), QStringLiteral("_QTAASSEGNATA")).toDouble() > 0;
      if (proposta && daOrdinare && role == Qt::BackgroundRole) return QColor(Qt::green);
      if (proposta && daOrdinare && role == Qt::ForegroundRole) return QColor(Qt::yellow);
    }
    if (role == Qt::BackgroundRole) {
      if (proposta) return tavolozza_.color(QPalette::Active, QPalette::Highlight);
      if (tipo == QLatin1String("ODC")) return tavolozza_.color(QPalette::Base);
      if (tipo == QLatin1String("OAF")) return tavolozza_.color(QPalette::AlternateBase);
      return {};
    }
    if (role == Qt::ForegroundRole) return proposta ? QVariant(QColor(Qt::black)) : QVariant();
    return ColonneDataSet::data(i, role);
  }

 private:
  QPalette tavolozza_;
};

}  // namespace

TFrameRiordini_RK::TFrameRiordini_RK(TDM_RK& dm, QWidget* parent)
    : QWidget(parent), dm_(dm), riordini_(dm) {
  const QList<ColonnaGriglia> colonne = {
      {"_SELEZIONATO", " "},          {"DATACONSEGNA", "Consegna"},  {"TIPODOC", "Tipo documento"},
      {"NUMERAZIONE", "Numerazione"}, {"DATAEMISS", "Data emiss."},  {"RAGSOC2", "Rag soc. destinatario"},
      {"NRIGA", "Riga doc."},         {"ARTICOLO", "Id"},            {"CODCOMPOSTO", "Articolo"},
      {"DESCRIZIONE", "Descrizione"}, {"PREZZONETTO", "Netto unit."}, {"UM", "UM"},
      {"_STATOEVASIONE", "Stato"},    {"QTA", "Q.tà ordine"},        {"QTAEVASA", "Evasa"},
      {"_QTAASSEGNATA", "Riordina", true},
      {"FILIDESTDOC", "Cod. cliente"}, {"FILIDESTMERCE", "Cod. dest."}, {"RAGSOC1", "Ragione sociale"},
      {"CAP1", "CAP cliente"},        {"PROV1", "Prov. cliente"},    {"INDIRIZZO2", "Indirizzo dest."},
      {"CAP2", "CAP dest."},          {"CITTA2", "Città dest."},     {"PROV2", "Prov. dest."},
      {"RAGSOCAGENTE", "Agente"},     {"_QTADISP", "Dispon."}};
  modello_ = new ModelloRiordini(riordini_.TOrd(), colonne, palette(), this);
  griglia_ = NuovaGriglia(modello_, this);
  griglia_->setObjectName(QStringLiteral("GrigliaDocumenti"));
  griglia_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
  griglia_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Columns 16 to 26 remain in the model and are only hidden from the view.
  for (int c = kColonnaRiordina + 1; c < colonne.size(); ++c) griglia_->setColumnHidden(c, true);
  crea_ = new QPushButton(QStringLiteral("CREA ORDINI A FORNITORE"), this);
  crea_->setObjectName(QStringLiteral("BCreaOrdini"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(griglia_);
  l->addWidget(crea_);

  menu_ = new QMenu(this);
  const auto voce = [this](QMenu* m, const char* c) {
    QAction* a = m->addAction(QString::fromUtf8(c));
    // Only the pointer c is captured, so a caption must have static storage, as the constants
    // above do.
    connect(a, &QAction::triggered, this, [this, c] { Comando(QString::fromUtf8(c)); });
  };
  voce(menu_, kRicalcola);
  voce(menu_, kTutto);
  QMenu* fornitore = menu_->addMenu(QStringLiteral("Assegna fornitore"));
  voce(fornitore, kDoveManca);
  voce(fornitore, kSuTutte);
  voce(menu_, kScheda);
  connect(griglia_, &QTableView::customContextMenuRequested, this,
          [this](const QPoint& p) { menu_->popup(griglia_->viewport()->mapToGlobal(p)); });
  MemTable& t = riordini_.TOrd();
  // The table belongs to riordini_, so this reference stays valid after the constructor ends. The
  // state test makes the call harmless when no edit is pending.
  const auto posta = [&t] {
    if (t.State() == StatoDataSet::Modifica || t.State() == StatoDataSet::Inserimento) t.Post();
  };
  // A typed quantity is posted at once (Enter in "Riordina"; leaving the grid).
  connect(modello_, &QAbstractItemModel::dataChanged, this, [posta] { posta(); });
  connect(griglia_, &QTableView::clicked, this, [this, &t, posta](const QModelIndex& i) {
    // Posting comes before MoveTo so that a typed quantity is stored on its own row and not
    // carried to the clicked one.
    posta();
    t.MoveTo(i.row());
    if (i.column() == 0) riordini_.RiordinaRiga(3);
  });
  connect(crea_, &QPushButton::clicked, this, [this, posta] {
    // A quantity still being edited must be in the table before CreaOrdini reads it.
    posta();
    ordini_ = riordini_.CreaOrdini();
  });
}

void TFrameRiordini_RK::InitFrame() {
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  riordini_.BCalcolaRiordiniClick();
  // Widths depend on the cell contents, so this has to follow the computation.
  griglia_->resizeColumnsToContents();
}

bool TFrameRiordini_RK::Comando(const QString& caption) {
  MemTable& t = riordini_.TOrd();
  const QModelIndex i = griglia_->currentIndex();
  // The cursor moves only while browsing; during an edit it stays on the row being changed.
  if (i.isValid() && t.State() == StatoDataSet::Consultazione) t.MoveTo(i.row());
  if (caption == QLatin1String(kRicalcola)) {
    riordini_.BCalcolaRiordiniClick();
    return true;
  }
  if (caption == QLatin1String(kTutto)) {
    riordini_.SelezionaTutto();
    return true;
  }
  if (caption == QLatin1String(kDoveManca)) return riordini_.AssegnaFornitore(false);
  if (caption == QLatin1String(kSuTutte)) return riordini_.AssegnaFornitore(true);
  if (caption == QLatin1String(kScheda)) {
    // A null or zero ARTICOLO converts to 0: no card is opened and the command returns false.
    const qint64 id = t.Value("ARTICOLO").toLongLong();
    if (id != 0) dm_.VisualizzaSchedaArticolo(id, 0, false);
    return id != 0;
  }
  return false;
}

void RegistraFrameRiordini(TDM_RK& dm) {
  // dm is held by reference and must outlive the registration; the host owns the frame as its
  // parent.
  RegistroFrame::di(dm).registra(44, [&dm](TWRicarichi_RK& host, int, const QVariant&) -> QWidget* {
    auto* f = new TFrameRiordini_RK(dm, &host);
    f->InitFrame();
    return f;
  });
}

}  // namespace orv
