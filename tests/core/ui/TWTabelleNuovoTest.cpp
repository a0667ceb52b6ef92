// "Nuovo" in the tables window, as a user does it: the menu entry, the code question on screen,
// the row posted with the page's initial values and written to its table.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "core/ui/InterazioneFinestre.h"
#include "core/ui/TWDialogs_RK.h"
#include "core/ui/TWTabelle_RK.h"
#include "platform/dataset/MemTable.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using namespace orv;

// Matches the caption exactly and gives nullptr when no entry has it. The tests dereference the
// result at once, so "Nuovo" has to be in the grid's menu.
QAction* voce(TWTabelle_RK& w, const QString& testo) {
  for (QAction* a : w.menuGriglia()->actions())
    if (a->text() == testo) return a;
  return nullptr;
}

struct Caso {
  int pagina;
  const char* tabella;
  const char* digitato;  // nullptr: the question is cancelled
  // The code as it is stored, not as typed: "pf" must be found again as "PF".
  const char* codice;
  const char* controllo;  // a column set by the page's initial values, and its value
  const char* atteso;
};

class NuovoInTabella : public ::testing::TestWithParam<Caso> {};

TEST_P(NuovoInTabella, ChiedeIlCodiceEPostaLaRiga) {
  const Caso c = GetParam();
  test::ProgrammaDM p;
  InterazioneFinestre finestre;
  p.dm().setInterazione(&finestre);
  auto* w = new TWTabelle_RK(p.dm(), c.pagina);
  w->show();
  const int prima = p.valore(QString("select count(*) from %1").arg(c.tabella)).toInt();
  QString domanda, proposto;
  // Queued before the trigger because trigger() comes back only once the question is closed: the
  // zero delay fires inside the dialog's own event loop. The locals captured by reference are
  // still alive then.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TWDialogs_RK*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr) << "no code question";
    domanda = d->windowTitle();
    auto* campo = d->pagina()->findChild<QLineEdit*>();
    ASSERT_NE(campo, nullptr);
    proposto = campo->text();
    if (!c.digitato) {
      QTest::mouseClick(d->BAnnulla(), Qt::LeftButton);
      return;
    }
    // Typed keys add to what the field holds, so a proposed code is removed first.
    campo->clear();
    QTest::keyClicks(campo, c.digitato);
    QTest::mouseClick(d->BConferma(), Qt::LeftButton);
  });
  voce(*w, "Nuovo")->trigger();
  EXPECT_EQ(domanda, "Codice");
  EXPECT_EQ(w->tabelle().dati().State(), StatoDataSet::Consultazione);
  // A blank code that is confirmed must end like a cancelled question: neither the table nor the
  // window's dataset gains a row.
  if (!c.digitato || !*c.digitato) {
    EXPECT_EQ(p.valore(QString("select count(*) from %1").arg(c.tabella)).toInt(), prima);
    EXPECT_EQ(w->tabelle().dati().RecordCount(), prima);
  } else {
    EXPECT_EQ(p.valore(QString("select count(*) from %1").arg(c.tabella)).toInt(), prima + 1);
    // Column and table names cannot be bound, so they go into the text, while the code is a
    // parameter. For CONSEGNA this reads PREDEF where CODICE is 'PF' and expects "N".
    EXPECT_EQ(p.valore(QString("select %1 from %2 where CODICE = ?").arg(c.controllo, c.tabella),
                       {c.codice})
                  .toString()
                  .trimmed(),
              c.atteso);
    // The new row is the grid's current one.
    EXPECT_EQ(w->tabelle().dati().Value("CODICE").toString().trimmed(), c.codice);
    // Qt counts rows from 0 and gives -1 without a current index, so RecNo is expected to count
    // from 0 too.
    EXPECT_EQ(w->griglia()->currentIndex().row(), w->tabelle().dati().RecNo());
  }
  // The window was built on p's data module, so it goes before p leaves scope.
  delete w;
}

INSTANTIATE_TEST_SUITE_P(
    Pagine, NuovoInTabella,
    ::testing::Values(Caso{3, "CONSEGNA", "pf", "PF", "PREDEF", "N"},
                      Caso{7, "PAGAMENTI", "r30", "R30", "MOVPN", "cassa"},
                      Caso{2, "ALIVA", "22", "22", "DEDUCIBILITA", "100"},
                      Caso{10, "TIPODOCEM", "ddt", "DDT", "NUMERAZIONE", "DDT"},
                      Caso{9, "CAUSDOCEM", "ven", "VEN", "MOVMAG", "nessuno"},
                      Caso{4, "RESA", nullptr, "", "", ""},
                      // Confirmed blank: no row without a code.
                      Caso{7, "PAGAMENTI", "", "", "", ""}));

// The parameterized suite runs as Pagine/NuovoInTabella, so this plain TEST can take the bare
// name.
TEST(NuovoInTabella, ContoCorrenteProponeAutomatico) {
  test::ProgrammaDM p;
  InterazioneFinestre finestre;
  p.dm().setInterazione(&finestre);
  auto* w = new TWTabelle_RK(p.dm(), 0);
  w->show();
  QString proposto;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TWDialogs_RK*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    proposto = d->pagina()->findChild<QLineEdit*>()->text();
    QTest::mouseClick(d->BAnnulla(), Qt::LeftButton);
  });
  voce(*w, "Nuovo")->trigger();
  EXPECT_EQ(proposto, "AUTOMATICO");
  EXPECT_EQ(w->tabelle().dati().RecordCount(), 0);
  delete w;
}

}  // namespace
