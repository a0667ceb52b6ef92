/*
 * Builds the window of one document card and keeps it in step with SchedaDocumento, which takes
 * the decisions. Typing, clicks, keys and drops are handed to the card, and Aggiorna copies the
 * card's state back into the widgets. The rows grid shows the rows dataset through a proxy model
 * that adds captions, colours, icons and check boxes. The card owns its window, so closing only
 * queues the release of both. RegistraSchedeDocumento installs the factory that joins a card to
 * its window.
 */
#include "documents/ui/TWDocumento_RK.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolButton>
#include <QUrl>
#include <tuple>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/Icone1616.h"
#include "documents/card/ColoriRighe.h"
#include "documents/card/ColonneRighe.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/TWRicarichi_RK.h"
#include "core/ui/TWTabelle_RK.h"
#include "masterdata/services/ServiziStampa.h"
#include "documents/output/ImportaXLS.h"
#include "documents/ui/SelettoriRecord.h"
#include "documents/ui/TFrameDocSuDB.h"
#include "documents/ui/TWDettDocumento_RK.h"
#include "documents/ui/TWQuickDocumenti_RK.h"
#include "masterdata/ui/SceltaTemplateFinestra.h"
#include "masterdata/ui/TDBButtonEdit.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

QFrame* PannelloRosso(const QString& nome) {
  auto* f = new QFrame;
  f->setObjectName(nome);
  f->setStyleSheet(QStringLiteral("background: #d00000;"));
  f->setMinimumSize(6, 6);
  f->hide();
  return f;
}

QColor Colore(ColoreRiga c) {
  switch (c) {
    case ColoreRiga::Grigio: return Qt::gray;
    case ColoreRiga::Giallo: return Qt::yellow;
    case ColoreRiga::Argento: return QColor(192, 192, 192);
    case ColoreRiga::Nero: return Qt::black;
    case ColoreRiga::Verde: return Qt::green;
    case ColoreRiga::Rosso: return Qt::red;
    default: return {};
  }
}

// Null for a field with no entry in ColonneRighe. ModelloRighe then uses the field name as caption
// and makes the cell read-only, and ImpostaColonne hides the column.
const ColonnaRighe* Colonna(const QString& campo) {
  for (const ColonnaRighe& c : ColonneRighe())
    if (c.campo == campo) return &c;
  return nullptr;
}

// The rows as the grid shows them: the columns' captions (the field under Qt::UserRole), each
// cell coloured by the card's colour rule, the flag columns as icons or check boxes.
class ModelloRighe : public QIdentityProxyModel {
 public:
  ModelloRighe(SchedaDocumento& scheda, QObject* parent)
      : QIdentityProxyModel(parent), scheda_(scheda) {}
  // One horizontal header, two answers: DisplayRole gives the caption from the column table,
  // UserRole the field name itself, so code that holds only this model can still tell which field
  // a column is. Other roles and the row headers pass through.
  QVariant headerData(int sezione, Qt::Orientation o, int ruolo) const override {
    const QVariant campo = QIdentityProxyModel::headerData(sezione, o, Qt::DisplayRole);
    if (o != Qt::Horizontal || (ruolo != Qt::DisplayRole && ruolo != Qt::UserRole))
      return QIdentityProxyModel::headerData(sezione, o, ruolo);
    if (ruolo == Qt::UserRole) return campo;
    const ColonnaRighe* c = Colonna(campo.toString());
    return c ? QVariant(c->titolo) : campo;
  }
  // The edit flag is taken away here and not added, so a cell is editable only when the source
  // model allows it and the column table marks it modificabile.
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = QIdentityProxyModel::flags(i);
    const ColonnaRighe* c = Colonna(campo(i.column()));
    if (!c || !c->modificabile) f &= ~Qt::ItemIsEditable;
    return f;
  }
  // valore reads another field of the same row by name, with an empty variant when the dataset
  // lacks it; the colour and icon rules receive it so that a cell can depend on its neighbours. It
  // queries the source model with this model's row number, which works because the proxy is an
  // identity one.
  QVariant data(const QModelIndex& i, int ruolo) const override {
    const QString nome = campo(i.column());
    const auto valore = [&](const QString& n) -> QVariant {
      QAbstractItemModel* m = sourceModel();
      for (int c = 0; c < m->columnCount(); ++c)
        if (campo(c) == n) return m->data(m->index(i.row(), c), Qt::EditRole);
      return {};
    };
    switch (ruolo) {
      case Qt::ForegroundRole:
      case Qt::BackgroundRole: {
        const ColoriCella c = ColoriCellaRiga(
            nome, valore, scheda_.DBDoc().TMemTesta()->Value("TIPODOC").toString().trimmed());
        const ColoreRiga scelto = ruolo == Qt::ForegroundRole ? c.testo : c.sfondo;
        if (scelto == ColoreRiga::Invariato) return QIdentityProxyModel::data(i, ruolo);
        return Colore(scelto);
      }
      // An icon number of 0 or more empties the text, but only a number above 0 supplies an icon:
      // -1 leaves the text as it is, 0 gives an empty text with no icon added, and 5 gives icon 5
      // alone. DelegatoIcone relies on the empty text to centre the icon.
      case Qt::DisplayRole: {
        const ColonnaRighe* c = Colonna(nome);
        if ((c && c->spunta) || IconaCellaRiga(nome, valore) >= 0) return QString();
        return QIdentityProxyModel::data(i, ruolo);
      }
      case Qt::DecorationRole: {
        const int icona = IconaCellaRiga(nome, valore);
        return icona > 0 ? QVariant(Icona1616(icona)) : QIdentityProxyModel::data(i, ruolo);
      }
      // Only the letter S, after trimming, counts as checked; N or an empty value shows an
      // unchecked box.
      case Qt::CheckStateRole: {
        const ColonnaRighe* c = Colonna(nome);
        if (!c || !c->spunta) return QIdentityProxyModel::data(i, ruolo);
        return valore(nome).toString().trimmed() == QLatin1String("S") ? Qt::Checked
                                                                       : Qt::Unchecked;
      }
      default:
        return QIdentityProxyModel::data(i, ruolo);
    }
  }

 private:
  QString campo(int colonna) const {
    return sourceModel()->headerData(colonna, Qt::Horizontal).toString();
  }
  SchedaDocumento& scheda_;
};

// The e-invoice references' captions, by the column of the grid.
class TitoliFPA : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant headerData(int sezione, Qt::Orientation o, int ruolo) const override {
    // The captions go by position, so their order has to follow the fields of TMemFPA. The fifteen
    // entries cover columns 0 to 14; a column 15 would show the header of the source model.
    static const QStringList kTitoli = {
        "PROGRESSIVO", "SEZIONE", "RIFTESTA", "Riferimento nr. linea", "Id Documento",
        "Data doc.", "Nr. Item", "Cod. comm./convenzione", "CUP", "CIG",
        "Rif.to fase di lavoro", "Nr. DDT", "Data DDT", "Riif.to nr. linea", "CANCELLATO"};
    if (o == Qt::Horizontal && ruolo == Qt::DisplayRole && sezione < kTitoli.size())
      return kTitoli.at(sezione);
    return QIdentityProxyModel::headerData(sezione, o, ruolo);
  }
};

// The flag icons are drawn centred in their cell, as the only thing in it.
class DelegatoIcone : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Cells with text, or without an icon, are painted the standard way. For the others the item is
  // drawn first without its icon, which still gives background and selection, and the icon is
  // painted over it: in a cell 60 wide and 24 high the 16 by 16 square starts 22 to the right and
  // 4 down.
  void paint(QPainter* p, const QStyleOptionViewItem& opzione,
             const QModelIndex& i) const override {
    QStyleOptionViewItem o(opzione);
    initStyleOption(&o, i);
    if (!(o.features & QStyleOptionViewItem::HasDecoration) || !o.text.isEmpty()) {
      QStyledItemDelegate::paint(p, opzione, i);
      return;
    }
    const QIcon icona = o.icon;
    o.icon = QIcon();
    o.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget* w = o.widget;
    (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
    const QRect r = QStyle::alignedRect(o.direction, Qt::AlignCenter, QSize(16, 16), o.rect);
    icona.paint(p, r);
  }
};

}  // namespace

TWDocumento_RK::TWDocumento_RK(SchedaDocumento& scheda, QWidget* parent)
    : QWidget(parent), scheda_(scheda) {
  setObjectName(scheda.Nome());
  // The card owns this window and it is released through LiberaFinestra after closeEvent; Qt must
  // not delete it on close as well.
  setAttribute(Qt::WA_DeleteOnClose, false);
  for (int i = 1; i <= 4; ++i) fuoriFido_ << PannelloRosso("PFuoriFido" + QString::number(i));
  fuoriFido_[2]->setLayout(new QHBoxLayout);
  fuoriFido_[2]->layout()->addWidget(new QLabel(QStringLiteral("FUORI FIDO   /   PLAFOND   ")));

  // Head strip.
  auto* testa = new QGridLayout;
  testa->addWidget(new QLabel(QStringLiteral("PROGRESSIVO (INTERNO)")), 0, 0);
  progressivo_ = new QLabel;
  progressivo_->setObjectName("PROGRESSIVO");
  testa->addWidget(progressivo_, 1, 0);
  etichettaNumero_ = new QLabel(QStringLiteral("NUMERAZIONE"));
  testa->addWidget(etichettaNumero_, 0, 1);
  EdNumero = new QLineEdit;
  EdNumero->setObjectName("EdNumero");
  EdSuffisso = new QLineEdit;
  EdSuffisso->setObjectName("EdSuffisso");
  auto* numero = new QHBoxLayout;
  numero->addWidget(EdNumero);
  numero->addWidget(EdSuffisso);
  testa->addLayout(numero, 1, 1);
  etichettaData_ = new QLabel;
  etichettaData_->setObjectName("LabelDataEmiss");
  etichettaSecondaData_ = new QLabel;
  etichettaSecondaData_->setObjectName("LabelDataCreaz");
  testa->addWidget(etichettaData_, 0, 2);
  testa->addWidget(etichettaSecondaData_, 0, 3);
  for (const auto& [campo, colonna] : {std::pair{"DATAEMISS", 2}, std::pair{"DATACREAZ", 3}}) {
    auto* data = new QLineEdit;
    data->setObjectName(QLatin1String(campo));
    testa->addWidget(data, 1, colonna);
    campiTesta_ << qMakePair(data, QString::fromLatin1(campo));
    const QString c = QLatin1String(campo);
    connect(data, &QLineEdit::editingFinished, this, [this, data, c] {
      if (!data->isModified() || data->isReadOnly()) return;
      data->setModified(false);
      scheda_.Digita(c, data->text());
    });
  }
  // Digita comes first so that NumeroUscito finds the number just typed; NumeroUscito itself runs
  // on each exit, changed or not.
  connect(EdNumero, &QLineEdit::editingFinished, this, [this] {
    if (EdNumero->isModified()) scheda_.Digita(scheda_.CampoNumero(), EdNumero->text());
    EdNumero->setModified(false);
    scheda_.NumeroUscito();
  });
  connect(EdSuffisso, &QLineEdit::editingFinished, this, [this] {
    if (EdSuffisso->isModified()) scheda_.Digita(QStringLiteral("SUFFISSO"), EdSuffisso->text());
    EdSuffisso->setModified(false);
  });

  // Pages.
  Paginatore = new QTabWidget;
  Paginatore->setObjectName("Paginatore");
  auto* paginaTesta = new QWidget;
  intestatario_ = new QGroupBox;
  intestatario_->setObjectName("GruppoIntestatario");
  auto* lt = new QVBoxLayout(paginaTesta);
  auto* li = new QGridLayout(intestatario_);
  // CampoTesta has to come before Pulsanti, which looks the editor up in the grid to find its
  // cell. SoggettoPulsante gets 1 for the RAGSOC1 editor and 2 for RAGSOC2, not the number of the
  // button, since each of them has a single button.
  QLineEdit* titolare =
      CampoTesta("cxDBButtonEdit1", "RAGSOC1", QStringLiteral("RAGIONE SOCIALE"), li, 0, 0);
  titolare->setReadOnly(true);
  Pulsanti(li, titolare, 1, [this](int) { scheda_.SoggettoPulsante(1); });
  CampoTesta("EdCitta1", "CITTA1", QStringLiteral("CITTA'"), li, 0, 1)->setReadOnly(true);
  QLineEdit* destinatario =
      CampoTesta("cxDBButtonEdit2", "RAGSOC2", QStringLiteral("DESTINATARIO"), li, 1, 0);
  destinatario->setReadOnly(true);
  Pulsanti(li, destinatario, 1, [this](int) { scheda_.SoggettoPulsante(2); });
  CampoTesta("EdCitta2", "CITTA2", QStringLiteral("CITTA'"), li, 1, 1)->setReadOnly(true);
  lt->addWidget(intestatario_);
  auto* condizioni = new QGridLayout;
  for (const auto& [nome, campo, titolo, riga, colonna] :
       std::initializer_list<std::tuple<const char*, const char*, const char*, int, int>>{
           {"cxDBButtonEdit3", "CONTO", "MASTRO CLIENTE/FORN.", 0, 0},
           {"cxDBButtonEdit4", "CONTROPARTITA", "CONTROPARTITA CONTAB.", 0, 1}}) {
    QLineEdit* e = CampoTesta(nome, campo, QString::fromUtf8(titolo), condizioni, riga, colonna);
    e->setReadOnly(true);
    const QString c = QLatin1String(campo);
    Pulsanti(condizioni, e, 3, [this, c](int b) { scheda_.ContoPulsante(c, b); });
  }
  QLineEdit* commessa = CampoTesta("cxDBButtonEdit6", "COMMESSA",
                                   QStringLiteral("COMMESSA/SOTTOCOMMESSA"), condizioni, 2, 0);
  commessa->setReadOnly(true);
  Pulsanti(condizioni, commessa, 3, [this](int b) { scheda_.CommessaPulsante(b); });
  QLineEdit* sconto = CampoTesta("cxDBButtonEdit7", "RIFSCHEDASCONTO",
                                 QStringLiteral("SCHEDA SCONTO"), condizioni, 2, 1);
  sconto->setReadOnly(true);
  Pulsanti(condizioni, sconto, 2, [this](int b) { scheda_.SchedaScontoPulsante(b); });
  // The head's lookups with F9 (the code table) and F2 (read again).
  auto* lookup = new QGridLayout;
  int posto = 0;
  // The addresses of the entries are kept in combi_ and in the handler, so the list behind
  // CombiTesta must outlive the window. The Tag property is what eventFilter recognises a combo by
  // and passes to TastoCombo. Four combos to a line: posto 5 puts the caption at row 2, column 1
  // and the combo at row 3.
  for (const ComboTesta& c : CombiTesta()) {
    auto* combo = new QComboBox;
    combo->setObjectName(QLatin1String(c.nome));
    combo->setProperty("Tag", c.tag);
    combo->setToolTip(QStringLiteral("F9: tabella dei codici, F2: aggiorna"));
    combo->installEventFilter(this);
    lookup->addWidget(new QLabel(QString::fromUtf8(c.titolo)), (posto / 4) * 2, posto % 4);
    lookup->addWidget(combo, (posto / 4) * 2 + 1, posto % 4);
    ++posto;
    combi_ << qMakePair(combo, &c);
    // activated comes from a choice by the user, so refilling the list in Aggiorna does not get
    // here. When Digita refuses the value, Aggiorna puts the combo back on the stored code. The
    // extra step of the combo with tag 2 runs only after its value has been accepted.
    connect(combo, &QComboBox::activated, this, [this, combo, &c](int) {
      scheda_.InizioDigitazione();
      if (!scheda_.Digita(QLatin1String(c.campo), combo->currentData().toString())) {
        Aggiorna();
        return;
      }
      if (c.tag == 2) scheda_.IvaForzataCambiata();
    });
  }
  lt->addLayout(lookup);
  BtnAnnullaIVA = new QPushButton(QStringLiteral("Reset IVA forzata"));
  BtnAnnullaIVA->setObjectName("BtnAnnullaIVA");
  connect(BtnAnnullaIVA, &QPushButton::clicked, this, [this] { scheda_.AnnullaIvaForzata(); });
  // Two ways of counting rows meet in this grid: CampoTesta doubles its row number to fit caption
  // and editor, while addWidget takes the real one. CAUSALE, given as row 4, fills real rows 8 and
  // 9; the three button editors use 6 and 7, and this button shares row 10 with the movement
  // group.
  condizioni->addWidget(BtnAnnullaIVA, 10, 0);
  QLineEdit* causale = CampoTesta("cxDBLookupComboBox1", "CAUSALE",
                                  QStringLiteral("CAUSALE DI TRASPORTO"), condizioni, 4, 1);
  // CampoTesta connected its own editingFinished handler first, and slots run in the order of
  // connection, so a changed code has already gone through Digita when CausaleUscita runs.
  connect(causale, &QLineEdit::editingFinished, this, [this] { scheda_.CausaleUscita(); });
  // The shared lookups: agent (Tag 103), liquidator (104) and bank (1).
  for (const auto& [nome, campo, titolo, tag, colonna] :
       std::initializer_list<std::tuple<const char*, const char*, const char*, int, int>>{
           {"cxDBButtonEdit5", "AGE", "AGENTE", 103, 0},
           {"cxDBButtonEdit9", "LIQUIDATORE", "LIQUIDATORE", 104, 1},
           {"cxDBButtonEdit8", "BANCA", "BANCA", 1, 2}}) {
    auto* e = new TDBButtonEdit;
    e->setObjectName(nome);
    e->Tag = tag;
    e->Collega(scheda.DBDoc().TMemTesta(), QLatin1String(campo));
    QVariant dest = 1;
    // dest goes to the data module with each key and click of the editor. The agent's list uses
    // positions 0, 1 and 15, hence its length of 16; the liquidator needs two names, and the bank
    // passes a plain 1.
    if (tag == 103) {
      QVariantList l(16, QString());
      l[0] = QStringLiteral("AGE");
      l[1] = QStringLiteral("RAGSOCAGENTE");
      l[15] = QStringLiteral("PROVVBASE");
      dest = l;
    } else if (tag == 104) {
      dest = QVariantList{QStringLiteral("LIQUIDATORE"), QStringLiteral("RAGSOCLIQ")};
    }
    TDM_RK* dm = &scheda.dm();
    e->OnKeyDown = [dm, dest](TDBButtonEdit& b, int& tasto, Qt::KeyboardModifiers m) {
      QVariant valori;
      dm->DBButtonEditKeyDown_Tabelle(&b, tasto, m, valori, dest);
    };
    e->OnButtonClick = [dm, dest](TDBButtonEdit& b, int bottone) {
      QVariant valori;
      dm->DBButtonEditButtonClick_Tabelle(&b, bottone, valori, dest);
    };
    condizioni->addWidget(new QLabel(QString::fromUtf8(titolo)), 6, colonna);
    condizioni->addWidget(e, 7, colonna);
    editoriTesta_ << e;
  }
  auto* movimento = new QGroupBox(QStringLiteral("MOVIMENTO DI MAGAZZINO"));
  movimento->setObjectName("cxDBRadioGroup1");
  auto* lm = new QHBoxLayout(movimento);
  movimento_ = new QButtonGroup(movimento);
  int voce = 0;
  // The button ids 0, 1 and 2 follow the order +, -, =, and both kValori below and kMovimenti in
  // Aggiorna are indexed by them: a click on "-" has id 1 and stores "scarico". A change of order
  // has to be made in all three places.
  for (const char* t : {"+", "-", "="}) {
    auto* r = new QRadioButton(QLatin1String(t));
    lm->addWidget(r);
    movimento_->addButton(r, voce++);
  }
  connect(movimento_, &QButtonGroup::idClicked, this, [this](int i) {
    static const char* kValori[] = {"carico", "scarico", "nessuno"};
    if (scheda_.Digita(QStringLiteral("MOVMAG"), QLatin1String(kValori[i])))
      scheda_.MovimentoTestaCliccato(i);
  });
  condizioni->addWidget(movimento, 10, 1);
  lt->addLayout(condizioni);
  lt->addStretch();
  // The order of the addTab calls is the card's page numbering: Aggiorna sets the tab index to
  // Pagina(), and a tab click passes its index to CambiaPagina. The DETTAGLIO tab therefore has to
  // stay at PagDettaglio.
  Paginatore->addTab(paginaTesta, QStringLiteral("TESTATA"));
  auto* paginaRighe = new QWidget;
  auto* lr = new QVBoxLayout(paginaRighe);
  GrigliaDocumento = new QTableView;
  GrigliaDocumento->setObjectName("GrigliaDocumento");
  // The plain model is kept in modelloRighe_ because its headers are the field names; CampoColonna
  // and NRigaDi read it, while the view sees the coloured proxy. Rows and columns have the same
  // numbers in both.
  modelloRighe_ = new DataSetModel(scheda.DBDoc().TMemDett(), this);
  auto* colorate = new ModelloRighe(scheda, this);
  colorate->setSourceModel(modelloRighe_);
  GrigliaDocumento->setModel(colorate);
  GrigliaDocumento->setItemDelegate(new DelegatoIcone(GrigliaDocumento));
  LabelSelezionate = new QLabel;
  LabelSelezionate->setObjectName("LabelSelezionate");
  lr->addWidget(GrigliaDocumento);
  lr->addWidget(LabelSelezionate);
  // Mouse and drop events of an item view arrive at its viewport, so the filter and the drop flag
  // go there and not on the table itself.
  GrigliaDocumento->viewport()->installEventFilter(this);
  GrigliaDocumento->viewport()->setAcceptDrops(true);
  GrigliaDocumento->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(GrigliaDocumento, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopDettaglio()->popup(GrigliaDocumento->viewport()->mapToGlobal(p)); });
  connect(GrigliaDocumento, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
    const int nriga = NRigaDi(i);
    if (nriga > 0 && CampoColonna(i.column()) != QLatin1String("SELEZIONATO")) ApriDettaglio(nriga);
  });
  Paginatore->addTab(paginaRighe, QStringLiteral("DETTAGLIO"));
  auto* paginaTotali = new QWidget;
  auto* ltot = new QGridLayout(paginaTotali);
  trasporto_ = CampoTesta("cxDBTextEdit51", "TRASPORTO", QStringLiteral("SPESE DI TRASPORTO"),
                          ltot, 0, 0);
  // This runs at each keystroke, while the handler made by CampoTesta stores the value only on
  // exit: the card learns that the amount is being edited before it receives it.
  connect(trasporto_, &QLineEdit::textEdited, this, [this] {
    scheda_.InizioDigitazione();
    scheda_.TrasportoInModifica();
  });
  CampoTesta("_IVATRASP", "CODIVATRASP", QStringLiteral("IVA TRASPORTO"), ltot, 0, 1);
  CampoTesta("cxDBTextEdit20", "CALCRITENUTASUIMPORTO", QStringLiteral("CALCOLA RITENUTA SU"),
             ltot, 1, 0);
  CampoTesta("cxDBTextEdit23", "RITACC", QStringLiteral("RITENUTA"), ltot, 1, 1);
  CampoTesta("DESCRIZIONERITENUTA", "DESCRIZIONERITENUTA", QStringLiteral("DESCRIZIONE RITENUTA"),
             ltot, 4, 0);
  CampoTesta("PERCENTRITENUTA", "PERCENTRITENUTA", QStringLiteral("% RITENUTA"), ltot, 4, 1);
  CampoTesta("IMPOPERCRIT", "IMPOPERCRIT", QStringLiteral("% IMPONIBILE SOGGETTO"), ltot, 5, 0);
  auto* calcola = new QPushButton(QStringLiteral("Calcola"));
  calcola->setObjectName("AdvGlowButton1");
  connect(calcola, &QPushButton::clicked, this, [this] { scheda_.CalcolaRitenuta(); });
  ltot->addWidget(calcola, 11, 1);
  CampoTesta("TOTIMPONIBILE", "TOTIMPONIBILE", QStringLiteral("TOTALE IMPONIBILE"), ltot, 2, 0)
      ->setReadOnly(true);
  CampoTesta("TOTALE", "TOTALEALORDORITENUTA", QStringLiteral("TOTALE DOCUMENTO"), ltot, 2, 1)
      ->setReadOnly(true);
  margine_ = CampoTesta("cxDBTextEdit68", "_MARGINE_PERC", QStringLiteral("MARGINE %"), ltot, 3, 0);
  margine_->setReadOnly(true);
  ltot->setRowStretch(12, 1);
  Paginatore->addTab(paginaTotali, QStringLiteral("TOTALI  DOCUMENTO"));
  paginaScadenze_ = new QWidget;
  paginaScadenze_->setObjectName("SCADENZE");
  new QVBoxLayout(paginaScadenze_);
  Paginatore->addTab(paginaScadenze_, QStringLiteral("SCADENZE"));
  // The e-invoice references: a tab per section, the grid showing that section's columns, the
  // navigator only while the rows are editable.
  auto* paginaFPA = new QWidget;
  paginaFPA->setObjectName("FPA");
  auto* lf = new QVBoxLayout(paginaFPA);
  AdvOfficeTabSet1 = new QTabBar;
  AdvOfficeTabSet1->setObjectName("AdvOfficeTabSet1");
  for (const char* t : {"DATI ORDINE ACQUISTO", "DATI CONTRATTO", "DATI CONVENZIONE",
                        "DATI RICEZIONE", "DATI FATTURE COLLEGATE", "DATI DDT",
                        "STATO AVANZAM. LAVORI (SAL)"})
    AdvOfficeTabSet1->addTab(QLatin1String(t));
  // Connected after the tabs are added: the first addTab makes tab 0 current and emits
  // currentChanged, which would otherwise call the card while the window is being built.
  connect(AdvOfficeTabSet1, &QTabBar::currentChanged, this, [this](int tab) {
    scheda_.SezioneFPA(tab);
    ColonneFPA(tab);
  });
  lf->addWidget(AdvOfficeTabSet1);
  GrigliaFPA = new QTableView;
  GrigliaFPA->setObjectName("GrigliaFPA");
  auto* titoliFPA = new TitoliFPA(this);
  titoliFPA->setSourceModel(new DataSetModel(scheda.DBDoc().TMemFPA(), this));
  // setModel comes before the connection below for a reason: the view connects itself to
  // modelReset in setModel, and slots run in the order of connection, so ColonneFPA hides the
  // columns after the view has dealt with the reset.
  GrigliaFPA->setModel(titoliFPA);
  // A reset of the model shows every column again.
  connect(titoliFPA, &QAbstractItemModel::modelReset, this,
          [this] { ColonneFPA(AdvOfficeTabSet1->currentIndex()); });
  lf->addWidget(GrigliaFPA, 1);
  NavigatoreFPA = new QWidget;
  NavigatoreFPA->setObjectName("GViewFPANavigator");
  auto* ln = new QHBoxLayout(NavigatoreFPA);
  ln->setContentsMargins(0, 0, 0, 0);
  // The caption in upper case is also the command that NavigatoreFPAClick compares, "Precedente"
  // becoming "PRECEDENTE"; renaming a button here means changing the comparison there.
  for (const char* b : {"Precedente", "Successivo", "Inserisci", "Cancella", "Modifica", "Salva",
                        "Annulla"}) {
    auto* p = new QToolButton;
    p->setObjectName(QStringLiteral("FPA") + QLatin1String(b));
    p->setText(QLatin1String(b));
    p->setToolTip(QLatin1String(b));
    ln->addWidget(p);
    const QString azione = QString::fromLatin1(b).toUpper();
    connect(p, &QToolButton::clicked, this, [this, azione] { NavigatoreFPAClick(azione); });
  }
  ln->addStretch();
  lf->addWidget(NavigatoreFPA);
  Paginatore->addTab(paginaFPA, QStringLiteral("ALLEGATI"));
  paginaAllegati_ = new QWidget;
  paginaAllegati_->setObjectName("DOCUMENTI");
  new QVBoxLayout(paginaAllegati_);
  Paginatore->addTab(paginaAllegati_, QStringLiteral("DOCUMENTI ESTERNI"));
  // Connected after the last addTab, so that building the pages asks nothing of the card. A change
  // that the card made itself already equals Pagina() and is not asked about again. On a refusal
  // the index goes back with signals blocked, or the way back would count as another page change.
  connect(Paginatore, &QTabWidget::currentChanged, this, [this](int pagina) {
    // A page the rules refuse is not entered, silently.
    if (pagina != scheda_.Pagina() && !scheda_.CambiaPagina(pagina)) {
      const QSignalBlocker blocco(Paginatore);
      Paginatore->setCurrentIndex(scheda_.Pagina());
    }
    if (pagina == PagDettaglio) GrigliaDocumento->setFocus();
  });

  // Button bar.
  auto* barra = new QHBoxLayout;
  BAnnulla = new QPushButton(QStringLiteral("Annulla"));
  BAnnulla->setObjectName("BAnnulla");
  BSalva = new QPushButton(QStringLiteral("Salva"));
  BSalva->setObjectName("BSalva");
  BloccaSblocca = new QPushButton(QStringLiteral("Blocca/Sblocca scheda"));
  BloccaSblocca->setObjectName("BloccaSblocca");
  BStampa = new QPushButton(QStringLiteral("Stampa"));
  BStampa->setObjectName("BStampa");
  BExportXLS = new QPushButton(QStringLiteral("Esporta XLS"));
  BExportXLS->setObjectName("BExportXLS");
  BExportXLS->setAcceptDrops(true);
  BExportXLS->installEventFilter(this);
  BOrdinativiDoc = new QPushButton(QStringLiteral("Ordinativi aperti su questo documento"));
  BOrdinativiDoc->setObjectName("BOrdinativiDoc");
  for (QPushButton* b : {BSalva, BAnnulla, BloccaSblocca, BStampa, BExportXLS, BOrdinativiDoc})
    barra->addWidget(b);
  connect(BStampa, &QPushButton::clicked, this, [this] { scheda_.StampaClick(0); });
  connect(BExportXLS, &QPushButton::clicked, this, [this] {
    // TagExcel chooses the route: a value other than 1 goes through the print command with that
    // value, while 1 exports the rows dataset directly, and only when the document's Progressivo
    // is not 0.
    if (scheda_.TagExcel() != 1) {
      scheda_.StampaClick(scheda_.TagExcel());
    } else if (scheda_.Progressivo() != 0) {
      QString e;
      if (!EsportaExcel(*scheda_.DBDoc().TMemDett(), {}, this, &e))
        scheda_.interazione().Messaggio(e, TMErrore, QStringLiteral("Ok"));
    }
  });
  connect(BOrdinativiDoc, &QPushButton::clicked, this, [this] { scheda_.OrdinativiClick(); });
  barra->addStretch();
  connect(BSalva, &QPushButton::clicked, this, [this] { scheda_.BSalva2Click(CmdSalva); });
  connect(BAnnulla, &QPushButton::clicked, this, [this] { scheda_.BSalva2Click(CmdAnnulla); });
  connect(BloccaSblocca, &QPushButton::clicked, this, [this] { scheda_.BloccaSblocca(); });

  auto* centro = new QVBoxLayout;
  centro->addLayout(testa);
  centro->addWidget(Paginatore, 1);
  centro->addLayout(barra);
  auto* griglia = new QGridLayout(this);
  griglia->setContentsMargins(0, 0, 0, 0);
  // The red strips surround the content: 0 on top, 1 on the left, 2 below, 3 on the right. Strip 2
  // is the one with the caption, and while hidden they take no room.
  griglia->addWidget(fuoriFido_[0], 0, 0, 1, 3);
  griglia->addWidget(fuoriFido_[1], 1, 0);
  griglia->addLayout(centro, 1, 1);
  griglia->addWidget(fuoriFido_[3], 1, 2);
  griglia->addWidget(fuoriFido_[2], 2, 0, 1, 3);
  resize(900, 600);
}

TWDocumento_RK::~TWDocumento_RK() = default;

// The column layout is set at the first showing only, so a later call does not undo what the user
// has moved. The focus is set last and so ends on the number, wherever Aggiorna had put it.
void TWDocumento_RK::Mostra() {
  if (!colonneImpostate_) {
    colonneImpostate_ = true;
    ImpostaColonne();
  }
  Aggiorna();
  show();
  raise();
  activateWindow();
  EdNumero->setFocus();
}

// The handlers listen to signals that setText and setChecked do not raise, such as editingFinished
// and idClicked, so this copy is not stored back. The two tab controls emit currentChanged for a
// change made in code too, which is why they are moved under a blocker.
void TWDocumento_RK::Aggiorna() {
  MemTable& testa = *scheda_.DBDoc().TMemTesta();
  setWindowTitle(scheda_.Titolo());
  progressivo_->setText(testa.Value("PROGRESSIVO").toString());
  EdNumero->setText(testa.Value(scheda_.CampoNumero()).toString());
  EdNumero->setFixedWidth(scheda_.LarghezzaNumero());
  EdSuffisso->setVisible(scheda_.SuffissoVisibile());
  EdSuffisso->setText(testa.Value("SUFFISSO").toString());
  const bool scrivibile = scheda_.Modificabile() || scheda_.TestaInModifica();
  EdNumero->setReadOnly(!scrivibile);
  EdSuffisso->setReadOnly(!scrivibile);
  GrigliaDocumento->setEditTriggers(scrivibile ? QAbstractItemView::DoubleClicked |
                                                     QAbstractItemView::EditKeyPressed |
                                                     QAbstractItemView::AnyKeyPressed
                                               : QAbstractItemView::NoEditTriggers);
  // An editor that has the focus and unsaved typing is skipped, so a refresh started elsewhere
  // does not erase it; a focused editor with no typing is still updated.
  for (const auto& [editor, campo] : campiTesta_)
    if (!editor->hasFocus() || !editor->isModified()) {
      const QVariant v = testa.Value(campo);
      editor->setText(v.metaType().id() == QMetaType::Double ? formatoNumero(v.toDouble(), 2)
                      : v.metaType().id() == QMetaType::QDate ? formatoData(v.toDate())
                                                               : v.toString().trimmed());
      editor->setModified(false);
      // The solaLettura mark set by Pulsanti keeps the editors driven by buttons read-only when
      // the rest of the head opens.
      if (!editor->property("solaLettura").toBool()) editor->setReadOnly(!scrivibile);
    }
  for (QWidget* w : editoriTesta_)
    if (auto* b = qobject_cast<TDBButtonEdit*>(w)) {
      b->AutoEdit = scheda_.Modificabile();
      b->Aggiorna();
    }
  // Each refresh rebuilds the list from the code table. The walk moves the table's current record,
  // so it is bookmarked and put back, except for an empty table, which has no record to return to.
  for (const auto& [combo, c] : combi_) {
    const QSignalBlocker blocco(combo);
    combo->clear();
    combo->addItem(QString(), QString());
    if (MemTable* t = scheda_.DBDoc().Tabella(QLatin1String(c->tabella)); t && t->Active()) {
      const DataSet::Bookmark segno = t->GetBookmark();
      for (bool r = t->First(); r; r = t->Next()) {
        const QString codice = t->Value("CODICE").toString().trimmed();
        combo->addItem(codice + "  " + t->Value(QLatin1String(c->descrizione)).toString().trimmed(),
                       codice);
      }
      if (t->RecordCount() > 0) t->GotoBookmark(segno);
    }
    // The blank first item stands for no code. findData gives -1 for a code that the list lacks,
    // and qMax turns it into 0: with "22" in the head and no such record in the table the combo
    // shows the blank item, while the head keeps its value.
    combo->setCurrentIndex(
        qMax(0, combo->findData(testa.Value(QLatin1String(c->campo)).toString().trimmed())));
    combo->setEnabled(scrivibile);
  }
  static const QStringList kMovimenti = {"carico", "scarico", "nessuno"};
  // A value outside the three gives index -1, for which the group has no button, so the radio
  // buttons stay as they were.
  if (QAbstractButton* r = movimento_->button(kMovimenti.indexOf(testa.Value("MOVMAG").toString().trimmed())))
    r->setChecked(true);
  BtnAnnullaIVA->setEnabled(scheda_.Modificabile());
  switch (SchedaDocumento::ColoreDelMargine(testa.Value("_MARGINE_PERC").toDouble())) {
    case SchedaDocumento::ColoreMargine::Negativo:
      margine_->setStyleSheet(QStringLiteral("background: red; color: yellow;"));
      break;
    case SchedaDocumento::ColoreMargine::Positivo:
      margine_->setStyleSheet(QStringLiteral("background: green; color: yellow;"));
      break;
    default:
      margine_->setStyleSheet(QString());
  }
  BOrdinativiDoc->setVisible(scheda_.OrdinativiVisibile());
  etichettaData_->setText(scheda_.TitoloDataEmissione());
  etichettaSecondaData_->setText(scheda_.TitoloSecondaData());
  intestatario_->setTitle(scheda_.TitoloIntestatario());
  LabelSelezionate->setText(scheda_.TestoSelezione());
  LabelSelezionate->setVisible(!scheda_.TestoSelezione().isEmpty());
  BSalva->setVisible(scheda_.SalvaVisibile());
  BAnnulla->setVisible(scheda_.SalvaVisibile());
  BloccaSblocca->setEnabled(scheda_.BloccaAbilitato());
  BStampa->setEnabled(scheda_.StampaAbilitata());
  BExportXLS->setVisible(scheda_.ExcelVisibile());
  BExportXLS->setProperty("Tag", scheda_.TagExcel());
  for (QFrame* f : fuoriFido_) f->setVisible(scheda_.PannelliFuoriFido());
  NavigatoreFPA->setVisible(scheda_.Modificabile());
  GrigliaFPA->setEditTriggers(scheda_.Modificabile() ? QAbstractItemView::DoubleClicked |
                                                           QAbstractItemView::EditKeyPressed |
                                                           QAbstractItemView::AnyKeyPressed
                                                     : QAbstractItemView::NoEditTriggers);
  // The dataset's Tag is the section plus 10: Tag 12 selects tab 2, DATI CONVENZIONE, and a Tag
  // outside 10 to 16 leaves tab and columns as they are. With signals blocked the tab's own
  // handler does not run, so the columns are set here directly.
  if (const int tab = scheda_.DBDoc().TMemFPA()->Tag - 10; tab >= 0 && tab < 7) {
    if (AdvOfficeTabSet1->currentIndex() != tab) {
      const QSignalBlocker blocco(AdvOfficeTabSet1);
      AdvOfficeTabSet1->setCurrentIndex(tab);
    }
    ColonneFPA(tab);
  }
  if (Paginatore->currentIndex() != scheda_.Pagina()) {
    const QSignalBlocker blocco(Paginatore);
    Paginatore->setCurrentIndex(scheda_.Pagina());
  }
  if (QWidget* fuoco = findChild<QWidget*>(scheda_.Fuoco())) fuoco->setFocus();
}

// The card lists the column numbers to show for a section and the others are hidden, so that list
// depends on the field order of the dataset.
void TWDocumento_RK::ColonneFPA(int tab) {
  const QList<int> visibili = SchedaDocumento::ColonneFPA(tab);
  for (int c = 0; c < GrigliaFPA->model()->columnCount(); ++c)
    GrigliaFPA->setColumnHidden(c, !visibili.contains(c));
}

// CANCELLA goes to the card and is tried before the Active test; the other commands work on the
// dataset directly and do nothing when it is closed. Post and Cancel are called only outside
// Consultazione, that is with an edit or an insertion pending.
void TWDocumento_RK::NavigatoreFPAClick(const QString& azione) {
  MemTable& fpa = *scheda_.DBDoc().TMemFPA();
  if (azione == QLatin1String("CANCELLA")) {
    scheda_.CancellaRiferimentoFPA();
  } else if (!fpa.Active()) {
    return;
  } else if (azione == QLatin1String("PRECEDENTE")) {
    fpa.Prior();
  } else if (azione == QLatin1String("SUCCESSIVO")) {
    fpa.Next();
  } else if (azione == QLatin1String("INSERISCI")) {
    fpa.Append();
  } else if (azione == QLatin1String("MODIFICA")) {
    fpa.Edit();
  } else if (azione == QLatin1String("SALVA")) {
    if (fpa.State() != StatoDataSet::Consultazione) fpa.Post();
  } else if (azione == QLatin1String("ANNULLA")) {
    if (fpa.State() != StatoDataSet::Consultazione) fpa.Cancel();
  }
  Aggiorna();
}

// For closings already decided by the rules: the flag makes closeEvent skip the PuoChiudere
// question, which is put to the card when the user closes the window.
void TWDocumento_RK::Chiudi() {
  chiusuraDaRegole_ = true;
  close();
}

void TWDocumento_RK::closeEvent(QCloseEvent* e) {
  if (!chiusuraDaRegole_ && !scheda_.PuoChiudere()) {
    e->ignore();
    return;
  }
  e->accept();
  scheda_.Chiudi();
  // The services free the card once this event is over (the card owns this window).
  TDM_RK* dm = &scheda_.dm();
  // The name is copied and the timer hangs on qApp because LiberaFinestra frees the card and with
  // it this window: the handler must not hold this or scheda_. A delay of 0 runs it from the event
  // loop, after closeEvent has returned. The services are looked up again at that time and may be
  // gone.
  const QString nome = scheda_.Nome();
  QTimer::singleShot(0, qApp, [dm, nome] {
    if (ServiziCicloDocumento* s = ServiziCicloDocumento::di(*dm)) s->LiberaFinestra(nome);
  });
}

// Puts caption and editor in one column, at real grid rows twice riga and the one after: riga 2
// takes rows 4 and 5. The editor is registered in campiTesta_, so Aggiorna fills it, and on exit
// its typing goes to Digita under the field campo. The read-only state is tested at that moment,
// since callers and Aggiorna change it later.
QLineEdit* TWDocumento_RK::CampoTesta(const char* nome, const char* campo, const QString& titolo,
                                      QGridLayout* griglia, int riga, int colonna) {
  auto* e = new QLineEdit;
  e->setObjectName(QLatin1String(nome));
  griglia->addWidget(new QLabel(titolo), riga * 2, colonna);
  griglia->addWidget(e, riga * 2 + 1, colonna);
  campiTesta_ << qMakePair(e, QString::fromLatin1(campo));
  const QString c = QLatin1String(campo);
  connect(e, &QLineEdit::editingFinished, this, [this, e, c] {
    if (!e->isModified() || e->isReadOnly()) return;
    e->setModified(false);
    scheda_.Digita(c, e->text());
  });
  return e;
}

// Moves the editor, together with new buttons, into a small widget in the same grid cell. The
// position is read before removeWidget, because afterwards the grid no longer knows the editor.
// quanti can be at most 3, the number of symbols; premuto gets the button's number from 0 and is
// copied into each connection, so the caller's function need not live on.
void TWDocumento_RK::Pulsanti(QGridLayout* griglia, QLineEdit* editor, int quanti,
                              const std::function<void(int)>& premuto) {
  editor->setProperty("solaLettura", true);
  // The editor and its buttons share the editor's cell.
  int riga = 0, colonna = 0, righe = 0, colonne = 0;
  griglia->getItemPosition(griglia->indexOf(editor), &riga, &colonna, &righe, &colonne);
  griglia->removeWidget(editor);
  auto* w = new QWidget;
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(editor, 1);
  griglia->addWidget(w, riga, colonna);
  const char* const simboli[] = {"...", "X", "?"};
  for (int i = 0; i < quanti; ++i) {
    auto* b = new QToolButton;
    b->setObjectName(editor->objectName() + "_" + QString::number(i));
    b->setText(QLatin1String(simboli[i]));
    connect(b, &QToolButton::clicked, this, [premuto, i] { premuto(i); });
    l->addWidget(b);
  }
}

QString TWDocumento_RK::CampoColonna(int colonna) const {
  return modelloRighe_->headerData(colonna, Qt::Horizontal).toString();
}

// The card identifies a row by its NRIGA, not by its place in the grid. The answer is 0 for an
// invalid index or a dataset without that field, so callers test for a value above 0.
int TWDocumento_RK::NRigaDi(const QModelIndex& i) const {
  if (!i.isValid()) return 0;
  for (int c = 0; c < modelloRighe_->columnCount(); ++c)
    if (CampoColonna(c) == QLatin1String("NRIGA"))
      return modelloRighe_->data(modelloRighe_->index(i.row(), c), Qt::EditRole).toInt();
  return 0;
}

// Returning true stops the event here, false lets the widget handle it as usual. The combos are
// tested first because their filter is installed before the grid and the export button exist.
bool TWDocumento_RK::eventFilter(QObject* oggetto, QEvent* evento) {
  if (evento->type() == QEvent::KeyPress && oggetto->property("Tag").isValid() &&
      qobject_cast<QComboBox*>(oggetto)) {
    const int tasto = static_cast<QKeyEvent*>(evento)->key();
    if (tasto == Qt::Key_F9 || tasto == Qt::Key_F2) {
      scheda_.TastoCombo(oggetto->property("Tag").toInt(), tasto);
      return true;
    }
  }
  // The combos' events come while the window is still being built.
  if (!GrigliaDocumento) return QWidget::eventFilter(oggetto, evento);
  QWidget* righe = GrigliaDocumento->viewport();
  // The drag-enter has to be accepted, otherwise Qt does not deliver the drop. Both event classes
  // derive from QDropEvent, so one cast serves, and the file names go to the card only on the drop
  // itself.
  if (oggetto == BExportXLS && (evento->type() == QEvent::DragEnter || evento->type() == QEvent::Drop)) {
    auto* d = static_cast<QDropEvent*>(evento);
    if (!d->mimeData()->hasUrls()) return false;
    d->acceptProposedAction();
    if (evento->type() == QEvent::Drop) {
      QStringList file;
      for (const QUrl& u : d->mimeData()->urls()) file << u.toLocalFile();
      scheda_.TrascinaFile(file);
    }
    return true;
  }
  if (oggetto != righe) return QWidget::eventFilter(oggetto, evento);
  switch (evento->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* d = static_cast<QDropEvent*>(evento);
      // Rows dragged from this same grid are refused, so a document is not dropped on itself. The
      // grid of another card passes, and so does text from another program, for which source() is
      // null.
      if (!d->mimeData()->hasText() || d->source() == righe) return false;
      d->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* d = static_cast<QDropEvent*>(evento);
      if (!d->mimeData()->hasText() || d->source() == righe) return false;
      d->acceptProposedAction();
      scheda_.Trascina(d->mimeData()->text());
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(evento);
      // A press forgets the former start point, so only a press that qualifies can begin a drag.
      // Returning true for the SELEZIONATO column keeps the grid from handling that click as well;
      // elsewhere on a row the point is kept if the selection panel has text, and the grid still
      // gets the click.
      inizioTrascinamento_ = {};
      if (m->button() != Qt::LeftButton || scheda_.RigheInModifica()) return false;
      const QModelIndex i = GrigliaDocumento->indexAt(m->position().toPoint());
      const int nriga = NRigaDi(i);
      if (nriga <= 0) return false;
      if (CampoColonna(i.column()) == QLatin1String("SELEZIONATO")) {
        scheda_.CliccaSelezione(nriga);
        return true;
      }
      // Counting again would reset the grid under the click: the panel holds the count.
      if (!scheda_.TestoSelezione().isEmpty()) inizioTrascinamento_ = m->position().toPoint();
      return false;
    }
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(evento);
      // The distance counts across plus down: with a start distance of 10, a move of 6 and 3 makes
      // 9 and does nothing, while 6 and 4 makes 10 and begins the drag.
      if (inizioTrascinamento_.isNull() || !(m->buttons() & Qt::LeftButton) ||
          (m->position().toPoint() - inizioTrascinamento_).manhattanLength() <
              QApplication::startDragDistance())
        return false;
      // Cleared before the drag starts, since exec does not return until the drop; further moves
      // find no start point and cannot open a second drag.
      inizioTrascinamento_ = {};
      const QString xml = scheda_.TestoTrascinamento();
      if (xml.isEmpty()) return false;
      // Passing righe as the source is what lets the DragEnter and Drop branches recognise this
      // window's own rows. The QDrag takes ownership of dati.
      auto* drag = new QDrag(righe);
      auto* dati = new QMimeData;
      dati->setText(xml);
      drag->setMimeData(dati);
      drag->exec(Qt::CopyAction);
      return true;
    }
    default:
      return false;
  }
}

// Builds the menu at the first call and keeps it; each call then works out afresh which items
// show. Items made with voce carry a number that goes to VocePopupClick, while those made with
// propria run their own command and have an object name instead.
QMenu* TWDocumento_RK::PopDettaglio() {
  if (!menu_) {
    menu_ = new QMenu(this);
    menu_->setObjectName("PopDettaglio");
    const auto voce = [this](QMenu* m, const QString& testo, int tag) {
      QAction* a = m->addAction(testo);
      a->setData(tag);
      connect(a, &QAction::triggered, this, [this, tag] { scheda_.VocePopupClick(tag); });
      return a;
    };
    // The commands with their own handlers, named for the visibility rule.
    const auto propria = [this](QMenu* m, const QString& testo, const char* nome,
                                const std::function<void()>& comando) {
      QAction* a = m->addAction(testo);
      a->setObjectName(QLatin1String(nome));
      connect(a, &QAction::triggered, this, comando);
      return a;
    };
    voce(menu_, QStringLiteral("Nuova riga"), 100);
    voce(menu_, QStringLiteral("Visualizza dettaglio"), 101);
    propria(menu_, QStringLiteral("Apri anagrafica articoli"), "Anagrafica",
            [this] { scheda_.ApriAnagraficaArticoli(); });
    menu_->addMenu(MenuManodopera());
    menu_->addSeparator();
    voce(menu_, QStringLiteral("Seleziona tutto"), 201);
    voce(menu_, QStringLiteral("Deseleziona tutto"), 202);
    voce(menu_, QStringLiteral("Inverti selezione"), 203);
    QMenu* massive = menu_->addMenu(QStringLiteral("Operazioni massive su righe selezionate"));
    massive->setObjectName("Massive");
    voce(massive, QStringLiteral("Cancella/Recupera"), 102);
    voce(massive, QStringLiteral("Fissa aliquota IVA"), 1);
    voce(massive, QStringLiteral("Imposta data di consegna"), 11);
    QMenu* stampa = massive->addMenu(QStringLiteral("Imposta flag di stampa riga"));
    voce(stampa, QStringLiteral("Stampa"), 4);
    voce(stampa, QStringLiteral("Non stampare"), 5);
    QMenu* calcola = massive->addMenu(QStringLiteral("Imposta flag di calcola riga"));
    voce(calcola, QStringLiteral("Calcola"), 6);
    voce(calcola, QStringLiteral("Non calcolare"), 7);
    QMenu* prezzi = massive->addMenu(QStringLiteral("Imposta flag di visualizzazione prezzo"));
    voce(prezzi, QStringLiteral("Visualizza"), 9);
    voce(prezzi, QStringLiteral("Non visualizzare"), 8);
    QMenu* fissa = massive->addMenu(QStringLiteral("Imposta flag fissa i prezzi"));
    voce(fissa, QStringLiteral("Imposta"), 2);
    voce(fissa, QStringLiteral("Rimuovi"), 3);
    QMenu* mag = massive->addMenu(QStringLiteral("Imposta movimento magazzino"));
    voce(mag, QStringLiteral("carico"), 2000);
    voce(mag, QStringLiteral("scarico"), 2001);
    voce(mag, QStringLiteral("nessuno"), 2002);
    QMenu* sconti = massive->addMenu(QStringLiteral("Imposta sconto di riga"));
    voce(sconti, QStringLiteral("Rimuovi tutti gli sconti"), 3000);
    for (int i = 1; i <= 3; ++i) voce(sconti, QStringLiteral("Imposta sconto %1").arg(i), 3000 + i);
    propria(massive, QStringLiteral("Imponi scheda sconto"), "ImponiScheda",
            [this] { scheda_.ImponiSchedaSconto(1); });
    propria(massive, QStringLiteral("Rimuovi scheda sconto"), "RimuoviScheda",
            [this] { scheda_.ImponiSchedaSconto(2); });
    voce(massive, QStringLiteral("Imposta provvigione"), 205);
    QMenu* ricalcola =
        massive->addMenu(QStringLiteral("Ricalcola prezzi (righe con prezzo non fissato)"));
    // Price lists 1 to 8 send 1001 to 1008. The next number, 1009, already belongs to the last
    // price applied to the customer, so a ninth list could not simply extend the loop.
    for (int i = 1; i <= 8; ++i) voce(ricalcola, QStringLiteral("Listino %1").arg(i), 1000 + i);
    voce(ricalcola, QStringLiteral("Ultimo prezzo applicato al cliente"), 1009);
    voce(ricalcola, QStringLiteral("Ricalcola al costo di acquisto"), 1000);
    voce(ricalcola, QStringLiteral("Ultimo all'ultimo costo di acquisto"), 1010);
    QMenu* costi = massive->addMenu(QStringLiteral("Ricalcola costi (righe con prezzo non fissato)"));
    voce(costi, QStringLiteral("Preleva da scheda articolo"), 1090);
    voce(costi, QStringLiteral("Ultimo costo di acquisto"), 1091);
    menu_->addSeparator();
    propria(menu_, QStringLiteral("Visualizza scheda articolo/oggetto"), "SchedaArticolo",
            [this] { scheda_.VisualizzaSchedaArticolo(); });
    propria(menu_, QStringLiteral("Visulizza documenti di disimpegno"), "Disimpegno",
            [this] { scheda_.DocumentiDisimpegno(); });
    propria(menu_, QStringLiteral("Recupera info \"Ordini\" e \"Disponibilità\""), "InfoOrdini",
            [this] { scheda_.RecuperaInfoOrdini(); });
    propria(menu_, QStringLiteral("Cerca su listini dei produttori"), "Listini",
            [this] { scheda_.CercaSuListiniProduttori(); });
    QMenu* barcode = menu_->addMenu(QStringLiteral("Utilità barcode"));
    barcode->setObjectName("Barcode");
    propria(barcode, QStringLiteral("Segnala barcode assenti"), "SegnalaBarcode",
            [this] { scheda_.SegnalaBarcodeAssenti(); });
    propria(barcode, QStringLiteral("Assegna barcode assenti"), "AssegnaBarcode",
            [this] { scheda_.AssegnaBarcodeAssenti(); });
    propria(barcode, QStringLiteral("Stampa elenco articoli con barcode"), "StampaBarcode",
            [this] { scheda_.StampaBarcode(); });
    menu_->addSeparator();
    voce(menu_, QStringLiteral("Inserisci subtotale"), 10);
    propria(menu_, QStringLiteral("Accorpa"), "Accorpa", [this] { Accorpa1Click(); });
    QAction* distinta = menu_->addAction(QStringLiteral("Caratteristiche distinta"));
    distinta->setObjectName("Distinta");
    distinta->setVisible(false);
    menu_->addSeparator();
    // "Memorizza" (0) stores the layout as this type's default, "Reset" (1) deletes it.
    for (const auto& [testo, operazione] :
         {std::pair{"Memorizza impostazioni griglia", 0}, std::pair{"Reset impostazioni griglia", 1}})
      propria(menu_, QString::fromLatin1(testo), operazione == 0 ? "MemorizzaGriglia" : "ResetGriglia",
              [this, op = operazione] {
                scheda_.dm().SalvaRipristinaGriglia(GrigliaDocumento, scheda_.NomeGriglia(), op,
                                                    QString());
              });
    voce(menu_, QStringLiteral("Imposta provvigione di riga su documento bloccato"), 206);
  }
  // PopDettaglioPopup: what shows follows the card's state and the selection.
  QHeaderView* colonne = GrigliaDocumento->horizontalHeader();
  const VociPopup v = scheda_.VociVisibili([this, colonne](const QString& campo) {
    for (int c = 0; c < modelloRighe_->columnCount(); ++c)
      if (CampoColonna(c) == campo) return !colonne->isSectionHidden(c);
    return false;
  });
  // Visibility is looked up by object name here, then by number in perTag; an item in neither
  // table is shown, except Distinta, which keeps its hidden state. Only the top level of the menu
  // is walked, so Massive and Barcode show or hide as a whole.
  const QHash<QString, bool> perNome = {
      {"Anagrafica", v.anagraficaArticoli}, {"Manodopera", v.manodopera},
      {"Massive", v.massive},               {"SchedaArticolo", v.schedaArticolo},
      {"Disimpegno", v.disimpegno},         {"InfoOrdini", v.infoOrdini},
      {"Listini", v.listiniProduttori},     {"Barcode", v.barcode},
      {"Accorpa", v.accorpa}};
  const QHash<int, bool> perTag = {{100, v.nuovaRiga}, {101, v.dettaglio}, {10, v.subtotale},
                                   {206, v.provvigioneBloccato}};
  // Each separator shows when an item of its group does.
  QAction* separatore = nullptr;
  // A separator is settled by the items after it, so its result is known at the next separator, or
  // after the loop for the last one. With "Inserisci subtotale" and "Accorpa" both refused and
  // Distinta hidden, gruppoVisibile stays false and the separator above them is hidden. The first
  // group has no separator to settle.
  bool gruppoVisibile = false;
  for (QAction* a : menu_->actions()) {
    if (a->isSeparator()) {
      if (separatore) separatore->setVisible(gruppoVisibile);
      separatore = a;
      gruppoVisibile = false;
      continue;
    }
    const QString nome = a->menu() ? a->menu()->objectName() : a->objectName();
    bool visibile = a->isVisible();
    if (perNome.contains(nome))
      visibile = perNome.value(nome);
    else if (a->data().isValid() && perTag.contains(a->data().toInt()))
      visibile = perTag.value(a->data().toInt());
    else if (nome != QLatin1String("Distinta"))
      visibile = true;
    a->setVisible(visibile);
    gruppoVisibile = gruppoVisibile || visibile;
  }
  if (separatore) separatore->setVisible(gruppoVisibile);
  return menu_;
}

// Called while the popup is being built, which happens once, so the labour items are those that
// VociManodopera lists at that time. Each group takes the entries whose gruppo equals g, and a
// group left empty is hidden. The menu has this window as parent because addMenu with an existing
// QMenu does not take ownership.
QMenu* TWDocumento_RK::MenuManodopera() {
  auto* m = new QMenu(QStringLiteral("Manodopera"), this);
  m->setObjectName("Manodopera");
  const char* const gruppi[] = {"Standard", "Straordinario", "Festivo"};
  for (int g = 0; g < 3; ++g) {
    QMenu* sotto = m->addMenu(QString::fromLatin1(gruppi[g]));
    sotto->setObjectName(QStringLiteral("Manodopera_%1").arg(g));
    for (const VoceManodopera& v : scheda_.VociManodopera()) {
      if (v.gruppo != g) continue;
      QAction* a = sotto->addAction(v.testo);
      a->setData(v.articolo);
      const qint64 articolo = v.articolo;
      connect(a, &QAction::triggered, this, [this, articolo] { scheda_.Manodopera(articolo); });
    }
    sotto->menuAction()->setVisible(!sotto->isEmpty());
  }
  return m;
}

// The same document type is set as origin and destination, because the rows are merged within this
// document. Nothing happens unless the dialog returns 1 and AccorpaVoci is set; the card then gets
// the four row options chosen there.
void TWDocumento_RK::Accorpa1Click() {
  MemTable& testa = *scheda_.DBDoc().TMemTesta();
  TWQuickDocumenti_RK dialogo(scheda_.dm(), this);
  dialogo.operazione() = QStringLiteral("ACCO");
  dialogo.doc_orig() = dialogo.doc_dest() = testa.Value("TIPODOC").toString().trimmed();
  dialogo.causale_dest() = testa.Value("CAUSALE").toString().trimmed();
  if (dialogo.exec() != 1 || !dialogo.opzioni().AccorpaVoci) return;
  const auto& r = dialogo.opzioni().righe;
  scheda_.Accorpa(r[OpzioniDerivati::Articoli], r[OpzioniDerivati::Mano],
                  r[OpzioniDerivati::Auto], r[OpzioniDerivati::Generiche]);
}

// InitDettaglio works on the current row, so the rows table is first moved to nriga and, if it
// stood elsewhere, moved back after the dialog closes; an nriga that is not found opens nothing.
// exec returns only when the user is done, so the count panel and the window are refreshed with
// the changes already made.
void TWDocumento_RK::ApriDettaglio(int nriga) {
  MemTable& righe = *scheda_.DBDoc().TMemDett();
  const DataSet::Bookmark segno = righe.GetBookmark();
  const bool altra = righe.Value("NRIGA").toInt() != nriga;
  if (altra && !righe.Locate("NRIGA", nriga)) return;
  const QString nome = scheda_.Nome() + "_" + QString::number(nriga);
  // The dialog of a row number stays a child of this window and is found again by name.
  // InitDettaglio follows on each opening, to take the row and the card's Modificabile anew.
  auto* dettaglio = findChild<TWDettDocumento_RK*>(nome, Qt::FindDirectChildrenOnly);
  if (!dettaglio) {
    dettaglio = new TWDettDocumento_RK(scheda_.dm(), this);
    dettaglio->setObjectName(nome);
    dettaglio->setWindowTitle(windowTitle() + "  -  Nr. riga: " + QString::number(nriga));
  }
  dettaglio->InitDettaglio(scheda_.DBDoc(), scheda_.Modificabile());
  dettaglio->exec();
  if (altra && righe.RecordCount() > 0) righe.GotoBookmark(segno);
  scheda_.SetPannelloConta();
  Aggiorna();
}

void TWDocumento_RK::ImpostaColonne() {
  QHeaderView* h = GrigliaDocumento->horizontalHeader();
  const QList<ColonnaRighe>& tabella = ColonneRighe();
  {
    // The grid lays itself out again on every move it hears of (each time measuring every
    // column's title); it is laid out once when the window first shows, just after this.
    const QSignalBlocker muto(h);
    // The table's columns first, in its order; the fields it leaves out hidden after them.
    int posizione = 0;
    // Each column found goes to the next visual place: if the first listed field is logical column
    // 7, that section moves to place 0, the second listed to place 1, and the unlisted ones end up
    // behind. A listed field missing from the dataset uses up no place. visualIndex is asked each
    // time because earlier moves shift the rest.
    for (const ColonnaRighe& c : tabella)
      for (int i = 0; i < modelloRighe_->columnCount(); ++i)
        if (CampoColonna(i) == c.campo) {
          h->moveSection(h->visualIndex(i), posizione++);
          h->setSectionHidden(i, !scheda_.ColonnaVisibile(c));
        }
    for (int i = 0; i < modelloRighe_->columnCount(); ++i)
      if (!Colonna(CampoColonna(i))) h->setSectionHidden(i, true);
  }
  // Outside the block above, so that the header's signals work again, and last, so that what it
  // does to the columns is not overwritten by the default order.
  scheda_.dm().SalvaRipristinaGriglia(GrigliaDocumento, scheda_.NomeGriglia(), 4, QString());
}

ISceltaTemplate* TWDocumento_RK::SceltaTemplate() {
  if (!sceltaTemplate_) sceltaTemplate_ = std::make_unique<SceltaTemplateFinestra>(scheda_.dm(), this);
  return sceltaTemplate_.get();
}

// One table window per tag, kept as a child and found again by name: tag 2 gives
// Tabella_da_Documento_2. The call is modal and returns the result of exec once the user closes
// the table.
int TWDocumento_RK::TabellaCodici(int tag) {
  const QString nome = QStringLiteral("Tabella_da_Documento_") + QString::number(tag);
  auto* tabella = findChild<TWTabelle_RK*>(nome, Qt::FindDirectChildrenOnly);
  if (!tabella) {
    tabella = new TWTabelle_RK(scheda_.dm(), tag, this);
    tabella->setObjectName(nome);
    tabella->Quale = tag;
  }
  tabella->setModal(true);
  return tabella->exec();
}

int TWDocumento_RK::SelezionaCommessa(int committente, int destinatario) {
  return SelettoriRecord::di(scheda_.dm()).SelezionaCommessa(committente, destinatario);
}

// Does nothing once the frame exists; if the registry gave none, the pointer stays null and a
// later call tries again.
void TWDocumento_RK::CreaPaginaScadenze() {
  if (frameScadenze_) return;
  // The deadlines frame of its own subsystem, with the head and the card's module.
  frameScadenze_ = RegistroFrame::di(scheda_.dm())
                       .creaPagina(QStringLiteral("FrameScadenzeDoc"), *paginaScadenze_,
                                   QVariantList{QVariant::fromValue<QObject*>(scheda_.DBDoc().TMemTesta()),
                                                QVariant::fromValue<QObject*>(&scheda_.DBDoc())});
  if (frameScadenze_) paginaScadenze_->layout()->addWidget(frameScadenze_);
}

// The frame is built once, while InitFrameDocSuDB runs on each call with the head's present
// PROGRESSIVO, so the list follows the document when that number changes. The parameters are told
// apart by position, so the four labels are passed even though they are blank.
void TWDocumento_RK::AllegatiCambiati() {
  MemTable& testa = *scheda_.DBDoc().TMemTesta();
  const qint64 id = testa.Value("PROGRESSIVO").toLongLong();
  if (!allegati_) {
    allegati_ = new TFrameDocSuDB(scheda_.dm(), paginaAllegati_);
    allegati_->setObjectName("FRAMEDOC_" + QString::number(id));
    paginaAllegati_->layout()->addWidget(allegati_);
  }
  allegati_->InitFrameDocSuDB({scheda_.dm().FILE_CONFIGURAZIONE, QStringLiteral("DocExtOV"),
                               QStringLiteral("DOCUMENTI"), id, QStringLiteral("Documenti"),
                               QString(), QString(), QString(), QString()});
}

void RegistraSchedeDocumento(TDM_RK& dm) {
  ServiziCicloDocumento* servizi = ServiziCicloDocumento::di(dm);
  if (!servizi) return;
  servizi->setFabbricaFinestre([&dm](const QString& nome, qint64 progressivo) {
    std::unique_ptr<SchedaDocumento> s = CreaSchedaDocumento(dm, nome, progressivo);
    s->setImportatoreXLS(&ImportaCorpoXLS);
    // The window holds a reference to the card and the card owns the window. Moving s into the
    // returned pointer moves the pointer and not the card, so that reference stays valid. The
    // factory also keeps a reference to dm, which must outlive the services that hold it.
    s->setVista(std::make_unique<TWDocumento_RK>(*s));
    return std::unique_ptr<IFinestraDocumento>(std::move(s));
  });
}

}  // namespace orv
