// The document list frame in its host (code 50) and the commission settlement window (code 90),
// driven offscreen through their widgets on a real main database: right-clicks by column, the
// quote state ticked, the selection and a drag out, a double click into the real document card,
// and the settlement's menus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "core/ui/ApriFinestre.h"
#include "core/ui/TWRicarichi_RK.h"
#include "documents/RegistraDocumenti.h"
#include "documents/ui/FinestreDocumenti.h"
#include "finance/elenco/FatturaElettronicaElenco.h"
#include "finance/ui/TFrameElencoDocumenti_RK.h"
#include "finance/ui/TWLiqProvv.h"
#include "platform/griglia/GrigliaOrv.h"
#include "tests/finance/SupportoElenco.h"
#include "tests/support/CellaElenco.h"

namespace {

using namespace orv;

// Returns the labels in menu order. A submenu counts as its title alone, without its entries.
// Visibility depends on the cell that was clicked, so the menu has to be opened on a cell first.
QStringList Visibili(QMenu* m) {
  QStringList v;
  for (QAction* a : m->actions())
    if (a->isVisible() && !a->isSeparator()) v << a->text();
  return v;
}

// Documents 1, 2 and 3 are a sales invoice with an agent, a delivery note and a quote, all for
// customer 77, so that differences between the menus come from the document type and the column.
// The list is opened through its window code, as the program does it, and the tests then act on
// the real widgets.
class FinestraElenco : public orv::test::SupportoElenco {
 protected:
  void SetUp() override {
    // Services and windows must be registered before OperazioneSuFinestra is called, since opening
    // code 50 depends on them.
    RegistraServiziDocumenti(p.dm());
    RegistraFinestreDocumenti(p.dm());
    RegistraFinestreElenco(p.dm());
    tipo("ZFV", "VEN", "FATTURAZIONE", "N", "TD01");
    tipo("ZDT", "LTR", "BOLLETTAZIONE");
    tipo("OFF", "LTR", "PREVENTIVAZIONE");
    soggetto(77, "ROSSI SRL");
    soggetto(900, "AGENTE UNO", "A");
    const int anno = QDate::currentDate().year();
    documento(1, "ZFV", QDate(anno, 1, 10), {{"FILIDESTDOC", 77}, {"RAGSOC1", "ROSSI SRL"}, {"AGE", 900},
                                             {"RAGSOCAGENTE", "AGENTE UNO"}});
    documento(2, "ZDT", QDate(anno, 1, 11), {{"FILIDESTDOC", 77}, {"RAGSOC1", "ROSSI SRL"}, {"SEGUEF", "S"}});
    documento(3, "OFF", QDate(anno, 1, 12), {{"FILIDESTDOC", 77}, {"RAGSOC1", "ROSSI SRL"}});
    host = qobject_cast<TWRicarichi_RK*>(ApriFinestre::di(p.dm()).OperazioneSuFinestra(
        50, QVariantList{"0", "", "", "S", "S", "", "", "", ""}));
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use host and
    // frame without checking them.
    ASSERT_TRUE(host);
    frame = qobject_cast<TFrameElencoDocumenti_RK*>(host->frame());
    ASSERT_TRUE(frame);
    host->resize(1024, 650);
    // Rows inside a collapsed group have no rectangle in the view. Expanding them and letting the
    // layout run gives the simulated clicks real coordinates.
    frame->griglia()->espandiTutto();
    QApplication::processEvents();
  }
  // Runs before the fixture's members are destroyed, so windows close while their database still
  // exists. A card left open would also be counted by a later test that looks through the
  // top-level windows.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QApplication::processEvents();
  }
  QTreeView* vista() { return frame->griglia()->vista(); }
  // The view's cell of a document and a field.
  QModelIndex Cella(qint64 id, const QString& campo) { return test::CellaDocumento(*frame, id, campo); }
  void Destro(const QPoint& p) {
    QContextMenuEvent e(QContextMenuEvent::Mouse, p, vista()->viewport()->mapToGlobal(p));
    QApplication::sendEvent(vista()->viewport(), &e);
    QApplication::processEvents();
  }
  // The cell is scrolled into view before its rectangle is taken, because the click position must
  // fall inside the viewport. A failed assertion ends only this helper, not the calling test.
  void DestroSu(qint64 id, const QString& campo) {
    const QModelIndex c = Cella(id, campo);
    ASSERT_TRUE(c.isValid()) << campo.toStdString();
    vista()->scrollTo(c);
    Destro(vista()->visualRect(c).center());
  }
  TWRicarichi_RK* host = nullptr;
  TFrameElencoDocumenti_RK* frame = nullptr;
};

TEST_F(FinestraElenco, DestroSecondoLaColonna) {
  ASSERT_EQ(frame->elenco().TDoc.RecordCount(), 3);
  // Empty area below the rows: nothing.
  Destro(QPoint(20, vista()->viewport()->height() - 5));
  EXPECT_FALSE(frame->popup()->isVisible());
  // The agent column: only "Provvigioni", with the agents.
  frame->griglia()->setColonnaVisibile(frame->elenco().TDoc.FindField("RAGSOCAGENTE"), true);
  // The agent column has to be shown first, because a hidden column has no area to click.
  DestroSu(1, "RAGSOCAGENTE");
  EXPECT_EQ(Visibili(frame->popup()), QStringList{"Provvigioni"});
  frame->popup()->hide();
  // The e-invoice state of a sales invoice: only "Fatturazione elettronica".
  DestroSu(1, "STATO_FE");
  EXPECT_EQ(Visibili(frame->popup()), QStringList{"Fatturazione elettronica"});
  frame->popup()->hide();
  // The same column on a delivery note: the full menu without it.
  DestroSu(2, "STATO_FE");
  const QStringList bolla = Visibili(frame->popup());
  EXPECT_FALSE(bolla.contains("Fatturazione elettronica"));
  EXPECT_TRUE(bolla.contains("Scollega da"));
  EXPECT_FALSE(bolla.contains("In carico"));
  frame->popup()->hide();
  // A quote without state: "In carico" ticked.
  DestroSu(3, "RAGSOC1");
  QAction* inCarico = frame->voce("In carico");
  ASSERT_TRUE(inCarico);
  EXPECT_TRUE(inCarico->isVisible());
  EXPECT_TRUE(inCarico->isChecked());
  frame->popup()->hide();
}

TEST_F(FinestraElenco, IlTrascinamentoPortaIDueSelezionati) {
  QString trascinato;
  // Stands in for the real drag, which would block in its own event loop. The callback receives
  // ownership of the data and therefore deletes it.
  frame->avviaTrascinamento = [&](QMimeData* d) {
    trascinato = d->text();
    delete d;
  };
  // Tick two rows with the space bar on their selection cell.
  for (qint64 id : {1, 3}) {
    vista()->setCurrentIndex(Cella(id, "SELEZIONATO"));
    QTest::keyClick(vista(), Qt::Key_Space);
  }
  EXPECT_EQ(frame->statusBarra()->text(), " Selezionati: 2");
  // Press on another row's customer and move: the drag carries the two ticked rows.
  const QPoint da = vista()->visualRect(Cella(2, "RAGSOC1")).center();
  QTest::mousePress(vista()->viewport(), Qt::LeftButton, {}, da);
  // Built by hand so that the move reports the left button as held. Its 30 pixels exceed Qt's
  // default drag distance of 10, below which a press and move still counts as a click.
  QMouseEvent muovi(QEvent::MouseMove, QPointF(da + QPoint(30, 0)),
                    vista()->viewport()->mapToGlobal(QPointF(da + QPoint(30, 0))), Qt::LeftButton,
                    Qt::LeftButton, {});
  QApplication::sendEvent(vista()->viewport(), &muovi);
  QTest::mouseRelease(vista()->viewport(), Qt::LeftButton, {}, da + QPoint(30, 0));
  ASSERT_FALSE(trascinato.isEmpty());
  EXPECT_TRUE(trascinato.contains("<DOCUMENTI")) << trascinato.toStdString();
  // The drag carries the ticked rows 1 and 3. Row 2, where it started, is not ticked and must stay
  // out.
  EXPECT_EQ(trascinato.count("<RIGA>"), 2);
  EXPECT_TRUE(trascinato.contains("<PROGRESSIVO>1</PROGRESSIVO>"));
  EXPECT_TRUE(trascinato.contains("<PROGRESSIVO>3</PROGRESSIVO>"));
  EXPECT_FALSE(trascinato.contains("<PROGRESSIVO>2</PROGRESSIVO>"));
}

TEST_F(FinestraElenco, DoppioClicApreLaSchedaUnaVolta) {
  // Counts the visible cards of document 2 by object name, which ends with the document's key.
  auto schede = [] {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "VisualizzaDocumento_2" && w->isVisible()) ++n;
    return n;
  };
  // The second round must reuse the open card, so the count stays at 1 both times.
  for (int volta = 0; volta < 2; ++volta) {
    const QPoint c = vista()->visualRect(Cella(2, "RAGSOC1")).center();
    QTest::mouseDClick(vista()->viewport(), Qt::LeftButton, {}, c);
    QTest::qWait(50);
    EXPECT_EQ(schede(), 1);
  }
  QWidget* scheda = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "VisualizzaDocumento_2") scheda = w;
  ASSERT_TRUE(scheda);
  // Read-only until unlocked.
  auto* numero = scheda->findChild<QLineEdit*>("EdNumero");
  ASSERT_TRUE(numero);
  EXPECT_TRUE(numero->isReadOnly());
}

// The e-invoice service standing in: what it was asked is kept.
class FatturaFinta : public IFatturaElettronicaElenco {
 public:
  // The log is held by reference and belongs to the test, so it must be alive whenever the service
  // is called.
  explicit FatturaFinta(QStringList& registro) : registro_(registro) {}
  void AggiornaStatoDocumento(const QString& seriale, MemTable*) override { registro_ << "stato " + seriale; }
  // The returned text is the list of errors for the user; CreaXml_DocumentiSelezionati below
  // returns an empty one, with nothing to report.
  QString Invia_A_SDI_DocumentiSelezionati(const QStringList& L) override {
    registro_ << "invia " + L.join(",");
    return QStringLiteral("\rDoc.: 1\rRifiutato\r");
  }
  QString CreaXml_DocumentiSelezionati(const QStringList& L, const QString& d) override {
    registro_ << "xml " + L.join(",") + " " + d;
    return {};
  }

 private:
  QStringList& registro_;
};

TEST_F(FinestraElenco, FatturazioneElettronicaSoloConIlServizio) {
  QAction* invia = frame->voce("Invia");
  ASSERT_TRUE(invia);
  // The right-click makes document 1 the target. The menu is then hidden and the action triggered
  // directly, which avoids driving the popup by mouse.
  DestroSu(1, "STATO_FE");
  frame->popup()->hide();
  invia->trigger();
  EXPECT_EQ(p.interazione.testi().last(),
            "Funzione di fatturazione elettronica non disponibile in questa installazione.");
  QStringList registro;
  // Registered while the window is already open: the command has to look the service up when it
  // runs, as a result kept from opening time would still be "not available".
  p.dm().registra<IFatturaElettronicaElenco>(std::make_unique<FatturaFinta>(registro));
  DestroSu(1, "STATO_FE");
  frame->popup()->hide();
  invia->trigger();
  // Nothing is ticked, so the command works on the clicked document. The exact match also shows
  // that the service received no other call.
  EXPECT_EQ(registro, QStringList{"invia 1"});
  // The service's error lines reach the user.
  EXPECT_EQ(p.interazione.messaggi.last().testo, "\rDoc.: 1\rRifiutato\r");
  EXPECT_EQ(p.interazione.messaggi.last().tipo, TMErrore);
}

class FinestraLiquidazione : public orv::test::SupportoElenco {
 protected:
  void SetUp() override {
    RegistraServiziDocumenti(p.dm());
    RegistraFinestreElenco(p.dm());
    soggetto(900, "AGENTE UNO", "A");
    soggetto(901, "AGENTE DUE", "A");
    tipo("ZFV", "VEN", "FATTURAZIONE");
    const int anno = QDate::currentDate().year();
    documento(1, "ZFV", QDate(anno, 2, 1));
    // Agent and commission rate for each row. The loop gives them keys 100 and 101 and row numbers
    // 10 and 20, each with a total of 100.
    const QList<QPair<int, double>> righe = {{900, 10}, {901, 5}};
    for (int n = 0; n < righe.size(); ++n)
      p.sql("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, QTA, TOTPARZ, AGE, PROVV, "
            "CALCOLALO, STAMPALO) values (?, 1, ?, 'G', 1, 100, ?, ?, 'S', 'S')",
            {100 + n, 10 * (n + 1), righe[n].first, righe[n].second});
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QApplication::processEvents();
  }
};

TEST_F(FinestraLiquidazione, Codice90NessunAgenteEMessaggio) {
  QWidget* w = ApriFinestre::di(p.dm()).OperazioneSuFinestra(90, 1);
  ASSERT_TRUE(w);
  EXPECT_EQ(ApriFinestre::di(p.dm()).OperazioneSuFinestra(90, 1), w);  // brought forward
  auto* l = qobject_cast<TWLiqProvv*>(w);
  ASSERT_TRUE(l);
  EXPECT_EQ(w->windowTitle(), "Liquidazione provvigioni");
  QTest::mouseClick(w->findChild<QPushButton*>("BCerca"), Qt::LeftButton);
  // Both rows have an agent, so they land in T_A, the lower grid's table, and T_NA, for rows
  // without one, stays empty.
  EXPECT_EQ(l->motore().T_A.RecordCount(), 2);
  EXPECT_EQ(l->motore().T_NA.RecordCount(), 0);
  // "Nessun agente" with nothing ticked: the message and nothing changed.
  QAction* nessuno = l->voce(l->menuInferiore(), "Riassegna agente/Nessun agente");
  ASSERT_TRUE(nessuno);
  nessuno->trigger();
  EXPECT_EQ(p.interazione.testi().last(), "Nessuna riga selezionata su cui eseguire l'operazione.");
  EXPECT_EQ(p.valore("select AGE from DOCD where PROGRESSIVO=101").toInt(), 901);
  // Tick agent two's group in the lower grid and move it up.
  GrigliaOrv* g = l->grigliaInferiore();
  g->espandiTutto();
  MemTable& t = l->motore().T_A;
  // Finds the row by position with ValoreRiga, without moving the table's cursor that the window
  // also uses.
  int riga = -1;
  for (int r = 0; r < t.RecordCount(); ++r)
    if (t.ValoreRiga(r, t.FindField("AGE")).toLongLong() == 901) riga = r;
  ASSERT_GE(riga, 0);
  // The view shows grouped rows, so a table row number is not a view position and the model's
  // index has to be translated first.
  g->vista()->setCurrentIndex(g->indiceVista(g->model()->index(riga, t.FindField("SELEZIONATO"))));
  QTest::keyClick(g->vista(), Qt::Key_Space);
  EXPECT_EQ(l->contatoreInferiore()->text(), " Selezionati: 1");
  nessuno->trigger();
  // Taking the agent away also clears the rate and the commission amount; agent 900's row, which
  // was not ticked, keeps its agent.
  EXPECT_EQ(p.valore("select AGE || '|' || PROVV || '|' || IMPORTOPROVV from DOCD where "
                     "PROGRESSIVO=101").toString(),
            "0|0.00|0.00");
  EXPECT_EQ(p.valore("select AGE from DOCD where PROGRESSIVO=100").toInt(), 900);
  // Both tables are up to date without a new search: the changed row has moved from T_A to T_NA.
  EXPECT_EQ(l->motore().T_NA.RecordCount(), 1);
  EXPECT_EQ(l->motore().T_A.RecordCount(), 1);
}

}  // namespace
