/*
 * Shows the in-memory basket table in a grid, through a proxy that adds captions, edit rights and
 * warning colours, under a painted row of band captions. The band list drives the layout: the band
 * methods change it, AggiornaColonne turns it into section order, widths and hidden flags, and
 * Intestazioni reads the header back to tell the painter where the captions go. RicollegaTabella
 * binds a table and lays it out, and a reset of the bound model lays it out again. The mouse
 * filter turns a press and a move into a drag of the basket as XML text.
 */
#include "pricelist/ui/PaginaSelezionati.h"

#include <QApplication>
#include <QBrush>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <climits>

#include "platform/dataset/DataSetModel.h"
#include "pricelist/data/ComandiListini.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/ui/DelegatoRigaCorrente.h"

namespace orv {
namespace {

// The band the page shows of the basket's own fields (the other two static bands stay hidden
// on this page).
const QStringList& CampiBandaBase() {
  // The order is the order on screen from the left. The constructor also hands this list to the
  // proxy as the fields the user may edit, so a field added here becomes editable as well as
  // visible.
  static const QStringList c{QStringLiteral("LISTINO_PROVENIENZA"), QStringLiteral("SIGLACODICE"),
                             QStringLiteral("DESCRIZIONE"), QStringLiteral("QTA")};
  return c;
}

QString TitoloBase(const QString& campo) {
  if (campo == QLatin1String("LISTINO_PROVENIENZA")) return QStringLiteral("Listino");
  if (campo == QLatin1String("SIGLACODICE")) return QStringLiteral("Codice articolo");
  if (campo == QLatin1String("DESCRIZIONE")) return QStringLiteral("Descrizione");
  if (campo == QLatin1String("QTA")) return QStringLiteral("Q.tà");
  return campo;
}

int LarghezzaBase(const QString& campo) {
  if (campo == QLatin1String("DESCRIZIONE")) return 360;
  if (campo == QLatin1String("SIGLACODICE")) return 160;
  if (campo == QLatin1String("QTA")) return 60;
  return 110;
}

// The row of band captions over the grid's header.
class IntestazioneBande : public QWidget {
 public:
  IntestazioneBande(const PaginaSelezionati& pagina, QTableView* griglia, QWidget* parent)
      : QWidget(parent), pagina_(pagina), griglia_(griglia) {
    setObjectName(QStringLiteral("IntestazioneBande"));
    setFixedHeight(griglia->horizontalHeader()->sizeHint().height());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The captions stand over the viewport's columns, past the rows' indicator.
    const int x0 = griglia_->viewport()->geometry().left();
    p.setClipRect(QRect(x0, 0, griglia_->viewport()->width(), height()));
    QStyleOptionHeader o;
    o.initFrom(this);
    for (const PaginaSelezionati::Intestazione& i : pagina_.Intestazioni()) {
      // Intestazioni gives x in viewport coordinates, so the viewport's offset is added: with x0
      // at 20, a band from 110 to 270 is drawn from 130, 160 wide.
      o.rect = QRect(x0 + i.da, 0, i.a - i.da, height());
      o.text = i.titolo;
      o.textAlignment = Qt::AlignCenter;
      style()->drawControl(QStyle::CE_Header, &o, &p, this);
    }
  }

 private:
  const PaginaSelezionati& pagina_;
  QTableView* griglia_;
};

// The quantity: the default spin box of a double stops at 99,99.
class EditorQuantita : public DelegatoRigaCorrente {
 public:
  using DelegatoRigaCorrente::DelegatoRigaCorrente;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(QStringLiteral("EditorQta"));
    e->setDecimals(3);
    e->setRange(0, 999999999);
    e->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    e->setFrame(false);
    return e;
  }
};

}  // namespace

Qt::ItemFlags ModelloSelezionati::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QIdentityProxyModel::flags(index);
  if (!modificabili.contains(Campo(index.column()))) f &= ~Qt::ItemIsEditable;
  return f;
}

// The proxy keeps rows and columns as they are, so a model column is the dataset's field number.
// Returns an empty string with no dataset bound or a column out of range.
QString ModelloSelezionati::Campo(int colonna) const {
  const auto* m = qobject_cast<const DataSetModel*>(sourceModel());
  if (!m || !m->dataset() || colonna < 0 || colonna >= m->dataset()->FieldCount()) return {};
  return m->dataset()->Field(colonna).Nome;
}

QVariant ModelloSelezionati::data(const QModelIndex& index, int role) const {
  if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
    return QIdentityProxyModel::data(index, role);
  const auto* m = qobject_cast<const DataSetModel*>(sourceModel());
  if (!m || !m->dataset()) return {};
  DataSet* d = m->dataset();
  const int riga = index.row();
  const auto valore = [d, riga](const QString& campo) {
    const int c = d->FindField(campo);
    return c < 0 ? QVariant() : d->ValoreRiga(riga, c);
  };
  if (!CellaSelezionatiInRosso(Campo(index.column()), valore)) return {};
  return role == Qt::BackgroundRole ? QBrush(Qt::red) : QBrush(Qt::yellow);
}

QVariant ModelloSelezionati::headerData(int section, Qt::Orientation o, int role) const {
  if (o == Qt::Horizontal && role == Qt::DisplayRole) {
    const auto t = titoli.constFind(Campo(section));
    if (t != titoli.constEnd()) return *t;
  }
  return QIdentityProxyModel::headerData(section, o, role);
}

PaginaSelezionati::PaginaSelezionati(TDMPexoral& dm, ComandiListini& comandi, QWidget* parent)
    : QWidget(parent), dm_(dm), comandi_(comandi) {
  setObjectName(QStringLiteral("PaginaSelezionati"));
  auto* radice = new QVBoxLayout(this);
  radice->setContentsMargins(0, 0, 0, 0);
  griglia_ = new QTableView(this);
  griglia_->setObjectName(QStringLiteral("G"));
  griglia_->setSelectionBehavior(QAbstractItemView::SelectRows);
  griglia_->setSelectionMode(QAbstractItemView::SingleSelection);
  griglia_->horizontalHeader()->setStretchLastSection(false);
  griglia_->setItemDelegate(new DelegatoRigaCorrente(griglia_));
  SenzaColoriSelezione(griglia_);
  editorQta_ = new EditorQuantita(griglia_);
  intestazioneBande_ = new IntestazioneBande(*this, griglia_, this);
  radice->addWidget(intestazioneBande_);
  radice->addWidget(griglia_, 1);
  QHeaderView* h = griglia_->horizontalHeader();
  // The captions are a widget apart from the header, so nothing repaints them when a section is
  // resized or moved or the grid scrolls sideways; these three signals do.
  auto ridisegna = [this] { intestazioneBande_->update(); };
  connect(h, &QHeaderView::sectionResized, intestazioneBande_, ridisegna);
  connect(h, &QHeaderView::sectionMoved, intestazioneBande_, ridisegna);
  connect(griglia_->horizontalScrollBar(), &QScrollBar::valueChanged, intestazioneBande_, ridisegna);
  auto* comandi1 = new QWidget(this);
  comandi1_ = comandi1;
  comandi1->setObjectName(QStringLiteral("PComandi1"));
  auto* riga = new QHBoxLayout(comandi1);
  riga->setContentsMargins(2, 2, 2, 2);
  riga->addStretch(1);
  struct Pulsante {
    const char* nome;
    const char* suggerimento;
    QStyle::StandardPixmap icona;
    void (PaginaSelezionati::*azione)();
  };
  const Pulsante pulsanti[] = {
      {"BCancellaSingolo", "Cancella/Deseleziona articolo", QStyle::SP_TrashIcon,
       &PaginaSelezionati::BCancellaSingoloClick},
      {"DeselezionaTutto", "Deseleziona tutto", QStyle::SP_DialogResetButton,
       &PaginaSelezionati::DeselezionaTuttoClick},
      {"BRicalcola", "Ricalcola", QStyle::SP_BrowserReload, &PaginaSelezionati::BRicalcolaClick},
      {"BEsporta", "Esporta/Conferma selezioni", QStyle::SP_DialogSaveButton,
       &PaginaSelezionati::BEsportaClick},
  };
  for (const Pulsante& p : pulsanti) {
    auto* b = new QPushButton(style()->standardIcon(p.icona), QString(), comandi1);
    b->setObjectName(QLatin1String(p.nome));
    b->setToolTip(QString::fromUtf8(p.suggerimento));
    connect(b, &QPushButton::clicked, this, p.azione);
    riga->addWidget(b);
  }
  radice->addWidget(comandi1);
  // The second bar, hidden unless the host asks for it, drags the basket from a button.
  comandi2_ = new QWidget(this);
  comandi2_->setObjectName(QStringLiteral("PComandi2"));
  auto* riga2 = new QHBoxLayout(comandi2_);
  riga2->setContentsMargins(2, 2, 2, 2);
  riga2->addStretch(1);
  const Pulsante pulsanti2[] = {
      {"BCancellaSingolo2", "Cancella/Deseleziona articolo", QStyle::SP_TrashIcon,
       &PaginaSelezionati::BCancellaSingoloClick},
      {"DeselezionaTutto2", "Deseleziona tutto", QStyle::SP_DialogResetButton,
       &PaginaSelezionati::DeselezionaTuttoClick},
      {"BTrascina", "Trascina articoli selezionati nella finestra principale", QStyle::SP_ArrowLeft,
       nullptr},
  };
  for (const Pulsante& p : pulsanti2) {
    auto* b = new QPushButton(style()->standardIcon(p.icona), QString(), comandi2_);
    b->setObjectName(QLatin1String(p.nome));
    b->setToolTip(QString::fromUtf8(p.suggerimento));
    if (p.azione) connect(b, &QPushButton::clicked, this, p.azione);
    riga2->addWidget(b);
  }
  bTrascina_ = comandi2_->findChild<QPushButton*>(QStringLiteral("BTrascina"));
  bTrascina_->installEventFilter(this);
  comandi2_->hide();
  radice->addWidget(comandi2_);
  proxy_.modificabili = CampiBandaBase();
  // Tag 0 marks the fixed bands, which Cancella_Band leaves alone; bands made by Crea_Band get tag
  // 1. The first two are hidden and hold no fields.
  bande_ << Banda{QStringLiteral("Sconti provenienti da Listino"), false, 0, {}}
         << Banda{QStringLiteral("Sconti e Ricarichi utente"), false, 0, {}}
         << Banda{QString(), true, 0, CampiBandaBase()};
  // Comes after the bands, the caption row and the delegates exist, since it runs the first
  // layout, which uses them all.
  RicollegaTabella(dm_.TMemSelezionati);
  griglia_->viewport()->installEventFilter(this);
}

// The models are members and go before the child grid, which the base class deletes later.
// Unhooking them first keeps the view and the proxy from reaching a model already destroyed.
PaginaSelezionati::~PaginaSelezionati() {
  griglia_->setModel(nullptr);
  proxy_.setSourceModel(nullptr);
}

// The view lets go of the proxy and the proxy of the old model before dati_ is replaced, because
// the assignment destroys the old DataSetModel. Its modelReset connection goes with it, so binding
// again doesn't leave two.
void PaginaSelezionati::RicollegaTabella(MemTable& tabella) {
  griglia_->setModel(nullptr);
  proxy_.setSourceModel(nullptr);
  dati_ = std::make_unique<DataSetModel>(&tabella);
  proxy_.setSourceModel(dati_.get());
  griglia_->setModel(&proxy_);
  SeguiRigaCorrente(griglia_);
  connect(dati_.get(), &QAbstractItemModel::modelReset, this, &PaginaSelezionati::AggiornaColonne);
  AggiornaColonne();
}

const Banda* PaginaSelezionati::GetBandByCaption(const QString& titolo) const {
  for (const Banda& b : bande_)
    if (b.titolo == titolo) return &b;
  return nullptr;
}

// True means the band was there already and is shown again with the fields it had. False means a
// new band was added with no fields; it shows nothing until CreaColonneScheda fills it, so no
// layout is run for it here.
bool PaginaSelezionati::Crea_Band(const QString& titolo) {
  for (Banda& b : bande_)
    if (b.titolo == titolo) {
      b.visibile = true;
      AggiornaColonne();
      return true;
    }
  bande_ << Banda{titolo, true, 1, {}};
  return false;
}

// Gives a sheet's band the table's fields whose names start with the sheet's name and an
// underscore, upper and lower case alike. For Promo the prefix is PROMO_, which takes PROMO_NEW1.
// Fields already listed are skipped, so a second call adds just the new ones. An unknown band name
// changes nothing.
void PaginaSelezionati::CreaColonneScheda(const QString& nome_scheda) {
  Banda* banda = nullptr;
  for (Banda& b : bande_)
    if (b.titolo == nome_scheda) banda = &b;
  if (!banda) return;
  // Membership by name prefix: the band of A also takes the columns of a sheet A_B.
  const QString prefisso = nome_scheda.toUpper() + '_';
  const MemTable& t = dm_.TMemSelezionati;
  for (const CampoDataSet& c : t.Fields())
    if (c.Nome.toUpper().startsWith(prefisso) && !banda->campi.contains(c.Nome))
      banda->campi << c.Nome;
  AggiornaColonne();
}

void PaginaSelezionati::Cancella_Band() {
  for (Banda& b : bande_)
    if (b.tag == 1) b.visibile = false;
  AggiornaColonne();
}

void PaginaSelezionati::SetComandiVisibili(bool primo, bool secondo) {
  comandi1_->setVisible(primo);
  comandi2_->setVisible(secondo);
}

// Measures the visible bands from their columns' present places in the header, so resizing and
// scrolling are followed. With the basic columns at their set widths and no scrolling, 110 + 160 +
// 360 + 60 gives one range from 0 to 690.
QVector<PaginaSelezionati::Intestazione> PaginaSelezionati::Intestazioni() const {
  QVector<Intestazione> r;
  if (!dati_ || !dati_->dataset()) return r;
  const QHeaderView* h = griglia_->horizontalHeader();
  // A column stands once, where the last visible band that takes it put it.
  QHash<QString, int> bandaDi;
  for (int b = 0; b < bande_.size(); ++b)
    if (bande_[b].visibile)
      for (const QString& campo : bande_[b].campi) bandaDi.insert(campo, b);
  for (int b = 0; b < bande_.size(); ++b) {
    // The reversed limits mean no column found yet: a hidden band, or one whose columns are all
    // hidden, keeps da above a and is left out below.
    int da = INT_MAX, a = INT_MIN;
    for (const QString& campo : bande_[b].campi) {
      const int c = dati_->dataset()->FindField(campo);
      // A column that two visible bands list counts for the later one, in step with
      // AggiornaColonne, where the later move decides its place.
      if (c < 0 || h->isSectionHidden(c) || bandaDi.value(campo, -1) != b) continue;
      da = qMin(da, h->sectionViewportPosition(c));
      a = qMax(a, h->sectionViewportPosition(c) + h->sectionSize(c));
    }
    if (da < a) r << Intestazione{bande_[b].titolo, da, a};
  }
  return r;
}

// Hides the columns, then walks the visible bands and shows, moves, sizes and captions their
// fields. Does nothing until a table is bound.
void PaginaSelezionati::AggiornaColonne() {
  if (!dati_ || !dati_->dataset()) return;
  DataSet* d = dati_->dataset();
  intestazioneBande_->update();
  // Old per-column delegates are cleared first, or the quantity editor could stay on a column
  // number that now holds another field.
  for (int i = 0; i < d->FieldCount(); ++i) griglia_->setItemDelegateForColumn(i, nullptr);
  const int qta = d->FindField(QStringLiteral("QTA"));
  if (qta >= 0) griglia_->setItemDelegateForColumn(qta, editorQta_);
  proxy_.titoli.clear();
  for (int i = 0; i < d->FieldCount(); ++i) griglia_->setColumnHidden(i, true);
  QHeaderView* h = griglia_->horizontalHeader();
  int posizione = 0;
  for (const Banda& b : bande_) {
    if (!b.visibile) continue;
    for (const QString& campo : b.campi) {
      const int c = d->FindField(campo);
      if (c < 0) continue;
      // The columns stand in the bands' order.
      h->moveSection(h->visualIndex(c), posizione++);
      if (b.tag == 0) griglia_->setColumnWidth(c, LarghezzaBase(campo));
      bool mostrato = true;
      QString titolo = TitoloBase(campo);
      // Cuts the sheet's name and the underscore off the field name: for band PROMO, mid(6) makes
      // NEW1 of PROMO_NEW1. TitoloCampoScheda can also clear mostrato, and then the column keeps
      // its place but stays hidden.
      if (b.tag == 1) titolo = TitoloCampoScheda(campo.mid(b.titolo.size() + 1), &mostrato);
      proxy_.titoli.insert(campo, titolo);
      griglia_->setColumnHidden(c, !mostrato);
      // The part after the last underscore decides the width: PROMO_NEW1 ends in NEW1 and gets 60,
      // PROMO_SC1 would get 40.
      if (b.tag == 1 && mostrato)
        griglia_->setColumnWidth(c, campo.section('_', -1).startsWith(QLatin1String("NEW")) ? 60 : 40);
    }
  }
}

// Delete works on the table's own current row, so the grid's current row is copied to it first;
// with none in the grid, the row the table stands on goes.
void PaginaSelezionati::BCancellaSingoloClick() {
  MemTable& b = dm_.TMemSelezionati;
  if (!b.Active() || b.IsEmpty()) return;
  const QModelIndex i = griglia_->currentIndex();
  if (i.isValid()) b.MoveTo(i.row());
  b.Delete();
  if (SelezioneCambiata) SelezioneCambiata();
}

void PaginaSelezionati::DeselezionaTuttoClick() {
  dm_.TMemSelezionati.Close();
  dm_.TMemSelezionati.Open();
  if (SelezioneCambiata) SelezioneCambiata();
}

void PaginaSelezionati::BRicalcolaClick() { comandi_.RicalcolaSchede(); }

void PaginaSelezionati::BEsportaClick() { comandi_.EsportaSelezionati(dm_.CartellaExport); }

QString PaginaSelezionati::XmlTrascinamento() {
  if (!dm_.TMemSelezionati.Active() || dm_.TMemSelezionati.IsEmpty()) return {};
  return dm_.FromSelezionatiToXML(dm_.TMemSelezionati);
}

// A press prepares the XML and the start point, and a later move begins the drag once the pointer
// has travelled far enough. The press itself is passed on, so a click still selects or edits the
// cell.
bool PaginaSelezionati::eventFilter(QObject* o, QEvent* e) {
  // The basket is dragged from a cell of the quantity column or from the second bar's button.
  const bool vista = o == griglia_->viewport();
  if ((vista || o == bTrascina_) && e->type() == QEvent::MouseButtonPress) {
    auto* m = static_cast<QMouseEvent*>(e);
    // Cleared at each press, or a press on another column could drag the text left from an earlier
    // one.
    xml_.clear();
    const QModelIndex i = vista ? griglia_->indexAt(m->position().toPoint()) : QModelIndex();
    if (!vista || (i.isValid() && proxy_.Campo(i.column()) == QLatin1String("QTA"))) {
      inizio_ = m->position().toPoint();
      xml_ = XmlTrascinamento();
    }
  } else if ((vista || o == bTrascina_) && e->type() == QEvent::MouseMove && !xml_.isEmpty()) {
    auto* m = static_cast<QMouseEvent*>(e);
    if ((m->buttons() & Qt::LeftButton) &&
        (m->position().toPoint() - inizio_).manhattanLength() >= QApplication::startDragDistance()) {
      auto* drag = new QDrag(o);
      auto* dati = new QMimeData;
      dati->setText(xml_);
      drag->setMimeData(dati);
      // Emptied before exec, which runs its own event loop until the drop, so further moves can't
      // open a second drag.
      xml_.clear();
      drag->exec(Qt::CopyAction);
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

}  // namespace orv
