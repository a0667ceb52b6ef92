// The price-policy frames in their host window, offscreen, driven as a user does: the lock
// button, the grid's popup, typing in the cells, the tick column and the bar's buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/ui/ApriFinestre.h"
#include "core/ui/MostraMessaggio.h"
#include "core/ui/TWRicarichi_RK.h"
#include "masterdata/ui/RegistraPoliticaPrezzi.h"
#include "masterdata/ui/TFrameRicarichi_RK.h"
#include "masterdata/ui/TFrameSconti.h"
#include "tests/masterdata/SupportoSchedaArticolo.h"

namespace orv::test {
namespace {

// Drives the discount and markup frames through their widgets inside a TWRicarichi_RK host, then
// reads SCONTI, RICARICHI and ARTICOLI to see what was written. The constructor registers the
// frames with dm, and Apri opens a host by its window code and hands back the frame inside it. The
// other helpers pick menu entries, type into cells and answer message boxes. An answer has to be
// arranged before the step that asks for it, because that step returns only when the box is
// closed. The destructor deletes the hosts while dm is still alive.
class FramePrezzi : public SuArticoli {
 protected:
  FramePrezzi() {
    dm.Cartella_Griglie = QDir(dir.path()).filePath("griglie");
    RegistraPoliticaPrezzi(dm);
  }
  ~FramePrezzi() override {
    // QPointer, because deleting one window may destroy another in the list: its entry then turns
    // null, and deleting null does nothing.
    QList<QPointer<QWidget>> aperte;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TWRicarichi_RK*>(w)) aperte << w;
    for (const QPointer<QWidget>& w : aperte) delete w.data();
  }
  template <class F>
  F* Apri(int quale, const QVariant& parametri, TWRicarichi_RK** host = nullptr) {
    // A null result, or a window of another class, fails the test here and leaves `host`
    // unwritten. The frame itself may still be null, so callers assert on it.
    auto* h = qobject_cast<TWRicarichi_RK*>(ApriFinestre::di(dm).OperazioneSuFinestra(quale, parametri));
    EXPECT_NE(h, nullptr);
    if (!h) return nullptr;
    if (host) *host = h;
    return h->findChild<F*>();
  }
  // Chooses the entry of a popup whose caption starts with `testo`, from its submenus too.
  static bool Scegli(QMenu* m, const QString& testo) {
    // Depth first, in menu order: the first enabled entry that matches is triggered and the search
    // ends. `m` is used unchecked, so the discount grid must be unlocked before its popup is
    // passed in, as PopSconti() is null while locked.
    for (QAction* a : m->actions()) {
      if (a->menu() && Scegli(a->menu(), testo)) return true;
      if (!a->menu() && a->text().startsWith(testo) && a->isEnabled()) {
        a->trigger();
        return true;
      }
    }
    return false;
  }
  // Presses the button of the next message dialog.
  static void Rispondi(int indice) {
    // A timer, since the dialog holds the caller until a button is pressed. It polls every 5 ms
    // and keeps waiting if no dialog comes, so call this only just before a step that does open
    // one.
    auto* t = new QTimer();
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, indice] {
      TWMessaggio* m = MessaggioAperto();
      if (!m) return;
      // Stopped before the press, so one call answers one dialog and can't reach a second one that
      // the press might open.
      t->stop();
      t->deleteLater();
      m->premi(indice);
    });
    t->start();
  }
  // Returns void because ASSERT_ needs it; a failed assert leaves this helper but not the test
  // that called it.
  static void Scrivi(QTableView* g, int riga, int colonna, const QString& testo) {
    const QModelIndex i = g->model()->index(riga, colonna);
    g->setCurrentIndex(i);
    g->edit(i);
    const auto editori = g->viewport()->findChildren<QLineEdit*>();
    ASSERT_FALSE(editori.isEmpty());
    // A closed editor is deleted later, by the event loop, so one from an earlier cell may still
    // be a child of the viewport; the last is the one just opened.
    QLineEdit* e = editori.last();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e, testo);
    QTest::keyClick(e, Qt::Key_Return);
  }
};

TEST_F(FramePrezzi, ScontiInseritiSpuntatiESalvatiDallaFinestra) {
  Esegui("insert into SCONTI (PROGRESSIVO, CATMERC_CLI, FAMSCO_ART, TIPODOC_FLAG, SC1) values (0, 'C1', 'F1', 'VEN', 10)");
  Esegui("insert into SCONTI (PROGRESSIVO, CATMERC_CLI, FAMSCO_ART, TIPODOC_FLAG, SC1) values (0, 'C2', 'F1', 'VEN', 20)");
  TWRicarichi_RK* host = nullptr;
  // The first parameter is the customer category: of the two rows stored, only the C1 one is
  // loaded.
  auto* f = Apri<TFrameSconti>(162, QVariantList{"C1", ""}, &host);
  ASSERT_NE(f, nullptr);
  host->show();
  EXPECT_EQ(host->windowTitle(), "Sconti da applicare a clienti di categ. merceol.:\"C1\"");
  QTableView* g = f->GrigliaSconti();
  ASSERT_EQ(g->model()->rowCount(), 1);
  EXPECT_EQ(g->model()->headerData(1, Qt::Horizontal).toString(), "Cat. merc. clienti");
  EXPECT_EQ(f->PopSconti(), nullptr) << "no popup while locked";
  EXPECT_FALSE(f->BSalva()->isVisible());
  QTest::mouseClick(f->BloccaSblocca(), Qt::LeftButton);
  ASSERT_TRUE(f->sconti().Sbloccato());

  ASSERT_TRUE(Scegli(f->PopSconti(), "Inserisci nuovo record"));
  ASSERT_EQ(g->model()->rowCount(), 2);
  // The new row takes its category from the window's filter, so only the family and the discount
  // are typed.
  EXPECT_EQ(g->model()->index(1, 1).data().toString(), "C1");
  Scrivi(g, 1, 2, "F7");
  Scrivi(g, 1, 4, "12,5");
  EXPECT_TRUE(f->BSalva()->isVisible());
  // With changes pending the save button takes the place of the lock button.
  EXPECT_FALSE(f->BloccaSblocca()->isVisible());

  // The tick column toggles the row clicked; the discount goes to the ticked row only.
  QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->visualRect(g->model()->index(0, 0)).center());
  EXPECT_EQ(g->model()->index(0, 0).data().toString(), "S");
  // Outcome 1 with value 3, queued first: with the list empty the dialog would count as cancelled.
  dialoghi->risposte = {{1, 3}};
  ASSERT_TRUE(Scegli(f->PopSconti(), "sconto 3"));
  EXPECT_EQ(g->model()->index(0, 6).data().toString(), "3,00");
  EXPECT_EQ(g->model()->index(1, 6).data().toString(), "0,00");

  // The pivot page shows the rows; the save button writes them and reloads.
  f->RaccoglitorePagine()->setCurrentIndex(1);
  // Both rows belong to C1, with families F1 and F7: one pivot row, three columns.
  EXPECT_EQ(f->GPivot()->model()->rowCount(), 1);
  EXPECT_EQ(f->GPivot()->model()->columnCount(), 3);
  QTest::mouseClick(f->BSalva(), Qt::LeftButton);
  // Two rows inserted at the start plus the new one; the C2 row, filtered out of the window,
  // survives the save.
  EXPECT_EQ(Sql("select count(*) from SCONTI").toInt(), 3);
  EXPECT_EQ(Sql("select SC1 from SCONTI where FAMSCO_ART = 'F7'").toDouble(), 12.5);
  EXPECT_EQ(Sql("select SC3 from SCONTI where FAMSCO_ART = 'F1' and CATMERC_CLI = 'C1'").toDouble(), 3);
  EXPECT_FALSE(f->sconti().Modificato);
  EXPECT_FALSE(f->BSalva()->isVisible());
}

TEST_F(FramePrezzi, ChiusuraConScontiPendentiAnnullataTieneLaFinestra) {
  TWRicarichi_RK* host = nullptr;
  auto* f = Apri<TFrameSconti>(160, 1, &host);
  ASSERT_NE(f, nullptr);
  host->show();
  EXPECT_EQ(host->windowTitle(), "Categorie merc. clienti / Sconti da applicare (generale)");
  QTest::mouseClick(f->BloccaSblocca(), Qt::LeftButton);
  ASSERT_TRUE(Scegli(f->PopSconti(), "Inserisci nuovo record"));
  // Armed before close(), which doesn't return until the question is answered.
  Rispondi(2);  // Annulla
  host->close();
  EXPECT_TRUE(host->isVisible());
  EXPECT_EQ(f->GrigliaSconti()->model()->rowCount(), 1);
  Rispondi(0);  // Sì: saved, then hidden
  host->close();
  EXPECT_FALSE(host->isVisible());
  // Nothing was typed in the new row: without a filter both keys start as "*".
  EXPECT_EQ(Sql("select CATMERC_CLI || '|' || FAMSCO_ART from SCONTI").toString(), "*|*");
}

TEST_F(FramePrezzi, RicaricoInseritoDalMenuERicalcolato) {
  // The database is a copy and may bring its own schemes, while the checks below count on a single
  // one.
  Esegui("delete from RICARICHI");
  const qint64 a = Articolo("F1", "C", "R1", "FAMSCO, COSTOLORDO, COSTONETTO, COSTONETTISSIMO, PRZQTA",
                            {"ABC", 10, 10, 10, 1});
  const qint64 b = Articolo("F1", "C", "R2", "FAMSCO, COSTOLORDO, COSTONETTO, COSTONETTISSIMO, PRZQTA",
                            {"XYZ", 10, 10, 10, 1});
  // The price before the recompute, read back rather than assumed, to prove later that the XYZ
  // item was left alone.
  const double pb = Sql("select PV1 from ARTICOLI where PROGRESSIVO = ?", {b}).toDouble();
  TWRicarichi_RK* host = nullptr;
  auto* f = Apri<TFrameRicarichi_RK>(41, QVariant(), &host);
  ASSERT_NE(f, nullptr);
  host->show();
  EXPECT_EQ(host->objectName(), "WRicarichi_Dinamico");
  EXPECT_EQ(f->objectName(), "FrameRicarichi");
  EXPECT_FALSE(f->BSalva()->isVisible());
  // The recompute does nothing on an empty grid.
  EXPECT_FALSE(f->Comando("Ricalcola prezzi su tutta l'anagrafica articoli"));
  ASSERT_TRUE(Scegli(f->Menu(), "Inserisci"));
  EXPECT_TRUE(f->BSalva()->isVisible());
  EXPECT_EQ(f->CBFamArt()->currentText(), "*");
  f->CBFamSco()->setFocus();
  f->CBFamSco()->lineEdit()->selectAll();
  QTest::keyClicks(f->CBFamSco()->lineEdit(), "abc");
  f->Ricarico(1)->selectAll();
  QTest::keyClicks(f->Ricarico(1), "50");
  // Tab leaves the field, so the markup is taken before the save button is clicked.
  QTest::keyClick(f->Ricarico(1), Qt::Key_Tab);
  QTest::mouseClick(f->BSalva(), Qt::LeftButton);
  EXPECT_FALSE(f->BSalva()->isVisible());
  // The family was typed as "abc" and is stored in capitals.
  EXPECT_EQ(Sql("select FAMSCO || '|' || RIC1 from RICARICHI").toString(), "ABC|50.00");
  EXPECT_EQ(f->Griglia()->model()->rowCount(), 1);
  ASSERT_TRUE(Scegli(f->Menu(), "Ricalcola prezzi sugli articoli interessati"));
  // Cost 10 with a markup of 50% gives 10 + 5 = 15; the other item has family XYZ, outside the
  // scheme, and keeps its price.
  EXPECT_DOUBLE_EQ(Sql("select PV1 from ARTICOLI where PROGRESSIVO = ?", {a}).toDouble(), 15);
  EXPECT_DOUBLE_EQ(Sql("select PV1 from ARTICOLI where PROGRESSIVO = ?", {b}).toDouble(), pb);
  // "No" keeps the scheme.
  Rispondi(1);
  ASSERT_TRUE(Scegli(f->Menu(), "Cancella"));
  EXPECT_EQ(f->Griglia()->model()->rowCount(), 1);
}

}  // namespace
}  // namespace orv::test
