// The windows of documents from documents, driven offscreen on a real main database: a real
// drop of listed documents on a state icon, the fulfilment frame in its host (a tick, a
// quantity typed with Enter, the popup, the create button), and the movements frame (the
// search, the pivot chosen by ticks, the chart's kind from its menu).
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPieSeries>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "core/datamodule/ServiziStampa.h"
#include "core/ui/ApriFinestre.h"
#include "core/util/Query.h"
#include "core/ui/TWRicarichi_RK.h"
#include "documents/ui/FinestreDocumenti.h"
#include "finance/ui/TFrameElencoDocumenti_RK.h"
#include "finance/ui/TFrameEvasioneOrdini_RK.h"
#include "finance/ui/TFrameMovMag_RK.h"
#include "masterdata/ui/RegistroPagineArticolo.h"
#include "platform/griglia/GrigliaOrv.h"
#include "tests/finance/SupportoDerivati.h"
#include "tests/support/Rilascio.h"

namespace {

using namespace orv;

// The fixture seeds one item and three documents of the same subject, 500: a delivery note (10),
// an invoice (20) and a customer order (30). The expected quantities in the tests derive from the
// numbers seeded here, so changing a stock or a row means recalculating them.
class FinestreDerivati : public orv::test::SupportoDerivati {
 protected:
  void SetUp() override {
    // The window registrations come before any call to Apri, because the tests ask for windows by
    // number and never construct them.
    RegistraFinestreDocumenti(p.dm());
    RegistraFinestreElenco(p.dm());
    // The stock of 10 is the base of the availability checks: once 8 are assigned to one order
    // row, 2 are left for the other.
    p.sql("insert into ARTICOLI (PROGRESSIVO, CODART, CODCOMPOSTO, DESCRIZIONE, GIAC) values (1, 'A1', 'A1', "
          "'Cavo', 10)");
    const QDate oggi = QDate::currentDate();
    documento(10, "DDT", oggi, {{"FILIDESTDOC", 500}, {"NUMERAZIONE", "10"}, {"CAUSALE", "VEN"}});
    documento(20, "FAT", oggi, {{"FILIDESTDOC", 500}, {"NUMERAZIONE", "20"}, {"CAUSALE", "VEN"}});
    documento(30, "ODC", oggi, {{"FILIDESTDOC", 500}, {"NUMERAZIONE", "30"}, {"CAUSALE", "VEN"}});
    // Rows 301 and 302 of the order ask for 8 each, 16 in all against a stock of 10. Both cannot
    // be fulfilled in full, so an assignment on one row shows in the availability of the other.
    for (int i = 1; i <= 2; ++i)
      riga(300 + i, 30, 10 * i, "A", "Cavo", 8, 2, {{"ARTICOLO", 1}, {"FIXEVASA", "N"}, {"ODC", "S"}});
    // This row of 4 is the only one on the delivery note. With the two order rows it makes the
    // three movements, and the total of 20, that the pivot test expects.
    riga(101, 10, 10, "A", "Cavo", 4, 2, {{"ARTICOLO", 1}, {"MOVMAG", "scarico"}});
  }
  void TearDown() override {
    // Apri leaves its host window open, so every top-level window is closed here. TearDown runs
    // before the fixture's members are destroyed, so the events pending after the close are
    // handled while the database still exists.
    for (QWidget* w : QApplication::topLevelWidgets()) w->close();
    QApplication::processEvents();
  }
  // Opens the window numbered codice and returns the frame inside its host, cast to T. The result
  // is null when no host comes back or when the frame is of another type, so callers assert on it
  // before going on.
  template <class T>
  T* Apri(int codice, const QVariantList& parametri) {
    auto* host = qobject_cast<TWRicarichi_RK*>(ApriFinestre::di(p.dm()).OperazioneSuFinestra(codice, parametri));
    // An ASSERT macro needs a function returning void, so the failure is recorded with EXPECT and
    // the null return follows by hand.
    EXPECT_TRUE(host);
    if (!host) return nullptr;
    // The host gets a size and is shown because the tests press at coordinates taken from
    // visualRect, which need a view that has been laid out.
    host->resize(1024, 600);
    host->show();
    QApplication::processEvents();
    return qobject_cast<T*>(host->frame());
  }
  // The view's cell of a row of `d` whose `chiave` is `id`, in the field `campo`.
  static QModelIndex Cella(GrigliaOrv* g, DataSet& d, const char* chiave, qint64 id, const char* campo) {
    // A row inside a collapsed group has no rectangle to press on, so the groups are opened and
    // the layout settled before the index is looked up.
    g->espandiTutto();
    QApplication::processEvents();
    // The search runs on the rows of the data set and the index found there is then mapped to the
    // view, whose order and grouping may differ.
    for (int r = 0; r < d.RecordCount(); ++r)
      if (d.ValoreRiga(r, d.FindField(chiave)).toLongLong() == id)
        return g->indiceVista(g->model()->index(r, d.FindField(campo)));
    // An invalid index says that no row has that key; its visualRect would be empty.
    return {};
  }
};

// Only the state icon takes the drop. The same document is released twice on the invoice's row,
// first on the name column and then on the icon, and a link may appear only after the second
// release.
TEST_F(FinestreDerivati, DropDiUnDdtSullIconaDellaFattura) {
  auto* f = Apri<TFrameElencoDocumenti_RK>(50, {"0", "", "", "S", "S", "", "", "", ""});
  ASSERT_TRUE(f);
  ElencoDocumenti& e = f->elenco();
  // The list must stand on document 10 before the drag text is taken, since that text tells the
  // drop which document is being dragged.
  ASSERT_TRUE(e.PosizionaSu(10));
  QMimeData dati;
  dati.setText(e.TestoTrascinamento());
  QTreeView* v = f->griglia()->vista();
  // The cell is looked up again at each release, so no index is kept across a drop that may have
  // reloaded the list. The scroll comes before visualRect because the rectangle is in viewport
  // coordinates and moves with it.
  const auto rilascia = [&](const char* campo) {
    const QModelIndex c = Cella(f->griglia(), e.TDoc, "PROGRESSIVO", 20, campo);
    EXPECT_TRUE(c.isValid());
    v->scrollTo(c);
    orv::test::Rilascia(v->viewport(), dati, v->visualRect(c).center());
  };
  // The refused drop goes first, while DEST_TESTA is still empty; after the accepted one a count
  // of zero could no longer prove anything.
  rilascia("RAGSOC1");
  EXPECT_EQ(p.valore("select count(*) from DEST_TESTA").toInt(), 0);
  rilascia("ICONA");
  // The link is stored from both ends, each as type, underscore, number and a closing bar: 10
  // points to FAT_20 and 20 points back to DDT_10.
  EXPECT_EQ(p.valore("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=10").toString(), "FAT_20|");
  EXPECT_EQ(p.valore("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=20").toString(), "DDT_10|");
}

// "Crea documenti derivati" > "FATTURA" on the selected delivery note: the options dialog, then
// "Procedi", then the invoice saved and linked.
TEST_F(FinestreDerivati, DerivatiDalMenuConIlDialogo) {
  auto* f = Apri<TFrameElencoDocumenti_RK>(50, {"0", "", "", "S", "S", "", "", "", ""});
  ASSERT_TRUE(f);
  f->elenco().Seleziona({10});
  QAction* fattura = nullptr;
  // findChildren also reaches the actions of nested submenus, which the menu's own actions() would
  // not list. The entry is recognised by its object name, not by its text.
  for (QAction* a : f->menuAvanzati()->findChildren<QAction*>())
    if (a->objectName() == "MMMMM_FAT") fattura = a;
  ASSERT_TRUE(fattura);
  bool procedi = false;
  // The timer is armed before the trigger because the trigger does not return until the dialog is
  // closed. The callback therefore runs inside the dialog's own event loop.
  QTimer::singleShot(300, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->inherits("QDialog"))
        for (QPushButton* b : w->findChildren<QPushButton*>())
          if (b->text() == "Procedi") {
            // The flag is set before the press and the function returns right after it, because
            // the press may close the dialog and leave the widget lists being walked out of date.
            procedi = true;
            QTest::mouseClick(b, Qt::LeftButton);
            return;
          }
  });
  fattura->trigger();
  QApplication::processEvents();
  EXPECT_TRUE(procedi);
  // The fixture's own invoice is number 20, so a highest number above 20 proves that a new invoice
  // was saved.
  const qint64 fat = p.valore("select max(PROGRESSIVO) from DOCT where TIPODOC='FAT'").toLongLong();
  EXPECT_GT(fat, 20);
  EXPECT_EQ(p.valore("select DESTINAZIONE_T from DEST_TESTA where ORIGINE_T=10").toString(), QString("FAT_%1|").arg(fat));
}

// Follows a stock of 10 down to zero: the tick gives 8 to row 301, the typed quantity gives the
// last 2 to row 302, and the button then turns both assignments into one delivery note.
TEST_F(FinestreDerivati, EvasioneSpuntaQuantitaDigitataEDocumento) {
  auto* f = Apri<TFrameEvasioneOrdini_RK>(43, {"500", "0", "0", ""});
  ASSERT_TRUE(f);
  EvasioneOrdini& ev = f->evasione();
  ASSERT_EQ(ev.TOrd.RecordCount(), 2);
  QTreeView* v = f->griglia()->vista();
  // A press on the tick assigns the proposal.
  const QModelIndex spunta = Cella(f->griglia(), ev.TOrd, "PROGRESSIVO", 301, "SELEZIONATO");
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(spunta).center());
  ASSERT_TRUE(ev.PosizionaSu(301));
  EXPECT_DOUBLE_EQ(ev.TOrd.Value("_QTAASSEGNATA").toDouble(), 8);
  // A quantity typed in "Assegnata" of the other row, then Enter.
  const QModelIndex assegnata = Cella(f->griglia(), ev.TOrd, "PROGRESSIVO", 302, "_QTAASSEGNATA");
  // Opening the editor moves the focus into it, which is how it is found below. The view needs the
  // focus and the current cell first.
  v->setFocus();
  v->setCurrentIndex(assegnata);
  v->edit(assegnata);
  QApplication::processEvents();
  QWidget* editore = QApplication::focusWidget();
  ASSERT_TRUE(editore);
  // Selecting all makes the typed 2 replace the quantity already in the cell instead of being
  // added to its digits.
  QTest::keyClick(editore, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(editore, "2");
  QTest::keyClick(editore, Qt::Key_Return);
  QApplication::processEvents();
  // Value reads the current row, so the cursor is put on 302 before the checks. Its availability
  // is 10 - 8 - 2 = 0.
  ASSERT_TRUE(ev.PosizionaSu(302));
  EXPECT_DOUBLE_EQ(ev.TOrd.Value("_QTAASSEGNATA").toDouble(), 2);
  EXPECT_DOUBLE_EQ(ev.TOrd.Value("_QTADISP").toDouble(), 0);
  // The popup of an order from a customer has no fulfilment by quantity.
  f->PreparaMenu();
  // Starts as true so that the check also fails when the entry is not found at all, and not only
  // when it is visible.
  bool perQuantita = true;
  for (QAction* a : f->popup()->findChildren<QAction*>())
    if (a->text() == QString::fromUtf8("Imposta evasione per quantità")) perQuantita = a->isVisible();
  EXPECT_FALSE(perQuantita);
  ASSERT_TRUE(f->bottoneCrea()->isEnabled());
  EXPECT_TRUE(f->bottoneCrea()->text().startsWith("CREA \"DOC. DI TRASPORTO\""));
  QTest::mouseClick(f->bottoneCrea(), Qt::LeftButton);
  QApplication::processEvents();
  // The fixture already holds one delivery note, so two means that exactly one was created. Row
  // 302 is then left partly fulfilled, with 2 of its 8.
  EXPECT_EQ(p.valore("select count(*) from DOCT where TIPODOC='DDT'").toInt(), 2);
  EXPECT_DOUBLE_EQ(p.valore("select QTAEVASA from DOCD where PROGRESSIVO=302").toDouble(), 2);
}

// The subject card's orders page asks the registry for the item card's orders page, under its
// own name and with the subject: the frame lists that subject's orders only.
TEST_F(FinestreDerivati, PaginaOrdiniDelSoggetto) {
  // A second subject with an order of its own makes a missing filter visible: without it each
  // frame would list 301, 302 and 401 together.
  documento(40, "ODC", QDate::currentDate(), {{"FILIDESTDOC", 501}, {"NUMERAZIONE", "40"}, {"CAUSALE", "VEN"}});
  riga(401, 40, 10, "A", "Cavo", 3, 2, {{"ARTICOLO", 1}, {"FIXEVASA", "N"}, {"ODC", "S"}});
  QWidget pagina;
  for (const auto& [soggetto, righe] : QList<QPair<QString, QList<qint64>>>{{"500", {301, 302}}, {"501", {401}}}) {
    SCOPED_TRACE(soggetto.toStdString());
    QWidget* w = RegistroPagineArticolo::di(p.dm()).crea(PaginaOrdini, &pagina, "FrameOrdini",
                                                           {soggetto, "0", 0, QString()});
    auto* f = qobject_cast<TFrameEvasioneOrdini_RK*>(w);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->objectName(), "FrameOrdini");
    EXPECT_EQ(f->parentWidget(), &pagina);
    QList<qint64> viste;
    for (int r = 0; r < f->evasione().TOrd.RecordCount(); ++r)
      viste << f->evasione().TOrd.ValoreRiga(r, f->evasione().TOrd.FindField("PROGRESSIVO")).toLongLong();
    // The order of the rows is not under test, so the numbers are sorted before they are compared.
    std::sort(viste.begin(), viste.end());
    EXPECT_EQ(viste, righe);
    // Both turns use the same parent and the same object name, so the first frame is removed
    // before the second one is created.
    delete f;
  }
}

// The hidden button recomputes the current row's item from the stock the list holds now.
TEST_F(FinestreDerivati, EvasioneBottoneNascostoRicalcolaLaDisponibilita) {
  auto* f = Apri<TFrameEvasioneOrdini_RK>(43, {"500", "0", "0", ""});
  ASSERT_TRUE(f);
  EvasioneOrdini& ev = f->evasione();
  ASSERT_EQ(ev.TOrd.RecordCount(), 2);
  ASSERT_TRUE(f->button1());
  // The host window is already shown, so a false here means that the button itself is hidden and
  // not merely inside a window that is not visible yet.
  EXPECT_FALSE(f->button1()->isVisible());
  QTreeView* v = f->griglia()->vista();
  const QModelIndex spunta = Cella(f->griglia(), ev.TOrd, "PROGRESSIVO", 301, "SELEZIONATO");
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(spunta).center());
  ASSERT_TRUE(ev.PosizionaSu(301));
  ASSERT_DOUBLE_EQ(ev.TOrd.Value("_QTAASSEGNATA").toDouble(), 8);
  // The stock the rows carry changes under them (a reload of the item): availability is stale.
  EseguiSQLSuDataSet(ev.TOrd, "update DATASET set GIAC=15", QVariantList{}, QVariantList{}, false);
  // The rows now carry a stock of 15, but the availability is still the old 10 - 8 = 2. This
  // proves that the change alone recomputes nothing and that the button is what does it.
  ASSERT_TRUE(ev.PosizionaSu(302));
  ASSERT_DOUBLE_EQ(ev.TOrd.Value("_QTADISP").toDouble(), 2);
  // click() works on a hidden button as long as it is enabled. The current row is 302, yet row 301
  // must change too because it has the same item: 15 - 8 = 7 on both.
  f->button1()->click();
  for (qint64 riga : {301, 302}) {
    ASSERT_TRUE(ev.PosizionaSu(riga));
    EXPECT_DOUBLE_EQ(ev.TOrd.Value("_QTADISP").toDouble(), 7) << riga;
  }
}

// Goes from the search to the pivot and from there to the chart: the ticked row field and the
// chosen data field fill the pivot, and the chart draws its result.
TEST_F(FinestreDerivati, MovimentiPivotEGrafico) {
  auto* f = Apri<TFrameMovMag_RK>(100, {"0", "1", "0", "", "A1"});
  ASSERT_TRUE(f);
  EXPECT_EQ(f->caption()->text(), "FILTRO MOVIMENTI (Articolo: A1)");
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery"), Qt::LeftButton);
  QApplication::processEvents();
  // The three movements are the delivery note's row 101 and the order's rows 301 and 302.
  ASSERT_EQ(f->movimenti().TMemMov.RecordCount(), 3);
  // The pivot by document type, of the quantities.
  QListWidget* righe = f->campiRighe();
  // The list must offer the type's description and not its bare code. FAIL leaves the test at
  // once, so the pivot is not built on a wrong list.
  for (int i = 0; i < righe->count(); ++i)
    if (righe->item(i)->data(Qt::UserRole).toString() == "TIPODOC") FAIL() << "TIPODOC is not offered";
  for (int i = 0; i < righe->count(); ++i)
    if (righe->item(i)->data(Qt::UserRole).toString() == "DESCR_TIPODOC") righe->item(i)->setCheckState(Qt::Checked);
  // The field is chosen by the data behind the entry, so the check does not depend on the caption
  // shown to the user.
  f->campoDati()->setCurrentIndex(f->campoDati()->findData("QTA"));
  QApplication::processEvents();
  ModelloTabellaPivot* m = f->modelloPivot();
  EXPECT_EQ(m->pivot().righe, (QStringList{"DOC. DI TRASPORTO", "ORDINE DA CLIENTE"}));
  // The total is 4 from the delivery note plus 8 and 8 from the order.
  EXPECT_DOUBLE_EQ(m->pivot().totale, 20);
  ASSERT_TRUE(f->grafico()->chart());
  ASSERT_EQ(f->grafico()->chart()->series().size(), 1);
  EXPECT_TRUE(qobject_cast<QPieSeries*>(f->grafico()->chart()->series().first()));
  // The pie is the kind drawn at first. After the menu choice there must still be a single series,
  // so the columns have replaced the pie and not been added to it.
  for (QAction* a : f->menuGrafico()->findChildren<QAction*>())
    if (a->text() == "Diagramma a colonna") a->trigger();
  ASSERT_EQ(f->grafico()->chart()->series().size(), 1);
  EXPECT_TRUE(qobject_cast<QBarSeries*>(f->grafico()->chart()->series().first()));
}

// The chart's "Stampa" previews the chart as drawn: its picture under the chart's title.
TEST_F(FinestreDerivati, MovimentiStampaDelGraficoNeMostraLImmagine) {
  // A print service that prints nothing and records each preview's title and pictures, so the test
  // can inspect what the frame would have shown.
  struct Anteprime : IDispositiviStampa {
    QStringList titoli;
    QList<QImage> immagini;
    QStringList Stampanti() override { return {}; }
    void Anteprima(QTextDocument& d, const QString& titolo) override {
      titoli << titolo;
      // Pictures in a text document are fragments whose format names a resource. The walk visits
      // each fragment of each block and copies the image out during the call, while the document
      // is certainly alive.
      for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
        for (auto f = b.begin(); !f.atEnd(); ++f)
          if (f.fragment().charFormat().isImageFormat())
            immagini << d.resource(QTextDocument::ImageResource,
                                   QUrl(f.fragment().charFormat().toImageFormat().name()))
                            .value<QImage>();
    }
    bool Stampa(QTextDocument&, const QString&, int, QString&) override { return false; }
    bool Designer(const QString&) override { return false; }
  };
  // The plain pointer is taken before the move, which empties the unique_ptr; the test reads the
  // recorded previews through it afterwards.
  auto proprie = std::make_unique<Anteprime>();
  Anteprime* anteprime = proprie.get();
  p.dm().registra<IDispositiviStampa>(std::move(proprie));
  auto* f = Apri<TFrameMovMag_RK>(100, {"0", "1", "0", "", "A1"});
  ASSERT_TRUE(f);
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery"), Qt::LeftButton);
  QApplication::processEvents();
  QListWidget* righe = f->campiRighe();
  for (int i = 0; i < righe->count(); ++i)
    if (righe->item(i)->data(Qt::UserRole).toString() == "DESCR_TIPODOC") righe->item(i)->setCheckState(Qt::Checked);
  QApplication::processEvents();
  ASSERT_TRUE(f->grafico()->chart());
  QAction* stampa = nullptr;
  for (QAction* a : f->menuGrafico()->actions())
    if (a->text() == "Stampa") stampa = a;
  ASSERT_TRUE(stampa);
  stampa->trigger();
  EXPECT_EQ(anteprime->titoli, QStringList{"Grafico movimentazione articoli"});
  ASSERT_EQ(anteprime->immagini.size(), 1);
  EXPECT_FALSE(anteprime->immagini.first().isNull());
  // The picture must be as large as a grab of the chart view, so the chart is printed at the size
  // it has on screen.
  EXPECT_EQ(anteprime->immagini.first().size(), f->grafico()->grab().size());
}

}  // namespace
