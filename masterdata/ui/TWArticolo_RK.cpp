/*
 * Builds the window that shows and edits one article: a tab with all its fields, plus further tabs
 * added when asked for. The record and its editing rules live in scheda_; the widgets hold text
 * only. Input goes one way, from an editor through Lascia, or from a box, radio button or picker
 * through ImpostaCampo, into scheda_, and comes back through Aggiorna, which redraws the details
 * page from the record. The maps filled while the page is built drive that redraw, and
 * aggiornando_ stops it from feeding back into the record. Record data is shown from the first
 * show onwards, and the pages beyond the details get their frames when first entered. At the end,
 * a small service opens these windows by name for the data module.
 */
#include "masterdata/ui/TWArticolo_RK.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TWTabelle_RK.h"
#include "platform/Interazione.h"
#include "masterdata/items/Comuni.h"
#include "masterdata/ui/RegistroPagineArticolo.h"
#include "masterdata/ui/TFrameAlternativi_RK.h"
#include "masterdata/ui/TFrameConnessioni_RK.h"
#include "masterdata/ui/TFrameDistinta_RK.h"
#include "masterdata/ui/TWAlberoGruppi_RK.h"
#include "masterdata/ui/TWSoggetti_RK.h"
#include "platform/FormatoItaliano.h"
#include "platform/dataset/MemTable.h"

namespace orv {

// The position gives the page number: entry n - 1 belongs to page n, the number used by
// perNumero_, SceltaPaginaClick and CostruisciFrame. Reordering the list without changing the
// switch there would put frames under the wrong caption.
const QStringList TWArticolo_RK::CaptionPagine = {
    "DETTAGLI ARTICOLO",
    "FILES ESTERNI",
    "DISTINTA ARTICOLO",
    "ARTICOLI ALTERNATIVI/COMPLEMENTARI",
    "CONNESSIONI A LISTINI/BARCODE COLLEGATI",
    "MOVIMENTI",
    "ORDINI"};

namespace {

// Fields shown only: the card never writes them from its editors.
const QStringList kSoloLettura = {"PROGRESSIVO", "CODCOMPOSTO", "GIAC", "QTAODC", "QTAOAF",
                                  "ULT_SCHEDA"};
// Cost and price fields show as many decimals as they hold.
bool ConDecimali(const QString& campo) {
  // The length test keeps the second case to "PV" plus one character, such as PV1 to PV8, so a
  // longer name that merely starts with PV does not count as a price.
  return PosizioneCosto(campo) >= 0 || (campo.startsWith(QLatin1String("PV")) && campo.size() == 3);
}

// A number with the decimals it holds (2 to 5), as the prices show.
QString ConISuoiDecimali(const QVariant& v) {
  // SettaDecimali returns a text, and the number of characters after its first dot is the number
  // of decimals: three characters after the dot give 3, no dot gives 0.
  return formatoNumero(v.toDouble(), static_cast<int>(TDM_RK::SettaDecimali(v).section(u'.', 1).size()));
}

}  // namespace

// Creates the widgets and connections but leaves them without data: the first showEvent calls
// scheda_.Mostra() and then fills them. The details and attachments tabs exist from here on, while
// pages 3 to 7 get a tab when chosen from the menu.
TWArticolo_RK::TWArticolo_RK(TDM_RK& dm, qint64 articolo, qint64 clone_di, QWidget* parent)
    : QWidget(parent), dm_(dm), scheda_(dm, articolo, clone_di) {
  // Closing destroys the card, so a pointer to it must not be kept past that; SchedeArticoli looks
  // open cards up by name instead.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(1100, 860);
  auto* lay = new QVBoxLayout(this);
  auto* barra = new QHBoxLayout;
  bSalva_ = Pulsante(QStringLiteral("Salva"), QString(), this);
  bAnnulla_ = Pulsante(QStringLiteral("Annulla"), QString(), this);
  bBlocca_ = Pulsante(QStringLiteral("Blocca/Sblocca scheda"), QString(), this);
  bManodopera_ = Pulsante(
      QStringLiteral("Crea articoli di manodopera collegati (per straordinari, notturni, etc...)"),
      QStringLiteral("Trasforma in articolo di manodopera"), this);
  bPrezzi_ = Pulsante(QStringLiteral("Ricalcola prezzi"),
                      QStringLiteral("Assegna ricarichi e Ricalcola prezzi"), this);
  bTraduzioni_ = Pulsante(QStringLiteral("Traduzioni"), QStringLiteral("TRADUZIONI"), this);
  bPagine_ = Pulsante(QStringLiteral("Pagine"), QString(), this);
  for (QPushButton* b : {bSalva_, bAnnulla_, bBlocca_, bManodopera_, bPrezzi_, bTraduzioni_, bPagine_})
    barra->addWidget(b);
  barra->addStretch();
  lay->addLayout(barra);
  pagine_ = new QTabWidget(this);
  pagine_->setObjectName(QStringLiteral("RaccoglitorePagine"));
  auto* scorri = new QScrollArea(pagine_);
  scorri->setWidgetResizable(true);
  // PaginaDettagli also fills the editor, list, box and radio maps and sets the label pointers
  // that Aggiorna uses without a null check, so it has to run before anything can trigger a
  // redraw.
  scorri->setWidget(PaginaDettagli());
  scorri->setObjectName(QStringLiteral("DETTAGLIO"));
  pagine_->addTab(scorri, QStringLiteral("DETTAGLI ARTICOLO"));
  auto* doc = new QWidget(pagine_);
  doc->setObjectName(QStringLiteral("DOCESTERNI"));
  new QVBoxLayout(doc);
  pagine_->addTab(doc, QStringLiteral("DOCUMENTAZIONE ESTERNA"));
  // Keys are page numbers, not tab positions. Pages added later take the next free tab in the
  // order they are chosen, so the two can differ: opening page 6 first puts it at tab index 2.
  perNumero_ = {{1, scorri}, {2, doc}};
  lay->addWidget(pagine_, 1);

  menuPagine_ = new QMenu(this);
  // The entries are made anew at each opening; n is captured by value so that each action keeps
  // its own page number.
  connect(menuPagine_, &QMenu::aboutToShow, this, [this] {
    menuPagine_->clear();
    for (int n = 1; n <= CaptionPagine.size(); ++n)
      connect(menuPagine_->addAction(CaptionPagine.at(n - 1)), &QAction::triggered, this,
              [this, n] { SceltaPaginaClick(n); });
  });
  bPagine_->setMenu(menuPagine_);
  menuTraduzioni_ = new QMenu(this);

  // When saving fails and the record names a field, the focus goes there. Lists are looked up
  // first because editori_ holds just their inner line edit, while the focus belongs on the combo
  // box.
  connect(bSalva_, &QPushButton::clicked, this, [this] {
    if (!scheda_.BSalvaClick() && !scheda_.CampoFocus().isEmpty())
      if (QWidget* w = elenchi_.contains(scheda_.CampoFocus())
                           ? static_cast<QWidget*>(elenchi_.value(scheda_.CampoFocus()))
                           : Editor(scheda_.CampoFocus()))
        w->setFocus();
  });
  // The window closes only if the cancel went through and left the record closed; otherwise the
  // card stays open on the restored state. In the closing case closeEvent finds Chiusa() true and
  // skips its own question.
  connect(bAnnulla_, &QPushButton::clicked, this, [this] {
    if (scheda_.BAnnullaClick() && scheda_.Chiusa()) close();
  });
  // The distinta frame takes the lock state when it is built, so a later change has to be handed
  // to it here. If the page was never entered there is no frame, and CostruisciFrame will read the
  // state then.
  connect(bBlocca_, &QPushButton::clicked, this, [this] {
    scheda_.BloccaSblocca();
    if (fDistinta_) fDistinta_->SetEditabile(scheda_.Sbloccata());
  });
  connect(bManodopera_, &QPushButton::clicked, this, [this] { scheda_.BManodoperaClick(); });
  connect(bPrezzi_, &QPushButton::clicked, this, [this] {
    scheda_.BCalcolaPrezziClick();
    Aggiorna();
  });
  connect(bTraduzioni_, &QPushButton::clicked, this, [this] {
    if (PreparaMenuTraduzioni()) menuTraduzioni_->popup(QCursor::pos());
  });
  // Connected after the first two tabs are added: QTabWidget emits currentChanged for the first
  // addTab, and PaginaCambiata would then run before its page has a number in perNumero_.
  connect(pagine_, &QTabWidget::currentChanged, this, &TWArticolo_RK::PaginaCambiata);
  // Changes that start inside the record, not in a widget, reach the screen through these two
  // signals.
  connect(&scheda_, &SchedaArticolo::statoCambiato, this, &TWArticolo_RK::Aggiorna);
  connect(&scheda_, &SchedaArticolo::ricaricato, this, &TWArticolo_RK::Aggiorna);
}

// The focus handlers hang on qApp and use members of this class. Qt would drop them only in the
// QObject destructor, after those members are gone, and destroying child widgets can still move
// the focus, so they are cut here first.
TWArticolo_RK::~TWArticolo_RK() {
  for (const QMetaObject::Connection& c : fuoco_) disconnect(c);
}

TFrameDistinta_RK* TWArticolo_RK::FDistinta() const { return fDistinta_; }
TFrameAlternativi_RK* TWArticolo_RK::FAlternativi() const { return fAlternativi_; }
TFrameConnessioni_RK* TWArticolo_RK::FConnessioni() const { return fConnessioni_; }

// With StrongFocus a click takes the focus from the editor being typed in. Its editingFinished
// therefore reaches Lascia before the button's clicked handler runs, and Salva, for example, works
// on the value just typed.
QPushButton* TWArticolo_RK::Pulsante(const QString& testo, const QString& suggerimento,
                                     QWidget* parent) {
  auto* b = new QPushButton(testo, parent);
  if (!suggerimento.isEmpty()) b->setToolTip(suggerimento);
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

// Creates a line edit and registers it under the upper-case field name, which is what gets it
// filled by Aggiorna. Fields in kSoloLettura are read-only whatever the caller passes.
QLineEdit* TWArticolo_RK::NuovoEditore(const QString& campo, QWidget* parent, bool soloLettura) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(campo);
  if (soloLettura || kSoloLettura.contains(campo)) e->setReadOnly(true);
  editori_.insert(campo.toUpper(), e);
  // Qt emits this on Enter and on leaving the field even when nothing was typed; Lascia sorts
  // those cases out by comparing with the text last shown.
  connect(e, &QLineEdit::editingFinished, this, [this, campo] { Lascia(campo); });
  return e;
}

// Takes two grid cells, the caption at colonna and the editor at colonna + 1, so neighbouring
// fields in a row must be at least two columns apart.
QLineEdit* TWArticolo_RK::Campo(QGridLayout* g, int riga, int colonna, const QString& caption,
                                const QString& campo, bool soloLettura) {
  QLineEdit* e = NuovoEditore(campo, g->parentWidget(), soloLettura);
  g->addWidget(new QLabel(caption, g->parentWidget()), riga, colonna);
  g->addWidget(e, riga, colonna + 1);
  return e;
}

// An editable list is registered twice: the combo box in elenchi_ for its proposals and focus, its
// line edit in editori_ so that Aggiorna and Lascia treat it like a plain field. NoInsert keeps
// typed text from becoming a list entry.
QComboBox* TWArticolo_RK::Elenco(QGridLayout* g, int riga, int colonna, const QString& caption,
                                 const QString& campo) {
  auto* c = new QComboBox(g->parentWidget());
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->setObjectName(campo);
  g->addWidget(new QLabel(caption, g->parentWidget()), riga, colonna);
  g->addWidget(c, riga, colonna + 1);
  elenchi_.insert(campo, c);
  editori_.insert(campo, c->lineEdit());
  // A value can be finished by typing or by picking from the list, so both signals lead to Lascia.
  // Once the redraw has recorded the same text in mostrati_, a second call for it has no effect.
  connect(c->lineEdit(), &QLineEdit::editingFinished, this, [this, campo] { Lascia(campo); });
  connect(c, &QComboBox::textActivated, this, [this, campo] { Lascia(campo); });
  // Entering the list fills its proposals.
  fuoco_ << connect(qApp, &QApplication::focusChanged, c, [this, c, campo](QWidget*, QWidget* ora) {
    // focusChanged reports focus moves in the whole application, so this lets through those that
    // arrive at this list or its line edit.
    if (ora != c && ora != c->lineEdit()) return;
    // clear() also empties the edit line, so the text is saved first and put back after the
    // proposals are loaded. Meanwhile aggiornando_ makes Lascia and Aggiorna return at once, and
    // the passing empty text cannot be taken for input.
    const QString testo = c->currentText();
    const QStringList proposte = scheda_.Proposte(campo);
    aggiornando_ = true;
    c->clear();
    c->addItems(proposte);
    c->setEditText(testo);
    aggiornando_ = false;
  });
  return c;
}

QCheckBox* TWArticolo_RK::Spunta(const QString& caption, const QString& campo, QWidget* parent) {
  auto* c = new QCheckBox(caption, parent);
  c->setObjectName(campo);
  caselle_.insert(campo, c);
  // The value goes into the record as soon as the box is clicked.
  connect(c, &QCheckBox::clicked, this, [this, c, campo](bool on) {
    // The handler listens to clicked, which setChecked does not emit, so neither this rollback nor
    // the redraw writes to the record again. If the record refuses an "S", the box goes back to
    // unticked.
    if (!scheda_.ImpostaCampo(campo, on ? QStringLiteral("S") : QStringLiteral("N")))
      c->setChecked(!on);
    Aggiorna();
  });
  return c;
}

// Lays out the details page and registers its editors as it goes; a field added through Campo,
// Elenco, Spunta or NuovoEditore is redrawn and written back without further code. The page is
// returned without a parent, and the scroll area that receives it becomes its owner.
QWidget* TWArticolo_RK::PaginaDettagli() {
  auto* pagina = new QWidget;
  auto* lay = new QVBoxLayout(pagina);
  auto* gCodice = new QGroupBox(QStringLiteral("ARTICOLO"), pagina);
  auto* g = new QGridLayout(gCodice);
  Campo(g, 0, 0, QStringLiteral("PROGRESSIVO INTERNO"), "PROGRESSIVO");
  Elenco(g, 1, 0, QStringLiteral("CODICE (PARTE I)"), "FAMART");
  Elenco(g, 1, 2, QStringLiteral("CODICE (PARTE II)"), "CATART");
  Campo(g, 1, 4, QStringLiteral("CODICE (PARTE III)"), "CODART");
  Campo(g, 2, 0, QStringLiteral("CODICE COMPLETA"), "CODCOMPOSTO");
  Campo(g, 2, 2, QStringLiteral("COD. ALTERNATIVO"), "CODFORNITORE");
  g->addWidget(Spunta(QStringLiteral("FORZA SU STAMPA"), "CODALTSUSTAMPA", gCodice), 2, 4);
  Campo(g, 3, 0, QStringLiteral("BARCODE"), "CODICEEAN13");
  Campo(g, 3, 2, QStringLiteral("GRUPPO MERC."), "GRUPPOMERC", true);
  auto* bGruppi = new QHBoxLayout;
  const QStringList gm = {"VISUALIZZA DESCRIZIONE", "ASSEGNA GRUPPO MERC.", "AZZERA GRUPPO MERC."};
  // The loop index is the command number GruppoMerc expects: 0 shows the description, 1 opens the
  // picker, 2 clears the field.
  for (int i = 0; i < gm.size(); ++i) {
    QPushButton* b = Pulsante(QStringLiteral("…"), gm.at(i), gCodice);
    b->setText(i == 0 ? QStringLiteral("?") : i == 1 ? QStringLiteral("…") : QStringLiteral("×"));
    b->setObjectName(QStringLiteral("BGruppo%1").arg(i));
    connect(b, &QPushButton::clicked, this, [this, i] { GruppoMerc(i); });
    bGruppi->addWidget(b);
  }
  g->addLayout(bGruppi, 3, 4);
  g->addWidget(Spunta(QStringLiteral("GESTITO"), "GESTITO", gCodice), 0, 2);
  g->addWidget(Spunta(QStringLiteral("INVENTARIABILE"), "INVENT", gCodice), 0, 4);
  g->addWidget(new QLabel(QStringLiteral("DESCRIZIONE"), gCodice), 4, 0);
  descrizione_ = new QPlainTextEdit(gCodice);
  descrizione_->setObjectName(QStringLiteral("DESCRIZIONE"));
  descrizione_->setMaximumHeight(60);
  g->addWidget(descrizione_, 4, 1, 1, 5);
  Campo(g, 5, 0, QStringLiteral("DESCRIZIONE ALTERNATIVA"), "DESCR3");
  Campo(g, 5, 2, QStringLiteral("UM"), "UM");
  lay->addWidget(gCodice);

  auto* gMag = new QGroupBox(QStringLiteral("MAGAZZINO"), pagina);
  auto* m = new QGridLayout(gMag);
  Campo(m, 0, 0, QStringLiteral("PESO UNIT. KG."), "PESOUNIT");
  Campo(m, 0, 2, QStringLiteral("GG. RIORD."), "GGRIORD");
  Campo(m, 0, 4, QStringLiteral("LOTTO MIN."), "LOTTOMIN");
  Campo(m, 0, 6, QStringLiteral("SCORTA MIN."), "SCMIN");
  Campo(m, 1, 0, QStringLiteral("GIACENZA"), "GIAC");
  Campo(m, 1, 2, QStringLiteral("IMPEGNATO"), "QTAODC");
  Campo(m, 1, 4, QStringLiteral("ORDINATO"), "QTAOAF");
  m->addWidget(new QLabel(QStringLiteral("Disp."), gMag), 1, 6);
  m->addWidget(lDispo_ = new QLabel(gMag), 1, 7);
  Elenco(m, 2, 0, QStringLiteral("COLLOCAZIONE (I & II)"), "POSIZIONE1");
  Elenco(m, 2, 2, QString(), "POSIZIONE2");
  Campo(m, 2, 4, QStringLiteral("ULT. AGG.TO"), "DATAULTPREZZO");
  Campo(m, 2, 6, QStringLiteral("SCHEDA SCONTI"), "ULT_SCHEDA");
  Campo(m, 3, 0, QStringLiteral("FORNITORE PREFERENZIALE"), "FILIFORNITORE", true);
  m->addWidget(lFornitore_ = new QLabel(gMag), 3, 2, 1, 3);
  QPushButton* bFo = Pulsante(QStringLiteral("…"), QStringLiteral("FORNITORE PREFERENZIALE"), gMag);
  bFo->setObjectName(QStringLiteral("BFornitore"));
  connect(bFo, &QPushButton::clicked, this, &TWArticolo_RK::Fornitore);
  m->addWidget(bFo, 3, 5);
  Elenco(m, 4, 0, QStringLiteral("FAMIGLIA DI SCONTO"), "FAMSCO");
  QPushButton* bSconti = Pulsante(QStringLiteral("%"),
                                  QStringLiteral("VISUALIZZA/CONFIGURA SCONTI PER FAMIGLIA"), gMag);
  connect(bSconti, &QPushButton::clicked, this, [this] {
    // The family is read from the box at the moment of the click, not when the button is built.
    dm_.OperazioneSuFinestra(161, QVariantList{QString(), elenchi_.value("FAMSCO")->currentText()});
  });
  m->addWidget(bSconti, 4, 2);
  Elenco(m, 4, 3, QStringLiteral("FAMIGLIA STATISTICA"), "FAMSTAT");
  // Qt makes an editable combo box the focus proxy of its line edit, so key presses arrive at the
  // combo box and the filter belongs there. It handles F9 and F2 in eventFilter.
  Elenco(m, 5, 0, QStringLiteral("CATEGORIA I.V.A."), "CATIVA")->installEventFilter(this);
  m->addWidget(lIva_ = new QLabel(gMag), 5, 2, 1, 2);
  m->addWidget(new QLabel(QStringLiteral("CONTROPARTITE CONTABILI (MASTRINI)"), gMag), 6, 0);
  for (const auto& [campo, riga] : {std::pair{"CONTAB_ACQ", 6}, std::pair{"CONTAB_VEND", 7}}) {
    Campo(m, riga, 1, campo == QLatin1String("CONTAB_ACQ") ? QStringLiteral("ACQUISTI")
                                                           : QStringLiteral("VENDITE"),
          campo, true);
    // Here 0 picks an account, 1 clears it and 2 shows its description. The numbering differs from
    // the GruppoMerc buttons, where 0 shows and 2 clears.
    for (int b = 0; b < 3; ++b) {
      QPushButton* p = Pulsante(b == 0 ? QStringLiteral("…") : b == 1 ? QStringLiteral("×")
                                                                       : QStringLiteral("?"),
                                QString(), gMag);
      p->setObjectName(QStringLiteral("B%1_%2").arg(QLatin1String(campo)).arg(b));
      connect(p, &QPushButton::clicked, this, [this, c = QString::fromLatin1(campo), b] { Mastrino(c, b); });
      m->addWidget(p, riga, 3 + b);
    }
  }
  lay->addWidget(gMag);

  auto* economici = new QVBoxLayout;
  auto* gAcq = new QGroupBox(QStringLiteral("CONDIZIONI ECONOMICHE DI ACQUISTO"), pagina);
  auto* a = new QGridLayout(gAcq);
  Campo(a, 0, 0, QStringLiteral("MOLTIPL."), "PRZQTA");
  Campo(a, 1, 0, QStringLiteral("LISTINO"), "COSTOLORDO");
  // The five discounts of each cascade side by side, under one caption.
  for (const auto& [riga, lettera, caption] :
       {std::tuple{2, 'F', "SCONTI % 1, 2, 3, 4, 5 (BASE)"}, std::tuple{4, 'E', "SCONTI % 1, 2, 3, 4, 5 (EXTRA)"}}) {
    a->addWidget(new QLabel(QLatin1String(caption), gAcq), riga, 0);
    auto* sconti = new QHBoxLayout;
    // The letter and the index make the field name: 'F' gives SCONTOF1 to SCONTOF5 on row 2, 'E'
    // gives SCONTOE1 to SCONTOE5 on row 4. NuovoEditore is called directly because these fields
    // have no caption of their own.
    for (int i = 1; i <= 5; ++i)
      sconti->addWidget(NuovoEditore(QStringLiteral("SCONTO%1%2").arg(QLatin1Char(lettera)).arg(i), gAcq));
    a->addLayout(sconti, riga, 1);
  }
  Campo(a, 3, 0, QStringLiteral("NETTO BASE"), "COSTONETTO");
  Campo(a, 5, 0, QStringLiteral("NETTISSIMO"), "COSTONETTISSIMO");
  a->addWidget(Spunta(QStringLiteral("AGGIORNA I COSTI IN BASE ALL'ULTIMO ACQUISTO"),
                      "AGG_COSTI_CON_DOC", gAcq), 6, 0, 1, 2);
  a->addWidget(Spunta(QStringLiteral("AGGIORNA I COSTI/PREZZI con LISTINI COLLEGATI"),
                      "AGGDALISTINO", gAcq), 7, 0, 1, 2);
  economici->addWidget(gAcq);
  auto* gVen = new QGroupBox(QStringLiteral("PREZZI DI VENDITA"), pagina);
  auto* v = new QGridLayout(gVen);
  // Prices 1 to 4 fill the left half and 5 to 8 the right, each with its percentage beside it. For
  // i = 6 the row is (6 - 1) % 4 = 1 and colonna is 4, so PV6 is edited in column 5 and RICARICO6
  // in column 7.
  for (int i = 1; i <= 8; ++i) {
    const int colonna = i <= 4 ? 0 : 4;
    Campo(v, (i - 1) % 4, colonna, QStringLiteral("PREZZO A LIS. %1").arg(i), QStringLiteral("PV%1").arg(i));
    Campo(v, (i - 1) % 4, colonna + 2, QStringLiteral(" % "), QStringLiteral("RICARICO%1").arg(i));
  }
  // Makes a radio group for a field that takes one of a few codes. Each button carries its code in
  // the "valore" property: a click writes that code, and Aggiorna checks the button whose code
  // equals the record's.
  const auto radio = [this, gVen](const QString& campo, const QList<QPair<QString, QString>>& voci,
                                  const QString& titolo) {
    auto* box = new QGroupBox(titolo, gVen);
    auto* l = new QVBoxLayout(box);
    auto* gr = new QButtonGroup(box);
    for (const auto& [testo, valore] : voci) {
      auto* r = new QRadioButton(testo, box);
      r->setProperty("valore", valore);
      gr->addButton(r);
      l->addWidget(r);
    }
    gruppi_.insert(campo, gr);
    // buttonClicked comes from user clicks and not from setChecked, so the redraw can set the
    // buttons without writing to the record.
    connect(gr, &QButtonGroup::buttonClicked, this, [this, campo](QAbstractButton* b) {
      scheda_.ImpostaCampo(campo, b->property("valore").toString());
      Aggiorna();
    });
    return box;
  };
  v->addWidget(radio("PARTIDA",
                     {{"RICARICA PARTENDO DAL LISTINO", "L"},
                      {"RICARICA PARTENDO DAL NETTO BASE", "N"},
                      {"RICARICA PARTENDO DAL NETTISSIMO", "I"}},
                     QString()),
               4, 0, 3, 4);
  v->addWidget(radio("ECCEDILIS", {{"CONSENTI", "S"}, {"NON CONSENTIRE", "N"}},
                     QStringLiteral("SMARGINAMENTO PREZZO DI LISTINO")),
               4, 4, 3, 2);
  Campo(v, 4, 6, QStringLiteral("% MIN. RICARICO"), "RICMIN");
  v->addWidget(Spunta(QStringLiteral("SCOLLEGA DA POLITICA PREZZI (NON USARE TABELLA)"),
                      "SCOLLEGA", gVen), 7, 0, 1, 8);
  v->addWidget(Spunta(QStringLiteral("AGGIORNA I PREZZI IN BASE ALL'ULTIMO ACQUISTO"),
                      "AGG_PREZZI_CON_DOC", gVen), 8, 0, 1, 8);
  economici->addWidget(gVen);
  lay->addLayout(economici);
  auto* gNote = new QGroupBox(QStringLiteral("NOTE"), pagina);
  note_ = new QPlainTextEdit(gNote);
  note_->setObjectName(QStringLiteral("NOTE"));
  note_->setMaximumHeight(60);
  (new QVBoxLayout(gNote))->addWidget(note_);
  lay->addWidget(gNote);
  // A QPlainTextEdit has no editingFinished, so losing the focus stands in for it. The comparison
  // with the record avoids a write, and with it a needless edit, when the text was left as it was.
  fuoco_ << connect(qApp, &QApplication::focusChanged, this, [this](QWidget* prima, QWidget*) {
    if (prima == descrizione_ && descrizione_->toPlainText() != scheda_.Record().Value("DESCRIZIONE").toString())
      scheda_.ImpostaCampo("DESCRIZIONE", descrizione_->toPlainText());
    if (prima == note_ && note_->toPlainText() != scheda_.Record().Value("NOTE").toString())
      scheda_.ImpostaCampo("NOTE", note_->toPlainText());
    // Aggiorna leaves the text of a writable editor alone while it has the focus; running it at
    // each focus change brings the field just left up to date.
    Aggiorna();
  });
  return pagina;
}

// Loads the record at the first show only; showing the card again after hiding or minimising must
// not reload it over edits in progress. The flag is set before Mostra() so that a nested show
// event cannot start a second load.
void TWArticolo_RK::showEvent(QShowEvent* e) {
  if (!mostrata_) {
    mostrata_ = true;
    scheda_.Mostra();
    pagine_->setCurrentIndex(0);
    Aggiorna();
  }
  QWidget::showEvent(e);
}

// Passes an editor's text to the record if it differs from what Aggiorna last showed. The
// comparison protects precision too: a decimal field holding 2.345 is shown with two decimals, and
// leaving it untouched must not write the rounded text back.
void TWArticolo_RK::Lascia(const QString& campo) {
  QLineEdit* e = Editor(campo);
  if (aggiornando_ || !e || e->isReadOnly() || e->text() == mostrati_.value(campo)) return;
  scheda_.Digita(campo, e->text());
  Aggiorna();
}

// Redraws the details page, buttons and title from the record. It does nothing before the record
// is active, and the flag stops nested calls, which the record's signals or focus changes could
// otherwise cause. Each path past this check must reset the flag at the end, or later input and
// redraws would be ignored.
void TWArticolo_RK::Aggiorna() {
  if (aggiornando_ || !scheda_.Record().Active()) return;
  aggiornando_ = true;
  DataSet& r = scheda_.Record();
  MemTable& c = scheda_.Collocazione();
  const bool scrivibile = scheda_.Sbloccata() || scheda_.InModifica();
  for (auto it = editori_.begin(); it != editori_.end(); ++it) {
    const QString& campo = it.key();
    // A field found in the location table is read from there, otherwise from the article record.
    // ARTICOLO is excepted, so a name present in that table does not redirect it.
    const bool posizione = c.HasField(campo) && campo != QLatin1String("ARTICOLO");
    const QVariant v = posizione ? c.Value(campo) : r.Value(campo);
    const int i = posizione ? c.FindField(campo) : r.FindField(campo);
    const TipoDato tipo = i < 0 ? TipoDato::Testo : (posizione ? c.Field(i).Tipo : r.Field(i).Tipo);
    // Prices through the data module's display rule; the same decimals without it.
    QString testo = campo.startsWith(QLatin1String("PV")) && campo.size() == 3
                        ? scheda_.TestoPrezzo(campo)
                        : QString();
    // Reached with an empty text by fields that are not prices and by prices for which TestoPrezzo
    // gave nothing. A null value stays an empty text instead of becoming 0. The order matters:
    // cost and price fields are tested first, or the numeric branch would cut them to two
    // decimals.
    if (testo.isEmpty() && !v.isNull()) {
      if (ConDecimali(campo))
        testo = ConISuoiDecimali(v);
      else if (v.typeId() == QMetaType::QDate)
        testo = formatoData(v.toDate());
      else if (tipo == TipoDato::Decimale || tipo == TipoDato::Reale)
        testo = formatoNumero(v.toDouble(), 2);
      else
        testo = v.toString();
    }
    // Recorded even when the focused editor keeps its own text, so that Lascia compares what was
    // typed with the current state of the record.
    mostrati_.insert(campo, testo);
    // Text being typed is not overwritten by a redraw. A read-only editor has no input to lose and
    // is refreshed even with the focus.
    if (!it.value()->hasFocus() || it.value()->isReadOnly()) it.value()->setText(testo);
    // Fields filled by a picker button stay read-only when the card is unlocked: the merchandise
    // group, the supplier and the two accounts change through their buttons only.
    if (!kSoloLettura.contains(campo) && campo != QLatin1String("GRUPPOMERC") &&
        campo != QLatin1String("FILIFORNITORE") && !campo.startsWith(QLatin1String("CONTAB_")))
      it.value()->setReadOnly(!scrivibile);
  }
  for (auto it = caselle_.begin(); it != caselle_.end(); ++it)
    it.value()->setChecked(r.Value(it.key()).toString() == QLatin1String("S"));
  for (auto it = gruppi_.begin(); it != gruppi_.end(); ++it)
    for (QAbstractButton* b : it.value()->buttons())
      b->setChecked(b->property("valore").toString() == r.Value(it.key()).toString());
  if (!descrizione_->hasFocus()) descrizione_->setPlainText(r.Value("DESCRIZIONE").toString());
  if (!note_->hasFocus()) note_->setPlainText(r.Value("NOTE").toString());
  descrizione_->setReadOnly(!scrivibile);
  note_->setReadOnly(!scrivibile);
  lIva_->setText(r.Value("_IVA").toString());
  lFornitore_->setText(r.Value("_FORNITORE").toString());
  lDispo_->setText(formatoNumero(r.Value("DISPO").toDouble(), 2));
  // The marked code parts in red with yellow text.
  const auto marca = [](QWidget* w, bool marcato) {
    w->setStyleSheet(marcato ? QStringLiteral("background-color: red; color: yellow;") : QString());
    w->setProperty("marcato", marcato);
  };
  const auto m = scheda_.Marcati();
  const char* const parti[] = {"FAMART", "CATART", "CODART"};
  // The marks follow the order FAMART, CATART, CODART and show while the article is being edited.
  // Outside editing marca receives false, which also removes a colour left from before.
  for (int i = 0; i < 3; ++i) marca(Editor(QLatin1String(parti[i])), m[i] && scheda_.ArticoloInModifica());
  marca(Editor("CODCOMPOSTO"), scheda_.MarcaCompleto() && scheda_.ArticoloInModifica());
  bSalva_->setVisible(scheda_.SalvaVisibile());
  bAnnulla_->setVisible(scheda_.SalvaVisibile());
  bBlocca_->setVisible(scheda_.BloccoVisibile());
  bBlocca_->setText(scheda_.Sbloccata() ? QStringLiteral("Blocca scheda") : QStringLiteral("Sblocca scheda"));
  bBlocca_->setToolTip(QStringLiteral("Blocca/Sblocca scheda"));
  bManodopera_->setVisible(scheda_.ManodoperaVisibile());
  setWindowTitle(scheda_.Caption());
  aggiornando_ = false;
}

// Returns null for a page not yet opened from the menu.
QWidget* TWArticolo_RK::Pagina(int numero) const { return perNumero_.value(numero); }

// Opens a page by number, creating an empty tab the first time. Its content comes from
// PaginaCambiata when the tab becomes current. The request is ignored while the article is being
// edited, before a tab could be created for nothing.
void TWArticolo_RK::SceltaPaginaClick(int numero) {
  if (scheda_.InModifica() || numero < 1 || numero > CaptionPagine.size()) return;
  QWidget* p = perNumero_.value(numero);
  if (!p) {
    const QString caption = CaptionPagine.at(numero - 1);
    p = new QWidget(pagine_);
    // The name takes the first five letters of the caption: "DISTINTA ARTICOLO" gives
    // PAGINA_DISTI. Those five letters must stay distinct among the captions for the names to be
    // unique.
    p->setObjectName(QStringLiteral("PAGINA_") + caption.left(5));
    p->setProperty("numero", numero);
    new QVBoxLayout(p);
    // Entered before the tab can become current, since PaginaCambiata finds the page number by
    // searching this map for the widget.
    perNumero_.insert(numero, p);
    pagine_->addTab(p, caption);
  }
  pagine_->setCurrentWidget(p);
}

// Runs after the tab has already changed, so a refusal means going back. Page 1 can be entered at
// any time; for the others scheda_ decides.
void TWArticolo_RK::PaginaCambiata(int indice) {
  QWidget* p = pagine_->widget(indice);
  const int numero = perNumero_.key(p, 0);
  if (numero != 1 && !scheda_.PuoEntrarePagina(numero)) {
    // No page change while the item is being edited, and no attachments before the first save.
    const QSignalBlocker fermo(pagine_);
    // With the tab widget's signals blocked, going back does not call this slot again. The inner
    // tab bar is not blocked, so the visible page still follows.
    pagine_->setCurrentIndex(paginaCorrente_);
    return;
  }
  // Set on accepted changes only, which makes it the tab to return to after a refusal.
  paginaCorrente_ = indice;
  CostruisciFrame(numero, p);
}

// Fills a page the first time it is entered; on later visits the check on the frame's member
// returns at once, so no second frame is added. Numbers without a frame, page 1 among them, leave
// through default.
void TWArticolo_RK::CostruisciFrame(int numero, QWidget* pagina) {
  DataSet& r = scheda_.Record();
  const qint64 id = scheda_.Articolo();
  RegistroPagineArticolo& registro = RegistroPagineArticolo::di(dm_);
  QWidget* f = nullptr;
  switch (numero) {
    case 2:
      if (fDocExt_) return;
      f = fDocExt_ = registro.crea(
          PaginaDocumentazione, pagina, QStringLiteral("FRAMEDOC_%1").arg(id),
          {dm_.FILE_CONFIGURAZIONE, QStringLiteral("DocExtOV"), QStringLiteral("ARTICOLI"), id,
           QStringLiteral("Articoli"), QString(), QString(), QString(), QString()});
      break;
    case 3:
      if (fDistinta_) return;
      // The frame works on the card's own record by reference and receives a callback to have it
      // reloaded. Both depend on scheda_, so the frame must not outlive this window.
      fDistinta_ = new TFrameDistinta_RK(dm_, r, [this] { scheda_.Ricarica(); }, pagina);
      fDistinta_->SetEditabile(scheda_.Sbloccata());
      fDistinta_->InitFrame();
      f = fDistinta_;
      break;
    case 4:
      if (fAlternativi_) return;
      fAlternativi_ = new TFrameAlternativi_RK(dm_, r, pagina);
      fAlternativi_->InitFrame();
      f = fAlternativi_;
      break;
    case 5:
      if (fConnessioni_) return;
      fConnessioni_ = new TFrameConnessioni_RK(dm_, r, pagina);
      fConnessioni_->InitFrame();
      f = fConnessioni_;
      break;
    case 6:
      if (fMovMag_) return;
      // Pages 6 and 7 come from the registry, which takes their arguments by position. The values
      // are those of the moment the page is first entered; later visits reuse the same frame.
      f = fMovMag_ = registro.crea(PaginaMovimenti, pagina, QStringLiteral("FrameMovMag"),
                                   {0, r.Value("PROGRESSIVO"), 0, QString(), r.Value("CODCOMPOSTO")});
      break;
    case 7:
      if (fOrdini_) return;
      f = fOrdini_ = registro.crea(PaginaOrdini, pagina, QStringLiteral("FrameOrdiniSuArt"),
                                   {QStringLiteral("0"), QString::number(id), 0, QString()});
      break;
    default:
      return;
  }
  // If the registry returns null the page stays empty and the member stays null, so the next visit
  // asks again.
  if (f) pagina->layout()->addWidget(f);
}

// Gate for the picker buttons: these fields are read-only in the editor, so the lock has to be
// checked here. A locked card gives a message and the caller stops.
bool TWArticolo_RK::PuoModificare() {
  if (scheda_.InModifica() || scheda_.Sbloccata()) return true;
  dm_.interazione().Messaggio(QString::fromUtf8(MsgSchedaBloccata), TMInformazione, QStringLiteral("Ok"));
  return false;
}

// Any result but 6 leaves the supplier as it was. The chosen subject is read from RisultatoModale
// into a list with one place per requested field, and the first one, turned into a number, is
// stored.
void TWArticolo_RK::Fornitore() {
  if (!PuoModificare()) return;
  if (dm_.SelezionaSoggetto(QVariantList{false, true, false, false, false, false}) != 6) return;
  QVariant valori = QVariant(QVariantList(dm_.Preleva_Campi_Cliente.size()));
  dm_.GetSoggettoFromXMLSoggetti(valori, dm_.RisultatoModale.toString());
  scheda_.ImpostaCampo("FILIFORNITORE", valori.toList().value(0).toString().toLongLong());
  Aggiorna();
}

void TWArticolo_RK::Mastrino(const QString& campo, int pulsante) {
  const QString codice = scheda_.Record().Value(campo).toString();
  // Showing the description comes before the lock check because it changes nothing and should work
  // on a locked card too.
  if (pulsante == 2) {
    if (codice.isEmpty()) return;
    const QString descrizione = dm_.GetMastrino(codice, QStringLiteral("DESCR"));
    if (!descrizione.isEmpty())
      dm_.interazione().Messaggio(codice + u'\r' + descrizione, TMInformazione, QStringLiteral("Ok"));
    else
      dm_.interazione().Messaggio(QStringLiteral("Codice conto NON valido."), TMAvviso, QStringLiteral("Ok"));
    return;
  }
  if (!PuoModificare()) return;
  if (pulsante == 1) {
    scheda_.ImpostaCampo(campo, QString());
  } else {
    const QVariant scelto = dm_.Lancia_DLL_Ludrafin(QString(), QStringLiteral("LanciaPDC"),
                                                    QVariantList{QString()},
                                                    dm_.TMemLudrafinTemporanea.get());
    // An empty result means nothing was chosen and keeps the present account; clearing it is left
    // to button 1.
    if (!scelto.toString().isEmpty()) scheda_.ImpostaCampo(campo, scelto.toString());
  }
  Aggiorna();
}

void TWArticolo_RK::GruppoMerc(int pulsante) {
  const QString codice = scheda_.Record().Value("GRUPPOMERC").toString();
  if (pulsante == 0) {
    if (codice.isEmpty()) return;
    const QString d = dm_.GetDescrizioneGruppoMerc(codice);
    if (!d.isEmpty()) dm_.interazione().Messaggio(d, TMInformazione, QStringLiteral("Ok"));
    return;
  }
  // Unlike Mastrino, a locked card is left without a message here. Showing the description,
  // handled above, needs no unlocking.
  if (!scheda_.InModifica() && !scheda_.Sbloccata()) return;
  if (pulsante == 2) {
    scheda_.ImpostaCampo("GRUPPOMERC", QString());
  } else if (scheda_.Modifica()) {
    // The picker is given the record itself and the field name instead of returning a code, so
    // Modifica() has to succeed before it opens.
    auto* picker = new TWAlberoGruppi_RK(dm_, this);
    picker->D = &scheda_.Record();
    picker->Campo = QStringLiteral("GRUPPOMERC");
    picker->exec();
  }
  Aggiorna();
}

// Rebuilds the translations menu from the record's current entries. On false the menu is left as
// it was and the caller does not open it.
bool TWArticolo_RK::PreparaMenuTraduzioni() {
  QList<VoceTraduzione> voci;
  if (!scheda_.MenuTraduzioni(voci)) return false;
  menuTraduzioni_->clear();
  QMenu* sotto = menuTraduzioni_->addMenu(QStringLiteral("Inserisci/Modifica descrizione aggiuntiva"));
  for (const VoceTraduzione& v : voci) {
    QAction* a = sotto->addAction(v.caption);
    a->setObjectName(v.nome);
    a->setCheckable(true);
    a->setChecked(v.spuntata);
    // The name is copied into the handler because voci is gone by the time an entry is clicked.
    connect(a, &QAction::triggered, this, [this, nome = v.nome] { scheda_.ImpostaTraduzione(nome); });
  }
  return true;
}

// Handles two keys on the VAT list: F9 opens the VAT table and then refills the proposals, F2
// refills them only. F9 is consumed, while F2 is still passed on to the list.
bool TWArticolo_RK::eventFilter(QObject* o, QEvent* e) {
  QComboBox* iva = elenchi_.value(QStringLiteral("CATIVA"));
  if (o == iva && e->type() == QEvent::KeyPress) {
    const int tasto = static_cast<QKeyEvent*>(e)->key();
    if (tasto == Qt::Key_F9) {
      // The VAT table in the tables window, found again under its name.
      const QString nome = QStringLiteral("Tabella_da_Articoli_2");
      // The tables window is a child of the card and is kept after its first use, so later presses
      // find it by name instead of building another.
      TWTabelle_RK* t = findChild<TWTabelle_RK*>(nome);
      if (!t) {
        t = new TWTabelle_RK(dm_, 2, this);
        t->setObjectName(nome);
      }
      t->setModal(true);
      // 1 is QDialog's Accepted; closing the table in another way leaves the VAT category
      // unchanged.
      if (t->exec() == 1) scheda_.ImpostaIva(dm_.RisultatoModale.toString().trimmed());
    }
    if (tasto == Qt::Key_F9 || tasto == Qt::Key_F2) {
      const QString testo = iva->currentText();
      iva->clear();
      iva->addItems(scheda_.Proposte(QStringLiteral("CATIVA")));
      iva->setEditText(testo);
      Aggiorna();
      return tasto == Qt::Key_F9;
    }
  }
  return QWidget::eventFilter(o, e);
}

// The connections frame posts first, so its pending work is dealt with even if the close is then
// refused. A card already closed by Annulla is not asked again. Ignoring the event keeps the
// window open and, because of WA_DeleteOnClose, alive.
void TWArticolo_RK::closeEvent(QCloseEvent* e) {
  if (fConnessioni_) fConnessioni_->PostaInCorso();
  if (!scheda_.Chiusa() && !scheda_.PuoChiudere()) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

namespace {

// The item and subject cards of the data module: one per name, brought forward when open.
class SchedeArticoli : public ISchedeAnagrafiche {
 public:
  explicit SchedeArticoli(TDM_RK& dm) : dm_(dm) {}
  // The name alone decides whether a card is already open: when it matches, articolo and clone_di
  // are not used and the open card keeps its record. Callers must therefore give different
  // articles different names.
  void SchedaArticolo(const QString& nome, qint64 articolo, qint64 clone_di) override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* c = qobject_cast<TWArticolo_RK*>(w); c && c->objectName() == nome) {
        c->show();
        c->raise();
        c->activateWindow();
        return;
      }
    // Created without a parent, so it is a top-level widget that the search above can find, and it
    // frees itself on closing.
    auto* c = new TWArticolo_RK(dm_, articolo, clone_di);
    c->setObjectName(nome);
    c->show();
  }
  void SchedaSoggetto(const QString& nome, qint64 soggetto, const QString& tipo) override {
    ApriSchedaSoggetto(dm_, nome, soggetto, tipo);
  }

 private:
  // Held by reference and passed on to each new card, so the data module must outlive this object
  // and the cards.
  TDM_RK& dm_;
};

}  // namespace

// Hands the service over to the data module, which from then on reaches these cards through the
// ISchedeAnagrafiche interface without depending on the window class.
void RegistraSchedeArticoli(TDM_RK& dm) {
  dm.registra<ISchedeAnagrafiche>(std::make_unique<SchedeArticoli>(dm));
}

}  // namespace orv
