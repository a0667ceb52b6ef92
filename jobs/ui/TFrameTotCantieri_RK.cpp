/*
 * Fills two in-memory tables from a job's documents and shows them on three pages: grouped rows
 * with sums, a pivot of those rows, and quoted against actual amounts. A "Calcola" button gathers
 * the filter boxes into a FiltroTotali and hands it to TotaliCommessa, which loads t_ (detail and
 * pivot) or t2_ (comparison). The views read those tables through models, the comparison also
 * through a row filter, so print, export and drag work on the last calculation. InitFrameTotali
 * must run after construction, as it sets the job and fills the periods and document types.
 */
#include "jobs/ui/TFrameTotCantieri_RK.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageSize>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/TWRicarichi_RK.h"
#include "finance/ui/ModelloTitoli.h"
#include "jobs/QueryDati.h"
#include "jobs/ui/TFrameAlberoCantieri_RK.h"
#include "jobs/ui/TWCantiere_RK.h"
#include "masterdata/services/XMLRecord.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/TabellaPivot.h"
#include "platform/griglia/GrigliaOrv.h"
#include "platform/griglia/Riepilogo.h"

namespace orv {

namespace {

// Captions by field name for the detail grid; TitoliPivot also takes the captions of its three
// sums from here, so both pages name them alike. Built once, on the first call.
const QHash<QString, QString>& TitoliDettaglio() {
  static const QHash<QString, QString> t = {
      {"TIPODOC", "Tipo doc."},     {"DATA", "Data"},           {"NRDOC", "Nr. doc."},
      {"NRIGA", "Riga"},            {"CODICEARTICOLO", "Cod. articolo"},
      {"DESCRIZIONE", "Descrizione"}, {"QTA", "Q.tà"},          {"PREZZOUNIT", "Prezzo unit."},
      {"TOTPREZZORIGA", "Tot. vendita"}, {"COSTOUNIT", "Costo unit."},
      {"TOTCOSTORIGA", "Tot. costi"}, {"COMMESSA2", "Commessa"}, {"DOCUMENTO", "Documento"},
      {"CODICE", "Rif.to"},         {"ICONA", "Etic./Stato doc."}, {"GIORNO", "Giorno"},
      {"DESCR3_SU_ARTICOLI", "Descrizione anagrafica"}, {"STATOCOMMESSA", "Stato comm."},
      {"RS_AGENTE", "Agente"},      {"LIS_COMMESSA", "Lis."},   {"ARTICOLO", "Art. (cod. progr.)"}};
  return t;
}

// The pivot's fields in the order they are offered, with the captions the choices and the
// headers show.
const QList<QPair<QString, QString>>& CampiPivot() {
  // The field name is stored as the combo entries' data and goes straight into TabellaPivot, so
  // each one has to match a field of the detail table.
  static const QList<QPair<QString, QString>> c = {
      {"ANNO", "Anno"},
      {"TRIMESTRE", "Trimestre"},
      {"MESE", "Mese"},
      {"GIORNO", "Giorno"},
      {"COMMESSA_LIV0", "Commessa"},
      {"COMMESSA_LIV1", "Sottocommessa liv. 1"},
      {"COMMESSA_LIV2", "Sottocommessa liv. 2"},
      {"COMMESSA_LIV3", "Sottocommessa liv. 3"},
      {"COMMESSA_LIV4", "Sottocommessa liv. 4"},
      {"GRUPPOMERC", "Gruppo merc."},
      {"GRUPPOMERC1", "Gruppo merc. 1"},
      {"GRUPPOMERC2", "Gruppo merc. 2"},
      {"CODICE", "Rif.to"},
      {"DESCRIZIONE", "Descrizione"},
      {"ARTICOLO", "Art. (cod. progr.)"},
      {"CODICEARTICOLO", "Cod. articolo"},
      {"CODICEPARTE1", "Fam. art."},
      {"CODICEPARTE2", "Cat. art."},
      {"CODICEPARTE3", "Cod. art."},
      {"DESCR3_SU_ARTICOLI", "Descrizione anagrafica"},
      {"STATOCOMMESSA", "Stato comm."},
      {"RS_AGENTE", "Agente"},
      {"LIS_COMMESSA", "Lis."}};
  return c;
}

// The headers' captions: the fields above and the three sums.
QHash<QString, QString> TitoliPivot() {
  QHash<QString, QString> t;
  for (const auto& [campo, titolo] : CampiPivot()) t.insert(campo, titolo);
  // The sums are not offered as row or column fields, so CampiPivot lacks them and their captions
  // are added here.
  for (const char* dato : {"QTA", "TOTPREZZORIGA", "TOTCOSTORIGA"})
    t.insert(QLatin1String(dato), TitoliDettaglio().value(QLatin1String(dato)));
  return t;
}

// The detail fields shown at the start; the constructor hides the other fields of t_. It is used
// as a set, so the order here does not move any column.
const QStringList& ColonneDettaglio() {
  static const QStringList c = {"COMMESSA2", "DOCUMENTO", "DATA", "NRIGA", "CODICEARTICOLO",
                                "DESCRIZIONE", "QTA", "PREZZOUNIT", "TOTPREZZORIGA", "COSTOUNIT",
                                "TOTCOSTORIGA", "ICONA", "CODICE", "GIORNO"};
  return c;
}

// The suffixes of the comparison's field names: quoted, installed, delivered, invoiced. The
// caption lists in ModelloConfronto::Titoli are matched to them by position, so a change of order
// here needs the same change there.
QStringList GruppiTotali() { return {"OFF", "VER", "DDT", "FAT"}; }

// The comparison's view: its captions, the colours of its deviations.
class ModelloConfronto : public ModelloTitoli {
 public:
  ModelloConfronto(DataSet* d, QObject* parent)
      : ModelloTitoli(d, Titoli(), parent) {}
  // Static because the base constructor needs the captions before this object exists. The frame
  // also uses the keys as the list of columns to show: a field of t2_ without a caption here stays
  // hidden.
  static QHash<QString, QString> Titoli() {
    QHash<QString, QString> t = {{"CODICEARTICOLO", "Cod. articolo"},
                                 {"DESCRARTICOLO", "Descrizione"},
                                 {"GRUPPOMERC", "Gruppo"},
                                 {"UM", "U.M."},
                                 {"COMMESSA2", "Commessa"},
                                 {"EXTRA", "Extra"},
                                 {"_QTASEL", "Sel. q.tà"}};
    const QStringList q = {"Q.tà preventivata", "Q.tà installata", "Q.tà consegnata", "Q.tà fatturata"};
    const QStringList v = {"Valore preventivato", "Valore installato", "Valore consegnato", "Valore fatturato"};
    const QStringList c = {"Costo del preventivo", "Costo installazioni", "Costo del consegnato", "Costo del fatturato"};
    // Joins prefix, suffix and caption by position: i = 1 gives TOTALEQTA_VER "Q.tà installata",
    // TOTALEVALORE_VER "Valore installato" and TOTCOSTO_VER "Costo installazioni".
    for (int i = 0; i < 4; ++i) {
      t.insert("TOTALEQTA_" + GruppiTotali()[i], q[i]);
      t.insert("TOTALEVALORE_" + GruppiTotali()[i], v[i]);
      t.insert("TOTCOSTO_" + GruppiTotali()[i], c[i]);
    }
    return t;
  }
  // Changes the text of EXTRA and the colours of EXTRA and of the actual amounts; other roles and
  // columns keep what ModelloTitoli answers. The row index can be used directly on the dataset,
  // because the proxy has already mapped it to a source row.
  QVariant data(const QModelIndex& i, int ruolo) const override {
    const QVariant base = ModelloTitoli::data(i, ruolo);
    // Anything but "S", an empty value included, reads as "No".
    if (ruolo == Qt::DisplayRole && dataset() &&
        dataset()->Field(i.column()).Nome == QLatin1String("EXTRA"))
      return base.toString() == QLatin1String("S") ? QStringLiteral("Sì") : QStringLiteral("No");
    if ((ruolo != Qt::BackgroundRole && ruolo != Qt::ForegroundRole) || !dataset()) return base;
    const QString nome = dataset()->Field(i.column()).Nome;
    const auto v = [&](const QString& n) {
      return dataset()->ValoreRiga(i.row(), dataset()->FindField(n)).toDouble();
    };
    const bool sfondo = ruolo == Qt::BackgroundRole;
    if (nome == QLatin1String("EXTRA")) {
      if (dataset()->ValoreRiga(i.row(), i.column()).toString() == QLatin1String("S"))
        return sfondo ? QColor(Qt::red) : QColor(Qt::yellow);
      return base;
    }
    // Each actual amount is compared with the OFF column of the same kind and row; the OFF columns
    // are skipped, being the yardstick. With 10 quoted, 12 turns red, 10 dark green, 7 keeps the
    // normal colours and -1 turns black. The zero test stands before the equality test, so 0
    // against 0 quoted is not painted green.
    for (const char* k : {"TOTALEQTA_", "TOTALEVALORE_", "TOTCOSTO_"}) {
      if (!nome.startsWith(QLatin1String(k)) || nome.endsWith(QLatin1String("OFF"))) continue;
      const double x = v(nome), quotato = v(QLatin1String(k) + QStringLiteral("OFF"));
      if (x < 0) return sfondo ? QColor(Qt::black) : QColor(Qt::yellow);
      if (x == 0) return base;
      if (x > quotato) return sfondo ? QColor(Qt::red) : QColor(Qt::yellow);
      if (x == quotato) return sfondo ? QColor(Qt::darkGreen) : QColor(Qt::yellow);
    }
    return base;
  }
  // Takes the edit flag off all columns and gives it back to "_QTASEL" alone, the quantity the
  // user picks for the drag.
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = ModelloTitoli::flags(i) & ~Qt::ItemIsEditable;
    if (dataset() && dataset()->Field(i.column()).Nome == QLatin1String("_QTASEL"))
      f |= Qt::ItemIsEditable;
    return f;
  }
};

// Hides the comparison rows that do not match the chosen radio button. The rows stay in t2_, so
// code that walks the dataset still meets them.
class FiltroRighe : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  int scelta = 0;
  // Invalidating makes the proxy test the rows again, which is why AdvGlowButton2Click also calls
  // it with an unchanged choice after a new calculation.
  void imposta(int s) {
    scelta = s;
    invalidateFilter();
  }

 protected:
  // The source model has to be a DataSetModel, as the cast is unchecked. The decision rests on the
  // four quantities, not on values or costs, and is left to PassaFiltroConfronto; without a
  // dataset the row passes.
  bool filterAcceptsRow(int riga, const QModelIndex&) const override {
    auto* m = static_cast<DataSetModel*>(sourceModel());
    const DataSet* d = m->dataset();
    if (!d) return true;
    const auto q = [&](const char* g) {
      return d->ValoreRiga(riga, d->FindField(QStringLiteral("TOTALEQTA_") + QLatin1String(g))).toDouble();
    };
    return PassaFiltroConfronto(scelta, q("OFF"), q("VER"), q("DDT"), q("FAT"));
  }
};

QPushButton* Bottone(const QString& testo, const QString& nome, QWidget* padre) {
  auto* b = new QPushButton(testo, padre);
  b->setObjectName(nome);
  return b;
}

}  // namespace

// Builds the filter box and the three pages. The tables get their fields first, because the loops
// that hide columns and attach the sums walk those fields. The signals are connected last, so
// setting the first choices of the combos does not start AggiornaPivot.
TFrameTotCantieri_RK::TFrameTotCantieri_RK(TDM_RK& dm, QWidget* parent)
    : QWidget(parent),
      dm_(dm),
      regole_(dm.Connessione, dm.CampoTotalizzazioni),
      t_(std::make_unique<MemTable>()),
      t2_(std::make_unique<MemTable>()) {
  TotaliCommessa::StrutturaDettaglio(*t_);
  TotaliCommessa::StrutturaConfronto(*t2_);
  // A change in the comparison, such as a typed "Sel. q.tà", goes through TotaliCommessa's rule
  // before the record is posted.
  t2_->BeforePost = [this](DataSet& d) {
    regole_.T2BeforePost(d);
    return true;
  };
  auto* radice = new QVBoxLayout(this);
  auto* filtri = new QGroupBox(QStringLiteral("IMPOSTAZIONE FILTRI"), this);
  auto* lf = new QHBoxLayout(filtri);
  auto* caselle = new QVBoxLayout;
  escludi_ = new QCheckBox(QStringLiteral("escludi righe di commento e/o non valorizzate"), filtri);
  sottocommesse_ = new QCheckBox(QStringLiteral("considera anche mandatini delle sottocommesse"), filtri);
  nc_ = new QCheckBox(QStringLiteral("escludi righe NON calcolate"), filtri);
  ns_ = new QCheckBox(QStringLiteral("escludi righe NON stampate"), filtri);
  nsnc_ = new QCheckBox(QStringLiteral("visualizza in ogni caso le righe calcolate"), filtri);
  // All five start ticked; InitFrameTotali then sets the sub-job box again according to its
  // parameters.
  for (QCheckBox* c : {escludi_, sottocommesse_, nc_, ns_, nsnc_}) {
    c->setChecked(true);
    caselle->addWidget(c);
  }
  lf->addLayout(caselle);
  auto* periodo = new QVBoxLayout;
  periodo->addWidget(new QLabel(QStringLiteral("Considera interventi nel periodo"), filtri));
  periodo_ = new QComboBox(filtri);
  anno_ = new QComboBox(filtri);
  for (QComboBox* c : {periodo_, anno_}) {
    // The user may type a period or a year that is not in the list, so Filtro reads the current
    // text and not the index.
    c->setEditable(true);
    periodo->addWidget(c);
  }
  finoAl_ = new QCheckBox(QStringLiteral("Fino al"), filtri);
  periodo->addWidget(finoAl_);
  lf->addLayout(periodo);
  auto* tipi = new QVBoxLayout;
  tipi->addWidget(new QLabel(QStringLiteral("Tipo doc.:"), filtri));
  tipi_ = new QListWidget(filtri);
  tipi->addWidget(tipi_);
  lf->addLayout(tipi, 1);
  radice->addWidget(filtri);

  pagine_ = new QTabWidget(this);
  // Detail.
  auto* pd = new QWidget(pagine_);
  auto* ld = new QVBoxLayout(pd);
  auto* bd = new QHBoxLayout;
  QPushButton* espandi = Bottone(QStringLiteral("Espandi tutto"), "Espandi", pd);
  QPushButton* comprimi = Bottone(QStringLiteral("Comprimi tutto"), "Comprimi", pd);
  QPushButton* excel = Bottone(QStringLiteral("Esporta su Excel"), "Excel0", pd);
  QPushButton* excel2 = Bottone(QStringLiteral("Esporta su Excel (2)"), "Excel2", pd);
  QPushButton* stampa = Bottone(QStringLiteral("Stampa griglia"), "Stampa0", pd);
  QPushButton* calcola = Bottone(QStringLiteral("Calcola"), "BQuery0", pd);
  for (QPushButton* b : {espandi, comprimi, excel, excel2}) bd->addWidget(b);
  bd->addStretch(1);
  bd->addWidget(stampa);
  bd->addWidget(calcola);
  ld->addLayout(bd);
  dettaglio_ = new GrigliaOrv(pd);
  dettaglio_->setObjectName(QStringLiteral("GView"));
  dettaglio_->setModel(new ModelloTitoli(t_.get(), TitoliDettaglio(), this));
  for (int c = 0; c < t_->FieldCount(); ++c)
    dettaglio_->setColonnaVisibile(c, ColonneDettaglio().contains(t_->Field(c).Nome));
  for (const char* c : {"QTA", "TOTPREZZORIGA", "TOTCOSTORIGA"})
    dettaglio_->setRiepilogo(t_->FindField(QLatin1String(c)), Riepilogo::Somma);
  ld->addWidget(dettaglio_);
  pagine_->addTab(pd, QStringLiteral("Dettaglio"));
  // Pivot.
  auto* pp = new QWidget(pagine_);
  auto* lp = new QVBoxLayout(pp);
  auto* bp = new QHBoxLayout;
  righePivot_ = new QComboBox(pp);
  colonnePivot_ = new QComboBox(pp);
  for (const auto& [campo, titolo] : CampiPivot()) {
    righePivot_->addItem(titolo, campo);
    colonnePivot_->addItem(titolo, campo);
  }
  // The added first entry carries an empty field name, which AggiornaPivot takes as "no column
  // field". It is put in after the loop, so the two combos differ by one position and have to be
  // read by data, not by index.
  colonnePivot_->insertItem(0, QString(), QString());
  righePivot_->setCurrentIndex(righePivot_->findData(QStringLiteral("COMMESSA_LIV0")));
  colonnePivot_->setCurrentIndex(0);
  bp->addWidget(new QLabel(QStringLiteral("Righe:"), pp));
  bp->addWidget(righePivot_);
  bp->addWidget(new QLabel(QStringLiteral("Colonne:"), pp));
  bp->addWidget(colonnePivot_);
  bp->addStretch(1);
  QPushButton* excelP = Bottone(QStringLiteral("Esporta su Excel"), "Excel1", pp);
  QPushButton* stampaP = Bottone(QStringLiteral("Stampa griglia"), "Stampa1", pp);
  QPushButton* calcolaP = Bottone(QStringLiteral("Calcola"), "BQuery1", pp);
  for (QPushButton* b : {excelP, stampaP, calcolaP}) bp->addWidget(b);
  lp->addLayout(bp);
  pivot_ = new ModelloTabellaPivot(this);
  pivot_->ImpostaTotali(false, false, true, false);
  pivot_->ImpostaTitoli(TitoliPivot());
  pivot_->Imposta(QList<TabellaPivot>{});  // nothing until "Calcola"
  pivotVista_ = new QTableView(pp);
  pivotVista_->setModel(pivot_);
  lp->addWidget(pivotVista_);
  pagine_->addTab(pp, QStringLiteral("Pivot"));
  // Quoted versus actual.
  auto* pc = new QWidget(pagine_);
  auto* lc = new QVBoxLayout(pc);
  auto* bc = new QHBoxLayout;
  scelte_ = new QButtonGroup(pc);
  const QStringList filtriConfronto = FiltriConfronto();
  // Two rows of three, so that the lines keep the page's height.
  auto* colonnaScelte = new QGridLayout;
  // The button's id is its position in FiltriConfronto and is the number handed on to
  // PassaFiltroConfronto. Id 4 lands in row 1, column 1. The first one starts checked, in step
  // with FiltroRighe's initial choice of 0.
  for (int i = 0; i < filtriConfronto.size(); ++i) {
    auto* r = new QRadioButton(filtriConfronto[i], pc);
    r->setChecked(i == 0);
    scelte_->addButton(r, i);
    colonnaScelte->addWidget(r, i / 3, i % 3);
  }
  bc->addLayout(colonnaScelte);
  bc->addStretch(1);
  QPushButton* stampaC = Bottone(QStringLiteral("Stampa"), "AdvGlowButton10", pc);
  QPushButton* calcolaC = Bottone(QStringLiteral("Calcola"), "AdvGlowButton2", pc);
  bc->addWidget(stampaC);
  bc->addWidget(calcolaC);
  lc->addLayout(bc);
  confronto_ = new QTableView(pc);
  confronto_->setObjectName(QStringLiteral("GViewTotalizzazioni"));
  filtroConfronto_ = new FiltroRighe(this);
  // The proxy filters rows and leaves the columns as they are, so a column number means the same
  // field in the view and in t2_; row numbers have to be mapped.
  filtroConfronto_->setSourceModel(new ModelloConfronto(t2_.get(), this));
  confronto_->setModel(filtroConfronto_);
  for (int c = 0; c < t2_->FieldCount(); ++c)
    confronto_->setColumnHidden(c, !ModelloConfronto::Titoli().contains(t2_->Field(c).Nome));
  // An item view gets its mouse events on the viewport, so the filter that starts the drag has to
  // sit there and not on the table.
  confronto_->viewport()->installEventFilter(this);
  lc->addWidget(confronto_);
  pagine_->addTab(pc, QStringLiteral("Preventivo/Consuntivo"));
  radice->addWidget(pagine_, 1);

  // The detail and the pivot share one calculation: either button reloads t_ and refreshes both
  // pages.
  connect(calcola, &QPushButton::clicked, this, &TFrameTotCantieri_RK::BQuery0Click);
  connect(calcolaP, &QPushButton::clicked, this, &TFrameTotCantieri_RK::BQuery0Click);
  connect(calcolaC, &QPushButton::clicked, this, &TFrameTotCantieri_RK::AdvGlowButton2Click);
  connect(espandi, &QPushButton::clicked, dettaglio_, &GrigliaOrv::espandiTutto);
  connect(comprimi, &QPushButton::clicked, dettaglio_, &GrigliaOrv::comprimiTutto);
  connect(excel, &QPushButton::clicked, this, [this] { EsportaSuExcel(0); });
  connect(excelP, &QPushButton::clicked, this, [this] { EsportaSuExcel(1); });
  connect(excel2, &QPushButton::clicked, this, &TFrameTotCantieri_RK::EsportaSuExcel2);
  connect(stampa, &QPushButton::clicked, this, [this] { StampaGriglia(0); });
  connect(stampaP, &QPushButton::clicked, this, [this] { StampaGriglia(1); });
  connect(stampaC, &QPushButton::clicked, this, [this] { StampaGriglia(2); });
  connect(scelte_, &QButtonGroup::idClicked, this, &TFrameTotCantieri_RK::ImpostaFiltroConfronto);
  connect(righePivot_, &QComboBox::currentTextChanged, this, &TFrameTotCantieri_RK::AggiornaPivot);
  connect(colonnePivot_, &QComboBox::currentTextChanged, this, &TFrameTotCantieri_RK::AggiornaPivot);
  connect(tipi_, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) {
    const int riga = tipi_->row(i);
    if (riga > 1) return;
    for (int k = 2; k < tipi_->count(); ++k)
      if (tipi_->item(k)->flags() & Qt::ItemIsUserCheckable)
        tipi_->item(k)->setCheckState(riga == 0 ? Qt::Checked : Qt::Unchecked);
  });
}

// Defined here because the header only declares MemTable, and the unique_ptr members need the
// complete type to destroy it.
TFrameTotCantieri_RK::~TFrameTotCantieri_RK() = default;

void TFrameTotCantieri_RK::Errore(const QString& testo) {
  dm_.interazione().Messaggio(testo, TMErrore, QStringLiteral("Ok"));
}

// Parameters missing from the list read as empty, hence as "no job" or "not S". The type list is
// cleared and rebuilt, so a second call does not double it. A failed query is reported and leaves
// the frame open with the lines read up to then.
void TFrameTotCantieri_RK::InitFrameTotali(const QVariant& parametri) {
  const QVariantList p = parametri.toList();
  TFrameAlberoCantieri_RK::CaricaPeriodi(periodo_, anno_);
  _commessa = p.value(0).toString();
  _calcolo_della_produzione = p.value(1).toString() == QLatin1String("S");
  _usa_sottocommesse = p.value(2).toString() == QLatin1String("S");
  // When the sub-jobs are not offered the box is both hidden and cleared, so a tick that cannot be
  // seen does not remain.
  sottocommesse_->setVisible(_usa_sottocommesse);
  sottocommesse_->setChecked(_usa_sottocommesse);
  pagine_->setTabVisible(2, !_calcolo_della_produzione);
  tipi_->clear();
  for (const char* t : {"SELEZIONA TUTTO", "DESELEZIONA TUTTO"}) tipi_->addItem(QLatin1String(t));
  try {
    QueryDati q(dm_.Connessione,
                "select CODICE, DESCRIZIONE, FLAG_SYS from TIPODOCEM where ((CANCELLATO<>'S') or "
                "(CANCELLATO is null)) order by FLAG_SYS, DESCRIZIONE");
    // A value no document type is expected to carry, so the first row opens a group even when its
    // FLAG_SYS is empty. The headings rely on the query's order by FLAG_SYS: BUO, BUO, VEN gives a
    // heading before the first and the third row.
    QString flag = QStringLiteral("\x01");
    while (q.next()) {
      const QString f = q.value(2).toString().trimmed();
      if (f != flag) {
        static const QHash<QString, QString> titoli = {
            {"BUO", "RAPPORTINI/VERBALI DI INTERVENTO"}, {"ACQ", "ACQUISTO"},
            {"VEN", "VENDITA"}, {"LTR", "ALTRI DOCUMENTI"}};
        // A flag outside the four known ones gets a heading with empty text. Without item flags
        // the heading can be neither selected nor ticked.
        auto* h = new QListWidgetItem(titoli.value(f), tipi_);
        h->setFlags(Qt::NoItemFlags);
        flag = f;
      }
      auto* i = new QListWidgetItem(q.value(1).toString().trimmed(), tipi_);
      // The code travels with the line; Filtro collects it from here, while the user sees the
      // description.
      i->setData(Qt::UserRole, q.value(0).toString().trimmed());
      i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      i->setCheckState(Qt::Unchecked);
    }
  } catch (const std::exception& e) {
    Errore(QString::fromUtf8(e.what()));
  }
}

// Reads the controls as they stand at the call. Changing a filter therefore has no effect on the
// pages until the next "Calcola".
FiltroTotali TFrameTotCantieri_RK::Filtro() const {
  FiltroTotali f;
  f.commessa = _commessa;
  f.sottocommesse = _usa_sottocommesse && sottocommesse_->isChecked();
  f.periodo = periodo_->currentText();
  f.anno = anno_->currentText();
  f.finoAl = finoAl_->isChecked();
  // The two command lines and the headings carry no code and are left out by the validity test.
  // With nothing ticked the list of types stays empty.
  for (int k = 0; k < tipi_->count(); ++k)
    if (tipi_->item(k)->checkState() == Qt::Checked && tipi_->item(k)->data(Qt::UserRole).isValid())
      f.tipi << tipi_->item(k)->data(Qt::UserRole).toString();
  f.escludiCommenti = escludi_->isChecked();
  f.escludiNonCalcolate = nc_->isChecked();
  f.escludiNonStampate = ns_->isChecked();
  f.calcolateComunque = nsnc_->isChecked();
  return f;
}

// Reloads the detail, then groups it by job and, inside that, by document, opens the groups and
// rebuilds the pivot from the same rows. After an error the message is shown and these steps still
// run on what t_ holds.
void TFrameTotCantieri_RK::BQuery0Click() {
  try {
    regole_.Dettaglio(Filtro(), *t_, dm_.interazione());
  } catch (const std::exception& e) {
    Errore(QString::fromUtf8(e.what()));
  }
  dettaglio_->setRaggruppamento({t_->FindField(QStringLiteral("COMMESSA2")),
                                 t_->FindField(QStringLiteral("DOCUMENTO"))});
  dettaglio_->espandiTutto();
  AggiornaPivot();
}

// Computes one pivot for each sum, all with the same row and column field, from the rows already
// in t_. No query is run, so changing a combo can call it directly.
void TFrameTotCantieri_RK::AggiornaPivot() {
  QList<TabellaPivot> pivot;
  for (const char* dato : {"QTA", "TOTPREZZORIGA", "TOTCOSTORIGA"}) {
    TabellaPivot p;
    p.campiRighe = {righePivot_->currentData().toString()};
    if (const QString colonna = colonnePivot_->currentData().toString(); !colonna.isEmpty())
      p.campiColonne = {colonna};
    p.campoDati = QLatin1String(dato);
    // All or nothing: if one of the three cannot be computed, those already done are dropped and
    // the page is emptied, so that it does not show part of the sums.
    if (!p.Calcola(*t_)) {
      pivot.clear();
      break;
    }
    pivot << p;
  }
  pivot_->Imposta(pivot);
}

void TFrameTotCantieri_RK::AdvGlowButton2Click() {
  try {
    regole_.Confronto(Filtro(), *t2_, dm_.interazione());
  } catch (const std::exception& e) {
    Errore(QString::fromUtf8(e.what()));
  }
  // The new rows are tested against the radio button already chosen, so the user's filter outlives
  // a recalculation.
  static_cast<FiltroRighe*>(filtroConfronto_)->imposta(scelte_->checkedId());
}

// Serves both a click and a call from code. Checking the button here does not emit idClicked, so
// the method is not entered again.
void TFrameTotCantieri_RK::ImpostaFiltroConfronto(int scelta) {
  if (QAbstractButton* b = scelte_->button(scelta)) b->setChecked(true);
  static_cast<FiltroRighe*>(filtroConfronto_)->imposta(scelta);
}

// Without a job the title is the general one and the base is dropped. The carriage return between
// base and job title becomes a line break in StampaGriglia.
QString TFrameTotCantieri_RK::Titolo(const QString& base, const QString& coda) {
  if (_commessa.isEmpty()) return QStringLiteral("Report generale commesse") + coda;
  return base + u'\r' + u'"' + regole_.GetTitoloStampe(_commessa) + u'"' + coda;
}

// Writes the page's model as an HTML table, renders it to a temporary PDF and shows that file.
// Pages are 0 detail, 1 pivot, 2 comparison. The comparison is read through its proxy, so the rows
// hidden by the radio buttons are not printed.
void TFrameTotCantieri_RK::StampaGriglia(int pagina) {
  // The cast gives the branches a common type: the pivot model and the proxy are different
  // classes, and the conditional operator does not convert one to the other.
  const QAbstractItemModel* m = pagina == 0   ? dettaglio_->model()
                                : pagina == 1 ? static_cast<QAbstractItemModel*>(pivot_)
                                              : filtroConfronto_;
  QString titolo = pagina == 2 ? QStringLiteral("Scostamenti da preventivo ") + u'\r' + u'"' +
                                     regole_.GetTitoloStampe(_commessa) + u'"'
                               : Titolo(QStringLiteral("Report commessa:"),
                                        pagina == 1 ? QStringLiteral(" (visualizzazione Pivot)") : QString());
  static const char* const modelli[] = {"ReportCommesse", "ReportCommessePivot",
                                        "ReportCommesseScostamenti"};
  // The title is escaped before the carriage return is replaced; the other way round the line
  // break tag would itself be escaped and printed as text.
  QString html = QStringLiteral("<h3>") + titolo.toHtmlEscaped().replace(u'\r', QStringLiteral("<br>")) +
                 QStringLiteral("</h3><table border=1 cellspacing=0 cellpadding=2><tr>");
  // The columns kept for the header are remembered and used again for each row, so that cells and
  // headings stay aligned when hidden columns are skipped.
  QList<int> colonne;
  for (int c = 0; c < m->columnCount(); ++c) {
    if (pagina == 2 && confronto_->isColumnHidden(c)) continue;
    if (pagina == 0 && !dettaglio_->colonnaVisibile(c)) continue;
    colonne << c;
    html += QStringLiteral("<th>") + m->headerData(c, Qt::Horizontal).toString().toHtmlEscaped() +
            QStringLiteral("</th>");
  }
  html += QStringLiteral("</tr>");
  for (int r = 0; r < m->rowCount(); ++r) {
    html += QStringLiteral("<tr>");
    for (const int c : colonne)
      html += QStringLiteral("<td>") + m->index(r, c).data().toString().toHtmlEscaped() +
              QStringLiteral("</td>");
    html += QStringLiteral("</tr>");
  }
  html += QStringLiteral("</table>");
  const QString file = dm_.CalcolaNomeFileTemporaneo(QString::fromLatin1(modelli[pagina]),
                                                     QStringLiteral(".pdf"), QDir::tempPath());
  QPdfWriter pdf(file);
  pdf.setPageSize(QPageSize(QPageSize::A4));
  pdf.setPageOrientation(QPageLayout::Landscape);
  QTextDocument doc;
  doc.setHtml(html);
  doc.print(&pdf);
  dm_.interazione().MostraFile(file);
}

// Page 0 exports the detail and any other number the pivot, to a new file on the desktop. The
// folder is created first, as it may not exist.
void TFrameTotCantieri_RK::EsportaSuExcel(int pagina) {
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  QDir().mkpath(desktop);
  const QString file = dm_.CalcolaNomeFileTemporaneo(
      pagina == 0 ? QStringLiteral("Commessat") : QStringLiteral("CommessaPivot"),
      QStringLiteral(".xlsx"), desktop);
  QString errore;
  if (pagina == 0) dettaglio_->espandiTutto();
  const QAbstractItemModel& m = pagina == 0 ? *dettaglio_->model() : *pivot_;
  if (!EsportaExcel(m, file, this, &errore)) {
    Errore(errore);
    return;
  }
  // An export can return true without leaving a file on disk; in that case nothing is opened.
  if (QFile::exists(file)) dm_.interazione().MostraFile(file);
}

// The template export is an optional service: when nobody has registered one, the user gets an
// information message instead of an error. The exporter receives the table t_ itself, not the
// grid, so grouping and hidden columns play no part.
void TFrameTotCantieri_RK::EsportaSuExcel2() {
  IEsportaModelloExcel* e = dm_.registrato<IEsportaModelloExcel>();
  if (!e) {
    dm_.interazione().Messaggio(
        QStringLiteral("Esportazione con il modello \"Commesse2XLS.XLS\" non disponibile in questa "
                       "installazione."),
        TMInformazione, QStringLiteral("Ok"));
    return;
  }
  QString errore;
  if (!e->EsportaConModello(QStringLiteral("Commesse2XLS.XLS"), *t_, &errore)) Errore(errore);
}

// The row is a record number of t2_, not a line of the filtered view. It counts only when no
// quantity is selected: with two rows above zero in "_QTASEL" it is ignored. An empty result means
// there is nothing to drag.
QString TFrameTotCantieri_RK::XMLDaPreventivo(int riga) {
  if (t2_->IsEmpty()) return {};
  // Stores a quantity still being typed, so that it is counted below and passes through the
  // BeforePost rule.
  if (t2_->State() != StatoDataSet::Consultazione) t2_->Post();
  int scelte = 0;
  // Walks the dataset and not the view, so rows hidden by the radio filter count too if they have
  // a selected quantity.
  for (int r = 0; r < t2_->RecordCount(); ++r)
    scelte += t2_->ValoreRiga(r, t2_->FindField(QStringLiteral("_QTASEL"))).toDouble() > 0;
  if (scelte == 0) {
    // A single row needs a valid position and an article code above zero; a line without an
    // article gives no drag.
    if (riga < 0 || riga >= t2_->RecordCount() ||
        t2_->ValoreRiga(riga, t2_->FindField(QStringLiteral("ARTICOLO"))).toLongLong() <= 0)
      return {};
    t2_->MoveTo(riga);
    return FromTabellaToXML(*t2_, QStringLiteral("ARTICOLI_DA_PREVENTIVO"), 1, dm_.interazione());
  }
  return FromTabellaToXML(*t2_, QStringLiteral("ARTICOLI_DA_PREVENTIVO"), 3, dm_.interazione());
}

bool TFrameTotCantieri_RK::eventFilter(QObject* o, QEvent* e) {
  if (o == confronto_->viewport()) {
    auto* m = static_cast<QMouseEvent*>(e);
    if (e->type() == QEvent::MouseButtonPress) premuto_ = m->position().toPoint();
    // The drag starts once the pointer has moved beyond the system's distance with the left button
    // down, so a slightly shaky click stays a click. The cell is looked up at the point of the
    // press, not where the pointer has got to.
    if (e->type() == QEvent::MouseMove && (m->buttons() & Qt::LeftButton) &&
        (m->position().toPoint() - premuto_).manhattanLength() > QApplication::startDragDistance()) {
      const QModelIndex i = confronto_->indexAt(premuto_);
      // "_QTASEL" is left out so that the mouse can be used there for editing the quantity.
      if (i.isValid() && t2_->Field(i.column()).Nome != QLatin1String("_QTASEL")) {
        const QString xml = XMLDaPreventivo(filtroConfronto_->mapToSource(i).row());
        if (!xml.isEmpty()) {
          auto* d = new QMimeData;
          d->setText(xml);
          auto* drag = new QDrag(confronto_);
          // QDrag takes ownership of the data. The exec call returns when the drag ends, and the
          // move event is then consumed, so the table does not also treat it as a selection.
          drag->setMimeData(d);
          drag->exec(Qt::CopyAction);
          return true;
        }
      }
    }
  }
  return QWidget::eventFilter(o, e);
}

// The same frame is offered in two places. The registered function for code 120 keeps a reference
// to dm, which must therefore outlive the registration, and passes the caller's parameters on
// unchanged.
void RegistraFinestreTotaliCommesse(TDM_RK& dm) {
  RegistroFrame::di(dm).registra(120, [&dm](TWRicarichi_RK& host, int, const QVariant& p) -> QWidget* {
    auto* f = new TFrameTotCantieri_RK(dm, &host);
    f->setObjectName(QStringLiteral("FrameProduzione"));
    f->InitFrameTotali(p);
    return f;
  });
  RegistraPaginaCommessa(dm, 8, [](TDM_RK& d, int, const RigaCommessa& c, QWidget* pagina) -> QWidget* {
    auto* f = new TFrameTotCantieri_RK(d, pagina);
    f->setObjectName(QStringLiteral("FrameTotali"));
    // On the job card the job is fixed by the card's row; "N" keeps the "Preventivo/Consuntivo"
    // page visible and "S" offers the sub-job box, ticked.
    f->InitFrameTotali(QVariantList{c.value("CODICECOMPLETO2").toString(), QStringLiteral("N"),
                                    QStringLiteral("S")});
    return f;
  });
}

}  // namespace orv
