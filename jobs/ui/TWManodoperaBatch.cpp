/*
 * Shows the queue of labour entries in a grid, lets the user set hours or remove rows, and creates
 * documents of a chosen type from it. The queue comes from the ICommesseDM service; a DataSetModel
 * exposes its table and ColonneCoda adds captions and limits editing. The queue's current record
 * follows the grid's current row, and the hours panel and removal work on that record. Mostra
 * brings an open window forward instead of making another, and closing the window closes the
 * queue. The last function registers this window and the job tree frame with the application.
 */
#include "jobs/ui/TWManodoperaBatch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWRicarichi_RK.h"
#include "jobs/ManodoperaBatch.h"
#include "jobs/ServiziCommesse.h"
#include "jobs/ui/TFrameAlberoCantieri_RK.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

// The constructor sets this as the object name and Mostra searches for it, so both must use the
// same constant.
constexpr char kNome[] = "WManodoperaBatch";

// The queue's captions; the hidden columns and the ones the user types in.
class ColonneCoda : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  static const QMap<QString, QString>& Captions() {
    static const QMap<QString, QString> c = {
        {"TEC", "ID Tecnico"},       {"TECSTR", "Tecnico"},          {"TECDESCR", "Descr. tecnico"},
        {"DATA", "Data"},            {"IDCOMMESSA", "ID commessa"},  {"CODCOMMESSA", "Commessa"},
        {"CLIENTE", "Committente"},  {"LAVORO", "Descr. lavori"},     {"ORESTRING", "Ore lavoro"},
        {"TIPOORA", "Straord."},     {"DESCRCOMMESSA", "Descrizione commessa"},
        {"NRBUONO", "NR. Buono"}};
    return c;
  }
  // Asks the source model, because this proxy's own headerData answers with the caption. Field
  // tests must use this name: the column captioned "Tecnico" is TECSTR here.
  QString Campo(int colonna) const {
    return sourceModel()->headerData(colonna, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  QVariant headerData(int s, Qt::Orientation o, int ruolo) const override {
    if (o == Qt::Horizontal && ruolo == Qt::DisplayRole)
      return Captions().value(Campo(s), Campo(s));
    return QIdentityProxyModel::headerData(s, o, ruolo);
  }
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = QIdentityProxyModel::flags(i);
    const QString c = Campo(i.column());
    // The editable flag is only ever taken away, never added, so a column the source model keeps
    // read-only stays so even if it is one of these three.
    if (c != QLatin1String("DATA") && c != QLatin1String("NRBUONO") && c != QLatin1String("LAVORO"))
      f &= ~Qt::ItemIsEditable;
    return f;
  }
};

}  // namespace

TWManodoperaBatch::TWManodoperaBatch(TDM_RK& dm, QWidget* parent)
    : QWidget(parent), dm_(dm), coda_(dm.servizio<ICommesseDM>().CodaManodoperaBatch()) {
  setObjectName(QString::fromLatin1(kNome));
  setWindowTitle(QStringLiteral("Creazione documenti di sola mandopera"));
  setAttribute(Qt::WA_DeleteOnClose);
  resize(980, 480);
  auto* lay = new QVBoxLayout(this);
  auto* tipo = new QGroupBox(QStringLiteral("TIPOLOGIA DI DOCUMENTO DI DESTINAZIONE"), this);
  auto* lt = new QHBoxLayout(tipo);
  lt->addWidget(new QLabel(QStringLiteral("Scegli tipo di documento:"), tipo));
  tipo_ = new QComboBox(tipo);
  tipo_->setObjectName(QStringLiteral("CBTipoDocumento"));
  lt->addWidget(tipo_, 1);
  crea_ = new QPushButton(QStringLiteral("CREA DOCUMENTI"), tipo);
  lt->addWidget(crea_);
  lay->addWidget(tipo);

  griglia_ = new QTableView(this);
  griglia_->setObjectName(QStringLiteral("GView"));
  griglia_->setToolTip(QStringLiteral("CLICCA CON IL TASTO DESTRO PER INSERIRE/MODIFICARE/CANCELLARE"));
  griglia_->setSelectionBehavior(QAbstractItemView::SelectRows);
  griglia_->setSelectionMode(QAbstractItemView::SingleSelection);
  griglia_->setContextMenuPolicy(Qt::CustomContextMenu);
  modello_ = new DataSetModel(&coda_.Coda(), this);
  auto* colonne = new ColonneCoda(this);
  colonne->setSourceModel(modello_);
  griglia_->setModel(colonne);
  // Hides columns by field name rather than by position, so the result does not depend on the
  // order of the table's fields. The proxy keeps the source's column numbers, which lets one index
  // serve both.
  for (int c = 0; c < modello_->columnCount(); ++c) {
    const QString campo = colonne->Campo(c);
    griglia_->setColumnHidden(c, campo == QLatin1String("TEC") || campo == QLatin1String("TECDESCR") ||
                                     campo == QLatin1String("IDCOMMESSA") ||
                                     campo == QLatin1String("OREFLOAT") ||
                                     campo == QLatin1String("DATASTRINGA") ||
                                     campo == QLatin1String("LAVORO") ||
                                     campo == QLatin1String("CODCOMPLETO2"));
  }
  lay->addWidget(griglia_, 1);
  piede_ = new QLabel(this);
  lay->addWidget(piede_);

  auto* pannello = new QGroupBox(QStringLiteral("STANDARD"), this);
  pannello->setObjectName(QStringLiteral("PannelloOre"));
  auto* lp = new QHBoxLayout(pannello);
  lp->addWidget(new QLabel(QStringLiteral("ORE:"), pannello));
  ore_ = new QSpinBox(pannello);
  ore_->setRange(0, 20);
  lp->addWidget(ore_);
  lp->addWidget(new QLabel(QStringLiteral("MIN.:"), pannello));
  minuti_ = new QSpinBox(pannello);
  minuti_->setRange(0, 60);
  // The step applies to the arrows only; any minute from 0 to 60 can still be typed.
  minuti_->setSingleStep(5);
  lp->addWidget(minuti_);
  auto* otto = new QPushButton(QStringLiteral("8"), pannello);
  auto* zero = new QPushButton(QStringLiteral("0"), pannello);
  auto* applica = new QPushButton(QStringLiteral("Imposta ore"), pannello);
  lp->addWidget(otto);
  lp->addWidget(zero);
  lp->addWidget(applica);
  lp->addStretch();
  lay->addWidget(pannello);

  menu_ = new QMenu(this);
  menu_->addAction(QStringLiteral("Rimuovi"), this, [this] { Cancella1Click(); });
  menu_->addAction(QStringLiteral("Rimuovi tutto"), this, [this] { Rimuovitutto1Click(); });
  connect(griglia_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { menu_->popup(griglia_->viewport()->mapToGlobal(p)); });
  connect(crea_, &QPushButton::clicked, this, [this] { BCreaDocumentiClick(); });
  connect(otto, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(8); });
  connect(zero, &QPushButton::clicked, this, [this] { AdvGlowButton1Click(0); });
  connect(applica, &QPushButton::clicked, this, [this] { GViewORESTRINGPropertiesCloseUp(); });
  // The selection model exists only once setModel has run, and a later setModel would replace it
  // and lose this connection. MoveTo comes first because the hours panel reads the queue's current
  // record.
  connect(griglia_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) {
            if (i.isValid()) coda_.Coda().MoveTo(i.row());
            GViewORESTRINGPropertiesInitPopup();
            AggiornaPiede();
          });
  connect(modello_, &QAbstractItemModel::modelReset, this, [this] { AggiornaPiede(); });
  // Selects the last of the new rows, so if rows 3 and 4 arrive together, 4 becomes current. That
  // in turn fires currentRowChanged, which moves the queue's cursor and refreshes the hours panel.
  connect(modello_, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int, int ultima) {
            griglia_->selectRow(ultima);
            AggiornaPiede();
          });
  // A row completed by its post: the panel shows its hours.
  connect(modello_, &QAbstractItemModel::dataChanged, this, [this] {
    GViewORESTRINGPropertiesInitPopup();
    AggiornaPiede();
  });
}

TWManodoperaBatch::~TWManodoperaBatch() = default;

// Looks for an open window among the top-level widgets, so the window must be created without a
// parent, as is done below. It deletes itself on close, so callers should not keep the returned
// pointer beyond that.
TWManodoperaBatch* TWManodoperaBatch::Mostra(TDM_RK& dm) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<TWManodoperaBatch*>(w); f && f->objectName() == QLatin1String(kNome)) {
      f->show();
      f->raise();
      f->activateWindow();
      return f;
    }
  auto* f = new TWManodoperaBatch(dm);
  f->show();
  return f;
}

void TWManodoperaBatch::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  MemTable& c = coda_.Coda();
  // A record still being edited or inserted is posted at each showing, ahead of the first-time
  // test below, so a row left open is completed when the window comes back.
  if (c.State() == StatoDataSet::Modifica || c.State() == StatoDataSet::Inserimento) c.Post();
  // Qt sends a show event each time the window reappears. Without this flag the document types
  // would be added to the combo again.
  if (mostrata_) return;
  mostrata_ = true;
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  try {
    for (const auto& [codice, descrizione] : coda_.TipiDocumento()) tipo_->addItem(descrizione, codice);
    // If the default type is not in the list, findData gives -1 and the combo shows no choice. A
    // data error in this block is reported, and the window opens all the same.
    tipo_->setCurrentIndex(tipo_->findData(coda_.TipoPredefinito()));
  } catch (const ErroreDati& x) {
    dm_.interazione().Messaggio(x.testo(), TMErrore, QStringLiteral("Ok"));
  }
  AggiornaPiede();
}

void TWManodoperaBatch::closeEvent(QCloseEvent* e) {
  // The view lets go of the model before the queue behind it is closed, so it cannot read rows
  // from a table that is being taken down.
  griglia_->setModel(nullptr);
  QWidget::closeEvent(e);
  // The queue goes with the window.
  dm_.servizio<ICommesseDM>().ChiudiManodoperaBatch();
}

// Writes the position counting from 1: the third of five rows gives "3 di 5". An empty queue gives
// "0 di 0", and rows without a current one count as being on the first.
void TWManodoperaBatch::AggiornaPiede() {
  const MemTable& c = coda_.Coda();
  const QModelIndex i = griglia_->currentIndex();
  piede_->setText(QStringLiteral("%1 di %2").arg(c.IsEmpty() ? 0 : (i.isValid() ? i.row() + 1 : 1))
                      .arg(c.RecordCount()));
}

// Loads the current record's hours into the panel. The panel is enabled only when the row has both
// a technician and a job, with ids above 0; otherwise the hours and minutes are shown as zero and
// cannot be applied.
void TWManodoperaBatch::GViewORESTRINGPropertiesInitPopup() {
  MemTable& c = coda_.Coda();
  const bool conRiga = !c.IsEmpty() && c.Value("TEC").toLongLong() > 0 &&
                       c.Value("IDCOMMESSA").toLongLong() > 0;
  findChild<QGroupBox*>(QStringLiteral("PannelloOre"))->setEnabled(conRiga);
  oreLette_ = minutiLetti_ = 0;
  if (conRiga) CodaManodopera::OreMinuti(c.Value("ORESTRING").toString(), oreLette_, minutiLetti_);
  ore_->setValue(oreLette_);
  minuti_->setValue(minutiLetti_);
}

// Applies the panel's hours to the queue's current record. The grid row is noted beforehand and
// selected again afterwards, so that a model update during the call does not leave the user on
// another row. The remembered values change only if ImpostaOre accepts the new ones.
void TWManodoperaBatch::GViewORESTRINGPropertiesCloseUp() {
  const int riga = griglia_->currentIndex().row();
  if (coda_.ImpostaOre(ore_->value(), minuti_->value())) {
    oreLette_ = ore_->value();
    minutiLetti_ = minuti_->value();
  }
  if (riga >= 0) griglia_->selectRow(riga);
}

// Only presets the two boxes, for example 8 hours and 0 minutes; the row is untouched until
// "Imposta ore" is pressed.
void TWManodoperaBatch::AdvGlowButton1Click(int ore) {
  ore_->setValue(ore);
  minuti_->setValue(0);
}

// No row is passed: the record to remove is the one the queue stands on, kept in step with the
// grid by the currentRowChanged handler.
void TWManodoperaBatch::Cancella1Click() { coda_.Rimuovi(); }

void TWManodoperaBatch::Rimuovitutto1Click() { coda_.RimuoviTutto(); }

void TWManodoperaBatch::BCreaDocumentiClick() {
  // With no type selected, currentData is invalid and an empty string is passed on. The message
  // below appears only if no reason was returned and at least one document was made.
  const EsitoManodopera e = coda_.CreaDocumenti(tipo_->currentData().toString());
  if (e.motivo.isEmpty() && !e.documenti.isEmpty())
    dm_.interazione().Messaggio(QStringLiteral("Documenti creati: %1.").arg(e.documenti.size()),
                                TMInformazione, QStringLiteral("Ok"));
}

// Installs callbacks that keep a reference to `dm`, so it must outlive the service and the
// registry entries that hold them. The same factory serves codes 110 and 111.
void RegistraFinestreCommesse(TDM_RK& dm) {
  dm.servizio<ICommesseDM>().setMostraManodopera([&dm] { TWManodoperaBatch::Mostra(dm); });
  const CreaFrame crea = [&dm](TWRicarichi_RK& host, int quale, const QVariant& parametri) -> QWidget* {
    auto* f = new TFrameAlberoCantieri_RK(dm, &host);
    QVariantList p = parametri.toList();
    if (quale == 110)
      p = {p.value(0, QStringLiteral("0")), QStringLiteral("0"), QStringLiteral("-1"), QString(),
           QString(), QString(), QStringLiteral("S"), true};
    f->InitFrameAlberoCantieri(p);
    // The frame's Modale signal closes the window that hosts it. With the host as context, the
    // connection ends when the host is destroyed, so the captured reference is not used after
    // that.
    QObject::connect(f, &TFrameAlberoCantieri_RK::Modale, &host, [&host] { host.close(); });
    return f;
  };
  RegistroFrame::di(dm).registra(110, crea);
  RegistroFrame::di(dm).registra(111, crea);
}

}  // namespace orv
