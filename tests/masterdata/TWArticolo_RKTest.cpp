// The item card and its pages on screen (offscreen), driven as a user does: typing into the
// editors, clicking the buttons, choosing pages, dropping texts on the grids.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include "masterdata/ui/RegistroPagineArticolo.h"
#include "masterdata/ui/TFrameAlberoArticoli_RK.h"
#include "masterdata/ui/TFrameConnessioni_RK.h"
#include "masterdata/ui/TFrameDistinta_RK.h"
#include "masterdata/ui/TWAlberoGruppi_RK.h"
#include "masterdata/ui/TWArticolo_RK.h"
#include "tests/masterdata/SupportoSchedaArticolo.h"
#include "tests/support/Rilascio.h"

namespace {

using orv::TWArticolo_RK;

// Opens item cards, alone or beside their pages and the group tree, edits them through their
// widgets and compares the editors, the messages and the stored rows. Apri shows a card for an id,
// with 0 for a new item, and Digita enters a field and leaves it so that the card takes the value.
// A stored item opens locked, so tests that change one press the lock button first, while a new
// item can be edited at once. The destructor deletes the cards and group pickers still open.
class Finestra : public orv::test::SuArticoli {
 protected:
  ~Finestra() override {
    // Collected first and held by QPointer: a window destroyed along with another leaves a null
    // entry, which delete ignores.
    QList<QPointer<QWidget>> schede;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TWArticolo_RK*>(w) || qobject_cast<orv::TWAlberoGruppi_RK*>(w)) schede << w;
    for (const QPointer<QWidget>& w : schede) delete w.data();
  }
  // With `id` at 0 and `clone` set, the new card starts as a copy of that item. The fixture
  // deletes the window, not the caller.
  TWArticolo_RK* Apri(qint64 id, qint64 clone = 0) {
    auto* w = new TWArticolo_RK(dm, id, clone);
    w->show();
    return w;
  }
  // Types into an editor and leaves it, as the user does with Tab.
  void Digita(TWArticolo_RK& w, const QString& campo, const QString& testo) {
    // An unknown field name gives null: the assert stops this helper, but the calling test goes
    // on.
    QLineEdit* e = w.Editor(campo);
    ASSERT_NE(e, nullptr) << campo.toStdString();
    e->setFocus();
    e->selectAll();
    // Deletes the old text on its own, so that an empty `testo` leaves the field empty.
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, testo);
    // Sent by hand: the card takes the value when the editing ends, and keyClicks alone doesn't
    // end it.
    emit e->editingFinished();
  }
  static void Rilascia(QWidget* bersaglio, const QString& testo) { orv::test::Rilascia(bersaglio, testo); }
};

TEST_F(Finestra, PartiDiCodiceMarcateESalvataggioSullaSeconda) {
  TWArticolo_RK* w = Apri(0);
  EXPECT_EQ(w->windowTitle(), "Nuovo Articolo");
  // A new item has nothing to unlock, so the save button is there from the start in place of the
  // lock.
  EXPECT_TRUE(w->BSalva()->isVisible());
  EXPECT_FALSE(w->BloccaSblocca()->isVisible());
  Digita(*w, "FAMART", "A");
  Digita(*w, "CODART", "x");
  // The missing middle part leaves its place between the dots, and the "x" typed is turned into a
  // capital.
  EXPECT_EQ(w->Editor("CODCOMPOSTO")->text(), "A..X");
  // The empty part is marked, and with it the composed code; the part already filled isn't.
  EXPECT_TRUE(w->Editor("CATART")->property("marcato").toBool());
  EXPECT_TRUE(w->Editor("CODCOMPOSTO")->property("marcato").toBool());
  EXPECT_FALSE(w->Editor("FAMART")->property("marcato").toBool());
  QTest::mouseClick(w->BSalva(), Qt::LeftButton);
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgCodiceNonValorizzato});
  QWidget* fuoco = w->focusWidget();
  // The field has both an editor and a combo box around it, and either may hold the focus.
  EXPECT_TRUE(fuoco == w->Editor("CATART") || fuoco == w->findChild<QComboBox*>("CATART"));
  // Filled, the first save gives it its id and its caption.
  Digita(*w, "CATART", "B");
  Digita(*w, "POSIZIONE1", "S1");
  QTest::mouseClick(w->BSalva(), Qt::LeftButton);
  // gen_id with step 0 reads the generator without moving it, so this is the id that the save has
  // just taken.
  const qint64 id = Sql("select gen_id(GEN_ARTICOLI_ID, 0) from RDB$DATABASE").toLongLong();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Articolo: (%1)  -  A.B.X").arg(id));
  EXPECT_EQ(w->Editor("PROGRESSIVO")->text(), QString::number(id));
  EXPECT_FALSE(w->BSalva()->isVisible());
  // The position is typed on the card but stored in another table, whose row needs the item's new
  // id.
  EXPECT_EQ(Sql("select POSIZIONE1 from COLLOCAZIONI where ARTICOLO=?", {id}).toString(), "S1");
}

TEST_F(Finestra, CopiaSenzaBarcodeNeGiacenza) {
  const qint64 base = Articolo("TEC", "STD", "OP1", "CODICEEAN13, GIAC, PV1", {"8001", 9, 12.345});
  TWArticolo_RK* w = Apri(0, base);
  // The copy gets a suffix on the last code part, so its full code differs from that of the item
  // copied.
  EXPECT_EQ(w->Editor("CODART")->text(), "OP1 -bis");
  EXPECT_EQ(w->Editor("CODCOMPOSTO")->text(), "TEC.STD.OP1 -bis");
  // Barcode and stock belong to the original item alone, so the copy starts without them.
  EXPECT_EQ(w->Editor("CODICEEAN13")->text(), "");
  EXPECT_EQ(w->Editor("GIAC")->text(), "0,00");
  EXPECT_EQ(w->Editor("PV1")->text(), "12,345");  // as many decimals as the price holds
}

TEST_F(Finestra, SenzaGruppoMerceologicoConLaModalitaO) {
  // Written before the card opens, with the one setting that the test is about.
  Configura("GRUPPOMERC_ARTICOLI=O");
  TWArticolo_RK* w = Apri(0);
  Digita(*w, "FAMART", "A");
  Digita(*w, "CATART", "B");
  Digita(*w, "CODART", "C");
  QTest::mouseClick(w->BSalva(), Qt::LeftButton);
  EXPECT_EQ(Messaggi(), QStringList{orv::MsgGruppoRifiuto});
  // The refusal comes before anything is written; the card keeps its edits and can still be saved.
  EXPECT_EQ(Sql("select count(*) from ARTICOLI").toInt(), 0);
  EXPECT_TRUE(w->BSalva()->isVisible());
}

TEST_F(Finestra, BloccataNonSiScriveEChiDiritoNonHaNonSblocca) {
  const qint64 id = Articolo("A", "B", "C", "COSTOLORDO", {10});
  TWArticolo_RK* w = Apri(id);
  EXPECT_TRUE(w->Editor("COSTOLORDO")->isReadOnly());
  QTest::mouseClick(w->BloccaSblocca(), Qt::LeftButton);
  EXPECT_FALSE(w->Editor("COSTOLORDO")->isReadOnly());
  // Typed as Italians type it, and the chain of costs follows.
  Digita(*w, "COSTOLORDO", "1.250,75");
  // The dot separates the thousands and the comma the decimals: "1.250,75" is 1250.75.
  EXPECT_DOUBLE_EQ(w->scheda().Record().Value("COSTOLORDO").toDouble(), 1250.75);
  // No discounts are set on the item, so the net cost at the end of the chain equals the gross
  // one.
  EXPECT_EQ(w->Editor("COSTONETTISSIMO")->text(), "1.250,75");
  EXPECT_TRUE(w->BSalva()->isVisible());
  w->close();  // refused with pending edits
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Messaggi().last(), orv::MsgSchedaSalvaAnnulla);
  QTest::mouseClick(w->BAnnulla(), Qt::LeftButton);
  // Cancelling brings back the stored 10, and with no edits pending the card may be closed again.
  EXPECT_EQ(w->Editor("COSTOLORDO")->text(), "10,00");

  // Changes the user before the second card opens; the first card has no edits pending by now.
  SolaLettura();
  TWArticolo_RK* ospite = Apri(id);
  QTest::mouseClick(ospite->BloccaSblocca(), Qt::LeftButton);
  QTest::mouseClick(ospite->BloccaSblocca(), Qt::LeftButton);
  // A user with INSEMOD_ART at N can look at the card, but its fields stay read-only.
  EXPECT_TRUE(ospite->Editor("COSTOLORDO")->isReadOnly());
  EXPECT_FALSE(ospite->scheda().Sbloccata());
}

TEST_F(Finestra, PagineCostruiteUnaVoltaEAllegatiDopoIlPrimoSalvataggio) {
  // Count how many times each page is built; the functions registered below raise them by
  // reference, so they must live as long as the cards can open pages.
  int movimenti = 0, allegati = 0;
  auto& registro = orv::RegistroPagineArticolo::di(dm);
  registro.registra(orv::PaginaMovimenti, [&](QWidget* p, const QString& nome, const QVariantList&) {
    ++movimenti;
    auto* f = new QWidget(p);
    // The page takes the name it was asked under, by which the checks further down recognise it.
    f->setObjectName(nome);
    return f;
  });
  QVariantList parametriAllegati;
  registro.registra(orv::PaginaDocumentazione, [&](QWidget* p, const QString& nome, const QVariantList& a) {
    ++allegati;
    // Kept to check what the card passes to the page that shows the attachments.
    parametriAllegati = a;
    auto* f = new QWidget(p);
    f->setObjectName(nome);
    return f;
  });
  TWArticolo_RK* w = Apri(0);
  w->SceltaPaginaClick(2);
  // An item never saved has no id to tie attachments to, so the page isn't opened.
  EXPECT_EQ(w->RaccoglitorePagine()->currentIndex(), 0);
  Digita(*w, "FAMART", "A");
  Digita(*w, "CATART", "B");
  Digita(*w, "CODART", "C");
  // No page change while editing.
  w->SceltaPaginaClick(6);
  EXPECT_EQ(w->RaccoglitorePagine()->currentIndex(), 0);
  QTest::mouseClick(w->BSalva(), Qt::LeftButton);
  w->SceltaPaginaClick(2);
  // The same page opens after the save, which has given the item its id.
  EXPECT_EQ(w->RaccoglitorePagine()->currentWidget()->objectName(), "DOCESTERNI");
  EXPECT_EQ(allegati, 1);
  // The page is told which table and which row it works for.
  EXPECT_EQ(parametriAllegati.value(2).toString(), "ARTICOLI");
  EXPECT_EQ(parametriAllegati.value(3).toLongLong(), w->scheda().Articolo());
  // Goes to page 6, back to 1 and to 6 again: the second visit must find the page already built.
  for (int volta = 0; volta < 2; ++volta) {
    w->SceltaPaginaClick(6);
    EXPECT_EQ(w->RaccoglitorePagine()->currentWidget()->objectName(), "PAGINA_MOVIM");
    w->SceltaPaginaClick(1);
  }
  EXPECT_EQ(movimenti, 1);
  // The card's first page plus the two built on request.
  EXPECT_EQ(w->RaccoglitorePagine()->count(), 3);
  // Another card of the same item builds its own.
  TWArticolo_RK* altra = Apri(w->scheda().Articolo());
  altra->SceltaPaginaClick(6);
  // Built pages belong to their card and aren't shared, even between two cards of the same item.
  EXPECT_EQ(movimenti, 2);
  // A page nobody registered stays empty.
  altra->SceltaPaginaClick(7);
  // The empty page is still added and shown under its own name; only the frame is missing.
  EXPECT_EQ(altra->FOrdini(), nullptr);
  EXPECT_EQ(altra->RaccoglitorePagine()->currentWidget()->objectName(), "PAGINA_ORDIN");
}

TEST_F(Finestra, StessoArticoloTrascinatoDueVolteSulleConnessioni) {
  const qint64 id = Articolo("A", "B", "C");
  TWArticolo_RK* w = Apri(id);
  w->SceltaPaginaClick(5);
  ASSERT_NE(w->FConnessioni(), nullptr);
  // Drops go to the grid's viewport, which is the widget that receives them.
  QWidget* griglia = w->FConnessioni()->GrigliaConnessioni()->viewport();
  const QString x = "<ARTICOLI><RIGHE><RIGA><LISTINO_PROVENIENZA>SONEPAR</LISTINO_PROVENIENZA>"
                    "<SIGLA>ABB</SIGLA><SIGLACODICE>A1</SIGLACODICE><EAN>8001</EAN>"
                    "<EANCONFEZIONE>8002</EANCONFEZIONE></RIGA></RIGHE></ARTICOLI>";
  // Dropped twice with the same list and code: the second time finds the row already there and
  // adds none.
  Rilascia(griglia, x);
  Rilascia(griglia, x);
  QAbstractItemModel* righe = w->FConnessioni()->GrigliaConnessioni()->model();
  EXPECT_EQ(righe->rowCount(), 1);
  // The two barcodes of the text, 8001 and 8002, stored once each and not four times.
  EXPECT_EQ(Sql("select count(*) from BARCODE where ARTICOLO=?", {id}).toInt(), 2);
  // "Carica costi" fills the columns "Data lis." and "Costo" from the price lists.
  fonte->testi.insert("SONEPAR|A1",
                      "<ARTICOLI><RIGHE><RIGA><ULTAGGIORNAMENTO>01/03/2026</ULTAGGIORNAMENTO>"
                      "<NPEZZI>1</NPEZZI><PRZNETTISSIMO>7,5</PRZNETTISSIMO></RIGA></RIGHE></ARTICOLI>");
  for (QAction* a : w->FConnessioni()->PopMenu()->actions())
    if (a->text() == "Carica costi") a->trigger();
  // Finds a column by its caption, so the checks don't depend on the order of the columns; -1
  // gives an invalid index and an empty value.
  const auto colonna = [righe](const QString& caption) {
    for (int c = 0; c < righe->columnCount(); ++c)
      if (righe->headerData(c, Qt::Horizontal).toString() == caption) return c;
    return -1;
  };
  EXPECT_EQ(righe->index(0, colonna("Data lis.")).data().toString(), "01/03/2026");
  // 7,5 for one piece, shown with five decimals.
  EXPECT_EQ(righe->index(0, colonna("Costo")).data().toString(), "7,50000");
  // Another item's barcode is never written.
  Articolo("X", "Y", "Z", "CODICEEAN13", {"999"});
  // The barcode typed into the dialog is the one just given to the other item.
  dialoghi->risposte = {{1, QVariantList{"999"}}};
  // Answers the question with the button after the first, which turns the barcode down.
  interazione.risposte = {orv::PrimoPulsante + 1};
  QTest::mouseClick(w->FConnessioni()->BNuovo(), Qt::LeftButton);
  EXPECT_EQ(Messaggi().last(), orv::DomandaBarcodeAssegnato);
  // Still the two from the drop: 999 was not added.
  EXPECT_EQ(Sql("select count(*) from BARCODE where ARTICOLO=?", {id}).toInt(), 2);
}

TEST_F(Finestra, DistintaTrascinataSulKit) {
  // Costs 50 per 100 pieces, so 0.5 each; the next item costs 2 a piece.
  const qint64 a = Articolo("A", "B", "1", "PRZQTA, COSTOLORDO", {100, 50});
  const qint64 b = Articolo("A", "B", "2", "PRZQTA, COSTOLORDO", {1, 2});
  const qint64 kit = Articolo("A", "B", "KIT");
  TWArticolo_RK* w = Apri(kit);
  w->SceltaPaginaClick(3);
  ASSERT_NE(w->FDistinta(), nullptr);
  QWidget* griglia = w->FDistinta()->Griglia()->viewport();
  // Three rows: two of the first item, one of the kit itself and three of the second item.
  const QString testo = QStringLiteral(
      "<ARTICOLI_OV><RIGHE><RIGA><PROGRESSIVO>%1</PROGRESSIVO><_QTASEL>2</_QTASEL></RIGA>"
      "<RIGA><PROGRESSIVO>%2</PROGRESSIVO><_QTASEL>1</_QTASEL></RIGA><RIGA><PROGRESSIVO>%3"
      "</PROGRESSIVO><_QTASEL>3</_QTASEL></RIGA></RIGHE></ARTICOLI_OV>").arg(a).arg(kit).arg(b);
  // Locked, the card refuses it.
  Rilascia(griglia, testo);
  EXPECT_EQ(Messaggi().last(), orv::MsgSchedaBloccataDistinta);
  EXPECT_EQ(w->FDistinta()->Griglia()->model()->rowCount(), 0);
  // The lock button is on the first page, so the test goes back there before trying again.
  w->SceltaPaginaClick(1);
  QTest::mouseClick(w->BloccaSblocca(), Qt::LeftButton);
  w->SceltaPaginaClick(3);
  Rilascia(griglia, testo);
  // Two rows out of three: a kit can't contain itself, so its own row is left out.
  EXPECT_EQ(w->FDistinta()->Griglia()->model()->rowCount(), 2);
  // The row keeps its place in the dropped text, third, even though the second was skipped.
  EXPECT_EQ(Sql("select ORDINAMENTO from DISTART where ART2=?", {b}).toInt(), 3);
  // 2 x 50 / 100 = 1 for the first item and 3 x 2 = 6 for the second: the kit costs 7.
  EXPECT_DOUBLE_EQ(w->scheda().Record().Value("COSTOLORDO").toDouble(), 7);
  EXPECT_FALSE(w->FDistinta()->Flag()->isHidden());
}

TEST_F(Finestra, LaSchedaSiApreDalModuloDatiEVieneInPrimoPiano) {
  orv::RegistraSchedeArticoli(dm);
  const qint64 id = Articolo("A", "B", "C");
  const QString nome = QStringLiteral("Visualizza_Articolo_%1").arg(id);
  dm.servizio<orv::ISchedeAnagrafiche>().SchedaArticolo(nome, id, 0);
  // The same name again: the card already open is brought forward and no second one is made.
  dm.servizio<orv::ISchedeAnagrafiche>().SchedaArticolo(nome, id, 0);
  int trovate = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* c = qobject_cast<TWArticolo_RK*>(w); c && c->objectName() == nome) {
      // Counted over all top-level windows, as a duplicate would carry the same object name.
      ++trovate;
      EXPECT_TRUE(c->isVisible());
      EXPECT_EQ(c->windowTitle(), QStringLiteral("Articolo: (%1)  -  A.B.C").arg(id));
    }
  EXPECT_EQ(trovate, 1);
}

TEST_F(Finestra, IlSelettoreDeiGruppiScriveIlCodiceCompleto) {
  orv::AlberoArticoli albero(dm, 0);
  // The id returned for the root is what ties the second group under it.
  const qint64 impianti = albero.Nuovo(orv::ComeNuovo::Radice, 0, "IMPIANTI", "");
  albero.Nuovo(orv::ComeNuovo::Sotto, impianti, "ELETTRICI", "");
  const qint64 id = Articolo("A", "B", "C");
  auto scheda = std::make_unique<orv::SchedaArticolo>(dm, id, 0);
  // The order matters: the record is loaded, then unlocked, and only then put into editing,
  // without which the picker could not write to it.
  ASSERT_TRUE(scheda->Mostra());
  scheda->BloccaSblocca();
  ASSERT_TRUE(scheda->Modifica());
  auto* picker = new orv::TWAlberoGruppi_RK(dm);
  // The picker writes straight into the card's record, so the card must outlive the choice.
  picker->D = &scheda->Record();
  picker->Campo = "GRUPPOMERC";
  picker->show();
  QTreeWidget* t = picker->Frame()->Albero();
  ASSERT_GE(t->topLevelItemCount(), 1);
  QTreeWidgetItem* radice = t->findItems("IMPIANTI", Qt::MatchExactly).value(0);
  ASSERT_NE(radice, nullptr);
  radice->setExpanded(true);  // loads its children
  ASSERT_EQ(radice->childCount(), 1);
  // Both current and selected, as a click by the user would leave it.
  t->setCurrentItem(radice->child(0));
  radice->child(0)->setSelected(true);
  QTest::mouseClick(picker->BSalva(), Qt::LeftButton);
  // The whole path from the root, joined by dots, not just the name of the group chosen.
  EXPECT_EQ(scheda->Record().Value("GRUPPOMERC").toString(), "IMPIANTI.ELETTRICI");
}

}  // namespace

namespace {

TEST_F(Finestra, AlberoCaricatoUnLivelloAllaVolta) {
  orv::AlberoArticoli albero(dm, 0);
  const qint64 radice = albero.Nuovo(orv::ComeNuovo::Radice, 0, "IMPIANTI", "");
  const qint64 figlio = albero.Nuovo(orv::ComeNuovo::Sotto, radice, "ELETTRICI", "");
  const qint64 nipote = albero.Nuovo(orv::ComeNuovo::Sotto, figlio, "CAVI", "");
  // On the stack, so it goes away at the end of the test, before the data module it uses.
  orv::TFrameAlberoArticoli_RK f(dm);
  f.InitAlbero(0);
  QTreeWidgetItem* r = f.FindNodo(radice);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(f.FindNodo(figlio), nullptr);  // not loaded until expanded
  r->setExpanded(true);
  QTreeWidgetItem* e = f.FindNodo(figlio);
  ASSERT_NE(e, nullptr);
  // One child is counted before the node is expanded: this gives it the mark to open it, while its
  // real children are loaded only on expansion.
  EXPECT_EQ(e->childCount(), 1);  // marked as having children
  EXPECT_FALSE(f.Menu()->isEmpty());
  // Collapsed, its children go.
  r->setExpanded(false);
  // Nodes are found only while loaded, so a pointer to a child is no good once its parent is
  // collapsed.
  EXPECT_EQ(f.FindNodo(figlio), nullptr);
  // "Refresh totale" reselects a first-level node (its root is loaded again), not a
  // second-level one.
  r->setExpanded(true);
  f.FindNodo(figlio)->setSelected(true);
  f.Comando("Refresh totale");
  // Looked up again, because the refresh rebuilds the nodes and earlier pointers must not be used.
  ASSERT_NE(f.FindNodo(figlio), nullptr);
  EXPECT_TRUE(f.FindNodo(figlio)->isSelected());
  f.FindNodo(figlio)->setExpanded(true);
  f.Albero()->clearSelection();
  f.FindNodo(nipote)->setSelected(true);
  f.Comando("Refresh totale");
  // The refresh loads again only the level below the root, so the deeper node isn't there to be
  // selected.
  EXPECT_EQ(f.FindNodo(nipote), nullptr);
  EXPECT_NE(f.FindNodo(radice), nullptr);
  // A user who may not change items gets no menu at all.
  SolaLettura();
  // The menu is built by InitAlbero, so the change of user takes effect only once it is called
  // again.
  f.InitAlbero(0);
  EXPECT_TRUE(f.Menu()->isEmpty());
  f.InitAlbero(1);
  EXPECT_TRUE(f.Menu()->isEmpty());
}

}  // namespace

namespace {

// A card deleted while shown, the focus in its description (the program's end with cards open):
// QWidget's destructor hides it and the focus moves out, after the card's members are gone;
// the card's handler of the application's focus signal must not run then.
TEST_F(Finestra, CancellataMentreMostrataColFuocoNellaDescrizione) {
  const qint64 id = Articolo("TEC", "STD", "OP1", "PV1", {12.5});
  // Repeated, so that what one deleted card leaves behind would show up with the next.
  for (int volta = 0; volta < 3; ++volta) {
    auto* w = Apri(id);
    w->activateWindow();
    auto* descrizione = w->findChild<QPlainTextEdit*>("DESCRIZIONE");
    ASSERT_NE(descrizione, nullptr);
    descrizione->setFocus();
    // Lets the activation and the focus change arrive before going on.
    QApplication::processEvents();
    w->Editor("CODART")->setFocus();  // the handler runs while the card lives
    QApplication::processEvents();
    // The focus goes back into the description, so that the card is deleted with the focus inside
    // it.
    descrizione->setFocus();
    QApplication::processEvents();
    delete w;
    // Delivers whatever the deletion has left in the queue while the test is still running.
    QApplication::processEvents();
  }
  // Nothing keeps the focus once the last card is gone.
  EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

}  // namespace
