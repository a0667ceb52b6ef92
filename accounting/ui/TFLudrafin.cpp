/*
 * Runs the main accounting window: a period toolbar, a menu of named actions, and the double-entry
 * journal shown in a grid. The journal rows belong to the dataset in TDM; a DataSetModel wraps
 * them, ModelloGiornale formats them and the grid displays that. Changing the period spin boxes
 * just copies the period into TDM, while actAggiornaPD reopens the journal and lays out the
 * columns. Menu entries start disabled and come alive when RegistraAzione binds a handler to their
 * name, which RegistraFinestreContabili does for the accounting windows. Messages from other
 * programs arrive through CanaleProgramma and move the selection to one registration.
 */
#include "accounting/ui/TFLudrafin.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "accounting/books/vat/CodiciIva.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/MessaggioRegistrazione.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "accounting/ui/Comunicazioni.h"
#include "accounting/ui/TFCausali.h"
#include "accounting/ui/TFListaTab.h"
#include "accounting/ui/NavigatoreGiornale.h"
#include "accounting/ui/ProcedureAnnuali.h"
#include "accounting/ui/StampeLibri.h"
#include "accounting/ui/TFPDC.h"
#include "accounting/ui/TFScCodIva.h"
#include "platform/CanaleProgramma.h"
#include "platform/FormatoItaliano.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "platform/Percorsi.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/QueryDataSet.h"
#include "platform/griglia/GrigliaOrv.h"

namespace orv::contabilita {

namespace {

// Pairs a grid caption with the dataset field it labels. Captions are UTF-8 literals, so they must
// be converted with fromUtf8 for the degree sign to survive.
struct ColonnaGiornale {
  const char* titolo;
  const char* campo;
};
// The order here is the default left-to-right column order, and dataset fields missing from this
// table are hidden. Adding a row is enough to show another field; a right-aligned, summed amount
// also needs its name in the DARE/AVERE test of actAggiornaPD.
constexpr ColonnaGiornale kColonne[] = {
    {"N° Reg (B)", "NREGBOL"}, {"N° Reg.", "NREG"},         {"Data", "DATA"},
    {"Cod. conto", "CONTOSOTTOCONTO"}, {"Conto", "LookConto"}, {"Descrizione", "DESCRIZIONE"},
    {"N° Fatt.", "NFATT"},    {"Data Fatt.", "DFATT"},      {"N° Prot.", "NPROT"},
    {"Valuta", "VALUTA"},     {"Dare", "DARE"},             {"Avere", "AVERE"}};

}  // namespace

// The journal's captions and the amounts in the period's currency format; the grid's sums read
// the raw values.
class ModelloGiornale : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Captions keyed by dataset column index, not by screen position. actAggiornaPD also uses the
  // keys to decide which columns are visible, and an empty hash tells it that the layout has not
  // been done yet.
  QHash<int, QString> titoli;
  // Dataset column indexes of the amounts, which get number formatting, right alignment and a sum
  // in the grid.
  QList<int> importi;
  int decimali = 2;

  // Answers UserRole with the same caption as DisplayRole, and leaves columns without an entry in
  // titoli to the source model.
  QVariant headerData(int s, Qt::Orientation o, int ruolo) const override {
    if (o == Qt::Horizontal && (ruolo == Qt::DisplayRole || ruolo == Qt::UserRole) && titoli.contains(s))
      return titoli[s];
    return QIdentityProxyModel::headerData(s, o, ruolo);
  }
  QVariant data(const QModelIndex& i, int ruolo) const override {
    if (ruolo == Qt::DisplayRole && importi.contains(i.column())) {
      // The raw value comes from EditRole, so formatting starts from the number and not from text
      // already formatted below. A null amount yields an empty variant and so a blank cell, which
      // keeps it distinct from a real zero.
      const QVariant v = QIdentityProxyModel::data(i, Qt::EditRole);
      return v.isNull() || !v.isValid() ? QVariant() : QVariant(formatoNumero(v.toDouble(), decimali, true));
    }
    if (ruolo == Qt::DisplayRole) {
      const QVariant v = QIdentityProxyModel::data(i, Qt::EditRole);
      // Dates are recognised by the type of the value, not by column, so a new date field needs no
      // registration here.
      if (v.metaType().id() == QMetaType::QDate) return formatoData(v.toDate());
    }
    if (ruolo == Qt::TextAlignmentRole && importi.contains(i.column()))
      return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return QIdentityProxyModel::data(i, ruolo);
  }
  // Strips the editable flag whatever the source model says, so the journal cannot be changed from
  // the grid.
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    return QIdentityProxyModel::flags(i) & ~Qt::ItemIsEditable;
  }
};

// Builds the window without reading the journal: data is loaded at the first showEvent. The
// toolbar and menu actions must exist before RegistraAzione is called, because it looks them up in
// azioni_ by name.
TFLudrafin::TFLudrafin(TDM& dm, QString cartellaImpostazioni, QWidget* parent)
    : QMainWindow(parent),
      dm_(dm),
      cartellaImpostazioni_(std::move(cartellaImpostazioni)),
      griglia_(new GrigliaOrv(this)),
      giornale_(new ModelloGiornale(this)) {
  setObjectName(ClasseFinestraLudrafin);
  setWindowTitle(QString::fromLatin1(TitoloLudrafin));
  cartellaProgrammi = orv::cartellaProgramma();
  MyAppData = QDir(Util::GetCartellaSpeciale(26)).filePath(QStringLiteral("Ludrafin RK"));
  assicuraCartella(MyAppData);

  auto* barra = addToolBar(QStringLiteral("Periodo"));
  barra->setObjectName("BarraPeriodo");
  barra->setMovable(false);
  EAnno = new QSpinBox(this);
  EAnno->setRange(-999999, 999999);
  EAnno->setToolTip(QStringLiteral("Impostazione dell'anno contabile"));
  EM1 = new QSpinBox(this);
  EM2 = new QSpinBox(this);
  for (QSpinBox* m : {EM1, EM2}) m->setRange(1, 12);
  DataSistema = new QDateEdit(this);
  DataSistema->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  DataSistema->setCalendarPopup(true);
  DataSistema->setToolTip(QStringLiteral("Data di sistema"));
  barra->addWidget(EAnno);
  barra->addWidget(new QLabel(QStringLiteral(" Filtra mesi dal "), this));
  barra->addWidget(EM1);
  barra->addWidget(new QLabel(QStringLiteral(" al "), this));
  barra->addWidget(EM2);
  barra->addWidget(new QLabel(QStringLiteral(" Data di sistema "), this));
  barra->addWidget(DataSistema);
  barra->addSeparator();
  QAction* ricerca = barra->addAction(QStringLiteral("Ricerca data"));
  ricerca->setObjectName("actRicercaData");
  ricerca->setEnabled(false);
  azioni_.insert("actRicercaData", ricerca);
  QAction* aggiorna = barra->addAction(QStringLiteral("Aggiorna P.D."));
  aggiorna->setObjectName("actAggiornaPD");
  azioni_.insert("actAggiornaPD", aggiorna);
  connect(aggiorna, &QAction::triggered, this, &TFLudrafin::actAggiornaPD);
  // Keeps TDM's period in step with the spin boxes but does not reopen the journal. The rows on
  // screen stay those of the last refresh until actAggiornaPD runs.
  for (QSpinBox* s : {EAnno, EM1, EM2})
    connect(s, &QSpinBox::valueChanged, this, [this] { dm_.Periodo = Periodo(); });

  auto* centro = new QWidget(this);
  auto* l = new QVBoxLayout(centro);
  l->setContentsMargins(2, 2, 2, 2);
  auto* titolo = new QLabel(QStringLiteral("Registrazioni in PARTITA DOPPIA"), centro);
  titolo->setAlignment(Qt::AlignCenter);
  l->addWidget(titolo);
  l->addWidget(griglia_);
  setCentralWidget(centro);
  griglia_->setObjectName("GrigliaGiornale");
  QTreeView* vista = griglia_->vista();
  vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vista->setAlternatingRowColors(true);
  vista->setSelectionBehavior(QAbstractItemView::SelectRows);
  vista->setUniformRowHeights(true);
  QPalette tavolozza = vista->palette();
  tavolozza.setColor(QPalette::Base, Qt::white);
  tavolozza.setColor(QPalette::AlternateBase, QColor(255, 255, 224));
  tavolozza.setColor(QPalette::HighlightedText, Qt::white);
  vista->setPalette(tavolozza);

  costruisciMenu();
  // RegistraAzione first drops the action's connections to this window, including the direct one
  // made above, so a click reloads the journal once and not twice.
  RegistraAzione("actAggiornaPD", [this] { actAggiornaPD(); });

  // Placement as the last run left it.
  IniFile posto(QDir(cartellaImpostazioni_).filePath(QStringLiteral("FormSettings.ini")));
  posto.carica();
  resize(1000, 650);
  // Reads one stored integer and falls back to the given default when the key is absent or its
  // text is not a number. Because resize(1000, 650) ran first, a first start without settings
  // keeps that size.
  auto intero = [&posto](const char* chiave, int predefinito) {
    bool ok = false;
    const int v = posto.valore("FLudrafin", chiave, QString()).toInt(&ok);
    return ok ? v : predefinito;
  };
  move(intero("Left", x()), intero("Top", y()));
  resize(intero("Width", width()), intero("Height", height()));

  canale_ = std::make_unique<CanaleProgramma>();
  connect(canale_.get(), &CanaleProgramma::messaggioRicevuto, this, &TFLudrafin::RiceviMessaggio);
  connect(canale_.get(), &CanaleProgramma::attivazioneRichiesta, this, [this] {
    showNormal();
    raise();
    activateWindow();
  });
  // Listening starts after both signals are connected, so a message that arrives at once already
  // finds its slot.
  canale_->ascolta(ClasseFinestraLudrafin);
  // Both signals lead to a full refresh: changed registrations and a reopened connection each make
  // the loaded rows out of date.
  connect(&dm_, &TDM::RegistrazioniCambiate, this, &TFLudrafin::actAggiornaPD);
  connect(&dm_, &TDM::ConnessioneRiaperta, this, &TFLudrafin::actAggiornaPD);
}

TFLudrafin::~TFLudrafin() {
  IniFile posto(QDir(cartellaImpostazioni_).filePath(QStringLiteral("FormSettings.ini")));
  // The file is loaded before the four placement values are set and it is written back, so the
  // save starts from its present content.
  posto.carica();
  posto.impostaValore("FLudrafin", "Top", QString::number(y()));
  posto.impostaValore("FLudrafin", "Left", QString::number(x()));
  posto.impostaValore("FLudrafin", "Height", QString::number(height()));
  posto.impostaValore("FLudrafin", "Width", QString::number(width()));
  posto.salva();
  // Members such as modello_ are destroyed before the child widgets, which go with the QWidget
  // base. Detaching the model here keeps the grid from still pointing to it in between.
  griglia_->setModel(nullptr);
}

// The name serves both as object name and as key in azioni_, so it must be unique and match the
// string later passed to RegistraAzione. The action is returned for further settings, such as
// hiding it.
QAction* TFLudrafin::nuovaAzione(QMenu* menu, const QString& nome, const QString& testo) {
  QAction* a = menu->addAction(testo);
  a->setObjectName(nome);
  a->setEnabled(false);  // inert until a window registers its handler
  azioni_.insert(nome, a);
  return a;
}

void TFLudrafin::costruisciMenu() {
  QMenuBar* barra = menuBar();
  barra->setObjectName(QStringLiteral("Menù principale"));
  QMenu* tabelle = barra->addMenu(QStringLiteral("&Tabelle"));
  nuovaAzione(tabelle, "actPianoDeiConti", "Piano dei conti");
  nuovaAzione(tabelle, "actCausaliContabili", "Causali contabili");
  nuovaAzione(tabelle, "actConfigurazioneConti", "Configurazione CONTI");
  nuovaAzione(tabelle, "actCodiciIVA", "Tabella Codici IVA");
  QMenu* servizi = barra->addMenu(QStringLiteral("Servizi"));
  nuovaAzione(servizi, "actSalvataggioArchivi", "Salvataggio archivi");
  nuovaAzione(servizi, "actRipristinoArchivi", "Ripristino archivi");
  nuovaAzione(servizi, "actIntestazioneDitta", "Intestazione ditta");
  nuovaAzione(servizi, "actControlloRegistrazioniNonChiuse", "Controllo registrazioni non chiuse");
  nuovaAzione(servizi, "actControlloRegistrazioniDoppie", "Controllo registrazioni IVA doppie");
  nuovaAzione(servizi, "actControlloConguitaIVA", "Controllo congruità libri IVA");
  nuovaAzione(servizi, "actProtocollazioneDocumenti", "Protocollazione documenti");
  QMenu* bollati = servizi->addMenu(QStringLiteral("Amministrazione bollati"));
  nuovaAzione(bollati, "actEliminazioneBollatoIVA", "Eliminazione bollato registri IVA");
  nuovaAzione(bollati, "actEliminazioneBollatoGIORNALE", "Eliminazione bollato GIORNALE");
  QMenu* avanzate = barra->addMenu(QStringLiteral("Avanzate"));
  nuovaAzione(avanzate, "actRisconti", "Risconti");
  nuovaAzione(avanzate, "actScrittureEpilogo", "Scritture di epilogo");
  nuovaAzione(avanzate, "actChiusuraRiaperturaConti", "Chiusura / Riapertura Conti");
  nuovaAzione(avanzate, "actLiquidazionePeriodicaIVA", "Liquidazione periodica IVA")->setVisible(false);
  QMenu* stampe = barra->addMenu(QStringLiteral("Stampe"));
  nuovaAzione(stampe, "actPartitaContoRegistrazioneSelezionata", "Partita conto registrazione selezionata");
  QMenu* verifica = stampe->addMenu(QStringLiteral("Bilancio di verifica"));
  nuovaAzione(verifica, "actBilancioVerificaAnalitico", "Analitico");
  nuovaAzione(verifica, "actBilancioVerificaSintetico", "Sintetico");
  QMenu* civile = stampe->addMenu(QStringLiteral("Bilancio di esercizio"))->addMenu(QStringLiteral("Civile"));
  QMenu* patrimoniale = civile->addMenu(QStringLiteral("Conto patrimoniale"));
  nuovaAzione(patrimoniale, "actStatoPatrimonialeAnalitico", "Analitico");
  nuovaAzione(patrimoniale, "actStatoPatrimonialeSintetico", "Sintetico");
  QMenu* economico = civile->addMenu(QStringLiteral("Conto economico"));
  nuovaAzione(economico, "actContoEconomicoAnalitico", "Analitico");
  nuovaAzione(economico, "actContoEconomicoSintetico", "Sintetico");
  QMenu* analisi =
      stampe->addMenu(QStringLiteral("Analisi Bilancio di esercizio"))->addMenu(QStringLiteral("Civile"));
  nuovaAzione(analisi, "actAnalisiStatoPatrimoniale", "Analisi Stato Patrimoniale AP");
  nuovaAzione(analisi, "actAnalisiContoEconomico", "Analisi Conto Economico AP");
  QMenu* giornale = stampe->addMenu(QStringLiteral("Stampa giornale"));
  nuovaAzione(giornale, "actGiornaleAnteprima", "Anteprima");
  nuovaAzione(giornale, "actGiornaleEffettiva", "Effettiva");
  nuovaAzione(stampe, "actMastri", "Stampa tutti i mastri");
  nuovaAzione(stampe, "actMastriMovimentati", "Stampa tutti i mastri movimentati");
  nuovaAzione(stampe, "actStampaRisconti", "Stampa risconti");
  QMenu* iva = barra->addMenu(QStringLiteral("IVA"));
  // These two submenus stay empty here; costruisciLibriIva fills them from the database when the
  // window is first shown.
  anteprimaIva_ = iva->addMenu(QStringLiteral("Anteprima"));
  bollatoIva_ = iva->addMenu(QStringLiteral("Stampa bollato"));
  nuovaAzione(iva, "actResocontoAnnuale", "Resoconto annuale");
  nuovaAzione(iva, "actLiquidazionePeriodicaTrimestrale", "Modello IVP18");
  nuovaAzione(iva, "actSpesometro2017", "Spesometro 2017");
  nuovaAzione(iva, "actEsterometro2018", "Esterometro 2020");
  QMenu* cespiti = barra->addMenu(QStringLiteral("Cespiti"));
  nuovaAzione(cespiti, "actAnagraficaCespiti", "Anagrafica cespiti");
  nuovaAzione(cespiti, "actCalcoloAmmortamenti", "Calcolo ammortamenti");
  nuovaAzione(cespiti, "actRegistroCespiti", "Registro cespiti");
  nuovaAzione(cespiti, "actConfigurazioneContiSottoconti", "Configurazioni Conti-Sottoconti");
  nuovaAzione(cespiti, "actConfigurazioneCategorie", "Configurazione categorie");
  QMenu* aiuto = barra->addMenu(QStringLiteral("?"));
  nuovaAzione(aiuto, "actAggiornamento", "Aggiornamento OnLine");
  nuovaAzione(aiuto, "actAssistenzaSupremo", "Assistenza remota Supremo");
}

// Binds a handler to an action and enables it. An unknown name or an empty handler is ignored
// without notice, so a misspelt name shows up as a menu entry that stays grey.
void TFLudrafin::RegistraAzione(const QString& nome, std::function<void()> gestore) {
  QAction* a = azioni_.value(nome);
  if (!a || !gestore) return;
  // Removes the earlier handler, which was connected with this window as its context. Without this
  // step, registering a name twice would run both handlers on one click.
  a->disconnect(this);
  connect(a, &QAction::triggered, this, [gestore] { gestore(); });
  a->setEnabled(true);
}

// Works before or after the VAT book menus are filled: entries already there are enabled or
// disabled here, and later ones check stampaLibroIva_ when created. Passing an empty function
// disables them.
void TFLudrafin::RegistraStampaLibroIva(std::function<void(int, bool)> gestore) {
  stampaLibroIva_ = std::move(gestore);
  for (bool bollato : {false, true})
    for (QAction* a : vociLibriIva(bollato)) a->setEnabled(static_cast<bool>(stampaLibroIva_));
}

QList<QAction*> TFLudrafin::vociLibriIva(bool bollato) const {
  return (bollato ? bollatoIva_ : anteprimaIva_)->actions();
}

void TFLudrafin::costruisciLibriIva() {
  // Emptying both menus first lets the method run again without duplicating the books.
  anteprimaIva_->clear();
  bollatoIva_->clear();
  try {
    for (const LibroIva& libro : dm_.LibriIva()) {
      // The id is copied because the click handler outlives the loop, while libro is just a
      // reference into the list being walked.
      const int id = libro.id;
      const QString& descr = libro.descrizione;
      for (bool bollato : {false, true}) {
        QAction* a = (bollato ? bollatoIva_ : anteprimaIva_)->addAction(descr);
        a->setData(id);
        a->setEnabled(static_cast<bool>(stampaLibroIva_));
        connect(a, &QAction::triggered, this, [this, id, bollato] {
          // The handler is looked up at click time, so one registered later takes effect without
          // rebuilding the menus.
          if (stampaLibroIva_) stampaLibroIva_(id, bollato);
        });
      }
    }
  } catch (const ErroreDatabase& e) {
    InterazioneAttiva().Messaggio(e.testo(), TMErrore, QStringLiteral("OK"));
  }
}

// Reads an account code from the "Conti" section through TDM at each call, so nothing is cached in
// this window. A missing key gives an empty string, which callers must expect.
QString TFLudrafin::conto(const char* chiave) const {
  return dm_.ReadStringIniFile("Conti", chiave, QString());
}
QString TFLudrafin::Profitti_Perdite() const { return conto("Profitti_Perdite"); }
QString TFLudrafin::Utile() const { return conto("Utile"); }
QString TFLudrafin::Perdita() const { return conto("Perdita"); }
QString TFLudrafin::Stato_Patrimoniale_Iniziale() const { return conto("Stato_Patrimoniale_Iniziale"); }
QString TFLudrafin::Stato_Patrimoniale_Finale() const { return conto("Stato_Patrimoniale_Finale"); }
QString TFLudrafin::Erario_IVA() const { return conto("Erario_IVA"); }
QString TFLudrafin::Iva_Vendite() const { return conto("Iva_Vendite"); }
QString TFLudrafin::Iva_Acquisti() const { return conto("Iva_Acquisti"); }
QString TFLudrafin::IVA_Differita() const { return conto("IVA_Differita"); }
QString TFLudrafin::Corrispettivi() const { return conto("Corrispettivi"); }
QString TFLudrafin::Crediti_Clienti() const { return conto("Crediti_Clienti"); }
QString TFLudrafin::Debiti_Fornitori() const { return conto("Debiti_Fornitori"); }
QString TFLudrafin::Risconti_Attivi() const { return conto("Risconti_Attivi"); }
QString TFLudrafin::Risconti_Passivi() const { return conto("Risconti_Passivi"); }
// True for exactly "S"; a missing key, a lower-case "s" or other text counts as off.
bool TFLudrafin::Protocollo_Automatico() const { return conto("Protocollo_Automatico") == "S"; }

// Returns the spin boxes' contents as text, without prefix or suffix, which is the form the
// Periodo functions take.
PeriodoScelto TFLudrafin::Periodo() const {
  return {EAnno->cleanText(), EM1->cleanText(), EM2->cleanText()};
}
// In front of "::" C++ looks up types and namespaces and skips functions, so Periodo:: names the
// calculation helpers while Periodo() calls the member above. The wrappers below rely on the same
// rule.
std::optional<QDate> TFLudrafin::CalcolaInizioMese(int d) const { return Periodo::CalcolaInizioMese(Periodo(), d); }
std::optional<QDate> TFLudrafin::CalcolaFineMese(int d) const { return Periodo::CalcolaFineMese(Periodo(), d); }
QString TFLudrafin::CalcolaInizioMeseForQuery() const { return Periodo::CalcolaInizioMeseForQuery(Periodo()); }
QString TFLudrafin::CalcolaFineMeseForQuery() const { return Periodo::CalcolaFineMeseForQuery(Periodo()); }
QDate TFLudrafin::CalcolaInizioAnno() const { return Periodo::CalcolaInizioAnno(Periodo()); }
QDate TFLudrafin::CalcolaInizioAnnoSuccessivo() const { return Periodo::CalcolaInizioAnnoSuccessivo(Periodo()); }
QDate TFLudrafin::CalcolaFineAnno() const { return Periodo::CalcolaFineAnno(Periodo()); }
QString TFLudrafin::CalcolaInizioAnnoForQuery(const QString& a) { return Periodo::CalcolaInizioAnnoForQuery(a); }
QString TFLudrafin::CalcolaFineAnnoForQuery(const QString& a) { return Periodo::CalcolaFineAnnoForQuery(a); }
QString TFLudrafin::EstraiAnno(const QDate& d) { return Periodo::EstraiAnno(d); }

void TFLudrafin::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Qt sends a show event again whenever the window is hidden and shown, so the flag keeps later
  // ones from resetting the period the user has chosen.
  if (mostrata_) return;
  mostrata_ = true;
  Ditta = IntestazioneDitta::Leggi(dm_);
  costruisciLibriIva();
  MiaDataEuro = QDate(2002, 1, 1);
  // Not blocked: what follows the year (the communications' year rule) must see the first one.
  EAnno->setValue(QDate::currentDate().year());
  EM1->setValue(1);
  EM2->setValue(12);
  // A spin box signals only when its value changes: EM1 already stands at 1 after setRange(1, 12),
  // so setting 1 is silent. Storing the period here avoids depending on those signals.
  dm_.Periodo = Periodo();
  DataSistema->setDate(QDate::currentDate());
  actAggiornaPD();
}

// Reopens the journal for the period in the toolbar and selects its last row. The column layout is
// set up once, at the first successful opening; later refreshes keep what the user arranged and
// update just the amount format.
void TFLudrafin::actAggiornaPD() {
  QueryDataSet& q = dm_.TRegistrazioni();
  const PeriodoScelto p = Periodo();
  dm_.Periodo = p;
  const std::optional<QDate> da = Periodo::CalcolaInizioMese(p, 0), a = Periodo::CalcolaFineMese(p, 0);
  // A period that cannot be formed leaves the last one in force.
  const QDate daData = da && a ? *da : dm_.DaData, aData = da && a ? *a : dm_.AData;
  // Holds back view updates while the rows and the model change. It must be matched by
  // EnableControls, so there is no early return between the two, even when opening fails.
  q.DisableControls();
  QString errore;
  const bool ok = dm_.ApriGiornale(daData, aData, &errore);
  const bool primaVolta = !modello_;
  if (primaVolta) {
    modello_ = std::make_unique<DataSetModel>(&q);
    giornale_->setSourceModel(modello_.get());
  }
  giornale_->decimali = Periodo::DecimaliImporti(p);
  formatoImporti_ = Periodo::FormatoImporti(p);
  // The test on titoli covers a first opening that failed: the model then exists and primaVolta is
  // false at the next refresh, but the columns still have to be set up.
  if (ok && (primaVolta || giornale_->titoli.isEmpty())) {
    giornale_->titoli.clear();
    giornale_->importi.clear();
    for (const ColonnaGiornale& c : kColonne) {
      const int i = q.FindField(c.campo);
      if (i < 0) continue;
      giornale_->titoli.insert(i, QString::fromUtf8(c.titolo));
      // Wrapping the name in QByteArray compares the text; comparing two const char pointers would
      // compare addresses.
      if (QByteArray(c.campo) == "DARE" || QByteArray(c.campo) == "AVERE") giornale_->importi << i;
    }
    griglia_->setModel(giornale_);
    for (int c = 0; c < q.FieldCount(); ++c) griglia_->setColonnaVisibile(c, giornale_->titoli.contains(c));
    int posto = 0;
    for (const ColonnaGiornale& c : kColonne) {
      // The counter advances just for fields that exist, so positions have no gaps. If NFATT were
      // absent, DFATT would take position 6 instead of 7.
      const int i = q.FindField(c.campo);
      if (i >= 0) griglia_->setPosizioneColonna(i, posto++);
    }
    for (int i : giornale_->importi) griglia_->setRiepilogo(i, Riepilogo::Somma);
    // The saved layout comes last so that it overrides the default visibility and order set just
    // above.
    ripristinaGriglia();
  }
  q.EnableControls();
  // The error is shown after EnableControls, so the dataset is not left with its controls disabled
  // while the message waits for an answer.
  if (!ok) {
    InterazioneAttiva().Messaggio(errore, TMErrore, QStringLiteral("OK"));
    return;
  }
  // With an empty journal this passes -1, which selezionaRiga ignores.
  selezionaRiga(q.RecordCount() - 1);
}

// Takes a dataset row, moves the dataset to it and then selects it in the grid. The row must be
// translated with indiceVista, because the grid's own order can differ from the dataset's. If the
// grid has no index for it, the dataset has moved but the grid's selection stays as it was.
void TFLudrafin::selezionaRiga(int riga) {
  if (riga < 0 || !modello_) return;
  dm_.TRegistrazioni().MoveTo(riga);
  const QModelIndex s = giornale_->index(riga, 0);
  const QModelIndex v = griglia_->indiceVista(s);
  if (!v.isValid()) return;
  griglia_->vista()->setCurrentIndex(v);
  griglia_->vista()->scrollTo(v);
}

// The reverse of selezionaRiga: maps the grid's current index back to a dataset row, or gives -1
// when nothing is current.
int TFLudrafin::rigaCorrente() const {
  const QModelIndex s = griglia_->indiceSorgente(griglia_->vista()->currentIndex());
  return s.isValid() ? s.row() : -1;
}

// Returns the cell as displayed, with amounts and dates already formatted, and not the raw value.
// An unknown field or a negative row gives an empty string.
QString TFLudrafin::testoCella(int riga, const QString& campo) const {
  const int c = dm_.TRegistrazioni().FindField(campo);
  if (c < 0 || riga < 0) return {};
  return giornale_->index(riga, c).data(Qt::DisplayRole).toString();
}

// Shows a registration given its number and date, reopening the journal so that one just written
// by another program can appear. The range reopened is the one TDM has in force, not the one in
// the spin boxes.
void TFLudrafin::PosizionaRegistrazione(qint64 NReg, const QDate& Data) {
  QVariant id;
  try {
    id = dm_.IdRegistrazione(NReg, Data);
  } catch (const ErroreDatabase& e) {
    InterazioneAttiva().Messaggio(e.testo(), TMErrore, QStringLiteral("OK"));
    return;
  }
  if (!id.isValid()) return;
  // The row is noted before reopening, which replaces the rows it refers to.
  const int prima = rigaCorrente();
  QueryDataSet& q = dm_.TRegistrazioni();
  q.DisableControls();
  QString errore;
  const bool ok = dm_.ApriGiornale(dm_.DaData, dm_.AData, &errore);
  q.EnableControls();
  if (!ok) return;
  if (q.Locate("MASTER_ID", id)) selezionaRiga(q.RecNo());
  else selezionaRiga(std::min(prima, q.RecordCount() - 1));
}

// Selects by MASTER_ID among the rows already loaded, without reopening the journal. An invalid or
// unknown id falls back to the last row. The selection is made after EnableControls, when the
// views follow the dataset again.
void TFLudrafin::PosizionaRiga(const QVariant& masterId) {
  QueryDataSet& q = dm_.TRegistrazioni();
  q.DisableControls();
  const bool trovata = masterId.isValid() && q.Locate("MASTER_ID", masterId);
  const int riga = trovata ? q.RecNo() : q.RecordCount() - 1;
  q.EnableControls();
  selezionaRiga(riga);
}

void TFLudrafin::RiceviMessaggio(quint32 tipo, const QByteArray& dati) {
  if (tipo != CanaleProgramma::KindRegistrazione) return;  // not ours
  const MessaggioRegistrazione m = DecodificaMessaggioRegistrazione(dati);
  if (!m.numeroValido) {
    // Quotes at most the first 18 bytes of the message, without their NUL bytes, so the user sees
    // the text that failed to parse.
    QByteArray testo = dati.left(18);
    InterazioneAttiva().Messaggio(
        QStringLiteral("'%1' non è un numero intero valido.").arg(QString::fromLatin1(testo).remove(QChar(0))),
        TMErrore, QStringLiteral("OK"));
    return;
  }
  PosizionaRegistrazione(m.NReg, m.Data);
}

void TFLudrafin::salvaGriglia() const {
  IniFile f(QDir(cartellaImpostazioni_).filePath(QStringLiteral("Griglia_Default.dat")));
  griglia_->salvaLayout(f);
  f.salva();
}

// Tries the settings folder first and falls back to the program folder when the file cannot be
// loaded or its layout is not accepted. When both folders are the same, the second attempt would
// read the same file again, so it is skipped.
void TFLudrafin::ripristinaGriglia() {
  IniFile f(QDir(cartellaImpostazioni_).filePath(QStringLiteral("Griglia_Default.dat")));
  if (f.carica() && griglia_->ripristinaLayout(f)) return;
  if (QDir(cartellaImpostazioni_) == QDir(orv::cartellaProgramma())) return;
  // A layout the settings folder cannot give: the program's own, if any.
  IniFile g(QDir(orv::cartellaProgramma()).filePath(QStringLiteral("Griglia_Default.dat")));
  if (g.carica()) griglia_->ripristinaLayout(g);
}

void TFLudrafin::closeEvent(QCloseEvent* e) {
  // The layout is saved here because the model is still attached; the destructor detaches it.
  salvaGriglia();
  QMainWindow::closeEvent(e);
}

namespace {

// Looks for the program under its plain name and then with ".exe", so the same call serves
// different platforms. It is started detached, so it keeps running after this window closes, with
// cartella as its working directory. False means it was not found as an executable or did not
// start.
bool avvia(const QString& cartella, const QString& nome, const QStringList& argomenti) {
  QString programma = trovaFile(cartella, nome);
  if (!QFileInfo(programma).isExecutable()) programma = trovaFile(cartella, nome + ".exe");
  if (!QFileInfo(programma).isExecutable()) return false;
  return QProcess::startDetached(programma, argomenti, cartella);
}

}  // namespace

bool TFLudrafin::actAggiornamento() {
  if (!avvia(cartellaProgrammi, "Quillo_LiveUpdate", {TitoloLudrafin, "CURRENT_USER"})) {
    // Closing without the updater would only stop the program for nothing.
    InterazioneAttiva().Messaggio(
        QStringLiteral("Impossibile avviare il programma di aggiornamento Quillo_LiveUpdate."),
        TMAvviso, QStringLiteral("OK"));
    return false;
  }
  // Closing passes through closeEvent, so the grid layout is saved before the updater takes over.
  close();
  return true;
}

bool TFLudrafin::actAssistenzaSupremo() {
  if (avvia(cartellaProgrammi, "Supremo", {TitoloLudrafin})) return true;
  InterazioneAttiva().Messaggio(QStringLiteral("Impossibile avviare Supremo."), TMAvviso,
                                QStringLiteral("OK"));
  return false;
}

// Binds the accounting windows to their menu actions. The handlers keep references to the main
// window and its TDM, so both must outlive the actions. The dialogs are local objects run with
// exec, so they live until the user closes them.
void RegistraFinestreContabili(TFLudrafin& f) {
  TDM& dm = f.DM();
  f.RegistraAzione("actCodiciIVA", [&f, &dm] {
    TFListaTab lista(&f);
    // Assigns just the ImpostazioniLista base of the dialog, copying the settings of the VAT code
    // list while leaving the QDialog part alone. The cast is needed because the dialog itself
    // cannot be assigned.
    static_cast<ImpostazioniLista&>(lista) = ListaCodiciIva();
    lista.Connection = dm.Conn();
    // Capturing lista by reference is sound because the callback is stored in the list itself and
    // used while exec runs.
    lista.FormTabella = [&lista](DataSet& riga) {
      TFScCodIva scheda(riga, &lista);
      return scheda.exec();
    };
    lista.exec();
  });
  f.RegistraAzione("actIntestazioneDitta", [&f, &dm] {
    TFIntestazione finestra(dm, f.Ditta, &f);
    finestra.exec();
  });
  f.RegistraAzione("actProtocollazioneDocumenti", [&f, &dm] {
    // Hands the toolbar's current period to TDM before the numbering starts, without counting on
    // an earlier refresh.
    dm.Periodo = f.Periodo();
    dm.Protocolla(false);
  });
  f.RegistraAzione("actSalvataggioArchivi", [&dm] {
    const EsitoAzione e = dm.SalvataggioArchivi();
    // An empty message means there is nothing to tell the user, so no dialog appears; otherwise
    // the outcome decides between the information and error styles.
    if (!e.messaggio.isEmpty())
      InterazioneAttiva().Messaggio(e.messaggio, e.ok ? TMInformazione : TMErrore, QStringLiteral("OK"));
  });
  f.RegistraAzione("actRipristinoArchivi", [&dm] {
    // The restore asks for confirmation through this callback. "Sì" is the first of the two
    // buttons, so PrimoPulsante means yes and another answer counts as no.
    const EsitoAzione e = dm.RipristinoArchivi([](const QString& domanda) {
      return InterazioneAttiva().Messaggio(domanda, TMDomanda, QStringLiteral("Sì;No")) == PrimoPulsante;
    });
    if (!e.messaggio.isEmpty())
      InterazioneAttiva().Messaggio(e.messaggio, e.ok ? TMInformazione : TMErrore, QStringLiteral("OK"));
  });
  f.RegistraAzione("actAggiornamento", [&f] { f.actAggiornamento(); });
  f.RegistraAzione("actAssistenzaSupremo", [&f] { f.actAssistenzaSupremo(); });
  f.RegistraAzione("actPianoDeiConti", [&f, &dm] {
    dm.Periodo = f.Periodo();  // the cards print the main window's months
    TFPDC finestra(dm, f.cartellaImpostazioni(), &f);
    finestra.exec();
  });
  f.RegistraAzione("actCausaliContabili", [&f, &dm] {
    TFCausali finestra(dm, &f);
    finestra.exec();
  });
  // These calls receive the same window to add their own handlers. Since RegistraAzione replaces
  // an existing handler, the order matters if two of them use the same action name.
  RegistraNavigatoreGiornale(f);
  RegistraStampeLibri(f);
  RegistraComunicazioni(f);
  RegistraProcedureAnnuali(f);
  f.RegistraAzione("actConfigurazioneConti", [&f, &dm] {
    TFConfigConti finestra(dm, &f);
    // The settings file is written just after the dialog is accepted; cancelling returns before
    // SaveIniFile.
    if (finestra.exec() != QDialog::Accepted) return;
    try {
      dm.SaveIniFile();
    } catch (const std::exception& e) {
      InterazioneAttiva().Messaggio(QString::fromUtf8(e.what()), TMErrore, QStringLiteral("OK"));
    }
  });
}

}  // namespace orv::contabilita
