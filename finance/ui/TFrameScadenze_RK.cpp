/*
 * Builds and drives the deadlines frame: a panel of Ri.Ba. batches, a filter bar, the grid of
 * deadlines and a strip of totals. The frame keeps the widgets, menus and questions, while s_
 * holds the datasets, the filters and the operations on them. A search copies the filter widgets
 * into s_.filtri, runs the query, then finds the current deadline again and recomputes the totals;
 * commands that alter rows finish with that same refresh. Menu commands act on the dataset's
 * current record, so the grids move that record as the user selects or right-clicks. The
 * constructor only builds; InitFrame must follow, because it chooses between the general, document
 * and subject views, applies the user's rights and runs the first search.
 */
#include "finance/ui/TFrameScadenze_RK.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/datamodule/ServiziDocumenti.h"
#include "core/datamodule/TDM_RK.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/TWPreStampe_RK.h"
#include "core/util/FileCsvExcel.h"
#include "core/ui/TWRicarichi_RK.h"
#include "finance/scadenze/FlussoRiba.h"
#include "core/ui/Icone1616.h"
#include "finance/ui/ModelloTitoli.h"
#include "finance/ui/TWDettScadenza_RK.h"
#include "finance/ui/TWInsePagRisc.h"
#include "masterdata/ui/RegistroPagineArticolo.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/griglia/FiltroGriglia.h"
#include "platform/griglia/GrigliaOrv.h"

namespace orv {
namespace {

constexpr int IconaFissata = 241;
constexpr int IconaInsoluto = 238;

// The legend's colours, reused by the grid: (background, text) per STATOPAG.
QPair<QColor, QColor> ColoriStato(const QString& stato) {
  if (stato == QLatin1String("P")) return {QColor(153, 180, 209), Qt::black};
  if (stato == QLatin1String("I")) return {Qt::red, Qt::yellow};
  if (stato == QLatin1String("T")) return {QColor(0, 128, 0), Qt::yellow};
  if (stato == QLatin1String("A")) return {QColor(255, 128, 0), Qt::yellow};  // 33023
  // Other states, "N" among them, get two invalid colours; callers test isValid() and then leave
  // the cell or label uncoloured.
  return {QColor(), QColor()};
}
const QColor VerdeSoldi(192, 220, 192);

// Captions by field name. The map covers more fields than Visibili() lists, so a column hidden at
// the start, such as PIVA, has a caption too.
const QHash<QString, QString>& Titoli() {
  static const QHash<QString, QString> t = {
      {"SELEZIONATO", " "}, {"TIPOSCAD", "A/P"}, {"DATA", "Data scad."}, {"RAGSOC", "Cliente/Fornitore"},
      {"NUMDOC", "Documento"}, {"DESC1", "Descrizione"}, {"DESC2", "Descrizione 2"},
      {"DESC3", "Descrizione 3"}, {"IMPORTO", "Importo"}, {"TOTPAGATO", "Pagato"},
      {"STATOPAG", "Stato pag."}, {"MODOPAG", "Modo pag."}, {"PAGCONRIBA", "Ri.Ba."},
      {"BANCA_INTERNA", "Banca interna"}, {"BANCA_CLI", "Banca cliente"}, {"SOLLECITO", "Sollecito"},
      {"FISSATA", "Fissata"}, {"CONTAINSO", "Insoluti"}, {"RITENUTA", "Rit. acconto"},
      {"PROGRESSIVO", "ID"}, {"DATACREAZIONE", "Data creaz."}, {"RS_AGE", "Agente"},
      {"RS_LIQ", "Liquidatore"}, {"PROVVIGIONE", "Provvigione"}, {"PIVA", "P. IVA"},
      {"CFISC", "Cod. fiscale"}, {"INDIRIZZO", "Indirizzo"}, {"CAPCITTAPROV", "CAP città (prov.)"}};
  return t;
}
// Used twice by Costruisci: being in the list makes a column visible, and the index in the list is
// its position. Reordering the names therefore changes the default layout.
const QStringList& Visibili() {
  static const QStringList v = {"SELEZIONATO", "TIPOSCAD", "DATA",      "RAGSOC",     "NUMDOC",
                                "DESC1",       "IMPORTO",  "TOTPAGATO", "STATOPAG",   "MODOPAG",
                                "PAGCONRIBA",  "BANCA_INTERNA", "SOLLECITO", "FISSATA", "CONTAINSO"};
  return v;
}

// The grid's model: captions, the selection as a check box, the colours of the side and of the
// payment state, the markers of fixed deadlines and unpaid effects.
class ModelloScadenze : public ModelloTitoli {
 public:
  using ModelloTitoli::ModelloTitoli;
  // Model columns and dataset fields share the same index, which is why Costruisci can pass
  // FindField results to the grid as column numbers.
  QString campo(int c) const { return dataset()->Field(c).Nome; }
  // Reads a field of the given row by name, whatever column is being painted, so one cell can
  // depend on another field of its row.
  QVariant valore(int r, const char* c) const {
    return dataset()->ValoreRiga(r, dataset()->FindField(QString::fromLatin1(c)));
  }
  // Each branch returns only for the roles it replaces and lets the others fall through. A
  // TOTPAGATO cell, for example, takes its text and alignment from the decimal branch, its colours
  // from the state branch and the remaining roles from the base model.
  QVariant data(const QModelIndex& i, int ruolo) const override {
    if (!i.isValid()) return {};
    const QString c = campo(i.column());
    if (c == QLatin1String("SELEZIONATO")) {
      // Just "S" counts as selected; a null or other value shows an empty box.
      if (ruolo == Qt::CheckStateRole)
        return valore(i.row(), "SELEZIONATO").toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked;
      // The empty text keeps the stored S or N from appearing beside the check box.
      if (ruolo == Qt::DisplayRole) return QVariant();
    }
    // The row's value decides as well as the column: a FISSATA other than "S", or a CONTAINSO that
    // is null or 0, gets no icon and goes on to the ordinary handling.
    const bool marcatore = (c == QLatin1String("FISSATA") &&
                            valore(i.row(), "FISSATA").toString() == QLatin1String("S")) ||
                           (c == QLatin1String("CONTAINSO") && valore(i.row(), "CONTAINSO").toInt() > 0);
    if (marcatore) {
      if (ruolo == Qt::DecorationRole)
        return Icona1616(c == QLatin1String("FISSATA") ? IconaFissata : IconaInsoluto);
      if (ruolo == Qt::DisplayRole) return QVariant();
    }
    // Amounts as the user reads them: Italian, two decimals, on the right.
    if (dataset()->Field(i.column()).Tipo == TipoDato::Decimale) {
      if (ruolo == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
      if (ruolo == Qt::DisplayRole) {
        const QVariant v = dataset()->ValoreRiga(i.row(), i.column());
        // A null amount stays blank, so it can be told apart from a real zero.
        return v.isNull() ? QVariant() : QVariant(formatoNumero(v.toDouble(), 2));
      }
    }
    if (ruolo == Qt::BackgroundRole || ruolo == Qt::ForegroundRole) {
      const bool sfondo = ruolo == Qt::BackgroundRole;
      // "A" gives black on green, and whatever else the field holds gives yellow on red.
      if (c == QLatin1String("TIPOSCAD")) {
        const bool attiva = valore(i.row(), "TIPOSCAD").toString() == QLatin1String("A");
        return attiva ? (sfondo ? QVariant(VerdeSoldi) : QVariant(QColor(Qt::black)))
                      : (sfondo ? QVariant(QColor(Qt::red)) : QVariant(QColor(Qt::yellow)));
      }
      // Both columns are coloured from STATOPAG, not from the amount paid. With state "P" the two
      // cells turn blue with black text; with "N" no valid colour comes back and the base model
      // answers.
      if (c == QLatin1String("STATOPAG") || c == QLatin1String("TOTPAGATO")) {
        const auto [b, t] = ColoriStato(valore(i.row(), "STATOPAG").toString());
        const QColor x = sfondo ? b : t;
        if (x.isValid()) return x;
      }
    }
    return ModelloTitoli::data(i, ruolo);
  }
  // The base model's flags are replaced, not extended: cells can be selected but not edited, and
  // the check box is the one thing the user can change in the grid.
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (i.isValid() && campo(i.column()) == QLatin1String("SELEZIONATO")) f |= Qt::ItemIsUserCheckable;
    return f;
  }
  // Writes the tick through the dataset's current record, so a toggle also makes that row the
  // current deadline. Edits in other columns or roles are refused.
  bool setData(const QModelIndex& i, const QVariant& v, int ruolo) override {
    if (ruolo != Qt::CheckStateRole || campo(i.column()) != QLatin1String("SELEZIONATO")) return false;
    DataSet& d = *dataset();
    // A non-zero Tag on the dataset refuses the toggle; the selection handler in Costruisci
    // honours the same flag.
    if (d.Tag != 0 || !d.MoveTo(i.row())) return false;
    d.Edit();
    d.SetValue("SELEZIONATO", v.toInt() == Qt::Checked ? "S" : "N");
    return d.Post();
  }
};

// The batches' grid: captions and the unpaid marker.
class ModelloRiba : public ModelloTitoli {
 public:
  using ModelloTitoli::ModelloTitoli;
  // INSOLUTA never shows its letter: "S" becomes the icon and other values an empty cell. Roles
  // other than text and icon still go to the base model.
  QVariant data(const QModelIndex& i, int ruolo) const override {
    if (i.isValid() && dataset()->Field(i.column()).Nome == QLatin1String("INSOLUTA") &&
        (ruolo == Qt::DisplayRole || ruolo == Qt::DecorationRole)) {
      const bool s = dataset()->ValoreRiga(i.row(), i.column()).toString() == QLatin1String("S");
      if (ruolo == Qt::DecorationRole) return s ? QVariant(Icona1616(IconaInsoluto)) : QVariant();
      return QVariant();
    }
    return ModelloTitoli::data(i, ruolo);
  }
};

// The commands' dialogs through the data module's choice dialog.
class DomandeFinestra : public DomandeScadenze {
 public:
  // Every question returns nullopt unless DoDialogs answers 1, so the command can tell a refusal
  // from an accepted empty or zero value. The first argument of DoDialogs selects the kind of
  // question: 5 a date, 6 a number, 7 a text, 9 a choice from a list.
  explicit DomandeFinestra(TDM_RK& dm) : dm_(dm) {}
  std::optional<QDate> Data(const QString& capt, const QDate& p) override {
    QVariant r;
    if (dm_.DoDialogs(5, capt, QVariant(), QVariant(), p, r, true) != 1) return std::nullopt;
    return Primo(r).toDate();
  }
  std::optional<QString> Descrizione(const QString& capt, const QString& p) override {
    QVariant r;
    if (dm_.DoDialogs(7, capt, QVariant(), QVariant(), p, r, true) != 1) return std::nullopt;
    return Primo(r).toString();
  }
  // The user picks from names but the caller gets a code, matched by position. With codes "10",
  // "20" and names "Cassa", "" the list shows "Cassa" and "20", and choosing the second entry
  // returns "20".
  std::optional<QString> Conto(const QString& capt, const QStringList& codici, const QStringList& nomi,
                               const QString& p) override {
    QVariantList voci;
    // value(i) yields an empty string past the end of nomi, so a shorter list of names falls back
    // to the codes instead of reading out of range.
    for (int i = 0; i < codici.size(); ++i) voci << (nomi.value(i).isEmpty() ? codici[i] : nomi[i]);
    QVariant r;
    // indexOf gives -1 when the proposed code is not in the list; the lower limit of 0 then
    // preselects the first entry.
    if (dm_.DoDialogs(9, capt, voci, QVariant(), std::max<qsizetype>(0, codici.indexOf(p)), r, true) != 1)
      return std::nullopt;
    const int k = Primo(r).toInt();
    // Also covers an empty list of codes, where no index is valid.
    if (k < 0 || k >= codici.size()) return std::nullopt;
    return codici[k];
  }
  std::optional<double> Importo(const QString& capt, double p) override { return Numero(capt, p); }
  std::optional<double> Spese(const QString& capt, double p) override { return Numero(capt, p); }

 private:
  // The answer may be a bare value or a list holding it. An empty list gives an invalid variant,
  // which the callers convert to a null date, an empty text or 0.
  static QVariant Primo(const QVariant& v) {
    return v.typeId() == QMetaType::QVariantList ? v.toList().value(0) : v;
  }
  // Shared by Importo and Spese. Unlike the date and text questions, the proposed value travels
  // inside a list.
  std::optional<double> Numero(const QString& capt, double p) {
    QVariant r;
    if (dm_.DoDialogs(6, capt, QVariantList{2}, QVariant(), QVariantList{p}, r, true) != 1)
      return std::nullopt;
    return Primo(r).toDouble();
  }
  TDM_RK& dm_;
};

QDateEdit* CampoData(QWidget* padre) {
  auto* d = new QDateEdit(padre);
  d->setCalendarPopup(true);
  d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  return d;
}

}  // namespace

// Costruisci binds the models to the datasets of s_ and creates the two grids; CostruisciMenu then
// hooks the context menus to those grids, so the order cannot be swapped. No query runs here.
TFrameScadenze_RK::TFrameScadenze_RK(TDM_RK& dm, QWidget* parent) : QWidget(parent), dm_(dm), s_(dm) {
  setObjectName(QStringLiteral("FrameScadenze"));
  Costruisci();
  CostruisciMenu();
}

// Members die before QWidget deletes its children, so the grids would briefly outlive the datasets
// in s_ that their models point to. Detaching the models here, while s_ still exists, prevents a
// read of destroyed data.
TFrameScadenze_RK::~TFrameScadenze_RK() {
  griglia_->setModel(nullptr);
  grigliaRiba_->setModel(nullptr);
}

void TFrameScadenze_RK::Costruisci() {
  auto* l = new QVBoxLayout(this);
  // The batches.
  panelRiba_ = new QGroupBox(QStringLiteral("VISUALIZZAZIONE DISTINTE RI.BA."), this);
  panelRiba_->setObjectName(QStringLiteral("PanelRiba"));
  auto* lr = new QHBoxLayout(panelRiba_);
  auto* colonnaRiba = new QVBoxLayout;
  colonnaRiba->addWidget(new QLabel(QStringLiteral("A partire dal"), panelRiba_));
  dataDalRiba_ = CampoData(panelRiba_);
  dataDalRiba_->setObjectName(QStringLiteral("DataDalRiba"));
  colonnaRiba->addWidget(dataDalRiba_);
  auto* cercaRiba = new QPushButton(QStringLiteral("Cerca"), panelRiba_);
  cercaRiba->setObjectName(QStringLiteral("BCercaRiba"));
  colonnaRiba->addWidget(cercaRiba);
  colonnaRiba->addStretch();
  lr->addLayout(colonnaRiba);
  grigliaRiba_ = new GrigliaOrv(panelRiba_);
  grigliaRiba_->setObjectName(QStringLiteral("GRiba"));
  lr->addWidget(grigliaRiba_, 1);
  modelloRiba_ = new ModelloRiba(&s_.riba.TRiba,
                                 {{"CODICEUNICO", "Codice (univoco)"}, {"DATACREAZ", "Data creazione"},
                                  {"DATAPRES", "Data presentazione"}, {"CCINTERESSATO", "C/C presentaz."},
                                  {"CCINCASSO", "C/C incasso"}, {"INSOLUTA", "Insol."},
                                  {"TOTALEIMPORTI", "Tot."}},
                                 this);
  grigliaRiba_->setModel(modelloRiba_);
  // Hidden but still in the dataset: ComandoRiba reads PROGRESSIVO from the current record to know
  // whether a batch is there.
  for (const char* c : {"PROGRESSIVO", "TIPORIBA", "SPESE"})
    grigliaRiba_->setColonnaVisibile(s_.riba.TRiba.FindField(QString::fromLatin1(c)), false);
  panelRiba_->setMaximumHeight(130);
  l->addWidget(panelRiba_);
  connect(cercaRiba, &QPushButton::clicked, this, [this] { PreparaQueryRiba(); });

  // The filters.
  auto* filtri = new QGroupBox(QStringLiteral("FILTRO SCADENZE"), this);
  auto* lf = new QHBoxLayout(filtri);
  cbAttive_ = new QCheckBox(QStringLiteral("ATTIVE"), filtri);
  cbAttive_->setObjectName(QStringLiteral("CBAttive"));
  cbPassive_ = new QCheckBox(QStringLiteral("PASSIVE"), filtri);
  cbPassive_->setObjectName(QStringLiteral("CBPassive"));
  // InitFrame does not touch these two boxes, so their state here is what the first search uses:
  // both sides are included.
  for (QCheckBox* c : {cbAttive_, cbPassive_}) c->setChecked(true);
  // The two boxes double as the legend of the TIPOSCAD column. The colours are repeated from
  // ModelloScadenze and must be changed in both places to stay in step.
  cbAttive_->setStyleSheet(QStringLiteral("QCheckBox { background: rgb(192,220,192); color: black; }"));
  cbPassive_->setStyleSheet(QStringLiteral("QCheckBox { background: red; color: yellow; }"));
  auto* tipi = new QVBoxLayout;
  tipi->addWidget(cbAttive_);
  tipi->addWidget(cbPassive_);
  lf->addLayout(tipi);
  cbDate_ = new QCheckBox(filtri);
  cbDate_->setObjectName(QStringLiteral("CBDate"));
  auto* gd = new QGroupBox(QStringLiteral("     DATA SCADENZA"), filtri);
  auto* ld = new QHBoxLayout(gd);
  ld->addWidget(cbDate_);
  dataDal_ = CampoData(gd);
  dataDal_->setObjectName(QStringLiteral("DataDal"));
  dataAl_ = CampoData(gd);
  dataAl_->setObjectName(QStringLiteral("DataAl"));
  ld->addWidget(dataDal_);
  ld->addWidget(dataAl_);
  lf->addWidget(gd);
  auto* gi = new QGroupBox(QStringLiteral("IMPORTO DA/A"), filtri);
  auto* li = new QHBoxLayout(gi);
  impo1_ = new QLineEdit(gi);
  impo1_->setObjectName(QStringLiteral("Impo1"));
  impo2_ = new QLineEdit(gi);
  impo2_->setObjectName(QStringLiteral("Impo2"));
  li->addWidget(impo1_);
  li->addWidget(impo2_);
  lf->addWidget(gi);
  auto* legenda = new QGroupBox(QStringLiteral("STATO PAGAMENTO (LEGENDA)"), filtri);
  auto* lg = new QHBoxLayout(legenda);
  for (const auto& [testo, stato] : {std::pair{"&NO", "N"}, {"&PARZ.", "P"}, {"&INSOL.", "I"},
                                     {"&TOTALE", "T"}, {"&ANTIC.", "A"}}) {
    // The ampersand marks a shortcut letter, but a label without a buddy widget would print it as
    // it is.
    auto* e = new QLabel(QString::fromUtf8(testo).remove(QLatin1Char('&')), legenda);
    e->setAlignment(Qt::AlignCenter);
    const auto [b, t] = ColoriStato(QString::fromLatin1(stato));
    // State "N" has no colours, so its legend entry stays a plain label, just like its cells in
    // the grid.
    if (b.isValid())
      e->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; padding: 2px; }")
                           .arg(b.name(), t.name()));
    lg->addWidget(e);
  }
  lf->addWidget(legenda);
  cerca_ = new QPushButton(QStringLiteral("Cerca"), filtri);
  cerca_->setObjectName(QStringLiteral("BCerca"));
  grafico_ = new QPushButton(QStringLiteral("Grafico"), filtri);
  grafico_->setObjectName(QStringLiteral("BGrafico"));
  pagamenti_ = new QPushButton(QStringLiteral("Pagamenti"), filtri);
  pagamenti_->setObjectName(QStringLiteral("BPagamenti"));
  for (QPushButton* b : {cerca_, grafico_, pagamenti_}) lf->addWidget(b);
  lf->addStretch();
  l->addWidget(filtri);
  connect(cerca_, &QPushButton::clicked, this, [this] { PreparaQuery(true); });
  connect(grafico_, &QPushButton::clicked, this, [this] { Grafico(); });
  // Opens the general payments list in the frame host, whereas Pagamenti() opens a window on the
  // current deadline alone.
  connect(pagamenti_, &QPushButton::clicked, this, [this] { dm_.OperazioneSuFinestra(170, 1); });

  // The grid.
  griglia_ = new GrigliaOrv(this);
  griglia_->setObjectName(QStringLiteral("GViewScad"));
  modello_ = new ModelloScadenze(&s_.TScad, Titoli(), this);
  griglia_->setModel(modello_);
  // Applies the default visibility to every field; InitFrame later calls the saved-layout routine
  // on top of these defaults.
  for (int c = 0; c < s_.TScad.FieldCount(); ++c)
    griglia_->setColonnaVisibile(c, Visibili().contains(s_.TScad.Field(c).Nome));
  // Positions are assigned from 0 upwards, so DATA, third in Visibili(), is sent to position 2
  // wherever the field stands in the dataset.
  for (int i = 0; i < Visibili().size(); ++i)
    griglia_->setPosizioneColonna(s_.TScad.FindField(Visibili().at(i)), i);
  griglia_->setLarghezzaColonna(s_.TScad.FindField(QStringLiteral("SELEZIONATO")), 28);
  griglia_->setLarghezzaColonna(s_.TScad.FindField(QStringLiteral("RAGSOC")), 200);
  for (const char* c : {"IMPORTO", "TOTPAGATO"})
    griglia_->setRiepilogo(s_.TScad.FindField(QString::fromLatin1(c)), Riepilogo::Somma);
  l->addWidget(griglia_, 1);
  // The totals cover the rows the grid shows, so they follow the signals by which its filter model
  // reorders, resets, drops or adds rows. A value changed in place raises none of these four;
  // commands that write amounts call RigheCambiate for that reason.
  connect(griglia_->filtro(), &QAbstractItemModel::layoutChanged, this, [this] { CalcolaTotali(); });
  connect(griglia_->filtro(), &QAbstractItemModel::modelReset, this, [this] { CalcolaTotali(); });
  // A change of the grid's own filter recomputes the totals of what it shows.
  connect(griglia_->filtro(), &QAbstractItemModel::rowsRemoved, this, [this] { CalcolaTotali(); });
  connect(griglia_->filtro(), &QAbstractItemModel::rowsInserted, this, [this] { CalcolaTotali(); });
  // Keeps the dataset's current record on the row selected in the grid, since the commands work
  // from s_.Corrente() and not from the view. While Tag is non-zero the record is left where it
  // is.
  connect(griglia_->vista()->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& i) {
            const QModelIndex s = griglia_->indiceSorgente(i);
            if (s.isValid() && s_.TScad.Tag == 0) s_.TScad.MoveTo(s.row());
          });

  // The totals.
  auto* gt = new QGroupBox(QStringLiteral("TOTALI SCADENZE FILTRATE"), this);
  auto* lt = new QGridLayout(gt);
  // The second name of each pair is both the box's object name and the key by which totale() and
  // CalcolaTotali find it, so the spellings in the three places must agree.
  const QList<QPair<const char*, const char*>> voci = {
      {"ATTIVE", "TOTATTIVE"},           {"RISCOSSIONI/ANTICIPI", "TOTPAGA"},
      {"RIT. ACCONTO", "TOTRA"},         {"SALDO ATTIVE", "SALDOA"},
      {"PASSIVE", "TOTPASSIVE"},         {"PAGAMENTI", "TOTPAGP"},
      {"RIT. ACONTO", "TOTRP"},          {"SALDO PASSIVE", "SALDOP"}};
  // Label and box side by side, the active side on the first line, the passive on the second.
  for (int i = 0; i < voci.size(); ++i) {
    auto* e = new QLineEdit(gt);
    e->setReadOnly(true);
    e->setObjectName(QString::fromLatin1(voci[i].second));
    e->setAlignment(Qt::AlignRight);
    // Four pairs per line, two grid columns per pair. For i = 5, PAGAMENTI, the line is 5 / 4 = 1
    // and the label goes in column (5 % 4) * 2 = 2, with its box in column 3.
    lt->addWidget(new QLabel(QString::fromLatin1(voci[i].first), gt), i / 4, (i % 4) * 2);
    lt->addWidget(e, i / 4, (i % 4) * 2 + 1);
    totali_.append({QString::fromLatin1(voci[i].second), e});
  }
  totalone_ = new QLineEdit(gt);
  totalone_->setObjectName(QStringLiteral("Totalone"));
  totalone_->setReadOnly(true);
  totalone_->setAlignment(Qt::AlignRight);
  // The pairs above fill columns 0 to 7, so the final balance takes 8 and 9 and spans both lines.
  lt->addWidget(new QLabel(QStringLiteral("SALDO FINALE"), gt), 0, 8, 2, 1);
  lt->addWidget(totalone_, 0, 9, 2, 1);
  lt->setVerticalSpacing(2);
  l->addWidget(gt);
}

// SALDOFIN is handled apart because the final balance box is not in totali_ and its object name is
// different. An unknown key returns null, which callers must test.
QLineEdit* TFrameScadenze_RK::totale(const QString& campo) const {
  if (campo == QLatin1String("SALDOFIN")) return totalone_;
  for (const auto& [c, e] : totali_)
    if (c == campo) return e;
  return nullptr;
}

void TFrameScadenze_RK::CostruisciMenu() {
  // Returns the action so that entries shown, hidden or disabled later can be kept in members.
  // Using the frame as the connection's context drops the handler when the frame is destroyed.
  auto azione = [this](QMenu* m, const QString& testo, std::function<void()> f) {
    QAction* a = m->addAction(testo);
    connect(a, &QAction::triggered, this, std::move(f));
    return a;
  };
  popGriglia_ = new QMenu(this);
  popGriglia_->setObjectName(QStringLiteral("PopGrigliaScad"));
  QMenu* g = popGriglia_;
  selezione_ = {azione(g, QStringLiteral("Seleziona tutto"), [this] { Seleziona(0); }),
                azione(g, QStringLiteral("Deseleziona tutto"), [this] { Seleziona(1); }),
                azione(g, QStringLiteral("Inverti selezione"), [this] { Seleziona(2); })};
  sepSelezione_ = g->addSeparator();
  QMenu* op = g->addMenu(QStringLiteral("Operazioni su scadenze"));
  // A submenu's menuAction is its entry in the parent menu: hiding or disabling it, as InitFrame
  // does, closes off the whole submenu at once.
  operazioni_ = op->menuAction();
  azione(op, QStringLiteral("Inserisci"), [this] { OperazioneScadenza(0); });
  azione(op, QStringLiteral("Modifica"), [this] { OperazioneScadenza(1); });
  azione(op, QStringLiteral("Cancella"), [this] { OperazioneScadenza(2); });
  ricalcola_ = azione(op, QStringLiteral("Ricalcola scadenze"), [this] { RicalcolaScadenze(); });
  // Fissa is a single command told apart by its tag: 0 here, 1 to 4 in the Ri.Ba. submenu for the
  // batch and the payment modes.
  fissa_ = azione(op, QStringLiteral("Fissa scadenze"), [this] { Fissa(0); });
  sepRiba_ = g->addSeparator();
  QMenu* riba = g->addMenu(QStringLiteral("Ri.Ba."));
  menuRibaVoce_ = riba->menuAction();
  azione(riba, QStringLiteral("Includi nella distinta le scadenze selezionate"), [this] { Fissa(1); });
  azione(riba, QStringLiteral("Predisponi scadenze per incasso con \"Ri.Ba.\""), [this] { Fissa(2); });
  azione(riba, QStringLiteral("Imposta come scadenza con pagamento \"Rimessa diretta\""), [this] { Fissa(3); });
  azione(riba, QStringLiteral("Imposta come scadenza con pagamento \"Bonifico\""), [this] { Fissa(4); });
  QMenu* pag = g->addMenu(QStringLiteral("Pagamenti"));
  pagamentiVoce_ = pag->menuAction();
  azione(pag, QStringLiteral("Visualizza / Modifica / Inserisci pagamenti / Anticipi"), [this] { Pagamenti(); });
  azione(pag, QStringLiteral("Imposta come pagate"), [this] { Pagate(false); });
  azione(pag, QStringLiteral("Registra arrotondamenti"), [this] { Pagate(true); });
  azione(pag, QStringLiteral("Registra insoluto"), [this] { Insoluto(); });
  accorpata_ = azione(pag, QStringLiteral("Registra pagamento/riscossione accorpata"), [this] { Accorpato(); });
  QMenu* sol = g->addMenu(QStringLiteral("Solleciti"));
  solleciti_ = sol->menuAction();
  azione(sol, QStringLiteral("Sollecito 1"), [this] { Sollecito(1); });
  azione(sol, QStringLiteral("Sollecito 2"), [this] { Sollecito(2); });
  azione(sol, QStringLiteral("Insoluto (sollecito 3)"), [this] { Sollecito(3); });
  // Kept in its own member because it depends on the right to edit deadlines, while the submenu as
  // a whole depends on the right to send reminders.
  azzeraSolleciti_ = azione(sol, QStringLiteral("Azzera contatore solleciti"), [this] { Sollecito(0); });
  sepAspetto_ = g->addSeparator();
  QMenu* asp = g->addMenu(QStringLiteral("Aspetto griglia"));
  const QStringList aspetto = {"Imposta come visualizzazione predefinita", "Reset visualizzazione predefinita",
                               "Salva impostazione delle colonne", "Carica impostazione delle colonne"};
  // The index of the caption is the operation code passed on, 0 to 3, so reordering the captions
  // would change what they do. objectName() is read at the click, not now, because InitFrame may
  // rename the frame after the menu is built.
  for (int t = 0; t < aspetto.size(); ++t)
    azione(asp, aspetto[t], [this, t] { dm_.SalvaRipristinaGriglia(griglia_, objectName(), t, QString()); });
  stampa_ = azione(g, QStringLiteral("Stampa scadenze a video"), [this] { Stampa(); });
  azione(g, QStringLiteral("Esporta su xls"), [this] { Esporta(); });
  azione(g, QStringLiteral("Apri documento collegato"), [this] {
    if (s_.Corrente() > 0) dm_.VisualizzaDocumento(s_.TScad.Value("RIFDOC").toLongLong());
  });
  griglia_->vista()->setContextMenuPolicy(Qt::CustomContextMenu);
  // The row under the pointer becomes the current record before the menu opens, so the commands
  // act on what was clicked. A click on empty space still opens the menu, and the previous record
  // stays current.
  connect(griglia_->vista(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    const QModelIndex s = griglia_->indiceSorgente(griglia_->vista()->indexAt(p));
    if (s.isValid()) s_.TScad.MoveTo(s.row());
    // Run at each opening, since whether the combined payment is offered can change between one
    // opening and the next.
    PreparaMenu();
    popGriglia_->popup(griglia_->vista()->viewport()->mapToGlobal(p));
  });

  popRiba_ = new QMenu(this);
  popRiba_->setObjectName(QStringLiteral("PopRiba"));
  QMenu* r = popRiba_;
  azione(r, QStringLiteral("Nuova distinta"), [this] { ComandoRiba(0); });
  azione(r, QStringLiteral("Modifica distinta"), [this] { ComandoRiba(1); });
  azione(r, QStringLiteral("Cancella distinta"), [this] { ComandoRiba(2); });
  azione(r, QStringLiteral("Stampa"), [this] { ComandoRiba(3); });
  QMenu* flusso = r->addMenu(QStringLiteral("Esporta flusso..."));
  azione(flusso, QStringLiteral("Così come è"), [this] { ComandoRiba(5); });
  azione(flusso, QStringLiteral("Accorpato"), [this] { ComandoRiba(6); });
  azione(r, QStringLiteral("Imposta pagate tutte le scadenze collegate"), [this] { ComandoRiba(7); });
  azione(r, QStringLiteral("Visualizza scadenze associate"), [this] { ComandoRiba(8); });
  grigliaRiba_->vista()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grigliaRiba_->vista(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    const QModelIndex s = grigliaRiba_->indiceSorgente(grigliaRiba_->vista()->indexAt(p));
    if (s.isValid()) s_.riba.TRiba.MoveTo(s.row());
    popRiba_->popup(grigliaRiba_->vista()->viewport()->mapToGlobal(p));
  });
  // A double click is the same as "Modifica distinta", provided the clicked row leads to a record
  // of the dataset.
  connect(grigliaRiba_->vista(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
    const QModelIndex s = grigliaRiba_->indiceSorgente(i);
    if (s.isValid() && s_.riba.TRiba.MoveTo(s.row())) ComandoRiba(1);
  });
}

// Finds a command by its exact caption, submenus included; the first match wins and null means
// none. Changing a caption in CostruisciMenu therefore breaks the lookups that use it.
QAction* TFrameScadenze_RK::voce(const QString& caption) const {
  for (QAction* a : popGriglia_->findChildren<QAction*>())
    if (a->text() == caption) return a;
  for (QMenu* m : popGriglia_->findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (a->text() == caption) return a;
  return nullptr;
}

// The same lookup over the batch menu and its export submenu, with null when the caption is not
// found.
QAction* TFrameScadenze_RK::voceRiba(const QString& caption) const {
  for (QMenu* m : QList<QMenu*>{popRiba_} + popRiba_->findChildren<QMenu*>())
    for (QAction* a : m->actions())
      if (a->text() == caption) return a;
  return nullptr;
}

// Positive ids restrict the view: a document or a subject hides the bulk selection, the batch
// panel and the Ri.Ba. submenu. When both are given the document decides the frame's name. The
// steps depend on their order: filters, then name and layout, then the search, and last the
// rights.
void TFrameScadenze_RK::InitFrame(const QString& tiposogg, DataSet* documento, bool FiltroDateChecked,
                                  const QString& rs, qint64 soggetto, QObject* dbdoc) {
  Q_UNUSED(tiposogg);
  TestaDocumento = documento;
  DBDoc = dbdoc;
  // 0 stands for "no document", which is the result for a null head as well as for one whose
  // PROGRESSIVO is null.
  const qint64 doc = documento ? documento->Value("PROGRESSIVO").toLongLong() : 0;
  // Must come before the widgets are filled, as the date range they show is read back from
  // s_.filtri.
  s_.Inizializza(soggetto, rs, doc, FiltroDateChecked);
  cbDate_->setChecked(s_.filtri.perData);
  dataDal_->setDate(s_.filtri.dal);
  dataAl_->setDate(s_.filtri.al);
  impo1_->clear();
  impo2_->clear();
  // Hidden first and shown again only for a document, so that a second call for another view does
  // not inherit the earlier state. Recalculation needs the document's head and module to work on.
  for (QAction* a : {ricalcola_, fissa_}) a->setVisible(false);
  const bool limitata = soggetto > 0 || doc > 0;
  for (QAction* a : selezione_) a->setVisible(!limitata);
  sepSelezione_->setVisible(!limitata);
  panelRiba_->setVisible(!limitata);
  if (doc > 0) {
    for (QAction* a : {ricalcola_, fissa_}) a->setVisible(true);
    setObjectName(QStringLiteral("FrameScadenzeDoc"));
  } else if (soggetto > 0) {
    setObjectName(QStringLiteral("FrameScadenzeCli"));
  }
  // The object name has to be final by now: it is the name passed for the grid's layout, and it
  // keeps the general, document and subject views distinct.
  dm_.SalvaRipristinaGriglia(griglia_, objectName(), 4, QString());
  PreparaQuery(true);
  menuRibaVoce_->setVisible(!limitata);
  sepRiba_->setVisible(!limitata);
  sepAspetto_->setVisible(!limitata);
  dataDalRiba_->setDate(s_.oggi);
  s_.riba.DataDalRiba = s_.oggi;
  // The batch panel is hidden in the restricted views, so its query is spared there.
  if (!limitata) PreparaQueryRiba();
  // The user's rights.
  const auto diritto = [this](const char* c) {
    return dm_.QUtente.value(QString::fromLatin1(c)).toString().trimmed() != QLatin1String("N");
  };
  // Comes after the visibility settings above on purpose: the panel must end up hidden even in the
  // general view. NoContextMenu stops the signal that opens the batch menu, and hiding the panel
  // removes the double click too.
  if (!diritto("INSEMOD_SCA")) {
    popRiba_->setEnabled(false);
    grigliaRiba_->vista()->setContextMenuPolicy(Qt::NoContextMenu);
    panelRiba_->hide();
    for (QAction* a : {operazioni_, menuRibaVoce_, pagamentiVoce_, azzeraSolleciti_}) a->setEnabled(false);
  }
  if (!diritto("STAMPA_SCA")) stampa_->setEnabled(false);
  if (!diritto("INOLTRA_SCA")) solleciti_->setEnabled(false);
}

// Called by the search and by the chart, so both use what is on screen even if the user has not
// pressed "Cerca" since changing it. The amounts are handed over as typed text.
void TFrameScadenze_RK::LeggiFiltri() {
  s_.filtri.attive = cbAttive_->isChecked();
  s_.filtri.passive = cbPassive_->isChecked();
  s_.filtri.perData = cbDate_->isChecked();
  s_.filtri.dal = dataDal_->date();
  s_.filtri.al = dataAl_->date();
  s_.filtri.importoDa = impo1_->text();
  s_.filtri.importoA = impo2_->text();
}

// Returns false when the query is refused. The refresh runs before the message and in either case,
// so that the grid position and the totals match whatever the dataset now holds.
bool TFrameScadenze_RK::PreparaQuery(bool ChiediRimuoviFiltri) {
  // Filters left on the grid would go on hiding rows the new query finds. Answering "No" keeps
  // them and the query still runs; callers passing false skip the question.
  if (ChiediRimuoviFiltri && griglia_->filtro()->haFiltri() &&
      dm_.interazione().Messaggio(
          QStringLiteral("Rilevati filtri sulla griglia.\rSi desidera azzerarli prima di eseguire la query?"),
          TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante)
    griglia_->rimuoviFiltri();
  LeggiFiltri();
  QString errore;
  const bool ok = s_.PreparaQuery(&errore);
  RigheCambiate();
  if (!ok) Mostra(errore, TMErrore);
  return ok;
}

// To be called after a command has changed the deadlines. With no current deadline the
// repositioning does nothing and just the totals are redone.
void TFrameScadenze_RK::RigheCambiate() {
  VaiA(s_.Corrente());
  CalcolaTotali();
}

bool TFrameScadenze_RK::PreparaQueryRiba() {
  s_.riba.DataDalRiba = dataDalRiba_->date();
  QString errore;
  if (!s_.riba.PreparaQueryRiba(&errore)) {
    Mostra(errore, TMErrore);
    return false;
  }
  return true;
}

// Ids in the order the grid shows them, after its own filters and sorting. Proxy rows that lead to
// no dataset row are skipped.
QList<qint64> TFrameScadenze_RK::IdVisibili() const {
  QList<qint64> ids;
  const QAbstractItemModel* f = griglia_->filtro();
  const int c = s_.TScad.FindField(QStringLiteral("PROGRESSIVO"));
  for (int r = 0; r < f->rowCount(); ++r) {
    const QModelIndex s = griglia_->filtro()->mapToSource(f->index(r, 0));
    if (s.isValid()) ids << s_.TScad.ValoreRiga(s.row(), c).toLongLong();
  }
  return ids;
}

// False when the id is not positive or not in the dataset. True does not mean visible: if a grid
// filter hides the row, the dataset moves to it but the view's selection stays as it was.
bool TFrameScadenze_RK::VaiA(qint64 id) {
  if (id <= 0 || !s_.PosizionaSu(id)) return false;
  // RecNo is used directly as the model's row, so the two must count from the same start.
  const QModelIndex s = modello_->index(s_.TScad.RecNo(), s_.TScad.FindField(QStringLiteral("DATA")));
  const QModelIndex v = griglia_->indiceVista(s);
  if (v.isValid()) griglia_->vista()->setCurrentIndex(v);
  return true;
}

// Passes s_ the dataset row numbers of what the grid shows, so filtering the grid narrows the sums
// without another query.
void TFrameScadenze_RK::CalcolaTotali() {
  QList<int> righe;
  const QAbstractItemModel* f = griglia_->filtro();
  for (int r = 0; r < f->rowCount(); ++r) {
    const QModelIndex s = griglia_->filtro()->mapToSource(f->index(r, 0));
    if (s.isValid()) righe << s.row();
  }
  const TotaliScadenze t = s_.CalcolaTotali(&righe);
  const QList<QPair<QString, double>> v = {{"TOTATTIVE", t.TOTATTIVE}, {"TOTPAGA", t.TOTPAGA},
                                           {"TOTRA", t.TOTRA},         {"SALDOA", t.SALDOA},
                                           {"TOTPASSIVE", t.TOTPASSIVE}, {"TOTPAGP", t.TOTPAGP},
                                           {"TOTRP", t.TOTRP},         {"SALDOP", t.SALDOP}};
  for (const auto& [c, x] : v)
    if (QLineEdit* e = totale(c)) e->setText(formatoNumero(x, 2));
  totalone_->setText(formatoNumero(t.SALDOFIN, 2));
  // The sign is kept as a property beside the formatted text, so it can be read without parsing
  // the number. Green needs a SEGNOFIN above 0; a value of 0 falls on the red side.
  totalone_->setProperty("SEGNOFIN", t.SEGNOFIN);
  totalone_->setStyleSheet(t.SEGNOFIN > 0 ? QStringLiteral("QLineEdit { background: green; color: yellow; }")
                                          : QStringLiteral("QLineEdit { background: red; color: yellow; }"));
}

void TFrameScadenze_RK::PreparaMenu() {
  accorpata_->setVisible(s_.AccorpatoOfferto());
}

// An empty text shows nothing, so callers can pass an error on without testing it; a failure that
// carries no reason therefore stays silent.
void TFrameScadenze_RK::Mostra(const QString& testo, int tipo) {
  if (!testo.isEmpty()) dm_.interazione().Messaggio(testo, tipo, QStringLiteral("Ok"));
}

void TFrameScadenze_RK::Seleziona(int tag) {
  s_.Seleziona(tag);
}

// Tag 0 inserts, 1 edits, 2 deletes. The detail windows are modeless and recognised by name:
// asking again for deadline 57 finds "Visualizza_Scadenza_57" and raises it, and in the same way
// there is one window at a time for a new deadline.
void TFrameScadenze_RK::OperazioneScadenza(int tag) {
  if (tag == 2) {
    if (s_.Cancella()) RigheCambiate();
    return;
  }
  const qint64 id = tag == 1 ? s_.Corrente() : 0;
  if (tag == 1 && id <= 0) return;
  const QString nome = tag == 0 ? QStringLiteral("Nuova_Scadenza") : QStringLiteral("Visualizza_Scadenza_%1").arg(id);
  if (auto* w = findChild<TWDettScadenza_RK*>(nome, Qt::FindDirectChildrenOnly)) {
    w->show();
    w->raise();
    return;
  }
  auto* w = new TWDettScadenza_RK(dm_, this);
  w->setObjectName(nome);
  // Closing destroys the window, which frees its name for the next request.
  w->setAttribute(Qt::WA_DeleteOnClose);
  // An id of 0 marks a new deadline. The card's fields are set before Mostra(), which loads the
  // window and may refuse.
  w->scheda().Progr_Scadenza = id;
  if (tag == 0) {
    if (s_.Soggetto > 0) w->scheda().Soggetto = s_.Soggetto;
    // Null outside a document view, where there is no head to tie the new deadline to.
    w->scheda().Documento = TestaDocumento;
  }
  // A refused window has never been shown, so it will not be closed and the delete-on-close
  // attribute cannot dispose of it; it is deleted by hand.
  if (!w->Mostra()) {
    delete w;
    return;
  }
  w->show();
}

void TFrameScadenze_RK::RicalcolaScadenze() {
  // The document card's module regenerates them from its head, forced.
  auto* doc = dynamic_cast<IDocumentoDM*>(DBDoc);
  auto* testa = dynamic_cast<MemTable*>(TestaDocumento);
  // Casting a null pointer gives null, so the command does nothing in a frame opened without a
  // document or its module.
  if (!doc || !testa) return;
  doc->GeneraScadenze(*testa, true);
  // Reloads the regenerated rows; false keeps the grid's filters without asking.
  PreparaQuery(false);
}

// The grid is refreshed only if s_ reports that the command went through.
void TFrameScadenze_RK::Fissa(int tag) {
  if (s_.Fissa(tag)) RigheCambiate();
}

void TFrameScadenze_RK::Pagamenti() {
  const qint64 id = s_.Corrente();
  if (id <= 0) return;
  auto* w = new TWInsePagRisc(dm_, this);
  w->setAttribute(Qt::WA_DeleteOnClose);
  // The window gets a pointer to the grid's own dataset, not a copy, and must have it before
  // Popola() fills the form.
  w->setScadenza(&s_.TScad);
  w->Popola();
  w->show();
}

// One handler for both commands, which differ in the operation called and the message shown. The
// refresh follows whatever the outcome, so the grid matches what the command left behind.
void TFrameScadenze_RK::Pagate(bool arrotondamenti) {
  DomandeFinestra d(dm_);
  if (arrotondamenti ? s_.Arrotondamenti(d) : s_.Pagate(d))
    Mostra(arrotondamenti ? QStringLiteral("Arrotondamenti registrati.") : QStringLiteral("Pagamenti registrati."),
           TMInformazione);
  RigheCambiate();
}

void TFrameScadenze_RK::Insoluto() {
  DomandeFinestra d(dm_);
  if (s_.Insoluto(d)) Mostra(QStringLiteral("Insoluti registrati."), TMInformazione);
  RigheCambiate();
  // The batches now marked unpaid show it.
  if (panelRiba_->isVisibleTo(this)) PreparaQueryRiba();
}

void TFrameScadenze_RK::Accorpato() {
  DomandeFinestra d(dm_);
  // The groups are opened before IdVisibili() is called, because it lists the rows the filter
  // model holds at that moment.
  griglia_->espandiTutto();
  if (s_.Accorpato(d, IdVisibili())) Mostra(QStringLiteral("Pagamento accorpato registrato."), TMInformazione);
  RigheCambiate();
}

void TFrameScadenze_RK::Sollecito(int k) {
  Scadenzario::EsitoSolleciti e;
  // The count of letters is announced for levels 1 to 3; a reset, k = 0, ends without a message.
  if (s_.Sollecito(k, QString(), &e) && k > 0)
    Mostra(QStringLiteral("Lettere di sollecito prodotte: %1.").arg(e.lettere.size()), TMInformazione);
}

void TFrameScadenze_RK::Stampa() {
  if (s_.TScad.IsEmpty()) return;
  QString errore;
  // Fills the two buffers given to the print window below, so it must succeed first. The print
  // follows the rows and order of the grid, filters included.
  if (!s_.PreparaStampa(IdVisibili(), &errore)) {
    Mostra(errore, TMErrore);
    return;
  }
  TWPreStampe_RK w(dm_, &s_.TMemTotali, &s_.TStampaScad, QStringLiteral("rtm"), QStringLiteral("Scadenze.rtm"),
                   QStringLiteral("Stampa scadenze"), this);
  w.exec();
}

// With no name the user is asked for one and the file is opened at the end; cancelling the choice
// ends quietly. With a name given, a message appears only on failure.
void TFrameScadenze_RK::Esporta(const QString& file) {
  QString nome = file;
  if (nome.isEmpty()) {
    nome = ScegliFileDestinazione(QStringLiteral("~TempExportFromOV").toUpper(),
                                  QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                  QStringLiteral(".xls"), QStringLiteral("Cartella MS Excel"), true, true,
                                  QString(), this);
    if (nome.isEmpty()) return;
  }
  QString errore;
  if (!s_.Esporta(nome, &errore)) {
    Mostra(errore, TMErrore);
    return;
  }
  if (file.isEmpty()) dm_.interazione().MostraFile(NomeFileExcelScritto(nome));
}

void TFrameScadenze_RK::Grafico(const QString& file) {
  LeggiFiltri();
  // The chart is drawn over a date range, so the date filter must be on; this is checked before
  // the user is asked anything.
  if (!s_.filtri.perData) {
    Mostra(QString::fromUtf8(MsgIntervalloNonValido));
    return;
  }
  // The opening balance is taken at the day before the range: a range starting on the 10th asks
  // about the 9th.
  const bool saldo =
      dm_.interazione().Messaggio(QStringLiteral("Calcolare/applicare saldo al: ") +
                                      formatoData(s_.filtri.dal.addDays(-1)) + QStringLiteral("?"),
                                  TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante;
  const QString nome =
      file.isEmpty() ? dm_.CalcolaNomeFileTemporaneo(QStringLiteral("GraficoScadenze"), QStringLiteral(".xlsx"),
                                                     QStringLiteral("DESKTOP"))
                     : file;
  QString errore;
  // An empty name stops the chart before s_ is called and leaves no reason in errore, hence the
  // general message below.
  if (nome.isEmpty() || !s_.Grafico(saldo, nome, &errore)) {
    Mostra(errore.isEmpty() ? QStringLiteral("Impossibile scrivere il grafico delle scadenze.") : errore, TMErrore);
    return;
  }
  dm_.interazione().MostraFile(NomeFileExcelScritto(nome));
}

// True only when the batch has been saved. The record is put into insert or edit state before the
// form opens, and each way out either posts it or cancels it.
bool TFrameScadenze_RK::ModificaDistinta(bool nuova) {
  DistinteRiba& d = s_.riba;
  // An empty list is ruled out before Edit() is tried, so there is always a record to fill the
  // form from.
  if (nuova ? !d.Nuova() : (d.TRiba.IsEmpty() || !d.TRiba.Edit())) return false;
  QDialog dlg(this);
  dlg.setObjectName(QStringLiteral("DistintaRiba"));
  dlg.setWindowTitle(nuova ? QStringLiteral("Nuova distinta Ri.Ba.") : QStringLiteral("Modifica distinta Ri.Ba."));
  auto* f = new QFormLayout(&dlg);
  auto* codice = new QLineEdit(d.TRiba.Value("CODICEUNICO").toString(), &dlg);
  codice->setObjectName(QStringLiteral("CODICEUNICO"));
  codice->setReadOnly(!nuova);  // the code is editable only while the batch is new
  auto* creazione = CampoData(&dlg);
  creazione->setObjectName(QStringLiteral("DATACREAZ"));
  creazione->setDate(d.TRiba.Value("DATACREAZ").toDate());
  auto* pres = CampoData(&dlg);
  pres->setObjectName(QStringLiteral("DATAPRES"));
  // A batch without a presentation date proposes today's, which is stored if the user confirms.
  pres->setDate(d.TRiba.Value("DATAPRES").isNull() ? s_.oggi : d.TRiba.Value("DATAPRES").toDate());
  // The blank first entry lets an account be left unset.
  const QStringList conti = QStringList{QString()} + d.ContiPropri();
  auto conto = [&](const char* campo) {
    auto* c = new QComboBox(&dlg);
    c->setObjectName(QString::fromLatin1(campo));
    c->addItems(conti);
    c->setCurrentText(d.TRiba.Value(campo).toString());
    return c;
  };
  QComboBox* presentazione = conto("CCINTERESSATO");
  QComboBox* incasso = conto("CCINCASSO");
  f->addRow(QStringLiteral("Codice (univoco)"), codice);
  f->addRow(QStringLiteral("Data creazione"), creazione);
  f->addRow(QStringLiteral("Data presentazione"), pres);
  f->addRow(QStringLiteral("C/C presentaz."), presentazione);
  f->addRow(QStringLiteral("C/C incasso"), incasso);
  auto* bottoni = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  f->addRow(bottoni);
  connect(bottoni, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  // The fields reach the record only on Ok. Capturing the locals by reference is sound because
  // exec() keeps this function running as long as the form is open.
  connect(bottoni, &QDialogButtonBox::accepted, &dlg, [&] {
    d.TRiba.SetValue("CODICEUNICO", codice->text().trimmed());
    d.TRiba.SetValue("DATACREAZ", creazione->date());
    d.TRiba.SetValue("DATAPRES", pres->date());
    d.TRiba.SetValue("CCINTERESSATO", presentazione->currentText());
    d.TRiba.SetValue("CCINCASSO", incasso->currentText());
    // A refused post (the reason shown) keeps the form open.
    if (d.Salva()) dlg.accept();
  });
  if (dlg.exec() != QDialog::Accepted) {
    // Needed to leave the insert or edit state: ComandoRiba ignores its commands as long as the
    // dataset is in one of them.
    d.TRiba.Cancel();
    return false;
  }
  return true;
}

void TFrameScadenze_RK::Flusso(bool accorpato, const QString& file) {
  const QString codice = s_.riba.Corrente();
  QString nome = file;
  if (nome.isEmpty()) {
    nome = ScegliFileDestinazione(NomeFileFlusso(codice),
                                  QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                                  QStringLiteral(".txt"), QStringLiteral("File di testo"), true, true,
                                  QString(), this);
    if (nome.isEmpty()) return;  // cancelled: nothing written, nothing said
  }
  const EsitoFlusso e = CreaFlussoRiba(dm_.Connessione, codice, nome, accorpato);
  // Whether the file was written decides between error and success. Warnings do not undo a
  // success: they are added one per line and change the message from information to warning.
  if (!e.scritto) {
    Mostra(e.errore, TMErrore);
    return;
  }
  Mostra(e.avvisi.isEmpty() ? QStringLiteral("Flusso creato regolarmente.")
                            : QStringLiteral("Flusso creato regolarmente.\r") + e.avvisi.join(QLatin1Char('\r')),
         e.avvisi.isEmpty() ? TMInformazione : TMAvviso);
}

// The tags are those given in CostruisciMenu, plus 1 from a double click. No entry uses 4, and an
// unknown tag does nothing.
void TFrameScadenze_RK::ComandoRiba(int tag) {
  DistinteRiba& d = s_.riba;
  // Moving to, deleting or printing a batch in the middle of an edit would disturb the record in
  // hand, so commands are ignored until it is posted or cancelled.
  if (d.TRiba.State() == StatoDataSet::Modifica || d.TRiba.State() == StatoDataSet::Inserimento) return;
  // True when a batch with a positive id is current. Creating a batch does not need one, and
  // deletion leaves the check to Cancella.
  const bool conId = !d.TRiba.IsEmpty() && d.TRiba.Value("PROGRESSIVO").toLongLong() > 0;
  switch (tag) {
    case 0:
      ModificaDistinta(true);
      break;
    case 1:
      if (conId) ModificaDistinta(false);
      break;
    case 2:
      // The callback brings the loaded deadlines into line without a new query: rows whose
      // PAGCONRIBA holds the deleted batch's code go back to "R".
      if (d.Cancella([this](const QString& codice) {
            s_.TScad.EseguiComandoLocale(QStringLiteral("update DATASET set PAGCONRIBA=:P0 where PAGCONRIBA=:P1"),
                                         {QStringLiteral("R"), codice}, false);
          }))
        RigheCambiate();
      break;
    case 3:
      if (conId) {
        // A failure while filling the buffers ends the print without a message.
        if (!d.PreparaStampa(d.Corrente())) return;
        d.TStampaT.First();
        TWPreStampe_RK w(dm_, &d.TStampaT, &d.TStampaD, QStringLiteral("rtm"), QStringLiteral("DIST_RIBA.rtm"),
                         QStringLiteral("Stampa distinta RiBa"), this);
        w.exec();
      }
      break;
    case 5:
    case 6:
      if (conId) Flusso(tag == 6);
      break;
    case 7:
      if (conId) {
        s_.IncassaDistintaCorrente();
        RigheCambiate();
      }
      break;
    case 8:
      if (conId) {
        QString errore;
        if (!s_.VisualizzaDistinta(d.Corrente(), &errore)) Mostra(errore, TMErrore);
        // Runs after a failure too, so position and totals agree with whatever rows are loaded.
        RigheCambiate();
      }
      break;
    default:
      break;
  }
}

// Registers three ways to open the same frame. Each factory creates it under the host's widget and
// calls InitFrame before handing it over. The lambdas hold dm by reference, so it must outlive the
// registrations.
void RegistraFinestreScadenze(TDM_RK& dm) {
  RegistroFrame::di(dm).registra(42, [&dm](TWRicarichi_RK& host, int, const QVariant&) -> QWidget* {
    auto* f = new TFrameScadenze_RK(dm, &host);
    // The general list starts with the date filter requested, while the document and subject pages
    // pass false.
    f->InitFrame(QString(), nullptr, true, QString(), 0, nullptr);
    return f;
  });
  RegistroFrame::di(dm).registraPagina(
      QStringLiteral("FrameScadenzeDoc"), [&dm](QWidget& pagina, const QVariant& parametri) -> QWidget* {
        const QVariantList p = parametri.toList();
        // The parameters are the document's head and its module, in that order. A missing or
        // unsuitable first entry gives a null head, which InitFrame treats as no document.
        auto* testa = qobject_cast<DataSet*>(p.value(0).value<QObject*>());
        auto* f = new TFrameScadenze_RK(dm, &pagina);
        f->InitFrame(QString(), testa, false, QString(), 0, p.value(1).value<QObject*>());
        return f;
      });
  // The subject card's deadlines page: [kind, name, subject].
  RegistroPagineArticolo::di(dm).registra(
      PaginaScadenzeSoggetto, [&dm](QWidget* pagina, const QString& nome, const QVariantList& p) -> QWidget* {
        auto* f = new TFrameScadenze_RK(dm, pagina);
        // Set before InitFrame, which replaces it with "FrameScadenzeCli" when the subject's id is
        // positive.
        f->setObjectName(nome);
        f->InitFrame(p.value(0).toString(), nullptr, false, p.value(1).toString(), p.value(2).toLongLong(), nullptr);
        return f;
      });
}

}  // namespace orv
