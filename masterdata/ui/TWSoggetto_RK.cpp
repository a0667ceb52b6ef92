/*
 * Builds the window for one subject and keeps it in step with scheda_, the SchedaSoggetto that
 * holds the data and the rules. Widgets are registered in hashes by upper-case field name; user
 * input goes from them to scheda_, and Aggiorna() then copies the record back into the widgets, so
 * what is shown comes from the record and not from the click. The flag aggiornando_ keeps that
 * copy from being taken for user input. The main and address pages are built in the constructor,
 * data arrives at the first showEvent, and the other pages are added on request and filled when
 * first entered.
 */
#include "masterdata/ui/TWSoggetto_RK.h"

#include <QApplication>
#include <QBrush>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "core/datamodule/TDM_RK.h"
#include "core/ui/TWTabelle_RK.h"
#include "masterdata/services/TFrameTabelleLookup_RK.h"
#include "masterdata/ui/ColonneDataSet.h"
#include "masterdata/ui/RegistroPagineArticolo.h"
#include "masterdata/ui/TFrameCondizioniParticolariCliente_RK.h"
#include "platform/FormatoItaliano.h"
#include "platform/dataset/DataSet.h"

namespace orv {

// Position is the page's tag minus one, so tag 6 is "MOVIMENTAZIONE ARTICOLI" at index 5.
// CostruisciFrame switches on the same tags: inserting or reordering a caption here would put the
// wrong frame under a title.
const QStringList TWSoggetto_RK::CaptionPagine = {
    "PRINCIPALE",           "ALTRE INFO",     "INDIRIZZI AGGIUNTIVI", "CONDIZIONI PARTICOLARI",
    "FILES ESTERNI",        "MOVIMENTAZIONE ARTICOLI", "COMMESSE/SOTTOCOMMESSE", "CONTRATTI",
    "IMPIANTI/APPARECCHI/SERVIZI", "SCADENZARIO INTERVENTI", "DOCUMENTI", "SCADENZE", "STATO ORDINI"};

namespace {

// Deleted addresses in yellow on red.
class ModelloIndirizzi : public ColonneDataSet {
 public:
  using ColonneDataSet::ColonneDataSet;
  QVariant data(const QModelIndex& i, int role) const override {
    // CANCELLATO is not among the grid's columns, so it is read from the row by name; the colours
    // then apply to the whole row, whichever cell is asked for.
    const bool cancellato = valore(i.row(), QStringLiteral("CANCELLATO")).toString().trimmed() == QLatin1String("S");
    if (role == Qt::BackgroundRole && cancellato) return QBrush(Qt::red);
    if (role == Qt::ForegroundRole && cancellato) return QBrush(Qt::yellow);
    return ColonneDataSet::data(i, role);
  }
};

// Text of a field as the boxes show it. An unknown field, a closed dataset, a null value or a
// dataset without rows gives an empty string.
QString Testo(const DataSet& d, const QString& campo) {
  const int i = d.FindField(campo);
  // A record being inserted counts as a row even when RecordCount() is still 0, so the values of a
  // first new record are shown.
  const bool riga = d.RecordCount() > 0 || d.State() == StatoDataSet::Inserimento;
  if (i < 0 || !d.Active() || !riga) return {};
  const QVariant v = d.Value(i);
  if (v.isNull()) return {};
  const TipoDato t = d.Field(i).Tipo;
  if (t == TipoDato::Decimale || t == TipoDato::Reale) return formatoNumero(v.toDouble(), 2);
  if (t == TipoDato::Data) return formatoData(v.toDate());
  return v.toString();
}

}  // namespace

TWSoggetto_RK::TWSoggetto_RK(TDM_RK& dm, qint64 soggetto, const QString& tipo, QWidget* parent)
    : QWidget(parent), dm_(dm), scheda_(dm, soggetto, tipo) {
  // close() also destroys the window, so it must be created with new, and a pointer kept by the
  // caller dangles after closing.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(1000, 860);
  auto* lay = new QVBoxLayout(this);
  auto* barra = new QHBoxLayout;
  bSalva_ = new QPushButton(QStringLiteral("Salva"), this);
  bAnnulla_ = new QPushButton(QStringLiteral("Annulla"), this);
  bBlocca_ = new QPushButton(QStringLiteral("Blocca/Sblocca scheda"), this);
  bPagine_ = new QPushButton(QStringLiteral("Pagine"), this);
  bPagine_->setToolTip(QStringLiteral("Info aggiuntive"));
  for (QPushButton* b : {bSalva_, bAnnulla_, bBlocca_, bPagine_}) barra->addWidget(b);
  barra->addStretch();
  lay->addLayout(barra);
  pagine_ = new QTabWidget(this);
  pagine_->setObjectName(QStringLiteral("RaccoglitorePagine"));
  // Both pages must exist before Aggiorna() can run: it uses note_, fido_, bAzzeraIva_ and the
  // I_DESTPREDEF box without checking them for null.
  pagine_->addTab(PaginaPrincipale(), CaptionPagine.at(0));
  pagine_->addTab(PaginaIndirizzi(), CaptionPagine.at(2));
  // The tab index and the tag differ: tab 0 is tag 1 and tab 1 is tag 3. Later tabs take the order
  // in which they are first opened, so pages are found through this map and not by index.
  perTag_ = {{1, pagine_->widget(0)}, {3, pagine_->widget(1)}};
  lay->addWidget(pagine_, 1);

  menuPagine_ = new QMenu(this);
  // The entries are made again at each opening. clear() deletes the old actions, which belong to
  // the menu, and their connections go with them, so one choice calls SceltaPaginaClick once.
  connect(menuPagine_, &QMenu::aboutToShow, this, [this] {
    menuPagine_->clear();
    for (int t = 1; t <= CaptionPagine.size(); ++t)
      if (t != 2)
        connect(menuPagine_->addAction(CaptionPagine.at(t - 1)), &QAction::triggered, this,
                [this, t] { SceltaPaginaClick(t); });
  });
  bPagine_->setMenu(menuPagine_);

  connect(bSalva_, &QPushButton::clicked, this, [this] {
    // When saving fails and scheda_ names a field, the cursor goes there. Editor() returns null
    // for a field that has no line edit on the main page, such as a drop-down, and the focus then
    // stays where it is.
    if (!scheda_.Salva() && !scheda_.CampoFocus().isEmpty())
      if (QLineEdit* e = Editor(scheda_.CampoFocus())) e->setFocus();
    Aggiorna();
  });
  connect(bAnnulla_, &QPushButton::clicked, this, [this] {
    // Closing with WA_DeleteOnClose defers the deletion to the event loop, so the Aggiorna() that
    // follows still works on a live object.
    if (scheda_.Annulla() && scheda_.Chiusa() && pagine_->currentIndex() == 0) close();
    Aggiorna();
  });
  // No direct refresh here: the widgets follow when scheda_ emits statoCambiato or ricaricato.
  connect(bBlocca_, &QPushButton::clicked, this, [this] { scheda_.BloccaSblocca(); });
  // Connected after the first two tabs are added, so the change signal raised by the first addTab
  // does not reach PaginaCambiata; paginaCorrente_ already starts at 0 to match.
  connect(pagine_, &QTabWidget::currentChanged, this, &TWSoggetto_RK::PaginaCambiata);
  connect(&scheda_, &SchedaSoggetto::statoCambiato, this, &TWSoggetto_RK::Aggiorna);
  connect(&scheda_, &SchedaSoggetto::ricaricato, this, [this] {
    // The grid model is reloaded first, because Aggiorna() fills the detail boxes but does not
    // touch the model's rows.
    mIndirizzi_->ricarica();
    Aggiorna();
  });
}

TWSoggetto_RK::~TWSoggetto_RK() {
  // Qt would cut these connections by itself only in the QObject base destructor, when scheda_ and
  // the hashes are already gone.
  for (const QMetaObject::Connection& c : fuoco_) disconnect(c);
}

// Finds a panel by its exact title, doubled ampersands included; null when there is none.
QGroupBox* TWSoggetto_RK::Pannello(const QString& caption) const {
  for (QGroupBox* g : pannelli_)
    if (g->title() == caption) return g;
  return nullptr;
}

// Makes a collapsible panel. Its content lives in a child named "corpo" with a form layout, which
// Campo, Tendina and Spunta look up by that name; they work only on panels made here.
QGroupBox* TWSoggetto_RK::NuovoPannello(const QString& caption, bool aperto, QWidget* parent) {
  auto* g = new QGroupBox(caption, parent);
  g->setCheckable(true);
  g->setChecked(aperto);
  auto* corpo = new QWidget(g);
  corpo->setObjectName(QStringLiteral("corpo"));
  new QFormLayout(corpo);
  (new QVBoxLayout(g))->addWidget(corpo);
  // setChecked ran before toggled was connected, so the initial visibility has to be set by hand.
  corpo->setVisible(aperto);
  // Collapsing hides the panel's boxes; the scroll box re-arranges.
  connect(g, &QGroupBox::toggled, corpo, &QWidget::setVisible);
  pannelli_ << g;
  return g;
}

// Adds a line edit bound to a field and registers it under the upper-case name. A field can have
// one editor here: a second call with the same name would replace the first in editori_, and
// Aggiorna() would stop filling that one.
QLineEdit* TWSoggetto_RK::Campo(QWidget* pannello, const QString& caption, const QString& campo, bool soloLettura) {
  auto* corpo = pannello->findChild<QWidget*>(QStringLiteral("corpo"));
  auto* e = new QLineEdit(corpo);
  e->setObjectName(campo);
  // Kept apart from the read-only state, which Aggiorna() switches with the card's lock; this
  // property marks the boxes that stay read-only even when the card is unlocked.
  e->setProperty("soloLettura", soloLettura);
  e->setReadOnly(soloLettura);
  static_cast<QFormLayout*>(corpo->layout())->addRow(caption, e);
  editori_.insert(campo.toUpper(), e);
  // textEdited is emitted for typing and not for setText, so filling the box from Aggiorna() does
  // not put the record in edit; the first keystroke does.
  connect(e, &QLineEdit::textEdited, this, [this] {
    if (!scheda_.SoggettoInModifica()) scheda_.Modifica();
  });
  // editingFinished also comes when the user just passes through the box; Lascia discards the call
  // if the text is unchanged.
  connect(e, &QLineEdit::editingFinished, this, [this, campo] { Lascia(campo); });
  return e;
}

// Adds a drop-down bound to a field. tabella is an index into
// TFrameTabelleLookup_RK::NomiTabelle(), kept in tabelle_ so that eventFilter knows which table
// the keys act on.
QComboBox* TWSoggetto_RK::Tendina(QWidget* pannello, const QString& caption, const QString& campo, int tabella) {
  auto* corpo = pannello->findChild<QWidget*>(QStringLiteral("corpo"));
  auto* c = new QComboBox(corpo);
  c->setObjectName(campo);
  static_cast<QFormLayout*>(corpo->layout())->addRow(caption, c);
  elenchi_.insert(campo.toUpper(), c);
  tabelle_.insert(campo.toUpper(), tabella);
  RiempiTendina(c, tabella);
  c->installEventFilter(this);
  // activated comes from a user's choice and not from setCurrentIndex. The blank first row carries
  // an invalid QVariant, which is what ImpostaCampo receives when it is chosen. Its result is not
  // tested: Aggiorna() sets the list back to whatever the record holds.
  connect(c, &QComboBox::activated, this, [this, c, campo](int i) {
    if (aggiornando_) return;
    scheda_.ImpostaCampo(campo, c->itemData(i));
    Aggiorna();
  });
  return c;
}

// Refills a drop-down from its lookup table. This loses the current selection, so a caller on a
// visible card must run Aggiorna() afterwards, as eventFilter does.
void TWSoggetto_RK::RiempiTendina(QComboBox* c, int tabella) {
  const QSignalBlocker fermo(c);
  c->clear();
  // Row 0 is the blank one even if the table is closed; Aggiorna() relies on it to show an empty
  // or unknown value.
  c->addItem(QString(), QVariant());
  DataSet* t = scheda_.Lookup().Tabella(TFrameTabelleLookup_RK::NomiTabelle().at(tabella));
  if (!t || !t->Active()) return;
  // Tables from 11 up are keyed by PROGRESSIVO, the lower ones by CODICE: IDCORRIERE with table 11
  // stores a PROGRESSIVO, PAG with table 7 a CODICE.
  const bool soggetti = tabella >= 11;
  const int fc = t->FindField(soggetti ? QStringLiteral("PROGRESSIVO") : QStringLiteral("CODICE"));
  int fd = -1;
  // The first of these names found in the table gives the description, so their order is a
  // priority. With none of them fd stays -1 and the row shows the code alone.
  for (const char* n : {"RAGSOC", "DESCR", "DESCALIQUOTA", "DESCCONS", "DESCRESA", "DESCIMB", "DESCMTRASP", "BANCA"})
    if (fd < 0) fd = t->FindField(QLatin1String(n));
  for (int r = 0; r < t->RecordCount(); ++r) {
    const QVariant codice = t->ValoreRiga(r, fc);
    // Code 01 with description Contanti reads "01 - Contanti"; the bare code goes in the item
    // data, which is what gets stored and searched.
    c->addItem(codice.toString() + (fd >= 0 ? QStringLiteral(" - ") + t->ValoreRiga(r, fd).toString() : QString()), codice);
  }
}

// Adds a check box for a field holding "S" or "N". If scheda_ refuses the change the tick is put
// back; setChecked does not emit clicked, so this cannot loop.
QCheckBox* TWSoggetto_RK::Spunta(QWidget* pannello, const QString& caption, const QString& campo) {
  auto* corpo = pannello->findChild<QWidget*>(QStringLiteral("corpo"));
  auto* c = new QCheckBox(caption, corpo);
  c->setObjectName(campo);
  static_cast<QFormLayout*>(corpo->layout())->addRow(QString(), c);
  caselle_.insert(campo.toUpper(), c);
  connect(c, &QCheckBox::clicked, this, [this, c, campo](bool on) {
    if (!scheda_.ImpostaCampo(campo, on ? QStringLiteral("S") : QStringLiteral("N"))) c->setChecked(!on);
    Aggiorna();
  });
  return c;
}

// Builds the main page panel by panel. The string given to Campo, Tendina and Spunta is the
// record's field name, and Aggiorna() reads the record with it, so it must match the dataset. The
// page has no parent yet: addTab takes it over.
QWidget* TWSoggetto_RK::PaginaPrincipale() {
  auto* scorri = new QScrollArea;
  scorri->setWidgetResizable(true);
  auto* pagina = new QWidget;
  auto* lay = new QVBoxLayout(pagina);
  QGroupBox* p = NuovoPannello(QStringLiteral("CODICE SOGGETTO"), true, pagina);
  Campo(p, QStringLiteral("PROGRESSIVO (interno, ReadOnly)"), "PROGRESSIVO", true);
  Campo(p, QStringLiteral("IDENTIFICATIVO (alfanumerico)"), "IDENTIFICATIVO");
  Campo(p, QStringLiteral("TIPOLOGIA:"), "TIPOINDIRIZZO", true);
  lay->addWidget(p);
  p = NuovoPannello(QStringLiteral("DATI ANAGRAFICI"), true, pagina);
  Campo(p, QStringLiteral("RAGIONE SOCIALE:"), "RAGSOC");
  Campo(p, QStringLiteral("INDIRIZZO:"), "INDIRIZZO");
  Campo(p, QStringLiteral("CAP/CITTA'/PROV.:"), "CAP");
  Campo(p, QString(), "CITTA");
  Campo(p, QString(), "PROV");
  Campo(p, QStringLiteral("NAZIONE:"), "NAZIONE");
  Campo(p, QStringLiteral("P.IVA / COD. FISCALE:"), "PIVA");
  Campo(p, QString(), "CFISC");
  Campo(p, QStringLiteral("REGIME FISCALE:"), "REGFISC");
  Campo(p, QStringLiteral("TELEFONI 1 E 2:"), "TELEF");
  Campo(p, QString(), "TELEF2");
  Campo(p, QStringLiteral("FAX:"), "FAX");
  Campo(p, QStringLiteral("MOBILE:"), "CELLULARE");
  Campo(p, QStringLiteral("E-MAIL:"), "EMAIL");
  Campo(p, QStringLiteral("PEC:"), "EMAILCERT");
  lay->addWidget(p);
  p = NuovoPannello(QStringLiteral("FATTURAZIONE ELETTRONICA"), false, pagina);
  Campo(p, QStringLiteral("CODICE UNIVOCO:"), "IPA");
  lay->addWidget(p);
  p = NuovoPannello(QStringLiteral("CONDIZIONI STANDARD"), false, pagina);
  // The last argument is the lookup table's index. Each table feeds a single drop-down on this
  // page, which is why eventFilter can refill just the one that received the key.
  Tendina(p, QStringLiteral("MODALITA' DI PAGAMENTO:"), "PAG", 7);
  Tendina(p, QStringLiteral("BANCA CLIENTE:"), "BANCA", 1);
  Tendina(p, QStringLiteral("BANCA PER INCASSO:"), "BANCA_INTERNA", 0);
  Tendina(p, QStringLiteral("MODALITA' DI CONSEGNA:"), "CONS", 3);
  Tendina(p, QStringLiteral("RESA:"), "RESA", 4);
  Tendina(p, QStringLiteral("IMBALLO:"), "IMBA", 6);
  Tendina(p, QStringLiteral("MODALITA' DI TRASPORTO:"), "TRASP", 5);
  Tendina(p, QStringLiteral("CORRIERE DI DEFAULT:"), "IDCORRIERE", 11);
  // Adding 6 skips the letters "SPOSTA", so SPOSTAGEN gets the caption GEN while the full name
  // stays the field.
  for (const char* m : {"SPOSTAGEN", "SPOSTAFEB", "SPOSTAMAR", "SPOSTAAPR", "SPOSTAMAG", "SPOSTAGIU", "SPOSTALUG",
                        "SPOSTAAGO", "SPOSTASET", "SPOSTAOTT", "SPOSTANOV", "SPOSTADIC"})
    Campo(p, QLatin1String(m + 6), QLatin1String(m));
  lay->addWidget(p);
  p = NuovoPannello(QStringLiteral("ACCORDI COMMERCIALI"), false, pagina);
  Spunta(p, QStringLiteral("ACCORPAM. DI DOC. NON AMMESSA PER CLIENTE"), "NOACCORPA");
  Campo(p, QStringLiteral("FAMIGLIA DI SCONTO:"), "CATMERC");
  Campo(p, QStringLiteral("LISTINO:"), "LISTINO");
  Tendina(p, QStringLiteral("SOGGETTO LIQUIDATORE:"), "IDLIQUIDATORE", 13);
  Campo(p, QStringLiteral("SCHEDA SCONTO PREDEFINITA SU TARVESSA:"), "RIFSCHEDASCONTO", true);
  auto* sconto = new QHBoxLayout;
  for (const char* t : {"Scegli", "Azzera"}) {
    auto* b = new QPushButton(QString::fromLatin1(t), p);
    // The list's size before the append is the button's number: "Scegli" gets 0 and "Azzera" 1,
    // the value passed to SchedaSconto.
    const int k = static_cast<int>(bSchedaSconto_.size());
    b->setObjectName(QStringLiteral("BSchedaSconto%1").arg(k));
    bSchedaSconto_ << b;
    sconto->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, k] {
      scheda_.SchedaSconto(k);
      Aggiorna();
    });
  }
  sconto->addStretch();
  // Adding the row moves the buttons from the panel to "corpo", so they are hidden with the rest
  // when the panel is folded.
  static_cast<QFormLayout*>(p->findChild<QWidget*>(QStringLiteral("corpo"))->layout())->addRow(QString(), sconto);
  lay->addWidget(p);
  p = NuovoPannello(QStringLiteral("CONDIZIONI I.V.A. PARTICOLARI"), false, pagina);
  Spunta(p, QStringLiteral("SOGGETTO CON SOSPENSIONE I.V.A."), "SOSPIVA");
  Campo(p, QStringLiteral("CAUSALE RITENUTA:"), "RITENUTA");
  Campo(p, QStringLiteral("% IMPONIBILE RITENUTA:"), "RITENUTA_PERC");
  Campo(p, QStringLiteral("ALIQUOTA RITENUTA:"), "RITENUTA_ALIQ");
  Tendina(p, QStringLiteral("BLOCCA ALIQUOTA"), "IVA", 2);
  for (int k = 1; k <= 4; ++k) Campo(p, QString(), QStringLiteral("ESENTEIVA%1").arg(k));
  Campo(p, QStringLiteral("DAL:"), "DI_DAL");
  Campo(p, QStringLiteral("AL:"), "DI_AL");
  Campo(p, QStringLiteral("NR. MAX OPERAZIONI:"), "DI_NROPERAZIONI");
  Campo(p, QStringLiteral("IMPORTO MAX:"), "DI_IMPORTO");
  Campo(p, QStringLiteral("OPERAZIONI:"), "DI_PROGR_OP", true);
  Campo(p, QStringLiteral("IMPORTO:"), "DI_PROGR_IMP", true);
  Campo(p, QStringLiteral("DATA RICEVUTA:"), "DI_DATARIC");
  Campo(p, QStringLiteral("NR. DI PROTOCOLLO (17+6 SEPARATI DA SEGNO -)"), "DI_PROTOCOLLO");
  bAzzeraIva_ = new QPushButton(QStringLiteral("Azzera campi IVA forzata"), p);
  // Through the base layout interface a form layout puts the widget in the field column of a new
  // row.
  p->findChild<QWidget*>(QStringLiteral("corpo"))->layout()->addWidget(bAzzeraIva_);
  connect(bAzzeraIva_, &QPushButton::clicked, this, [this] { scheda_.AzzeraIVAForzata(); });
  lay->addWidget(p);
  // A doubled ampersand shows as one, where a single one would mark a shortcut key. The stored
  // title keeps both, and Aggiorna() looks the panel up by this same string.
  p = NuovoPannello(QStringLiteral("AGENTE && ZONA"), false, pagina);
  Tendina(p, QStringLiteral("AGENTE:"), "AGENTE", 12);
  Campo(p, QStringLiteral("PROVV. BASE:"), "PROVVBASE");
  lay->addWidget(p);
  p = NuovoPannello(QStringLiteral("INDIRIZZO DI SPEDIZIONE DELLA DOCUMENTAZIONE"), false, pagina);
  for (const char* c : {"RAGSOC_DV", "INDIRIZZO_DV", "CAP_DV", "CITTA_DV", "PROV_DV", "NAZIONE_DV", "TELEF_DV"})
    Campo(p, QLatin1String(c), QLatin1String(c));
  lay->addWidget(p);
  p = NuovoPannello(QStringLiteral("INFORMATIVA PRIVACY"), false, pagina);
  Campo(p, QStringLiteral("STATO:"), "PRIVACY", true);
  Campo(p, QStringLiteral("DATA:"), "DATAPRIVACY", true);
  lay->addWidget(p);
  p = NuovoPannello(QStringLiteral("CONTABILITA'"), false, pagina);
  p->setToolTip(QStringLiteral("MASTRINO CLIENTE/FORNITORE"));
  Campo(p, QStringLiteral("MASTRO:"), "PARTITARIO", true);
  auto* riga = new QHBoxLayout;
  for (const char* t : {"Crea", "Scegli", "Azzera", "Visualizza"}) {
    auto* b = new QPushButton(QString::fromLatin1(t), p);
    // Numbered as the discount buttons are: "Crea" 0, "Scegli" 1, "Azzera" 2, "Visualizza" 3, the
    // argument Mastrino receives.
    const int k = static_cast<int>(bMastrino_.size());
    b->setObjectName(QStringLiteral("BMastrino%1").arg(k));
    bMastrino_ << b;
    riga->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, k] { scheda_.Mastrino(k); });
  }
  static_cast<QFormLayout*>(p->findChild<QWidget*>(QStringLiteral("corpo"))->layout())->addRow(QString(), riga);
  lay->addWidget(p);
  p = NuovoPannello(QStringLiteral("IMPOSTAZIONE DEL FIDO"), false, pagina);
  Campo(p, QStringLiteral("IMPORTO FIDO:"), "IMPORTOFIDO");
  fido_ = new QListWidget(p);
  fido_->setObjectName(QStringLiteral("cxFido"));
  p->findChild<QWidget*>(QStringLiteral("corpo"))->layout()->addWidget(fido_);
  // itemChanged comes from code as well as from the user, hence the flag. The row number works as
  // an index because Aggiorna() adds the items in the order of scheda_.Fido(); a refused tick is
  // undone by rebuilding the list from there.
  connect(fido_, &QListWidget::itemChanged, this, [this](QListWidgetItem* i) {
    if (aggiornando_) return;
    if (!scheda_.SpuntaFido(fido_->row(i), i->checkState() == Qt::Checked)) Aggiorna();
  });
  lay->addWidget(p);
  p = NuovoPannello(QStringLiteral("NOTE"), true, pagina);
  note_ = new QPlainTextEdit(p);
  note_->setObjectName(QStringLiteral("NOTE"));
  p->findChild<QWidget*>(QStringLiteral("corpo"))->layout()->addWidget(note_);
  // A plain text edit has no editingFinished signal, so leaving the notes is seen through the
  // application's focus changes. The text is compared with the record first, so that merely
  // passing through does not write the field.
  fuoco_ << connect(qApp, &QApplication::focusChanged, this, [this](QWidget* prima, QWidget*) {
    if (prima == note_ && note_->toPlainText() != scheda_.Record().Value("NOTE").toString())
      scheda_.ImpostaCampo(QStringLiteral("NOTE"), note_->toPlainText());
  });
  lay->addWidget(p);
  lay->addStretch();
  // Set once the layout is in place, as QScrollArea requires for the content to be shown.
  scorri->setWidget(pagina);
  scorri->setObjectName(QStringLiteral("PRINCIPALE"));
  return scorri;
}

// Builds the address page: commands, grid and detail boxes. Grid and boxes meet in the current
// record of scheda_.Indirizzi(): selecting a row moves it, and Aggiorna() fills the boxes from it.
QWidget* TWSoggetto_RK::PaginaIndirizzi() {
  auto* pagina = new QWidget;
  pagina->setObjectName(QStringLiteral("INDIRIZZI"));
  auto* lay = new QVBoxLayout(pagina);
  auto* barra = new QHBoxLayout;
  const char* const comandi[] = {"Nuovo", "Modifica", "Cancella/Ripristina", "Invia comunicazione", "Stampa"};
  for (int k = 0; k < 5; ++k) {
    auto* b = new QPushButton(QString::fromLatin1(comandi[k]), pagina);
    bIndirizzi_ << b;
    barra->addWidget(b);
    // The first three buttons send their own index, the last two both send 3. Aggiorna() enables
    // them with the same mapping, so the two must change together.
    const int tag = k < 3 ? k : 3;
    connect(b, &QPushButton::clicked, this, [this, tag] {
      // The order matters: the command may change the rows, the model is then reloaded, and
      // Aggiorna() fills and unlocks the boxes. The focus comes last because Aggiorna() leaves the
      // text of a focused box alone during an edit, so focusing earlier would keep the previous
      // address's value in it.
      scheda_.ComandoIndirizzo(tag);
      mIndirizzi_->ricarica();
      Aggiorna();
      if (QLineEdit* e = EditorIndirizzo(scheda_.CampoFocus()); e && scheda_.IndirizzoInModifica()) e->setFocus();
    });
  }
  barra->addStretch();
  lay->addLayout(barra);
  cbCancellati_ = new QCheckBox(QStringLiteral("ATTIVA VISUALIZZAZIONE VOCI CANCELLATE"), pagina);
  connect(cbCancellati_, &QCheckBox::clicked, this, [this](bool on) {
    // The setting changes which rows the dataset offers, so the model must be reloaded after it.
    scheda_.ImpostaMostraCancellati(on);
    mIndirizzi_->ricarica();
  });
  lay->addWidget(cbCancellati_);
  auto* corpo = new QHBoxLayout;
  mIndirizzi_ = new ModelloIndirizzi(scheda_.Indirizzi(),
                                     {{"PROGRESSIVO", " Codice"},
                                      {"ZONA", "Zona"},
                                      {"TIPOINDIRIZZO", ""},
                                      {"INDIRIZZO", "INDIRIZZO"},
                                      {"CAP", "CAP"},
                                      {"CITTA", "Città"},
                                      {"PROV", "Prov."}},
                                     this);
  gIndirizzi_ = NuovaGriglia(mIndirizzi_, pagina);
  gIndirizzi_->setObjectName(QStringLiteral("GridIndirizzi"));
  gIndirizzi_->setToolTip(QStringLiteral("CLICCA CON IL TASTO DESTRO PER INSERIRE/MODIFICARE/CANCELLARE"));
  // The connection belongs to the view's present selection model; giving the grid another model
  // would replace that object and lose it.
  connect(gIndirizzi_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
    // While an address is being edited the dataset stays on its record even if another grid row is
    // selected, so typed values go to the address whose edit was started.
    if (i.isValid() && !scheda_.IndirizzoInModifica()) scheda_.Indirizzi().MoveTo(i.row());
    Aggiorna();
  });
  corpo->addWidget(gIndirizzi_, 1);
  auto* dettagli = new QWidget(pagina);
  auto* form = new QFormLayout(dettagli);
  const std::pair<const char*, const char*> campi[] = {
      {"ZONA", "ZONA:"},          {"TIPOINDIRIZZO", "TIPOLOGIA:"}, {"PROGRESSIVO", "ID:"},
      {"IDENTIFICATIVO", "CODICE:"}, {"RAGSOC", "RAG. SOC.:"},   {"INDIRIZZO", "INDIRIZZO:"},
      {"CAP", "CAP:"},            {"CITTA", "CITTA':"},          {"PROV", "PROVINCIA:"},
      {"NAZIONE", "NAZIONE:"},    {"PIVA", "PARTITA IVA:"},      {"CFISC", "CODICE FISCALE:"},
      {"TELEF", "TELEF. 1:"},     {"TELEF2", "TELEF. 2:"},       {"FAX", "FAX:"},
      {"CELLULARE", "TEL. CELLULARE:"}, {"EMAIL", "EMAIL:"},     {"EMAILCERT", "EMAIL CERTIF.:"},
      {"IPA", "Codice iPA:"},     {"EORI", "Codice EORI:"},      {"NOTE", "NOTE:"}};
  for (const auto& [campo, caption] : campi) {
    auto* e = new QLineEdit(dettagli);
    // The prefix keeps these object names distinct from the main page's boxes for the same fields.
    // The key in editoriIndirizzo_ has no prefix, as it is also the field name.
    e->setObjectName(QStringLiteral("I_") + QLatin1String(campo));
    form->addRow(QString::fromUtf8(caption), e);
    editoriIndirizzo_.insert(QLatin1String(campo), e);
    connect(e, &QLineEdit::editingFinished, this, [this, e, c = QString::fromLatin1(campo)] {
      if (!aggiornando_ && scheda_.IndirizzoInModifica()) scheda_.DigitaIndirizzo(c, e->text());
    });
  }
  auto* dest = new QCheckBox(QStringLiteral("DESTINAZIONE PREDEFINITA"), dettagli);
  dest->setObjectName(QStringLiteral("I_DESTPREDEF"));
  // This box shares caselle_ with the main page's; the "I_" in its key makes Aggiorna() skip it in
  // the general loop and fill it from the address instead of the subject.
  caselle_.insert(QStringLiteral("I_DESTPREDEF"), dest);
  connect(dest, &QCheckBox::clicked, this, [this, dest](bool on) {
    if (!scheda_.ImpostaCampoIndirizzo(QStringLiteral("DESTPREDEF"), on ? QStringLiteral("S") : QStringLiteral("N")))
      dest->setChecked(!on);
  });
  form->addRow(QString(), dest);
  corpo->addWidget(dettagli, 1);
  lay->addLayout(corpo, 1);
  return pagina;
}

// Loads the card at the first show and not again when the window is hidden and reshown. Mostra()
// comes before the rest because the grid, the boxes and the field to focus all depend on what it
// loads.
void TWSoggetto_RK::showEvent(QShowEvent* e) {
  if (!mostrata_) {
    mostrata_ = true;
    scheda_.Mostra();
    mIndirizzi_->ricarica();
    pagine_->setCurrentIndex(0);
    Aggiorna();
    if (QLineEdit* f = Editor(scheda_.CampoFocus())) f->setFocus();
  }
  QWidget::showEvent(e);
}

// Passes a box's text to scheda_ when the user leaves it. The comparison is with the text
// Aggiorna() last computed, not with the raw value, since numbers and dates are shown formatted
// and would otherwise look changed.
void TWSoggetto_RK::Lascia(const QString& campo) {
  QLineEdit* e = Editor(campo);
  if (aggiornando_ || !e || e->isReadOnly() || e->text() == mostrati_.value(campo.toUpper())) return;
  scheda_.Digita(campo, e->text());
  Aggiorna();
}

// Copies the whole state of scheda_ into the widgets; it does not write to the record. It does
// nothing while the record's dataset is closed.
void TWSoggetto_RK::Aggiorna() {
  if (aggiornando_ || !scheda_.Record().Active()) return;
  // Calls arriving while this is set are dropped, not queued. It is cleared on the last line, so a
  // return added in between would stop every later refresh.
  aggiornando_ = true;
  DataSet& r = scheda_.Record();
  // A record already in edit stays writable whatever the lock says.
  const bool scrivibile = scheda_.Sbloccata() || scheda_.SoggettoInModifica();
  for (auto it = editori_.begin(); it != editori_.end(); ++it) {
    const QString testo = Testo(r, it.key());
    mostrati_.insert(it.key(), testo);
    // A writable box with the focus is left alone, so a refresh does not overwrite what is being
    // typed.
    if (!it.value()->hasFocus() || it.value()->isReadOnly()) it.value()->setText(testo);
    if (!it.value()->property("soloLettura").toBool()) it.value()->setReadOnly(!scrivibile);
    const bool rosso = scheda_.Evidenziati().contains(it.key());
    it.value()->setStyleSheet(rosso ? QStringLiteral("background-color: red; color: white;") : QString());
    it.value()->setProperty("evidenziato", rosso);
  }
  for (auto it = elenchi_.begin(); it != elenchi_.end(); ++it) {
    const QVariant v = r.Value(it.key());
    // A null or empty value selects the blank row 0.
    const int i = v.isNull() || v.toString().isEmpty() ? 0 : it.value()->findData(v.toString(), Qt::UserRole, Qt::MatchExactly);
    int k = i;
    // The search above uses the value as text, and may miss item data of another type. This loop
    // compares both as text: a numeric 12 in row 3 matches "12" and gives k = 3. If nothing
    // matches, the blank row is shown and the record keeps its value.
    if (i < 0)
      for (int n = 0; n < it.value()->count() && k < 0; ++n)
        if (it.value()->itemData(n).toString() == v.toString()) k = n;
    it.value()->setCurrentIndex(k < 0 ? 0 : k);
    it.value()->setEnabled(scrivibile);
  }
  for (auto it = caselle_.begin(); it != caselle_.end(); ++it) {
    if (it.key().startsWith(QLatin1String("I_"))) continue;
    it.value()->setChecked(r.Value(it.key()).toString().trimmed() == QLatin1String("S"));
    it.value()->setEnabled(scrivibile);
  }
  if (!note_->hasFocus()) note_->setPlainText(r.Value("NOTE").toString());
  note_->setReadOnly(!scrivibile);
  {
    // Each item is already in the list when its check state is set, which would emit itemChanged.
    const QSignalBlocker fermo(fido_);
    fido_->clear();
    for (const VoceFido& v : scheda_.Fido()) {
      auto* i = new QListWidgetItem(v.descrizione, fido_);
      i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
      i->setCheckState(v.spuntata ? Qt::Checked : Qt::Unchecked);
    }
    fido_->setEnabled(scrivibile);
  }
  // This opens the panel and does not close it; while scheda_ asks for it, a panel folded by the
  // user opens again at the next refresh.
  if (scheda_.PannelloAgenteEspanso())
    if (QGroupBox* g = Pannello(QStringLiteral("AGENTE && ZONA"))) g->setChecked(true);
  // The address shown beside the grid; its boxes write only while it is being edited.
  DataSet& a = scheda_.Indirizzi();
  const bool indirizzoInModifica = scheda_.IndirizzoInModifica();
  for (auto it = editoriIndirizzo_.begin(); it != editoriIndirizzo_.end(); ++it) {
    // Outside an edit even the focused box is rewritten, so the details follow the row selected in
    // the grid.
    if (!it.value()->hasFocus() || !indirizzoInModifica) it.value()->setText(Testo(a, it.key()));
    it.value()->setReadOnly(!indirizzoInModifica || it.key() == QLatin1String("RAGSOC") ||
                            it.key() == QLatin1String("PROGRESSIVO"));
  }
  caselle_.value(QStringLiteral("I_DESTPREDEF"))
      ->setChecked(a.Active() && a.Value("DESTPREDEF").toString().trimmed() == QLatin1String("S"));
  for (int k = 0; k < bIndirizzi_.size(); ++k) bIndirizzi_[k]->setEnabled(scheda_.IndirizzoAbilitato(k < 3 ? k : 3));
  bAzzeraIva_->setEnabled(scheda_.Sbloccata());
  const bool inModifica = scheda_.InModifica();
  // Save and cancel take the place of the lock button during an edit, so the lock cannot be
  // switched from there halfway through.
  bSalva_->setVisible(inModifica);
  bAnnulla_->setVisible(inModifica);
  bBlocca_->setVisible(!inModifica);
  bBlocca_->setText(scheda_.Sbloccata() ? QStringLiteral("Blocca scheda") : QStringLiteral("Sblocca scheda"));
  bBlocca_->setToolTip(QStringLiteral("Blocca/Sblocca scheda"));
  setWindowTitle(scheda_.Caption());
  aggiornando_ = false;
}

// Opens a page by tag, adding its tab the first time and reusing it afterwards. Nothing happens
// while the card is in edit, for tag 2 or for a tag out of range.
void TWSoggetto_RK::SceltaPaginaClick(int tag) {
  if (scheda_.InModifica() || tag < 1 || tag > CaptionPagine.size() || tag == 2) return;
  QWidget* p = perTag_.value(tag);
  if (!p) {
    p = new QWidget(pagine_);
    p->setObjectName(QStringLiteral("PAGINA_%1").arg(tag));
    new QVBoxLayout(p);
    // Must be registered before the page becomes current: setCurrentWidget triggers
    // PaginaCambiata, which finds the tag through this map and has the frame built.
    perTag_.insert(tag, p);
    pagine_->addTab(p, CaptionPagine.at(tag - 1));
  }
  pagine_->setCurrentWidget(p);
}

// Runs at each tab change, after the tab widget has already switched, so a refusal has to switch
// back.
void TWSoggetto_RK::PaginaCambiata(int indice) {
  const int tag = perTag_.key(pagine_->widget(indice), 0);
  if (!scheda_.PuoEntrarePagina(tag)) {
    // Blocked so that going back does not call this method again and ask permission for the page
    // being returned to.
    const QSignalBlocker fermo(pagine_);
    pagine_->setCurrentIndex(paginaCorrente_);
    return;
  }
  paginaCorrente_ = indice;
  CostruisciFrame(tag, pagine_->widget(indice));
}

// Fills a page with its frame. Tags 1 to 3 need none. The subject's name and type are read at this
// moment and not passed again to an existing frame. frame_ holds guarded pointers, so a frame
// destroyed elsewhere reads as null and is made again at the next entry.
void TWSoggetto_RK::CostruisciFrame(int tag, QWidget* pagina) {
  if (tag < 4 || frame_.value(tag)) return;
  DataSet& r = scheda_.Record();
  const qint64 id = scheda_.Soggetto();
  const QString idTesto = QString::number(id);
  const QString rs = r.Value("RAGSOC").toString();
  const QString tipo = r.Value("TIPOSOGG").toString();
  RegistroPagineArticolo& registro = RegistroPagineArticolo::di(dm_);
  QWidget* f = nullptr;
  // The braces are positional arguments for each page, some taking the subject's number as an
  // integer and others as text; order and type must match what that page expects.
  switch (tag) {
    case 4:
      fCondizioni_ = new TFrameCondizioniParticolariCliente_RK(dm_, pagina);
      fCondizioni_->InitFrame(scheda_.ApriCondizioni());
      f = fCondizioni_;
      break;
    case 5:
      f = registro.crea(PaginaDocumentazione, pagina, QStringLiteral("FRAMEDOC_%1").arg(id),
                        {dm_.FILE_CONFIGURAZIONE, QStringLiteral("DocExtOV"), QStringLiteral("SOGGETTI"), id,
                         QStringLiteral("Soggetti"), QString(), QString(), QString(), QString()});
      break;
    case 6:
      f = registro.crea(PaginaMovimenti, pagina, QStringLiteral("FrameMovMag"), {id, 0, 0, rs, QString()});
      break;
    case 7:
      f = registro.crea(PaginaCommesse, pagina, QStringLiteral("FrameCommesse"),
                        {idTesto, QStringLiteral("0"), QStringLiteral("-1"), QString(), tipo, rs, QString(), true});
      break;
    case 8:
      f = registro.crea(PaginaContratti, pagina, QStringLiteral("FrameContratti"), {QStringLiteral("CLIENTE"), id});
      break;
    case 9:
      f = registro.crea(PaginaImpianti, pagina, QStringLiteral("FrameImpianti"), {QStringLiteral("CLIENTE"), id});
      break;
    case 10:
      // The name is cut to its first 10 characters; a shorter one passes whole.
      f = registro.crea(PaginaScadManut, pagina, QStringLiteral("FrameScadManut_Cli_") + idTesto, {3, id, rs.left(10)});
      break;
    case 11:
      f = registro.crea(PaginaElencoDoc, pagina, QStringLiteral("FrameElencoDoc"),
                        {idTesto, tipo, QString(), QStringLiteral("S"), QStringLiteral("S"), QString(), QString(),
                         QString(), QString()});
      break;
    case 12:
      f = registro.crea(PaginaScadenzeSoggetto, pagina, QStringLiteral("FrameScadenzeCli"), {tipo, rs, id});
      break;
    case 13:
      f = registro.crea(PaginaOrdini, pagina, QStringLiteral("FrameOrdini"), {idTesto, QStringLiteral("0"), 0, QString()});
      break;
    default:
      return;
  }
  // Nothing is recorded when no frame was made, so entering the page again makes another attempt.
  if (!f) return;
  frame_.insert(tag, f);
  pagina->layout()->addWidget(f);
}

// The table is found from the drop-down's object name, which Tendina sets to the field; an unknown
// name gives -1. The handled keys return true and go no further, so Esc does not reach the
// drop-down or the window; other keys take their normal course.
bool TWSoggetto_RK::eventFilter(QObject* o, QEvent* e) {
  auto* c = qobject_cast<QComboBox*>(o);
  if (c && e->type() == QEvent::KeyPress) {
    const int tabella = tabelle_.value(c->objectName().toUpper(), -1);
    const QString campo = SchedaSoggetto::CampoDaTag(tabella);
    const int tasto = static_cast<QKeyEvent*>(e)->key();
    // The carrier's and the agent's drop-downs have no keys of their own.
    if (!campo.isEmpty() && (tasto == Qt::Key_F9 || tasto == Qt::Key_F2 || tasto == Qt::Key_Escape)) {
      if (tasto == Qt::Key_F9) {
        const QString nome = QStringLiteral("Tabella_da_Soggetti_%1").arg(tabella);
        // One window per table, found again by name as a child of this card and reused at later
        // presses.
        auto* t = findChild<TWTabelle_RK*>(nome);
        if (!t) {
          t = new TWTabelle_RK(dm_, tabella, this);
          t->setObjectName(nome);
        }
        t->setModal(true);
        // A result of 1 means a row was chosen, and its value is read from dm_.RisultatoModale.
        // Any other outcome just reloads the table, whose rows may have changed in the meantime.
        if (t->exec() == 1)
          scheda_.SceltaDaTabella(tabella, dm_.RisultatoModale);
        else
          scheda_.RicaricaTabella(tabella);
      } else if (tasto == Qt::Key_F2) {
        scheda_.RicaricaTabella(tabella);
      } else {
        scheda_.AzzeraDaTabella(tabella);
      }
      // Refilling clears the selection, so Aggiorna() must follow to select the record's value
      // again.
      RiempiTendina(c, tabella);
      Aggiorna();
      return true;
    }
  }
  return QWidget::eventFilter(o, e);
}

// A card already closed, as after a cancel, goes without asking; otherwise PuoChiudere() decides.
// Ignoring the event keeps the window open and so also prevents its deletion.
void TWSoggetto_RK::closeEvent(QCloseEvent* e) {
  if (!scheda_.Chiusa() && !scheda_.PuoChiudere()) {
    e->ignore();
    return;
  }
  QWidget::closeEvent(e);
}

}  // namespace orv
