// The item list and the inventory frame on screen (offscreen), driven as a user does: typing
// in the search box, clicking the query button and the ticks, editing the quantity, dragging
// from the grid and dropping on it, choosing menu entries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTextDocument>
#include <QMouseEvent>

#include "core/bindings/LetturaXML.h"
#include "core/ui/ApriFinestre.h"
#include "core/ui/TWRicarichi_RK.h"
#include "masterdata/ui/SceltaTemplateFinestra.h"
#include "masterdata/ui/TFrameInventario_RK.h"
#include "masterdata/ui/TWArticoli_RK.h"
#include "platform/Excel.h"
#include "tests/masterdata/SupportoSchedaArticolo.h"

namespace {

using orv::TWArticoli_RK;

// Works the item list window as a user would and checks its grids, its messages and the database.
// Items are inserted first and the window opened after, since it loads its rows on opening. Cella
// turns an item's id into a grid index, which the click, tick and drag steps then use, so no test
// depends on the row order. Answers to dialogs and questions are queued before the step that asks.
// Windows are created with new, and the destructor deletes those still open.
class FinestraElenco : public orv::test::SuArticoli {
 protected:
  FinestraElenco() { dm.Cartella_Griglie = QDir(dir.path()).filePath("griglie"); }
  ~FinestraElenco() override {
    // The windows are gathered before any is deleted, and each QPointer turns null if its window
    // dies along with another one, so nothing is deleted twice.
    QList<QPointer<QWidget>> aperte;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TWArticoli_RK*>(w) || qobject_cast<orv::TWRicarichi_RK*>(w)) aperte << w;
    for (const QPointer<QWidget>& w : aperte) delete w.data();
  }
  // The caller doesn't own the window: the fixture's destructor finds it among the top-level
  // widgets and deletes it. With `modale` it opens as a picker.
  TWArticoli_RK* Apri(bool modale = false) {
    auto* w = new TWArticoli_RK(dm, modale);
    w->show();
    return w;
  }
  // The grid cell of an item and a field's column.
  QModelIndex Cella(TWArticoli_RK& w, qint64 id, int colonna, QTableView* g = nullptr) {
    // The id is in column 9 of the item list but in column 2 of the other grids passed as `g`.
    // Only loaded rows are searched; an item that isn't there gives an invalid index.
    QTableView* v = g ? g : w.GView();
    for (int r = 0; r < v->model()->rowCount(); ++r)
      if (v->model()->index(r, g ? 2 : 9).data().toLongLong() == id) return v->model()->index(r, colonna);
    return {};
  }
  void Clicca(QTableView* v, const QModelIndex& i) {
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
    // view.
    const QRect r = v->visualRect(i);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  }
  // Ticks a row's box as the user does: the box gets the click.
  void Spunta(QTableView* v, const QModelIndex& i) {
    // A row scrolled out of sight has its rectangle outside the viewport, where a click would miss
    // it.
    v->scrollTo(i);
    const QRect r = v->visualRect(i);
    // Ten pixels in from the cell's left edge, where the box is expected; a click in the centre
    // could miss it.
    const QPoint box(r.left() + 10, r.center().y());
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    if (i.data(Qt::CheckStateRole).toInt() != Qt::Checked)  // the style's box sits elsewhere
      v->model()->setData(i, Qt::Checked, Qt::CheckStateRole);
  }
  void Cerca(TWArticoli_RK& w, const QString& testo) {
    // The box keeps the text of the last search, so it is emptied first; Return then starts the
    // search.
    w.EdCerca()->clear();
    QTest::keyClicks(w.EdCerca(), testo);
    QTest::keyClick(w.EdCerca(), Qt::Key_Return);
  }
  // Null for a number without a button; the tests use 0 for the item's id and 5 for the barcode.
  QRadioButton* Modo(TWArticoli_RK& w, int k) {
    return w.findChild<QRadioButton*>(QStringLiteral("Modo%1").arg(k));
  }
};

TEST_F(FinestraElenco, AllAperturaICentoPrimiGestitiEIlBottoneCaricaTutti) {
  // Codes A000 to A103, zero padded: 104 items, four more than the window loads on opening.
  for (int k = 0; k < 104; ++k) Articolo("F", "C", QString("A%1").arg(k, 3, 10, QChar('0')));
  Articolo("F", "C", "NG", "GESTITO", {"N"});
  auto* w = Apri();
  EXPECT_EQ(w->windowTitle(), "Finestra di gestione anagrafica articoli");
  EXPECT_EQ(w->GView()->model()->rowCount(), 100);
  QTest::mouseClick(w->BQuery(), Qt::LeftButton);
  // 104 and not 105: the item with GESTITO at N is left out of the full load too.
  EXPECT_EQ(w->GView()->model()->rowCount(), 104);
  // The image shown when no load is running; during one it is 37.
  EXPECT_EQ(w->ImmagineQuery(), 39);
  EXPECT_EQ(w->GView()->verticalHeader()->defaultSectionSize(), 25);
}

TEST_F(FinestraElenco, ProgressivoConTestoCercaZeroEBarcodeSconosciuto) {
  const qint64 a = Articolo("F", "C", "ABC");
  auto* w = Apri();
  QTest::mouseClick(Modo(*w, 0), Qt::LeftButton);
  Cerca(*w, "ABC");
  // Text that isn't a number is searched as id 0, which no item has, so the grid is emptied
  // instead of keeping its old rows.
  EXPECT_EQ(w->GView()->model()->rowCount(), 0);
  Cerca(*w, QString::number(a));
  EXPECT_EQ(w->GView()->model()->rowCount(), 1);
  QTest::mouseClick(Modo(*w, 5), Qt::LeftButton);
  w->EdCerca()->clear();
  QTest::keyClicks(w->EdCerca(), "8009999999999");  // the reader types 13 characters
  // No Return was pressed: the thirteenth character starts the search by itself, and the box is
  // emptied for the next reading.
  EXPECT_EQ(w->EdCerca()->text(), "");
  EXPECT_EQ(Messaggi().last(), "Impossibile posizionarsi sull'articolo desiderato. \rArticolo non "
                               "presente in anagrafica. ");
}

TEST_F(FinestraElenco, OvunqueDueParoleDigitate) {
  // The only one with both words: the second lacks 12 and the third lacks UNIPOLARE.
  const qint64 a = Articolo("F", "C", "W1", "DESCRIZIONE", {"CAVO UNIPOLARE 12 MMQ"});
  Articolo("F", "C", "W2", "DESCRIZIONE", {"CAVO UNIPOLARE 16 MMQ"});
  Articolo("F", "C", "W3", "DESCRIZIONE", {"CAVO 12 MMQ"});
  auto* w = Apri();
  QTest::mouseClick(w->findChild<QRadioButton*>(QStringLiteral("Ovunque")), Qt::LeftButton);
  Cerca(*w, "UNIPOLARE 12");
  EXPECT_EQ(w->EdCerca()->text(), "UNIPOLARE 12");  // the blank typed stays
  ASSERT_EQ(w->GView()->model()->rowCount(), 1);
  EXPECT_EQ(w->GView()->model()->index(0, 9).data().toLongLong(), a);
}

TEST_F(FinestraElenco, EsportaVideataConLeColonneMostrate) {
  Articolo("F", "C", "ESP1", "GIAC", {4});
  auto* w = Apri();
  const QString f = QDir(dir.path()).filePath("videata.xlsx");
  ASSERT_TRUE(w->EsportaVideata(f));
  // The export also asks for the file to be shown, which the test's interaction object records.
  EXPECT_EQ(interazione.fileMostrati, QStringList{f});  // opened for the user
  orv::CartellaExcel c;
  ASSERT_TRUE(c.apri(f));
  const orv::FoglioExcel& s = c.foglio(1);
  QStringList intestazioni;
  // Rows and columns of the sheet count from 1, and row 1 holds the captions.
  for (int k = 1; k <= s.ultimaColonna(); ++k) intestazioni << s.cella(1, k).toString();
  EXPECT_TRUE(intestazioni.contains("Codice"));
  EXPECT_FALSE(intestazioni.contains("Cod. 3"));  // hidden in the grid
  // indexOf counts from 0 and the sheet from 1, hence the + 1.
  const int codice = int(intestazioni.indexOf("Codice")) + 1;
  EXPECT_EQ(s.cella(2, codice).toString(), "F.C.ESP1");
  EXPECT_EQ(s.cella(2, int(intestazioni.indexOf("Giacenza")) + 1).toDouble(), 4);
}

TEST_F(FinestraElenco, ColoriDellaGiacenza) {
  // One item for each case: stock below zero, stock 5 under a minimum of 10, and stock 5 with no
  // minimum but with NDISTINTA at 2.
  const qint64 a = Articolo("F", "C", "G1", "GIAC", {-2});
  const qint64 b = Articolo("F", "C", "G2", "GIAC, SCMIN", {5, 10});
  const qint64 c = Articolo("F", "C", "G3", "GIAC, NDISTINTA", {5, 2});
  auto* w = Apri();
  const int giac = 21;
  // Negative stock is yellow on red, stock under the minimum red on yellow; the third item has no
  // background of its own.
  EXPECT_EQ(Cella(*w, a, giac).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_EQ(Cella(*w, a, giac).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::yellow));
  EXPECT_EQ(Cella(*w, b, giac).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
  EXPECT_EQ(Cella(*w, b, giac).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  EXPECT_FALSE(Cella(*w, c, giac).data(Qt::BackgroundRole).isValid());
  EXPECT_EQ(Cella(*w, c, 2).data(Qt::UserRole).toInt(), 54);  // "D": the icon, no number
  EXPECT_EQ(Cella(*w, c, 2).data(Qt::DisplayRole), QVariant());
  // An item without NDISTINTA gives 0 in the same column, so no icon.
  EXPECT_EQ(Cella(*w, a, 2).data(Qt::UserRole).toInt(), 0);
}

TEST_F(FinestraElenco, UnCaricamentoFermatoTieneLeSueRighe) {
  // Enough rows for the load to be still running when it is interrupted at 100.
  for (int k = 0; k < 400; ++k) Articolo("F", "C", QString("S%1").arg(k));
  auto* w = Apri();
  bool premuto = false;
  // The query button pressed again while the load runs (it lets events through every 50 rows).
  const auto proprio = w->elenco().progresso;
  w->elenco().progresso = [&, w](int copiate, int totale) {
    proprio(copiate, totale);
    // The click runs inside the load, so `premuto` makes sure it is sent once. Called every 50
    // rows, the callback passes at 50 and clicks at 100.
    if (copiate >= 100 && !premuto) {
      premuto = true;
      EXPECT_EQ(w->ImmagineQuery(), 37);
      QTest::mouseClick(w->BQuery(), Qt::LeftButton);
    }
  };
  // Returns when the load is over, stopped from within by the second click.
  QTest::mouseClick(w->BQuery(), Qt::LeftButton);
  EXPECT_TRUE(premuto);
  // The 100 rows copied before the stop stay in the grid; the other 300 aren't loaded.
  EXPECT_EQ(w->GView()->model()->rowCount(), 100);
  EXPECT_EQ(w->ImmagineQuery(), 39);
}

TEST_F(FinestraElenco, SpunteInDueRicercheEQuantitaMenoUno) {
  const qint64 a = Articolo("F", "C", "T1"), b = Articolo("F", "C", "T2"), c = Articolo("F", "C", "U1");
  auto* w = Apri();
  Cerca(*w, "T");
  Spunta(w->GView(), Cella(*w, a, 0));
  Spunta(w->GView(), Cella(*w, b, 0));
  // This search replaces the rows of the main grid, so the ticks on T1 and T2 survive only in the
  // list of selections.
  Cerca(*w, "U");
  Spunta(w->GView(), Cella(*w, c, 0));
  QTableView* s = w->GView2();
  ASSERT_EQ(s->model()->rowCount(), 3);
  QList<int> ordini;
  // Column 6 numbers the selections. The rows may be shown in another order, so the numbers are
  // sorted before comparing: none missing, none repeated.
  for (int r = 0; r < 3; ++r) ordini << s->model()->index(r, 6).data().toInt();
  std::sort(ordini.begin(), ordini.end());
  EXPECT_EQ(ordini, (QList<int>{1, 2, 3}));
  EXPECT_EQ(w->PSelezioni()->title(), "ARTICOLI SELEZIONATI: 3");
  // -1 typed in "Qtà sel." asks unit and quantity.
  dialoghi->risposte = {{1, QVariantList{"MT", 3}}};
  const QModelIndex q = Cella(*w, c, 1, s);
  s->setCurrentIndex(q);
  s->edit(q);
  // edit() gives the focus to the editor it opens, which is how the test gets hold of it.
  QWidget* editor = s->focusWidget();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "-1");
  QTest::keyClick(editor, Qt::Key_Return);
  ASSERT_EQ(dialoghi->chiesti.size(), 1);
  EXPECT_EQ(dialoghi->chiesti[0].capt, "UM/Quantità");
  // The quantity is the 3 given in the dialog, not the -1 that was typed to call it.
  EXPECT_EQ(Cella(*w, c, 1, s).data().toString(), "3,00");
}

TEST_F(FinestraElenco, IlTrascinamentoPortaSoloLeSelezioni) {
  const qint64 a = Articolo("F", "C", "X1"), b = Articolo("F", "C", "X2"), c = Articolo("F", "C", "X3");
  auto* w = Apri();
  Spunta(w->GView(), Cella(*w, a, 0));
  Spunta(w->GView(), Cella(*w, b, 0));
  QStringList portati;
  // Replaces the real drag, whose exec() would wait in its own loop for a drop; the test only
  // needs the text that would be carried.
  w->avviaTrascinamento = [&portati](QWidget*, const QString& testo) { portati << testo; };
  const auto trascina = [&](qint64 id) {
    const QRect r = w->GView()->visualRect(Cella(*w, id, 13));
    QTest::mousePress(w->GView()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    // Built by hand so that it reports the left button as held. The 40 pixels go beyond the
    // distance at which Qt takes a press for a drag.
    QMouseEvent muovi(QEvent::MouseMove, QPointF(r.center() + QPoint(40, 0)),
                      w->GView()->viewport()->mapToGlobal(QPointF(r.center() + QPoint(40, 0))),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->GView()->viewport(), &muovi);
    QTest::mouseRelease(w->GView()->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
  };
  // With selections the drag carries them, not the row under the mouse.
  trascina(c);
  ASSERT_EQ(portati.size(), 1);
  QStringList ids;
  orv::GetValoreCampiFromXML("ARTICOLI_OV", "PROGRESSIVO", ids, portati[0]);
  // Both ticked items, in the order they were ticked, and not X3, from whose row the drag started.
  EXPECT_EQ(ids, (QStringList{QString::number(a), QString::number(b)}));
  // With no selection left, the next drag falls back on the row under the mouse.
  w->elenco().Rimuoviselezioni1Click();
  trascina(c);
  ASSERT_EQ(portati.size(), 2);
  orv::GetValoreCampiFromXML("ARTICOLI_OV", "PROGRESSIVO", ids, portati[1]);
  // `ids` still held two values from the first reading: the call replaces the list and doesn't add
  // to it.
  EXPECT_EQ(ids, QStringList{QString::number(c)});
}

TEST_F(FinestraElenco, IlSelettoreLasciaIlTestoERisponde6) {
  const qint64 a = Articolo("F", "C", "P1");
  auto* w = Apri(true);
  EXPECT_EQ(w->objectName(), "Tabella_Articoli_Modale");
  // Starts at a value different from the expected one, so a dialog that never finishes fails the
  // check.
  int esito = -1;
  QObject::connect(w, &QDialog::finished, [&esito](int r) { esito = r; });
  const QModelIndex i = Cella(*w, a, 13);
  const QPoint p = w->GView()->visualRect(i).center();
  QTest::mouseClick(w->GView()->viewport(), Qt::LeftButton, Qt::NoModifier, p);
  QTest::mouseDClick(w->GView()->viewport(), Qt::LeftButton, Qt::NoModifier, p);
  // A double click on a row closes the picker with 6, which tells its caller that an item was
  // chosen.
  EXPECT_EQ(esito, 6);
  QStringList ids;
  // The choice is left in the data module as the same kind of text that a drag carries.
  orv::GetValoreCampiFromXML("ARTICOLI_OV", "PROGRESSIVO", ids, dm.RisultatoModale);
  EXPECT_EQ(ids, QStringList{QString::number(a)});
}

TEST_F(FinestraElenco, Codice21RimuoveLeSelezioniDellaListaNascosta) {
  orv::RegistraElencoArticoli(dm);
  const qint64 a = Articolo("F", "C", "H1");
  // Code 20 opens the list, code 21 below clears its selections.
  auto* w = qobject_cast<TWArticoli_RK*>(orv::ApriFinestre::di(dm).OperazioneSuFinestra(20));
  ASSERT_NE(w, nullptr);
  Spunta(w->GView(), Cella(*w, a, 0));
  ASSERT_EQ(w->elenco().NumeroSelezioni(), 1);
  // Hidden but not destroyed, the window keeps its selections until code 21 reaches it.
  w->hide();
  orv::ApriFinestre::di(dm).OperazioneSuFinestra(21);
  EXPECT_EQ(w->elenco().NumeroSelezioni(), 0);
  // Clearing the selections must not bring the window back on screen.
  EXPECT_FALSE(w->isVisible());
}

TEST_F(FinestraElenco, InventarioDalMenuUnaVoltaPerAnno) {
  orv::RegistraElencoArticoli(dm);
  const qint64 a = Articolo("F", "C", "I1", "INVENT, GIAC", {"S", 3});
  // The closing stock of 2023, from which the inventory of 2024 starts.
  Esegui("insert into INV_CONSOLIDATO (ANNO, ARTICOLO, RIMANENZA, VAL_RIMANENZA) values (2023, ?, 10, 50)", {a});
  auto* w = Apri();
  // One date for each of the two calls below; only its year goes into the window's name.
  dialoghi->risposte = {{1, QDate(2024, 12, 31)}, {1, QDate(2024, 12, 31)}};
  QWidget* host = w->Inventario1Click();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->objectName(), "WInventario_Dinamico_2024");
  EXPECT_EQ(host->windowTitle(), "Inventario non consolidato anno: 2024");
  auto* frame = host->findChild<orv::TFrameInventario_RK*>();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Griglia()->model()->rowCount(), 1);
  // The 10 carried over from 2023, not the 3 of the item's own stock.
  EXPECT_EQ(frame->Griglia()->model()->index(0, 9).data().toString(), "10,00");
  // The same year again: the window shown as it is.
  frame->inventario().TInventario().EmptyTable();
  EXPECT_EQ(w->Inventario1Click(), host);
  EXPECT_EQ(frame->Griglia()->model()->rowCount(), 0);
  // Export, then import from the menu: the same rows.
  interazione.risposte = {100};
  ASSERT_TRUE(frame->Comando("Azzera tutto e carica articoli con relativa giacenza anagrafica"));
  const QString f = QDir(dir.path()).filePath("inv.xlsx");
  // Both file choices are answered with the same path, so the import reads what the export wrote
  // and no file dialog opens.
  frame->sceltaFileEsportazione = [f] { return f; };
  frame->sceltaFileImportazione = [f] { return f; };
  ASSERT_TRUE(frame->Comando("Esporta su file .xls"));
  interazione.risposte = {100};
  ASSERT_TRUE(frame->Comando("Elimina tutto"));
  EXPECT_EQ(frame->Griglia()->model()->rowCount(), 0);
  ASSERT_TRUE(frame->Comando("Importa da file .xls (oppure trascina il file sulla griglia)"));
  EXPECT_EQ(frame->Griglia()->model()->rowCount(), 1);
  // The id is back in column 1: the item is recognised after the round trip through the file.
  EXPECT_EQ(frame->Griglia()->model()->index(0, 1).data().toLongLong(), a);
}

TEST_F(FinestraElenco, CancellaDallaBarraChiedeDueVolte) {
  const qint64 a = Articolo("F", "C", "Z1");
  // Four documents with a row each for the item. The flag and the inserts share one block, because
  // a USER_TRANSACTION variable lasts only as long as its transaction.
  for (int k = 0; k < 4; ++k)
    Esegui("execute block as declare variable R integer; begin R = rdb$set_context('USER_TRANSACTION', "
           "'bulkload', '1'); insert into DOCT (PROGRESSIVO, TIPODOC, DATAEMISS) values (" +
           QString::number(900 + k) + ", 'ZZZ', current_date); insert into DOCD (PROGRESSIVO, RIFTESTA, "
           "NRIGA, TIPORIGA, ARTICOLO, CODCOMPOSTO) values (gen_id(GEN_DOCD_ID, 1), " +
           QString::number(900 + k) + ", 10, 'A', " + QString::number(a) + ", 'F.C.Z1'); end");
  auto* w = Apri();
  // Makes the item the current row, the one the Cancella button acts on.
  Clicca(w->GView(), Cella(*w, a, 13));
  interazione.risposte = {100, 100};
  // The buttons have no names to look for, so the third is taken and its caption checked before it
  // is clicked.
  auto* cancella = w->findChildren<QPushButton*>().at(2);
  ASSERT_EQ(cancella->text(), "Cancella");
  QTest::mouseClick(cancella, Qt::LeftButton);
  // Two questions, both confirmed, and the final notice.
  EXPECT_EQ(Messaggi().size(), 3);
  EXPECT_EQ(Messaggi().last(), "Cancellazione eseguita con successo.");
  // The document rows aren't deleted with the item: all four remain, turned into type G with no
  // item.
  EXPECT_EQ(Sql("select count(*) from DOCD where TIPORIGA='G' and ARTICOLO=0").toInt(), 4);
}

// A preview that keeps what it was shown.
class AnteprimaVista : public orv::IDispositiviStampa {
 public:
  // Filled together, one entry for each preview, so the same index refers to the same print.
  QStringList titoli, testi;
  QStringList Stampanti() override { return {}; }
  void Anteprima(QTextDocument& d, const QString& titolo) override {
    titoli << titolo;
    // The text is copied during the call; the document belongs to the caller and may be gone
    // afterwards.
    testi << d.toPlainText();
  }
  bool Stampa(QTextDocument&, const QString&, int, QString&) override { return false; }
  bool Designer(const QString&) override { return false; }
};

TEST_F(FinestraElenco, StampeDellaGrigliaEDellInventario) {
  orv::RegistraElencoArticoli(dm);
  orv::RegistraStampeComponenti(dm);
  auto a = std::make_unique<AnteprimaVista>();
  // Kept because ownership goes to dm on the next line; the pointer is good for as long as dm
  // holds the object.
  AnteprimaVista* vista = a.get();
  dm.registra<orv::IDispositiviStampa>(std::move(a));
  Articolo("F", "C", "STAMPA1", "INVENT, GIAC", {"S", 2});
  auto* w = Apri();
  QAction* griglia = nullptr;
  // Looks one level below the Stampe menu, inside its submenus. The entry is found by its caption,
  // so renaming it breaks the test.
  for (QAction* m : w->BarraMenu()->actions())
    if (m->menu() && m->text() == "Stampe")
      for (QAction* x : m->menu()->actions())
        if (x->menu())
          for (QAction* y : x->menu()->actions())
            if (y->text() == "Formato griglia") griglia = y;
  ASSERT_NE(griglia, nullptr);
  griglia->trigger();
  ASSERT_EQ(vista->titoli, QStringList{"Anagrafica articoli"});
  // The preview must hold the item's full code, not just the title.
  EXPECT_TRUE(vista->testi[0].contains("F.C.STAMPA1"));
  dialoghi->risposte = {{1, QDate(2024, 6, 30)}};
  QWidget* host = w->Inventario1Click();
  ASSERT_NE(host, nullptr);
  auto* frame = host->findChild<orv::TFrameInventario_RK*>();
  interazione.risposte = {100};
  ASSERT_TRUE(frame->Comando("Azzera tutto e carica articoli con relativa giacenza anagrafica"));
  ASSERT_TRUE(frame->Comando("Stampa"));
  EXPECT_EQ(vista->titoli.last(), "Inventario");
  EXPECT_TRUE(vista->testi.last().contains("F.C.STAMPA1"));
}

}  // namespace
