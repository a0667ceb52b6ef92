/*
 * Shows and edits one job, held in memory as the row riga_. Apri opens or re-raises a window by
 * name; the first show runs Carica, which fills the choosers, loads the row and lets Mostra copy
 * it into the widgets. Edits travel back through Cambiato, which updates riga_ and starts edit
 * mode, and BSalvaClick then stores the row or rereads it. Three flags are shared: modifica_ marks
 * unsaved work and holds the user on the card, bloccata_ makes it read-only, and mostrando_ mutes
 * widget signals while the code itself fills the widgets. Further pages are built on first request
 * from the row as it then stands.
 */
#include "jobs/ui/TWCantiere_RK.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/bindings/LetturaXML.h"
#include "core/datamodule/Login.h"
#include "core/datamodule/TDM_RK.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWPwd.h"
#include "documents/ui/TFrameDocSuDB.h"
#include "finance/ui/TFrameElencoDocumenti_RK.h"
#include "jobs/CambioIntestatario.h"
#include "jobs/DocumentiSuCommessa.h"
#include "jobs/QueryDati.h"
#include "jobs/SchedaCommessa.h"
#include "jobs/ui/TFrameAlberoCantieri_RK.h"
#include "masterdata/ui/TFrameCondizioniParticolariCliente_RK.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"

namespace orv {

namespace {

constexpr char kRegistroPagine[] = "RegistroPagineCommessa";

// Keeps the page factories as a child of the data module, so the windows on one module share them
// and they die with it. The class has no Q_OBJECT, so findChild tells it apart by object name
// alone: no other direct child of the module may carry that name.
class RegistroPagine : public QObject {
 public:
  explicit RegistroPagine(QObject* dm) : QObject(dm) { setObjectName(kRegistroPagine); }
  // Keyed by page tag, which is the position in kPagine plus one.
  QMap<int, FabbricaPaginaCommessa> fabbriche;
};

// Finds the registry or creates it on first use. The constructor sets the object name, so the next
// call finds the same object instead of making a second one.
RegistroPagine& Pagine(TDM_RK& dm) {
  if (auto* r = dm.findChild<RegistroPagine*>(kRegistroPagine, Qt::FindDirectChildrenOnly))
    return *r;
  return *new RegistroPagine(&dm);  // owned by the data module
}

// The order is fixed: tag n shows entry n - 1, so tag 4 is "PREVENTIVI", and SceltaPaginaClick
// chooses the content by these same numbers. Moving an entry would put a title on another page's
// content.
const QStringList kPagine = {"PRINCIPALE",         "SOTTOCOMMESSE",         "CONDIZIONI PARTICOLARI",
                             "PREVENTIVI",         "RAPPORTINI DEI TECNICI", "VERBALI DI INTERVENTO",
                             "ALTRI DOCUMENTI",    "TOTALIZZAZIONI",        "FILES ESTERNI"};

// The four fields of the delivery-term and discount-sheet choosers (control tags 0 to 3).
struct Condizione {
  // Column of riga_ that takes the chosen text, and also the key of its line edit in campi_.
  const char* descrizione;
  const char* codice;  // null: the discount sheet keeps only its name
  // Must return the code first and the description second. Null: the entries come from the
  // price-list call instead of a query.
  const char* sql;
};
// Indexed by control tag, in the same order as the labels in the constructor: tag 1 is RESA in
// both.
const Condizione kCondizioni[] = {
    {"DESCRIZIONE_CONSEGNA", "CONS", "Select CODICE, DESCCONS as DESCR from CONSEGNA order by DESCCONS"},
    {"DESCRIZIONE_RESA", "RESA", "Select CODICE, DESCRESA as DESCR from RESA     order by DESCRESA"},
    {"DESCRIZIONE_IMBALLI", "IMBA", "Select CODICE, DESCIMB as  DESCR from IMBALLI  order by DESCIMB"},
    {"SCHEDASCONTO", nullptr, nullptr}};

// Turns a row value into field text: a date as dd/MM/yyyy, a double in Italian form with two
// decimals, so 12345.5 gives "12.345,50". Cambiato reads amounts back with the same locale. A
// missing column gives an empty text.
QString Testo(const QVariant& v) {
  if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString("dd/MM/yyyy");
  if (v.metaType().id() == QMetaType::Double) return QLocale(QLocale::Italian).toString(v.toDouble(), 'f', 2);
  return v.toString();
}

}  // namespace

// A second factory for the same tag replaces the first. Windows that have already built that page
// keep the one they have.
void RegistraPaginaCommessa(TDM_RK& dm, int tag, FabbricaPaginaCommessa fabbrica) {
  Pagine(dm).fabbriche.insert(tag, std::move(fabbrica));
}

// The object name is the identity of a window. If one with this name is open it is only brought to
// the front, and the other arguments are ignored. The returned window deletes itself when closed,
// so callers must not keep the pointer beyond that.
TWCantiere_RK* TWCantiere_RK::Apri(TDM_RK& dm, const QString& nome, const QString& caption,
                                   qint64 commessa, qint64 padre, qint64 committente, int periodo,
                                   int anno) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* c = qobject_cast<TWCantiere_RK*>(w); c && c->objectName() == nome) {
      c->show();
      c->raise();
      c->activateWindow();
      return c;
    }
  auto* c = new TWCantiere_RK(dm);
  c->setObjectName(nome);
  c->setWindowTitle(caption);
  c->_idcommessa = commessa;
  c->_idcommessapadre = padre;
  c->_idcommittente = committente;
  c->_init_periodo = periodo;
  c->_init_anno = anno;
  // Showing comes last, because the first show event runs Carica, which reads the ids and the
  // initial period set above.
  c->show();
  return c;
}

// Builds the widgets and connects them, but reads nothing from the database; that waits for
// Carica. Changes made by code must not look like user edits, so handlers of signals that also
// fire on programmatic changes test mostrando_.
TWCantiere_RK::TWCantiere_RK(TDM_RK& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
  setAttribute(Qt::WA_DeleteOnClose);
  // A table of at most one row, ID and NOTE, handed to the document pages so that they can write
  // to the job's note without knowing this window.
  datasource_ = std::make_unique<MemTable>();
  datasource_->AggiungiCampo(QStringLiteral("ID"), TipoDato::Intero64);
  datasource_->AggiungiCampo(QStringLiteral("NOTE"), TipoDato::Memo);
  datasource_->Open();
  // Posts made while the card is being filled come from AllineaDatasource and pass without a save.
  // Any other post is a real change of the note and goes through SalvaDaDatasource.
  datasource_->BeforePost = [this](DataSet& d) { return mostrando_ || SalvaDaDatasource(d); };
  resize(1000, 640);
  auto* lay = new QVBoxLayout(this);
  auto* testa = new QHBoxLayout;
  auto* elenco = new QToolButton(this);
  elenco->setObjectName(QStringLiteral("BPagine"));
  elenco->setText(QStringLiteral("Pagine"));
  elenco->setPopupMode(QToolButton::InstantPopup);
  menuPagine_ = new QMenu(elenco);
  elenco->setMenu(menuPagine_);
  // The entries are rebuilt at each opening. The tag is captured by value, since the loop variable
  // is gone when an entry is clicked.
  connect(menuPagine_, &QMenu::aboutToShow, this, [this] {
    menuPagine_->clear();
    for (int tag = 1; tag <= kPagine.size(); ++tag)
      menuPagine_->addAction(kPagine[tag - 1], this, [this, tag] { SceltaPaginaClick(tag); });
  });
  testa->addWidget(elenco);
  testa->addStretch();
  lay->addLayout(testa);
  pagineTab_ = new QTabWidget(this);
  pagineTab_->setObjectName(QStringLiteral("RaccoglitorePagine"));
  lay->addWidget(pagineTab_, 1);
  // The main page scrolls on small screens, so that nothing of it is out of reach.
  auto* scorre = new QScrollArea;
  scorre->setWidgetResizable(true);
  scorre->setFrameShape(QFrame::NoFrame);
  auto* principale = new QWidget;
  scorre->setWidget(principale);
  pagineTab_->addTab(scorre, kPagine[0]);
  // The main page is entered as already built, so SceltaPaginaClick only brings it to the front.
  pagine_.insert(1, scorre);

  auto* corpo = new QHBoxLayout(principale);
  auto* dettagli = new QGroupBox(QStringLiteral("DETTAGLI DELLA COMMESSA"), principale);
  auto* g = new QGridLayout(dettagli);
  // Makes a line edit bound to a column of riga_: the name is the object name, the key in campi_
  // and the column that Mostra reads. It listens to textEdited, which fires for typing but not for
  // setText, so filling the field does not count as an edit.
  const auto campo = [this](const QString& nome, bool soloLettura, QWidget* dove) {
    auto* e = new QLineEdit(dove);
    e->setObjectName(nome);
    e->setReadOnly(soloLettura);
    // Remembers that the field is read-only for good; without it ApplicaBlocco would open the
    // field when the card is unlocked.
    e->setProperty("soloLettura", soloLettura);
    campi_.insert(nome, e);
    if (!soloLettura)
      connect(e, &QLineEdit::textEdited, this, [this, nome](const QString& t) { Cambiato(nome, t); });
    return e;
  };
  // Builds the address box of one party. The suffix n picks its columns: with "2", RAGSOC becomes
  // RAGSOC2. The box goes out through the reference and the chooser button is returned, so that
  // the caller can connect it.
  const auto indirizzo = [&](const QString& titolo, const QString& id, const QString& riga,
                             const QString& n, QGroupBox*& box) {
    box = new QGroupBox(titolo, dettagli);
    auto* f = new QFormLayout(box);
    f->addRow(QStringLiteral("ID:"), campo(id, true, box));
    auto* r = new QHBoxLayout;
    r->addWidget(campo(riga, true, box));
    auto* scegli = new QToolButton(box);
    scegli->setText(QStringLiteral("..."));
    scegli->setObjectName(QStringLiteral("Scegli") + riga);
    r->addWidget(scegli);
    f->addRow(QStringLiteral("INDIRIZZO:"), r);
    for (const QString c : {"RAGSOC", "INDIRIZZO", "CAP", "CITTA", "PROV"})
      f->addRow(c + ':', campo(c + n, true, box));
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    return scegli;
  };
  QToolButton* sceltaCommittente =
      indirizzo(QStringLiteral("COMMITTENTE"), "COMMITTENTE", "INDIRIZZOCOMMITTENTE", "1", boxCommittente_);
  QToolButton* sceltaCliente =
      indirizzo(QStringLiteral("CLIENTE FINALE"), "CLIENTEFINALE", "INDIRIZZOCLIENTE", "2", boxCliente_);
  connect(sceltaCommittente, &QToolButton::clicked, this, [this] { SceltaIndirizzoCommittente(); });
  connect(sceltaCliente, &QToolButton::clicked, this, [this] { SceltaClienteFinale(); });
  // The number 1 stands for the committente and 2 for the final client, as MenuCambio and
  // Cambia1Click expect. The init captures copy the structured bindings, which a lambda could not
  // capture directly before C++20.
  for (auto [box, tipo] : {std::pair{boxCommittente_, 1}, std::pair{boxCliente_, 2}})
    connect(box, &QWidget::customContextMenuRequested, this, [this, box = box, tipo = tipo](const QPoint& p) {
      MenuCambio(tipo)->popup(box->mapToGlobal(p));
    });
  auto* anagrafica = new QGroupBox(QStringLiteral("ANAGRAFICA"), dettagli);
  auto* ga = new QHBoxLayout(anagrafica);
  ga->addWidget(boxCommittente_);
  ga->addWidget(boxCliente_);
  g->addWidget(anagrafica, 0, 0, 1, 2);

  auto* gruppoNote = new QGroupBox(QStringLiteral("NOTE"), dettagli);
  new QVBoxLayout(gruppoNote);
  note_ = new QPlainTextEdit(gruppoNote);
  note_->setObjectName(QStringLiteral("NOTE"));
  note_->setMinimumHeight(60);
  gruppoNote->layout()->addWidget(note_);
  // Unlike textEdited, textChanged also fires on setPlainText, so without the guard every display
  // of the row would start edit mode.
  connect(note_, &QPlainTextEdit::textChanged, this, [this] {
    if (!mostrando_) Cambiato(QStringLiteral("NOTE"), note_->toPlainText());
  });
  g->addWidget(gruppoNote, 1, 0);

  auto* accordi = new QGroupBox(QStringLiteral("ACCORDI COMMERCIALI"), dettagli);
  auto* fa = new QFormLayout(accordi);
  auto* ordine = new QHBoxLayout;
  ordine->addWidget(campo("RIFORDINE", false, accordi));
  flagOrdine_ = new QCheckBox(accordi);
  flagOrdine_->setToolTip(QStringLiteral("RIPORTA SU DOCUMENTI DERIVATI"));
  ordine->addWidget(flagOrdine_);
  fa->addRow(QStringLiteral("RIFERIMENTO ORDINE"), ordine);
  fa->addRow(QStringLiteral("COSTI STIMATI"), campo("COSTOLAVORI", false, accordi));
  fa->addRow(QStringLiteral("IMPORTO"), campo("IMPORTOLAVORI", false, accordi));
  // The delivery terms and the discount sheet: chosen (first button) or emptied (second).
  const QStringList condizioni = {"MODALITA DI CONSEGNA", "RESA", "IMBALLO", "SCHEDA SCONTO"};
  // The tag is both the row of this form and the index into kCondizioni. The text field is
  // read-only because its value must come from the chooser together with the code.
  for (int tag = 0; tag < condizioni.size(); ++tag) {
    auto* r = new QHBoxLayout;
    r->addWidget(campo(QString::fromLatin1(kCondizioni[tag].descrizione), true, accordi));
    for (bool svuota : {false, true}) {
      auto* b = new QToolButton(accordi);
      b->setText(svuota ? QStringLiteral("X") : QStringLiteral("..."));
      // Names come out as Condizione0_1 for choosing and Condizione0_2 for emptying the first
      // field.
      b->setObjectName(QStringLiteral("Condizione%1_%2").arg(tag).arg(svuota ? 2 : 1));
      connect(b, &QToolButton::clicked, this, [this, tag, svuota] { SceltaCondizioni(tag, svuota); });
      r->addWidget(b);
    }
    if (tag == 3) {
      // Created only in the discount-sheet row, and needed by the connect loop further down, which
      // must therefore stay after this one.
      flagScheda_ = new QCheckBox(accordi);
      flagScheda_->setToolTip(QStringLiteral("RIPORTA SU DOCUMENTI DERIVATI"));
      r->addWidget(flagScheda_);
    }
    fa->addRow(condizioni[tag], r);
  }
  listino_ = new QComboBox(accordi);
  for (int i = 0; i <= 8; ++i) listino_->addItem(QString::number(i));
  fa->addRow(QStringLiteral("LISTINO"), listino_);
  // Both flags are kept in the row as the letters "S" and "N", and Mostra ticks the box only for
  // "S".
  for (auto [casella, nome] : {std::pair{flagOrdine_, "FLAG_RIFORDINE"}, std::pair{flagScheda_, "FLAG_SCHEDASCONTO"}})
    connect(casella, &QCheckBox::toggled, this, [this, nome = QString::fromLatin1(nome)](bool v) {
      if (!mostrando_) Cambiato(nome, v ? QStringLiteral("S") : QStringLiteral("N"));
    });
  connect(listino_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!mostrando_) Cambiato(QStringLiteral("LISTINO"), t);
  });
  g->addWidget(accordi, 1, 1);

  auto* identificativi = new QGroupBox(QStringLiteral("IDENTIFICATIVI COMMESSA"), dettagli);
  auto* fi = new QFormLayout(identificativi);
  fi->addRow(QStringLiteral("ID"), campo("ID", true, identificativi));
  fi->addRow(QStringLiteral("CODICE"), campo("CODICESTR", false, identificativi));
  aperta_ = new QDateEdit(identificativi);
  aperta_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  aperta_->setCalendarPopup(true);
  fi->addRow(QStringLiteral("APERTO IL"), aperta_);
  connect(aperta_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
    if (!mostrando_) Cambiato(QStringLiteral("DATAAPE"), d);
  });
  // Worked out from the code and the opening date in Cambiato, hence not typed by the user.
  fi->addRow(QString(), campo("CODICE2", true, identificativi));
  fi->addRow(QStringLiteral("DESCRIZIONE BREVE"), campo("DESCRIZIONE", false, identificativi));
  fi->addRow(QStringLiteral("CAPOCANTIERE"), campo("CAPOCANT", true, identificativi));
  fi->addRow(QString(), campo("LOOKCAPOCANTIERE", true, identificativi));
  // The check runs when the field is left or Enter is pressed, not at each key, so a half-typed
  // code does not disable the button.
  connect(campi_["CODICESTR"], &QLineEdit::editingFinished, this, [this] { ControllaSalva(); });
  connect(campi_["DESCRIZIONE"], &QLineEdit::editingFinished, this, [this] { ControllaSalva(); });
  g->addWidget(identificativi, 2, 0);
  todo_ = new QGroupBox(QStringLiteral("TO-DO LIST"), dettagli);
  todo_->setObjectName(QStringLiteral("GruppoTodo"));
  // The layout attaches itself to the group; VisualizzaTodo later reaches it through layout() to
  // add the boxes.
  new QHBoxLayout(todo_);
  todo_->hide();
  g->addWidget(todo_, 2, 1);
  corpo->addWidget(dettagli, 3);

  auto* destra = new QVBoxLayout;
  auto* statoBox = new QGroupBox(QStringLiteral("STATO COMMESSA"), principale);
  auto* fs = new QFormLayout(statoBox);
  chiusura_ = new QLabel(statoBox);
  chiusura_->setObjectName(QStringLiteral("DATACHIU"));
  chiusura_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* menuChiusura = new QMenu(this);
  menuChiusura->addAction(QStringLiteral("Chiudi la commessa/sottocommessa"), this,
                          [this] { Chiudilacommessasottocommessa1Click(true); });
  menuChiusura->addAction(QStringLiteral("Apri/Riapri la commessa"), this,
                          [this] { Chiudilacommessasottocommessa1Click(false); });
  connect(chiusura_, &QWidget::customContextMenuRequested, this,
          [this, menuChiusura](const QPoint& p) { menuChiusura->popup(chiusura_->mapToGlobal(p)); });
  fs->addRow(QStringLiteral("ULTIMO CAMBIO:"), chiusura_);
  stato_ = new QComboBox(statoBox);
  stato_->setObjectName(QStringLiteral("STATO"));
  fs->addRow(QStringLiteral("STATO:"), stato_);
  // The row stores the state's code, held as item data, and not the description the user sees.
  connect(stato_, &QComboBox::currentIndexChanged, this, [this] {
    if (!mostrando_) Cambiato(QStringLiteral("STATO"), stato_->currentData());
  });
  destra->addWidget(statoBox);
  auto* doc = new QGroupBox(QStringLiteral("DOC. COLLEGATI"), principale);
  auto* fd = new QFormLayout(doc);
  periodo_ = new QComboBox(doc);
  anno_ = new QComboBox(doc);
  anno_->setEditable(true);
  auto* conta = new QHBoxLayout;
  conta->addWidget(periodo_);
  conta->addWidget(anno_);
  fd->addRow(QStringLiteral("CONTA NEL PERIODO"), conta);
  sottocommesse_ = new QCheckBox(QStringLiteral("SOTTOCOMMESSE"), doc);
  fd->addRow(sottocommesse_);
  // Each label is keyed by its counter column, so BContaInterventiClick can pair it with the
  // number at the same position.
  for (const QString& c : ColonneContatori()) {
    auto* l = new QLabel(QStringLiteral("0"), doc);
    l->setObjectName(QStringLiteral("Conta") + c);
    contatori_.insert(c, l);
    fd->addRow(c, l);
  }
  auto* ricalcola = new QPushButton(QStringLiteral("Ricalcola"), doc);
  connect(ricalcola, &QPushButton::clicked, this, [this] { BContaInterventiClick(); });
  fd->addRow(ricalcola);
  destra->addWidget(doc);
  auto* nuovoDoc = new QToolButton(principale);
  nuovoDoc->setText(QStringLiteral("Nuovo documento"));
  nuovoDoc->setObjectName(QStringLiteral("cxImage1"));
  nuovoDoc->setPopupMode(QToolButton::InstantPopup);
  menuDocumenti_ = new QMenu(nuovoDoc);
  nuovoDoc->setMenu(menuDocumenti_);
  destra->addWidget(nuovoDoc);
  destra->addStretch();
  corpo->addLayout(destra, 1);

  auto* piede = new QHBoxLayout;
  piede->addStretch();
  annulla_ = new QPushButton(QStringLiteral("Annulla"), this);
  salva_ = new QPushButton(QStringLiteral("Salva"), this);
  blocca_ = new QPushButton(QStringLiteral("Blocca/Sblocca scheda"), this);
  piede->addWidget(annulla_);
  piede->addWidget(salva_);
  piede->addWidget(blocca_);
  lay->addLayout(piede);
  connect(salva_, &QPushButton::clicked, this, [this] { BSalvaClick(true); });
  connect(annulla_, &QPushButton::clicked, this, [this] { BSalvaClick(false); });
  connect(blocca_, &QPushButton::clicked, this, [this] { BloccaSbloccaClick(); });
  // Going back to page 0 emits this signal again, but with index 0, so the handler does not loop.
  connect(pagineTab_, &QTabWidget::currentChanged, this, [this](int indice) {
    // No page may be changed while the row is edited.
    if (modifica_ && indice != 0) pagineTab_->setCurrentIndex(0);
  });
  menuTask_ = new QMenu(this);
  ImpostaModifica(false);
}

// A window can be shown many times, for example after being hidden; only the first show loads it,
// so later ones do not discard edits.
void TWCantiere_RK::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (!caricata_) Carica();
}

void TWCantiere_RK::Carica() {
  if (caricata_) return;
  // Set before any work, so a show event arriving while a message is open cannot start a second
  // load. It stays set even if loading fails.
  caricata_ = true;
  // Creation and show: the skin, the periods, the states, the documents' menu.
  if (dm_.skin()) dm_.skin()->SettaGrafica(this, 0, true);
  TFrameAlberoCantieri_RK::CaricaPeriodi(periodo_, anno_);
  // A negative period or year keeps whatever CaricaPeriodi selected.
  if (_init_periodo >= 0) periodo_->setCurrentIndex(_init_periodo);
  if (_init_anno >= 0) anno_->setCurrentIndex(_init_anno);
  // Adding the first state to the empty combo changes its current index. Without the flag that
  // would write STATO into the row and start edit mode before any row is loaded.
  mostrando_ = true;
  try {
    for (const StatoCommessa& s : DatiCommesse(dm_.Connessione).Stati())
      stato_->addItem(s.descrizione, s.codice);
    // The null test is needed because in SQL null<>'S' is not true, so types with no cancellation
    // mark would otherwise drop out of the menu.
    QueryDati q(dm_.Connessione,
                "Select CODICE, DESCRIZIONE from TIPODOCEM where DACOMMESSA='S' and "
                "((CANCELLATO<>'S') or (CANCELLATO is null)) order by DESCRIZIONE");
    while (q.next()) {
      // The menu action carries this position, and Mandatino1Click uses it to find the type's
      // code; list and menu must grow together.
      const int i = ListaDocMenu.size();
      ListaDocMenu << q.value(0).toString().trimmed();
      menuDocumenti_->addAction(q.value(1).toString().trimmed(), this, [this, i] { Mandatino1Click(i); });
    }
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
  }
  // Placed after the catch, so the flag is also cleared when a query fails. Left set, it would
  // make Cambiato ignore all later edits.
  mostrando_ = false;
  // A missing user row or an empty right counts as permission; with a value present, only "S"
  // enables the menu.
  const QString documenti = dm_.QUtente.isEmpty() ? QString() : dm_.QUtente.value("INSEMOD_DOC").toString().trimmed();
  menuDocumenti_->setEnabled(documenti.isEmpty() || documenti == QLatin1String("S"));
  BloccaSbloccaClick();  // a shown card starts locked
  try {
    // Id 0 means a new job, prepared from its parent and committente. It goes straight into edit
    // mode, which overrides the lock, so its fields can be filled at once.
    if (_idcommessa == 0) {
      riga_ = SchedaCommessa(dm_).Nuova(_idcommessapadre, _idcommittente);
      ImpostaModifica(true);
    } else {
      riga_ = SchedaCommessa(dm_).Leggi(_idcommessa);
    }
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
  }
  Mostra();
  // Must follow the load, as the counts are asked for by the row's CODICECOMPLETO2.
  BContaInterventiClick();
}

TWCantiere_RK::~TWCantiere_RK() = default;

// The table stays owned by the window, so the pointer is valid only as long as the window lives.
DataSet* TWCantiere_RK::DatasourceCommessa() const { return datasource_.get(); }

// Gives back the stored row, or an empty one on failure with the reason in motivo. Database errors
// are turned into that same result, so callers have a single failure to test.
RigaCommessa TWCantiere_RK::SalvaRiga(const RigaCommessa& riga, QString& motivo) const {
  try {
    return SchedaCommessa(dm_).Salva(riga, &motivo);
  } catch (const ErroreDati& e) {
    motivo = e.testo();
    return {};
  }
}

// Rebuilds the table from riga_. It must run with mostrando_ set, as Mostra does, or the Post
// below would trigger a save. A job not yet stored has no ID and leaves the table empty.
void TWCantiere_RK::AllineaDatasource() {
  // Drops a half-made edit before the table is emptied.
  datasource_->Cancel();
  datasource_->EmptyTable();
  if (riga_.value("ID").toLongLong() <= 0) return;
  datasource_->Append();
  datasource_->SetValue("ID", riga_.value("ID"));
  datasource_->SetValue("NOTE", riga_.value("NOTE"));
  datasource_->Post();
}

// Stores a note posted by a document page. The result decides the post: false when the card has
// pending edits, is locked or the save is refused, each with a message to the user.
bool TWCantiere_RK::SalvaDaDatasource(DataSet& d) {
  // Pending edits of the card are the user's to save or drop first; a locked card takes nothing.
  if (modifica_) {
    dm_.interazione().Messaggio(QString::fromUtf8(MsgSchedaSalvaAnnulla), TMInformazione, QStringLiteral("Ok"));
    return false;
  }
  if (!Libera()) return false;
  // Works on a copy, so riga_ keeps the last stored values if the save is refused.
  RigaCommessa r = riga_;
  r["NOTE"] = d.Value("NOTE");
  QString motivo;
  const RigaCommessa salvata = SalvaRiga(r, motivo);
  if (salvata.isEmpty()) {
    dm_.interazione().Messaggio(motivo, TMAvviso, QStringLiteral("Ok"));
    return false;
  }
  riga_ = salvata;
  // Only the note field is refreshed. Calling Mostra here would run AllineaDatasource and empty
  // the very table that is being posted.
  mostrando_ = true;
  note_->setPlainText(riga_.value("NOTE").toString());
  mostrando_ = false;
  return true;
}

// Copies riga_ into every widget, in one direction only. It clears mostrando_ before the last two
// steps, so callers cannot rely on the flag staying set. It also rereads the tasks from the
// database through VisualizzaTodo.
void TWCantiere_RK::Mostra() {
  mostrando_ = true;
  AllineaDatasource();
  for (auto it = campi_.cbegin(); it != campi_.cend(); ++it) it.value()->setText(Testo(riga_.value(it.key())));
  note_->setPlainText(riga_.value("NOTE").toString());
  aperta_->setDate(riga_.value("DATAAPE").toDate());
  listino_->setCurrentText(riga_.value("LISTINO").toString().trimmed());
  flagOrdine_->setChecked(riga_.value("FLAG_RIFORDINE").toString() == QLatin1String("S"));
  flagScheda_->setChecked(riga_.value("FLAG_SCHEDASCONTO").toString() == QLatin1String("S"));
  // A code not in the list gives -1, which shows no state at all.
  stato_->setCurrentIndex(stato_->findData(riga_.value("STATO").toString().trimmed()));
  chiusura_->setText(Testo(riga_.value("DATACHIU")));
  mostrando_ = false;
  VisualizzaTodo();
  ApplicaBlocco();
}

// The way user input gets into riga_. Each accepted change starts edit mode, even if the new value
// equals the old one.
void TWCantiere_RK::Cambiato(const QString& campo, const QVariant& valore) {
  if (mostrando_) return;
  QVariant v = valore;
  // Amounts are read the Italian way first, so "1.234,50" becomes 1234.5. If that fails the plain
  // form is tried, so "12.5" becomes 12.5. Text that is no number, or an empty field, is stored as
  // 0. Note that "1.234" is read as 1234.
  if (campo == QLatin1String("COSTOLAVORI") || campo == QLatin1String("IMPORTOLAVORI")) {
    bool ok = false;
    const double n = QLocale(QLocale::Italian).toDouble(valore.toString(), &ok);
    v = ok ? QVariant(n) : QVariant(valore.toString().toDouble());
  }
  riga_[campo] = v;
  // The derived code depends on both values, so either change refreshes it. setText emits no
  // textEdited, so this does not come back here.
  if (campo == QLatin1String("CODICESTR") || campo == QLatin1String("DATAAPE"))
    campi_["CODICE2"]->setText(Codice2(riga_.value("CODICESTR").toString(), riga_.value("DATAAPE").toDate()));
  ImpostaModifica(true);
}

// Also brings the button back after a refused save, since BSalvaClick disables it until the code
// or description has been looked at again.
void TWCantiere_RK::ControllaSalva() {
  // The code must be filled and hold no "."; the description must be filled.
  salva_->setEnabled(MotivoNonSalvabile(riga_).isEmpty());
}

// Swaps the Save and Cancel buttons with the lock button, so the lock cannot be toggled from there
// with edits pending. It does not touch the fields' read-only state, which follows at the next
// ApplicaBlocco.
void TWCantiere_RK::ImpostaModifica(bool modifica) {
  modifica_ = modifica;
  salva_->setVisible(modifica);
  annulla_->setVisible(modifica);
  blocca_->setVisible(!modifica);
  // Save is made usable again for the next edit, in case a refused save had disabled it.
  if (!modifica) salva_->setEnabled(true);
}

void TWCantiere_RK::BloccaSbloccaClick() {
  bloccata_ = !bloccata_;
  ApplicaBlocco();
}

// The right "N" forbids changes in every case. Otherwise edit mode wins over the lock: a new job
// starts locked yet is editable because modifica_ is set. No user row or an empty right counts as
// allowed.
bool TWCantiere_RK::Modificabile() const {
  const QString diritto = dm_.QUtente.isEmpty() ? QString() : dm_.QUtente.value("INSEMOD_CANT").toString().trimmed();
  return diritto != QLatin1String("N") && (!bloccata_ || modifica_);
}

void TWCantiere_RK::ApplicaBlocco() {
  const bool modificabile = Modificabile();
  // Unlocking opens only the fields not marked read-only at creation; ids, addresses and chosen
  // conditions stay closed to typing.
  for (QLineEdit* e : campi_) e->setReadOnly(e->property("soloLettura").toBool() || !modificabile);
  note_->setReadOnly(!modificabile);
  for (QWidget* w : std::initializer_list<QWidget*>{aperta_, listino_, flagOrdine_, flagScheda_, stato_})
    w->setEnabled(modificabile);
  blocca_->setText(bloccata_ ? QStringLiteral("Blocca/Sblocca scheda (bloccata)")
                             : QStringLiteral("Blocca/Sblocca scheda"));
}

// Gate for actions that would change the row: it passes in edit mode or on an unlocked card, and
// otherwise tells the user why nothing happens.
bool TWCantiere_RK::Libera() {
  if (modifica_ || !bloccata_) return true;
  dm_.interazione().Messaggio(QString::fromUtf8(MsgSchedaBloccata), TMInformazione, QStringLiteral("Ok"));
  return false;
}

// Saves with true, drops the edits with false. The result is false when the job or its conditions
// could not be stored.
bool TWCantiere_RK::BSalvaClick(bool salva) {
  if (!salva) {
    if (riga_.value("ID").toLongLong() == 0) {
      // Edit mode must end before close(), because closeEvent refuses to close while it is on. A
      // job never stored has no row to reread, so cancelling it closes the window.
      ImpostaModifica(false);
      close();
      return true;
    }
    Leggi();
    ImpostaModifica(false);
    return true;
  }
  QString motivo;
  const RigaCommessa salvata = SalvaRiga(riga_, motivo);
  if (salvata.isEmpty()) {
    // The card stays in edit mode with the user's values intact; the button returns once
    // ControllaSalva finds the row acceptable.
    salva_->setEnabled(false);
    dm_.interazione().Messaggio(motivo, TMAvviso, QStringLiteral("Ok"));
    return false;
  }
  riga_ = salvata;
  // A new job receives its id only here, and Leggi needs it for every later reread.
  _idcommessa = riga_.value("ID").toLongLong();
  // Edit mode ends before Mostra, so that the ApplicaBlocco inside it puts the lock back on the
  // fields.
  ImpostaModifica(false);
  Mostra();
  // The special conditions shown are saved with the job.
  if (condizioni_ && !condizioni_->Salva(&motivo)) {
    dm_.interazione().Messaggio(motivo, TMErrore, QStringLiteral("Ok"));
    return false;
  }
  return true;
}

// If the read fails, riga_ keeps its previous content, and that is what gets shown.
void TWCantiere_RK::Leggi() {
  try {
    riga_ = SchedaCommessa(dm_).Leggi(_idcommessa);
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
  }
  Mostra();
}

void TWCantiere_RK::BContaInterventiClick() {
  // Starts with zeros, so a failed count shows 0 everywhere instead of old numbers. The result
  // must follow the order of ColonneContatori, because the loop pairs them by position.
  QVector<int> n(ColonneContatori().size(), 0);
  try {
    n = SchedaCommessa(dm_).Contatori(riga_.value("CODICECOMPLETO2").toString(),
                                      sottocommesse_->isChecked(), periodo_->currentText(),
                                      anno_->currentText());
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
  }
  for (int i = 0; i < n.size(); ++i) contatori_[ColonneContatori()[i]]->setText(QString::number(n[i]));
}

// In edit mode the new state only enters the row and waits for the save. Otherwise it is written
// at once, and Leggi then replaces the values set here with those of the database, also after an
// error.
void TWCantiere_RK::Chiudilacommessasottocommessa1Click(bool chiudi) {
  riga_["STATO"] = chiudi ? QStringLiteral("C") : QStringLiteral("A");
  if (chiudi) riga_["DATACHIU"] = QDate::currentDate();
  if (modifica_) {
    Mostra();  // saved with the next "Salva"
    return;
  }
  const qint64 id = riga_.value("ID").toLongLong();
  if (id > 0) {
    try {
      SchedaCommessa(dm_).ChiudiRiapri(id, chiudi);
    } catch (const ErroreDati& e) {
      dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    }
    Leggi();
  }
}

// Opens a page by tag and returns false if it may not: during edit mode, for a tag out of range,
// or for a page that needs a stored job. A page is built once and then reused.
bool TWCantiere_RK::SceltaPaginaClick(int tag) {
  if (modifica_ || tag < 1 || tag > kPagine.size()) return false;
  if (QWidget* p = pagine_.value(tag)) {
    pagineTab_->setCurrentWidget(p);
    return true;
  }
  const qint64 id = riga_.value("ID").toLongLong();
  // Conditions and files belong to a saved job (job 0 would read every job's conditions).
  if ((tag == 3 || tag == 9) && id < 1) return false;
  auto* pagina = new QWidget;
  // The name takes the first five letters of the title, so "PREVENTIVI" gives PAGINA_PREVE.
  pagina->setObjectName(QStringLiteral("PAGINA_") + kPagine[tag - 1].left(5));
  pagina->setProperty("tag", tag);
  auto* lay = new QVBoxLayout(pagina);
  QWidget* contenuto = nullptr;
  if (tag == 2) {
    auto* f = new TFrameAlberoCantieri_RK(dm_, pagina);
    f->setObjectName(QStringLiteral("FrameSottocommesse"));
    f->InitFrameAlberoCantieri({0, riga_.value("ID"), riga_.value("LIVELLO"),
                                riga_.value("CODICECOMPLETO2"), QString(), QString(), QString(), true});
    contenuto = f;
  } else if (tag == 3) {
    auto* f = new TFrameCondizioniParticolariCliente_RK(dm_, pagina);
    f->setObjectName(QStringLiteral("FrameCondizioni"));
    f->InitFrame(0, id);
    // Kept so that BSalvaClick can store the conditions together with the job.
    condizioni_ = f;
    CondizioniParticolari* c = f->condizioni();
    // Asked at the moment of use, so the grid follows later changes of the lock, the right and
    // edit mode without being told.
    c->editabile = [this] { return Modificabile(); };
    // A change of the conditions is a change of the card: "Salva" is offered.
    c->modificato = [this, c] {
      if (!c->Modificato() || modifica_) return;
      // Edit mode starts here while another page is in front. From it the user can go only to the
      // main page, where Save and the pending fields are.
      ImpostaModifica(true);
      // Needed because edit mode overrides the lock, so the card's fields must be opened too.
      ApplicaBlocco();
    };
    contenuto = f;
  } else if (tag == 9) {
    auto* f = new TFrameDocSuDB(dm_, pagina);
    f->setObjectName(QStringLiteral("FRAMEDOC_") + QString::number(id));
    f->InitFrameDocSuDB({dm_.FILE_CONFIGURAZIONE, QStringLiteral("DocExtOV"), QStringLiteral("CANTIERI"),
                         id, QStringLiteral("Cantieri"), QString(), QString(), QString(), QString()});
    contenuto = f;
  } else if (tag >= 4 && tag <= 7) {
    // The job's documents of one kind; a job sheet dropped on their job picture notes this card.
    static const char* const nomi[] = {"FramePreventivi", "FrameRapportini", "FrameVerbali", "FrameAltriDoc"};
    // Both arrays are indexed by tag - 4: tag 5 gives "FrameRapportini" with type "BUO". Tag 7 has
    // no type of its own and passes "S" in the next parameter, where the others pass "N".
    static const char* const tipi[] = {"OFF", "BUO", "VER", ""};
    auto* f = new TFrameElencoDocumenti_RK(dm_, pagina);
    f->setObjectName(QString::fromLatin1(nomi[tag - 4]));
    // A note posted by the frame through this table runs into the BeforePost hook and is stored by
    // SalvaDaDatasource.
    f->DatasourceCommessa = datasource_.get();
    f->InitFrameDocumenti(QVariantList{QStringLiteral("0"), QString(), QString::fromLatin1(tipi[tag - 4]),
                                       tag == 7 ? QStringLiteral("S") : QStringLiteral("N"), QStringLiteral("S"),
                                       QString(), QStringLiteral("S"), riga_.value("CODICECOMPLETO2"),
                                       riga_.value("CODICECOMPLETO")});
    contenuto = f;
  } else if (const auto fabbrica = Pagine(dm_).fabbriche.value(tag)) {
    // Reached only by tag 8, since the branches above take 2 to 7 and 9, and page 1 always exists.
    contenuto = fabbrica(dm_, tag, riga_, pagina);
  }
  // With no factory registered the page is added empty and remembered, so one registered later has
  // no effect in this window.
  if (contenuto) lay->addWidget(contenuto);
  pagine_.insert(tag, pagina);
  pagineTab_->addTab(pagina, kPagine[tag - 1]);
  pagineTab_->setCurrentWidget(pagina);
  return true;
}

// A new document takes its job code and note from the row, so the row must be stored and free of
// pending edits first.
void TWCantiere_RK::Mandatino1Click(int indice) {
  if (riga_.value("ID").toLongLong() == 0 || modifica_) {
    dm_.interazione().Messaggio(QString::fromUtf8(MsgSalvaPrima), TMInformazione, QStringLiteral("Ok"));
    return;
  }
  NuovoDocumentoSuCommessa(dm_, ListaDocMenu.value(indice), riga_.value("CODICECOMPLETO2").toString(),
                           riga_.value("NOTE").toString());
}

// Lets the user pick one of the committente's addresses: the subject itself and those that have it
// as IDPADRE. The choice changes the address and not the COMMITTENTE id.
void TWCantiere_RK::SceltaIndirizzoCommittente() {
  if (!Libera()) return;
  const qint64 cliente = riga_.value("COMMITTENTE").toLongLong();
  QList<QVariantMap> righe;
  QVariantList voci;
  try {
    QueryDati q(dm_.Connessione,
                "Select PROGRESSIVO, TIPOINDIRIZZO, RAGSOC, INDIRIZZO, CAP, CITTA, PROV from "
                "SOGGETTI where PROGRESSIVO = ? or IDPADRE = ? order by PROGRESSIVO",
                {cliente, cliente});
    while (q.next()) {
      QVariantMap r;
      // Rows are keyed by the column names the driver reports, and copia later looks them up in
      // upper case.
      for (int i = 0; i < 7; ++i) r.insert(q.query().record().fieldName(i), q.value(i));
      // The subject itself is listed as "SEDE", the others by type, street and province, as in
      // "MAGAZZINO  -  Via Roma 1(MI)". Labels and rows are added in step, so the chosen position
      // is valid for both.
      voci << (q.value(0).toLongLong() == cliente
                   ? QStringLiteral("SEDE")
                   : q.value(1).toString().trimmed() + QStringLiteral("  -  ") + q.value(3).toString() +
                         '(' + q.value(6).toString().trimmed() + ')');
      righe << r;
    }
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return;
  }
  // With a single address there is nothing to choose, and no dialog opens.
  if (righe.size() <= 1) return;
  QVariant risposta;
  if (dm_.DoDialogs(9, QStringLiteral("Scelta indirizzo multiplo"), voci, {}, QVariantList{0}, risposta,
                    true) != 1)
    return;
  // The answer is a list whose first element is the chosen position; the range check below covers
  // an answer that matches no row.
  const int scelta = risposta.toList().value(0).toInt();
  if (scelta < 0 || scelta >= righe.size()) return;
  const QVariantMap& r = righe[scelta];
  const auto copia = [&](const QString& n) {
    riga_["RAGSOC" + n] = r.value("RAGSOC");
    riga_["INDIRIZZO" + n] = r.value("INDIRIZZO");
    riga_["CAP" + n] = r.value("CAP");
    riga_["CITTA" + n] = r.value("CITTA");
    riga_["PROV" + n] = r.value("PROV");
  };
  riga_["INDIRIZZOCOMMITTENTE"] = r.value("PROGRESSIVO");
  copia(QStringLiteral("1"));
  // A job without a final client takes the same address for it as a starting value; one already
  // set is left alone.
  if (riga_.value("CLIENTEFINALE").toLongLong() == 0) {
    riga_["CLIENTEFINALE"] = r.value("PROGRESSIVO");
    riga_["INDIRIZZOCLIENTE"] = r.value("PROGRESSIVO");
    copia(QStringLiteral("2"));
  }
  // Set before Mostra, so that the ApplicaBlocco at its end finds edit mode on and opens the
  // fields.
  ImpostaModifica(true);
  Mostra();
}

// Fills or empties one of the four conditions. Text and code are always written together, so a
// code never stays behind under another description; the discount sheet has only the text.
void TWCantiere_RK::SceltaCondizioni(int tag, bool svuota) {
  if (tag < 0 || tag > 3 || (bloccata_ && !modifica_)) return;  // a locked card: nothing
  const Condizione& c = kCondizioni[tag];
  if (svuota) {
    riga_[QLatin1String(c.descrizione)] = QString();
    if (c.codice) riga_[QLatin1String(c.codice)] = QString();
    ImpostaModifica(true);
    Mostra();
    return;
  }
  QStringList codici, descrizioni;
  try {
    if (c.sql) {
      QueryDati q(dm_.Connessione, QString::fromLatin1(c.sql));
      while (q.next()) {
        codici << q.value(0).toString().trimmed();
        descrizioni << q.value(1).toString().trimmed();
      }
      if (codici.isEmpty()) return;
    } else {
      // The answer is a list of names separated by semicolons, with empty parts skipped: "A;;B"
      // gives two sheets.
      const QStringList schede = dm_.Lancia_DLL_Listini(QString(), QStringLiteral("GETELENCOSCHEDESCO"),
                                                        QVariant(), dm_._Handle_Listini)
                                     .toString()
                                     .split(';', Qt::SkipEmptyParts);
      // The dialog opens only if there are at least two sheets to choose between.
      if (schede.size() < 2) return;
      // A sheet has no separate code, so the name fills both lists and passes the same checks as
      // the others.
      codici = descrizioni = schede;
    }
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
    return;
  }
  QVariant risposta;
  if (dm_.DoDialogs(9, QStringLiteral("Scelta condizioni"), QVariant(descrizioni), {}, QVariantList{0},
                    risposta, true) != 1)
    return;
  const int i = risposta.toList().value(0).toInt();
  // An entry with an empty code counts as no choice, and the row stays unchanged.
  if (i < 0 || i >= codici.size() || codici[i].isEmpty()) return;
  riga_[QLatin1String(c.descrizione)] = descrizioni[i];
  if (c.codice) riga_[QLatin1String(c.codice)] = codici[i];
  ImpostaModifica(true);
  Mostra();
}

void TWCantiere_RK::SceltaClienteFinale() {
  if (!Libera()) return;
  if (dm_.SelezionaSoggetto(QVariantList{false, true, false, false, false, false}) != 6) return;
  const QString xml = dm_.RisultatoModale.toString();
  const qint64 id = GetValoreCampoSingoloFromXML(QStringLiteral("SOGGETTI"), QStringLiteral("PROGRESSIVO"), 0, xml).toLongLong();
  if (id == 0) return;
  const qint64 padre = GetValoreCampoSingoloFromXML(QStringLiteral("SOGGETTI"), QStringLiteral("IDPADRE"), 0, xml).toLongLong();
  // The subject chosen may be an address of another one. With PROGRESSIVO 812 and IDPADRE 40, the
  // client becomes 40 and the address 812; with no parent, both become 812.
  riga_["CLIENTEFINALE"] = padre > 0 ? padre : id;
  riga_["INDIRIZZOCLIENTE"] = id;
  for (const QString c : {"RAGSOC", "INDIRIZZO", "CAP", "CITTA", "PROV"})
    riga_[c + '2'] = GetValoreCampoSingoloFromXML(QStringLiteral("SOGGETTI"), c, 0, xml);
  ImpostaModifica(true);
  Mostra();
}

// One menu serves both boxes and is refilled at each call, so the pointer returned is good only
// until the next one. The entry is enabled by the job's id and level.
QMenu* TWCantiere_RK::MenuCambio(int tipo) {
  if (!menuCambio_) menuCambio_ = new QMenu(this);
  menuCambio_->clear();
  QAction* a = menuCambio_->addAction(tipo == 1 ? QStringLiteral("Cambia committente")
                                                : QStringLiteral("Cambia cliente finale/destinazione lavori"),
                                      this, [this, tipo] { Cambia1Click(tipo); });
  a->setEnabled(CambioIntestatarioPossibile(riga_.value("ID").toLongLong(), riga_.value("LIVELLO").toInt()));
  return menuCambio_;
}

// Passes CambiaIntestatarioCommessa two callbacks and leaves it to decide when to use them: one
// asks for a login, the other lets the user pick the new subject.
void TWCantiere_RK::Cambia1Click(int tipo) {
  const qint64 id = riga_.value("ID").toLongLong();
  const auto conferma = [this] {
    // Lives outside the dialog because the check captures it by reference; exec() returns before
    // it goes out of scope.
    const ServizioLogin login(dm_.Connessione, dm_.FILE_CONFIGURAZIONE);
    TWPwd pwd(QString::fromLatin1(TWPwd::CaptionConferma),
              [&login](const QString& u, const QString& p) { return login.verificaConferma(u, p); }, this);
    if (dm_.skin()) dm_.skin()->SettaGrafica(&pwd, 0, true);
    pwd.exec();
    return pwd.logato();
  };
  const auto scegli = [this]() -> qint64 {
    // Any answer but 6 gives id 0, meaning that no subject was chosen.
    if (dm_.SelezionaSoggetto(QVariantList{true, false, false, false, false, false}) != 6) return 0;
    return GetValoreCampoSingoloFromXML(QStringLiteral("SOGGETTI"), QStringLiteral("PROGRESSIVO"), 0,
                                        dm_.RisultatoModale.toString())
        .toLongLong();
  };
  const EsitoCambioIntestatario e = CambiaIntestatarioCommessa(dm_, id, tipo, conferma, scegli);
  // The change is made outside riga_, so the row is reread, and only when something was really
  // done.
  if (e.eseguito) Leggi();
}

// Finds the box by the name VisualizzaTodo gave it, CBTASK_ plus the task id; null if that task is
// not shown.
QCheckBox* TWCantiere_RK::CasellaTask(qint64 riga) const {
  return todo_->findChild<QCheckBox*>(QStringLiteral("CBTASK_") + QString::number(riga));
}

void TWCantiere_RK::VisualizzaTodo() {
  const qint64 id = riga_.value("ID").toLongLong();
  // The old boxes are deleted at once, so this must not run inside a signal of one of them. That
  // is why their clicked signal is connected as queued: the rebuild waits until the box has
  // finished.
  for (QCheckBox* c : todo_->findChildren<QCheckBox*>()) delete c;
  // Emptied before loading, so that a failed read leaves no tasks and the group is hidden.
  task_.clear();
  if (id == 0) {
    todo_->hide();
    return;
  }
  try {
    task_ = TodoCommessa(dm_).Carica(id);
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
  }
  todo_->setVisible(!task_.isEmpty());
  for (const TaskDiCommessa& t : task_) {
    auto* c = new QCheckBox(t.descrizione, todo_);
    c->setObjectName(QStringLiteral("CBTASK_") + QString::number(t.id));
    c->setToolTip(t.descrizione + QStringLiteral("\nPREMI IL TASTO DESTRO DEL MOUSE PER ATTIVARE IL MENU"));
    c->setTristate(true);
    // "OK" is ticked and "NR" half ticked; every other state, "ER" included, shows an empty box.
    c->setCheckState(t.stato == QLatin1String("OK")   ? Qt::Checked
                     : t.stato == QLatin1String("NR") ? Qt::PartiallyChecked
                                                      : Qt::Unchecked);
    QFont f = c->font();
    f.setStrikeOut(t.stato == QLatin1String("NR"));
    const bool nota = !t.nota.trimmed().isEmpty();
    f.setBold(nota);
    f.setItalic(nota);
    f.setUnderline(nota);
    c->setFont(f);
    QString stile;
    if (t.stato == QLatin1String("NR")) stile = QStringLiteral("color: gray;");
    // The order matters: a later background wins, so a task in error with a note is red, not
    // yellow, and only its bold, italic, underlined text still tells of the note.
    if (nota) stile += QStringLiteral("background: yellow;");
    if (t.stato == QLatin1String("ER")) stile += QStringLiteral("background: red;");
    c->setStyleSheet(stile);
    c->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    c->setFocusPolicy(Qt::NoFocus);
    c->setContextMenuPolicy(Qt::CustomContextMenu);
    // Read-only: a click gives the box back its state.
    connect(c, &QCheckBox::clicked, this, [this] { VisualizzaTodo(); }, Qt::QueuedConnection);
    connect(c, &QWidget::customContextMenuRequested, this, [this, c, riga = t.id](const QPoint& p) {
      PopTaskPopup(riga)->popup(c->mapToGlobal(p));
    });
    todo_->layout()->addWidget(c);
  }
}

// Refills the one task menu for the given row. An id no longer in task_ leaves an empty state and
// note, which MenuTask then judges.
QMenu* TWCantiere_RK::PopTaskPopup(qint64 riga) {
  menuTask_->clear();
  TaskDiCommessa t;
  for (const TaskDiCommessa& x : task_)
    if (x.id == riga) t = x;
  // The last argument says whether the card is locked, with edit mode again overriding the lock.
  const VociTask v = MenuTask(t.stato, t.nota, bloccata_ && !modifica_);
  // The first entry can stand for two opposite actions, and the icon tells which: 228 marks the
  // task as done, anything else as not done. The icon is copied into the lambda because v is gone
  // when the entry is clicked.
  QAction* a = menuTask_->addAction(v.captionA, this, [this, riga, icona = v.iconaA] {
    Voce1Click(riga, icona == 228 ? AzioneTask::Eseguito : AzioneTask::NonEseguito);
  });
  a->setEnabled(v.abilitaA);
  QAction* d = menuTask_->addAction(QStringLiteral("Imposta stato \"IN ERRORE\""), this,
                                    [this, riga] { Voce1Click(riga, AzioneTask::Errore); });
  d->setEnabled(v.abilitaD);
  // Works like the first entry: icon 28 enables the task, anything else disables it.
  QAction* b = menuTask_->addAction(v.captionB, this, [this, riga, icona = v.iconaB] {
    Voce1Click(riga, icona == 28 ? AzioneTask::Abilita : AzioneTask::Disabilita);
  });
  b->setEnabled(v.abilitaB);
  menuTask_->addSeparator();
  QAction* c = menuTask_->addAction(QStringLiteral("Visualizza/Aggiungi NOTA"), this,
                                    [this, riga] { Voce3Click(riga); });
  c->setEnabled(v.abilitaC);
  return menuTask_;
}

// A refused change comes back as false with a reason and is shown as information. The list is
// rebuilt in every case, so it shows the stored state and not the attempted one.
void TWCantiere_RK::Voce1Click(qint64 riga, AzioneTask azione) {
  QString motivo;
  try {
    if (!TodoCommessa(dm_).Cambia(riga, azione, &motivo))
      dm_.interazione().Messaggio(motivo, TMInformazione, QStringLiteral("Ok"));
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
  }
  VisualizzaTodo();
}

// Opens the note dialog with the present text. Any result but 1 leaves the stored note untouched.
void TWCantiere_RK::Voce3Click(qint64 riga) {
  QString nota;
  for (const TaskDiCommessa& x : task_)
    if (x.id == riga) nota = x.nota;
  QVariant risposta;
  if (dm_.DoDialogs(13, QString(), {}, {}, QVariantList{nota}, risposta, true) != 1) return;
  try {
    TodoCommessa(dm_).Nota(riga, risposta.toString());
  } catch (const ErroreDati& e) {
    dm_.interazione().Messaggio(e.testo(), TMErrore, QStringLiteral("Ok"));
  }
  VisualizzaTodo();
}

// Refuses to close while edits are pending, so they are either saved or dropped on purpose. Once
// accepted, the close also destroys the window.
void TWCantiere_RK::closeEvent(QCloseEvent* e) {
  if (modifica_) {
    dm_.interazione().Messaggio(QString::fromUtf8(MsgSchedaSalvaAnnulla), TMInformazione, QStringLiteral("Ok"));
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

}  // namespace orv
