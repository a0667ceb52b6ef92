// The plant and contract windows driven as a user drives them, offscreen on a real main database
// and documents store: the tree's search and drops, the drag menu, the contract page's links,
// the plant card's save, lock, duration and cover drop, the operations' numbers and drops, the
// contract card's required fields and a template dropped on a customer's contract list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QDateEdit>
#include <QDropEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "jobs/ServiziImpianti.h"
#include "jobs/ui/TFrameElencoContratti.h"
#include "jobs/ui/TFrameElencoImpianti.h"
#include "jobs/ui/TFrameOperazioni.h"
#include "jobs/ui/TWContratto.h"
#include "jobs/ui/TWImpianto.h"
#include "masterdata/ui/RegistroPagineArticolo.h"
#include "schema/defaults/RecordPredefiniti.h"
#include "tests/jobs/SupportoImpianti.h"
#include "tests/support/Rilascio.h"

namespace {

using namespace orv;
using orv::test::ProgrammaDM;

// Searches depth first and returns the first entry whose text begins with the given words, or
// nullptr when none does. Prefix matching lets a test name an entry without its whole text, but a
// short prefix can stop at an earlier entry. Some callers trigger the result without checking it,
// so a renamed menu entry crashes those tests instead of failing an expectation.
QAction* Voce(QMenu* menu, const QString& inizio) {
  for (QAction* a : menu->actions()) {
    if (a->text().startsWith(inizio)) return a;
    // An entry's own text is tested before its submenu is entered, so asking for a submenu's title
    // gives the action that opens it. The caller can then search again inside that one submenu
    // only.
    if (a->menu())
      if (QAction* b = Voce(a->menu(), inizio)) return b;
  }
  return nullptr;
}

// Counts as open only a window of type W that bears the exact object name and is visible. The
// visibility test matters because a closed card may stay among the top-level widgets until its
// deferred deletion is carried out.
template <class W>
QList<W*> Finestre(const QString& nome) {
  QList<W*> l;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<W*>(w); f && f->objectName() == nome && f->isVisible()) l << f;
  return l;
}

using orv::test::Rilascia;

// Builds a plain green 8 by 8 image and returns it encoded in memory. The single colour is what
// allows the cover test to recognise the picture by sampling one pixel after it has been scaled.
QByteArray Png() {
  QImage i(8, 8, QImage::Format_RGB32);
  i.fill(Qt::green);
  QByteArray b;
  QBuffer buf(&b);
  buf.open(QIODevice::WriteOnly);
  i.save(&buf, "PNG");
  return b;
}

// Templates 10 > 11 (ELETTRICO, "M-12X" and "QD12"); customer 5 with 30 > 31, contract 100.
class FinestreImpianti : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a database
    // lacking these records.
    ASSERT_TRUE(DoRecordPredefiniti(p.db()));
    // The tests recognise a row made by the program by its ID being above 1000, while the rows
    // inserted by hand have small IDs. Keep new fixture IDs below that bound.
    test::GeneratoriOltreLeChiavi(p);
    RegistraFinestreImpianti(p.dm());
    test::InserisciSoggetto(p, 5, "Rossi");
    test::InserisciImpianto(p, {.id = 10, .matricola = "M-12X"});
    test::InserisciImpianto(p, {.id = 11, .padre = 10, .codice = "QD12"});
    test::InserisciImpianto(p, {.id = 12, .codice = "ALTRO"});
    test::InserisciImpianto(p, {.id = 30, .cliente = 5});
    test::InserisciImpianto(p, {.id = 31, .padre = 30, .cliente = 5});
    test::InserisciContratto(p, 100, 5, 5, "M-100");
  }
  // The cards returned by Apri are top-level windows that the tests hold only as raw pointers, so
  // they are closed here. A card in edit refuses to close, hence the cancel first. Cancelling a
  // new card already closes it, and the second close relies on the object still being alive at
  // that point, its deletion being deferred.
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* c = qobject_cast<TWImpianto*>(w)) {
        if (c->InModifica()) c->BAnnullaClick();
        c->close();
      }
      if (auto* c = qobject_cast<TWContratto*>(w)) {
        if (c->InModifica()) c->BAnnullaClick();
        c->close();
      }
    }
    QApplication::processEvents();
    // processEvents alone does not carry out deferred deletions when no event loop is running, so
    // they are sent explicitly. Otherwise closed cards could outlive the fixture member p, whose
    // data module they were opened on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The first parameter names the context (TIPICI, CLIENTE, CONTRATTO and so on) and the second
  // the sector or the id it applies to. The frame is shown before it is filled, so that visibility
  // checks and mouse positions mean something; the fixed size leaves empty space below the few
  // rows for drops outside any node. The caller owns the frame, which goes at the end of the test
  // body, before TearDown.
  std::unique_ptr<TFrameElencoImpianti> Albero(const QVariantList& parametri) {
    auto f = std::make_unique<TFrameElencoImpianti>(p.dm());
    f->resize(1024, 500);
    f->show();
    f->InitFrameElencoImpianti(parametri);
    return f;
  }
  // Reads the loaded rows and not the view, so rows hidden in the tree are included, and the order
  // of the list is part of what the tests compare.
  static QList<qint64> Ids(const TFrameElencoImpianti& f) {
    QList<qint64> l;
    for (const RigaImpianto& r : f.Righe()) l << r.value("ID").toLongLong();
    return l;
  }
  // The viewport point of the row of that id (the tree expanded).
  static QPoint Punto(TFrameElencoImpianti& f, qint64 id) {
    // A row under a collapsed parent has an empty rectangle, whose centre would be no usable
    // point. The layout is forced at once because the view would otherwise postpone it until the
    // next pass of the event loop.
    f.Albero()->expandAll();
    f.Albero()->doItemsLayout();
    // The ID is held under Qt::UserRole in the first column. The recursive flag is needed to reach
    // parts below a head, such as 31 under 30, and the search stops at the first hit.
    const QModelIndexList i = f.Modello()->match(f.Modello()->index(0, 0), Qt::UserRole, id, 1,
                                                 Qt::MatchExactly | Qt::MatchRecursive);
    // A hidden column has an empty rectangle too, and the ID column starts hidden, so the point is
    // taken in the first column that is shown. At least one column must be visible for the loop to
    // end.
    int colonna = 0;
    while (f.Albero()->isColumnHidden(colonna)) ++colonna;
    // An id that is not in the tree gives a point near the bottom left, in empty space. A mistyped
    // id therefore turns into a drop on no node, not into an error here.
    return i.isEmpty() ? QPoint(20, f.Albero()->viewport()->height() - 5)
                       : f.Albero()->visualRect(i[0].siblingAtColumn(colonna)).center();
  }
  qint64 Conta(const QString& sql, const QVariantList& v = {}) { return test::Conta(p, sql, v); }
  // gtest builds a new fixture object for each test, so databases, recorded messages and queued
  // answers do not pass from one test to the next. As a member it is destroyed after TearDown has
  // run.
  ProgrammaDM p;
};

TEST_F(FinestreImpianti, RicercaDigitataENascosti) {
  auto f = Albero({"TIPICI", "ELETTRICO"});
  // The customer's plants 30 and 31 must not appear among the templates.
  EXPECT_EQ(Ids(*f), (QList<qint64>{10, 11, 12}));
  QTest::keyClicks(f->Cerca(), "12");
  QTest::mouseClick(f->findChild<QPushButton*>("BQuery"), Qt::LeftButton);
  EXPECT_EQ(Ids(*f), (QList<qint64>{10, 11, 12}));  // id 12, "M-12X", "QD12"
  f->Cerca()->clear();
  // The typed text must occur as one unbroken piece: "M-12X" holds both an X and a 1, but not
  // "X1", so nothing is found. Return in the search box starts the query just as the button does.
  QTest::keyClicks(f->Cerca(), "X1");
  QTest::keyClick(f->Cerca(), Qt::Key_Return);
  EXPECT_EQ(Ids(*f), QList<qint64>{});
  // Hidden rows stay listed but out of sight until the box is ticked.
  p.sql("update IMPIANTI set VISIBILE = 'N' where ID = 12");
  // The earlier text would still filter out every row, so it is cleared before reloading, and the
  // reload is needed to read the changed VISIBILE.
  f->Cerca()->clear();
  f->BQueryClick();
  // Without the recursive flag only the top level is searched, which is enough because 12 has no
  // parent. The default flags compare text by prefix, so an ID such as 120 would also match here.
  const QModelIndexList i = f->Modello()->match(f->Modello()->index(0, 0), Qt::UserRole, 12);
  ASSERT_EQ(i.size(), 1);
  EXPECT_TRUE(f->Albero()->isRowHidden(i[0].row(), QModelIndex()));
  // Ticking the box takes effect on the rows already loaded; no new query is run between the two
  // checks.
  f->Nascosti()->click();
  EXPECT_FALSE(f->Albero()->isRowHidden(i[0].row(), QModelIndex()));
}

TEST_F(FinestreImpianti, UnTipicoRilasciatoSulClienteEAccantoAlNodo) {
  auto tipici = Albero({"TIPICI", "ELETTRICO"});
  auto cliente = Albero({"CLIENTE", 5});
  std::unique_ptr<QMimeData> dati(tipici->DatiTrascinamento(10));
  EXPECT_EQ(dati->text(), "Menu");
  // The drop lands on 31, yet the copy gets 30 as its parent: it is placed beside the node it was
  // dropped on, not beneath it.
  Rilascia(cliente->Albero()->viewport(), *dati, Punto(*cliente, 31));
  const qint64 nuovo = cliente->Corrente().value("ID").toLongLong();
  ASSERT_GT(nuovo, 1000);
  EXPECT_EQ(p.valore("select PARENTID from IMPIANTI where ID = ?", {nuovo}).toLongLong(), 30);
  // Dragging 10 copies its whole branch, so there is one row cloned from 10 and one from 11, both
  // given to customer 5.
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where CLONEDI in (10, 11) and CLIENTE = 5"), 2);
  // The copy's code is made from the customer and the new ID: for an ID of 1001 it would be
  // IMP_5_1001.
  EXPECT_EQ(p.valore("select CODICESTR from IMPIANTI where ID = ?", {nuovo}).toString(),
            QStringLiteral("IMP_5_%1").arg(nuovo));
  // On empty space: a new head.
  Rilascia(cliente->Albero()->viewport(), *dati, QPoint(20, cliente->Albero()->viewport()->height() - 5));
  // The two heads are 30 and the copy just dropped on empty space. The first copy hangs under 30
  // and is not counted, and the same drag data serves for both drops.
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where CLIENTE = 5 and PARENTID = 0"), 2);
}

TEST_F(FinestreImpianti, IlMenuDiTrascinamentoDeiTipici) {
  auto tipici = Albero({"TIPICI", "ELETTRICO"});
  std::unique_ptr<QMimeData> dati(tipici->DatiTrascinamento(10));
  // Inside the template tree a drop does not copy at once as it does on a customer's tree: it
  // opens a menu and the chosen entry does the work.
  Rilascia(tipici->Albero()->viewport(), *dati, Punto(*tipici, 12));
  ASSERT_TRUE(tipici->MenuTrascina()->isVisible());
  Voce(tipici->MenuTrascina(), "... con sottovoci")->trigger();
  const qint64 copia = tipici->Corrente().value("ID").toLongLong();
  ASSERT_GT(copia, 1000);
  // Both the copy of 10 and the copy of 11 carry the new head's ID in CAPOFILAID, which means a
  // head refers to itself. Counting by that column therefore gives the size of the whole branch,
  // 2.
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where CAPOFILAID = ?", {copia}), 2);
  // A drop of text that carries no item: the menu's entries are disabled.
  tipici->MenuTrascina()->hide();
  // The text is the same "Menu" that a real drag carries, so the text alone is not enough: the
  // dragged item travels in another part of the drag data.
  QMimeData altro;
  altro.setText("Menu");
  Rilascia(tipici->Albero()->viewport(), altro, Punto(*tipici, 12));
  EXPECT_FALSE(Voce(tipici->MenuTrascina(), "Sposta")->isEnabled());
  tipici->MenuTrascina()->hide();
}

TEST_F(FinestreImpianti, PaginaDelContrattoCollegaEScollega) {
  test::InserisciImpianto(p, {.id = 40, .cliente = 5, .codice = "B", .descrizione = "Pompa"});
  auto f = Albero({"CONTRATTO", 100});
  EXPECT_TRUE(f->Righe().isEmpty());
  // The menus are filled by this call, so it has to come before looking up entries in them.
  f->PreparaMenu();
  ASSERT_TRUE(f->MenuAssocia()->menuAction()->isVisible());
  QAction* pompa = Voce(f->MenuAssocia(), "Pompa  (B)");
  ASSERT_TRUE(pompa);
  pompa->trigger();
  EXPECT_EQ(Ids(*f), QList<qint64>{40});
  // Once linked, the plant is no longer offered, and this holds without calling PreparaMenu again.
  EXPECT_FALSE(Voce(f->MenuAssocia(), "Pompa"));
  // A template dropped on the page: the customer's copy is linked.
  auto tipici = Albero({"TIPICI", "ELETTRICO"});
  std::unique_ptr<QMimeData> dati(tipici->DatiTrascinamento(10));
  Rilascia(f->Albero()->viewport(), *dati, QPoint(10, 10));
  // The three rows are plant 40 and the customer's copies of 10 and 11. The next check makes sure
  // the contract was linked to the copy and not to template 10 itself.
  EXPECT_EQ(f->Righe().size(), 3);
  EXPECT_EQ(Conta("select count(*) from CONTRATTI_IMPIANTI where ID_IMPIANTO = 10"), 0);
  // A part dropped: the head-item message.
  std::unique_ptr<QMimeData> parte(tipici->DatiTrascinamento(31));
  // Earlier steps may have recorded messages, and the comparison below is with the complete list,
  // so it is emptied first.
  p.interazione.messaggi.clear();
  Rilascia(f->Albero()->viewport(), *parte, QPoint(10, 10));
  EXPECT_EQ(p.interazione.testi(), QStringList{QString::fromUtf8(MsgSoloCapofila)});
  // The unlink command works on the current row, so plant 40 must be selected first. The answer is
  // queued before the call because the question is put and answered while the call runs.
  f->Posiziona(40);
  p.interazione.risposte = {100};
  f->Disassocia1Click();
  EXPECT_EQ(f->Righe().size(), 2);
  EXPECT_EQ(Conta("select count(*) from CONTRATTI_IMPIANTI where ID_IMPIANTO = 40"), 0);
}

TEST_F(FinestreImpianti, VisualizzaDueVoltePortaAvantiLaStessaScheda) {
  auto f = Albero({"CLIENTE", 5});
  f->Posiziona(31);
  f->PreparaMenu();
  // The object name, made from the action and the plant's ID, identifies an open card. The second
  // request finds that name and leaves one window, not two.
  Voce(f->Menu(), "Visualizza")->trigger();
  Voce(f->Menu(), "Visualizza")->trigger();
  const auto schede = Finestre<TWImpianto>("Visualizza_Impianto_31");
  ASSERT_EQ(schede.size(), 1);
  EXPECT_TRUE(schede[0]->Bloccata());
  EXPECT_EQ(schede[0]->windowTitle(), "IMPIANTO - 31 - Impianto");
  // A new item of a sector's kind.
  f->PreparaMenu();
  // The entry for a sector opens a submenu with the kinds of item, so the lookup goes in two
  // steps. A new card's name has no real ID in it, and asking twice again leaves a single window.
  QAction* nuovo = Voce(f->Menu(), "Settore: ELETTRICO");
  ASSERT_TRUE(nuovo && nuovo->menu());
  Voce(nuovo->menu(), "IMPIANTO")->trigger();
  Voce(nuovo->menu(), "IMPIANTO")->trigger();
  EXPECT_EQ(Finestre<TWImpianto>("NUOVO_IMPIANTO_000").size(), 1);
}

TEST_F(FinestreImpianti, SchedaNuovaSalvataEChiusura) {
  TWImpianto* s = TWImpianto::Apri(p.dm(), "NUOVO_IMPIANTO_000", "Nuovo IMPIANTO",
                                   {.idcliente = 5, .settore = "ELETTRICO", .tipo = "IMPIANTO"});
  EXPECT_TRUE(s->InModifica());
  QTest::keyClicks(s->Campo("DESCRIZIONE"), "Centrale termica");
  // With changes pending the window refuses to close and says why; the card stays open and the
  // test goes on with it.
  s->close();
  EXPECT_TRUE(s->isVisible());
  EXPECT_EQ(p.interazione.testi().value(0), "E' necessario salvare/annullare le modifiche alla scheda.");
  // One hour and thirty minutes show as 01:30 and are stored in hours as a decimal, 1.5, which is
  // checked after the save.
  s->ImpostaDurata(1, 30);
  EXPECT_EQ(s->Durata()->text(), "01:30");
  s->AggiungiCaratteristica("Potenza");
  // Row 0 gets a range from 24 with 0 as its upper end. The empty end takes the lower value, so
  // the text computed later reads from 24,00 to 24,00.
  s->ImpostaValore(0, "R", QString(), "kW", 24, 0);
  EXPECT_EQ(s->Campo("QTA")->text(), "1,00");
  // Typing would otherwise add to the existing "1,00". The quantity is entered with a decimal
  // comma, stored as 2.5 and shown again with two decimals as 2,50.
  s->Campo("QTA")->selectAll();
  QTest::keyClicks(s->Campo("QTA"), "2,5");
  QTest::mouseClick(s->Salva(), Qt::LeftButton);
  ASSERT_FALSE(s->InModifica());
  // The ID is read after the save, because the checks that follow need the row to exist in the
  // database.
  const qint64 id = s->Record().value("ID").toLongLong();
  EXPECT_DOUBLE_EQ(p.valore("select QTA from IMPIANTI where ID = ?", {id}).toDouble(), 2.5);
  EXPECT_EQ(s->Campo("QTA")->text(), "2,50");
  EXPECT_EQ(s->windowTitle(), QStringLiteral("IMPIANTO \"IMP_5_%1\"").arg(id));
  EXPECT_NEAR(p.valore("select DURATA from IMPIANTI where ID = ?", {id}).toDouble(), 1.5, 1e-9);
  EXPECT_EQ(s->Caratteristiche().value(0).value("CALCOLATO").toString(), "da: kW 24,00 a: kW 24,00");
  // The cover: one image file dropped on the picture; a text file or two files do nothing.
  const QString png = p.file("foto.png", Png());
  QMimeData due;
  due.setUrls({QUrl::fromLocalFile(png), QUrl::fromLocalFile(png)});
  Rilascia(s->Copertina(), due, QPoint(5, 5));
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where ID = ?", {id}), 1);
  QMimeData uno;
  uno.setUrls({QUrl::fromLocalFile(png)});
  Rilascia(s->Copertina(), uno, QPoint(5, 5));
  // The cover is kept in the documents store, reached by its own connection, in a table also
  // called IMPIANTI whose PROPRIETARIO is the plant's ID. A count of exactly one also shows that
  // the earlier drop of two files stored nothing there.
  QSqlQuery q(p.dm().ConneDocExt);
  ASSERT_TRUE(q.exec(QStringLiteral("select count(*) from IMPIANTI where PROPRIETARIO = %1 and "
                                    "IS_COPERTINA = 'S'").arg(id)) && q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
  // The source image is only 8 pixels wide, so a green pixel at 40, 40 shows that the cover was
  // enlarged to fill the picture area.
  EXPECT_EQ(s->Copertina()->pixmap().toImage().pixelColor(40, 40), QColor(Qt::green));
  // The pages.
  EXPECT_TRUE(s->MostraPagina(6));
  EXPECT_EQ(s->Pagina(6)->findChild<QLabel*>("FrameStorico")->text(), "storico impianto");
  EXPECT_TRUE(s->MostraPagina(3));
  EXPECT_TRUE(s->Pagina(3)->findChild<TFrameOperazioni*>("FrameOperazioni"));
  EXPECT_EQ(s->Pagina(3)->objectName(), "PAGINA_OPERA");
}

TEST_F(FinestreImpianti, SchedaBloccataEAnnullaDiUnaNuova) {
  TWImpianto* s = TWImpianto::Apri(p.dm(), "Visualizza_Impianto_30", "x", {.idimpianto = 30, .idcliente = 5});
  EXPECT_TRUE(s->Bloccata());
  EXPECT_TRUE(s->Campo("DESCRIZIONE")->isReadOnly());
  // On a locked card the call is refused with a message, even though it comes from code and not
  // from a disabled control.
  s->ImpostaDurata(2, 0);
  EXPECT_EQ(p.interazione.testi(), QStringList{"Scheda bloccata."});
  QTest::mouseClick(s->Blocca(), Qt::LeftButton);
  QTest::keyClicks(s->Campo("DESCRIZIONE"), " bis");
  EXPECT_TRUE(s->InModifica());
  // Cancelling behaves in two ways: a card on an existing plant drops the changes and stays open,
  // while the new card further down closes, since it has no saved row to go back to.
  s->BAnnullaClick();
  EXPECT_TRUE(s->isVisible());
  TWImpianto* nuova = TWImpianto::Apri(p.dm(), "NuovoSub_30", "y", {.idimpiantopadre = 30, .idcliente = 5});
  // The new part takes the head of its parent before anything is saved. Here the parent, 30, is
  // itself the head.
  EXPECT_EQ(nuova->Record().value("CAPOFILAID").toLongLong(), 30);
  nuova->BAnnullaClick();
  QApplication::processEvents();
  EXPECT_TRUE(Finestre<TWImpianto>("NuovoSub_30").isEmpty());
}

TEST_F(FinestreImpianti, OperazioniNumerateETrascinate) {
  TFrameOperazioni a(p.dm());
  a.show();
  a.InitFrameoperazioni({10, 10, "S", true, "10", "2-1A"});
  a.Aggiungioperazione1Click();
  // Numbers go up in steps of ten: the first operation gets 10 and the next 20. The number is
  // proposed when the operation is added, before it is saved.
  EXPECT_EQ(a.Numero()->text(), "10");
  QTest::keyClicks(a.Descrizione(), "pulizia");
  a.ImpostaDurata(1, 30);
  ASSERT_TRUE(a.Salva());
  a.Aggiungioperazione1Click();
  EXPECT_EQ(a.Numero()->text(), "20");
  QTest::keyClicks(a.Descrizione(), "verifica");
  ASSERT_TRUE(a.Salva());
  EXPECT_EQ(a.Griglia()->item(0, 5)->text(), "01:30");
  // The description was typed in lower case and is kept in capitals. Columns are addressed by
  // position: 3 is the description and 5 the duration.
  EXPECT_EQ(a.Griglia()->item(0, 3)->text(), "PULIZIA");
  TFrameOperazioni b(p.dm());
  b.show();
  b.InitFrameoperazioni({30, 30, "S", false, "30", QString()});
  QMimeData dati;
  // The drag text is built from the current row, so the second operation, "VERIFICA", is made
  // current first.
  a.Griglia()->setCurrentCell(1, 1);
  dati.setText(a.TestoTrascinamento());
  Rilascia(a.Griglia()->viewport(), dati, QPoint(10, 10));  // its own: nothing
  Rilascia(b.Griglia()->viewport(), dati, QPoint(10, 10));
  // The list is read again from the database, so the check covers what was stored and not just
  // what the grid shows. The source must still have both operations, since a drop between plants
  // copies and does not move.
  b.BQueryClick();
  ASSERT_EQ(b.Righe().size(), 1);
  EXPECT_EQ(b.Righe()[0].value("DESCRIZIONE").toString(), "VERIFICA");
  a.BQueryClick();
  EXPECT_EQ(a.Righe().size(), 2);
}

TEST_F(FinestreImpianti, ContrattoConCampiObbligatoriInRosso) {
  CartaContratto c;
  c.nome = "Nuovo_Contratto_000";
  c.ingressi.id_cliente = c.ingressi.id_indirizzo = 5;
  TWContratto* s = TWContratto::Apri(p.dm(), c);
  EXPECT_EQ(s->Record().value("TIPORINNOVO").toString(), "TACITO");
  // Saving with the code missing marks that field red and keeps the card in edit. Once the code is
  // filled in, the next attempt is stopped by the end date, and nothing has been written up to
  // then.
  QTest::mouseClick(s->Salva(), Qt::LeftButton);
  EXPECT_TRUE(s->Campo("CODICE")->styleSheet().contains("red"));
  QTest::keyClicks(s->Campo("CODICE"), "M-200");
  QTest::mouseClick(s->Salva(), Qt::LeftButton);
  EXPECT_TRUE(s->Data("DATA_FINE")->styleSheet().contains("red"));
  EXPECT_EQ(Conta("select count(*) from CONTRATTI where CODICE = 'M-200'"), 0);
  s->Data("DATA_FINE")->setDate(QDate(2031, 12, 31));
  QTest::mouseClick(s->Salva(), Qt::LeftButton);
  EXPECT_FALSE(s->InModifica());
  EXPECT_EQ(Conta("select count(*) from CONTRATTI where CODICE = 'M-200'"), 1);
  // A successful save also makes the code read-only again.
  EXPECT_TRUE(s->Campo("CODICE")->isReadOnly());
  // Generation comes after the save because the deadline rows refer to the contract's PROGRESSIVO.
  QTest::mouseClick(s->Genera(), Qt::LeftButton);
  EXPECT_EQ(Conta("select count(*) from SCADMANUT where ID_CONTRATTO = ? and CATEG_SCAD = 'F'",
                  {s->Record().value("PROGRESSIVO")}),
            1);
}

TEST_F(FinestreImpianti, UnTipicoRilasciatoSuiContrattiDelCliente) {
  // A contract with neither customer nor address, both 0, is a template, so it is the one row of
  // the list opened with TIPICI. It is linked to two template heads, 10 and 12, and has one
  // attachment.
  test::InserisciContratto(p, 1, 0, 0, "TIPO-A");
  test::Collega(p, 1, 10);
  test::Collega(p, 1, 12);
  test::Allega(p, "CONTRATTI", 1, "condizioni.pdf", "c");
  TFrameElencoContratti tipi(p.dm()), cliente(p.dm());
  tipi.show();
  cliente.show();
  tipi.InitFrameElencoContratti({"TIPICI", QString()});
  cliente.InitFrameElencoContratti({"CLIENTE", 5});
  ASSERT_EQ(tipi.Righe().size(), 1);
  tipi.Griglia()->selectRow(0);
  QMimeData dati;
  dati.setText(tipi.TestoTrascinamento());
  Rilascia(cliente.Griglia()->viewport(), dati, QPoint(10, 10));
  // The repeated drop must not open a second card. The window's name holds the source contract and
  // the customer, 1 and 5, so both drops lead to the same one.
  Rilascia(cliente.Griglia()->viewport(), dati, QPoint(10, 10));
  const auto schede = Finestre<TWContratto>("Nuovo_Contratto_Clonato_1_5");
  ASSERT_EQ(schede.size(), 1);
  TWContratto* s = schede[0];
  EXPECT_EQ(s->windowTitle(), "Nuovo contratto (clone di \"TIPO-A\")");
  QTest::keyClicks(s->Campo("CODICE"), "M-5");
  s->Data("DATA_FINE")->setDate(QDate(2031, 12, 31));
  QTest::mouseClick(s->Salva(), Qt::LeftButton);
  ASSERT_FALSE(s->InModifica());
  // The plants and attachments are copied when the new contract is saved, and the outcome lists
  // them: the copies for 10 and 12, and one file.
  EXPECT_EQ(s->UltimoEsito().impianti.size(), 2);
  EXPECT_EQ(s->UltimoEsito().allegati.size(), 1);
  QTest::keyClicks(s->Campo("DESCRIZIONE"), "y");
  EXPECT_TRUE(s->InModifica());
  // Saving again must not clone a second time. The outcome now lists no plants, and the customer
  // has three heads: 30 and the copies of 10 and 12.
  QTest::mouseClick(s->Salva(), Qt::LeftButton);
  EXPECT_TRUE(s->UltimoEsito().impianti.isEmpty());
  EXPECT_EQ(Conta("select count(*) from IMPIANTI where CLIENTE = 5 and PARENTID = 0"), 3);
  cliente.BQueryClick();
  EXPECT_EQ(cliente.Righe().size(), 2);
  // The state checklist: "TUTTI" ticks every state.
  ASSERT_EQ(cliente.Stati()->count(), 3);
  // The first entry works as a command: it ticks the others and goes back to unticked itself,
  // which is why its own state is checked as Unchecked.
  cliente.Stati()->item(0)->setCheckState(Qt::Checked);
  EXPECT_EQ(cliente.Stati()->item(0)->checkState(), Qt::Unchecked);
  EXPECT_EQ(cliente.Stati()->item(2)->checkState(), Qt::Checked);
  EXPECT_EQ(cliente.TestoStato()->text(), "TUTTI");
}

TEST_F(FinestreImpianti, ContrattiDiUnImpiantoSoloVisualizza) {
  test::Collega(p, 100, 30);
  TFrameElencoContratti f(p.dm());
  f.show();
  // The contract is linked to head 30, but the list is asked for part 31 and still finds it, so
  // the search goes through the part's head.
  f.InitFrameElencoContratti({"IMPIANTO", 31});
  ASSERT_EQ(f.Righe().size(), 1);
  QStringList visibili;
  for (QAction* a : f.Menu()->actions())
    if (a->isVisible()) visibili << a->text();
  EXPECT_EQ(visibili, QStringList{"Visualizza"});
  f.Griglia()->selectRow(0);
  // The argument selects the action: with 5 this handler opens the selected contract's view card,
  // so a row has to be selected beforehand.
  f.Nuovocontratto1Click(5);
  ASSERT_EQ(Finestre<TWContratto>("Visualizza_Contratto_100").size(), 1);
  EXPECT_EQ(Finestre<TWContratto>("Visualizza_Contratto_100")[0]->windowTitle(),
            "Contratto: \"M-100\" (Rossi)");
}

TEST_F(FinestreImpianti, IlPannelloDeiDettagliSoloSugliImpiantiDeiClienti) {
  // Pairs the parameters a tree is opened with and whether its detail panel is expected to show.
  // The context's name is added to the message so that a failure tells which case broke.
  struct Caso {
    QVariantList parametri;
    bool pannello;
  };
  for (const Caso& c : {Caso{{"TIPICI", "ELETTRICO"}, false}, Caso{{"CLIENTE", 5}, true},
                        Caso{{"IMPIANTO", 31}, true}, Caso{{"CONTRATTO", 100}, true},
                        Caso{{"TUTTICLIENTI", QString()}, false}}) {
    auto f = Albero(c.parametri);
    EXPECT_EQ(f->Dettaglio()->isVisible(), c.pannello) << c.parametri[0].toString().toStdString();
    EXPECT_FALSE(f->BarraModifiche()->isVisible());
  }
}

TEST_F(FinestreImpianti, UnaRigaModificataNelPannelloEApplicata) {
  // The text has 34 characters, while the list keeps 25 of them, "MATRICOLA-LUNGA-OLTRE-25-". The
  // panel is filled from the list, so it shows the cut form while the database holds the whole.
  const QString lunga = "MATRICOLA-LUNGA-OLTRE-25-CARATTERI";
  p.sql("update IMPIANTI set MATRICOLA = ? where ID = 31", {lunga});
  auto f = Albero({"CLIENTE", 5});
  QTest::mouseClick(f->Albero()->viewport(), Qt::LeftButton, {}, Punto(*f, 31));
  auto* descrizione = qobject_cast<QLineEdit*>(f->CampoDettaglio("DESCRIZIONE"));
  ASSERT_TRUE(descrizione);
  EXPECT_EQ(descrizione->text(), "Impianto");
  EXPECT_EQ(qobject_cast<QLineEdit*>(f->CampoDettaglio("MATRICOLA"))->text(), lunga.left(25));
  // A part takes its head's frequency.
  EXPECT_FALSE(f->CampoDettaglio("FREQUENZA")->isEnabled());
  // The first change shows the bar with apply and cancel and disables the tree, so the selection
  // cannot move to another plant while an edit is pending. Applying reverses both.
  descrizione->selectAll();
  QTest::keyClicks(descrizione, "Quadro generale");
  EXPECT_TRUE(f->BarraModifiche()->isVisible());
  EXPECT_FALSE(f->Albero()->isEnabled());
  QTest::mouseClick(f->findChild<QPushButton*>("BApplica"), Qt::LeftButton);
  EXPECT_FALSE(f->BarraModifiche()->isVisible());
  EXPECT_TRUE(f->Albero()->isEnabled());
  EXPECT_EQ(p.valore("select DESCRIZIONE from IMPIANTI where ID = 31").toString(), "Quadro generale");
  // The serial the list holds cut was not touched.
  EXPECT_EQ(p.valore("select MATRICOLA from IMPIANTI where ID = 31").toString(), lunga);
  // Applying must leave the edited plant as the current one.
  EXPECT_EQ(f->Corrente().value("ID").toLongLong(), 31);

  // The head's code: the list is reloaded with the part's full code the database recomputed.
  QTest::mouseClick(f->Albero()->viewport(), Qt::LeftButton, {}, Punto(*f, 30));
  auto* codice = qobject_cast<QLineEdit*>(f->CampoDettaglio("CODICESTR"));
  codice->selectAll();
  QTest::keyClicks(codice, "TESTA");
  auto* qta = qobject_cast<QLineEdit*>(f->CampoDettaglio("QTA"));
  EXPECT_EQ(qta->text(), "1,00");  // numbers in the Italian form, in the tree as in the panel
  qta->selectAll();
  QTest::keyClicks(qta, "2,5");
  EXPECT_TRUE(f->ApplicaModifiche1Click());
  EXPECT_DOUBLE_EQ(p.valore("select QTA from IMPIANTI where ID = 30").toDouble(), 2.5);
  // Only the head was edited, yet part 31 must now show a full code starting with the head's new
  // code and a dot. The value comes from the reloaded list, not from the panel.
  for (const RigaImpianto& r : f->Righe()) {
    if (r.value("ID").toLongLong() == 31) {
      EXPECT_TRUE(r.value("CODICECOMPLETO").toString().startsWith("TESTA."));
    }
  }
}

TEST_F(FinestreImpianti, AnnullaModificheEUtenteInSolaLettura) {
  auto f = Albero({"CLIENTE", 5});
  QTest::mouseClick(f->Albero()->viewport(), Qt::LeftButton, {}, Punto(*f, 30));
  auto* descrizione = qobject_cast<QLineEdit*>(f->CampoDettaglio("DESCRIZIONE"));
  QTest::keyClicks(descrizione, " nuovo");
  ASSERT_TRUE(f->InModifica());
  // Cancelling puts the earlier text back into the panel, and the database row was never changed.
  QTest::mouseClick(f->findChild<QPushButton*>("BAnnullaModifiche"), Qt::LeftButton);
  EXPECT_FALSE(f->InModifica());
  EXPECT_EQ(descrizione->text(), "Impianto");
  EXPECT_EQ(p.valore("select DESCRIZIONE from IMPIANTI where ID = 30").toString(), "Impianto");

  // A user without the right to change plants: the panel only shows.
  QSqlRecord utente;
  utente.append(QSqlField("INSEMOD_CANT", QMetaType(QMetaType::QString)));
  utente.setValue(0, "N");
  p.dm().QUtente = utente;
  auto g = Albero({"CLIENTE", 5});
  g->Posiziona(30);
  auto* d = qobject_cast<QLineEdit*>(g->CampoDettaglio("DESCRIZIONE"));
  EXPECT_TRUE(d->isReadOnly());
  QTest::keyClicks(d, "x");
  EXPECT_FALSE(g->InModifica());
  EXPECT_EQ(d->text(), "Impianto");
}

TEST_F(FinestreImpianti, CaratteristicaSceltaTraISuggerimentiESpuntata) {
  // This characteristic belongs to plant 10, not to 31 whose card is opened, so finding it in the
  // list further down shows that suggestions come from other plants.
  p.sql("insert into CARATT_IMPIANTO (ID, ID_IMP_APP, ORDINAMENTO, DESCRIZIONE, MIS_RANGE_NULLA, "
        "UM, VALOREDA, VALOREA) values (1, 10, 10, 'Potenza', 'R', 'kW', 3, 0)");
  TWImpianto* s = TWImpianto::Apri(p.dm(), "Visualizza_Impianto_31", "IMPIANTO", {.idimpianto = 31, .idcliente = 5});
  // Locked: a tick posts the row but does not put the card into edit.
  s->BloccaSbloccaClick();
  s->AggiungiCaratteristica(QString());
  ASSERT_EQ(s->Griglia()->rowCount(), 1);
  s->BSalvaClick();
  s->BloccaSbloccaClick();
  ASSERT_TRUE(s->Bloccata());
  s->Griglia()->item(0, 0)->setCheckState(Qt::Checked);
  EXPECT_FALSE(s->InModifica());
  EXPECT_EQ(s->Caratteristiche()[0].value("SELEZIONATO").toString(), "S");

  s->BloccaSbloccaClick();
  // The editor exists only while the cell is being edited, so editing is started first and the
  // combo box is then found by its object name.
  s->Griglia()->setCurrentCell(0, 2);
  s->Griglia()->editItem(s->Griglia()->item(0, 2));
  auto* combo = s->Griglia()->findChild<QComboBox*>("EdCaratteristica");
  ASSERT_TRUE(combo);
  QStringList voci;
  for (int i = 0; i < combo->count(); ++i) voci << combo->itemText(i);
  EXPECT_EQ(voci, (QStringList{QString(), "Potenza"}));
  combo->setCurrentIndex(1);
  QTest::keyClick(combo, Qt::Key_Return);
  QApplication::processEvents();  // the delegate commits once the editor had the key
  EXPECT_EQ(s->Caratteristiche()[0].value("DESCRIZIONE").toString(), "Potenza");
  s->ImpostaValore(0, "R", QString(), "kW", 4, 0);  // a range with only "from"
  ASSERT_TRUE(s->BSalvaClick());
  EXPECT_EQ(p.valore("select DESCRIZIONE from CARATT_IMPIANTO where ID_IMP_APP = 31").toString(), "Potenza");
  // The upper end was given as 0 and is stored as 4, the same as the lower one, not just displayed
  // that way.
  EXPECT_DOUBLE_EQ(p.valore("select VALOREA from CARATT_IMPIANTO where ID_IMP_APP = 31").toDouble(), 4);
  // Unlocked: the tick is a change of the characteristic, so "Salva" is offered.
  ASSERT_FALSE(s->InModifica());
  s->Griglia()->item(0, 0)->setCheckState(Qt::Checked);
  EXPECT_TRUE(s->InModifica());
  EXPECT_EQ(s->Griglia()->item(0, 3)->text(), "da: kW 4,00 a: kW 4,00");
  EXPECT_TRUE(s->BSalvaClick());
}

TEST_F(FinestreImpianti, OperazioniDeiFigliRaggruppatePerImpianto) {
  // The insertion order differs on purpose from the order expected later: OP1 has number 20 and
  // OP3 number 10 on plant 30, while OP2 belongs to part 31, whose key 30.31 is the path from the
  // head.
  for (const auto& [id, impianto, chiave, nr] :
       QList<std::tuple<int, int, QString, int>>{{1, 30, "30", 20}, {2, 31, "30.31", 10}, {3, 30, "30", 10}})
    p.sql("insert into OPERAZIONI_IMPIANTI (PROGRESSIVO, ID_IA, ID_CAPOFILA_IA, CHIAVE_IA, "
          "ORDINAMENTO, DESCRIZIONE) values (?, ?, 30, ?, ?, ?)",
          {id, impianto, chiave, nr, QStringLiteral("OP%1").arg(id)});
  TFrameOperazioni f(p.dm());
  f.show();
  f.InitFrameoperazioni({30, 30, "S", false, "30", QString()});
  ASSERT_EQ(f.Griglia()->rowCount(), 2);
  EXPECT_FALSE(f.BoxRaggruppamento()->isVisible());
  // Ticking the box for the children does not reload the list by itself here; the query button is
  // pressed to bring in the part's operations and show the grouping box.
  QTest::mouseClick(f.Figli(), Qt::LeftButton);
  QTest::mouseClick(f.findChild<QPushButton*>("BQuery"), Qt::LeftButton);
  EXPECT_TRUE(f.BoxRaggruppamento()->isVisible());
  QStringList righe;
  // A group row is recognised by its first cell spanning several columns and has its text there.
  // An operation row has its description in column 3.
  for (int r = 0; r < f.Griglia()->rowCount(); ++r)
    righe << (f.Griglia()->columnSpan(r, 0) > 1 ? f.Griglia()->item(r, 0)->text()
                                                 : f.Griglia()->item(r, 3)->text());
  const QString codice30 = p.valore("select CODICECOMPLETO from IMPIANTI where ID = 30").toString();
  const QString codice31 = p.valore("select CODICECOMPLETO from IMPIANTI where ID = 31").toString();
  // Each group begins with the plant's full code and its number of operations in brackets. Within
  // a group the order follows ORDINAMENTO, so OP3 with 10 comes before OP1 with 20.
  EXPECT_EQ(righe, (QStringList{QStringLiteral("Codice: %1 (2)").arg(codice30), "OP3", "OP1",
                                QStringLiteral("Codice: %1 (1)").arg(codice31), "OP2"}));
  EXPECT_FALSE(f.Griglia()->isColumnHidden(9));  // "Descrizione" of the plant
  EXPECT_TRUE(f.Griglia()->isColumnHidden(8));
  // A group row is no operation: nothing to edit or drag; the row under it is.
  f.Griglia()->setCurrentCell(3, 0);
  EXPECT_TRUE(f.Descrizione()->text().isEmpty());
  EXPECT_TRUE(f.TestoTrascinamento().isEmpty());
  f.Griglia()->setCurrentCell(4, 3);
  EXPECT_EQ(f.Descrizione()->text(), "OP2");
  f.Modifica1Click();
  f.Descrizione()->setText("OP2 BIS");
  ASSERT_TRUE(f.Salva());
  // The saved row is looked up through the current row, since a save may rebuild the grid; the
  // operation must still be the selected one.
  EXPECT_EQ(f.Griglia()->item(f.Griglia()->currentRow(), 3)->text(), "OP2 BIS");
}

TEST_F(FinestreImpianti, CaricamentoConLaFinestraDiAvanzamento) {
  auto f = Albero({"CLIENTE", 5});
  ASSERT_FALSE(p.interazione.avanzamenti.isEmpty());
  const auto& a = *p.interazione.avanzamenti.last();
  EXPECT_EQ(a.richiesta.titolo, "Caricamento...");
  EXPECT_FALSE(a.richiesta.annullabile);
  // The maximum is the number of plants to load, 30 and 31, and the position must reach it before
  // the window closes.
  EXPECT_EQ(a.massimo, 2);
  EXPECT_EQ(a.posizione, 2);
  EXPECT_TRUE(a.chiuso);
  TFrameElencoContratti c(p.dm());
  // This frame is never shown: loading and its progress depend on the initialisation alone. The
  // customer has one contract, so the position ends at 1.
  c.InitFrameElencoContratti({"CLIENTE", 5});
  const auto& b = *p.interazione.avanzamenti.last();
  EXPECT_EQ(b.richiesta.titolo, "Caricamento contratti...");
  EXPECT_EQ(b.posizione, 1);
}

// The columns the header's menu offers, ticked or not.
// A right click on the header, as the window system delivers it.
void ClicDestro(QHeaderView* h) {
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), h->viewport()->mapToGlobal(QPoint(5, 5)));
  // The event is delivered synchronously, so the menu already exists when this returns.
  QApplication::sendEvent(h->viewport(), &e);
}

// Opens the header's menu and writes each entry as its text with "+" in front when ticked and "-"
// when not. The list is empty if no menu appeared.
QStringList VociColonne(QHeaderView* h) {
  ClicDestro(h);
  QStringList l;
  if (auto* m = h->findChild<QMenu*>("MenuColonne")) {
    for (QAction* a : m->actions()) l << (a->isChecked() ? "+" : "-") + a->text();
    m->close();
    // The menu is deleted at once because it is looked up by name: one left behind could be found
    // in place of the menu that the next right click opens.
    delete m;
  }
  return l;
}

TEST_F(FinestreImpianti, ColonneCheLUtentePuoMostrareONascondere) {
  auto f = Albero({"CLIENTE", 5});
  const QStringList voci = VociColonne(f->Albero()->header());
  EXPECT_EQ(voci, (QStringList{"-ID", "+Settore", "-Matricola", "-Barcode", "+UM", "+Q.tà",
                               "+Freq. interv.", "+Doc.", "+Op.", "+Contratto"}));
  // The helper has deleted its menu, so a new one is opened to tick an entry in it.
  ClicDestro(f->Albero()->header());
  QMenu* menu = f->Albero()->header()->findChild<QMenu*>("MenuColonne");
  ASSERT_TRUE(menu);
  Voce(menu, "Matricola")->trigger();
  f->BQueryClick();  // the choice outlives a reload
  // The column is searched by its title, so the test does not depend on where it stands in the
  // model.
  int matricola = -1;
  for (int i = 0; i < f->Modello()->columnCount(); ++i)
    if (f->Modello()->headerData(i, Qt::Horizontal).toString() == "Matricola") matricola = i;
  EXPECT_FALSE(f->Albero()->isColumnHidden(matricola));

  struct Caso {
    QVariantList parametri;
    QStringList voci;
  };
  // The two cases differ by one entry: "Ore ut." is offered for a customer's contracts and not for
  // the templates.
  for (const Caso& c : {Caso{{"TIPICI", 0}, {"-Importo", "-Freq. fatturazione", "-Ore"}},
                        Caso{{"CLIENTE", 5}, {"-Importo", "-Freq. fatturazione", "-Ore", "-Ore ut."}}}) {
    TFrameElencoContratti l(p.dm());
    l.show();
    l.InitFrameElencoContratti(c.parametri);
    EXPECT_EQ(VociColonne(l.Griglia()->horizontalHeader()), c.voci);
  }
}

TEST_F(FinestreImpianti, LePagineImpiantiEContrattiDellaSchedaSoggetto) {
  test::Collega(p, 100, 30);
  // A contract of customer 6, there only to show that the page of customer 5 leaves it out.
  test::InserisciContratto(p, 101, 6);
  // The page is the parent of both frames and deletes them when it goes out of scope, so the test
  // does not free them. It is never shown, so the frames must be filled on creation.
  QWidget pagina;
  auto& registro = RegistroPagineArticolo::di(p.dm());
  auto* impianti = qobject_cast<TFrameElencoImpianti*>(
      registro.crea(PaginaImpianti, &pagina, "FrameImpianti", {"CLIENTE", 5}));
  ASSERT_TRUE(impianti);
  EXPECT_EQ(impianti->objectName(), "FrameImpianti");
  EXPECT_EQ(impianti->parent(), &pagina);
  EXPECT_EQ(Ids(*impianti), (QList<qint64>{30, 31}));
  auto* contratti = qobject_cast<TFrameElencoContratti*>(
      registro.crea(PaginaContratti, &pagina, "FrameContratti", {"CLIENTE", 5}));
  ASSERT_TRUE(contratti);
  EXPECT_EQ(contratti->objectName(), "FrameContratti");
  ASSERT_EQ(contratti->Righe().size(), 1);  // not the other customer's
  EXPECT_EQ(contratti->Righe()[0].value("PROGRESSIVO").toLongLong(), 100);
  EXPECT_EQ(contratti->modo(), ContestoContratti::Cliente);
}

}  // namespace
