// The list panels and the discount-sheet windows driven offscreen as a user drives them: typing
// in the search box, ticks and the grid's menu, a file dropped to start the real importer, the
// command menu's deletions answered No, new sheets, "Calcola", articles dropped on a sheet, the
// sheet made on the fly ended with "No", the Metel brands ticked and activated; the exports, the
// publication, the sheet workbook, renaming and emptying a sheet from their menus and buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <signal.h>

#include "core/util/FileCsvExcel.h"
#include "importer/ImportaElettroVeneta.h"
#include "platform/CanaleProgramma.h"
#include "platform/Excel.h"
#include "platform/Interazione.h"
#include "pricelist/data/ElencoListini.h"
#include "pricelist/data/RegoleSchedaSconto.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/ui/TFrameElencoListini.h"
#include "pricelist/ui/TFramePersonalizzaSconti.h"
#include "pricelist/ui/TWAttivaSelettivo.h"
#include "pricelist/ui/TWMainListini.h"
#include "pricelist/ui/TWSchedeSconto.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::PrimoPulsante;
using orv::TFrameElencoListini;
using orv::test::CartellaListini;
using orv::test::EseguiSql;
using orv::test::ValoreSql;

// Runs `azione` once on the first modal window that appears (polled, so its exec() has begun).
void SuModale(QObject* padre, std::function<void(QWidget*)> azione) {
  // Owned by padre, so a timer whose modal window never appears is destroyed with it instead of
  // firing into a later test.
  auto* t = new QTimer(padre);
  QObject::connect(t, &QTimer::timeout, [t, azione] {
    if (QWidget* m = QApplication::activeModalWidget()) {
      // Stopped before the action runs, because the action may open another modal question whose
      // event loop would let the timer fire again. The timer is deleted later since this code is
      // running inside its own signal.
      t->stop();
      t->deleteLater();
      azione(m);
    }
  });
  t->start(50);
}

// Gives each test a fresh data module over a temporary folder, with questions answered from a
// script instead of by dialogs. A test queues its answers in the recorded interaction, acts on the
// real widgets, then checks both the messages and the rows left in the database.
class Finestre : public ::testing::Test {
 protected:
  // Seeds the rows that the tests count: EDIL has the SIGLE ABB and BTI, ALTRO has ZZZ and COMET
  // has C01. Only ABB of EDIL has articles, two of them. A new row here changes the row counts and
  // positions expected below.
  void SetUp() override {
    ASSERT_TRUE(dm);
    dm->setInterazione(&interazione);
    db = dm->Connessione();
    // The group's tables must exist before articles are inserted into them.
    ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
    orv::test::InserisciArticoli(db, "EDIL", {{"ABB", "1", "PRESA", "", "", "", 10}, {"ABB", "2", "SPINA", "", "", "", 4}});
    for (const auto& [g, s, d] : {std::tuple{"EDIL", "ABB", "ABB ITALIA"}, std::tuple{"EDIL", "BTI", "BTICINO"},
                                  std::tuple{"ALTRO", "ZZZ", "ZETA"}, std::tuple{"COMET", "C01", "COMET UNO"}})
      EseguiSql(db, "insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE, TIPO, ULTIMOAGGIORNAMENTO) values (?, ?, ?, 'FILE', '2024-01-02')",
                {QString::fromLatin1(g), QString::fromLatin1(s), QString::fromLatin1(d)});
  }
  int conta(const QString& sql) { return ValoreSql(db, sql).toInt(); }
  // Walks the two-level model, groups at the top and their SIGLE beneath. The group is matched on
  // its stored key, since the text shown may be a caption, and the SIGLA on column 1. What comes
  // back is the column 0 index, the one that carries the tick, or an invalid index when nothing
  // matches. Tests look rows up again after each change because a model index does not survive a
  // rebuild.
  QModelIndex riga(TFrameElencoListini& f, const QString& gruppo, const QString& sigla) {
    auto* m = static_cast<QStandardItemModel*>(f.Griglia()->model());
    for (int g = 0; g < m->rowCount(); ++g) {
      const QModelIndex ig = m->index(g, 0);
      for (int r = 0; r < m->rowCount(ig); ++r)
        if (m->index(r, 1, ig).data().toString() == sigla && ig.data(Qt::UserRole + 1).toString() == gruppo)
          return m->index(r, 0, ig);
    }
    return {};
  }
  void spunta(TFrameElencoListini& f, const QString& gruppo, const QString& sigla) {
    const QModelIndex i = riga(f, gruppo, sigla);
    ASSERT_TRUE(i.isValid());
    // Brings the row into view and opens its collapsed group, since the click below needs a real
    // on-screen rectangle.
    f.Griglia()->scrollTo(i);
    // Where the style draws the cell's check box.
    QStyleOptionViewItem opzioni;
    opzioni.initFrom(f.Griglia());
    opzioni.rect = f.Griglia()->visualRect(i);
    // Without this flag the style reserves no room for a check box and the rectangle asked for
    // next would not mark one.
    opzioni.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect casella =
        f.Griglia()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opzioni, f.Griglia());
    QTest::mouseClick(f.Griglia()->viewport(), Qt::LeftButton, {}, casella.center());
  }
  // Searches recursively, so an entry inside a submenu is found from the root menu. It matches
  // object names because some texts change with the selected row, as "Cancella5" does with the
  // group. Gives null when no entry has the name.
  QAction* voce(QMenu* m, const QString& nome) {
    for (QAction* a : m->findChildren<QAction*>())
      if (a->objectName() == nome) return a;
    for (QMenu* s : m->findChildren<QMenu*>())
      if (s->menuAction()->objectName() == nome) return s->menuAction();
    return nullptr;
  }
  // Declared before the data module, which keeps a pointer to it: members are destroyed in reverse
  // order, so the module goes first.
  orv::InterazioneRegistrata interazione;
  CartellaListini cartella;
  // Started from the folder object above, so it must follow it here and be destroyed before it.
  std::unique_ptr<orv::TDMPexoral> dm = cartella.avvia();
  QSqlDatabase db;
};

TEST_F(Finestre, IlTipoUnoPartePiegatoGliAltriApertiELaRicercaScriveMaiuscolo) {
  TFrameElencoListini grossisti(*dm);
  grossisti.InitListini(1, {}, {});
  auto* m = grossisti.Griglia()->model();
  ASSERT_EQ(m->rowCount(), 1);
  // The type 1 panel has a single group and leaves it closed, while the type 0 panel below opens
  // its groups.
  EXPECT_FALSE(grossisti.Griglia()->isExpanded(m->index(0, 0)));
  TFrameElencoListini utente(*dm);
  utente.resize(400, 300);
  utente.show();
  utente.InitListini(0, {}, {});
  m = utente.Griglia()->model();
  ASSERT_EQ(m->rowCount(), 2);  // ALTRO and EDIL
  EXPECT_TRUE(utente.Griglia()->isExpanded(m->index(1, 0)));
  EXPECT_EQ(m->index(0, 0).data().toString(), "ALTRO");  // an unknown group's own name beside its logo
  // Typed key by key, because the change to capitals belongs to the typing. Only BTI of EDIL
  // matches, so ALTRO, left with no rows, disappears as a group too.
  QTest::keyClicks(utente.EdCercaLis(), "bti");
  EXPECT_EQ(utente.EdCercaLis()->text(), "BTI");
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->rowCount(m->index(0, 0)), 1);
  // Escape empties the search box and brings both groups back. The model pointer taken before
  // typing is used throughout, so the filter has to refill that model and not replace it.
  QTest::keyClick(utente.EdCercaLis(), Qt::Key_Escape);
  EXPECT_EQ(utente.EdCercaLis()->text(), "");
  EXPECT_EQ(m->rowCount(), 2);
  EXPECT_EQ(orv::LogoDelGruppo("LISTINO_XQ5").didascalia, "LISTINI SPECIALI XQ5");
  EXPECT_EQ(orv::LogoDelGruppo("LISTINI_METEL").logo, 0);
}

TEST_F(Finestre, InvertiSelezioneDalMenuDellaGrigliaRestaNelGruppo) {
  TFrameElencoListini f(*dm);
  f.resize(400, 300);
  f.show();
  f.InitListini(0, {}, {});
  // One tick in each of two groups, so that an inversion spilling over into the other group would
  // show.
  spunta(f, "EDIL", "ABB");
  spunta(f, "ALTRO", "ZZZ");
  EXPECT_EQ(f.Elenco().SigleSelezionate(), 2);
  // The current row tells the menu command which group to invert. BTI is itself unticked, so being
  // current is enough.
  f.Griglia()->setCurrentIndex(riga(f, "EDIL", "BTI"));
  for (QAction* a : f.AdvPopupMenu1()->actions())
    if (a->text() == "Inverti selezione") a->trigger();
  // EDIL swaps its ticks, ABB off and BTI on, while ZZZ in ALTRO keeps its own.
  EXPECT_EQ(riga(f, "EDIL", "ABB").data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  EXPECT_EQ(riga(f, "EDIL", "BTI").data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(riga(f, "ALTRO", "ZZZ").data(Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(Finestre, IlMenuSecondoIlTipoEEliminaListinoConNo) {
  TFrameElencoListini f(*dm);
  f.InitListini(0, {}, {});
  f.SelezionaRiga("EDIL", "ABB");
  // Stands in for opening the menu: it sets the texts and visibility of the entries from the
  // panel's type and the selected row, so it must follow the selection.
  f.PopElencoListiniPopup();
  QMenu* m = f.PopElencoListini();
  // For an action this reads its own visible flag, so the menu never has to be on screen.
  EXPECT_FALSE(voce(m, "AttivazioneMetel")->isVisible());
  EXPECT_TRUE(voce(m, "AggioListiniExt2")->isVisible());
  EXPECT_EQ(voce(m, "AggioListinoExt")->text(), "Aggiorna EDIL da file...");
  EXPECT_FALSE(voce(m, "Pubblica")->isVisible());
  EXPECT_EQ(voce(m, "Cancella5")->text(), "Eliminazione definitiva del listino: \"EDIL\"");
  EXPECT_TRUE(voce(m, "ImpostaSchedaSconti")->menu()->actions().size() >= 1);
  // Queues the second button, "No", for the confirmation. Both the list entries and the article
  // table must then keep their two rows.
  interazione.risposte = {PrimoPulsante + 1};
  voce(m, "Cancella5")->trigger();
  EXPECT_EQ(conta("select count(*) from ELENCOLIS where GRUPPO='EDIL'"), 2);
  EXPECT_EQ(conta("select count(*) from EDIL_A"), 2);
  // Set before the Metel panel is built and its menu prepared, because the publishing entries
  // checked below are expected with this value in place.
  dm->Amministrazione = "HG8VVF";
  TFrameElencoListini metel(*dm);
  metel.InitListini(4, {}, {});
  metel.PopElencoListiniPopup();
  EXPECT_TRUE(voce(metel.PopElencoListini(), "AttivazioneMetel")->isVisible());
  EXPECT_TRUE(voce(metel.PopElencoListini(), "Pubblica")->isVisible());
  EXPECT_TRUE(voce(metel.PopElencoListini(), "Pubblica1")->isEnabled());
  EXPECT_FALSE(voce(metel.PopElencoListini(), "Pubblica4")->isEnabled());
  // The downloads belong to the updates: until they register, the command says so.
  voce(metel.PopElencoListini(), "AggioMetel")->trigger();
  EXPECT_EQ(interazione.testi().last(), "Funzione non disponibile in questa installazione.");
  // Starts from a value that no command sends, so the final check proves that the callback ran.
  int chiesto = -1;
  // With no handler set the command only shows a message. Once set, the handler receives the
  // entry's number, 20 for "AggioXQ5_20".
  metel.AggiornaListini = [&chiesto](TFrameElencoListini&, int tag) { chiesto = tag; };
  voce(metel.PopElencoListini(), "AggioXQ5_20")->trigger();
  EXPECT_EQ(chiesto, 20);
}

// The outside window's listener on a thread of its own: the sender waits for its answer.
class AscoltatorePrX : public QThread {
 public:
  // The channel is created here and not in the constructor so that it belongs to this thread,
  // whose event loop, started by exec(), delivers its messages.
  void run() override {
    orv::CanaleProgramma canale;
    QObject::connect(&canale, &orv::CanaleProgramma::messaggioRicevuto, [this](quint32 tipo, const QByteArray& d) {
      tipoRicevuto = int(tipo);
      datiRicevuti = d;
    });
    // Published only after listening has been attempted, and false if that failed, so the test
    // cannot send before anyone can answer.
    pronto = canale.ascolta("TFMainPrX");
    exec();
  }
  std::atomic<bool> pronto{false};
  // Zero stands for nothing received yet, which the test relies on after the drops that must not
  // start an import.
  std::atomic<int> tipoRicevuto{0};
  QByteArray datiRicevuti;
};

TEST_F(Finestre, UnFileTrascinatoAvviaIlVeroImportatoreEAvvisaLaFinestraEsterna) {
  QTemporaryDir runtime, dati;
  // The environment is shared by the whole process, so the old value is kept and put back at the
  // end. The change comes before any channel opens, so that listener, catalogue window and
  // importer all meet in this private folder.
  const QByteArray vecchio = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  AscoltatorePrX prx;
  prx.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prx.pronto.load(); }, 5000));
  // The catalogue window must exist before the importer starts, because it is asked further down
  // whether one is running.
  auto finestra = std::make_unique<orv::TWMainListini>(*dm, true);
  TFrameElencoListini f(*dm);
  f.resize(400, 300);
  f.show();
  f.InitListini(0, {}, {});
  const QString listino = QDir(dati.path()).filePath("LISTINO ABB.TXT");
  QFile file(listino);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Builds one record with the importer's own field layout, so the file keeps matching if that
  // layout changes. The price is written with a decimal comma, "10,000" for ten.
  file.write(orv::ImportaElettroVeneta::Tracciato()
                 .scrivi({{"DESCRIZIONE", "ARTICOLO"}, {"CODICE", "1"}, {"SIGLA", "ABB"}, {"PRZPUBBLICO", "10,000"},
                          {"PRODUTTORE", "PROD"}, {"NPEZZI", "1"}})
                 .value_or(QByteArray()) +
             "\r\n");
  file.close();
  // Sends enter and then drop, the order in which a real drag arrives. Both go to the viewport,
  // since that is the widget of a scrolling view that receives them. The events are handled
  // synchronously, so the local mime data outlives them.
  auto lascia = [&](const QList<QUrl>& urls) {
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent entra(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(f.Griglia()->viewport(), &entra);
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(f.Griglia()->viewport(), &drop);
  };
  // No importer in the program folder: said.
  lascia({QUrl::fromLocalFile(listino)});
  EXPECT_TRUE(interazione.testi().contains("Impossibile procedere.\rModulo di importazione non trovato"));
  // The importer is looked for in the program folder, here the temporary one. Copying the built
  // executable there, permissions included, is what turns the refusal above into a real start.
  const QString exe = QDir(cartella.cartella()).filePath("Molvrade");
  ASSERT_TRUE(QFile::copy(ORV_BIN_DIR "/Molvrade", exe));
  // Two items: nothing.
  interazione.messaggi.clear();
  lascia({QUrl::fromLocalFile(listino), QUrl::fromLocalFile(dati.path())});
  // Still zero after two drops: neither the missing importer nor the pair of items sent a notice.
  EXPECT_EQ(prx.tipoRicevuto.load(), 0);
  lascia({QUrl::fromLocalFile(listino)});
  // Can be read straight after the drop, with no wait, because the sender does not go on until the
  // listener has answered.
  EXPECT_EQ(prx.tipoRicevuto.load(), 5266);
  EXPECT_EQ(prx.datiRicevuti, "1");
  const qint64 pid = f.Elenco().UltimoProcesso();
  // Checked before the kill below, since a zero or negative number would make kill() signal a
  // whole group of processes.
  ASSERT_GT(pid, 0);
  // While the importer runs the catalogue knows it (and refuses to close meanwhile).
  ASSERT_TRUE(QTest::qWaitFor([&] { return finestra->ImportatoreInEsecuzione(); }, 20000));
  ::kill(pid_t(pid), SIGKILL);
  // The thread's loop must be ended and the thread joined before the object goes out of scope,
  // because destroying a running QThread aborts the program.
  prx.quit();
  prx.wait();
  qputenv("XDG_RUNTIME_DIR", vecchio);
}

TEST_F(Finestre, NuoveSchedeSpuntaECalcola) {
  // Starts from an empty table so that the tab count below depends only on the two sheets inserted
  // next.
  EseguiSql(db, "delete from SCHEDESCONTO");
  ASSERT_EQ(dm->InserisciSchedaSconti("DEFAULT;EDIL;ABB;;;;1000;0;0;0;0;1000;N;0;0;0;0;0;0;N;0;0;0;0;0;0;|"
                                      "__TMP;EDIL;ABB;;;;1000;0;0;0;0;1000;N;0;0;0;0;0;0;N;0;0;0;0;0;0;|"),
            "OK");
  orv::TWSchedeSconto w(*dm);
  // One answer for each click on the new-sheet tab: "1ABC" is refused for its form, the first
  // "nuova_1" is accepted, the second is refused as a duplicate. Once the list is used up the
  // answer is an empty string.
  QStringList risposte{"1ABC", "nuova_1", "nuova_1"};
  w.Chiedi = [&risposte] { return risposte.isEmpty() ? QString() : risposte.takeFirst(); };
  w.show();
  ASSERT_EQ(w.PaginaPrinc()->count(), 2);  // DEFAULT and the new-sheet tab; "__" gets none
  EXPECT_EQ(w.PaginaPrinc()->tabText(0), "DEFAULT");
  ASSERT_TRUE(w.FFF());
  // Asks whether the group would show if its frame did, so the check concerns the group's own
  // hidden state and not the window's.
  EXPECT_FALSE(w.FFF()->findChild<QWidget*>("GruppoSalva")->isVisibleTo(w.FFF()));
  EXPECT_FALSE(w.FFF()->findChild<QWidget*>("GruppoModifica")->isVisibleTo(w.FFF()));
  EXPECT_FALSE(w.FFF()->findChild<QWidget*>("GruppoRefrescia")->isVisibleTo(w.FFF()));
  // The new-sheet tab is the last one, so its position is worked out again at each click. The
  // short wait lets work queued by the click finish before the tabs are checked.
  auto clicNuova = [&] {
    QTabBar* t = w.PaginaPrinc();
    QTest::mouseClick(t, Qt::LeftButton, {}, t->tabRect(t->count() - 1).center());
    QTest::qWait(20);
  };
  clicNuova();
  EXPECT_EQ(interazione.testi().last(), "Codice contenente caratteri non validi.");
  clicNuova();
  // The new sheet is inserted at index 1, ahead of the new-sheet tab, its code is put in capitals,
  // and it becomes the current page.
  ASSERT_EQ(w.PaginaPrinc()->count(), 3);
  EXPECT_EQ(w.PaginaPrinc()->tabText(1), "NUOVA_1");
  EXPECT_EQ(w.PaginaPrinc()->currentIndex(), 1);
  ASSERT_TRUE(w.FFF());
  EXPECT_EQ(w.FFF()->IDSCHEDA(), "NUOVA_1");
  // Ticking twice keeps one active row; unticking removes it.
  auto* box = w.PaginaPrinc()->findChild<QCheckBox*>("CK_NUOVA_1");
  ASSERT_TRUE(box);
  box->setChecked(true);
  // The tick above has already activated the sheet. Calling the handler again with the same state
  // must find the row and not add a second one.
  w.PaginaPrincTabCheckBoxClick(1, true);
  EXPECT_EQ(dm->TMemSchedeAttive.RecordCount(), 1);
  box->setChecked(false);
  EXPECT_EQ(dm->TMemSchedeAttive.RecordCount(), 0);
  // A rule typed on the detail page, "Calcola" of the base group, saved.
  orv::TFramePersonalizzaSconti* f = w.FFF();
  QTest::mouseClick(f->findChild<QPushButton*>("BNuova2"), Qt::LeftButton);
  f->findChild<QComboBox*>("CBlistino")->setCurrentText("EDIL");
  auto* sc1 = f->findChild<QLineEdit*>("EdSc1");
  auto* sc2 = f->findChild<QLineEdit*>("EdSc2");
  // Emptied first, because typed keys are added to whatever the field already holds.
  sc1->clear();
  QTest::keyClicks(sc1, "50");
  sc2->clear();
  QTest::keyClicks(sc2, "10");
  QTest::mouseClick(f->findChild<QPushButton*>("Calcola0"), Qt::LeftButton);
  // The discounts apply in turn and do not add up: 100 less 50% is 50, less 10% is 45, so the
  // total discount is 55 and not 60.
  EXPECT_EQ(f->findChild<QLineEdit*>("EdScAcc")->text(), "55,00");
  QTest::mouseClick(f->findChild<QPushButton*>("Bsalva2"), Qt::LeftButton);
  EXPECT_DOUBLE_EQ(ValoreSql(db, "select SCACC from SCHEDESCONTO where IDSCHEDA='NUOVA_1'").toDouble(), 55.0);
  // The same keys again: the database's refusal is shown and the rule stays in editing.
  QTest::mouseClick(f->findChild<QPushButton*>("BNuova2"), Qt::LeftButton);
  f->findChild<QComboBox*>("CBlistino")->setCurrentText("EDIL");
  QTest::mouseClick(f->findChild<QPushButton*>("Bsalva2"), Qt::LeftButton);
  EXPECT_TRUE(interazione.messaggi.last().tipo == orv::TMErrore);
  // This group was hidden when the window opened. Seeing it now means the refused rule is still
  // open for editing and can be corrected or cancelled.
  EXPECT_TRUE(f->findChild<QWidget*>("GruppoSalva")->isVisibleTo(f));
  QTest::mouseClick(f->findChild<QPushButton*>("BAnnulla2"), Qt::LeftButton);
  // Cancelling leaves just the first rule, so nothing of the refused one reached the table.
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where IDSCHEDA='NUOVA_1'"), 1);
  // An existing code is refused.
  clicNuova();
  EXPECT_EQ(interazione.testi().last(), "Scheda sconto già inserita. Codice non valido.");
}

// Dropped articles arrive as XML text, one RIGA each. SIGLACODICE becomes the rule's ARTICOLO and
// NPEZZI its NPZBLOCCATO, so ABB1 is saved with 10. No "Salva" is pressed: the drop itself writes
// the rules.
TEST_F(Finestre, TreArticoliTrascinatiSullaSchedaSonoTreRegole) {
  orv::TFramePersonalizzaSconti f(*dm, "TRE");
  f.InitFrame();
  f.BRefrescia2Click();
  const QString xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ARTICOLI><RIGHE>"
      "<RIGA><SIGLACODICE>ABB1</SIGLACODICE><LISTINO_PROVENIENZA>EDIL</LISTINO_PROVENIENZA><NPEZZI>10</NPEZZI></RIGA>"
      "<RIGA><SIGLACODICE>ABB2</SIGLACODICE><LISTINO_PROVENIENZA>EDIL</LISTINO_PROVENIENZA><NPEZZI>1</NPEZZI></RIGA>"
      "<RIGA><SIGLACODICE>BTI9</SIGLACODICE><LISTINO_PROVENIENZA>EDIL</LISTINO_PROVENIENZA><NPEZZI>5</NPEZZI></RIGA>"
      "</RIGHE></ARTICOLI>";
  QMimeData mime;
  mime.setText(xml);
  f.resize(600, 300);
  // Shown and sized so that the drop point lies inside the grid.
  f.show();
  QDragEnterEvent entra(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(f.GrigliaSco()->viewport(), &entra);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(f.GrigliaSco()->viewport(), &drop);
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where IDSCHEDA='TRE'"), 3);
  EXPECT_EQ(conta("select NPZBLOCCATO from SCHEDESCONTO where IDSCHEDA='TRE' and ARTICOLO='ABB1'"), 10);
  // No refresh is called after the drop, so the grid must have reloaded by itself.
  EXPECT_EQ(f.GrigliaSco()->model()->rowCount(), 3);
}

TEST_F(Finestre, LaSchedaAlVoloChiusaConNoPerdeLeRegole) {
  // The data module opens the sheet window through this hook, so the test connects it to the real
  // window. What the hook returns decides the outcome checked below, 0 when the sheet is dropped
  // and 1 when it is kept.
  dm->Finestra.SchedeSconto = [this](const QString& s, orv::MemTable&, const QHash<QString, QString>& sconti) {
    return orv::TWSchedeSconto::SchedaAlVolo(*dm, s, sconti, nullptr);
  };
  bool vista = false;
  // Owns the polling timers. Declared after the flag that the action writes, so it is destroyed
  // first and no timer can outlive that flag.
  QObject guardia;
  // Armed before the call that opens the window, since that call blocks until the window closes.
  SuModale(&guardia, [&](QWidget* m) {
    auto* w = qobject_cast<orv::TWSchedeSconto*>(m);
    if (!w) return;
    // On the fly the window is reduced to one sheet: the new-sheet tab exists but is hidden, the
    // menu bar is not shown, and the grid already holds the rule for the article passed in.
    vista = w->PaginaPrinc()->count() == 2 && !w->PaginaPrinc()->isTabVisible(1) && !w->BarraMenu()->isVisible() &&
            w->FFF() && w->FFF()->GrigliaSco()->model()->rowCount() == 1;
    // Queued before closing, because it is the closing that asks whether to save.
    interazione.risposte = {PrimoPulsante + 1};  // "No" to saving
    w->close();
  });
  EXPECT_EQ(dm->CreaSchedaScontiAlVolo("__VOLO;EDIL;ABB1;"), 0);
  // Checked apart from the result, because the flag also stays false if another modal window came
  // first.
  EXPECT_TRUE(vista);
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where IDSCHEDA='__VOLO'"), 0);
  // The first timer stopped after one window, so the second run needs its own. This time the
  // answer is the first button, and the sheet's rule must remain.
  SuModale(&guardia, [&](QWidget* w) {
    interazione.risposte = {PrimoPulsante};
    w->close();
  });
  EXPECT_EQ(dm->CreaSchedaScontiAlVolo("__VOLO;EDIL;ABB1;"), 1);
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where IDSCHEDA='__VOLO'"), 1);
}

TEST_F(Finestre, LeMarcheSpuntateSonoAttivate) {
  EseguiSql(db, "delete from AZIENDEMETEL");
  EseguiSql(db, "insert into AZIENDEMETEL (SIGLA, RAGSOC, FLGSMF, ATTIVATA) values ('VIM', 'VIMAR', 0, 0)");
  EseguiSql(db, "insert into AZIENDEMETEL (SIGLA, RAGSOC, FLGSMF, ATTIVATA) values ('3MI', '3M ITALIA', 0, 0)");
  orv::TWAttivaSelettivo w(*dm);
  w.Prepara();
  w.show();
  auto* m = w.EleLis()->model();
  ASSERT_EQ(m->rowCount(), 2);
  // Brands are grouped by their first character, with those starting with a digit, like 3MI,
  // gathered under "0..9".
  EXPECT_EQ(m->index(0, 0).data().toString(), "0..9");
  QTest::keyClicks(w.Filtro3(), "vim");
  // The filter is applied on Return. After that VIM is the first child of the only group left,
  // which is how it is reached below.
  QTest::keyClick(w.Filtro3(), Qt::Key_Return);
  ASSERT_EQ(m->rowCount(), 1);
  const QModelIndex vim = m->index(0, 0, m->index(0, 0));
  const QRect r = w.EleLis()->visualRect(vim);
  // Aims ten pixels in from the row's left edge, where the tick is, and not at the name.
  QTest::mouseClick(w.EleLis()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
  QTest::mouseClick(w.B1(), Qt::LeftButton);
  // Activating a brand adds its row to the list table under LISTINI_METEL, then the window closes
  // by itself.
  EXPECT_EQ(conta("select count(*) from ELENCOLIS where GRUPPO='LISTINI_METEL' and SIGLA='VIM'"), 1);
  EXPECT_TRUE(interazione.testi().last().startsWith("Sono stati attivati nr. 1 nuovi listini."));
  EXPECT_FALSE(w.isVisible());
}

// The wholesalers' menu exports the ticked SIGLE into the folder chosen and says how it went.
TEST_F(Finestre, LEsportazioneDalMenuScriveNellaCartellaScelta) {
  TFrameElencoListini f(*dm);
  f.InitListini(0, {}, {});
  QTemporaryDir uscita;
  // Replaces the folder dialog with the temporary folder.
  f.ScegliCartella = [&uscita] { return uscita.path(); };
  f.PopElencoListiniPopup();
  voce(f.PopElencoListini(), "Esporta2")->trigger();
  // The first run has nothing ticked, so the command must stop with a message and write no file.
  // The check for exactly one file further down depends on that.
  EXPECT_EQ(interazione.testi().last(), "Nessuna sigla selezionata");
  spunta(f, "EDIL", "ABB");
  // Prepared again after the tick, as opening the menu a second time would do.
  f.PopElencoListiniPopup();
  voce(f.PopElencoListini(), "Esporta2")->trigger();
  EXPECT_EQ(interazione.testi().last(), "Esportazione completata: 1 file.");
  const QFileInfoList scritti = QDir(uscita.path()).entryInfoList(QDir::Files);
  ASSERT_EQ(scritti.size(), 1);
  QFile letto(scritti.first().absoluteFilePath());
  ASSERT_TRUE(letto.open(QIODevice::ReadOnly));
  const QByteArray testo = letto.readAll();
  EXPECT_EQ(scritti.first().fileName(), "ABB.txt");
  EXPECT_EQ(testo.count("\r\n"), 3) << testo.toStdString();  // the heading and ABB's two articles
  EXPECT_TRUE(testo.contains("PRESA") && testo.contains("SPINA"));
}

// "Pubblica" of the Metel panel builds the package of the selected brand and names its folder.
TEST_F(Finestre, LaPubblicazioneDalMenuGeneraIlPacchetto) {
  dm->Amministrazione = "HG8VVF";
  ASSERT_TRUE(dm->CreaTabellaListino("MET"));
  orv::test::InserisciArticoli(db, "LISTINI_METEL", {{"B.I", "1", "A", "", "", "", 1}});
  EseguiSql(db, "delete from AZIENDEMETEL");
  // The brand needs three things before the panel can publish it: articles, its company row here,
  // and its entry in the list table, which is the row selected below.
  EseguiSql(db, "insert into AZIENDEMETEL (SIGLA, RAGSOC, FLGSMF, ATTIVATA) values ('B.I', 'BTICINO', 1, 1)");
  EseguiSql(db, "insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE) values ('LISTINI_METEL', 'B.I', 'BTICINO')");
  TFrameElencoListini metel(*dm);
  metel.InitListini(4, {}, {});
  ASSERT_TRUE(metel.SelezionaRiga("LISTINI_METEL", "B.I"));
  metel.PopElencoListiniPopup();
  voce(metel.PopElencoListini(), "Pubblica1")->trigger();
  const QString detto = interazione.testi().last();
  ASSERT_TRUE(detto.startsWith("Pubblicazione generata in:\r")) << detto.toStdString();
  // The message holds the folder after its first carriage return, so everything from there on is
  // the path.
  const QDir cartella(detto.section('\r', 1));
  EXPECT_TRUE(cartella.exists("ELENCO.zip"));
  // The dot in the SIGLA must be kept in the file name and not be taken for the start of an
  // extension.
  EXPECT_TRUE(cartella.exists("B.I_Small_1Y.zip"));
}

// "Prepara scheda sconti su foglio xls" asks the sheet and the group, then writes the workbook of
// the group's SIGLE and families into the export folder.
TEST_F(Finestre, PreparaSchedaScontiScriveIlFoglioDelGruppo) {
  QTemporaryDir uscita;
  dm->CartellaExport = uscita.path();
  TFrameElencoListini f(*dm);
  f.InitListini(0, {}, {});
  f.PopElencoListiniPopup();
  // Taken in the order the questions are asked: first the sheet's code, then the group.
  interazione.valori = {QString("nuova"), QString("EDIL")};
  voce(f.PopElencoListini(), "Preparaschedascontisufoglioxls1")->trigger();
  ASSERT_EQ(interazione.domande.size(), 2);
  EXPECT_EQ(interazione.domande[0].istruzione, "Codice/Denominazione scheda:");
  const QFileInfoList scritti = QDir(uscita.path()).entryInfoList(QDir::Files);
  ASSERT_EQ(scritti.size(), 1);
  EXPECT_TRUE(interazione.testi().last().startsWith("File creato: ")) << interazione.testi().last().toStdString();
  orv::CartellaExcel excel;
  // Reads the workbook back from disk, so what is checked is the saved file and not the data it
  // was built from.
  ASSERT_TRUE(orv::ApriFileExcel(scritti.first().absoluteFilePath(), excel, 1));
  const orv::FoglioExcel& foglio = *excel.foglioAttivo();
  // Rows and columns count from 1. Row 1 holds the headings and row 2 the first SIGLA of the
  // group, with the sheet's code turned into capitals.
  EXPECT_EQ(foglio.cella(1, 1).toString(), "NOME_SCHEDA");
  EXPECT_EQ(foglio.cella(2, 1).toString(), "NUOVA");
  EXPECT_EQ(foglio.cella(2, 2).toString(), "EDIL");
  EXPECT_EQ(foglio.cella(2, 3).toString(), "ABB");
}

// "Rinomina scheda" takes a code that the new-sheet rule accepts and moves every rule to it.
TEST_F(Finestre, RinominaLaSchedaDalMenuDellaGriglia) {
  EseguiSql(db, "delete from SCHEDESCONTO");
  ASSERT_EQ(dm->InserisciSchedaSconti("VECCHIA;EDIL;ABB;;;;10;0;0;0;0;10;N;0;0;0;0;0;0;N;0;0;0;0;0;0;|"
                                      "VECCHIA;EDIL;BTI;;;;5;0;0;0;0;5;N;0;0;0;0;0;0;N;0;0;0;0;0;0;|"),
            "OK");
  orv::TFramePersonalizzaSconti f(*dm, "VECCHIA");
  // These two calls, in this order, build the frame and load the sheet's rules. The menu action
  // looked up below is searched for after them.
  f.InitFrame();
  f.BRefrescia2Click();
  QAction* rinomina = f.findChild<QAction*>("Rinominascheda1");
  ASSERT_TRUE(rinomina);
  // Refused by the same rule as a new sheet's code, here for its leading digit. Both rules must
  // still be under the old code.
  interazione.valori = {QString("1ABC")};
  rinomina->trigger();
  EXPECT_EQ(interazione.testi().last(), "Codice contenente caratteri non validi.");
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where IDSCHEDA='VECCHIA'"), 2);
  interazione.valori = {QString("nuova_2")};
  rinomina->trigger();
  EXPECT_EQ(interazione.testi().last(), "Chiudere la finestra e riaprire.");
  // Both rules are under the new code and none under the old, so they were moved and not copied.
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where IDSCHEDA='NUOVA_2'"), 2);
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where IDSCHEDA='VECCHIA'"), 0);
  // With no value queued the question counts as cancelled. Had the command gone on with an empty
  // code, its refusal would now be the last message.
  interazione.valori = {};  // cancelled: nothing changes
  rinomina->trigger();
  EXPECT_EQ(interazione.testi().last(), "Chiudere la finestra e riaprire.");
}

// "Azzera scheda sconti" asks by host: No keeps the rules; Yes deletes them, and the sheets
// window drops the sheet's tab while the plain window closes.
TEST_F(Finestre, AzzeraLaSchedaSecondoLaFinestraCheLaOspita) {
  EseguiSql(db, "delete from SCHEDESCONTO");
  // Two rules for the same sheet, each ended by "|". The string is reused further down to fill the
  // sheet again for the second host.
  const char* regole = "S1;EDIL;ABB;;;;10;0;0;0;0;10;N;0;0;0;0;0;0;N;0;0;0;0;0;0;|"
                       "S1;EDIL;BTI;;;;5;0;0;0;0;5;N;0;0;0;0;0;0;N;0;0;0;0;0;0;|";
  ASSERT_EQ(dm->InserisciSchedaSconti(regole), "OK");
  orv::TWSchedeSconto w(*dm);
  w.show();
  // Finds the tab by its text and not by a fixed position, with -1 when the sheet has none.
  const int s1 = [&w] {
    for (int i = 0; i < w.PaginaPrinc()->count(); ++i)
      if (w.PaginaPrinc()->tabText(i) == "S1") return i;
    return -1;
  }();
  ASSERT_GE(s1, 0);
  w.PaginaPrinc()->setCurrentIndex(s1);
  ASSERT_TRUE(w.FFF());
  auto azzera = [](orv::TFramePersonalizzaSconti* f) {
    QTest::mouseClick(f->findChild<QPushButton*>("BCancellaTutto2"), Qt::LeftButton);
  };
  interazione.risposte = {PrimoPulsante + 1};
  azzera(w.FFF());
  EXPECT_EQ(interazione.messaggi.last().testo, "Sicuri di voler cancellare le regole e la scheda sconti corrente?");
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where IDSCHEDA='S1'"), 2);
  interazione.risposte = {PrimoPulsante};
  azzera(w.FFF());
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where IDSCHEDA='S1'"), 0);
  // Lets queued work run first, so that the sheet's tab is gone before the tabs are read.
  QTest::qWait(20);
  for (int i = 0; i < w.PaginaPrinc()->count(); ++i) EXPECT_NE(w.PaginaPrinc()->tabText(i), "S1");
  // With the current tab removed, the window falls back to the first one.
  EXPECT_EQ(w.PaginaPrinc()->currentIndex(), 0);

  // The plain window of the list frame's menu.
  ASSERT_EQ(dm->InserisciSchedaSconti(regole), "OK");
  // Declared before the frame it hosts: the frame is destroyed first and detaches itself, so the
  // window does not try to delete a child that lives on the stack.
  QWidget finestra;
  orv::TFramePersonalizzaSconti f(*dm, "S1", &finestra);
  // Marks the frame as hosted by the plain window, and the question asked below differs from the
  // one in the sheets window.
  f.setProperty("tag", 1000);
  bool chiusa = false;
  // The frame does not close its host. It reports through this callback that the sheet has been
  // emptied, and the host decides what to do.
  f.SchedaSvuotata = [&chiusa] { chiusa = true; };
  f.InitFrame();
  f.BRefrescia2Click();
  finestra.show();
  interazione.risposte = {PrimoPulsante};
  azzera(&f);
  EXPECT_EQ(interazione.messaggi.last().testo,
            "Si desidera azzerare questa scheda sconti?\rN.B.: la cancellazione è irreversibile.");
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where IDSCHEDA='S1'"), 0);
  EXPECT_TRUE(chiusa);
}

// A rule's drop-downs write into it as they change, before "Salva".
TEST_F(Finestre, LeTendineScrivonoNellaRegolaAlCambio) {
  EseguiSql(db, "delete from SCHEDESCONTO");
  orv::TFramePersonalizzaSconti f(*dm, "TENDINE");
  f.InitFrame();
  f.BRefrescia2Click();
  f.show();
  QTest::mouseClick(f.findChild<QPushButton*>("BNuova2"), Qt::LeftButton);
  auto* gruppo = f.findChild<QComboBox*>("CBlistino");
  const int edil = gruppo->findText("EDIL");
  // findText gives -1 when the group is missing, and selecting that would clear the box instead of
  // choosing EDIL.
  ASSERT_GE(edil, 0);
  gruppo->setCurrentIndex(edil);
  // Read from the rule in memory, before anything is saved: the change of the box alone must have
  // written it.
  EXPECT_EQ(f.Regole().Regole.Value("LISTINO").toString(), "EDIL");
  auto* sigla = f.findChild<QComboBox*>("CBSigla");
  // Sets the editable text as typing would, without choosing an entry, and this path has to reach
  // the rule too.
  sigla->setEditText("ABB");
  EXPECT_EQ(f.Regole().Regole.Value("SIGLA").toString(), "ABB");
  QTest::mouseClick(f.findChild<QPushButton*>("Bsalva2"), Qt::LeftButton);
  // The saved row has both values, so "Salva" stores what the boxes had already written.
  EXPECT_EQ(conta("select count(*) from SCHEDESCONTO where IDSCHEDA='TENDINE' and LISTINO='EDIL' and SIGLA='ABB'"), 1);
}

}  // namespace
