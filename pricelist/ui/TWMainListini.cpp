/*
 * Runs the price-list window: a navigator of list groups on the left, one search page per queried
 * group and the basket of selected items on the right. Interroga is the central path, reached from
 * the navigator, the first activation, the program channel and GoFunction, which carries out
 * commands given by name. Pages and frames are found again by object name, so those names act as
 * keys. The constructor builds the widgets before it hooks the window into the shared data module
 * and starts listening, and the destructor takes the hooks out again. Row height and window
 * position are kept in INI files.
 */
#include "pricelist/ui/TWMainListini.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/config/Configurazione.h"
#include "platform/CanaleProgramma.h"
#include "platform/Percorsi.h"
#include "pricelist/data/AggiornaXQ5.h"
#include "pricelist/data/ComandiListini.h"
#include "pricelist/data/ElencoListini.h"
#include "pricelist/data/EsportaListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/ui/PaginaSelezionati.h"
#include "pricelist/ui/TFrameElencoListini.h"
#include "pricelist/ui/TFramePersonalizzaSconti.h"
#include "pricelist/ui/TWAggiornaDravoni.h"
#include "pricelist/ui/TWAttivaSelettivo.h"
#include "pricelist/ui/TWListiniDaAggiornare.h"
#include "pricelist/ui/TWListiniDaAggiornare2.h"
#include "pricelist/ui/TWSchedeSconto.h"
#include "pricelist/ui/TFrameRicercaSuListino.h"
#include "pricelist/ui/UFunzioniUtiliFinestre.h"

namespace orv {
namespace {

// The channel message type this window acts on; ascoltaCanale drops the others.
constexpr quint32 kCopyData = 74;
// Prefix plus group is the key by which Interroga and ChiudiPagina find a page that is already
// open.
const QString kPrefissoPagina = QStringLiteral("OFFICEPAGE_");

// The element as text; a missing one fails the command.
QVariant Elemento(const QVariant& params, int i) {
  // toList gives an empty list for a value that is not one, so the type is checked as well before
  // the element is taken. The exception lets GoFunction choose between swallowing the error and
  // passing it on.
  const QVariantList l = params.toList();
  if (params.typeId() != QMetaType::QVariantList || i >= l.size())
    throw ErroreComandoListini("elemento " + std::to_string(i) + " mancante");
  return l.at(i);
}

QString Testo(const QVariant& params, int i) { return Elemento(params, i).toString(); }

int Intero(const QVariant& params, int i) {
  bool ok = false;
  const int v = Elemento(params, i).toInt(&ok);
  if (!ok) throw ErroreComandoListini("elemento " + std::to_string(i) + " non intero");
  return v;
}

// [i] equals the number n (a text "1" does not).
bool UgualeNumero(const QVariant& params, int i, int n) {
  // The type is checked first because QVariant would turn the text "1" into the number 1. A
  // boolean true does equal 1.
  const QVariant v = Elemento(params, i);
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
      return v.toDouble() == n;
    default:
      return false;
  }
}

// Whom a group belongs to in the navigator: 0 user lists, 1 wholesalers, 2 plumbing, 4 Metel.
int PannelloDi(const QString& gruppo) {
  // A group found in none of these tests gives -1, so 0 is not returned here, and formActivate
  // then opens nothing.
  if (gruppo == QLatin1String("LISTINI_METEL") || gruppo == QLatin1String("MET")) return 4;
  for (const char* g : {"COMET", "ELETTROVENETA", "MEF", "FINPOLO", "Dravoni", "LISTINO_Dravoni",
                        "Halveno", "LISTINO_Halveno", "Pelvaro", "LISTINO_Pelvaro", "ELFOS",
                        "MAZZI", "SONEPAR", "LELETTRICA", "ELFI", "LUCCIOLA", "MAURI", "CAMBIELLI",
                        "MARCHIOL", "FABBI"})
    if (gruppo == QLatin1String(g)) return 1;
  if (gruppo == QLatin1String("SULVANE_XQ5") || gruppo == QLatin1String("SULVANE_XQ5E")) return 2;
  return -1;
}

// `indice` is the list type passed to InitListini and `nome` the frame's object name. The types
// skip 3, so a type is not a position in the navigator: type 4 stands at position 3.
struct Pannello {
  int indice;
  const char* nome;
  const char* titolo;
};
const Pannello kPannelli[] = {{0, "PannelloListiniUtente", "Listini utente"},
                              {1, "PannelloGrossista", "Listini grossista"},
                              {2, "PannelloTERMO", "Listini termoidraulica"},
                              {4, "PannelloMetel", "Listini METEL"}};

// A text up to its NUL.
QByteArray FinoAlNul(const QByteArray& dati) {
  // Without a NUL the whole buffer is the text.
  const qsizetype n = dati.indexOf('\0');
  return n < 0 ? dati : dati.left(n);
}

// Joins the bytes in pairs, low byte first: 41 00 gives "A". An odd last byte is ignored, and a
// zero pair ends the text.
QString Utf16FinoAlNul(const QByteArray& dati) {
  QString t;
  for (qsizetype i = 0; i + 1 < dati.size(); i += 2) {
    const char16_t u = char16_t(uchar(dati[i])) | char16_t(uchar(dati[i + 1]) << 8);
    if (u == 0) break;
    t.append(QChar(u));
  }
  return t;
}

}  // namespace

// A value of -1 asks for the default of that measure. On a 1920x1080 screen with a work area of
// 1920x1040, four times -1 gives a = 40, height 230, width 1920, left 0 and top 1080 - 40 - 230 =
// 810, a strip resting on the task bar.
QRect GeometriaPosiziona(const QRect& schermo, const QRect& areaLavoro, int top, int left,
                         int height, int width) {
  // The room a horizontal task bar takes; a vertical one leaves the height alone.
  const int a = schermo.height() - areaLavoro.height();
  const int x = left == -1 ? 0 : left;
  const int h = height == -1 ? 230 : height;
  const int w = width == -1 ? areaLavoro.width() : width;
  const int y = top == -1 ? schermo.height() - a - h : top;
  return {x, y, w, h};
}

BarraNavigatore::BarraNavigatore(QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  titolo_ = new QToolButton(this);
  titolo_->setText(QStringLiteral("Elenco listini"));
  titolo_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  titolo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  pannelli_ = new QToolBox(this);
  l->addWidget(titolo_);
  l->addWidget(pannelli_, 1);
  connect(titolo_, &QToolButton::clicked, this, [this] { SetCollapsed(!collapsed_); });
}

// Returns early when nothing changes, so the signal means a real change. The minimum has to drop
// to 0 as well, since 250 would keep the collapsed bar wide; QWIDGETSIZE_MAX lifts the upper limit
// again.
void BarraNavigatore::SetCollapsed(bool c) {
  if (c == collapsed_) return;
  collapsed_ = c;
  pannelli_->setVisible(!c);
  setMinimumWidth(c ? 0 : 250);
  setMaximumWidth(c ? titolo_->sizeHint().width() : QWIDGETSIZE_MAX);
  emit collassoCambiato(c);
}

TWMainListini::TWMainListini(TDMPexoral& dm, bool libera, QWidget* parent)
    : QMainWindow(parent), dm_(dm), comandi_(std::make_unique<ComandiListini>(dm)) {
  setObjectName(QLatin1String(Classe));
  setWindowTitle(QStringLiteral("Gestore listini"));
  if (!libera) setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
  // Must come before the hooks and the basket count, which use selezionati_ and paginaPrinc_.
  creaComponenti(libera);
  // The data module's hooks on this window: the basket's count and its sheet bands.
  dm_.Finestra.SettaNumeroSelezionati = [this](int) { SettaNumeroSelezionati(); };
  dm_.Finestra.Cancella_Band = [this] { selezionati_->Cancella_Band(); };
  dm_.Finestra.Crea_Band = [this](const QString& s) { return selezionati_->Crea_Band(s); };
  dm_.Finestra.CreaColonneScheda = [this](const QString& s, unsigned) {
    selezionati_->CreaColonneScheda(s);
  };
  dm_.Finestra.DataSource1 = [this](MemTable& t) { selezionati_->RicollegaTabella(t); };
  dm_.Finestra.SchedeSconto = [this](const QString& s, MemTable&, const QHash<QString, QString>& sconti) {
    return TWSchedeSconto::SchedaAlVolo(dm_, s, sconti, this);
  };
  // The importer counts as running while its single-instance lock is in use. closeEvent refuses to
  // close during that time.
  dm_.ImportatoreInEsecuzione = [] { return IstanzaUnica(QStringLiteral("Molvrade")).inUso(); };

  // FormCreate.
  altezzaBarra_->setText(IniLeggiValore(dm_.FILE_CONFIGURAZIONE, QStringLiteral("Generale"),
                                        QStringLiteral("AltezzaBarraListini"), QStringLiteral("16")));
  // The tab bar grows with the article rows: a row height of 20 gives at least 32 pixels. Without
  // a set height the style's own size stays.
  if (dm_._ARTICOLI_DATAROWHEIGHT > 0)
    paginaPrinc_->tabBar()->setMinimumHeight(static_cast<int>(std::nearbyint(dm_._ARTICOLI_DATAROWHEIGHT * 1.6)));
  // Falls back to the primary screen, and to a 1024x768 area when there is none.
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect w = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
  // With a work area of 1920x1040 this gives a height of 578, a top of 231 and a width of 1890,
  // centred in the area. showEvent replaces these values with -1 after placing the window once.
  __Height = static_cast<int>(std::nearbyint(w.height() / 1.8));
  __Top = (w.height() - __Height) / 2;
  __Left = 15;
  __Width = w.width() - 30;
  // The basket is opened before its first count, which takes a closed table as zero.
  if (!dm_.TMemSelezionati.Active()) dm_.TMemSelezionati.Open();
  SettaNumeroSelezionati();
  // Listening starts last because a message can reach Interroga and the import panel, which need
  // the finished widgets.
  ascoltaCanale();
}

// The hooks capture `this` and dm_ belongs to someone else, so they are cleared here; a later call
// from the data module would otherwise reach a destroyed window.
TWMainListini::~TWMainListini() {
  dm_.Finestra = FinestraListini{};
  dm_.ImportatoreInEsecuzione = nullptr;
}

void TWMainListini::creaComponenti(bool libera) {
  auto* centro = new QWidget(this);
  auto* colonna = new QVBoxLayout(centro);
  colonna->setContentsMargins(0, 0, 0, 0);
  colonna->setSpacing(0);

  pmenu_ = new QWidget(centro);
  pmenu_->setObjectName(QStringLiteral("Pmenu"));
  pmenu_->setFixedHeight(32);
  auto* lm = new QHBoxLayout(pmenu_);
  lm->setContentsMargins(0, 0, 0, 0);
  barraMenu_ = new QToolBar(pmenu_);
  barraMenu_->setObjectName(QStringLiteral("BarraMenu"));
  auto* b3 = new QToolButton(barraMenu_);
  b3->setObjectName(QStringLiteral("B3"));
  b3->setText(QStringLiteral("Sconti e Ricarichi utente"));
  b3->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b3->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  connect(b3, &QToolButton::clicked, this, [this] { ApriSchedeSconto(); });
  barraMenu_->addWidget(b3);
  // The wholesaler edition receives its brands' lists from the wholesaler's server.
  if (listino::EdizioneGrossista(dm_.Progetto)) {
    auto* aggiorna = new QToolButton(barraMenu_);
    aggiorna->setObjectName(QStringLiteral("BAggiornaListini"));
    aggiorna->setText(QStringLiteral("Aggiorna i listini"));
    aggiorna->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(aggiorna, &QToolButton::clicked, this, [this] { ApriAggiornaDravoni(); });
    barraMenu_->addWidget(aggiorna);
  }
  lm->addWidget(barraMenu_);
  colonna->addWidget(pmenu_);

  auto* divisore = new QSplitter(Qt::Horizontal, centro);
  divisore->setObjectName(QStringLiteral("AdvSplitter1"));
  divisore->setHandleWidth(4);
  navigatore_ = new BarraNavigatore(divisore);
  navigatore_->setObjectName(QStringLiteral("NavigatoreListini"));
  navigatore_->setMinimumWidth(250);
  // One frame for each panel, created without a parent because addItem takes it over. Its object
  // name is what ElencoListini, caricaGruppi and formActivate look for.
  for (const Pannello& p : kPannelli) {
    auto* elenco = new TFrameElencoListini(dm_);
    elenco->setObjectName(QLatin1String(p.nome));
    navigatore_->Pannelli()->addItem(elenco, QString::fromUtf8(p.titolo));
    elenco->Interroga = [this](const QString& g, const QString& s) { Interroga(g, s); };
    // removeTab takes the page out without deleting it, hence deleteLater, which waits until
    // control is back in the event loop.
    elenco->ChiudiPagina = [this](const QString& g) {
      if (QWidget* pagina = paginaPrinc_->findChild<QWidget*>(kPrefissoPagina + g)) {
        paginaPrinc_->setCurrentWidget(pagina);
        paginaPrinc_->removeTab(paginaPrinc_->indexOf(pagina));
        pagina->deleteLater();
      }
    };
    elenco->ApriSchedaSconto = [this, elenco](const QString& s) { VisualizzaSchedaSconto(*elenco, s); };
    elenco->AttivazioneSelettiva = [this] {
      TWAttivaSelettivo w(dm_, this);
      w.Prepara();
      w.exec();
    };
    // A handler set on this window takes the place of the built-in update windows.
    elenco->AggiornaListini = [this](TFrameElencoListini& f, int tag) {
      if (AggiornaListini) AggiornaListini(f, tag);
      else ApriAggiornamento(f, tag);
    };
  }
  paginaPrinc_ = new QTabWidget(divisore);
  paginaPrinc_->setObjectName(QStringLiteral("PaginaPrinc"));
  paginaPrinc_->setTabsClosable(true);
  selezionati_ = new PaginaSelezionati(dm_, *comandi_, paginaPrinc_);
  selezionati_->SelezioneCambiata = [this] { SettaNumeroSelezionati(); };
  paginaPrinc_->addTab(selezionati_, QStringLiteral("ELEMENTI SELEZIONATI"));
  // The basket page cannot be closed.
  paginaPrinc_->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
  connect(paginaPrinc_, &QTabWidget::tabCloseRequested, this, [this](int i) {
    QWidget* pagina = paginaPrinc_->widget(i);
    // Protects the basket even if a close request for it arrives in some other way.
    if (pagina == selezionati_) return;
    // The frame is destroyed with its page, so SalvaCodice2 has to run first.
    if (auto* f = pagina->findChild<TFrameRicercaSuListino*>()) f->SalvaCodice2();
    paginaPrinc_->removeTab(i);
    pagina->deleteLater();
  });
  // Extra width goes to the pages, not to the navigator.
  divisore->setStretchFactor(1, 1);
  colonna->addWidget(divisore, 1);

  advPanel2_ = new QWidget(centro);
  advPanel2_->setObjectName(QStringLiteral("AdvPanel2"));
  auto* la = new QHBoxLayout(advPanel2_);
  cxLabel1_ = new QLabel(advPanel2_);
  cxLabel1_->setObjectName(QStringLiteral("cxLabel1"));
  cxProgressBar1_ = new QProgressBar(advPanel2_);
  cxProgressBar1_->setObjectName(QStringLiteral("cxProgressBar1"));
  cxProgressBar1_->setTextVisible(false);
  la->addWidget(cxLabel1_, 1);
  la->addWidget(cxProgressBar1_);
  advPanel2_->hide();
  colonna->addWidget(advPanel2_);

  // A hidden field that carries the row height: the constructor fills it from the INI file,
  // Interroga reads it for new pages, and closeEvent writes it back.
  altezzaBarra_ = new QLineEdit(centro);
  altezzaBarra_->setObjectName(QStringLiteral("AltezzaBarra"));
  altezzaBarra_->setText(QStringLiteral("16"));
  altezzaBarra_->hide();
  setCentralWidget(centro);

  // The position commands exist in the free-standing window alone; when embedded, vociMenu_ stays
  // empty and EseguiMenu answers false.
  if (libera) {
    QMenu* finestra = menuBar()->addMenu(QStringLiteral("Finestra"));
    finestra->addSeparator();
    QAction* memorizza = finestra->addAction(QStringLiteral("Memorizza posizione"));
    QAction* annulla = finestra->addAction(QStringLiteral("Annulla memorizzazione della posizione"));
    connect(memorizza, &QAction::triggered, this, [this] { WMSysCommand(ComandoMemorizza); });
    connect(annulla, &QAction::triggered, this, [this] { WMSysCommand(ComandoAnnulla); });
    vociMenu_ << memorizza << annulla;
  }
}

// The handler is connected before ascolta, so a message cannot arrive with nobody to take it.
void TWMainListini::ascoltaCanale() {
  canale_ = std::make_unique<CanaleProgramma>();
  connect(canale_.get(), &CanaleProgramma::messaggioRicevuto, this,
          [this](quint32 tipo, const QByteArray& dati) {
            if (tipo == kCopyData) WMCopyData(dati);
          });
  canale_->ascolta(QLatin1String(Classe));
}

// The tag chooses the window: 100 the Metel brands, a type known to AggiornaXQ5 that type's lists,
// anything else a message. The frame is held through a QPointer because the reload is called back
// from another window, and by then the frame may be gone.
void TWMainListini::ApriAggiornamento(TFrameElencoListini& f, int tag) {
  QPointer<TFrameElencoListini> frame(&f);
  auto ricarica = [frame] {
    if (frame) frame->M_AggiornaElencoClick();
  };
  if (tag == 100) {
    TWListiniDaAggiornare w(dm_, ricarica, &f);
    w.exec();
    return;
  }
  if (AggiornaXQ5::TipoValido(tag)) {
    // The lists are workbooks the importer's layout reads: it must be beside the library.
    const QString importatore = QDir(dm_.PRGDIR).filePath(QStringLiteral("Molvrade"));
    // Tries once to fetch the missing importer, then looks for the file again: its presence on
    // disk decides, not the result of the call.
    if (!QFileInfo::exists(importatore)) dm_.ScaricaMolvrade();
    if (!QFileInfo::exists(importatore)) {
      MessaggioTaskDialog(QStringLiteral("Impossibile procedere.\rModulo di importazione non trovato"), 2,
                          QStringLiteral("OK"), QString(), this);
      return;
    }
    TWListiniDaAggiornare2 w(dm_, tag, ricarica, &f);
    w.exec();
    return;
  }
  MessaggioTaskDialog(QStringLiteral("Funzione non disponibile in questa installazione."), 2, QStringLiteral("OK"),
                      QString(), this);
}

void TWMainListini::ApriAggiornaDravoni() {
  // The frame's name ends with the project's name. If none is found the pointer is null, so the
  // reload does nothing and the filter keeps its initial state.
  QPointer<TFrameElencoListini> frame =
      findChild<TFrameElencoListini*>(QStringLiteral("FRAME_ELENCO_") + dm_.Progetto);
  TWAggiornaDravoni w(dm_, [frame] {
    if (frame) frame->Refreshelenco1Click();
  }, this);
  // A user without lists sees every brand.
  if (frame && frame->Elenco().TLis.RecordCount() == 0) w.CBAttivati()->setChecked(false);
  w.exec();
}

bool TWMainListini::ImportatoreInEsecuzione() const {
  // An unset hook counts as "not running".
  return dm_.ImportatoreInEsecuzione && dm_.ImportatoreInEsecuzione();
}

// Runs at each activation. A frame whose table is already open is refreshed, while one not opened
// yet is initialised with its panel's type.
void TWMainListini::caricaGruppi() {
  for (const Pannello& p : kPannelli) {
    auto* elenco = navigatore_->findChild<TFrameElencoListini*>(QLatin1String(p.nome));
    if (!elenco) continue;
    if (elenco->Elenco().TLis.Active()) elenco->Refreshelenco1Click();
    else elenco->InitListini(p.indice, QString(), QString());
  }
}

// Null for a type without a panel, such as 3.
TFrameElencoListini* TWMainListini::ElencoListini(int tipo) const {
  for (const Pannello& p : kPannelli)
    if (p.indice == tipo) return navigatore_->findChild<TFrameElencoListini*>(QLatin1String(p.nome));
  return nullptr;
}

TWSchedeSconto* TWMainListini::SchedeSconto() const { return qobject_cast<TWSchedeSconto*>(schedeSconto_.data()); }

void TWMainListini::ApriSchedeSconto() {
  // One window at a time: a second request while it exists does nothing.
  if (schedeSconto_) return;
  auto* w = new TWSchedeSconto(dm_, this);
  // Closing destroys the window, so a later request builds a new one. It is not modal, which keeps
  // the price lists usable beside it.
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setModal(false);
  schedeSconto_ = w;
  w->show();
}

// One window per discount sheet and frame, found by a name made from the sheet's logical name.
// Closing only hides it, since it is not set to delete itself, so a second request shows the same
// window again with its contents as they were.
void TWMainListini::VisualizzaSchedaSconto(TFrameElencoListini& frame, const QString& scheda) {
  const QString nome = QStringLiteral("W_") + TDMPexoral::Calc_Nome_Logico_Scheda_Sconto(scheda);
  if (auto* w = frame.findChild<QWidget*>(nome, Qt::FindDirectChildrenOnly)) {
    w->show();
    w->raise();
    return;
  }
  auto* w = new QWidget(&frame, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  w->setObjectName(nome);
  w->setWindowTitle(QStringLiteral("Scheda sconto: ") + scheda);
  w->resize(950, 450);
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  auto* f = new TFramePersonalizzaSconti(dm_, scheda, w);
  f->setObjectName(QStringLiteral("F_") + TDMPexoral::Calc_Nome_Logico_Scheda_Sconto(scheda));
  f->setProperty("tag", 1000);
  // The close is queued because the call comes from a frame inside this window, and its handler
  // should finish first.
  f->SchedaSvuotata = [w] { QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection); };
  l->addWidget(f);
  f->InitFrame();
  f->BRefrescia2Click();
  w->show();
}

void TWMainListini::setMenuVisibile(bool visibile) {
  MenuVisibile = visibile;
  // The height goes to 0 as well, so the row leaves no empty strip.
  pmenu_->setFixedHeight(visibile ? 32 : 0);
  pmenu_->setVisible(visibile);
}

void TWMainListini::Posiziona() {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  const QRect g = GeometriaPosiziona(s->geometry(), s->availableGeometry(), __Top, __Left,
                                     __Height, __Width);
  // As a window of its own it is placed on the screen. Embedded, the same rectangle is cut to the
  // parent's area, so no part lies outside it.
  if (isWindow())
    setGeometry(g);
  else
    setGeometry(g.intersected(parentWidget() ? parentWidget()->rect() : g));
}

// Each show ends with the default strip along the bottom of the screen and with the menu row
// hidden, since 0 is not 1. The earlier position and menu state last only until those two
// commands. On the first show it also activates the window if no activation event has done so.
void TWMainListini::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  setMenuVisibile(MenuVisibile);
  Posiziona();
  GoFunction(QStringLiteral("SETPOSITION"), QVariantList{-1, -1, -1, -1}, {});
  GoFunction(QStringLiteral("SETMENUVISIBLE"), QVariantList{0}, {});
  if (!attivata_) formActivate();
}

void TWMainListini::changeEvent(QEvent* e) {
  QMainWindow::changeEvent(e);
  // The event also comes when the window loses activation, which is ignored here.
  if (e->type() == QEvent::ActivationChange && isActiveWindow()) formActivate();
}

// Each activation refreshes the groups, but the default list is opened once: a filled
// Listino_di_Default marks that as done, and a value set beforehand suppresses it too.
void TWMainListini::formActivate() {
  attivata_ = true;
  dm_.AfterCreate();
  setWindowTitle(QStringLiteral("Gestore listini"));
  caricaGruppi();
  if (!Listino_di_Default.isEmpty()) return;
  Listino_di_Default = IniLeggiValore(dm_.FILE_CONFIGURAZIONE, QStringLiteral("Generale"),
                                      QStringLiteral("ListinoDefault"), QStringLiteral("LISTINI_METEL"));
  const int p = PannelloDi(Listino_di_Default);
  if (p < 0) return;
  // The panel is looked up by object name because its type is not its position. Type 4 picks
  // Metel, 2 plumbing, and the remaining 1 the wholesalers.
  for (int i = 0; i < navigatore_->Pannelli()->count(); ++i)
    if (navigatore_->Pannelli()->widget(i)->objectName() ==
        QLatin1String(p == 4 ? "PannelloMetel" : p == 2 ? "PannelloTERMO" : "PannelloGrossista"))
      navigatore_->Pannelli()->setCurrentIndex(i);
  // The empty code makes Interroga search for the first code the frame offers.
  Interroga(Listino_di_Default, QString());
}

// The order matters: a forced close passes first, then a running importer and CloseDisabled can
// each refuse. Codes and row height are saved only once nothing refuses, so a forced close does
// not save them.
void TWMainListini::closeEvent(QCloseEvent* e) {
  if (chiusuraForzata_) {
    QMainWindow::closeEvent(e);
    return;
  }
  if (ImportatoreInEsecuzione()) {
    e->ignore();
    MessaggioTaskDialog(QStringLiteral("Ci sono aggiornamenti in corso.\rE' necessario attendere "
                                       "la fine degli aggiornamenti, o annullare per poter "
                                       "chiudere il software."),
                        3, QStringLiteral("Ok"), QString(), this);
    return;
  }
  if (CloseDisabled) {
    e->ignore();
    return;
  }
  for (auto* f : findChildren<TFrameRicercaSuListino*>()) f->SalvaCodice2();
  IniScriviValore(dm_.FILE_CONFIGURAZIONE, QStringLiteral("Generale"),
                  QStringLiteral("AltezzaBarraListini"), altezzaBarra_->text());
  QMainWindow::closeEvent(e);
}

// The flag has to be set before close(), which calls closeEvent at once.
void TWMainListini::ChiudiComunque() {
  CloseDisabled = false;
  chiusuraForzata_ = true;
  close();
}

// Null when no search page of that group is open.
TFrameRicercaSuListino* TWMainListini::Frame(const QString& gruppo) const {
  return findChild<TFrameRicercaSuListino*>(QStringLiteral("FRAME_") + gruppo);
}

// Shows the page of a group, creating it at the first request, and runs the search in it. An
// unknown list gives null and changes nothing.
TFrameRicercaSuListino* TWMainListini::Interroga(const QString& listino, const QString& codiceDato) {
  const QString g = comandi_->RisolviGruppo(listino);
  if (g.isEmpty()) return nullptr;
  // "----" stands for "no code given" and is replaced below by the first entry of the frame's code
  // box. A blank such as the one Estrai passes is not empty, so it is searched as it is.
  QString codice = codiceDato.isEmpty() ? QStringLiteral("----") : codiceDato;
  QWidget* pagina = paginaPrinc_->findChild<QWidget*>(kPrefissoPagina + g);
  TFrameRicercaSuListino* frame = nullptr;
  if (pagina) {
    paginaPrinc_->setCurrentWidget(pagina);
    frame = Frame(g);
  } else {
    pagina = new QWidget;
    pagina->setObjectName(kPrefissoPagina + g);
    auto* l = new QVBoxLayout(pagina);
    l->setContentsMargins(0, 0, 0, 0);
    frame = new TFrameRicercaSuListino(dm_, *comandi_, pagina);
    l->addWidget(frame);
    bool ok = false;
    const int altezza = altezzaBarra_->text().toInt(&ok);
    // A row height that is not a number falls back to 16.
    frame->InitFrame(g, ok ? altezza : 16);
    frame->SelezioneCambiata = [this] { SettaNumeroSelezionati(); };
    // New pages go in front, which moves the basket one place to the right.
    paginaPrinc_->insertTab(0, pagina, QStringLiteral("Listino: ") + g);
    paginaPrinc_->setCurrentIndex(0);
  }
  if (!frame) return nullptr;
  if (codice == QLatin1String("----")) codice = frame->EdCodice()->itemText(0);
  frame->EdCodice()->setEditText(codice);
  // Goes through the button, so a search by command takes the same path as a click; the code must
  // be in the box by then.
  frame->BCerca0()->click();
  frame->setFocus();
  return frame;
}

// Exports the result of a search shown on screen. An unknown list or a search without rows gives
// an empty text; a table that cannot be opened or an export that fails gives "ERR".
QString TWMainListini::Estrai(const QString& listino, const QString& codice,
                              const QString& nomefile, const QString& tipo) {
  if (comandi_->RisolviGruppo(listino).isEmpty()) return {};
  TFrameRicercaSuListino* f = Interroga(listino, codice.isEmpty() ? QStringLiteral(" ") : codice);
  if (!f || f->Modello().Lette() == 0) return {};
  // Lette counts the rows read so far, so the rest is read before the copy.
  f->Modello().LeggiTutto();
  MemTable t;
  for (const listino::Colonna& c : listino::Colonne()) {
    // Each column takes its type from the first row. A Double there makes it a real number; an
    // empty value there makes it text, 250 wide, for all rows.
    const QVariant v = f->Modello().Valore(0, QLatin1String(c.nome));
    const TipoDato tipoDato = v.typeId() == QMetaType::Double ? TipoDato::Reale
                              : v.typeId() == QMetaType::Int  ? TipoDato::Intero
                              : v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime
                                  ? TipoDato::Data
                                  : TipoDato::Testo;
    t.AggiungiCampo(QLatin1String(c.nome), tipoDato, tipoDato == TipoDato::Testo ? 250 : 0);
  }
  if (!t.Open()) return QStringLiteral("ERR");
  for (int r = 0; r < f->Modello().Lette(); ++r) {
    t.Append();
    for (int i = 0; i < t.FieldCount(); ++i) t.SetValue(i, f->Modello().Valore(r, t.Field(i).Nome));
    t.Post();
  }
  return EsportaDataSetTesto(t, nomefile, tipo, QStringLiteral(";"), QStringLiteral("\""), true)
             ? QStringLiteral("OK")
             : QStringLiteral("ERR");
}

// Called after every change to the basket known to this window. The tab shows only with the table
// open, at least one row and SelezionatiVisualizzabili set: three rows give "ELEMENTI SELEZIONATI
// (3)", none hides it.
void TWMainListini::SettaNumeroSelezionati() {
  const int i = paginaPrinc_->indexOf(selezionati_);
  if (i < 0) return;
  MemTable& b = dm_.TMemSelezionati;
  const int n = b.Active() ? b.RecordCount() : 0;
  paginaPrinc_->setTabText(i, n > 0 ? QStringLiteral("ELEMENTI SELEZIONATI (%1)").arg(n)
                                    : QStringLiteral("ELEMENTI SELEZIONATI"));
  paginaPrinc_->setTabVisible(i, b.Active() && n > 0 && SelezionatiVisualizzabili);
}

// Reads two kinds of message. An 8-bit "MEF|123" queries list MEF for code 123. Otherwise the
// bytes are taken as UTF-16: "MEF+30+120" shows the import of MEF at 30 of 120, and a fourth part
// becomes the bar's text.
void TWMainListini::WMCopyData(const QByteArray& dati) {
  // Plain Latin text in UTF-16 has a zero second byte, so this cut leaves one character and the
  // test for '|' fails, as intended.
  const QByteArray otto = FinoAlNul(dati);
  if (otto.contains('|')) {
    const QStringList parti = QString::fromLocal8Bit(otto).split('|');
    // More or fewer than two parts are ignored.
    if (parti.size() == 2) Interroga(parti[0], parti[1]);
    return;
  }
  const QString testo = Utf16FinoAlNul(dati);
  if (!testo.contains('+')) return;
  const QStringList f = testo.split('+');
  if (f.size() < 3) {
    advPanel2_->hide();
    return;
  }
  // A maximum of -1 announces the end of the import.
  if (f[2] == QLatin1String("-1")) {
    advPanel2_->hide();
    return;
  }
  cxLabel1_->setText(QStringLiteral("Importazione listino ") + f[0] + QStringLiteral(" in corso... "));
  bool ok = false;
  // A position or maximum that is not a number becomes 100.
  int v = f[1].toInt(&ok);
  const int posizione = ok ? v : 100;
  v = f[2].toInt(&ok);
  const int massimo = ok ? v : 100;
  cxProgressBar1_->setMaximum(massimo);
  cxProgressBar1_->setValue(posizione);
  advPanel2_->show();
  if (f.size() == 4) {
    cxProgressBar1_->setTextVisible(true);
    cxProgressBar1_->setFormat(f[3]);
  }
  // Lets the bar repaint while messages keep arriving.
  QCoreApplication::processEvents();
}

QString TWMainListini::cartellaGriglie() const {
  const QString base = cartellaUtente();
  assicuraCartella(base);
  QString c = IniLeggiValore(dm_.FILE_CONFIGURAZIONE, QStringLiteral("Generale"),
                             QStringLiteral("ImpostazioniGriglie"), QDir(base).filePath("Griglie"));
  // The default above covers a missing entry; this covers one that is present but blank.
  if (c.trimmed().isEmpty()) c = QDir(base).filePath(QStringLiteral("Griglie"));
  return c;
}

QString TWMainListini::FilePosizione() const {
  return QDir(cartellaGriglie()).filePath(QStringLiteral("_POS_LISTINI.txt"));
}

// Stores top, left, height and width under T, L, H and W, or forgets them by deleting the file.
// Nothing happens when the folder cannot be made ready.
void TWMainListini::WMSysCommand(int comando) {
  const QString cartella = cartellaGriglie();
  if (!assicuraCartella(cartella)) return;
  const QString file = FilePosizione();
  if (comando == ComandoMemorizza) {
    const QRect g = geometry();
    IniScriviValore(file, QStringLiteral("POSIZIONE"), QStringLiteral("T"), QString::number(g.y()));
    IniScriviValore(file, QStringLiteral("POSIZIONE"), QStringLiteral("L"), QString::number(g.x()));
    IniScriviValore(file, QStringLiteral("POSIZIONE"), QStringLiteral("H"), QString::number(g.height()));
    IniScriviValore(file, QStringLiteral("POSIZIONE"), QStringLiteral("W"), QString::number(g.width()));
  } else if (comando == ComandoAnnulla) {
    QFile::remove(file);
  }
}

// Runs a menu entry by its exact caption and tells whether there was one.
bool TWMainListini::EseguiMenu(const QString& caption) {
  for (QAction* a : vociMenu_)
    if (a->text() == caption) {
      a->trigger();
      return true;
    }
  return false;
}

// Names are matched without regard to case. `r` starts as the caller's Result, so a command with
// no answer of its own hands that back. Commands outside `tollerante` let a missing or wrong
// parameter reach the caller as an exception.
QVariant TWMainListini::GoFunction(const QString& NameFunction, const QVariant& Params,
                                   const QVariant& Result) {
  const QString nome = NameFunction.toUpper();
  // The commands that end normally whatever fails inside them.
  const auto tollerante = [&](auto&& corpo) {
    try {
      corpo();
    } catch (const std::exception&) {
    }
  };
  QVariant r = Result;
  if (nome == QLatin1String("HIDESHOW")) {
    // Showing a hidden window passes through showEvent, which resets its position and hides the
    // menu row.
    tollerante([&] { setVisible(UgualeNumero(Params, 0, 1)); });
  } else if (nome == QLatin1String("SETSTATE")) {
    tollerante([&] {
      switch (Intero(Params, 0)) {
        case 1: showMinimized(); break;
        case 2: showMaximized(); break;
        case 3: showNormal(); break;
        default: break;
      }
    });
  } else if (nome == QLatin1String("SETPOSITION")) {
    int* campi[] = {&__Top, &__Left, &__Height, &__Width};
    // Each element fails on its own: [100, 20] sets top and left, while height and width become -1
    // and take Posiziona's defaults.
    for (int i = 0; i < 4; ++i) {
      try {
        *campi[i] = Intero(Params, i);
      } catch (const ErroreComandoListini&) {
        *campi[i] = -1;
      }
    }
    Posiziona();
  } else if (nome == QLatin1String("SETMENUVISIBLE")) {
    tollerante([&] { setMenuVisibile(UgualeNumero(Params, 0, 1)); });
  } else if (nome == QLatin1String("SETELENCOVISIBLE")) {
    // The number 2 collapses the navigator and any other value opens it; a missing parameter
    // leaves it alone.
    tollerante([&] { navigatore_->SetCollapsed(UgualeNumero(Params, 0, 2)); });
  } else if (nome == QLatin1String("GETELENCOLISTINI")) {
    r = comandi_->GetElencoListini();
  } else if (nome == QLatin1String("INTERROGA")) {
    tollerante([&] { Interroga(Testo(Params, 0), Testo(Params, 1)); });
  } else if (nome == QLatin1String("ESTRAI")) {
    tollerante([&] {
      // Emptied first, so that a swallowed failure returns an empty text and not the caller's
      // Result.
      r = QString();
      // The order changes here: the file name is element 3 and the type element 2, while Estrai
      // takes the file first.
      r = Estrai(Testo(Params, 0), Testo(Params, 1), Testo(Params, 3), Testo(Params, 2));
    });
  } else if (nome == QLatin1String("ESTRAI_XML")) {
    tollerante([&] {
      r = QString();
      r = comandi_->EstraiXML(Testo(Params, 0), Testo(Params, 1), Testo(Params, 2));
    });
  } else if (nome == QLatin1String("GETELENCOSCHEDESCO")) {
    r = comandi_->GetElencoSchedeSco();
  } else if (nome == QLatin1String("DISABLECLOSEBUTTON")) {
    // From now on closeEvent refuses to close, until ChiudiComunque lifts the block.
    CloseDisabled = true;
  } else if (nome == QLatin1String("GETSIGLEPRODUTTORI")) {
    // Success answers an integer 1, anything else a signed char -1, even when the command throws:
    // the caller gets two different variant types.
    int esito = -1;
    tollerante([&] { esito = comandi_->GetSigleProduttori(Testo(Params, 0)); });
    r = esito == 1 ? QVariant(1) : QVariant::fromValue<signed char>(-1);
  } else if (nome == QLatin1String("GETELENCOSCHEDESCO_CSV")) {
    r = comandi_->GetElencoSchedeSco_csv(Testo(Params, 0));
  } else if (nome == QLatin1String("ESPORTASIGLACONSCHEDA") ||
             nome == QLatin1String("ESPORTASIGLACONSCHEDA_SUSIN")) {
    r = EsportaListini(dm_).EstraiConScheda(Testo(Params, 0), Testo(Params, 1), false,
                                            nome == QLatin1String("ESPORTASIGLACONSCHEDA_SUSIN"),
                                            Testo(Params, 4), Testo(Params, 3), Testo(Params, 2));
  } else if (nome == QLatin1String("ELABORAFILE")) {
    r = EsportaListini(dm_).ElaboraFile(Testo(Params, 0), Testo(Params, 1));
  } else if (nome == QLatin1String("CODICE2SIGLA")) {
    r = comandi_->Codice2Sigla(Testo(Params, 0), Testo(Params, 1));
  } else if (nome == QLatin1String("LISTINO2SIGLE")) {
    r = comandi_->Listino2Sigle(Testo(Params, 0));
  } else if (nome == QLatin1String("ESPORTASCHEDASCONTI")) {
    r = dm_.EsportaSchedaSconti(Testo(Params, 0));
  } else if (nome == QLatin1String("INSERISCISCHEDASCONTI")) {
    r = dm_.InserisciSchedaSconti(Testo(Params, 0));
  } else if (nome == QLatin1String("ELIMINASCHEDASCONTI")) {
    r = dm_.EliminaSchedaSconti(Testo(Params, 0));
  } else if (nome == QLatin1String("CREASCHEDASCONTIALVOLO")) {
    r = QVariant::fromValue<signed char>(
        static_cast<signed char>(dm_.CreaSchedaScontiAlVolo(Testo(Params, 0))));
  } else if (nome == QLatin1String("ESTRAI_XML2")) {
    tollerante([&] {
      r = QString();
      const QVariantList l = Params.toList();
      // The fifth element is optional, so it is read without Elemento, which would throw when it
      // is absent.
      const QString scheda = l.size() > 4 ? l.at(4).toString() : QString();
      r = comandi_->EstraiXML2(Testo(Params, 0), Testo(Params, 1), Testo(Params, 2),
                               Testo(Params, 3), scheda);
    });
  } else if (nome == QLatin1String("GETSIGLEPRODUTTORINOMETEL")) {
    int esito = -1;
    tollerante([&] { esito = comandi_->GetSigleProduttoriNoMetel(Testo(Params, 0)); });
    r = esito == 1 ? QVariant(1) : QVariant::fromValue<signed char>(-1);
  } else if (nome == QLatin1String("GETSELEZIONATI")) {
    r = comandi_->GetSelezionati();
  } else if (nome == QLatin1String("DESELEZIONAARTICOLO")) {
    r = comandi_->DeSelezionaArticolo(Testo(Params, 0), Testo(Params, 1));
    // The command may have taken a row out of the basket, so the tab's count is refreshed.
    SettaNumeroSelezionati();
  } else if (nome == QLatin1String("SETICON")) {
    if (Params.typeId() != QMetaType::Int && Params.typeId() != QMetaType::LongLong)
      throw ErroreComandoListini("SETICON vuole un intero");
    setWindowIcon(QApplication::windowIcon());
  } else {
    // An unknown name is answered with a text, not with an exception.
    r = QStringLiteral("Procedura/Funzione ") + NameFunction + QStringLiteral(" non implementata.");
  }
  return r;
}

}  // namespace orv
