/*
 * Shows the rules of one discount sheet in a grid page and edits the current rule on a detail
 * page, with a button bar that follows the editing state. RegoleSchedaSconto owns the dataset and
 * does the loading, calculating and saving; the frame moves values between it and the controls,
 * daRiga from row to controls and aRiga back. The caricando_ flag is raised while code fills the
 * controls, so that change signals do not write to the rule or recompute the visible rows midway.
 * After an operation that may change the dataset's state, statoPulsanti has to run, as it decides
 * which buttons and columns show. InitFrame fills the list of groups and is separate from
 * construction.
 */
#include "pricelist/ui/TFramePersonalizzaSconti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/ui/FunzioniFinestre.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/DataSetModel.h"
#include "pricelist/data/ComandiListini.h"
#include "pricelist/data/RegoleSchedaSconto.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/RegoleSchede.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/data/UFunzioniUtili.h"
#include "pricelist/ui/DelegatoRigaCorrente.h"

namespace orv {

namespace {

// Captions of the rule columns as the grid shows them.
const QHash<QString, QString>& titoli() {
  // Keyed by field name. The numbered fields (SC1, SCE1, RIC1 and so on) are absent, since
  // headerData builds their captions from the prefix and the last character.
  static const QHash<QString, QString> t{
      {"ID", "ID scheda"},          {"IDSCHEDA", "Scheda"},           {"LISTINO", "Listino (gruppo)"},
      {"SIGLA", "Sigla"},           {"FAMSCO", "Fam. sconto"},        {"FAMSTAT", "Fam. stat."},
      {"ARTICOLO", "Articolo"},     {"SCONTILIS", "Da Listino"},      {"SCACC", "base acc."},
      {"SUBSTBASE", "sost. base"},  {"SCEACC", "extra (accorp.)"},    {"SUBSTEXTRA", "sost. extra"},
      {"RICACC", "ric. accorp."},   {"NPZBLOCCATO", "Nr. pezzi (bloccato)"},
      {"PRZBLOCCATO", "Prezzo (bloccato)"}, {"COSTOBLOCCATO", "Costo (bloccato)"}, {"KEYSCONTI", "KEYSCONTI"}};
  return t;
}

// The widths of the rules grid's columns; 0 leaves a column as it is.
int LarghezzaColonnaRegola(const QString& campo) {
  static const QHash<QString, int> l{
      {"LISTINO", 93},     {"SIGLA", 29},        {"FAMSCO", 65},        {"FAMSTAT", 65},
      {"ARTICOLO", 42},    {"SCONTILIS", 87},    {"SCACC", 55},         {"SCEACC", 83},
      {"RICACC", 65},      {"NPZBLOCCATO", 99},  {"PRZBLOCCATO", 100},  {"COSTOBLOCCATO", 100}};
  // Exact names win; only names missing from the table reach the prefix test below, which wants
  // the prefix plus one digit. "SCE3" matches "SCE" and gets 45, while "SCEACC" has already
  // returned 83.
  if (const auto i = l.constFind(campo); i != l.constEnd()) return *i;
  // The five discounts, extra discounts and markups.
  for (const char* p : {"SCE", "SC", "RIC"})
    if (campo.startsWith(QLatin1String(p)) && campo.size() == int(qstrlen(p)) + 1 && campo.back().isDigit())
      return 45;
  // statoPulsanti skips setColumnWidth on 0, so a width the user dragged for such a column
  // survives its calls.
  return 0;
}

// Changes only what the grid displays: captions in place of field names, and no editing in the
// cells, so that rules change through the detail page. Being an identity proxy it keeps row and
// column numbers, which is why view indexes can be used directly on the dataset.
class ColonneRegole : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant headerData(int s, Qt::Orientation o, int r) const override {
    if (o == Qt::Horizontal && r == Qt::DisplayRole) {
      // The source model's header text is taken as the field name, the key for the lookup in
      // titoli.
      const QString n = sourceModel()->headerData(s, o, r).toString();
      if (titoli().contains(n)) return titoli().value(n);
      // The length test tells the prefixes apart: "SCE2" is four characters, so it becomes "extra
      // 2", and "SC2" is three, so it becomes "sc. 2". A name that fits nothing is shown
      // unchanged.
      for (const auto& [p, t] : {std::pair{"SCE", "extra "}, std::pair{"SC", "sc. "}, std::pair{"RIC", "ricarico "}})
        if (n.startsWith(QLatin1String(p)) && n.size() == int(qstrlen(p)) + 1) return QString::fromLatin1(t) + n.right(1);
      return n;
    }
    return QIdentityProxyModel::headerData(s, o, r);
  }
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    // Removes just the editable bit, so selection and the other flags stay as the source gives
    // them.
    return QIdentityProxyModel::flags(i) & ~Qt::ItemIsEditable;
  }
};

QLineEdit* numero(QWidget* padre, const QString& nome) {
  auto* e = new QLineEdit(padre);
  e->setObjectName(nome);
  e->setAlignment(Qt::AlignRight);
  e->setMaximumWidth(80);
  return e;
}

// Reads Italian notation: dots are dropped as thousands separators, then the comma becomes the
// decimal point, so "1.234,50" gives 1234.5. The order matters, because swapping the comma first
// would make the dot removal delete the decimal point too. Empty or unreadable text gives 0.
double daTesto(const QLineEdit* e) { return e->text().trimmed().replace('.', QString()).replace(',', '.').toDouble(); }
// A null value converts to 0, so a missing row or an unset field is displayed as a zero and not as
// blank.
QString inTesto(const QVariant& v) { return formatoNumero(v.toDouble(), 2, false); }

}  // namespace

// The rules object is created in the initializer list because the grid's model, built in the body,
// takes the address of its dataset.
TFramePersonalizzaSconti::TFramePersonalizzaSconti(TDMPexoral& dm, const QString& idScheda, QWidget* parent)
    : QWidget(parent), dm_(dm), regole_(std::make_unique<RegoleSchedaSconto>(dm, idScheda)) {
  setObjectName(QStringLiteral("FRAME_") + idScheda);
  auto* colonna = new QVBoxLayout(this);
  colonna->setContentsMargins(0, 0, 0, 0);
  pagine_ = new QTabWidget(this);
  pagine_->setObjectName(QStringLiteral("PaginaPrinc"));
  griglia_ = new QTableView;
  griglia_->setObjectName(QStringLiteral("GrigliaSco"));
  griglia_->setSelectionBehavior(QAbstractItemView::SelectRows);
  griglia_->setSelectionMode(QAbstractItemView::SingleSelection);
  griglia_->setAcceptDrops(true);
  griglia_->viewport()->setAcceptDrops(true);
  // In a scroll area the viewport receives the drag and drop events, not the view itself, so the
  // filter goes there; eventFilter handles them.
  griglia_->viewport()->installEventFilter(this);
  griglia_->setContextMenuPolicy(Qt::CustomContextMenu);
  modello_ = new DataSetModel(&regole_->Regole, this);
  auto* proxy = new ColonneRegole(this);
  proxy->setSourceModel(modello_);
  griglia_->setModel(proxy);
  RigaCorrenteInGrassetto(griglia_);
  pagine_->addTab(griglia_, QStringLiteral("Elenco regole scheda"));

  auto* dettaglio = new QWidget;
  // daRiga and the connections below look the page up by this name and use the result unchecked,
  // so changing it means changing those lookups as well.
  dettaglio->setObjectName(QStringLiteral("AdvOfficePage2"));
  auto* d = new QVBoxLayout(dettaglio);
  // livelli finds this box as the first QGroupBox in the frame. It has to stay ahead of the other
  // group boxes on the page, and keep its form layout, or the rows stop being shown and hidden.
  auto* applica = new QGroupBox(QStringLiteral("Applica a "), dettaglio);
  auto* fa = new QFormLayout(applica);
  auto combo = [applica](const char* nome) {
    auto* c = new QComboBox(applica);
    c->setObjectName(QLatin1String(nome));
    // Editable, so a rule can hold a value that is not among those offered, and daRiga can show it
    // with setCurrentText.
    c->setEditable(true);
    return c;
  };
  cbListino_ = combo("CBlistino");
  cbSigla_ = combo("CBSigla");
  cbFamSco_ = combo("CBFamSco");
  cbFamStat_ = combo("CBFamStat");
  edArt_ = new QLineEdit(applica);
  edArt_->setObjectName(QStringLiteral("EdArt"));
  fa->addRow(QStringLiteral("LISTINO (GRUPPO):"), cbListino_);
  fa->addRow(QStringLiteral("SIGLA:"), cbSigla_);
  fa->addRow(QStringLiteral("FAM. DI SCONTO (CODICE):"), cbFamSco_);
  fa->addRow(QStringLiteral("FAM. STATISTICA (CODICE):"), cbFamStat_);
  fa->addRow(QStringLiteral("COD. ART. (PARTICOLARE):"), edArt_);
  d->addWidget(applica);
  // Builds one row of five cells, their combined value and a "Calcola" button. The tag ties the
  // row to its calculation: 0 for base discounts, 1 for extra discounts, 2 for markups. A null
  // sost leaves out the replacement check box, as for the markups.
  auto gruppo = [&](const QString& titolo, const char* prefisso, std::array<QLineEdit*, 5>& celle, QLineEdit*& acc,
                    const char* nomeAcc, int tag, QCheckBox** sost) {
    auto* g = new QGroupBox(titolo, dettaglio);
    auto* r = new QHBoxLayout(g);
    for (int i = 0; i < 5; ++i) {
      celle[size_t(i)] = numero(g, QStringLiteral("Ed%1%2").arg(QLatin1String(prefisso)).arg(i + 1));
      r->addWidget(celle[size_t(i)]);
    }
    r->addWidget(new QLabel(QStringLiteral("ACCORPATO"), g));
    acc = numero(g, QLatin1String(nomeAcc));
    // Read-only because the combined value comes from Calcola; aRiga does not write it back to the
    // rule.
    acc->setReadOnly(true);
    r->addWidget(acc);
    auto* calcola = new QPushButton(QStringLiteral("Calcola"), g);
    calcola->setObjectName(QStringLiteral("Calcola%1").arg(tag));
    // The tag is captured by value, since the lambda outlives this call.
    connect(calcola, &QPushButton::clicked, this, [this, tag] { Calcola(tag); });
    r->addWidget(calcola);
    if (sost) {
      *sost = new QCheckBox(QStringLiteral("Sostituisci agli sconti base sul listino"), g);
      (*sost)->setObjectName(tag == 0 ? QStringLiteral("CKSubstBase") : QStringLiteral("CKSubstExtra"));
      r->addWidget(*sost);
    }
    r->addStretch(1);
    d->addWidget(g);
  };
  gruppo(QStringLiteral("Sconti base  (1,2,3,4,5)"), "Sc", sc_, scAcc_, "EdScAcc", 0, &substBase_);
  gruppo(QStringLiteral("Sconti extra  (1,2,3,4,5)"), "Sce", sce_, sceAcc_, "EdSceAcc", 1, &substExtra_);
  gruppo(QStringLiteral("Parametri di ricarico  (1,2,3,4,5)"), "Ric", ric_, ricAcc_, "EdRicAcc", 2, nullptr);
  auto* bloccati = new QGroupBox(QStringLiteral("Prezzi / Costi bloccati per singolo articolo"), dettaglio);
  auto* rb = new QHBoxLayout(bloccati);
  przBloccato_ = numero(bloccati, QStringLiteral("EdPrzBloccato"));
  costoBloccato_ = numero(bloccati, QStringLiteral("EdCostoBloccato"));
  npzBloccato_ = numero(bloccati, QStringLiteral("EdNpzBloccato"));
  rb->addWidget(new QLabel(QStringLiteral("PREZZO DI VENDITA (UNITARIO):"), bloccati));
  rb->addWidget(przBloccato_);
  rb->addWidget(new QLabel(QStringLiteral("COSTO DI ACQUISTO (PER N. PEZZI):"), bloccati));
  rb->addWidget(costoBloccato_);
  rb->addWidget(new QLabel(QStringLiteral("/"), bloccati));
  rb->addWidget(npzBloccato_);
  rb->addStretch(1);
  d->addWidget(bloccati);
  d->addStretch(1);
  pagine_->addTab(dettaglio, QStringLiteral("Dettaglio della regola"));
  colonna->addWidget(pagine_, 1);

  auto* barra = new QWidget(this);
  barra->setObjectName(QStringLiteral("BarraStatus"));
  auto* rs = new QHBoxLayout(barra);
  rs->setContentsMargins(2, 2, 2, 2);
  // Returns the container, to show or hide the buttons together, and the buttons in the order they
  // were listed. The connections below pick them by position, so reordering the captions requires
  // changing the indexes too.
  auto pulsanti = [&](const char* nomeGruppo, std::initializer_list<std::pair<const char*, const char*>> voci) {
    auto* g = new QWidget(barra);
    g->setObjectName(QLatin1String(nomeGruppo));
    auto* r = new QHBoxLayout(g);
    r->setContentsMargins(0, 0, 0, 0);
    QList<QPushButton*> creati;
    for (const auto& [nome, testo] : voci) {
      auto* b = new QPushButton(QString::fromUtf8(testo), g);
      b->setObjectName(QLatin1String(nome));
      b->setToolTip(QString::fromUtf8(testo));
      r->addWidget(b);
      creati << b;
    }
    rs->addWidget(g);
    return std::pair{g, creati};
  };
  auto [salva, bSalva] = pulsanti("GruppoSalva", {{"BAnnulla2", "Annulla"}, {"Bsalva2", "Salva"}});
  auto [modifica, bModifica] =
      pulsanti("GruppoModifica", {{"BCancella2", "Cancella regola"}, {"BNuova2", "Nuova regola"}});
  rs->addStretch(1);
  auto [refresh, bRefresh] = pulsanti("GruppoRefrescia", {{"BRefrescia2", "Refresh/Ricarica scheda"},
                                                          {"BCancellaTutto2", "Azzera scheda sconti"}});
  gruppoSalva_ = salva;
  gruppoModifica_ = modifica;
  gruppoRefrescia_ = refresh;
  // Kept apart from its group because statoPulsanti can hide it while "Nuova regola" stays
  // visible.
  bCancella_ = bModifica[0];
  connect(bSalva[0], &QPushButton::clicked, this, &TFramePersonalizzaSconti::BAnnulla2Click);
  connect(bSalva[1], &QPushButton::clicked, this, [this] { Bsalva2Click(); });
  connect(bModifica[0], &QPushButton::clicked, this, &TFramePersonalizzaSconti::BCancella2Click);
  connect(bModifica[1], &QPushButton::clicked, this, &TFramePersonalizzaSconti::BNuova2Click);
  connect(bRefresh[0], &QPushButton::clicked, this, &TFramePersonalizzaSconti::BRefrescia2Click);
  connect(bRefresh[1], &QPushButton::clicked, this, &TFramePersonalizzaSconti::BCancellaTutto2Click);
  colonna->addWidget(barra);

  popup_ = new QMenu(this);
  QAction* rinomina = popup_->addAction(QStringLiteral("Rinomina scheda"));
  rinomina->setObjectName(QStringLiteral("Rinominascheda1"));
  connect(rinomina, &QAction::triggered, this, &TFramePersonalizzaSconti::Rinominascheda1Click);
  connect(popup_->addAction(QStringLiteral("Stampa/Esporta scheda su template xls")), &QAction::triggered, this,
          &TFramePersonalizzaSconti::EsportaGriglia);
  connect(griglia_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { popup_->popup(griglia_->viewport()->mapToGlobal(p)); });
  // Page 1 is the detail page. Its controls are filled on arrival, so moving through the grid does
  // not need to refresh them.
  connect(pagine_, &QTabWidget::currentChanged, this, [this](int i) {
    if (i == 1) daRiga();
    statoPulsanti();
  });
  connect(griglia_, &QTableView::clicked, this, [this](const QModelIndex& i) {
    // The current row moves only while browsing; during an edit or insert a click leaves the
    // dataset on the rule being changed.
    if (regole_->Regole.State() == StatoDataSet::Consultazione) regole_->Regole.MoveTo(i.row());
    statoPulsanti();
  });
  connect(griglia_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
    // The move has to come before the page change, since that change triggers daRiga, which reads
    // the current row.
    regole_->Regole.MoveTo(i.row());
    pagine_->setCurrentIndex(1);
  });
  for (QComboBox* c : {cbListino_, cbSigla_, cbFamSco_, cbFamStat_})
    connect(c, &QComboBox::currentTextChanged, this, [this] {
      if (!caricando_) livelli();
    });
  // Typing on the detail page puts the rule in editing, so "Salva" and "Annulla" show.
  auto inModifica = [this] {
    // Nothing to edit while controls are being filled, on a read-only sheet, or without an open
    // dataset holding at least one row.
    if (caricando_ || regole_->SoloLettura() || !regole_->Regole.Active() || regole_->Regole.IsEmpty()) return;
    // Edit is requested only from browsing, so a rule already in editing or insertion is left in
    // its state.
    if (regole_->Regole.State() == StatoDataSet::Consultazione && regole_->Regole.Edit()) statoPulsanti();
  };
  // textEdited fires for typing but not for setText, so filling the cells in daRiga does not start
  // an edit.
  for (QLineEdit* e : findChild<QWidget*>(QStringLiteral("AdvOfficePage2"))->findChildren<QLineEdit*>())
    connect(e, &QLineEdit::textEdited, this, inModifica);
  // clicked, unlike toggled, is not emitted by setChecked, so loading a rule does not count as a
  // change by the user.
  for (QCheckBox* c : {substBase_, substExtra_}) connect(c, &QCheckBox::clicked, this, inModifica);
  // Each drop-down writes its value into the rule as it changes, as the levels read it from there.
  const std::pair<QComboBox*, const char*> campi[] = {
      {cbListino_, "LISTINO"}, {cbSigla_, "SIGLA"}, {cbFamSco_, "FAMSCO"}, {cbFamStat_, "FAMSTAT"}};
  for (const auto& [c, campo] : campi)
    connect(c, &QComboBox::currentTextChanged, this, [this, inModifica, campo](const QString& testo) {
      inModifica();
      DataSet& t = regole_->Regole;
      // The state is tested again because inModifica may have returned without starting an edit,
      // and a value may be set only in editing or insertion. currentTextChanged also fires when
      // code changes the text, hence the caricando_ test.
      if (!caricando_ && (t.State() == StatoDataSet::Modifica || t.State() == StatoDataSet::Inserimento))
        t.SetValue(QLatin1String(campo), testo.trimmed());
    });
  // activated answers a choice by the user and not a change made in code, so sigle can refill
  // these lists without calling itself. The statistical family has no such connection, as no other
  // list depends on it.
  connect(cbListino_, &QComboBox::activated, this, [this] { sigle(); });
  connect(cbSigla_, &QComboBox::activated, this, [this] { sigle(); });
  connect(cbFamSco_, &QComboBox::activated, this, [this] { sigle(); });
}

// Defined here, where RegoleSchedaSconto is a complete type, as the unique_ptr needs that to
// delete it.
TFramePersonalizzaSconti::~TFramePersonalizzaSconti() = default;

QString TFramePersonalizzaSconti::IDSCHEDA() const { return regole_->Scheda(); }

void TFramePersonalizzaSconti::ImpostaScontiListino(const QHash<QString, QString>& s) { regole_->ScontiListino = s; }

// Offers the distinct groups of the installed lists and disables renaming for a temporary sheet.
// sigle later accepts only a group found among these entries.
void TFramePersonalizzaSconti::InitFrame() {
  QStringList gruppi;
  CaricaListaDaQuery(QStringLiteral("Select distinct GRUPPO as GGG from ELENCOLIS order by GRUPPO"), dm_.Connessione(),
                     gruppi, QStringLiteral("GGG"), false, true);
  cbListino_->clear();
  cbListino_->addItems(gruppi);
  popup_->findChild<QAction*>(QStringLiteral("Rinominascheda1"))->setEnabled(!regole_->Temporanea());
  statoPulsanti();
}

// Derives visibility from the dataset's state and the sheet's name. Save and modify buttons
// exclude each other, and both are hidden when the name contains "DEFAULT"; the refresh group is
// hidden only when the name is exactly that. While browsing a sheet called "DEFAULT2", for
// example, the refresh group alone remains.
void TFramePersonalizzaSconti::statoPulsanti() {
  const StatoDataSet s = regole_->Regole.State();
  const bool aperta = regole_->Regole.Active();
  const bool modifica = s == StatoDataSet::Modifica || s == StatoDataSet::Inserimento;
  const QString scheda = regole_->Scheda();
  gruppoSalva_->setVisible(aperta && modifica && !scheda.contains(QLatin1String("DEFAULT")));
  gruppoModifica_->setVisible(aperta && !modifica && !scheda.contains(QLatin1String("DEFAULT")));
  // Does not ask for an open dataset, so a sheet that failed to load can still be reloaded.
  gruppoRefrescia_->setVisible(!modifica && scheda != QLatin1String("DEFAULT"));
  // isVisibleTo gives the right answer even before the frame is on screen, when isVisible would be
  // false. It depends on the modify group having been set just above. A row without a positive ID
  // cannot be deleted.
  bCancella_->setVisible(gruppoModifica_->isVisibleTo(this) && !regole_->Regole.IsEmpty() &&
                         regole_->Regole.Value("ID").toLongLong() > 0);
  // Columns: the discounts and the list's own only for a temporary sheet.
  const DataSet& t = regole_->Regole;
  // The same index serves the dataset's field and the grid's column, which holds because the proxy
  // keeps the column order.
  for (int c = 0; c < t.FieldCount(); ++c) {
    const QString n = t.Field(c).Nome;
    // Keys and the single markups are hidden for any sheet; RICACC, the combined markup, stays
    // visible.
    bool nascosta = n == QLatin1String("ID") || n == QLatin1String("IDSCHEDA") || n == QLatin1String("KEYSCONTI") ||
                    (n.startsWith(QLatin1String("RIC")) && n != QLatin1String("RICACC"));
    // The lengths pick out single discounts: "SC1" has three characters and "SCE1" four, whereas
    // SCACC and SCEACC are longer and stay visible.
    if ((n.size() == 3 && n.startsWith(QLatin1String("SC"))) || (n.size() == 4 && n.startsWith(QLatin1String("SCE"))) ||
        n == QLatin1String("SCONTILIS"))
      nascosta = !regole_->Temporanea();
    griglia_->setColumnHidden(c, nascosta);
    if (const int w = LarghezzaColonnaRegola(n); w > 0) griglia_->setColumnWidth(c, w);
  }
}

// The buttons are refreshed after a failed load as well, since the dataset's state may differ from
// before.
void TFramePersonalizzaSconti::BRefrescia2Click() {
  if (!regole_->Carica())
    dm_.interazione().Messaggio(regole_->UltimoErrore(), TMErrore, QStringLiteral("OK"));
  statoPulsanti();
}

void TFramePersonalizzaSconti::BNuova2Click() {
  if (!regole_->Nuova()) return;
  pagine_->setCurrentIndex(1);
  // Changing page already calls daRiga, but no signal comes when the detail page was showing, so
  // the new rule is loaded explicitly.
  daRiga();
  sc_[0]->setFocus();
  statoPulsanti();
}

// Fills the detail controls from the current row. Without a row the drop-downs are blank, the
// numbers zero and the check boxes clear.
void TFramePersonalizzaSconti::daRiga() {
  // Without the flag, each setCurrentText below would emit currentTextChanged, putting the rule in
  // editing and writing back values while they are being read.
  caricando_ = true;
  const DataSet& t = regole_->Regole;
  // A rule being inserted counts as a row even if the dataset reports itself empty.
  const bool riga = t.Active() && (!t.IsEmpty() || t.State() == StatoDataSet::Inserimento);
  auto v = [&](const QString& c) { return riga ? t.Value(c) : QVariant(); };
  cbListino_->setCurrentText(v("LISTINO").toString());
  cbSigla_->setCurrentText(v("SIGLA").toString());
  cbFamSco_->setCurrentText(v("FAMSCO").toString());
  cbFamStat_->setCurrentText(v("FAMSTAT").toString());
  edArt_->setText(v("ARTICOLO").toString());
  for (int i = 0; i < 5; ++i) {
    sc_[size_t(i)]->setText(inTesto(v(QStringLiteral("SC%1").arg(i + 1))));
    sce_[size_t(i)]->setText(inTesto(v(QStringLiteral("SCE%1").arg(i + 1))));
    ric_[size_t(i)]->setText(inTesto(v(QStringLiteral("RIC%1").arg(i + 1))));
  }
  scAcc_->setText(inTesto(v("SCACC")));
  sceAcc_->setText(inTesto(v("SCEACC")));
  ricAcc_->setText(inTesto(v("RICACC")));
  substBase_->setChecked(v("SUBSTBASE").toString() == QLatin1String("S"));
  substExtra_->setChecked(v("SUBSTEXTRA").toString() == QLatin1String("S"));
  przBloccato_->setText(inTesto(v("PRZBLOCCATO")));
  costoBloccato_->setText(inTesto(v("COSTOBLOCCATO")));
  npzBloccato_->setText(QString::number(v("NPZBLOCCATO").toInt()));
  const bool scrivibile = !regole_->SoloLettura();
  // Covers the "Calcola" buttons too, so a read-only sheet can be viewed but not changed or
  // recalculated.
  for (QWidget* w : findChild<QWidget*>(QStringLiteral("AdvOfficePage2"))->findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w) ||
        qobject_cast<QPushButton*>(w))
      w->setEnabled(scrivibile);
  caricando_ = false;
  // The per-control updates were held back by the flag, so the visible rows are worked out once,
  // when all values are in place.
  livelli();
}

// Copies the detail controls into the current row, starting an edit if needed; if that is refused,
// the row stays untouched. It does not save: that is left to regole_->Salva.
void TFramePersonalizzaSconti::aRiga() {
  DataSet& t = regole_->Regole;
  if (t.State() == StatoDataSet::Consultazione && !t.Edit()) return;
  t.SetValue("LISTINO", cbListino_->currentText().trimmed());
  t.SetValue("SIGLA", cbSigla_->currentText().trimmed());
  t.SetValue("FAMSCO", cbFamSco_->currentText().trimmed());
  t.SetValue("FAMSTAT", cbFamStat_->currentText().trimmed());
  t.SetValue("ARTICOLO", edArt_->text().trimmed());
  for (int i = 0; i < 5; ++i) {
    t.SetValue(QStringLiteral("SC%1").arg(i + 1), daTesto(sc_[size_t(i)]));
    t.SetValue(QStringLiteral("SCE%1").arg(i + 1), daTesto(sce_[size_t(i)]));
    t.SetValue(QStringLiteral("RIC%1").arg(i + 1), daTesto(ric_[size_t(i)]));
  }
  t.SetValue("SUBSTBASE", substBase_->isChecked() ? "S" : "N");
  t.SetValue("SUBSTEXTRA", substExtra_->isChecked() ? "S" : "N");
  t.SetValue("PRZBLOCCATO", daTesto(przBloccato_));
  t.SetValue("COSTOBLOCCATO", daTesto(costoBloccato_));
  t.SetValue("NPZBLOCCATO", npzBloccato_->text().trimmed().toInt());
}

void TFramePersonalizzaSconti::Calcola(int tag) {
  if (regole_->SoloLettura() || !regole_->Regole.Active()) return;
  // The calculation works on the rule and not on the controls, so what was typed must be copied
  // there first.
  aRiga();
  if (!regole_->Calcola(tag)) return;
  QLineEdit* acc = tag == 0 ? scAcc_ : tag == 1 ? sceAcc_ : ricAcc_;
  acc->setText(inTesto(regole_->Regole.Value(tag == 0 ? "SCACC" : tag == 1 ? "SCEACC" : "RICACC")));
  // aRiga may have moved the rule from browsing to editing, so the save buttons may have to
  // appear.
  statoPulsanti();
}

// Returns true only when the rule was stored; a read-only sheet gives false without a message.
bool TFramePersonalizzaSconti::Bsalva2Click() {
  if (regole_->SoloLettura()) return false;
  // From the grid page the controls are not copied, as they may still show a rule other than the
  // current one.
  if (pagine_->currentIndex() == 1) aRiga();
  if (!regole_->Salva()) {
    // The sheet's key refused, or any other reason: the database's words, the rule kept.
    dm_.interazione().Messaggio(regole_->UltimoErrore(), TMErrore, QStringLiteral("OK"));
    statoPulsanti();
    return false;
  }
  statoPulsanti();
  return true;
}

void TFramePersonalizzaSconti::BAnnulla2Click() {
  regole_->Annulla();
  // On the grid page there is no need to reload, since daRiga runs when the detail page is opened
  // again.
  if (pagine_->currentIndex() == 1) daRiga();
  statoPulsanti();
}

void TFramePersonalizzaSconti::BCancella2Click() {
  if (regole_->Regole.IsEmpty() || regole_->Regole.Value("ID").toLongLong() == 0) return;
  // Answers are counted from PrimoPulsante in caption order, so PrimoPulsante + 1 is "No".
  if (dm_.interazione().Messaggio(QStringLiteral("Sicuri di voler cancellare la regola corrente?"), TMDomanda,
                                  QStringLiteral("Sì;No")) == PrimoPulsante + 1)
    return;
  if (!regole_->CancellaRegola()) {
    dm_.interazione().Messaggio(regole_->UltimoErrore(), TMErrore, QStringLiteral("OK"));
    return;
  }
  statoPulsanti();
  // Signals the owner only when the deleted rule was the last one, and only if a callback is set.
  if (regole_->Regole.IsEmpty() && SchedaSvuotata) SchedaSvuotata();
}

// Clears the whole sheet after confirmation. A frame whose "tag" property is 1000 skips the test
// for existing rules and has its own question, which takes precedence over the Modale one; an
// unset property reads as 0.
void TFramePersonalizzaSconti::BCancellaTutto2Click() {
  const bool piana = property("tag").toInt() == 1000;
  if (!piana && (regole_->Regole.IsEmpty() || regole_->Regole.Value("ID").toLongLong() == 0)) return;
  const QString domanda =
      piana    ? QStringLiteral("Si desidera azzerare questa scheda sconti?\rN.B.: la cancellazione è irreversibile.")
      : Modale ? QStringLiteral("Si desidera azzerare l'attuale scheda sconti personalizzata?")
               : QStringLiteral("Sicuri di voler cancellare le regole e la scheda sconti corrente?");
  if (dm_.interazione().Messaggio(domanda, TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante + 1) return;
  if (!regole_->Azzera()) {
    dm_.interazione().Messaggio(regole_->UltimoErrore(), TMErrore, QStringLiteral("OK"));
    return;
  }
  // In the other two cases only the buttons and the callback below follow.
  if (!piana && !Modale) {
    // The sheets window: the outside program and the other windows learn that the sheet is gone.
    BRefrescia2Click();
    InviaMessaggioInt(QStringLiteral("TFMainPrX"), 4242, 1);
    InviaMessaggioATutti(dm_.WM_DELETECACHE);
  }
  statoPulsanti();
  if (SchedaSvuotata) SchedaSvuotata();
}

void TFramePersonalizzaSconti::Rinominascheda1Click() {
  DomandaValore d;
  d.contenuto = QStringLiteral("Denominazione:");
  d.istruzione = QStringLiteral("Nuova denominazione scheda:");
  d.tipo = DomandaValore::Testo;
  d.iniziale = QString();
  QVariant risposta;
  if (!dm_.interazione().ChiediValore(d, risposta)) return;
  const QString nuovo = risposta.toString();
  // A name of blanks alone is treated like a cancelled question; otherwise the trimmed name is
  // used.
  if (nuovo.trimmed().isEmpty()) return;
  QString errore;
  // A negative result means failure, with the reason in errore.
  if (schede::RinominaScheda(dm_, regole_->Scheda(), nuovo.trimmed(), &errore) < 0) {
    dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("OK"));
    return;
  }
  // The frame's object name still carries the old sheet name, as it was set at construction, hence
  // the request to reopen.
  dm_.interazione().Messaggio(QStringLiteral("Chiudere la finestra e riaprire."), TMInformazione, QStringLiteral("OK"));
}

void TFramePersonalizzaSconti::EsportaGriglia() {
  // When set, the callback replaces the file dialog. An empty name from either one ends the export
  // silently.
  const QString f = FileEsportazione ? FileEsportazione()
                                     : ScegliFileDestinazione(QStringLiteral("~TEMPEXPORTFROMOV"), QString(),
                                                              QStringLiteral(".xls"), QStringLiteral("Cartella MS Excel"), true,
                                                              true, QString(), this);
  if (f.isEmpty()) return;
  // Exports the proxy, so the headers are the captions of the grid. Hidden columns are a matter of
  // the view, which the model does not know about.
  if (!EsportaExcel(*griglia_->model(), f))
    dm_.interazione().Messaggio(QStringLiteral("Esportazione non riuscita."), TMErrore, QStringLiteral("OK"));
}

// Adds the articles named in the dropped text and returns how many were added. Zero brings up a
// message only if the engine left an error, so a drop that adds nothing for other reasons stays
// quiet.
int TFramePersonalizzaSconti::AccettatoreDragDrop(const QString& testo) {
  if (regole_->SoloLettura()) return 0;
  const int n = regole_->AggiungiArticoli(testo);
  if (n == 0 && !regole_->UltimoErrore().isEmpty())
    dm_.interazione().Messaggio(regole_->UltimoErrore(), TMErrore, QStringLiteral("OK"));
  statoPulsanti();
  return n;
}

void TFramePersonalizzaSconti::FinalizeFrame(int modo) {
  Q_UNUSED(modo);
  const StatoDataSet s = regole_->Regole.State();
  if (s == StatoDataSet::Modifica || s == StatoDataSet::Inserimento) {
    // A refused save is cancelled without a message, so that the dataset is not left in editing
    // when the frame ends.
    if (!regole_->Salva()) regole_->Annulla();
  }
}

// Refills the lists that depend on the group and the SIGLA, keeping the text each drop-down had
// where it can.
void TFramePersonalizzaSconti::sigle() {
  // The values offered: SIGLE of the group, its discount families, its statistical families.
  const QString gruppo = cbListino_->currentText().trimmed();
  const QString sigla = cbSigla_->currentText().trimmed();
  QStringList gruppi;
  for (int i = 0; i < cbListino_->count(); ++i) gruppi << cbListino_->itemText(i);
  // A group typed by hand that is not in the list leaves the current choices alone.
  if (!gruppi.contains(gruppo)) return;
  caricando_ = true;
  const QString testoSigla = cbSigla_->currentText();
  QStringList valori;
  if (gruppo == QLatin1String("LISTINI_METEL")) {
    QSqlQuery q(dm_.Connessione());
    if (ApriControllato(q, QStringLiteral("Select distinct SIGLA from ELENCOLIS where GRUPPO=? order by SIGLA"), {gruppo}))
      while (q.next()) valori << q.value(0).toString();
  } else {
    // Listino2Sigle gives the SIGLE as one text separated by semicolons; empty pieces are dropped.
    valori = ComandiListini(dm_).Listino2Sigle(gruppo).split(';', Qt::SkipEmptyParts);
  }
  cbSigla_->clear();
  cbSigla_->addItems(valori);
  // clear empties the edit text and addItems on an empty list selects its first entry, so the
  // saved text has to be put back.
  cbSigla_->setCurrentText(testoSigla);
  // Without a SIGLA there is no table to query; the name stays empty and famiglie leaves its
  // drop-down cleared.
  const QString tabella = sigla.isEmpty() ? QString() : GetNomeTabella(listino::NormalizzaGruppo(gruppo), sigla);
  auto famiglie = [&](QComboBox* c, const QString& colonna, const QString& condizione, const QVariantList& v) {
    const QString t = c->currentText();
    c->clear();
    if (tabella.isEmpty()) return;
    QSqlQuery q(dm_.Connessione());
    // Column and table names cannot be bound as parameters, so they go into the text, while the
    // values are bound. A failed query leaves the list empty, but the text is still restored.
    if (ApriControllato(q, QStringLiteral("Select distinct %1 from %2 where %3 order by 1").arg(colonna, tabella, condizione), v))
      while (q.next()) c->addItem(q.value(0).toString());
    c->setCurrentText(t);
  };
  famiglie(cbFamSco_, QStringLiteral("COD_FAMSCO"), QStringLiteral("SIGLA=?"), {sigla});
  // Read after the refill has restored it. If set, it narrows the statistical families to those
  // found with that discount family under the SIGLA.
  const QString famsco = cbFamSco_->currentText().trimmed();
  if (famsco.isEmpty())
    famiglie(cbFamStat_, QStringLiteral("COD_FAMSTAT"), QStringLiteral("SIGLA=?"), {sigla});
  else
    famiglie(cbFamStat_, QStringLiteral("COD_FAMSTAT"), QStringLiteral("SIGLA=? and COD_FAMSCO=?"), {sigla, famsco});
  caricando_ = false;
  livelli();
}

// Shows only the rows that make sense so far. With just a group, SIGLA and article are visible;
// adding a SIGLA brings in the two families and hides the article. A hidden control keeps its
// text, which aRiga still stores.
void TFramePersonalizzaSconti::livelli() {
  auto* forma = findChild<QGroupBox*>()->layout();
  auto* fa = qobject_cast<QFormLayout*>(forma);
  if (!fa) return;
  const bool gruppo = !cbListino_->currentText().trimmed().isEmpty();
  const bool sigla = !cbSigla_->currentText().trimmed().isEmpty();
  fa->setRowVisible(cbSigla_, gruppo);
  fa->setRowVisible(cbFamSco_, sigla);
  fa->setRowVisible(cbFamStat_, sigla);
  fa->setRowVisible(edArt_, gruppo && !sigla && cbFamSco_->currentText().trimmed().isEmpty());
}

bool TFramePersonalizzaSconti::eventFilter(QObject* o, QEvent* e) {
  if (o == griglia_->viewport() && (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove)) {
    // The drag enter and move events derive from QDropEvent, so one cast serves both.
    auto* d = static_cast<QDropEvent*>(e);
    // Only drags carrying text are accepted here; others go on to the base class.
    if (d->mimeData()->hasText()) {
      d->acceptProposedAction();
      return true;
    }
  }
  if (o == griglia_->viewport() && e->type() == QEvent::Drop) {
    auto* d = static_cast<QDropEvent*>(e);
    d->acceptProposedAction();
    AccettatoreDragDrop(d->mimeData()->text());
    // Returning true stops the event, so the table view does not also apply its own drop handling.
    return true;
  }
  return QWidget::eventFilter(o, e);
}

}  // namespace orv
