/*
 * Builds the main bar of the program, a frameless strip with a caption, and beside it a separate
 * dock window whose items open menus or start windows directly. Menu entries end either in a
 * window code passed to the data module or in a command looked up by caption. The position stored
 * in the skin object drives the geometry of bar, dock and popups, and a double click on the
 * caption moves to the next one. Showing the bar applies the user's restrictions, and its first
 * activation, or a one-second fallback, lets the data module open the databases. Dock indices and
 * captions work as keys throughout, so changing either means changing every place that uses it.
 */
#include "core/ui/TWPrincipale_RK.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLibrary>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSqlQuery>
#include <QStyle>
#include <QTimer>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <memory>

#include "core/config/Configurazione.h"
#include "core/datamodule/Login.h"
#include "core/ui/FunzioniFinestre.h"
#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/TWPwd.h"
#include "core/ui/TWSQLAdmin.h"
#include "core/util/PercorsiProcessi.h"
#include "platform/Percorsi.h"

namespace orv {
namespace {

struct ElementoDock {
  const char* caption;
  QStyle::StandardPixmap icona;
};

// The position in this table is the index used by menuDock, DockItemClick, larghezzaMenuDestra and
// ApplicaRestrizioni. Moving an entry without changing those would attach the wrong menu or
// restriction to it.
constexpr ElementoDock kElementi[TWPrincipale_RK::NumeroElementiDock] = {
    {"HOME", QStyle::SP_DirHomeIcon},
    {"TABELLE", QStyle::SP_FileDialogDetailedView},
    {"DOCUMENTI", QStyle::SP_FileIcon},
    {"SCADENZE", QStyle::SP_MessageBoxWarning},
    {"COMMESSE", QStyle::SP_DirIcon},
    {"PROVVIGIONI AGENTI", QStyle::SP_FileDialogInfoView},
    {"MANUTENZIONI", QStyle::SP_BrowserReload},
    {"BROGLIACCIO PRIMA NOTA", QStyle::SP_FileDialogContentsView},
    {"CONTABILITA'", QStyle::SP_ComputerIcon},
    {"RICHIEDI ASSISTENZA", QStyle::SP_DialogHelpButton},
};

// A dock item: its picture above, its caption below wrapped on two lines, as long captions
// ("BROGLIACCIO PRIMA NOTA") do not fit the item's width on one.
class ElementoDockButton : public QToolButton {
 public:
  using QToolButton::QToolButton;

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // Text and icon are removed from the style option so that the style draws only the button
    // frame with its hover and pressed states. Both are then painted by hand below.
    opt.text.clear();
    opt.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
    const QRect r = rect().adjusted(2, 4, -2, -2);
    const QSize is = iconSize();
    const QPixmap pm = icon().pixmap(is, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    p.drawPixmap(r.left() + (r.width() - is.width()) / 2, r.top(), pm);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                             QPalette::ButtonText));
    // The longest word decides the size, so no word is ever cut.
    QFont f = font();
    // The size drops one pixel at a time until each word fits by itself, and wrapping takes care
    // of the whole caption. Starting from the 9 pixels set in creaDock, it tries 9, 8 and 7. If
    // none fits, 7 stays in use.
    for (int px = f.pixelSize(); px > 6; --px) {
      f.setPixelSize(px);
      const QFontMetrics fm(f);
      bool entra = true;
      for (const QString& parola : text().split(' '))
        entra = entra && fm.horizontalAdvance(parola) <= r.width();
      if (entra) break;
    }
    p.setFont(f);
    // The caption area begins 4 pixels below the picture and takes the remaining height. Wrapping
    // happens at word boundaries.
    p.drawText(QRect(r.left(), r.top() + is.height() + 4, r.width(), r.height() - is.height() - 4),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
  }
};

// Extra distance of each item's menu from the bar in the right-edge position.
int larghezzaMenuDestra(int indice) {
  // The case numbers are dock indices and match the items for which menuDock returns a menu.
  // PosizionePopup subtracts the value from the bar's left edge, and tests for a negative result
  // to recognise an item without a menu.
  switch (indice) {
    case 0: return 210;
    case 1: return 380;
    case 2: return 240;
    case 4: return 280;
    case 6: case 9: return 350;
    default: return -1;  // no menu: x stays the bar's left
  }
}

// Entries disabled for a user with reduced rights.
const QStringList& vociRidotte() {
  // These captions are looked up by exact text through voce, so each must stay identical to the
  // one in creaMenu. A caption that no longer matches is skipped silently, and the entry stays
  // enabled for reduced users. Naming a submenu, such as "Utilità", disables the whole branch.
  static const QStringList v{
      QStringLiteral("Utilità"),
      QStringLiteral("Parametri azienda/Configurazioni posta/Archivi"),
      QStringLiteral("Conti correnti aziendali"),
      QStringLiteral("Banche d'appoggio clienti"),
      QStringLiteral("Aliquote I.V.A."),
      QStringLiteral("Modalità di pagamento"),
      QStringLiteral("Modalità di consegna"),
      QStringLiteral("Modalità di resa"),
      QStringLiteral("Tipologie imballaggi"),
      QStringLiteral("Aspetto esteriore dei beni (in Ddt)"),
      QStringLiteral("Modalità di trasporto"),
      QStringLiteral("Tipi di documento"),
      QStringLiteral("Causali di trasporto"),
      QStringLiteral("Impostazione della politica prezzi (ricarichi su anagrafica articoli)"),
      QStringLiteral("Gestione della produzione"),
      QStringLiteral("Nuovo documento"),
      QStringLiteral("Creazione automatica di ordini a fornitore"),
      QStringLiteral("Clienti con commesse assegnate"),
      QStringLiteral("Documenti assegnati a commesse"),
      QStringLiteral("Elenco completo commesse/sottocommesse"),
      QStringLiteral("Calcolo della produzione"),
  };
  return v;
}

// Flags of CHAR columns come back padded with blanks.
QString flagUtente(const QSqlRecord& r, const char* campo) {
  // A field that is absent or null gives an empty string, so callers comparing with "S" or "N"
  // treat it as neither.
  return r.value(QString::fromLatin1(campo)).toString().trimmed();
}

// Searches depth first and compares a submenu's own title before its content. The first match
// wins, and hidden or disabled entries are found too.
QAction* cercaVoce(const QMenu* menu, const QString& caption) {
  for (QAction* a : menu->actions()) {
    if (a->text() == caption) return a;
    if (a->menu())
      if (QAction* t = cercaVoce(a->menu(), caption)) return t;
  }
  return nullptr;
}

}  // namespace

// ---- caption label ---------------------------------------------------------------------------

void EtichettaMenu::setRuotata(bool r) {
  ruotata_ = r;
  update();
}

void EtichettaMenu::paintEvent(QPaintEvent* e) {
  if (!ruotata_) {
    QLabel::paintEvent(e);
    return;
  }
  // The upright case leaves everything to QLabel. Here the background has to be filled by hand,
  // because the base class paint is not called.
  QPainter p(this);
  if (autoFillBackground()) p.fillRect(rect(), palette().color(QPalette::Window));
  p.setPen(palette().color(QPalette::WindowText));
  p.setFont(font());
  // Moving the origin to the top right corner and turning 90 degrees clockwise makes x run down
  // the label and y run to the left. The text rectangle therefore swaps the sides: a label 18 wide
  // and 800 high is drawn as 800 by 18.
  p.translate(width(), 0);
  p.rotate(90);
  p.drawText(QRect(0, 0, height(), width()), Qt::AlignCenter, text());
}

// ---- bar -------------------------------------------------------------------------------------

TWPrincipale_RK::TWPrincipale_RK(TDM_RK& dm, TDMSkin& skin, QWidget* parent)
    : QMainWindow(parent, Qt::FramelessWindowHint), dm_(dm), skin_(skin) {
  setObjectName(QStringLiteral("WPrincipale_RK"));
  setWindowTitle(QString::fromUtf8(Caption));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  setPalette(pal);
  setAutoFillBackground(true);

  auto* centro = new QWidget(this);
  setCentralWidget(centro);
  PScritta = new QFrame(centro);
  PScritta->setObjectName(QStringLiteral("PScritta"));
  LabelMenuPrincipale = new EtichettaMenu(PScritta);
  LabelMenuPrincipale->setObjectName(QStringLiteral("LabelMenuPrincipale"));
  LabelMenuPrincipale->setAlignment(Qt::AlignCenter);
  LabelMenuPrincipale->setToolTip(
      QStringLiteral("FAI DOPPIO CLIC SUL PANNELLO PER CAMBIARE POSIZIONAMENTO DEL MENU'"));
  QFont f(QStringLiteral("Arial"));
  f.setPixelSize(13);
  LabelMenuPrincipale->setFont(f);
  LabelMenuPrincipale->setAutoFillBackground(true);
  QPalette pl = LabelMenuPrincipale->palette();
  pl.setColor(QPalette::Window, QColor(0, 0, 0xC0));
  pl.setColor(QPalette::WindowText, Qt::white);
  LabelMenuPrincipale->setPalette(pl);
  // The label would receive the double click itself, so the bar watches its events in eventFilter.
  LabelMenuPrincipale->installEventFilter(this);

  creaMenu();
  creaDock();

  // This and the next two members are replaceable functions: the bar calls them only through these
  // hooks, so a caller can substitute the dialog, the process count or the program start.
  chiediAmministratore = [this] {
    // No connection and no users: only the administrator's credentials pass.
    const ServizioLogin login(QSqlDatabase(), dm_.FILE_CONFIGURAZIONE);
    // The check captures login by reference. That holds because login is declared before the
    // dialog and exec returns before either is destroyed.
    TWPwd dlg(QString::fromUtf8(TWPwd::CaptionAmministratore),
              [&login](const QString& u, const QString& p) {
                return login.verificaAmministratore(u, p);
              },
              this);
    skin_.SettaGrafica(&dlg, 0, true);
    dlg.exec();
    return dlg.logato();
  };
  contaProcessi = [](const QString& eseguibile) { return ContaProcessiAttivi(eseguibile); };
  avviaProgramma = [](const QString& programma, const QStringList& argomenti,
                      const QString& cartella) {
    return AvviaProgramma(programma, argomenti, cartella);
  };

  // Only a provisional size: Posiziona sets the real geometry when the timer fires.
  resize(1, 1);
  Timer1 = new QTimer(this);
  // The timer repeats by default, and Posiziona stops it at once, so each start leads to one
  // placement.
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, &TWPrincipale_RK::Posiziona);
  Timer1->start();
}

TWPrincipale_RK::~TWPrincipale_RK() = default;

// Given rectangles replace those of the primary screen in later placements. An invalid one, such
// as a default QRect, restores the real screen.
void TWPrincipale_RK::setSchermo(const QRect& areaLavoro, const QRect& schermo) {
  areaLavoro_ = areaLavoro;
  schermo_ = schermo;
}

QRect TWPrincipale_RK::areaLavoro() const {
  if (areaLavoro_.isValid()) return areaLavoro_;
  const QScreen* s = QGuiApplication::primaryScreen();
  // The fixed rectangle serves when Qt reports no primary screen, so the placement arithmetic
  // still has sizes to work with.
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

QRect TWPrincipale_RK::schermo() const {
  if (schermo_.isValid()) return schermo_;
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QAction* TWPrincipale_RK::apre(QMenu* menu, const QString& caption, int quale,
                               const QVariant& parametri) {
  QAction* a = menu->addAction(caption);
  a->setData(quale);
  connect(a, &QAction::triggered, this, [this, quale, parametri] {
    // An invalid parametri means that the entry has no arguments, and the number 1 is sent
    // instead. A valid value, including a list holding only 0, is passed unchanged.
    dm_.OperazioneSuFinestra(quale, parametri.isValid() ? parametri : QVariant(1));
  });
  return a;
}

QAction* TWPrincipale_RK::comando(QMenu* menu, const QString& caption, const QVariant& tag) {
  QAction* a = menu->addAction(caption);
  if (tag.isValid()) a->setData(tag);
  connect(a, &QAction::triggered, this, [this, a] {
    // The command is looked up when the entry is chosen, not when it is built, so ImpostaComando
    // can be called after the menus exist. The key is the text the action has at that moment. The
    // signal follows even if no command is registered.
    const auto it = comandi_.constFind(a->text());
    if (it != comandi_.constEnd() && *it) (*it)(a);
    emit comandoRichiesto(a->text());
  });
  return a;
}

void TWPrincipale_RK::ImpostaComando(const QString& caption, Comando azione) {
  // A second call for the same caption replaces the earlier command, and entries with equal
  // captions share one.
  comandi_.insert(caption, std::move(azione));
}

void TWPrincipale_RK::creaMenu() {
  // An invalid value with two uses: as the whole argument it makes apre send 1, and inside a list
  // it keeps the place of an argument that is not given.
  const QVariant vuoto;
  const auto nuovoMenu = [this](const char* nome) {
    auto* m = new QMenu(this);
    m->setObjectName(QString::fromLatin1(nome));
    return m;
  };

  // HOME
  PM1 = nuovoMenu("PM1");
  VoceSblocca = PM1->addAction(QStringLiteral("Sblocca funzionalità amministratore"));
  connect(VoceSblocca, &QAction::triggered, this, &TWPrincipale_RK::SbloccaAmministratore);
  MenuUtilita = PM1->addMenu(QStringLiteral("Utilità"));
  MenuUtilita->setObjectName(QStringLiteral("Utilita"));
  {
    QMenu* imp = MenuUtilita->addMenu(QStringLiteral("Attivazione importatore documenti esterni"));
    // The number travels as the action's data and does not follow the list order: the third entry
    // has 10. Inserting or moving a line must leave the existing numbers alone.
    const std::pair<const char*, int> importatori[] = {
        {"Desk fatturazione elettronica", 100}, {"COMET", 1}, {"COMET (csv format)", 10},
        {"COMOLI-FERRARI", 2}, {"ELETTROVENETA", 3}, {"Halveno", 4}, {"Dravoni", 5},
        {"MARCHIOL", 6}, {"MAZZI", 7}, {"MEF", 8}, {"ELFI", 9}, {"MEF (e-shop)", 11},
        {"L'ELETTRICA", 12}};
    for (const auto& [caption, tag] : importatori) comando(imp, QString::fromUtf8(caption), tag);
    for (const char* c : {
             "Reimpostazione movimenti sul solo magazzino \"primario\"",
             "Reimposta movimento magazzino \"nessuno\" sui documenti antecedenti il ...",
             "Reimposta movmag in base a tipo documento a partire da data",
             "Reimposta MOVMAG in base a tipo documento"})
      comando(MenuUtilita, QString::fromUtf8(c));
    QMenu* evasi = MenuUtilita->addMenu(QStringLiteral("Reimposta come evasi ordini antecedenti al..."));
    comando(evasi, QStringLiteral("ordini fornitore"));
    comando(evasi, QStringLiteral("ordini da cliente"));
    for (const char* c : {
             "Ricalcolo giacenze articoli/quantità impegnate/ordinate", "Ricalcolo DOCDESTINAZIONE",
             "Ricalcolo associazione documenti commesse", "Ricalcolo indirizzi figli",
             "Script per importazioni MEFGest", "Script MEFGEST 2", "Riallinea liquidatori",
             "Riallinea agente su documenti", "Ricalcolo codifica articoli in DOCD",
             "Importazione su DB documenti esterni", "Importazione dei template di stampa su DB",
             "Crea SP CALCPROVVMATURATA"})
      comando(MenuUtilita, QString::fromUtf8(c));
    VoceDropManutenzioni =
        comando(MenuUtilita, QStringLiteral("Forza DROP manutenzioni (ATTENZIONE!!!)"));
    // Qt switches the check mark before it emits triggered, so a command that reads the action
    // sees the new state. PM1Popup sets the mark again from the disk at the next opening.
    VoceDropManutenzioni->setCheckable(true);
    VoceForzaRicostruzione = comando(MenuUtilita, QStringLiteral("Forza ricostruzione archivi"));
    VoceForzaRicostruzione->setCheckable(true);
    comando(MenuUtilita, QStringLiteral("Passaggio nuovi codici MEF"));
    QAction* sql = MenuUtilita->addAction(QStringLiteral("Interfaccia SQL"));
    connect(sql, &QAction::triggered, this, [this] { EseguiSQLInterface(dm_, this); });
  }
  QAction* info = PM1->addAction(QStringLiteral("Informazioni su Orvilant_RK"));
  connect(info, &QAction::triggered, this, &TWPrincipale_RK::MostraInformazioni);
  QAction* esci = PM1->addAction(QStringLiteral("Esci da Orvilant"));
  connect(esci, &QAction::triggered, this, &QWidget::close);
  // The signal comes just before the menu appears, which lets PM1Popup adjust texts and visibility
  // in time.
  connect(PM1, &QMenu::aboutToShow, this, &TWPrincipale_RK::PM1Popup);

  // TABELLE
  PM2 = nuovoMenu("PM2");
  apre(PM2, QStringLiteral("Parametri azienda/Configurazioni posta/Archivi"), 11, vuoto);
  // The second value is the window code for OperazioneSuFinestra. Codes are independent of the
  // order shown to the user, so the lines can be rearranged but not renumbered.
  const std::pair<const char*, int> tabelle[] = {
      {"Conti correnti aziendali", 0}, {"Banche d'appoggio clienti", 1},
      {"Aliquote I.V.A.", 2},          {"Modalità di pagamento", 7},
      {"Modalità di consegna", 3},     {"Modalità di resa", 4},
      {"Tipologie imballaggi", 6},     {"Aspetto esteriore dei beni (in Ddt)", 8},
      {"Modalità di trasporto", 5},    {"Tipi di documento", 10},
      {"Causali di trasporto", 9}};
  for (const auto& [caption, codice] : tabelle) apre(PM2, QString::fromUtf8(caption), codice, vuoto);
  PM2->addSeparator();
  apre(PM2,
       QStringLiteral(
           "Impostazione della politica sconti (fam. merc. clienti/fam. sconto articoli)"),
       160, vuoto);
  apre(PM2, QStringLiteral("Impostazione della politica prezzi (ricarichi su anagrafica articoli)"),
       41, vuoto);
  PM2->addSeparator();
  apre(PM2, QStringLiteral("Anagrafica articoli"), 20, vuoto);
  apre(PM2, QStringLiteral("Tabella di conversione articoli"), 190, QVariantList{0});
  comando(PM2, QStringLiteral("Listini esterni"));
  QMenu* produzione = PM2->addMenu(QStringLiteral("Gestione della produzione"));
  for (const char* c : {"Fasi di lavoro", "Operazioni standard", "Anagrafica delle risorse"})
    produzione->addAction(QString::fromUtf8(c));
  produzione->addMenu(QStringLiteral("Lanci di produzione"));
  // Hides the whole submenu through the action that represents it. voce still finds it, so
  // ApplicaRestrizioni can go on setting its enabled state.
  produzione->menuAction()->setVisible(false);
  PM2->addSeparator();
  apre(PM2, QStringLiteral("Anagrafiche clienti,  fornitori, agenti ..."), 30, vuoto);
  connect(PM2, &QMenu::aboutToShow, this, &TWPrincipale_RK::PM2Popup);

  // DOCUMENTI
  PMDoc = nuovoMenu("PMDoc");
  apre(PMDoc, QStringLiteral("Nuovo documento"), 60, vuoto);
  apre(PMDoc, QStringLiteral("Apri finestra di \"Gestione documenti\""), 50,
       QVariantList{"0", vuoto, vuoto, "S", "S", vuoto, vuoto, vuoto, vuoto});
  QMenu* moduli = PMDoc->addMenu(QStringLiteral("Moduli/Funzionalità aggiuntive"));
  apre(moduli, QStringLiteral("Gestione automatizzata degli ordini"), 43,
       QVariantList{"0", "0", 0, vuoto, QStringLiteral("Procedura semiautomatica di evasione ordini")});
  apre(moduli, QStringLiteral("Creazione automatica di ordini a fornitore"), 44, vuoto);
  comando(moduli, QStringLiteral("Importazione preventivo XQ5 (.qvx)"));

  // COMMESSE
  PM3 = nuovoMenu("PM3");
  apre(PM3, QStringLiteral("Clienti con commesse assegnate"), 31, vuoto);
  apre(PM3, QStringLiteral("Documenti assegnati a commesse"), 51,
       QVariantList{"0", vuoto, vuoto, "S", "S", vuoto, "S", vuoto, vuoto});
  apre(PM3, QStringLiteral("Elenco completo commesse/sottocommesse"), 111,
       QVariantList{"0", "0", "-1", vuoto, vuoto, vuoto, vuoto});
  apre(PM3, QStringLiteral("Calcolo della produzione"), 120, vuoto);
  // The separator is kept in a member because ApplicaRestrizioni hides it together with the entry
  // below. Otherwise a line would remain at the end of the menu.
  SeparatoreRapportini = PM3->addSeparator();
  VoceRapportini = apre(PM3, QStringLiteral("Rapportini di intervento"), 130,
                        QVariantList{"0", vuoto, "BUO", "N", "S", vuoto, "S", vuoto, vuoto});

  // MANUTENZIONI
  PMManut = nuovoMenu("PMManut");
  // Left empty here, since its entries come from the database and are created by PMManutPopup.
  MenuConfiguratoreTipici = PMManut->addMenu(QStringLiteral("Configuratore tipici"));
  MenuConfiguratoreTipici->setObjectName(QStringLiteral("ConfiguratoreTipici"));
  apre(PMManut, QStringLiteral("Configuratore contratti tipo"), 150, vuoto);
  PMManut->addAction(QStringLiteral("Risorse"))->setVisible(false);
  apre(PMManut, QStringLiteral("Gestione impianti/apparecchiature/servizi presso clienti"), 141,
       vuoto);
  apre(PMManut, QStringLiteral("Gestione contratti clienti"), 151, vuoto);
  QAction* ticket = PMManut->addAction(QStringLiteral(
      "Inserimento richieste di intervento (extra contratto/straordinaria/guasti)"));
  connect(ticket, &QAction::triggered, this, [this] {
    // While no handler is assigned, choosing the entry does nothing.
    if (apriScadManut) apriScadManut(QStringLiteral("NUOVOTICKET"));
  });
  apre(PMManut, QStringLiteral("Scadenzario visite (ordinaria/straordinaria)"), 180, vuoto);
  connect(PMManut, &QMenu::aboutToShow, this, &TWPrincipale_RK::PMManutPopup);

  // RICHIEDI ASSISTENZA
  PopAssistenza = nuovoMenu("PopAssistenza");
  // Tag 0 is a valid QVariant, so comando stores it like the others. Only an omitted tag leaves
  // the action without data.
  comando(PopAssistenza, QStringLiteral("Assistenza TeamViewer"), 0)->setVisible(false);
  comando(PopAssistenza, QStringLiteral("Assistenza Ravelot"), 1)->setVisible(false);
  comando(PopAssistenza, QStringLiteral("Assistenza Supremo"), 2);
  comando(PopAssistenza,
          QStringLiteral("Elimina client presenti sul PC (da utilizzare in caso di errore)"), 3);
  comando(PopAssistenza, QStringLiteral("Aggiornamento on line"));
  PopAssistenza->addAction(QStringLiteral("Collegati a Youtube per la visualizzazione dei corsi on-line"))
      ->setVisible(false);
}

void TWPrincipale_RK::creaDock() {
  // The dock is a window of its own beside the bar, as wide or as high as the bar.
  AdvSmoothDock1 = new QWidget(this, Qt::Tool | Qt::FramelessWindowHint);
  AdvSmoothDock1->setObjectName(QStringLiteral("AdvSmoothDock1"));
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(9);
  for (int i = 0; i < NumeroElementiDock; ++i) {
    auto* b = new ElementoDockButton(AdvSmoothDock1);
    b->setObjectName(QStringLiteral("ElementoDock%1").arg(i));
    b->setText(QString::fromUtf8(kElementi[i].caption));
    b->setToolTip(b->text());
    b->setIcon(style()->standardIcon(kElementi[i].icona));
    b->setIconSize(QSize(32, 32));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    b->setFont(f);
    // The index is captured by value, so each button keeps its own number after the loop has moved
    // on.
    connect(b, &QToolButton::clicked, this, [this, i] { DockItemClick(i); });
    elementi_ << b;
  }
  disponiDock(false);
}

void TWPrincipale_RK::disponiDock(bool verticale) {
  const int n = NumeroElementiDock;
  for (int i = 0; i < n; ++i) {
    // Integer division gives all items the same step and leaves any remainder unused at the far
    // end. A length of 805 would give ten steps of 80 and 5 free pixels.
    const int passo = LarghezzaBarra / n;
    elementi_[i]->setGeometry(verticale ? QRect(0, i * passo, SpessoreDock, passo)
                                        : QRect(i * passo, 0, passo, SpessoreDock));
  }
}

// An index out of range gives null, which DockItemClick and PosizionePopup both check.
QToolButton* TWPrincipale_RK::elementoDock(int indice) const {
  return indice >= 0 && indice < elementi_.size() ? elementi_.at(indice) : nullptr;
}

QAction* TWPrincipale_RK::voce(const QString& caption) const {
  // The menus are searched in this order, so a caption present in two of them resolves to the
  // earlier one. The result is null when nothing matches.
  for (const QMenu* m : {PM1, PM2, PMDoc, PM3, PMManut, PopAssistenza})
    if (QAction* a = cercaVoce(m, caption)) return a;
  return nullptr;
}

QMenu* TWPrincipale_RK::menuDock(int indice) const {
  // Items 3, 5, 7 and 8 have no menu. The null result sends DockItemClick on to its own list of
  // direct actions.
  switch (indice) {
    case 0: return PM1;
    case 1: return PM2;
    case 2: return PMDoc;
    case 4: return PM3;
    case 6: return PMManut;
    case 9: return PopAssistenza;
    default: return nullptr;
  }
}

QString TWPrincipale_RK::azienda() const {
  // Read from the configuration file at each call, so a changed company name shows at the next
  // placement.
  return IniLeggiValore(dm_.FILE_CONFIGURAZIONE, cfg::Azienda);
}

void TWPrincipale_RK::Posiziona() {
  // Without this the repeating timer would place the bar again every 100 milliseconds.
  Timer1->stop();
  QString az = azienda();
  // Quotes and the leading space are added only around an actual name, so an empty one leaves no
  // bare pair of quotes in the caption.
  if (!az.isEmpty()) az = QStringLiteral(" \"") + az + QStringLiteral("\"");
  const QRect lavoro = areaLavoro();
  const QRect tutto = schermo();
  const int posizione = skin_.Posizione_Menu;
  const QString riga = QString::fromUtf8(RigaProduttore);
  // Integer division truncates toward zero, as the placement expects.
  const int sinistra = (lavoro.width() - LarghezzaBarra) / 2;
  switch (posizione) {
    // Top edge: the bar lies along y 0 and the dock starts at DistanzaDock, both with the same
    // left edge. PosizionePopup relies on that shared edge.
    case 0: {
      LabelMenuPrincipale->setText(QStringLiteral("Orvilant RK ") + az + '\n' + riga);
      LabelMenuPrincipale->setRuotata(false);
      setGeometry(sinistra, 0, LarghezzaBarra, AltezzaStriscia);
      PScritta->setGeometry(0, 0, LarghezzaBarra, AltezzaStriscia);
      LabelMenuPrincipale->setGeometry(PScritta->rect());
      disponiDock(false);
      AdvSmoothDock1->setGeometry(sinistra, DistanzaDock, LarghezzaBarra, SpessoreDock);
      break;
    }
    case 1: {
      LabelMenuPrincipale->setText(QStringLiteral("Orvilant RK  ") + az + QStringLiteral("  ") +
                                   riga);
      LabelMenuPrincipale->setRuotata(true);
      const int alto = (lavoro.height() - LarghezzaBarra) / 2;
      // Right edge: width and height change places. On a screen 1920 wide, an 18-pixel strip
      // starts at 1902 and the 95-pixel dock at 1807, so the dock ends exactly where the strip
      // begins. The horizontal position uses the full screen, the vertical centring the work area.
      setGeometry(tutto.width() - LarghezzaStriscia, alto, LarghezzaStriscia, LarghezzaBarra);
      PScritta->setGeometry(0, 0, LarghezzaStriscia, LarghezzaBarra);
      LabelMenuPrincipale->setGeometry(PScritta->rect());
      disponiDock(true);
      // Beside the strip: 200 - 18 - 95 from the left of the 200-pixel bar before it shrank.
      AdvSmoothDock1->setGeometry(
          tutto.width() - AltezzaProvvisoria + (AltezzaProvvisoria - LarghezzaStriscia - SpessoreDock),
          alto, SpessoreDock, LarghezzaBarra);
      break;
    }
    case 2: {
      LabelMenuPrincipale->setText(QStringLiteral("Orvilant RK ") + az + '\n' + riga);
      LabelMenuPrincipale->setRuotata(false);
      // Bottom edge: the work area's height is used, so a taskbar along the bottom is left
      // uncovered.
      const int alto = lavoro.height() - AltezzaStriscia;
      setGeometry(sinistra, alto, LarghezzaBarra, AltezzaStriscia);
      PScritta->setGeometry(0, 0, LarghezzaBarra, AltezzaStriscia);
      LabelMenuPrincipale->setGeometry(PScritta->rect());
      disponiDock(false);
      // Right on top of the bar: the item menus open above the dock.
      AdvSmoothDock1->setGeometry(sinistra, alto - SpessoreDock, LarghezzaBarra, SpessoreDock);
      break;
    }
    default:
      break;  // left where it is
  }
  // Every placement stores the position, the first one at startup included, and also a value that
  // none of the cases handles.
  skin_.ScriviConfigurazione(QStringLiteral("POSIZIONE_MENU"), QString::number(posizione));
}

void TWPrincipale_RK::CambiaPosizione() {
  // Goes round 0, 1, 2 and back to 0, and any larger value also returns to 0. The move itself
  // happens when the timer fires, after the double click has been handled.
  skin_.Posizione_Menu = skin_.Posizione_Menu > 1 ? 0 : skin_.Posizione_Menu + 1;
  Timer1->start();
}

int TWPrincipale_RK::AltezzaMenu(const QMenu* menu) {
  // An empty menu counts as zero rather than the few pixels of frame its size hint may contain.
  if (!menu || menu->actions().isEmpty()) return 0;
  return menu->sizeHint().height();
}

QPoint TWPrincipale_RK::PosizionePopup(int indice) const {
  const QToolButton* b = elementoDock(indice);
  const QRect r = b ? b->geometry() : QRect();
  switch (skin_.Posizione_Menu) {
    case 0:
      // Dock and bar share their left edge here, so the button's offset within the dock can be
      // added to the bar's x.
      return QPoint(x() + r.left(), AdvSmoothDock1->height() + height() - 12);
    case 1: {
      const int extra = larghezzaMenuDestra(indice);
      // The menu has to open to the left of the dock, hence both widths are subtracted. For HOME
      // with a 95-pixel dock the result is x() - 95 - 210, or 305 pixels left of the bar.
      const int px = extra < 0 ? x() : x() - AdvSmoothDock1->width() - extra;
      return QPoint(px, y() + r.top());
    }
    case 2: {
      const QMenu* m = menuDock(indice);
      if (!m) return QPoint(x() + r.left(), y());
      // The height is needed in advance because the menu must end above the dock. With the bar at
      // y 700, a dock of 95 and a menu of 200, it opens at 404 and covers rows up to 603, leaving
      // one free above the dock at 605.
      return QPoint(x() + r.left(), y() - AdvSmoothDock1->height() - AltezzaMenu(m) - 1);
    }
    default:
      return QPoint(x() + r.left(), y());
  }
}

void TWPrincipale_RK::DockItemClick(int indice) {
  const QToolButton* b = elementoDock(indice);
  // Repeats the enabled test, so a direct call with a restricted or invalid index does nothing
  // either.
  if (!b || !b->isEnabled()) return;
  if (QMenu* m = menuDock(indice)) {
    m->popup(PosizionePopup(indice));
    return;
  }
  switch (indice) {
    // Items without a menu open their window by code, with the same argument 1 that apre sends by
    // default. Item 8 starts a separate program instead.
    case 3: dm_.OperazioneSuFinestra(42, 1); break;
    case 5: dm_.OperazioneSuFinestra(90, 1); break;
    case 7: dm_.OperazioneSuFinestra(80, 1); break;
    case 8: AvviaContabilita(); break;
    default: break;
  }
}

void TWPrincipale_RK::ApplicaRestrizioni() {
  // Only "S" reduces the rights, so an empty or missing flag leaves them full. The entries are set
  // in both directions, which lets a later call enable them again for another user.
  const bool ridotto = flagUtente(dm_.QUtente, "RIDOTTO") == QLatin1String("S");
  for (const QString& c : vociRidotte())
    if (QAction* a = voce(c)) a->setEnabled(!ridotto);
  // For reduced users the maintenance and first-entry items (6 and 7) are switched off as a whole,
  // so their menu or window cannot be reached from the dock.
  elementi_[6]->setEnabled(!ridotto);
  elementi_[7]->setEnabled(!ridotto);
  // Works the other way round from RIDOTTO: commissions stay available unless the flag is exactly
  // "N".
  elementi_[5]->setEnabled(flagUtente(dm_.QUtente, "VIEW_PROVV") != QLatin1String("N"));
  const bool rapportini = dm_.Voce_Menu_Rapportini.trimmed() != QLatin1String("N");
  VoceRapportini->setVisible(rapportini);
  SeparatoreRapportini->setVisible(rapportini);
}

void TWPrincipale_RK::PM1Popup() {
  const bool sbloccata = dm_.AmministrazioneSbloccata;
  // Visibility follows the unlock flag at each opening, so locking again hides the utilities the
  // next time the menu appears.
  MenuUtilita->menuAction()->setVisible(sbloccata);
  VoceSblocca->setText(sbloccata ? QStringLiteral("Nascondi funzionalità amministratore")
                                 : QStringLiteral("Sblocca funzionalità amministratore"));
  if (sbloccata) {
    const QString cartella = dm_.Cartella_Programma;
    // The two marks reflect whether the corresponding file exists in the program folder. While the
    // utilities are locked the submenu is hidden, and the disk is not consulted.
    VoceDropManutenzioni->setChecked(
        QFile::exists(trovaFile(cartella, cfg::FileRicreaManutenzioni)));
    VoceForzaRicostruzione->setChecked(
        QFile::exists(trovaFile(cartella, cfg::FileForzaRistrutturazione)));
  }
}

void TWPrincipale_RK::PM2Popup() {
  // The lookup result is used without a null test, so both captions here must match creaMenu
  // letter for letter. Each entry is shown only if its related setting is not empty.
  voce(QStringLiteral("Tabella di conversione articoli"))->setVisible(!dm_.Conversioni2.isEmpty());
  voce(QStringLiteral(
           "Impostazione della politica sconti (fam. merc. clienti/fam. sconto articoli)"))
      ->setVisible(!dm_.ScontiCGM.isEmpty());
}

void TWPrincipale_RK::PMManutPopup() {
  // A closed connection or a failed query leaves the submenu as it was. Otherwise the sectors are
  // read again at each opening of the menu.
  if (!dm_.Connessione.isOpen()) return;
  QSqlQuery righe(dm_.Connessione);
  if (!righe.exec(QStringLiteral("SELECT * FROM SETTORI_OGGETTI ORDER BY SETTORE, ORDINE")))
    return;
  VociMenuDaDataSet campi;
  // The prefix is nine characters long, counting the final blank, and ApriImpiantiTipici cuts off
  // exactly nine. Changing one requires changing the other.
  campi.prefissoPrimo = QStringLiteral("Settore: ");
  campi.campoPrimo = QStringLiteral("SETTORE");
  campi.campoIconaPrimo = QStringLiteral("ICONA");
  campi.tag = QStringLiteral("TAGMENU");
  CreaVociMenuDaDataSet(righe, campi, MenuConfiguratoreTipici, this,
                        [this](QAction* a) { ApriImpiantiTipici(a); });
}

void TWPrincipale_RK::ApriImpiantiTipici(QAction* voce) {
  if (!voce) return;
  // The action's data supplies the window code. The text from the tenth character on, at most 50
  // characters, is the sector: "Settore: CALDAIE" passes "CALDAIE".
  dm_.OperazioneSuFinestra(voce->data().toInt(),
                           QVariantList{QStringLiteral("TIPICI"), voce->text().mid(9, 50)});
}

void TWPrincipale_RK::SbloccaAmministratore() {
  // The same entry locks and unlocks. Locking needs no credentials, while unlocking depends on the
  // answer of the hook; a cancelled dialog or an unset hook leaves the functions locked.
  if (dm_.AmministrazioneSbloccata) {
    dm_.AmministrazioneSbloccata = false;
    return;
  }
  dm_.AmministrazioneSbloccata = chiediAmministratore && chiediAmministratore();
}

void TWPrincipale_RK::AvviaContabilita() {
  const QString nome = QString::fromLatin1(ProgrammaContabilita);
  // If a copy is already running nothing else happens, so no second one starts and the rates are
  // not sent again.
  if (contaProcessi && contaProcessi(nome + QStringLiteral(".exe")) > 0) return;
  // Comes before the start, so the sending has been called by the time the accounting program is
  // launched.
  if (inviaAliquoteContabilita) inviaAliquoteContabilita();
  const QString cartella = dm_.Cartella_Programma;
  // A failed start reports nothing.
  if (avviaProgramma)
    avviaProgramma(trovaFile(cartella, nome), {QString::fromLatin1(ParolaAvvioContabilita)},
                   cartella);
}

void TWPrincipale_RK::MostraInformazioni() {
  // The about library sits beside the program and hands over a new window.
  QLibrary libreria(QDir(dm_.Cartella_Programma).filePath(QStringLiteral("Zenathor")));
  using Crea = QDialog* (*)(int, const QVariant*, const QVariant*, int);
  // The cast fixes the signature, which must agree with the function exported by the library. If
  // the library or the symbol cannot be found, resolve gives null and the command ends quietly.
  const auto crea = reinterpret_cast<Crea>(libreria.resolve("CreateAboutFormAppData"));
  if (!crea) return;
  const QVariant testo1, testo2;
  // The returned window belongs to this pointer and is deleted on leaving the method. QLibrary's
  // destructor does not unload the library, so its code stays available for that deletion.
  const std::unique_ptr<QDialog> finestra(crea(0, &testo1, &testo2, 0));
  if (!finestra) return;
  skin_.SettaGrafica(finestra.get(), 0, true);
  finestra->exec();
}

void TWPrincipale_RK::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  move(schermo().width() - width(), 0);
  skin_.SettaGrafica(this, 0, true);
  // Runs at each show rather than in the constructor, so the flags of the current user record are
  // the ones applied.
  ApplicaRestrizioni();
  AdvSmoothDock1->show();
  // Without a window manager the bar may never be activated: the databases still open.
  QTimer::singleShot(1000, this, [this] {
    // The flag is shared with event(). Whichever of the two paths comes first sets it, so
    // AfterCheckRegistrazioni is started only once, even if the bar is shown again.
    if (attivato_) return;
    attivato_ = true;
    dm_.AfterCheckRegistrazioni();
  });
}

bool TWPrincipale_RK::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && !attivato_) {
    // Set before the call is queued, so another activation arriving in the meantime does not queue
    // a second one.
    attivato_ = true;
    // After the event: the databases' own messages must not run inside the activation.
    QTimer::singleShot(0, this, [this] { dm_.AfterCheckRegistrazioni(); });
  }
  return QMainWindow::event(e);
}

bool TWPrincipale_RK::eventFilter(QObject* o, QEvent* e) {
  if (o == LabelMenuPrincipale && e->type() == QEvent::MouseButtonDblClick) {
    CambiaPosizione();
    // Returning true ends the event here, and the label does not handle the double click as well.
    return true;
  }
  return QMainWindow::eventFilter(o, e);
}

void TWPrincipale_RK::closeEvent(QCloseEvent* e) {
  e->accept();
  // The dock is a window of its own, so it is hidden explicitly along with the bar. The
  // application ends only when TerminaAllaChiusura is set.
  AdvSmoothDock1->hide();
  if (TerminaAllaChiusura) QCoreApplication::quit();
}

}  // namespace orv
