/*
 * Drives the main menu bar with real Qt events and checks where it stands, what its menus offer
 * and what each entry asks to open. Each test builds an Ambiente, which owns temporary folders,
 * the skin, the data module and the bar, and which puts a gate in front of the window codes that
 * records the request and refuses it. Tests then click, trigger or call the bar and compare its
 * geometry, its texts and the recorded list. Placement runs through Posiziona, called directly or
 * by Timer1, and the chosen edge is read back from disk. Hooks stand in for the database connector
 * and the external program, so neither is needed.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <ostream>

#include "core/datamodule/Login.h"
#include "core/datamodule/TDM_RK.h"
#include "core/ui/TDMSkin.h"
#include "core/ui/ApriFinestre.h"
#include "core/ui/FinestreDM_RK.h"
#include "core/ui/TWPrincipale_RK.h"
#include "core/ui/TWPwd.h"
#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

namespace {

using orv::TWPrincipale_RK;

// A fixed area keeps the expected rectangles independent of the monitor the tests run on.
const QRect kArea(0, 0, 800, 600);

// One request to open a window, with the code and the parameters exactly as the bar passed them.
struct Aperta {
  int quale;
  QVariant parametri;
};

// Declaration order matters: members are destroyed in reverse, so the temporary folders outlive
// the objects that use their paths, and the skin outlives the module that holds a raw pointer to
// it.
struct Ambiente {
  QTemporaryDir programma, utente, dati;
  std::unique_ptr<orv::TDMSkin> skin;
  std::unique_ptr<orv::TDM_RK> dm;
  std::unique_ptr<TWPrincipale_RK> bar;
  QList<Aperta> aperte;
  // Section names the module asked the connector for, in order of request.
  QStringList sezioni;

  // The text in cfg becomes CFGDB.txt in the program folder and has to be on disk before the
  // module is built on that folder. The position is 0 for the top edge, 1 for the right and 2 for
  // the bottom.
  explicit Ambiente(const QByteArray& cfg = "[Generale]\nProtocol=Local\n", int posizione = 0) {
    QFile f(QDir(programma.path()).filePath("CFGDB.txt"));
    f.open(QIODevice::WriteOnly);
    f.write(cfg);
    f.close();
    skin = std::make_unique<orv::TDMSkin>(utente.path());
    skin->LeggiConfigurazione();
    // Set after the configuration is read, so that the test's value is the one in force.
    skin->Posizione_Menu = posizione;
    dm = std::make_unique<orv::TDM_RK>(skin.get(), programma.path(), utente.path());
    dm->registra<orv::IFinestreDM>(std::make_unique<orv::FinestreDM_RK>(*dm));
    // The connector only notes the section and returns false, so no real connection is made. It
    // captures this, so the module must not outlive the Ambiente.
    dm->setConnettore([this](QSqlDatabase&, const QString&, bool, const QString&, const QString&,
                             const QString& sezione) {
      sezioni << sezione;
      return false;
    });
    // Every code the bar opens is recorded instead of making its window: at the gate, which
    // sees the bar's own parameters (the opener rewrites some codes' after it).
    for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 20, 30, 31, 41, 42, 43, 44, 50, 51, 60,
                  80, 90, 111, 120, 130, 140, 141, 150, 151, 160, 180, 190}) {
      // Only the gate is filled in. Returning false stops the opening there, which is why no
      // window has to be built or closed by these tests.
      orv::VoceFinestra v;
      v.prima = [this](int quale, const QVariant& p) {
        aperte << Aperta{quale, p};
        return false;
      };
      // A code left out of the list above would not be recorded, so a test on a new code has to
      // add it there first.
      orv::ApriFinestre::di(*dm).registra(c, v);
    }
    bar = std::make_unique<TWPrincipale_RK>(*dm, *skin);
    // Switched off so that a test can close the bar and go on checking in the same process.
    bar->TerminaAllaChiusura = false;
    bar->setSchermo(kArea, kArea);
  }
  // The bar goes first because it was built on references to the module and the skin. The
  // connections are removed last, once the module has let go of its own, since Qt complains when a
  // connection is removed while a handle still uses it. The loop also covers connections opened by
  // the tests themselves.
  ~Ambiente() {
    bar.reset();
    dm.reset();
    for (const QString& n : QSqlDatabase::connectionNames()) QSqlDatabase::removeDatabase(n);
  }
  // Reads the position through a second skin on the same user folder, so the value proves what
  // reached the disk and not what the first skin holds in memory.
  int posizioneScritta() const {
    orv::TDMSkin letto(utente.path());
    letto.LeggiConfigurazione();
    return letto.Posizione_Menu;
  }
};

// ---- placement -------------------------------------------------------------------------------

struct CasoPosizione {
  int posizione;
  QRect barra;
  bool ruotata;
  const char* etichetta;
  // Last and with a default, so that rows for the usual area can leave it out.
  QRect area = kArea;
};
// GoogleTest finds this overload by argument type and uses it to name the case in its output,
// where it would otherwise print raw bytes.
void PrintTo(const CasoPosizione& c, std::ostream* os) {
  *os << "posizione " << c.posizione << " su " << c.area.width() << "x" << c.area.height();
}

class Posizionamento : public ::testing::TestWithParam<CasoPosizione> {};

TEST_P(Posizionamento, BarraAlBordoGiustoEPosizioneScritta) {
  const CasoPosizione& c = GetParam();
  Ambiente a("[Generale]\nAzienda=Rossi Impianti\n", c.posizione);
  // Replaces the area set by the Ambiente; it must come before Posiziona, which computes the
  // rectangle from it.
  a.bar->setSchermo(c.area, c.area);
  a.bar->show();
  // Called directly, so the test does not have to wait for Timer1.
  a.bar->Posiziona();
  EXPECT_EQ(a.bar->geometry(), c.barra);
  EXPECT_EQ(a.bar->LabelMenuPrincipale->text(), QString::fromUtf8(c.etichetta));
  EXPECT_EQ(a.bar->LabelMenuPrincipale->ruotata(), c.ruotata);
  // The label covers the whole bar, so its size follows the bar's when the edge changes from
  // horizontal to vertical.
  EXPECT_EQ(a.bar->LabelMenuPrincipale->size(), c.barra.size());
  EXPECT_FALSE(a.bar->LabelMenuPrincipale->grab().isNull());  // drawn, turned or not
  // Nothing in the test saves the skin: placing the bar is what writes the position.
  EXPECT_EQ(a.posizioneScritta(), c.posizione);
  // The dock stands beside the bar, never over it.
  EXPECT_FALSE(a.bar->AdvSmoothDock1->geometry().intersects(a.bar->geometry()));
  // The dock also has to fit inside the area on each edge, odd sizes included.
  EXPECT_TRUE(c.area.contains(a.bar->AdvSmoothDock1->geometry()));
}

// The bar is 570 long and centred on its edge, 34 thick when horizontal and 18 when vertical. On
// 800x600 that gives x = (800 - 570) / 2 = 115 and y = 600 - 34 = 566 at the bottom, and x = 800 -
// 18 = 782 and y = (600 - 570) / 2 = 15 on the right. On 801x601 the halves 115.5 and 15.5 become
// 115 and 15, while the far edges move by one to 783 and 567. The turned label uses a single line,
// the others two.
INSTANTIATE_TEST_SUITE_P(
    Bordi, Posizionamento,
    ::testing::Values(
        CasoPosizione{0, QRect(115, 0, 570, 34), false,
                      "Orvilant RK  \"Rossi Impianti\"\nGestionale Orvilant"},
        CasoPosizione{1, QRect(782, 15, 18, 570), true,
                      "Orvilant RK   \"Rossi Impianti\"  Gestionale Orvilant"},
        CasoPosizione{2, QRect(115, 566, 570, 34), false,
                      "Orvilant RK  \"Rossi Impianti\"\nGestionale Orvilant"},
        // Odd sizes: the halves are truncated.
        CasoPosizione{0, QRect(115, 0, 570, 34), false,
                      "Orvilant RK  \"Rossi Impianti\"\nGestionale Orvilant", QRect(0, 0, 801, 601)},
        CasoPosizione{1, QRect(783, 15, 18, 570), true,
                      "Orvilant RK   \"Rossi Impianti\"  Gestionale Orvilant", QRect(0, 0, 801, 601)},
        CasoPosizione{2, QRect(115, 567, 570, 34), false,
                      "Orvilant RK  \"Rossi Impianti\"\nGestionale Orvilant", QRect(0, 0, 801, 601)}));

// Posiziona is not called here: showing the bar is enough, and the timer does the placement once
// events run.
TEST(TWPrincipale_RK, TimerPiazzaLaBarraAllaPartenza) {
  Ambiente a;
  EXPECT_EQ(a.bar->objectName(), "WPrincipale_RK");
  EXPECT_EQ(a.bar->windowTitle(), "Menù principale Orvilant_RK");
  EXPECT_TRUE(a.bar->windowFlags() & Qt::FramelessWindowHint);
  a.bar->show();
  // Polls while events are processed and gives up after two seconds, so a slow machine does not
  // fail the test.
  EXPECT_TRUE(QTest::qWaitFor([&] { return a.bar->geometry() == QRect(115, 0, 570, 34); }, 2000));
  EXPECT_FALSE(a.bar->Timer1->isActive());  // one-shot
  // The default configuration has no company, so the quoted name is absent and the blank before
  // the line break remains.
  EXPECT_EQ(a.bar->LabelMenuPrincipale->text(), "Orvilant RK \nGestionale Orvilant");
}

// Starting at the top edge (0), each double click moves the bar to the next one: right, bottom,
// then top again.
TEST(TWPrincipale_RK, DoppioClicTreVolteTornaAlPrimoBordo) {
  Ambiente a;
  a.bar->show();
  a.bar->Posiziona();
  const QRect attese[] = {QRect(782, 15, 18, 570), QRect(115, 566, 570, 34),
                          QRect(115, 0, 570, 34)};
  for (int i = 0; i < 3; ++i) {
    QTest::mouseDClick(a.bar->LabelMenuPrincipale, Qt::LeftButton);
    // The double click only starts the timer; the bar moves when it fires. The geometry is
    // therefore compared after the timer has gone inactive.
    EXPECT_TRUE(a.bar->Timer1->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a.bar->Timer1->isActive(); }, 2000));
    EXPECT_EQ(a.bar->geometry(), attese[i]) << i;
    // The stored position runs 1, 2, 0 for i = 0, 1, 2, so the step after the last edge wraps
    // round.
    EXPECT_EQ(a.posizioneScritta(), (i + 1) % 3) << i;
  }
}

// Position 7 matches no edge. The bar keeps the geometry it was given, but the value is still
// written as it stands, neither corrected nor dropped.
TEST(TWPrincipale_RK, PosizioneSconosciutaLasciaLaBarraEScriveComunque) {
  Ambiente a("[Generale]\n", 7);
  a.bar->show();
  // A place that none of the edges would give, so an unwanted move would show.
  a.bar->setGeometry(10, 20, 570, 34);
  a.bar->Posiziona();
  EXPECT_EQ(a.bar->geometry(), QRect(10, 20, 570, 34));
  // Read as raw text from the file, to check the section and key names as well as the value.
  orv::IniFile ini(a.skin->FILE_CONFIGURAZIONE_SKIN);
  ASSERT_TRUE(ini.carica());
  EXPECT_EQ(ini.valore("GENERALE", "POSIZIONE_MENU", ""), "7");
}

TEST(TWPrincipale_RK, InBassoIlMenuSiApreTuttoSopraLaBarra) {
  Ambiente a("[Generale]\n", 2);
  a.bar->show();
  a.bar->Posiziona();
  // These are the dock items that have a menu. Items 3, 5 and 7 open a window directly and 8
  // starts the accounting program, as the tests further down show.
  for (int i : {0, 1, 2, 4, 6, 9}) {
    QMenu* m = a.bar->menuDock(i);
    ASSERT_NE(m, nullptr);
    // At the bottom edge the popup has to grow upwards, so its height must be known before it
    // opens; AltezzaMenu supplies it.
    const QPoint p = a.bar->PosizionePopup(i);
    EXPECT_GT(TWPrincipale_RK::AltezzaMenu(m), 0) << i;
    // The top of the menu plus its height must stay above the top of the dock, or the menu would
    // cover the items.
    EXPECT_LT(p.y() + TWPrincipale_RK::AltezzaMenu(m), a.bar->AdvSmoothDock1->y()) << i;
    EXPECT_EQ(p.x(), a.bar->x() + a.bar->elementoDock(i)->geometry().left()) << i;
  }
  QMenu vuoto;
  // A menu without entries has height 0, with no allowance for a frame.
  EXPECT_EQ(TWPrincipale_RK::AltezzaMenu(&vuoto), 0);
}

TEST(TWPrincipale_RK, InAltoIlMenuSiApreSottoLaBarra) {
  Ambiente a;
  a.bar->show();
  a.bar->Posiziona();
  for (int i : {0, 1, 2, 4, 6, 9}) {
    const QPoint p = a.bar->PosizionePopup(i);
    // The height is 95 + 34 - 12 = 117 for each item tried; only the horizontal place follows the
    // item.
    EXPECT_EQ(p, QPoint(a.bar->x() + a.bar->elementoDock(i)->geometry().left(), 95 + 34 - 12)) << i;
  }
}

// The distance is added to the dock's width to give how far left of the bar the menu opens. A
// negative one marks an item for which no shift is expected.
struct CasoPopupDestra {
  int indice;
  int distanza;
};
void PrintTo(const CasoPopupDestra& c, std::ostream* os) { *os << "elemento " << c.indice; }

class PopupDestra : public ::testing::TestWithParam<CasoPopupDestra> {};

TEST_P(PopupDestra, AllaSinistraDelDock) {
  Ambiente a("[Generale]\n", 1);
  a.bar->show();
  a.bar->Posiziona();
  const QPoint p = a.bar->PosizionePopup(GetParam().indice);
  // With the bar at x = 782, item 1 opens at 782 - (dock width + 380). Item 3 has -1, so the shift
  // is 0 and the expected x is the bar's own 782. The width is read from the dock and not written
  // here, since it depends on how the dock is laid out.
  const int dock = GetParam().distanza < 0 ? 0 : a.bar->AdvSmoothDock1->width() + GetParam().distanza;
  EXPECT_EQ(p.x(), a.bar->x() - dock);
  // On the right edge the items are stacked, so the vertical place follows the item and the
  // horizontal one only its distance.
  EXPECT_EQ(p.y(), a.bar->y() + a.bar->elementoDock(GetParam().indice)->geometry().top());
}

INSTANTIATE_TEST_SUITE_P(Elementi, PopupDestra,
                         ::testing::Values(CasoPopupDestra{0, 210}, CasoPopupDestra{1, 380},
                                           CasoPopupDestra{2, 240}, CasoPopupDestra{4, 280},
                                           CasoPopupDestra{6, 350}, CasoPopupDestra{9, 350},
                                           CasoPopupDestra{3, -1}));

// ---- user rights -----------------------------------------------------------------------------

struct CasoDiritti {
  const char* nome;
  const char* ridotto;     // nullptr: first-start login, no user row
  const char* viewProvv;
  // Expected results, not input: limitato means the reduced entries are off, provvigioni that the
  // commission item is on.
  bool limitato;
  bool provvigioni;
};
void PrintTo(const CasoDiritti& c, std::ostream* os) { *os << c.nome; }

class Diritti : public ::testing::TestWithParam<CasoDiritti> {};

TEST_P(Diritti, VociDisabilitateDalProfilo) {
  const CasoDiritti& c = GetParam();
  Ambiente a;
  QSqlDatabase db;
  // Without a user row QUtente keeps its initial value, which is the state at the very first
  // start.
  if (c.ridotto) {
    // The user's row read from Firebird CHAR columns: the flags come back padded.
    const QString p = orv::test::creaDatabaseVuoto(a.dati.path());
    db = orv::test::apriDatabase(p, "diritti");
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE CASTRONE (NOME VARCHAR(30), RIDOTTO CHAR(1), VIEW_PROVV CHAR(1))"));
    ASSERT_TRUE(q.prepare("INSERT INTO CASTRONE VALUES ('mario', ?, ?)"));
    q.addBindValue(QString::fromLatin1(c.ridotto));
    q.addBindValue(QString::fromLatin1(c.viewProvv));
    ASSERT_TRUE(q.exec());
    ASSERT_TRUE(q.exec("SELECT * FROM CASTRONE"));
    ASSERT_TRUE(q.next());
    // The bar already exists when the record arrives, so the rights cannot be settled in its
    // constructor. The record is set before show, and the checks come after it.
    a.dm->QUtente = q.record();
  }
  a.bar->show();
  // Entries that a reduced profile loses. The captions are lookup keys for voce, so they must
  // match the menu letter by letter, double blanks included.
  const char* ridotte[] = {
      "Utilità", "Parametri azienda/Configurazioni posta/Archivi", "Conti correnti aziendali",
      "Banche d'appoggio clienti", "Aliquote I.V.A.", "Modalità di pagamento",
      "Modalità di consegna", "Modalità di resa", "Tipologie imballaggi",
      "Aspetto esteriore dei beni (in Ddt)", "Modalità di trasporto", "Tipi di documento",
      "Causali di trasporto",
      "Impostazione della politica prezzi (ricarichi su anagrafica articoli)",
      "Gestione della produzione", "Nuovo documento", "Creazione automatica di ordini a fornitore",
      "Clienti con commesse assegnate", "Documenti assegnati a commesse",
      "Elenco completo commesse/sottocommesse", "Calcolo della produzione"};
  for (const char* v : ridotte) {
    QAction* act = a.bar->voce(QString::fromUtf8(v));
    ASSERT_NE(act, nullptr) << v;
    if (!act->isVisible()) {  // a hidden action always reads as disabled
      // Only this entry may be hidden here; any other one found hidden fails the test instead of
      // being skipped unnoticed.
      EXPECT_STREQ(v, "Gestione della produzione");
      continue;
    }
    EXPECT_EQ(act->isEnabled(), !c.limitato) << v;
  }
  // Entries that stay enabled for each profile tested, to catch a restriction that reaches too
  // far.
  const char* sempre[] = {"Anagrafica articoli", "Anagrafiche clienti,  fornitori, agenti ...",
                          "Apri finestra di \"Gestione documenti\"",
                          "Gestione automatizzata degli ordini",
                          "Importazione preventivo XQ5 (.qvx)", "Rapportini di intervento"};
  for (const char* v : sempre) {
    QAction* act = a.bar->voce(QString::fromUtf8(v));
    ASSERT_NE(act, nullptr) << v;
    EXPECT_TRUE(act->isEnabled()) << v;
  }
  EXPECT_EQ(a.bar->elementoDock(6)->isEnabled(), !c.limitato);
  EXPECT_EQ(a.bar->elementoDock(7)->isEnabled(), !c.limitato);
  // Depends on the commission flag alone, not on the reduced profile flag.
  EXPECT_EQ(a.bar->elementoDock(5)->isEnabled(), c.provvigioni);
  // A disabled item opens nothing even when reached directly.
  a.bar->DockItemClick(7);
  // The unrestricted profiles leave exactly one record from this call, so the zero for the reduced
  // one is not just a call that never works.
  EXPECT_EQ(a.aperte.size(), c.limitato ? 0 : 1);
  // The handle is invalid when no user row was made. It is declared after the Ambiente and so
  // released before the destructor removes the connections.
  if (db.isValid()) db.close();
}

// The first start expects the same rights as the full profile: with no user row, nothing is
// restricted.
INSTANTIATE_TEST_SUITE_P(
    Utenti, Diritti,
    ::testing::Values(CasoDiritti{"ridotto_senza_provvigioni", "S", "N", true, false},
                      CasoDiritti{"completo", "N", "S", false, true},
                      CasoDiritti{"primo_avvio_senza_utente", nullptr, nullptr, false, true}));

struct CasoRapportini {
  const char* valore;
  bool visibile;
};
void PrintTo(const CasoRapportini& c, std::ostream* os) { *os << "'" << c.valore << "'"; }

class Rapportini : public ::testing::TestWithParam<CasoRapportini> {};

TEST_P(Rapportini, VoceVisibileSoloSeAbilitata) {
  Ambiente a;
  // The setting is changed after the bar is built but before it is shown, so the entry has to
  // follow the value at that later moment.
  a.dm->Voce_Menu_Rapportini = QString::fromLatin1(GetParam().valore);
  a.bar->show();
  EXPECT_EQ(a.bar->VoceRapportini->isVisible(), GetParam().visibile);
  // The separator goes with the entry; left behind, it would draw a line next to nothing.
  EXPECT_EQ(a.bar->SeparatoreRapportini->isVisible(), GetParam().visibile);
}

// The value N hides the entry, while an unexpected one such as X shows it just as S does.
INSTANTIATE_TEST_SUITE_P(Valori, Rapportini,
                         ::testing::Values(CasoRapportini{"N", false}, CasoRapportini{"S", true},
                                           CasoRapportini{"X", true}));

// Both entries depend on settings of the module, and their visibility is worked out again each
// time the menu is about to open.
TEST(TWPrincipale_RK, VociFacoltativeDelleTabelle) {
  Ambiente a;
  QAction* conv = a.bar->voce("Tabella di conversione articoli");
  QAction* sconti =
      a.bar->voce("Impostazione della politica sconti (fam. merc. clienti/fam. sconto articoli)");
  ASSERT_TRUE(conv && sconti);
  // Called by hand in place of opening the menu. With the settings still at their initial values
  // both entries must be hidden.
  a.bar->PM2Popup();
  EXPECT_FALSE(conv->isVisible());
  EXPECT_FALSE(sconti->isVisible());
  a.dm->Conversioni2 = "CONV.FDB";
  a.dm->ScontiCGM = "S";
  // Without this second call the entries would keep the state computed before the settings
  // changed.
  a.bar->PM2Popup();
  EXPECT_TRUE(conv->isVisible());
  EXPECT_TRUE(sconti->isVisible());
}

// ---- administrator functions ---------------------------------------------------------------

// Answers the administrator login with the given credentials; a refused login is then closed.
void rispondiLogin(const QString& utente, const QString& password) {
  // The login is modal, so the trigger that opens it does not return until it closes. The answer
  // must therefore be set up beforehand, and this timer looks for the dialog every 10 ms from
  // inside the dialog's own event loop.
  auto* t = new QTimer();
  t->setInterval(10);
  QObject::connect(t, &QTimer::timeout, [t, utente, password] {
    auto* d = qobject_cast<orv::TWPwd*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    // Stopped before anything is typed, so that no further tick answers the same dialog. The timer
    // frees itself with deleteLater because this code runs inside its own signal.
    t->stop();
    t->deleteLater();
    EXPECT_EQ(d->windowTitle(), "Accedi come amministratore");
    d->EdUser()->setText(utente);
    d->EdPwd()->setText(password);
    QTest::mouseClick(d->Bottone(), Qt::LeftButton);
    // A refused login leaves the dialog open. Without this the trigger would never return and the
    // test would hang.
    if (!d->logato()) d->reject();
  });
  t->start();
}

TEST(TWPrincipale_RK, SbloccoAmministratoreConLeSueCredenziali) {
  Ambiente a;
  // The administrator's credentials are kept in the configuration file, so a login service with an
  // empty database handle is enough to set them.
  const orv::ServizioLogin login(QSqlDatabase(), a.dm->FILE_CONFIGURAZIONE);
  ASSERT_TRUE(login.impostaAmministratore("capo", "Segreta!1"));
  // An empty file is enough: its presence alone is what ticks the matching entry below. The other
  // entry has no such file and stays unticked.
  QFile(QDir(a.programma.path()).filePath("DROP_MANUTENZIONI.txt")).open(QIODevice::WriteOnly);

  // The menu is refreshed by this call, not by the change of state, so it is needed before each
  // look at the texts and the visibility.
  a.bar->PM1Popup();
  EXPECT_FALSE(a.bar->MenuUtilita->menuAction()->isVisible());
  EXPECT_EQ(a.bar->VoceSblocca->text(), "Sblocca funzionalità amministratore");

  // The wrong password comes first, to show that a refusal leaves the functions locked and that
  // the entry can be tried again.
  rispondiLogin("capo", "sbagliata");
  a.bar->VoceSblocca->trigger();
  EXPECT_FALSE(a.dm->AmministrazioneSbloccata);

  rispondiLogin("capo", "Segreta!1");
  a.bar->VoceSblocca->trigger();
  EXPECT_TRUE(a.dm->AmministrazioneSbloccata);
  a.bar->PM1Popup();
  EXPECT_TRUE(a.bar->MenuUtilita->menuAction()->isVisible());
  EXPECT_EQ(a.bar->VoceSblocca->text(), "Nascondi funzionalità amministratore");
  EXPECT_TRUE(a.bar->VoceDropManutenzioni->isChecked());
  EXPECT_FALSE(a.bar->VoceForzaRicostruzione->isChecked());

  a.bar->VoceSblocca->trigger();  // locks at once, no dialog
  EXPECT_FALSE(a.dm->AmministrazioneSbloccata);
}

// ---- commands --------------------------------------------------------------------------------

struct CasoVoce {
  // The caption is the lookup key; the code and the parameters are what the gate must record.
  const char* caption;
  int quale;
  QVariant parametri;
};
void PrintTo(const CasoVoce& c, std::ostream* os) { *os << c.caption; }

class Voci : public ::testing::TestWithParam<CasoVoce> {};

TEST_P(Voci, AproLaFinestraDelCodice) {
  const CasoVoce& c = GetParam();
  Ambiente a;
  QAction* v = a.bar->voce(QString::fromUtf8(c.caption));
  ASSERT_NE(v, nullptr);
  // Triggered without showing the bar, since the action does not need a visible menu.
  v->trigger();
  // Exactly one request is expected. The assert also guards the access to the first element below.
  ASSERT_EQ(a.aperte.size(), 1);
  EXPECT_EQ(a.aperte[0].quale, c.quale);
  EXPECT_EQ(a.aperte[0].parametri, c.parametri);
}

// An invalid QVariant, for the places in a parameter list that carry no value.
const QVariant e;
// Parameters are compared by position, so the empty places count too: for the documents assigned
// to jobs, the "S" in seventh place would be a different request if it moved to the sixth.
INSTANTIATE_TEST_SUITE_P(
    Menu, Voci,
    ::testing::Values(
        CasoVoce{"Parametri azienda/Configurazioni posta/Archivi", 11, 1},
        CasoVoce{"Modalità di pagamento", 7, 1}, CasoVoce{"Causali di trasporto", 9, 1},
        CasoVoce{"Tabella di conversione articoli", 190, QVariantList{0}},
        CasoVoce{"Impostazione della politica prezzi (ricarichi su anagrafica articoli)", 41, 1},
        CasoVoce{"Nuovo documento", 60, 1},
        CasoVoce{"Apri finestra di \"Gestione documenti\"", 50,
                 QVariantList{"0", e, e, "S", "S", e, e, e, e}},
        CasoVoce{"Gestione automatizzata degli ordini", 43,
                 QVariantList{"0", "0", 0, e, "Procedura semiautomatica di evasione ordini"}},
        CasoVoce{"Documenti assegnati a commesse", 51,
                 QVariantList{"0", e, e, "S", "S", e, "S", e, e}},
        CasoVoce{"Elenco completo commesse/sottocommesse", 111,
                 QVariantList{"0", "0", "-1", e, e, e, e}},
        CasoVoce{"Rapportini di intervento", 130,
                 QVariantList{"0", e, "BUO", "N", "S", e, "S", e, e}},
        CasoVoce{"Scadenzario visite (ordinaria/straordinaria)", 180, 1},
        CasoVoce{"Gestione impianti/apparecchiature/servizi presso clienti", 141, 1}));

struct CasoDock {
  int indice;
  int quale;
};
void PrintTo(const CasoDock& c, std::ostream* os) { *os << "elemento " << c.indice; }

class Dock : public ::testing::TestWithParam<CasoDock> {};

TEST_P(Dock, ElementoApreDirettamente) {
  Ambiente a;
  a.bar->show();
  // A real click on the item, so the path from the mouse to the opener is covered as well as the
  // code.
  QTest::mouseClick(a.bar->elementoDock(GetParam().indice), Qt::LeftButton);
  ASSERT_EQ(a.aperte.size(), 1);
  EXPECT_EQ(a.aperte[0].quale, GetParam().quale);
  EXPECT_EQ(a.aperte[0].parametri, QVariant(1));
}

INSTANTIATE_TEST_SUITE_P(Elementi, Dock,
                         ::testing::Values(CasoDock{3, 42}, CasoDock{5, 90}, CasoDock{7, 80}));

// Fixes the order of the items, which matters because the bar and the other tests address them by
// index.
TEST(TWPrincipale_RK, ElementiDelDockConLeLoroCaption) {
  Ambiente a;
  const char* attese[] = {"HOME", "TABELLE", "DOCUMENTI", "SCADENZE", "COMMESSE",
                          "PROVVIGIONI AGENTI", "MANUTENZIONI", "BROGLIACCIO PRIMA NOTA",
                          "CONTABILITA'", "RICHIEDI ASSISTENZA"};
  for (int i = 0; i < TWPrincipale_RK::NumeroElementiDock; ++i)
    EXPECT_EQ(a.bar->elementoDock(i)->text(), QString::fromUtf8(attese[i]));
  // The valid indexes run from 0 to 9, and one past the end gives a null pointer.
  EXPECT_EQ(a.bar->elementoDock(10), nullptr);
}

// The number of running processes is the input; avviato tells whether a start is expected.
struct CasoContabilita {
  const char* nome;
  int processiAttivi;
  bool avviato;
};
void PrintTo(const CasoContabilita& c, std::ostream* os) { *os << c.nome; }

class Contabilita : public ::testing::TestWithParam<CasoContabilita> {};

TEST_P(Contabilita, AvvioSoloSeNonGiaInEsecuzione) {
  Ambiente a;
  QString chiesto, programma, cartella;
  QStringList argomenti;
  int aliquote = 0;
  // The three hooks take the place of the system calls, so no process is listed or launched. They
  // capture locals by reference and are used only while this test runs.
  a.bar->contaProcessi = [&](const QString& eseguibile) {
    chiesto = eseguibile;
    return GetParam().processiAttivi;
  };
  a.bar->inviaAliquoteContabilita = [&] { ++aliquote; };
  a.bar->avviaProgramma = [&](const QString& p, const QStringList& arg, const QString& c) {
    programma = p;
    argomenti = arg;
    cartella = c;
    return false;  // a failed start reports nothing
  };
  a.bar->DockItemClick(8);
  // The running check uses the file name with its extension, while the start further down uses the
  // path without it.
  EXPECT_EQ(chiesto, "LudrafinRK.exe");
  // The rates are sent only when the program is about to start; if it is already running, this
  // step is skipped too.
  EXPECT_EQ(aliquote, GetParam().avviato ? 1 : 0);
  if (GetParam().avviato) {
    EXPECT_EQ(programma, QDir(a.programma.path()).filePath("LudrafinRK"));
    EXPECT_EQ(argomenti, QStringList{"ORVILRK"});
    EXPECT_EQ(argomenti[0].size(), 7);
    EXPECT_EQ(cartella, a.programma.path());
  } else {
    EXPECT_TRUE(programma.isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Processi, Contabilita,
                         ::testing::Values(CasoContabilita{"non_in_esecuzione", 0, true},
                                           CasoContabilita{"gia_in_esecuzione", 1, false}));

TEST(TWPrincipale_RK, ComandiDelleProcedureLegatiPerCaption) {
  Ambiente a;
  QVariant tag;
  int chiamate = 0;
  // A handler is bound by caption and receives the action itself, from which it can read the
  // stored data.
  a.bar->ImpostaComando("MEF", [&](QAction* v) {
    ++chiamate;
    tag = v->data();
  });
  QStringList richiesti;
  // The signal is sent for bound and unbound entries alike, so both captions are collected, in the
  // order they were triggered.
  QObject::connect(a.bar.get(), &TWPrincipale_RK::comandoRichiesto,
                   [&](const QString& c) { richiesti << c; });
  a.bar->voce("MEF")->trigger();
  a.bar->voce("Ricalcolo DOCDESTINAZIONE")->trigger();  // nobody bound: only the signal
  EXPECT_EQ(chiamate, 1);
  EXPECT_EQ(tag, QVariant(8));
  EXPECT_EQ(richiesti, (QStringList{"MEF", "Ricalcolo DOCDESTINAZIONE"}));
  QString ticket;
  a.bar->apriScadManut = [&](const QString& k) { ticket = k; };
  // The hook gets a fixed word and not the caption of the entry.
  a.bar->voce("Inserimento richieste di intervento (extra contratto/straordinaria/guasti)")->trigger();
  EXPECT_EQ(ticket, "NUOVOTICKET");
  EXPECT_FALSE(a.bar->voce("Assistenza TeamViewer")->isVisible());
  EXPECT_TRUE(a.bar->voce("Assistenza Supremo")->isVisible());
  EXPECT_EQ(a.bar->voce("Assistenza Supremo")->data(), QVariant(2));
}

// The submenu is filled from the table with one entry per sector, however many objects a sector
// has.
TEST(TWPrincipale_RK, SettoriDelConfiguratoreTipiciUnaVoltaSola) {
  Ambiente a;
  const QString p = orv::test::creaDatabaseVuoto(a.dati.path(), "OVRK.FDB");
  a.dm->Connessione = orv::test::apriDatabase(p, "settori");
  QSqlQuery q(a.dm->Connessione);
  ASSERT_TRUE(q.exec("CREATE TABLE SETTORI_OGGETTI (SETTORE VARCHAR(50), OGGETTO VARCHAR(50), "
                     "ICONA INTEGER, ORDINE INTEGER, ICONA2 INTEGER, TAGMENU INTEGER)"));
  // Three rows but two sectors. The first row is not the first in alphabetical order, so the
  // sorted result below cannot come from the insertion order.
  for (const char* r : {"'IDRAULICA', 'CALDAIA', 3, 1, 0, 140", "'ELETTRICO', 'QUADRO', 4, 1, 0, 140",
                        "'IDRAULICA', 'POMPA', 3, 2, 0, 140"})
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO SETTORI_OGGETTI VALUES (%1)").arg(r)));
  a.bar->PMManutPopup();
  a.bar->PMManutPopup();  // popping up again adds nothing
  QStringList voci;
  for (QAction* v : a.bar->MenuConfiguratoreTipici->actions()) voci << v->text();
  EXPECT_EQ(voci, (QStringList{"Settore: ELETTRICO", "Settore: IDRAULICA"}));
  a.bar->voce("Settore: IDRAULICA")->trigger();
  ASSERT_EQ(a.aperte.size(), 1);
  EXPECT_EQ(a.aperte[0].quale, 140);
  // The prefix shown in the caption is not part of the parameter: "Settore: IDRAULICA" passes just
  // IDRAULICA.
  EXPECT_EQ(a.aperte[0].parametri, QVariant(QVariantList{"TIPICI", "IDRAULICA"}));
  // Closed here, before the Ambiente drops the module and then removes the connection by name.
  a.dm->Connessione.close();
}

TEST(TWPrincipale_RK, PrimaAttivazioneApreGliAltriDatabaseUnaVolta) {
  Ambiente a;
  a.bar->show();
  // Activation is sent as an event, because a real one depends on the window system running the
  // tests.
  QEvent attiva(QEvent::WindowActivate);
  QApplication::sendEvent(a.bar.get(), &attiva);
  QApplication::sendEvent(a.bar.get(), &attiva);
  EXPECT_TRUE(a.bar->primaAttivazioneFatta());
  // The flag is set at once, but the databases are opened later from the event loop, hence the
  // wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return a.sezioni.size() >= 2; }, 2000));
  // Leaves time for a second round to show up. Without it, a repeated opening caused by the second
  // event could be missed.
  QTest::qWait(20);
  EXPECT_EQ(a.sezioni, (QStringList{"LUDRAFIN", "DOCUMENTI_IMPORTATI"}));
}

TEST(TWPrincipale_RK, EsciChiudeLaBarra) {
  Ambiente a;
  a.bar->show();
  a.bar->voce("Esci da Orvilant")->trigger();
  EXPECT_FALSE(a.bar->isVisible());
  // The dock must disappear together with the bar.
  EXPECT_FALSE(a.bar->AdvSmoothDock1->isVisible());
}

}  // namespace
