/*
 * Shows stock movement lines in a grid, and as a pivot table and chart derived from them. The
 * dataset inside m_ is the shared state: BQueryClick copies the filter controls into m_, runs the
 * query and calls AggiornaPivot, which hands a new pivot to modelloPivot_ and then redraws the
 * chart from that model. InitFrame has to follow construction, because it gives m_ its parameters
 * and chooses between two modes. With a document the grid stands alone, is filled at once and a
 * double click works on the document's row; without one the pivot is prepared and the query waits
 * for "Cerca".
 */
#include "finance/ui/TFrameMovMag_RK.h"

#include <QActionGroup>
#include <QApplication>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPieSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>
#include <QValueAxis>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/Icone1616.h"
#include "core/ui/TWRicarichi_RK.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "finance/ui/ModelloTitoli.h"
#include "masterdata/services/ServiziStampa.h"
#include "masterdata/ui/RegistroPagineArticolo.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "platform/griglia/GrigliaOrv.h"

namespace orv {

namespace {

// Maps field names to captions for both the grid and the pivot. The stock caption contains today's
// date as it is when the function runs, so a frame left open past midnight keeps the older date in
// captions already handed to its models.
QHash<QString, QString> Titoli() {
  const QString giacenza = QStringLiteral("Giacenza al: ") + formatoData(QDate::currentDate());
  return {{"PROGR_RIGA", "ID riga"}, {"PROGR_DOC", "ID Doc."}, {"NR_RIGA", "Nr. riga"},
          {"PROGR_ARTICOLO", "Articolo (ID)"}, {"FAM_ARTICOLO", "Fam. art."}, {"CAT_ARTICOLO", "Cat. art."},
          {"COD_ARTICOLO", "Cod. articolo"}, {"COD_ALTERNATIVO", "Cod. altern. articolo"},
          {"GIACENZA_ODIERNA", giacenza}, {"GRUPPOMERC", "Gruppo merc. art."}, {"GRUPPOMERC_1", "Gruppo merc. 1"},
          {"GRUPPOMERC_2", "Gruppo merc. 2"}, {"GRUPPOMERC_3", "Gruppo merc. 3"}, {"DESCRIZIONE", "Descrizione"},
          {"QTA", QString::fromUtf8("Q.tà")}, {"PRZ_1", "Prezzo lordo"}, {"S1", "% sc. 1"}, {"S2", "% sc. 2"},
          {"S3", "% sc. 3"}, {"PRZ_UNIT", "Prz. unit."}, {"TOTRIGA_VENDITA", "Tot. riga (vend.)"},
          {"COSTO_UNIT", "Costo unit."}, {"TOTRIGA_COSTO", "Tot. riga (costo)"}, {"RIGA_CALCOLATA", "Flag (calcola)"},
          {"RIGA_STAMPATA", "Flag (stampa)"}, {"MOVMAG", "Mov. mag."}, {"AGENTE", "Agente"}, {"PERC_PROVV", "% provv."},
          {"IMPORTO_PROVV", "Importo provv."}, {"MAGAZZINO", "Magazzino"}, {"COMMESSA", "Commessa"},
          {"LOTTO", "Lotto"}, {"NSERIE", "Seriale"}, {"COMPETENZA", "Anno"}, {"TIPODOC", "Tipo doc. (sigla)"},
          {"FLAG_TIPODOC", "Flag (tipo doc.)"}, {"DESCR_TIPODOC", "Tipo documento"}, {"NR_DOC", "Nr. doc."},
          {"RIFERIMENTO", "Rif."}, {"DATA_CREAZ_RICEVIM", "Data creaz./ricev."}, {"DATA_EMISSIONE", "Data emiss."},
          {"COD_CLI", "Cod. cli"}, {"COD_DEST", "Cod. dest."}, {"RAGSOC_CLI", "Cliente"},
          {"RAGSOC_DEST", "Destinatario"}, {"ANNO", "Anno"}, {"MESE", "Mese"}, {"TRIMESTRE", "Trimestre"},
          {"CAUSALE_DOC", "Causale (cod.)"}, {"DESCR_CAUSALE", "Causale"}, {"ALLEGATI", "Note 1"}, {"NOTE", "Note 2"},
          {"ZONA", "Zona"}, {"CATMERC", "Cat. merc."}, {"ICONA", "Etic./Stato"},
          {"CODICECOMMESSA", "Cod. commessa (txt)"}, {"COMMESSA2", "Commessa (completo)"}};
}

// The grid's model: captions, the movement's and the state's icons.
class ModelloMovimenti : public ModelloTitoli {
 public:
  using ModelloTitoli::ModelloTitoli;
  // The two icon columns choose their picture from the raw dataset value, not from the displayed
  // text. A negative icon number means no picture, so an empty variant is returned. Other roles of
  // these columns, and the other columns altogether, go to the base model.
  QVariant data(const QModelIndex& i, int ruolo) const override {
    if (!i.isValid()) return {};
    const QString c = dataset()->Field(i.column()).Nome;
    if (ruolo == Qt::DecorationRole && (c == QLatin1String("MOVMAG") || c == QLatin1String("ICONA"))) {
      const QString v = dataset()->ValoreRiga(i.row(), i.column()).toString();
      const int n = c == QLatin1String("MOVMAG") ? IconaMovimento(v) : IconaStatoMovimento(v);
      return n >= 0 ? QVariant(Icona1616(n)) : QVariant();
    }
    return ModelloTitoli::data(i, ruolo);
  }
  // The editable flag is left out for every cell, so the grid is read-only whatever the dataset
  // would accept.
  Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled | Qt::ItemIsSelectable; }
};

// The status bar's progress, stopped by "Annulla caricamento".
class BarraStato : public Avanzamento {
 public:
  // Both references belong to the frame. The object lives on the stack of BQueryClick, so they
  // outlast it; annulla_ must stay a reference because the stop button changes it while the query
  // is running.
  BarraStato(QProgressBar& b, bool& annulla) : b_(b), annulla_(annulla) {}
  void ImpostaMassimo(int m) override { b_.setMaximum(m); }
  int Massimo() const override { return b_.maximum(); }
  void ImpostaPosizione(int p) override {
    b_.setValue(p);
    // The query runs on the interface thread, so without this the bar would not repaint and the
    // click on "Annulla caricamento" would not be delivered until the end. Events handled here let
    // the button set annulla_, which Annullato then reports.
    QApplication::processEvents();
  }
  int Posizione() const override { return b_.value(); }
  void ImpostaTesto(const QString& t) override { b_.setFormat(t); }
  bool Annullato() const override { return annulla_; }
  // Nothing to close: BQueryClick hides the whole status panel itself once the query returns.
  void Chiudi() override {}

 private:
  QProgressBar& b_;
  bool& annulla_;
};

}  // namespace

// Builds the whole interface and its connections but runs no query and fills no pivot list; that
// is left to InitFrame. Widgets created without a parent get one when they are added to a layout
// or a tab.
TFrameMovMag_RK::TFrameMovMag_RK(TDM_RK& dm, QWidget* parent) : QWidget(parent), dm_(dm), m_(dm) {
  setObjectName(QStringLiteral("FrameMovMag"));
  auto* l = new QVBoxLayout(this);
  auto* filtri = new QGroupBox;
  filtri->setObjectName(QStringLiteral("PFiltri"));
  auto* lf = new QHBoxLayout(filtri);
  caption_ = new QLabel(QStringLiteral("FILTRO MOVIMENTI"));
  caption_->setObjectName(QStringLiteral("CaptionFiltri"));
  lf->addWidget(caption_);
  etichettaPeriodo_ = new QLabel(QStringLiteral("Periodo:"));
  // A label has no double-click signal, so the switch between period and dates is made in
  // eventFilter.
  etichettaPeriodo_->installEventFilter(this);
  lf->addWidget(etichettaPeriodo_);
  periodo_ = new QComboBox;
  periodo_->setObjectName(QStringLiteral("CBPeriodo"));
  anno_ = new QComboBox;
  anno_->setObjectName(QStringLiteral("CBAnno"));
  // Being editable, the year can be typed freely or left empty; BQueryClick reads the text and not
  // the index.
  anno_->setEditable(true);
  periodo_->addItems(VociPeriodo());
  CaricaComboPeriodo(periodo_, anno_, QStringLiteral("2"));
  periodo_->setCurrentIndex(0);
  for (QComboBox* c : {periodo_, anno_}) {
    c->installEventFilter(this);
    lf->addWidget(c);
  }
  // The date pair starts hidden, and its visibility doubles as the mode flag: BQueryClick passes
  // dal_->isVisible() to the engine as conDate.
  dal_ = new QDateEdit(QDate(QDate::currentDate().year(), 1, 1));
  al_ = new QDateEdit(QDate(QDate::currentDate().year(), 12, 31));
  for (QDateEdit* d : {dal_, al_}) {
    d->setCalendarPopup(true);
    d->hide();
    lf->addWidget(d);
  }
  nonCodificati_ = new QCheckBox(QStringLiteral("Visualizza movimenti di articoli non codificati"));
  nonCodificati_->setObjectName(QStringLiteral("CBNonCodificati"));
  lf->addWidget(nonCodificati_);
  auto* cerca = new QPushButton(QStringLiteral("Cerca"));
  cerca->setObjectName(QStringLiteral("BQuery"));
  connect(cerca, &QPushButton::clicked, this, &TFrameMovMag_RK::BQueryClick);
  auto* excel = new QPushButton(QStringLiteral("Excel"));
  connect(excel, &QPushButton::clicked, this, [this] {
    // An empty result is not exported, and an empty file name ends the command silently before
    // anything is written.
    if (m_.TMemMov.IsEmpty()) return;
    const QString file =
        dm_.CalcolaNomeFileTemporaneo(QStringLiteral("MovMag"), QStringLiteral(".xlsx"), QStringLiteral("DESKTOP"));
    QString errore;
    if (file.isEmpty()) return;
    if (!EsportaExcel(*griglia_->model(), file, this, &errore)) dm_.interazione().Messaggio(errore, TMErrore, "Ok");
    else dm_.interazione().MostraFile(file);
  });
  auto* stampa = new QPushButton(QStringLiteral("Stampa"));
  connect(stampa, &QPushButton::clicked, this, [this] {
    dm_.StampaComponenti(*griglia_->model(), QStringLiteral("MovimentiMagazzino"), QStringLiteral("Movimenti di magazzino"), 1);
  });
  for (QPushButton* b : {cerca, excel, stampa}) lf->addWidget(b);
  lf->addStretch();
  l->addWidget(filtri);

  pagine_ = new QTabWidget;
  pagine_->setObjectName(QStringLiteral("Pagine"));
  griglia_ = new GrigliaOrv;
  griglia_->setObjectName(QStringLiteral("GView"));
  griglia_->setModel(new ModelloMovimenti(&m_.TMemMov, Titoli(), this));
  // Hidden at the start, though still present in the dataset. For the CODICECOMMESSA and COMMESSA
  // columns visibility has a further effect: BQueryClick reads it to set m_.colonneCommessa.
  for (const char* c : {"GRUPPOMERC_1", "GRUPPOMERC_2", "GRUPPOMERC_3", "CATEGORIADOC", "DOCDEST", "SEGUEF", "CATMERC",
                        "CODICECOMMESSA", "COMMESSA2", "COMMESSA_LIV0", "COMMESSA_LIV1", "COMMESSA_LIV2",
                        "COMMESSA_LIV3", "COMMESSA_LIV4", "INDI_DEST", "INDI2_DEST", "CAP_DEST", "QTAEVASA"})
    griglia_->setColonnaVisibile(m_.TMemMov.FindField(QLatin1String(c)), false);
  for (const char* c : {"QTA", "TOTRIGA_VENDITA"}) griglia_->setRiepilogo(m_.TMemMov.FindField(QLatin1String(c)), Riepilogo::Somma);
  connect(griglia_->vista(), &QAbstractItemView::doubleClicked, this, &TFrameMovMag_RK::DoppioClic);
  auto* menuGriglia = new QMenu(this);
  connect(menuGriglia->addAction(QStringLiteral("Apri documento")), &QAction::triggered, this,
          [this] { dm_.VisualizzaDocumento(m_.TMemMov.Value("PROGR_DOC").toLongLong()); });
  QAction* scheda = menuGriglia->addAction(QStringLiteral("Apri scheda articolo/oggetto"));
  scheda->setObjectName(QStringLiteral("ApriScheda"));
  // Menu commands read the dataset's current record, which the context menu handler below has
  // moved to the clicked row. Lines with item 0 have no card to open.
  connect(scheda, &QAction::triggered, this, [this] {
    const qint64 a = m_.TMemMov.Value("PROGR_ARTICOLO").toLongLong();
    if (a != 0) dm_.VisualizzaSchedaArticolo(a, 0, false);
  });
  connect(menuGriglia->addMenu(QStringLiteral("Aspetto griglia"))->addAction(QStringLiteral("Imposta come visualizzazione predefinita")),
          &QAction::triggered, this, [this] { dm_.SalvaRipristinaGriglia(griglia_, QStringLiteral("MOVIMENTIMAG"), 0, QString()); });
  griglia_->vista()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(griglia_->vista(), &QWidget::customContextMenuRequested, this, [this, menuGriglia, scheda](const QPoint& p) {
    // The view can be sorted or filtered, so its row number is not the dataset's. The index is
    // mapped to the source before MoveTo, and a click outside the rows opens no menu.
    const QModelIndex s = griglia_->indiceSorgente(griglia_->vista()->indexAt(p));
    if (!s.isValid() || !m_.TMemMov.MoveTo(s.row())) return;
    // When the frame already belongs to one item, the command to open that item's card is hidden.
    scheda->setVisible(m_.parametri.articolo == 0);
    menuGriglia->popup(griglia_->vista()->viewport()->mapToGlobal(p));
  });
  pagine_->addTab(griglia_, QStringLiteral("ELENCO MOVIMENTI"));

  auto* pivot = new QTabWidget;
  pivot->setObjectName(QStringLiteral("PaginePivot"));
  auto* tabella = new QWidget;
  auto* lt = new QHBoxLayout(tabella);
  auto* scelte = new QVBoxLayout;
  righe_ = new QListWidget;
  righe_->setObjectName(QStringLiteral("CampiRighe"));
  colonne_ = new QListWidget;
  colonne_->setObjectName(QStringLiteral("CampiColonne"));
  dati_ = new QComboBox;
  dati_->setObjectName(QStringLiteral("CampoDati"));
  scelte->addWidget(new QLabel(QStringLiteral("Righe")));
  scelte->addWidget(righe_);
  scelte->addWidget(new QLabel(QStringLiteral("Colonne")));
  scelte->addWidget(colonne_);
  scelte->addWidget(new QLabel(QStringLiteral("Dati")));
  scelte->addWidget(dati_);
  lt->addLayout(scelte);
  modelloPivot_ = new ModelloTabellaPivot(this);
  modelloPivot_->ImpostaTitoli(Titoli());
  vistaPivot_ = new QTableView;
  vistaPivot_->setObjectName(QStringLiteral("GPivot"));
  vistaPivot_->setModel(modelloPivot_);
  vistaPivot_->setContextMenuPolicy(Qt::CustomContextMenu);
  lt->addWidget(vistaPivot_, 1);
  pivot->addTab(tabella, QStringLiteral("TABELLA PIVOT"));
  grafico_ = new QChartView;
  grafico_->setObjectName(QStringLiteral("Grafico"));
  grafico_->setContextMenuPolicy(Qt::CustomContextMenu);
  pivot->addTab(grafico_, QStringLiteral("GRAFICO"));
  pagine_->addTab(pivot, QStringLiteral("MODALITA' PIVOT"));
  l->addWidget(pagine_, 1);

  menuPivot_ = new QMenu(this);
  QMenu* aspetto = menuPivot_->addMenu(QStringLiteral("Aspetto griglia"));
  const QStringList operazioni = {"Imposta come visualizzazione predefinita", "Reset visualizzazione predefinita",
                                  "Salva impostazione delle colonne", "Carica impostazione delle colonne"};
  // The entry's position is passed as the operation code, 0 to 3 from top to bottom. Reordering
  // the captions would therefore change what each one does.
  for (int op = 0; op < operazioni.size(); ++op)
    connect(aspetto->addAction(operazioni[op]), &QAction::triggered, this,
            [this, op] { dm_.SalvaRipristinaGriglia(vistaPivot_, QStringLiteral("STATMOVMAG"), op, QString()); });
  connect(menuPivot_->addAction(QStringLiteral("Stampa")), &QAction::triggered, this, [this] {
    dm_.StampaComponenti(*modelloPivot_, QStringLiteral("StatisticheMovimentiMagazzino"),
                         QStringLiteral("Statistiche movimenti magazzino"), 5);
  });
  QMenu* vistaTotali = menuPivot_->addMenu(QStringLiteral("Visualizzazione totali"));
  // The order of these entries is the order of the arguments of ImpostaTotali, since totali_ is
  // filled in this loop and read back by position.
  for (const char* t : {"di colonna", "di colonna globali", "di riga", "di riga globali"}) {
    QAction* a = vistaTotali->addAction(QString::fromLatin1(t));
    a->setCheckable(true);
    // Checked before the signal is connected: the handler reads totali_[0] to totali_[3], and the
    // list is still incomplete at this point.
    a->setChecked(true);
    connect(a, &QAction::toggled, this, [this] {
      modelloPivot_->ImpostaTotali(totali_[0]->isChecked(), totali_[1]->isChecked(), totali_[2]->isChecked(),
                                   totali_[3]->isChecked());
    });
    totali_ << a;
  }
  connect(vistaPivot_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { menuPivot_->popup(vistaPivot_->viewport()->mapToGlobal(p)); });

  menuGrafico_ = new QMenu(this);
  QMenu* tipi = menuGrafico_->addMenu(QStringLiteral("Aspetto"));
  auto* gruppo = new QActionGroup(this);
  const QStringList voci = {"Diagramma a colonna",       "Diagramma a barre", "Grafico ad area impilata",
                            "Grafico a barre impilato",  "Grafico a barre impilato", "Grafico a linee",
                            "Grafico ad area",           "Grafico a torta"};
  // The position in voci is the chart kind that Grafico compares with its numbers, for example 5
  // for lines and 7 for the pie. Entries must keep their places.
  for (int t = 0; t < voci.size(); ++t) {
    QAction* a = tipi->addAction(voci[t]);
    a->setCheckable(true);
    a->setChecked(t == tipoGrafico_);
    gruppo->addAction(a);
    // Uses triggered rather than toggled, because in the exclusive group one choice also unchecks
    // the previous entry and toggled would fire for both.
    connect(a, &QAction::triggered, this, [this, t] { TipoGrafico(t); });
  }
  // The chart as it is drawn, not the figures behind it.
  connect(menuGrafico_->addAction(QStringLiteral("Stampa")), &QAction::triggered, this, [this] {
    StampaImmagineComponente(dm_, grafico_->grab().toImage(), QStringLiteral("GraficoMovMag"),
                             QStringLiteral("Grafico movimentazione articoli"));
  });
  connect(grafico_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { menuGrafico_->popup(grafico_->mapToGlobal(p)); });
  // Each tick in the two field lists, like each change of the data field, recalculates the pivot
  // from the rows already loaded, without a new query.
  for (QListWidget* w : {righe_, colonne_}) connect(w, &QListWidget::itemChanged, this, &TFrameMovMag_RK::AggiornaPivot);
  connect(dati_, &QComboBox::currentIndexChanged, this, &TFrameMovMag_RK::AggiornaPivot);

  stato_ = new QWidget;
  auto* ls = new QHBoxLayout(stato_);
  barra_ = new QProgressBar;
  barra_->setTextVisible(true);
  auto* ferma = new QPushButton(QStringLiteral("Annulla caricamento"));
  // Just raises the flag; the running query finds it through BarraStato::Annullato.
  connect(ferma, &QPushButton::clicked, this, [this] { annulla_ = true; });
  ls->addWidget(barra_, 1);
  ls->addWidget(ferma);
  stato_->hide();
  l->addWidget(stato_);
}

TFrameMovMag_RK::~TFrameMovMag_RK() = default;

// DBDoc is kept as a plain pointer and not owned, so it must outlive the frame's use of it. A null
// value selects the standalone mode.
void TFrameMovMag_RK::InitFrame(TDMDocumento_RK* DBDoc, const QVariant& parametri) {
  doc_ = DBDoc;
  // Comes first because the caption and the column choices below depend on the parameters it
  // reads.
  m_.Inizializza(parametri);
  caption_->setText(m_.CaptionFiltro());
  // A column that would repeat the same customer or item on each line is hidden when the frame is
  // bound to that customer or item.
  if (m_.parametri.cliente != 0) griglia_->setColonnaVisibile(m_.TMemMov.FindField("RAGSOC_CLI"), false);
  if (m_.parametri.articolo != 0)
    for (const char* c : {"PROGR_ARTICOLO", "COD_ARTICOLO"})
      griglia_->setColonnaVisibile(m_.TMemMov.FindField(QLatin1String(c)), false);
  dm_.SalvaRipristinaGriglia(griglia_, QStringLiteral("MOVIMENTIMAG"), 4, QString());
  if (doc_) {
    // Without the tab bar the pivot page cannot be reached, so InitGrigliaPivot is skipped. The
    // data combo then stays empty and AggiornaPivot yields an empty pivot.
    pagine_->tabBar()->hide();
    BQueryClick();
  } else {
    InitGrigliaPivot();
  }
}

// Fills the row, column and data choices from the dataset's field definitions, so it needs no
// loaded rows. Fields named in NascostiPivot are left out of all three.
void TFrameMovMag_RK::InitGrigliaPivot() {
  righe_->clear();
  colonne_->clear();
  // Clearing and refilling the combo changes its current index, and each change would start
  // AggiornaPivot on half-built lists.
  dati_->blockSignals(true);
  dati_->clear();
  const QHash<QString, QString> titoli = Titoli();
  for (int c = 0; c < m_.TMemMov.FieldCount(); ++c) {
    const QString nome = m_.TMemMov.Field(c).Nome;
    if (MovimentiMagazzino::NascostiPivot().contains(nome)) continue;
    for (QListWidget* w : {righe_, colonne_}) {
      auto* i = new QListWidgetItem(titoli.value(nome, nome), w);
      // The item shows the caption, while AggiornaPivot needs the field name; it is kept in the
      // user data. A field without a caption shows its name.
      i->setData(Qt::UserRole, nome);
      i->setCheckState(Qt::Unchecked);
    }
    const TipoDato t = m_.TMemMov.Field(c).Tipo;
    // Offers real and decimal fields alone as data to total; integer fields such as identifiers
    // can still be rows or columns.
    if (t == TipoDato::Reale || t == TipoDato::Decimale) dati_->addItem(titoli.value(nome, nome), nome);
  }
  dati_->setCurrentIndex(dati_->findData(QStringLiteral("TOTRIGA_VENDITA")));
  dati_->blockSignals(false);
  dm_.SalvaRipristinaGriglia(vistaPivot_, QStringLiteral("STATMOVMAG"), 4, QString());
}

// Takes the filter from the controls, runs the query with the progress panel visible and rebuilds
// the pivot. InitFrame also calls it directly in document mode.
void TFrameMovMag_RK::BQueryClick() {
  // Reset before each run, otherwise a cancellation of the previous query would stop this one as
  // well.
  annulla_ = false;
  m_.periodo = periodo_->currentText();
  m_.anno = anno_->currentText();
  m_.conDate = dal_->isVisible();
  m_.dal = dal_->date();
  m_.al = al_->date();
  m_.nonCodificati = nonCodificati_->isChecked();
  // One visible column of this group is enough to raise the flag.
  for (const char* c : {"CODICECOMMESSA", "COMMESSA2", "COMMESSA_LIV0", "COMMESSA_LIV1", "COMMESSA_LIV2",
                        "COMMESSA_LIV3", "COMMESSA_LIV4"})
    m_.colonneCommessa = m_.colonneCommessa || griglia_->colonnaVisibile(m_.TMemMov.FindField(QLatin1String(c)));
  // Fewer visible rows than records reveals a grid filter. The comparison uses the previous
  // result, so it has to precede the query. Any answer but the first button keeps the filters,
  // which then go on hiding rows of the new result.
  if (griglia_->righeVisibili() != m_.TMemMov.RecordCount() &&
      dm_.interazione().Messaggio(
          QStringLiteral("Rilevati filtri sulla griglia.\rSi desidera azzerarli prima di eseguire la query?"), TMDomanda,
          QStringLiteral("Sì;No")) == PrimoPulsante)
    griglia_->rimuoviFiltri();
  stato_->show();
  BarraStato barra(*barra_, annulla_);
  QString errore;
  if (!m_.Query(&errore, &barra)) dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  stato_->hide();
  // Runs after a failed query too, so that table and chart follow whatever the dataset now holds.
  AggiornaPivot();
}

// Builds the pivot from the ticked fields. They are taken in list order, not in the order they
// were ticked, so the nesting of the fields follows the dataset's field order.
void TFrameMovMag_RK::AggiornaPivot() {
  TabellaPivot p;
  for (QListWidget* w : {righe_, colonne_})
    for (int i = 0; i < w->count(); ++i)
      if (w->item(i)->checkState() == Qt::Checked)
        (w == righe_ ? p.campiRighe : p.campiColonne) << w->item(i)->data(Qt::UserRole).toString();
  p.campoDati = dati_->currentData().toString();
  // With no data field, or when the calculation fails, a blank pivot replaces p so that no partial
  // result reaches the table or the chart.
  if (p.campoDati.isEmpty() || !p.Calcola(m_.TMemMov)) p = TabellaPivot();
  // Must precede Grafico, which takes its figures from the model and not from p.
  modelloPivot_->Imposta(p);
  Grafico();
}

// Redraws from the pivot already in the model; nothing is recalculated.
void TFrameMovMag_RK::TipoGrafico(int tipo) {
  tipoGrafico_ = tipo;
  Grafico();
}

// Draws the model's current pivot as a new chart and swaps it in. Cells are indexed row first:
// each pivot column becomes a series and each pivot row a position along it. An empty pivot gives
// an empty chart.
void TFrameMovMag_RK::Grafico() {
  const TabellaPivot& p = modelloPivot_->pivot();
  auto* chart = new QChart;
  chart->setTitle(p.campoDati.isEmpty() ? QString() : dati_->currentText());
  if (tipoGrafico_ == 7) {
    auto* torta = new QPieSeries;
    // A pie has a single dimension, so it uses the row totals and ignores the split by columns. A
    // blank row name becomes "-" to keep its slice labelled.
    for (int r = 0; r < p.righe.size(); ++r) torta->append(p.righe[r].isEmpty() ? QStringLiteral("-") : p.righe[r], p.totaliRighe[r]);
    chart->addSeries(torta);
  } else if (tipoGrafico_ == 5 || tipoGrafico_ == 6 || tipoGrafico_ == 2) {
    QLineSeries* sotto = nullptr;
    for (int c = 0; c < p.colonne.size(); ++c) {
      auto* linea = new QLineSeries;
      linea->setName(p.colonne[c]);
      for (int r = 0; r < p.righe.size(); ++r) {
        double v = p.celle[r][c];
        // Stacked areas lay each column over the ones before it.
        if (tipoGrafico_ == 2 && sotto) v += sotto->at(r).y();
        linea->append(r, v);
      }
      if (tipoGrafico_ == 5) {
        chart->addSeries(linea);
      } else {
        // A stacked area is bounded below by the previous line; the first one, and each plain
        // area, has no lower line and reaches down to the axis.
        auto* area = new QAreaSeries(linea, tipoGrafico_ == 2 ? sotto : nullptr);
        area->setName(p.colonne[c]);
        chart->addSeries(area);
      }
      sotto = linea;
    }
    // Default axes are derived from the series already in the chart, so this has to follow
    // addSeries.
    chart->createDefaultAxes();
  } else {
    QAbstractBarSeries* serie = nullptr;
    switch (tipoGrafico_) {
      case 1: serie = new QHorizontalBarSeries; break;
      case 3: serie = new QHorizontalStackedBarSeries; break;
      case 4: serie = new QStackedBarSeries; break;
      // Covers kind 0, the plain columns.
      default: serie = new QBarSeries; break;
    }
    for (int c = 0; c < p.colonne.size(); ++c) {
      auto* s = new QBarSet(p.colonne[c]);
      // One set per pivot column with one value per pivot row, so the bars are grouped by row.
      for (int r = 0; r < p.righe.size(); ++r) *s << p.celle[r][c];
      serie->append(s);
    }
    chart->addSeries(serie);
    chart->createDefaultAxes();
  }
  // The view gives up ownership of its old chart when another is set, so it is deleted here, after
  // the swap; otherwise each redraw would leave one behind.
  QChart* vecchio = grafico_->chart();
  grafico_->setChart(chart);
  delete vecchio;
}

// Works in document mode alone: moves the dataset to the clicked line, since PrezzoInRiga receives
// no row, and lets the engine apply it to the document. If that returns false the panel stays
// open.
void TFrameMovMag_RK::DoppioClic(const QModelIndex& i) {
  if (!doc_) return;
  const QModelIndex s = griglia_->indiceSorgente(i);
  if (!s.isValid() || !m_.TMemMov.MoveTo(s.row())) return;
  if (!m_.PrezzoInRiga(*doc_)) return;
  // The row detail's panel that holds the history collapses.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* g = qobject_cast<QGroupBox*>(w); g && g->isCheckable()) {
      // Unchecks the nearest checkable group box among the ancestors and stops there, leaving
      // outer ones as they are.
      g->setChecked(false);
      break;
    }
}

// Handles double clicks on the period label and on the combos. Returning true consumes the event;
// all others continue to the base class.
bool TFrameMovMag_RK::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::MouseButtonDblClick) {
    if (o == etichettaPeriodo_) {
      const bool date = !dal_->isVisible();
      dal_->setVisible(date);
      al_->setVisible(date);
      periodo_->setVisible(!date);
      anno_->setVisible(!date);
      // Entering date mode resets the range to the whole current year, 1 January to 31 December.
      // Going back leaves the period and year combos with the values they had.
      if (date) {
        dal_->setDate(QDate(QDate::currentDate().year(), 1, 1));
        al_->setDate(QDate(QDate::currentDate().year(), 12, 31));
      }
      return true;
    }
    if (auto* c = qobject_cast<QComboBox*>(o)) {
      c->setCurrentIndex(-1);
      // Removes text typed by hand that matches no entry. It has no effect on the period combo,
      // which is not editable.
      c->setEditText(QString());
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

// Registers the functions that create the frame for its different hosts. They run later and hold
// dm by reference, so dm must outlive the registrations.
void RegistraFinestreMovimenti(TDM_RK& dm) {
  // The window code is ignored: 100 and 101 open the same frame, and any difference comes from the
  // parameters.
  auto crea = [&dm](TWRicarichi_RK& host, int, const QVariant& p) -> QWidget* {
    auto* f = new TFrameMovMag_RK(dm, &host);
    f->InitFrame(nullptr, p);
    return f;
  };
  RegistroFrame::di(dm).registra(100, crea);
  RegistroFrame::di(dm).registra(101, crea);
  // The row detail of a document: the document data module first, then the five parameters.
  RegistroFrame::di(dm).registraPagina(QStringLiteral("FrameMovMag"), [&dm](QWidget& pagina, const QVariant& p) -> QWidget* {
    QVariantList l = p.toList();
    // On an empty list value(0) is an invalid variant and the cast gives null, so the frame opens
    // without a document. The first element is then removed because InitFrame expects the
    // parameters alone.
    auto* doc = qobject_cast<TDMDocumento_RK*>(l.value(0).value<QObject*>());
    if (!l.isEmpty()) l.removeFirst();
    auto* f = new TFrameMovMag_RK(dm, &pagina);
    f->InitFrame(doc, l);
    return f;
  });
  // The item card's page.
  RegistroPagineArticolo::di(dm).registra(
      QString::fromLatin1(PaginaMovimenti), [&dm](QWidget* pagina, const QString& nome, const QVariantList& p) -> QWidget* {
        auto* f = new TFrameMovMag_RK(dm, pagina);
        // Replaces the name set by the constructor with the one the item card passes in.
        f->setObjectName(nome);
        f->InitFrame(nullptr, p);
        return f;
      });
}

}  // namespace orv
