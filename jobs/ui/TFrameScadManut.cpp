#include "jobs/ui/TFrameScadManut.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDrag>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/TWRicarichi_RK.h"
#include "core/util/DatePeriodi.h"
#include "finance/ui/ModelloTitoli.h"
#include "jobs/ServiziManutenzioni.h"
#include "jobs/ui/TFrameAlberoCantieri_RK.h"
#include "jobs/ui/TWScadenzaManutenzione.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/griglia/FiltroGriglia.h"
#include "platform/griglia/GrigliaOrv.h"
#include "platform/planner/PlannerOrv.h"

namespace orv {

namespace {

// Captions by field name. Fields left out of ColonneVisibili, such as CI2, MATR1 or STATO, have
// one too, because their columns exist in the grid and are merely hidden at the start.
const QHash<QString, QString>& TitoliLista() {
  static const QHash<QString, QString> t = {
      {"COD_TICKET", "Cod. TICKET"},   {"CI1", "Cod. impianto"},
      {"DESCR1", "Descr. impianto"},   {"DATA_PREVISTA", "Previsione"},
      {"DATA_MAX", "Limite max."},     {"GIORNI_RIMANENTI", "Giorni"},
      {"GIORNI_RIMANENTI2", "Giorni (max)"}, {"NOTE", "Note"},
      {"RAGSOC", "Cliente"},           {"TIPOINDIRIZZO", "Sede"},
      {"MATR1", "Matricola"},          {"CI2", "Cod. SubImpianto"},
      {"MATR2", "Matricola (SubImpianto)"}, {"DESCR2", "Descr. SubImpianto"},
      {"STATO", "Stato"}};
  return t;
}

// The order counts as well as the content: the constructor uses a name's index as the column's
// position, so DATA_PREVISTA, fourth here, goes to position 3.
const QStringList& ColonneVisibili() {
  static const QStringList c = {"COD_TICKET", "CI1",  "DESCR1", "DATA_PREVISTA",     "DATA_MAX",
                                "GIORNI_RIMANENTI", "GIORNI_RIMANENTI2", "NOTE", "RAGSOC",
                                "TIPOINDIRIZZO"};
  return c;
}

// A null value becomes an empty string, so it equals neither "S" nor "N" in the tests on the flags
// below.
QString Testo(const QVariant& v) { return v.toString().trimmed(); }

// The list with its captions; the days' cells yellow on red once the planned date is reached,
// red on yellow once the latest date is.
class ModelloDaProgrammare : public ModelloTitoli {
 public:
  ModelloDaProgrammare(DataSet* d, QObject* parent) : ModelloTitoli(d, TitoliLista(), parent) {}
  // Both day counts are read from the row whichever of the two cells is painted, so the pair
  // always has the same colours. The counts grow with time and 0 is the day itself: -3 and -10
  // keep the normal look, 2 and -5 give red text on yellow, 8 and 0 give yellow text on red. Other
  // roles and columns go to the base class.
  QVariant data(const QModelIndex& i, int ruolo) const override {
    if ((ruolo != Qt::BackgroundRole && ruolo != Qt::ForegroundRole) || !dataset())
      return ModelloTitoli::data(i, ruolo);
    const QString nome = dataset()->Field(i.column()).Nome;
    if (nome != QLatin1String("GIORNI_RIMANENTI") && nome != QLatin1String("GIORNI_RIMANENTI2"))
      return ModelloTitoli::data(i, ruolo);
    const auto g = [&](const char* c) {
      return dataset()->ValoreRiga(i.row(), dataset()->FindField(QLatin1String(c))).toInt();
    };
    const bool sfondo = ruolo == Qt::BackgroundRole;
    if (g("GIORNI_RIMANENTI") >= 0 && g("GIORNI_RIMANENTI2") < 0)
      return sfondo ? QColor(Qt::yellow) : QColor(Qt::red);
    if (g("GIORNI_RIMANENTI") >= 0 && g("GIORNI_RIMANENTI2") >= 0)
      return sfondo ? QColor(Qt::red) : QColor(Qt::yellow);
    return ModelloTitoli::data(i, ruolo);
  }
};

}  // namespace

// Builds the widgets and connects them without reading any data. Starting values are set before
// the matching connect, so no handler runs while the frame is still half built.
TFrameScadManut::TFrameScadManut(TDM_RK& dm, QWidget* parent)
    : QWidget(parent),
      dm_(dm),
      regole_(dm.Connessione),
      todo_(std::make_unique<MemTable>()),
      risorse_(std::make_unique<MemTable>()) {
  setObjectName(QStringLiteral("FrameScadManut"));
  // The fields must exist before the model and the column loops below are set up, since those go
  // through FieldCount and FindField.
  PlannerManutenzioni::StrutturaDaProgrammare(*todo_);
  PlannerManutenzioni::StrutturaRisorse(*risorse_);
  auto* radice = new QVBoxLayout(this);
  auto* split = new QSplitter(Qt::Vertical, this);
  radice->addWidget(split);

  // The list to schedule.
  auto* alto = new QGroupBox(QStringLiteral("DA PROGRAMMARE"), split);
  auto* la = new QVBoxLayout(alto);
  auto* barra = new QHBoxLayout;
  filtro_ = new QCheckBox(alto);
  // Stays ticked while hidden, because BQuery2Click passes its state on in any case.
  // InitFrameScadManut shows it only when the frame is opened for a context of type 1 to 4.
  filtro_->setChecked(true);
  filtro_->hide();
  barra->addWidget(filtro_);
  barra->addWidget(new QLabel(QStringLiteral("PERIODO:"), alto));
  periodo_ = new QComboBox(alto);
  anno_ = new QComboBox(alto);
  anno_->setEditable(true);
  periodo_->setEditable(true);
  barra->addWidget(periodo_);
  barra->addWidget(anno_);
  barra->addWidget(new QLabel(QStringLiteral("CERCA:"), alto));
  cerca_ = new QLineEdit(alto);
  cerca_->setObjectName(QStringLiteral("EdCerca"));
  cerca_->setMinimumWidth(160);
  barra->addWidget(cerca_, 1);
  accorpa_ = new QCheckBox(QStringLiteral("ACCORPA PER CODICE IMPIANTO PRINCIPALE"), alto);
  accorpa_->setChecked(true);
  separa_ = new QCheckBox(QStringLiteral("SEPARA RICHIESTE CON TICKET"), alto);
  separa_->setChecked(true);
  auto* cercaB = new QPushButton(QStringLiteral("Cerca"), alto);
  cercaB->setObjectName(QStringLiteral("BQuery"));
  calcola_ = new QPushButton(QStringLiteral("Ricalcola scadenze"), alto);
  calcola_->setObjectName(QStringLiteral("BCalcolaScadenzeManutenzione"));
  barra->addWidget(cercaB);
  barra->addWidget(calcola_);
  la->addLayout(barra);
  // The grouping options on a line of their own, so that the buttons stay in the window.
  auto* opzioni = new QHBoxLayout;
  opzioni->addWidget(accorpa_);
  opzioni->addWidget(separa_);
  opzioni->addStretch(1);
  la->addLayout(opzioni);
  griglia_ = new GrigliaOrv(alto);
  griglia_->setObjectName(QStringLiteral("GViewToDo"));
  modello_ = new ModelloDaProgrammare(todo_.get(), this);
  griglia_->setModel(modello_);
  for (int c = 0; c < todo_->FieldCount(); ++c)
    griglia_->setColonnaVisibile(c, ColonneVisibili().contains(todo_->Field(c).Nome));
  // Positions are assigned from left to right, so that placing a later column does not shift those
  // already placed.
  for (int k = 0; k < ColonneVisibili().size(); ++k)
    griglia_->setPosizioneColonna(todo_->FindField(ColonneVisibili()[k]), k);
  griglia_->vista()->setContextMenuPolicy(Qt::CustomContextMenu);
  // In a Qt scroll area the mouse events reach the viewport and not the view, so the filter that
  // starts the drag has to sit there.
  griglia_->vista()->viewport()->installEventFilter(this);
  la->addWidget(griglia_);
  menuLista_ = new QMenu(this);
  menuLista_->addAction(QStringLiteral("Visualizza dettagli impegno/Aggiungi note"), this,
                        &TFrameScadManut::VisualizzaDettagli);
  menuLista_->addAction(QStringLiteral("Registra nuovo impegno/Apri un ticket"), this,
                        &TFrameScadManut::NuovoTicket);
  menuLista_->addAction(QStringLiteral("Cancella"), this, &TFrameScadManut::CancellaClick);
  connect(griglia_->vista(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { menuLista_->popup(griglia_->vista()->viewport()->mapToGlobal(p)); });
  connect(griglia_->vista(), &QTreeView::doubleClicked, this, [this] { VisualizzaDettagli(); });
  connect(griglia_->vista()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& i) {
            const QModelIndex s = griglia_->indiceSorgente(i);
            if (s.isValid()) todo_->MoveTo(s.row());
          });
  connect(cercaB, &QPushButton::clicked, this, &TFrameScadManut::BQueryClick);
  connect(cerca_, &QLineEdit::returnPressed, this, &TFrameScadManut::BQueryClick);
  connect(calcola_, &QPushButton::clicked, this, &TFrameScadManut::BCalcolaScadenzeManutenzioneClick);

  // The planner with its technicians.
  auto* basso = new QGroupBox(QStringLiteral("Planner interventi assegnati"), split);
  auto* lb = new QVBoxLayout(basso);
  auto* barraP = new QHBoxLayout;
  barraP->addWidget(new QLabel(QStringLiteral("DATA DI PARTENZA"), basso));
  // No handler is attached to the date: a newly chosen day takes effect at the next BQuery2Click,
  // for instance from the button beside it.
  partenza_ = new QDateEdit(LunediDellaSettimana(QDate::currentDate()), basso);
  partenza_->setCalendarPopup(true);
  partenza_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  barraP->addWidget(partenza_);
  auto* aggiorna = new QPushButton(QStringLiteral("Aggiorna planner"), basso);
  aggiorna->setObjectName(QStringLiteral("BQuery2"));
  barraP->addWidget(aggiorna);
  barraP->addWidget(new QLabel(QStringLiteral("N. GIORNI"), basso));
  giorni_ = new QSpinBox(basso);
  giorni_->setRange(1, 7);
  giorni_->setValue(5);
  giorni_->setObjectName(QStringLiteral("EdNGiorni"));
  barraP->addWidget(giorni_);
  barraP->addWidget(new QLabel(QStringLiteral("ZOOM"), basso));
  zoom_ = new QSpinBox(basso);
  zoom_->setRange(1, 5);
  zoom_->setValue(3);
  barraP->addWidget(zoom_);
  barraP->addWidget(new QLabel(QStringLiteral("UNITA'"), basso));
  intervallo_ = new QComboBox(basso);
  intervallo_->addItems({QStringLiteral("30"), QStringLiteral("60")});
  intervallo_->setCurrentIndex(1);
  barraP->addWidget(intervallo_);
  auto* vista = new QPushButton(QStringLiteral("Giorni/Risorse"), basso);
  vista->setObjectName(QStringLiteral("BVisualizzazione"));
  barraP->addWidget(vista);
  barraP->addStretch(1);
  lb->addLayout(barraP);
  auto* orizzontale = new QSplitter(Qt::Horizontal, basso);
  pannelloTecnici_ = new QWidget(orizzontale);
  auto* lt = new QVBoxLayout(pannelloTecnici_);
  lt->setContentsMargins(0, 0, 0, 0);
  gestite_ = new QCheckBox(QStringLiteral("VISUALIZZA SOLO RISORSE GESTITE"), pannelloTecnici_);
  gestite_->setChecked(true);
  lt->addWidget(gestite_);
  auto* ricarica = new QPushButton(QStringLiteral("Aggiorna risorse"), pannelloTecnici_);
  ricarica->setObjectName(QStringLiteral("BQuery3"));
  lt->addWidget(ricarica);
  tecnici_ = new QTableWidget(0, 4, pannelloTecnici_);
  tecnici_->setHorizontalHeaderLabels({QStringLiteral("Cod."), QStringLiteral("Nominativo"),
                                       QStringLiteral("Rif. art."), QStringLiteral("Visualizza")});
  tecnici_->setContextMenuPolicy(Qt::CustomContextMenu);
  tecnici_->verticalHeader()->hide();
  lt->addWidget(tecnici_);
  planner_ = new PlannerOrv(orizzontale);
  planner_->setOre(7, 23);
  orizzontale->addWidget(pannelloTecnici_);
  orizzontale->addWidget(planner_);
  // Index 1 is the planner, since the technicians' panel was added first; it takes the extra width
  // when the window grows.
  orizzontale->setStretchFactor(1, 1);
  lb->addWidget(orizzontale);
  menuPlanner_ = new QMenu(this);
  menuPlanner_->addAction(QStringLiteral("Visualizza scheda/Aggiungi note"), this,
                          &TFrameScadManut::VisualizzaScheda);
  menuPlanner_->addAction(QStringLiteral("Registra esito intervento"));
  menuPlanner_->addAction(QStringLiteral("Elimina e riprogramma"), this,
                          &TFrameScadManut::EliminaERiprogramma);
  planner_->setMenuElemento(menuPlanner_);
  split->addWidget(alto);
  split->addWidget(basso);

  connect(aggiorna, &QPushButton::clicked, this, &TFrameScadManut::BQuery2Click);
  connect(ricarica, &QPushButton::clicked, this, &TFrameScadManut::BQuery3Click);
  connect(vista, &QPushButton::clicked, this, &TFrameScadManut::BVisualizzazioneClick);
  // Qt emits cellChanged for items set by code as well as for the user's edits, which is why
  // TecnicoCambiato checks riempiendoTecnici_.
  connect(tecnici_, &QTableWidget::cellChanged, this, &TFrameScadManut::TecnicoCambiato);
  connect(tecnici_, &QWidget::customContextMenuRequested, this, &TFrameScadManut::ApriMenuTecnici);
  connect(giorni_, &QSpinBox::valueChanged, this, [this](int v) {
    // InitFrameScadManut fills this box from the settings file and calls setGiorni itself, so
    // nothing needs to be written back at that point.
    if (_sto_inizializzando) return;
    // The correction calls setValue, which enters this handler again; only the second pass saves
    // and applies the number. GiorniMostrati must therefore give back unchanged a value it has
    // already corrected, or the calls would not settle.
    const int n = GiorniMostrati(v);
    if (n != v) {
      giorni_->setValue(n);  // runs this again with the value kept
      return;
    }
    ImpostazioniScadManut::Scrivi(FileImpostazioni(), "NGiorni", n);
    planner_->setGiorni(n);
  });
  connect(zoom_, &QSpinBox::valueChanged, this, [this](int v) {
    if (_sto_inizializzando) return;
    ImpostazioniScadManut::Scrivi(FileImpostazioni(), "Zoom", v);
    // Indexed by the zoom level, with a filler at 0: level 3 gives 60 and level 5 gives 180. The
    // qBound keeps the index inside the array even if the range of the box is changed.
    static const int larghezze[] = {0, 0, 30, 60, 90, 180};
    planner_->setLarghezzaPosizione(larghezze[qBound(1, v, 5)]);
  });
  connect(intervallo_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (_sto_inizializzando) return;
    // Only 30 and 60 can result; a text that is not a number converts to 0 and so gives 60.
    const int minuti = t.toInt() == 30 ? 30 : 60;
    ImpostazioniScadManut::Scrivi(FileImpostazioni(), "Intervallo", minuti);
    planner_->setUnita(minuti);
  });
  connect(planner_, &PlannerOrv::rilascio, this, &TFrameScadManut::DBPDragDropCell);
  connect(planner_, &PlannerOrv::elementoDoppioClic, this, [this](const QString& k) {
    dm_.servizio<IManutenzioniDM>().ApriPlannerItem(k);
  });
  // The planner is read again whether or not the move was accepted, so an item whose move was
  // refused returns to its stored place. Resizing below follows the same rule.
  connect(planner_, &PlannerOrv::elementoSpostato, this,
          [this](const QString& k, qint64 r, const QDateTime& t) {
            Prova([&] { regole_.Sposta(k, r, t); });
            BQuery2Click();
          });
  connect(planner_, &PlannerOrv::elementoRidimensionato, this,
          [this](const QString& k, const QDateTime& fine) {
            Prova([&] { regole_.Ridimensiona(k, fine); });
            BQuery2Click();
          });
  connect(planner_, &PlannerOrv::precedente, this, &TFrameScadManut::Precedente);
  connect(planner_, &PlannerOrv::successivo, this, &TFrameScadManut::Successivo);
}

// Defined here because MemTable is a complete type in this file, as the unique_ptr members need
// when they delete their tables.
TFrameScadManut::~TFrameScadManut() = default;

// The one place that builds the path, so that InitFrameScadManut reads the same file the handlers
// write.
QString TFrameScadManut::FileImpostazioni() const {
  return ImpostazioniScadManut::File(dm_.Cartella_Temporanea_Locale);
}

void TFrameScadManut::Errore(const QString& testo) {
  dm_.interazione().Messaggio(testo, TMErrore, QStringLiteral("Ok"));
}

// Runs the given work and reports a std::exception to the user; other exception types pass
// through. What the work did before throwing is not undone, so callers that must not go on after a
// failure test the result.
template <class F>
bool TFrameScadManut::Prova(F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    Errore(QString::fromUtf8(e.what()));
    return false;
  }
}

// Expects a list of context type, id and descriptive text; missing entries read as 0 or empty. The
// order matters: the context comes before anything that uses it, and the technicians are loaded
// before they are counted and handed to the planner.
void TFrameScadManut::InitFrameScadManut(const QVariant& parametri) {
  _sto_inizializzando = true;
  const QVariantList p = parametri.toList();
  contesto_.tipo = p.value(0).toInt();
  contesto_.id = p.value(1).toLongLong();
  testoContesto_ = p.value(2).toString();
  TFrameAlberoCantieri_RK::CaricaPeriodi(periodo_, anno_);
  CaricaComboPeriodo(periodo_, anno_, QStringLiteral("1"));
  BQuery3Click();
  const int n = ContaRisorseSelezionate();
  FillPlanner();
  pannelloTecnici_->setVisible(true);
  // With no technician ticked there is nothing to plan on, so the planner is hidden.
  // TecnicoCambiato applies the same rule at each tick.
  planner_->setVisible(n > 0);
  partenza_->setDate(LunediDellaSettimana(QDate::currentDate()));
  planner_->setPrimoGiorno(partenza_->date());
  const ImpostazioniScadManut i = ImpostazioniScadManut::Leggi(FileImpostazioni());
  giorni_->setValue(GiorniMostrati(i.giorni));
  planner_->setGiorni(GiorniMostrati(i.giorni));
  planner_->setRisorseFuori(i.vista == 1);
  // Reduced to 30 or 60 because a combo box that is not editable ignores a text missing from its
  // items: a stored 45 would leave the old choice, whereas this selects 60.
  intervallo_->setCurrentText(QString::number(i.intervallo == 30 ? 30 : 60));
  planner_->setUnita(i.intervallo);
  zoom_->setValue(qBound(1, i.zoom, 5));
  static const char* const didascalie[] = {"", "FILTRA ELEMENTI DEL CONTRATTO: ",
                                           "FILTRA ELEMENTI DELL'IMPIANTO: ",
                                           "FILTRA ELEMENTI DEL CLIENTE: ",
                                           "FILTRA ELEMENTI DELL'IMPIANTO: "};
  // The bounds also protect the array above, whose entry 0 is only a filler. Type 3 with a text of
  // 14 characters shows the customer caption followed by the first ten.
  if (contesto_.tipo >= 1 && contesto_.tipo <= 4) {
    filtro_->setText(QString::fromUtf8(didascalie[contesto_.tipo]) + testoContesto_.left(10));
    filtro_->setChecked(true);
    filtro_->show();
  }
  // For type 4 the recalculation would receive three zeros, the same call as without any context,
  // so the button is not offered there.
  calcola_->setVisible(contesto_.tipo != 4);
  // A collapsed panel when some technician is shown, expanded otherwise.
  pannelloTecnici_->setMaximumWidth(n > 0 ? 260 : QWIDGETSIZE_MAX);
  // Lowered last, since the setters above emit change signals whose handlers would otherwise write
  // the settings again.
  _sto_inizializzando = false;
}

void TFrameScadManut::BQueryClick() {
  if (griglia_->righeVisibili() != todo_->RecordCount() &&
      dm_.interazione().Messaggio(QStringLiteral("Rilevati filtri sulla griglia.\rSi desidera "
                                                 "azzerarli prima di eseguire la query?"),
                                  TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante)
    griglia_->rimuoviFiltri();
  FiltroDaProgrammare f;
  f.contesto = contesto_;
  f.periodo = periodo_->currentText();
  f.anno = anno_->currentText();
  f.cerca = cerca_->text();
  f.accorpa = accorpa_->isChecked();
  f.separaTicket = separa_->isChecked();
  planner_->setGiorni(GiorniMostrati(giorni_->value()));
  Prova([&] { regole_.DaProgrammare(f, *todo_); });
  // Gives the actions a current record straight away, without the user having to click a row.
  if (todo_->RecordCount() > 0) SelezionaRigaLista(0);
}

void TFrameScadManut::SelezionaRigaLista(int riga) {
  todo_->MoveTo(riga);
  const QModelIndex i = griglia_->indiceVista(modello_->index(riga, 0));
  if (i.isValid()) griglia_->vista()->setCurrentIndex(i);
}

// Reads the visits from the start date on and replaces the planner's items. If the reading fails
// the function returns early, and the items already shown are kept.
void TFrameScadManut::BQuery2Click() {
  planner_->setPrimoGiorno(partenza_->date());
  QList<Appuntamento> a;
  if (!Prova([&] { a = regole_.Appuntamenti(partenza_->date(), contesto_, filtro_->isChecked()); }))
    return;
  QList<ElementoPlanner> e;
  for (const Appuntamento& x : a) {
    ElementoPlanner p;
    p.chiave = x.dbkey;
    p.inizio = x.inizio;
    p.fine = x.fine;
    p.risorsa = x.risorsa;
    p.titolo = TitoloAppuntamento(x);
    p.corpo = x.noteSm;
    p.suggerimento = SuggerimentoAppuntamento(x);
    // An outcome icon replaces the others. With iconaEsito 0 and both other fields at 1 the item
    // gets icons 1 and 5; with iconaEsito 7 it gets only 7.
    if (x.iconaEsito != 0) {
      p.icone << x.iconaEsito;
    } else {
      if (x.iconaUrgente > 0) p.icone << 1;
      if (x.iconaTicket > 0) p.icone << 5;
    }
    e << p;
  }
  planner_->setElementi(e);
  FillPlanner();
}

// The argument is the opposite of the box: ticked means that unmanaged resources are not asked
// for. After a failure the rows on screen stay as they were.
void TFrameScadManut::BQuery3Click() {
  if (!Prova([&] { regole_.CaricaRisorse(*risorse_, !gestite_->isChecked()); })) return;
  RiempiTecnici();
}

// Table row r must remain record r of risorse_, because TecnicoCambiato and the menu use the row
// number as the record number. Sorting this table would break that link.
void TFrameScadManut::RiempiTecnici() {
  // Each setItem below emits cellChanged; without this flag the filling would be taken for edits
  // by the user and written back through ScriviRisorsa.
  riempiendoTecnici_ = true;
  tecnici_->setRowCount(risorse_->RecordCount());
  for (int r = 0; r < risorse_->RecordCount(); ++r) {
    const auto v = [&](const char* c) { return risorse_->ValoreRiga(r, risorse_->FindField(QLatin1String(c))); };
    // Anything but "N" counts as managed, an empty field included; only "N" is painted grey.
    const bool gestita = Testo(v("GESTITA")) != QLatin1String("N");
    const QStringList testi = {Testo(v("CODICE")), Testo(v("DESCRIZIONE")), Testo(v("ID_ARTICOLO"))};
    for (int c = 0; c < 3; ++c) {
      auto* i = new QTableWidgetItem(testi[c]);
      if (!gestita) {
        i->setBackground(Qt::gray);
        i->setForeground(Qt::white);
      }
      tecnici_->setItem(r, c, i);
    }
    auto* s = new QTableWidgetItem;
    // The editable flag is left out, so the cell accepts a tick but no typed text.
    s->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    s->setCheckState(Testo(v("SELEZIONATO")) == QLatin1String("S") ? Qt::Checked : Qt::Unchecked);
    tecnici_->setItem(r, 3, s);
  }
  riempiendoTecnici_ = false;
}

// Copies one changed cell into risorse_. MoveTo comes first because the edit, and the table later
// handed to ScriviRisorsa, refer to the current record.
void TFrameScadManut::TecnicoCambiato(int riga, int colonna) {
  if (riempiendoTecnici_ || riga < 0 || riga >= risorse_->RecordCount()) return;
  risorse_->MoveTo(riga);
  risorse_->Edit();
  // The tick lives only in memory: it updates the planner's technicians and returns before
  // ScriviRisorsa.
  if (colonna == 3) {
    risorse_->SetValue(QStringLiteral("SELEZIONATO"),
                       tecnici_->item(riga, 3)->checkState() == Qt::Checked ? QStringLiteral("S")
                                                                           : QStringLiteral("N"));
    risorse_->Post();
    const int n = ContaRisorseSelezionate();
    planner_->setVisible(n > 0);
    FillPlanner();
    return;
  }
  static const char* const campi[] = {"CODICE", "DESCRIZIONE", "ID_ARTICOLO"};
  const QString t = tecnici_->item(riga, colonna)->text();
  // The third column is numeric in the table, so a text that is not a number is stored as 0. The
  // array above covers columns 0 to 2, as column 3 has already returned.
  risorse_->SetValue(QLatin1String(campi[colonna]), colonna == 2 ? QVariant(t.toLongLong()) : QVariant(t));
  risorse_->Post();
  Prova([&] { regole_.ScriviRisorsa(*risorse_); });
}

// Builds a new menu at each request, since its entries depend on the row under the mouse. popup
// does not wait for the choice, so the menu deletes itself when it closes.
void TFrameScadManut::ApriMenuTecnici(const QPoint& p) {
  auto* m = new QMenu(this);
  m->setAttribute(Qt::WA_DeleteOnClose);
  const int riga = tecnici_->rowAt(p.y());
  if (riga >= 0) risorse_->MoveTo(riga);
  // rowAt gives -1 below the last row, and a row just added by "Nuova risorsa" has ID 0; in both
  // cases only the entry for a new resource is offered.
  const bool conRiga = riga >= 0 && risorse_->Value(QStringLiteral("ID")).toLongLong() > 0;
  // The record starts in memory with ID 0, already ticked and managed. It reaches ScriviRisorsa
  // only when a text cell is edited, so the first one is opened at once; the table must be
  // refilled before that, or the item to edit would not exist.
  m->addAction(QStringLiteral("Nuova risorsa"), this, [this] {
    risorse_->Append();
    risorse_->SetValue(QStringLiteral("ID"), 0);
    risorse_->SetValue(QStringLiteral("ID_ARTICOLO"), 0);
    risorse_->SetValue(QStringLiteral("SELEZIONATO"), QStringLiteral("S"));
    risorse_->SetValue(QStringLiteral("GESTITA"), QStringLiteral("S"));
    risorse_->Post();
    RiempiTecnici();
    tecnici_->editItem(tecnici_->item(risorse_->RecordCount() - 1, 0));
  });
  if (conRiga) {
    m->addAction(QStringLiteral("Modifica"), this, [this, riga] { tecnici_->editItem(tecnici_->item(riga, 1)); });
    m->addAction(QStringLiteral("Elimina"), this, [this, riga] {
      risorse_->MoveTo(riga);
      risorse_->Delete();
      RiempiTecnici();
    });
    m->addSeparator();
    const bool gestita = Testo(risorse_->Value(QStringLiteral("GESTITA"))) == QLatin1String("S");
    m->addAction(gestita ? QStringLiteral("Imposta come RISORSA NON GESTITA")
                         : QStringLiteral("Imposta come RISORSA GESTITA"),
                 this, [this, riga, gestita] {
                   // The row is looked up again because the current record may have moved between
                   // opening the menu and choosing the entry.
                   risorse_->MoveTo(riga);
                   risorse_->Edit();
                   risorse_->SetValue(QStringLiteral("GESTITA"), gestita ? QStringLiteral("N") : QStringLiteral("S"));
                   risorse_->Post();
                   Prova([&] { regole_.ScriviRisorsa(*risorse_); });
                   RiempiTecnici();
                 });
  }
  m->popup(tecnici_->viewport()->mapToGlobal(p));
}

void TFrameScadManut::BCalcolaScadenzeManutenzioneClick() {
  if (dm_.interazione().Messaggio(QString::fromUtf8(DomandaRicalcolo), TMDomanda,
                                  QStringLiteral("Sì;No")) != PrimoPulsante)
    return;
  const qint64 id = contesto_.id;
  Prova([&] {
    // The id goes into one position only, according to the context: type 1 first, type 3 second,
    // type 2 third. Type 3 with id 42 calls it with 0, 42, 0; without a context all three are 0.
    dm_.servizio<IManutenzioniDM>().CalcolaScadenzeManutenzione(
        contesto_.tipo == 1 ? id : 0, contesto_.tipo == 3 ? id : 0, contesto_.tipo == 2 ? id : 0);
  });
}

void TFrameScadManut::BVisualizzazioneClick() {
  planner_->setRisorseFuori(!planner_->risorseFuori());
  // Saved as 1 when the resources are outside, the value InitFrameScadManut compares with when it
  // restores the view.
  ImpostazioniScadManut::Scrivi(FileImpostazioni(), "Vista", planner_->risorseFuori() ? 1 : 0);
}

int TFrameScadManut::ContaRisorseSelezionate() {
  return PlannerManutenzioni::ContaRisorseSelezionate(*risorse_);
}

// Hands the planner the ticked technicians in the order of risorse_. It has to run after each
// change of a tick and works from memory, without a query.
void TFrameScadManut::FillPlanner() {
  QList<RisorsaPlanner> r;
  for (int i = 0; i < risorse_->RecordCount(); ++i)
    if (Testo(risorse_->ValoreRiga(i, risorse_->FindField(QStringLiteral("SELEZIONATO")))) ==
        QLatin1String("S"))
      r.append({risorse_->ValoreRiga(i, risorse_->FindField(QStringLiteral("ID"))).toLongLong(),
                Testo(risorse_->ValoreRiga(i, risorse_->FindField(QStringLiteral("CODICE"))))});
  planner_->setRisorse(r);
}

QString TFrameScadManut::FromEventoToListaScadManut() const {
  QString ids;
  try {
    ids = regole_.VisiteDelGruppo(*todo_);
  } catch (const std::exception&) {
  }
  return ids;
}

std::unique_ptr<QMimeData> TFrameScadManut::DatiTrascinamento() const {
  auto d = std::make_unique<QMimeData>();
  d->setData(QString::fromLatin1(FormatoDaProgrammare), QByteArray::number(todo_->RecNo()));
  d->setText(FromEventoToListaScadManut());
  return d;
}

// A drop on an occupied cell, or with other data, assigns nothing. The planner is read again in
// every case, so it shows what is stored even after a refused assignment.
void TFrameScadManut::DBPDragDropCell(const CellaPlanner& cella, bool occupata,
                                      const QMimeData* dati) {
  if (!occupata && dati && dati->hasFormat(QString::fromLatin1(FormatoDaProgrammare)) &&
      todo_->RecordCount() > 0)
    Prova([&] { regole_.Assegna(*todo_, cella.risorsa, cella.inizio()); });
  BQuery2Click();
}

void TFrameScadManut::VisualizzaDettagli() {
  const QString ids = FromEventoToListaScadManut();
  if (!ids.isEmpty()) dm_.servizio<IManutenzioniDM>().ApriScadManut(ids);
}

void TFrameScadManut::NuovoTicket() {
  // The fixed word takes the place of the list of visits that VisualizzaDettagli passes to the
  // same call.
  dm_.servizio<IManutenzioniDM>().ApriScadManut(QStringLiteral("NUOVOTICKET"));
}

void TFrameScadManut::CancellaClick() {
  // Checked before asking, so that the user is not made to confirm a deletion with no visits
  // behind it.
  if (todo_->RecordCount() == 0 || FromEventoToListaScadManut().isEmpty()) return;
  if (dm_.interazione().Messaggio(QString::fromUtf8(DomandaCancellaGruppo), TMDomanda,
                                  QStringLiteral("Sì;No")) != PrimoPulsante)
    return;
  // The row leaves the list only once the rules have deleted the group; after an error it stays
  // and can be tried again. The list is not queried anew.
  if (Prova([&] { regole_.CancellaGruppo(*todo_); })) todo_->Delete();
}

void TFrameScadManut::VisualizzaScheda() {
  if (!planner_->selezionato().isEmpty())
    dm_.servizio<IManutenzioniDM>().ApriPlannerItem(planner_->selezionato());
}

void TFrameScadManut::EliminaERiprogramma() {
  // The key is copied before the reload replaces the planner's items. Only the planner is
  // refreshed here, not the list above.
  const QString k = planner_->selezionato();
  if (k.isEmpty()) return;
  Prova([&] { regole_.Elimina(k); });
  BQuery2Click();
}

// A one-day view steps back by a day; a wider one goes to the Monday of the week before, even from
// midweek: Wednesday the 17th leads to Monday the 8th.
void TFrameScadManut::Precedente() {
  const QDate d = partenza_->date();
  partenza_->setDate(planner_->giorni() == 1 ? d.addDays(-1) : LunediDellaSettimana(d.addDays(-7)));
  BQuery2Click();
}

// Mirrors Precedente: with several days shown, Wednesday the 17th leads to Monday the 22nd, and in
// the one-day view to the 18th.
void TFrameScadManut::Successivo() {
  const QDate d = partenza_->date();
  partenza_->setDate(planner_->giorni() == 1 ? d.addDays(1) : LunediDellaSettimana(d.addDays(7)));
  BQuery2Click();
}

bool TFrameScadManut::eventFilter(QObject* o, QEvent* e) {
  if (o == griglia_->vista()->viewport()) {
    if (e->type() == QEvent::MouseButtonPress)
      inizioTrascina_ = static_cast<QMouseEvent*>(e)->position().toPoint();
    if (e->type() == QEvent::MouseMove &&
        (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton) &&
        (static_cast<QMouseEvent*>(e)->position().toPoint() - inizioTrascina_).manhattanLength() >
            QApplication::startDragDistance() &&
        todo_->RecordCount() > 0) {
      auto* drag = new QDrag(griglia_->vista());
      // QDrag takes ownership of the data, hence the release.
      drag->setMimeData(DatiTrascinamento().release());
      drag->exec(Qt::CopyAction);
      // exec returns when the drag is over; the move is then withheld from the view, which would
      // otherwise go on treating it as its own mouse action.
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

// Both functions registered here keep a reference to dm, which must therefore outlive them.
void RegistraFinestreManutenzioni(TDM_RK& dm) {
  dm.servizio<IManutenzioniDM>().setApriScheda(
      [&dm](const QString& ids, const QString& planner, const QString& chiave) {
        TWScadenzaManutenzione::Apri(dm, ids, planner, chiave);
      });
  // The host is the parent and so deletes the frame. Initialisation takes place before the frame
  // is returned, so the host receives it with its context and technicians already set.
  RegistroFrame::di(dm).registra(180, [&dm](TWRicarichi_RK& host, int, const QVariant& p) -> QWidget* {
    auto* f = new TFrameScadManut(dm, &host);
    f->InitFrameScadManut(p);
    return f;
  });
}

}  // namespace orv
