/*
 * Shows order rows in a filterable grid where quantities can be assigned, and starts the creation
 * of fulfilment documents. The widgets copy their filters into the engine ev_ before its Query
 * runs; the grid's model then reads the engine's dataset TOrd and asks the engine for icons and
 * colours. Row commands work on TOrd's current record, so VaiA must first move the cursor to the
 * clicked row. A frame is constructed first and then given InitFrame, which prepares the engine,
 * runs the first query and fills the widgets that depend on the engine's answers. The registration
 * function at the end performs both steps for its two hosts.
 */
#include "finance/ui/TFrameEvasioneOrdini_RK.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/Icone1616.h"
#include "core/ui/TWRicarichi_RK.h"
#include "finance/ui/ModelloTitoli.h"
#include "masterdata/ui/RegistroPagineArticolo.h"
#include "platform/Interazione.h"
#include "platform/griglia/GrigliaOrv.h"

namespace orv {

namespace {

// Field names paired with captions, and the list order matters too: the constructor uses an
// entry's index as the column's position, so inserting an entry shifts those after it. Some fields
// listed here, such as RAGSOC1, are also in the constructor's hidden list; they get a caption and
// a place but start out hidden. The captions hold accented letters, which is why they are read as
// UTF-8.
const QList<QPair<const char*, const char*>>& Colonne() {
  static const QList<QPair<const char*, const char*>> c = {
      {"SELEZIONATO", " "},        {"DATACONSEGNA", "Consegna"},   {"TIPODOC", "Tipo documento"},
      {"NUMERAZIONE", "Numerazione"}, {"DATAEMISS", "Data emiss."}, {"FILIDESTDOC", "Cod. cliente"},
      {"FILIDESTMERCE", "Cod. dest."}, {"RAGSOC1", "Ragione sociale"}, {"CAP1", "CAP cliente"},
      {"PROV1", "Prov. cliente"},  {"RAGSOC2", "Rag soc. destinatario"}, {"INDIRIZZO2", "Indirizzo dest."},
      {"CAP2", "CAP dest."},       {"CITTA2", "Città dest."},      {"PROV2", "Prov. dest."},
      {"RAGSOCAGENTE", "Agente"},  {"NRIGA", "Riga doc."},         {"ARTICOLO", "Art. (progr.)"},
      {"CODCOMPOSTO", "Articolo"}, {"DESCRIZIONE", "Descrizione"}, {"PREZZONETTO", "Netto unit."},
      {"TOTPARZ", "Tot. riga"},    {"UM", "UM"},                   {"_STATOEVASIONE", " "},
      {"QTA", "Q.tà ordine"},      {"QTAEVASA", "Evasa"},          {"_QTADISP", "Dispon."},
      {"_QTAASSEGNATA", "Assegnata"}, {"CODARTANAGRAFICO", "Codice art. (anagrafico)"},
      {"CODICEALT", "Cod. art. alt."}, {"AGE", "Agente"},          {"CODICE_COMMESSA", "Commessa"},
      {"RIF_ESTERNO", "Rif. est."}, {"FIXEVASA", "Ev. forzata"},   {"COMMESSA", "COMMESSA"},
      {"NOTA", "!"}};
  return c;
}

QBrush Fondo(ColoreCella::Fondo f) {
  switch (f) {
    case ColoreCella::Rosso: return QColor(Qt::red);
    case ColoreCella::Verde: return QColor(0, 160, 0);
    case ColoreCella::Giallo: return QColor(Qt::yellow);
    default: return {};
  }
}

// The grid's model: captions, the tick, the state icon, the colours of availability and
// assignment, and only "Assegnata" typed into.
class ModelloEvasione : public ModelloTitoli {
 public:
  ModelloEvasione(EvasioneOrdini& ev, QHash<QString, QString> titoli, QObject* parent)
      : ModelloTitoli(&ev.TOrd, std::move(titoli), parent), ev_(ev) {}
  // Model columns are the dataset's field indexes, so a result of FindField can be passed wherever
  // the grid expects a column.
  QString campo(int c) const { return dataset()->Field(c).Nome; }
  QVariant data(const QModelIndex& i, int ruolo) const override {
    if (!i.isValid()) return {};
    const QString c = campo(i.column());
    if (c == QLatin1String("SELEZIONATO")) {
      // The field holds a letter, and "S" means ticked; any other value, empty included, shows an
      // unticked box. The display text is blanked so that the letter does not appear beside the
      // box.
      if (ruolo == Qt::CheckStateRole)
        return dataset()->ValoreRiga(i.row(), i.column()).toString() == QLatin1String("S") ? Qt::Checked : Qt::Unchecked;
      if (ruolo == Qt::DisplayRole) return {};
    }
    // A negative icon number means no icon. The display role is answered with nothing, so the
    // field's own value is not drawn next to the icon.
    if (c == QLatin1String("_STATOEVASIONE") && (ruolo == Qt::DisplayRole || ruolo == Qt::DecorationRole)) {
      const int n = ev_.IconaStatoRiga(i.row());
      return ruolo == Qt::DecorationRole && n >= 0 ? QVariant(Icona1616(n)) : QVariant();
    }
    // The note is read by row number and not from the current record, because the view paints many
    // rows while the cursor stays on one. A note made of spaces counts as none.
    const bool nota = !dataset()->ValoreRiga(i.row(), dataset()->FindField("NOTA")).toString().trimmed().isEmpty();
    // On an annotated row the icon takes the place of the available quantity and the note becomes
    // the tooltip. Background and foreground are not answered here, so the cell still gets its
    // availability colour from the block below.
    if (c == QLatin1String("_QTADISP") && nota) {
      if (ruolo == Qt::DecorationRole) return Icona1616(201);
      if (ruolo == Qt::DisplayRole) return {};
      if (ruolo == Qt::ToolTipRole) return dataset()->ValoreRiga(i.row(), dataset()->FindField("NOTA"));
    }
    if ((c == QLatin1String("_QTADISP") || c == QLatin1String("_QTAASSEGNATA")) &&
        (ruolo == Qt::BackgroundRole || ruolo == Qt::ForegroundRole)) {
      const ColoreCella k = c == QLatin1String("_QTADISP") ? ev_.ColoreDisponibileRiga(i.row()) : ev_.ColoreAssegnataRiga(i.row());
      // With no colour set, an empty value lets the view use its normal palette; without this
      // return the text would be forced to black.
      if (k.fondo == ColoreCella::Nessuno) return {};
      if (ruolo == Qt::BackgroundRole) return Fondo(k.fondo);
      return QBrush(k.testoGiallo ? Qt::yellow : Qt::black);
    }
    return ModelloTitoli::data(i, ruolo);
  }
  // SELEZIONATO is not given the user-checkable flag, so the view never toggles the tick by
  // itself; the frame's eventFilter handles the press instead.
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (i.isValid() && campo(i.column()) == QLatin1String("_QTAASSEGNATA")) f |= Qt::ItemIsEditable;
    return f;
  }

 private:
  EvasioneOrdini& ev_;
};

}  // namespace

// Builds the widgets and wires them, without running a query. The document type list, the
// destination types and the popup stay empty or absent until InitFrame.
TFrameEvasioneOrdini_RK::TFrameEvasioneOrdini_RK(TDM_RK& dm, QWidget* parent) : QWidget(parent), dm_(dm), ev_(dm) {
  setObjectName(QStringLiteral("FrameEvasioneOrdini"));
  auto* l = new QVBoxLayout(this);
  auto* filtri = new QGroupBox(QStringLiteral("FILTRI SU ORDINI"));
  auto* lf = new QHBoxLayout(filtri);
  auto* tipi = new QVBoxLayout;
  tipi->addWidget(new QLabel(QStringLiteral("Tipo documento")));
  lista_ = new QListWidget;
  lista_->setObjectName(QStringLiteral("ListaDoc"));
  lista_->setMaximumHeight(90);
  tipi->addWidget(lista_);
  lf->addLayout(tipi, 2);
  auto* stati = new QVBoxLayout;
  evasi_ = new QCheckBox(QStringLiteral("TOT. EVASI "));
  evasi_->setObjectName(QStringLiteral("CBEVA"));
  inevasi_ = new QCheckBox(QStringLiteral("INEVASI"));
  inevasi_->setObjectName(QStringLiteral("CBINE"));
  parziali_ = new QCheckBox(QStringLiteral("PARZ. EVASI "));
  parziali_->setObjectName(QStringLiteral("CBPARZIA"));
  for (QCheckBox* c : {evasi_, inevasi_, parziali_}) {
    c->setChecked(true);
    stati->addWidget(c);
  }
  lf->addLayout(stati);
  auto* periodi = new QGridLayout;
  // Builds one row of period box and year box. p and a are references to the member pointers, so
  // the call itself sets periodo1_, anno1_ and so on, which BQueryClick reads later.
  const auto periodo = [&](int riga, const QString& titolo, QComboBox*& p, QComboBox*& a, const char* np,
                           const char* na) {
    periodi->addWidget(new QLabel(titolo), riga, 0);
    p = new QComboBox;
    p->setObjectName(QLatin1String(np));
    a = new QComboBox;
    a->setObjectName(QLatin1String(na));
    a->setEditable(true);
    p->addItems(VociPeriodo());
    CaricaComboPeriodo(p, a, QStringLiteral("2"));
    // Puts the period back on its first entry, whatever CaricaComboPeriodo selected; the year box
    // keeps what was loaded.
    p->setCurrentIndex(0);
    periodi->addWidget(p, riga, 1);
    periodi->addWidget(a, riga, 2);
    // A double click empties the box.
    p->installEventFilter(this);
    a->installEventFilter(this);
  };
  periodo(0, QStringLiteral("Data documento"), periodo1_, anno1_, "CBperiodo1", "CBAnno1");
  periodo(1, QStringLiteral("Periodo consegna"), periodo2_, anno2_, "CBperiodo2", "CBAnno2");
  lf->addLayout(periodi, 2);
  auto* bottoni = new QVBoxLayout;
  auto* query = new QPushButton(QStringLiteral("Aggiorna"));
  query->setObjectName(QStringLiteral("BQuery"));
  connect(query, &QPushButton::clicked, this, &TFrameEvasioneOrdini_RK::BQueryClick);
  auto* stampa = new QPushButton(QStringLiteral("Stampa"));
  stampa->setObjectName(QStringLiteral("BStampa"));
  connect(stampa, &QPushButton::clicked, this, [this] {
    if (!ev_.TOrd.IsEmpty()) dm_.StampaComponenti(*griglia_->model(), QStringLiteral("Ordini"), QStringLiteral("Situazione ordini"), 1);
  });
  auto* excel = new QPushButton(QStringLiteral("Excel"));
  excel->setObjectName(QStringLiteral("BExcel"));
  connect(excel, &QPushButton::clicked, this, [this] {
    if (ev_.TOrd.IsEmpty()) return;
    const QString file = dm_.CalcolaNomeFileTemporaneo(QStringLiteral("Ord"), QStringLiteral(".xlsx"), QStringLiteral("DESKTOP"));
    QString errore;
    // An empty file name ends the action silently. Otherwise a failed export shows its error, and
    // a successful one opens the file.
    if (!file.isEmpty() && !EsportaExcel(*griglia_->model(), file, this, &errore))
      dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
    else if (!file.isEmpty())
      dm_.interazione().MostraFile(file);
  });
  for (QPushButton* b : {query, stampa, excel}) bottoni->addWidget(b);
  lf->addLayout(bottoni);
  l->addWidget(filtri);

  griglia_ = new GrigliaOrv;
  griglia_->setObjectName(QStringLiteral("GrigliaOrdini"));
  QHash<QString, QString> titoli;
  for (const auto& [campo, titolo] : Colonne()) titoli.insert(QString::fromLatin1(campo), QString::fromUtf8(titolo));
  griglia_->setModel(new ModelloEvasione(ev_, titoli, this));
  for (int c = 0; c < ev_.TOrd.FieldCount(); ++c) {
    const QString nome = ev_.TOrd.Field(c).Nome;
    static const QStringList nascosti = {"FILIDESTDOC", "FILIDESTMERCE", "RAGSOC1", "CAP1", "PROV1", "RAGSOCAGENTE",
                                         "TOTPARZ", "RIF_ESTERNO", "NOACCORPA", "PROGR_TESTA", "ID_CLI", "ID_CLI2",
                                         "PAG", "BANCA", "RESA", "IMBA", "TRASP", "CONS", "CAUSALE", "PROGRESSIVO",
                                         "RIGAPADRE", "TIPORIGA", "GIAC"};
    griglia_->setColonnaVisibile(c, !nascosti.contains(nome));
  }
  for (const char* c : {"TOTPARZ", "QTA"}) griglia_->setRiepilogo(ev_.TOrd.FindField(QLatin1String(c)), Riepilogo::Somma);
  for (int i = 0; i < Colonne().size(); ++i)
    griglia_->setPosizioneColonna(ev_.TOrd.FindField(QLatin1String(Colonne()[i].first)), i);
  griglia_->vista()->viewport()->installEventFilter(this);
  griglia_->vista()->installEventFilter(this);
  // These triggers apply to the whole view, but the model's flags let an editor open just on
  // _QTAASSEGNATA.
  griglia_->vista()->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
  griglia_->vista()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(griglia_->vista(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    // The point is in viewport coordinates, as Qt delivers it for scroll areas, hence the mapping
    // through the viewport below. Nothing opens when InitFrame built no popup or when the click is
    // not on a row; otherwise the cursor is already on the clicked row when the menu's commands
    // run.
    if (!popup_ || !VaiA(griglia_->vista()->indexAt(p))) return;
    PreparaMenu();
    popup_->popup(griglia_->vista()->viewport()->mapToGlobal(p));
  });
  l->addWidget(griglia_, 1);

  auto* opzioni = new QGroupBox(QStringLiteral("OPZIONI DI CREAZIONE DOCUMENTI DI EVASIONE/DISIMPEGNO"));
  auto* lo = new QHBoxLayout(opzioni);
  lo->addWidget(new QLabel(QStringLiteral("Scegli tipo di documento:")));
  tipo_ = new QComboBox;
  tipo_->setObjectName(QStringLiteral("TipoDocScelto"));
  lo->addWidget(tipo_);
  separa_ = new QCheckBox(QStringLiteral("SEPARA I DOCUMENTI FINALI SE RELATIVI A COMMESSE DIVERSE"));
  separa_->setObjectName(QStringLiteral("CBSeparaCommesse"));
  separa_->setChecked(true);
  lo->addWidget(separa_);
  crea_ = new QPushButton;
  crea_->setObjectName(QStringLiteral("BCreaDocumenti"));
  crea_->setMinimumHeight(40);
  lo->addWidget(crea_, 1);
  connect(crea_, &QPushButton::clicked, this, &TFrameEvasioneOrdini_RK::BCreaDocumentiClick);
  connect(tipo_, &QComboBox::currentIndexChanged, this, [this](int i) {
    ev_.tipoScelto = i;
    AggiornaBottone();
  });
  button1_ = new QPushButton(QStringLiteral("Button1"), opzioni);
  button1_->setObjectName(QStringLiteral("Button1"));
  button1_->hide();
  connect(button1_, &QPushButton::clicked, this, [this] { ev_.CalcolaDisponibilitaRigaCorrente(); });
  l->addWidget(opzioni);

  // A refused assignment on an annotated row beeps.
  ev_.TOrd.AfterPost = [this, dopo = ev_.TOrd.AfterPost](DataSet& d) {
    // The handler already installed on the dataset is kept and runs first, so a refusal it counts
    // is noticed during this same post.
    if (dopo) dopo(d);
    // The engine's count is compared with the last one seen, so a post beeps at most once: going
    // from 2 to 4 refusals gives one beep, and the next post is silent if the count is still 4.
    if (ev_.rifiutate != rifiutateViste_) {
      rifiutateViste_ = ev_.rifiutate;
      QApplication::beep();
    }
  };
}

TFrameEvasioneOrdini_RK::~TFrameEvasioneOrdini_RK() = default;

// Meant to be called once per frame, since it builds the popup anew; both registrations below call
// it right after construction. A failed initialisation is reported, but the rest still runs so
// that the frame is left filled in.
void TFrameEvasioneOrdini_RK::InitFrame(const QVariant& parametri) {
  QString errore;
  if (!ev_.Inizializza(parametri, &errore)) dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
  lista_->clear();
  // List rows are added in the order of ev_.tipi, because BQueryClick matches them back by index.
  for (const TipoOrdine& t : ev_.tipi) {
    auto* i = new QListWidgetItem(t.descrizione, lista_);
    i->setData(Qt::UserRole, t.codice);
    i->setCheckState(t.spuntato ? Qt::Checked : Qt::Unchecked);
  }
  // Must come before BQueryClick, which copies the box back into the engine and would otherwise
  // overwrite the value set by Inizializza. The other two state boxes are not loaded from the
  // engine and keep their own ticks.
  evasi_->setChecked(ev_.evasi);
  BQueryClick();
  // The popup is left out only when the user's setting is "N"; an empty or absent value allows it.
  if (dm_.QUtente.value(QStringLiteral("STAMPA_RIEPORD")).toString().trimmed() != QLatin1String("N")) {
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopGriglia"));
    const auto voce = [this](QMenu* m, const QString& t, std::function<void()> f) {
      QAction* a = m->addAction(t);
      connect(a, &QAction::triggered, this, std::move(f));
      return a;
    };
    voce(popup_, QStringLiteral("Stampa..."), [this] {
      dm_.StampaComponenti(*griglia_->model(), QStringLiteral("ReportOrdini"), QStringLiteral("Ordini"), 1);
    });
    voce(popup_, QStringLiteral("Visualizza scheda articolo/oggetto"), [this] {
      // A row with no item gives 0, since a null value converts to 0, and then no card is opened.
      const qint64 a = ev_.TOrd.Value("ARTICOLO").toLongLong();
      if (a != 0) dm_.VisualizzaSchedaArticolo(a, 0, false);
    });
    voce(popup_, QStringLiteral("Visualizza documento"),
         [this] { dm_.VisualizzaDocumento(ev_.TOrd.Value("PROGR_TESTA").toLongLong()); });
    popup_->addSeparator();
    voce(popup_, QStringLiteral("Trasforma documento"), [this] {
      QString e;
      // The order in which the two arguments are evaluated is not fixed, but Esito takes the text
      // by reference, so it sees what the command wrote into e. A by-value parameter could be
      // copied before the command ran.
      Esito(ev_.TrasformaOrdine(&e), e);
    });
    voce(popup_, QStringLiteral("Sposta data di consegna"), [this] {
      QString e;
      Esito(ev_.SpostaConsegna(&e), e);
    });
    voce(popup_, QStringLiteral("Modifica ANNOTAZIONE"), [this] {
      QString e;
      Esito(ev_.Annotazione(&e), e);
    });
    QMenu* imposta = popup_->addMenu(QStringLiteral("Imposta evasione"));
    voce(imposta, QStringLiteral("Forzata"), [this] {
      QString e;
      Esito(ev_.Forza(&e), e);
    });
    perQuantita_ = voce(imposta, QStringLiteral("Imposta evasione per quantità"), [this] {
      QString e;
      Esito(ev_.PerQuantita(&e), e);
    });
    QMenu* aspetto = popup_->addMenu(QStringLiteral("Aspetto griglia"));
    const QStringList operazioni = {"Imposta come visualizzazione predefinita", "Reset visualizzazione predefinita",
                                    "Salva impostazione delle colonne", "Carica impostazione delle colonne"};
    // The position in the list is the operation code passed to SalvaRipristinaGriglia, 0 to 3, so
    // the captions cannot be reordered freely. op is captured by value because the loop variable
    // is gone when the entry is chosen.
    for (int op = 0; op < operazioni.size(); ++op)
      voce(aspetto, operazioni[op], [this, op] { dm_.SalvaRipristinaGriglia(griglia_, ev_.parametri.layout, op, QString()); });
  }
  // Runs with or without a popup, using a code that the menu does not offer, and after the first
  // query.
  dm_.SalvaRipristinaGriglia(griglia_, ev_.parametri.layout, 4, QString());
  // Signals are blocked because clear() would report index -1 and addItems() index 0, and the
  // connected handler would store them in ev_.tipoScelto. A choice of 2 would then be lost before
  // setCurrentIndex reads it. As the handler stays silent, the button is refreshed by hand
  // afterwards.
  tipo_->blockSignals(true);
  tipo_->clear();
  tipo_->addItems(ev_.descrDest);
  tipo_->setCurrentIndex(ev_.tipoScelto);
  tipo_->blockSignals(false);
  AggiornaBottone();
}

// Copies every filter widget into the engine and then queries, so values set directly in these
// engine fields do not survive a refresh. The loop stops at the shorter of the two lists.
void TFrameEvasioneOrdini_RK::BQueryClick() {
  for (int i = 0; i < lista_->count() && i < ev_.tipi.size(); ++i)
    ev_.tipi[i].spuntato = lista_->item(i)->checkState() == Qt::Checked;
  ev_.evasi = evasi_->isChecked();
  ev_.inevasi = inevasi_->isChecked();
  ev_.parziali = parziali_->isChecked();
  ev_.periodo1 = periodo1_->currentText();
  ev_.anno1 = anno1_->currentText();
  ev_.periodo2 = periodo2_->currentText();
  ev_.anno2 = anno2_->currentText();
  // Fewer visible rows than records, say 40 of 120, means that a grid filter is active. The query
  // runs whatever the answer; "Sì" just removes the filters first.
  if (griglia_->righeVisibili() != ev_.TOrd.RecordCount() &&
      dm_.interazione().Messaggio(QStringLiteral("Rilevati filtri sulla griglia.\rSi desidera azzerarli prima di "
                                                 "eseguire la query?"),
                                  TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante)
    griglia_->rimuoviFiltri();
  QString errore;
  if (!ev_.Query(&errore)) dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
}

// Both the enabled state and the caption come from the engine, so this must be called after
// anything that may change them, such as a new destination type or a finished creation.
void TFrameEvasioneOrdini_RK::AggiornaBottone() {
  crea_->setEnabled(ev_.CreaAbilitato());
  crea_->setText(ev_.CaptionCrea());
}

// The button is disabled first so that a second click cannot start another creation while this one
// is running. AggiornaBottone then restores the state the engine allows, which need not be
// enabled. An empty summary shows no message.
void TFrameEvasioneOrdini_RK::BCreaDocumentiClick() {
  crea_->setEnabled(false);
  ev_.separaCommesse = separa_->isChecked();
  const EsitoDerivati e = ev_.CreaDocumenti();
  AggiornaBottone();
  if (!e.Riepilogo().isEmpty()) dm_.interazione().Messaggio(e.Riepilogo(), TMAvviso, QStringLiteral("Ok"));
}

// Asked again at each opening, after VaiA has moved the cursor, so the answer can follow the
// clicked row.
void TFrameEvasioneOrdini_RK::PreparaMenu() {
  if (perQuantita_) perQuantita_->setVisible(ev_.PerQuantitaVisibile());
}

// Sorting and filtering make view rows differ from records: the first visible row may be record 7.
// The cell is therefore mapped to the source model before the cursor moves. An invalid cell
// returns false and leaves the cursor where it was.
bool TFrameEvasioneOrdini_RK::VaiA(const QModelIndex& cellaVista) {
  const QModelIndex s = griglia_->indiceSorgente(cellaVista);
  return s.isValid() && ev_.TOrd.MoveTo(s.row());
}

// A command that returns false with an empty text ends without a message.
void TFrameEvasioneOrdini_RK::Esito(bool fatto, const QString& errore) {
  if (!fatto && !errore.isEmpty()) dm_.interazione().Messaggio(errore, TMErrore, QStringLiteral("Ok"));
}

bool TFrameEvasioneOrdini_RK::eventFilter(QObject* o, QEvent* e) {
  // The period boxes are made before the grid.
  if (!griglia_) return QWidget::eventFilter(o, e);
  if (e->type() == QEvent::MouseButtonDblClick)
    if (auto* c = qobject_cast<QComboBox*>(o)) {
      // Index -1 empties a box that cannot be edited, so the next query reads an empty text from
      // it; setEditText has an effect only on an editable box.
      c->setCurrentIndex(-1);
      c->setEditText(QString());
      return true;
    }
  if (o == griglia_->vista()->viewport() && e->type() == QEvent::MouseButtonPress) {
    const auto* m = static_cast<QMouseEvent*>(e);
    const QModelIndex i = griglia_->vista()->indexAt(m->position().toPoint());
    const QModelIndex s = griglia_->indiceSorgente(i);
    // The field test comes before VaiA, so a press on another column is left to the view. A press
    // on the tick column moves the cursor and goes to the engine; returning true then keeps the
    // view from handling it as well.
    if (s.isValid() && ev_.TOrd.Field(s.column()).Nome == QLatin1String("SELEZIONATO") && VaiA(i)) {
      ev_.RiordinaRiga(3);
      return true;
    }
  }
  // Leaving the grid posts a pending edit.
  if (o == griglia_->vista() && e->type() == QEvent::FocusOut && ev_.TOrd.State() == StatoDataSet::Modifica)
    ev_.TOrd.Post();
  return QWidget::eventFilter(o, e);
}

// The callbacks keep a reference to dm, which must outlive both registries. Each frame is a child
// of the widget it is created in, so Qt deletes it with that parent, and InitFrame has already run
// its query when the frame is returned.
void RegistraFinestreEvasione(TDM_RK& dm) {
  RegistroFrame::di(dm).registra(43, [&dm](TWRicarichi_RK& host, int, const QVariant& p) -> QWidget* {
    auto* f = new TFrameEvasioneOrdini_RK(dm, &host);
    f->InitFrame(p);
    return f;
  });
  // The item card's orders page.
  RegistroPagineArticolo::di(dm).registra(
      QString::fromLatin1(PaginaOrdini), [&dm](QWidget* pagina, const QString& nome, const QVariantList& p) -> QWidget* {
        auto* f = new TFrameEvasioneOrdini_RK(dm, pagina);
        // Replaces the name set by the constructor, so the page is found under the name its host
        // passed in.
        f->setObjectName(nome);
        f->InitFrame(p);
        return f;
      });
}

}  // namespace orv
