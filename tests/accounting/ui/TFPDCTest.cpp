// The chart of accounts window, its detail dialogs and the pickers offscreen, on a real database.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/TFPDC.h"
#include "accounting/ui/TWAnte.h"
#include "platform/Interazione.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

// Drives the chart-of-accounts window through its handlers and buttons, then checks the outcome in
// the tree, in table PDC and in the messages shown. SetUp replaces the window's MostraDettaglio
// hook, so the detail dialog does not wait for a user: the hook shows it, lets riempi type into
// it, confirms it and hands its result back to the window. io records the messages and supplies
// the answers to questions. A test therefore selects an item, sets riempi or io.risposte, fires a
// handler and only then reads the tree, righe() or io.
class FinestraPdc : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_ = test::CartellaLudrafin::Aggiornata();
    dm = cartella_->apriTDM();
    f = std::make_unique<TFPDC>(*dm);
    // Each dialog is shown, filled by the test's hand and confirmed.
    f->MostraDettaglio = [this](TADettaglioPdc& d) {
      d.show();
      // An empty riempi confirms the dialog just as the window filled it; calling an empty
      // std::function would throw.
      if (riempi) riempi(d);
      d.BitBtn1Click();
      // Read before hide(), which would make it false in every case: true means that the
      // confirmation was refused and left the dialog on screen.
      aperto = d.isVisible();
      d.hide();
      return d.result();
    };
    f->show();
  }
  QTreeWidgetItem* voce(const QString& testo) { return f->Trova(nullptr, testo); }
  // The ASSERT leaves only this helper, so after a failure the test goes on with whatever item was
  // current before.
  void seleziona(const QString& testo) {
    QTreeWidgetItem* i = voce(testo);
    ASSERT_NE(i, nullptr) << testo.toStdString();
    f->TreeView1->setCurrentItem(i);
  }
  // The condition is pasted into the SQL as it stands; the default 1=1 counts the whole table.
  int righe(const QString& dove = "1=1") {
    return ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM PDC WHERE " + dove).toInt();
  }

  // Members are destroyed from the last to the first: the window goes before the TDM it refers to,
  // the TDM before its folder, and io outlives conIo, which is bound to it.
  InterazioneRegistrata io;
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella_;
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TFPDC> f;
  std::function<void(TADettaglioPdc&)> riempi;
  bool aperto = false;
};

TEST_F(FinestraPdc, NuovoContoDoppioneModificaECancellazione) {
  seleziona("STATO PATRIMONIALE");
  // The heading's accounts are read before the entry, so the new account has to join a branch that
  // is already loaded.
  f->Carica(voce("STATO PATRIMONIALE"));
  riempi = [](TADettaglioPdc& d) {
    EXPECT_FALSE(d.Codice->isReadOnly());
    QTest::keyClicks(d.Codice, "1001");
    QTest::keyClicks(d.EDescr, "cassa");
  };
  f->BitBtn1Click();
  EXPECT_FALSE(aperto);
  // The text typed in small letters is stored in capitals, and the section 'P' comes from the
  // heading that was current, since the dialog is never given it.
  EXPECT_EQ(righe("CEPP = 'P' AND CSP = '1001' AND DESCR = 'CASSA'"), 1);
  ASSERT_NE(voce("[1001] CASSA"), nullptr) << "the new account shows at once under its parent";
  EXPECT_EQ(f->TreeView1->currentItem(), voce("[1001] CASSA"));

  seleziona("STATO PATRIMONIALE");
  // riempi is still the first one, so it types 1001 again and produces the duplicate; the count
  // below stays at 1.
  f->BitBtn1Click();
  EXPECT_TRUE(aperto) << "the dialog stays open on a duplicate";
  EXPECT_TRUE(io.testi().contains("Codice conto già esistente."));
  EXPECT_EQ(righe(), 1);

  // Edit: the code box is read-only, the description changes.
  seleziona("[1001] CASSA");
  riempi = [](TADettaglioPdc& d) {
    EXPECT_TRUE(d.Codice->isReadOnly());
    EXPECT_EQ(d.Codice->text(), "1001");
    d.EDescr->clear();
    QTest::keyClicks(d.EDescr, "cassa contanti");
  };
  f->BitBtn2Click();
  EXPECT_NE(voce("[1001] CASSA CONTANTI"), nullptr);

  // A sub-ledger used by the journal keeps the whole account, and the refusal is said.
  riempi = [](TADettaglioPdc& d) {
    QTest::keyClicks(d.Codice, "0001");
    QTest::keyClicks(d.EDescr, "sede");
  };
  f->BitBtn1Click();
  // The doubled quote is SQL escaping: the stored description is O'HARA, which the search further
  // down has to find.
  EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, DESCR) VALUES ('1001', '0001', 'P1', 'O''HARA')");
  // The journal names the sub-ledger by its three codes joined with '-', here 1001-0001-P1.
  EseguiContabile(dm->Conn(), "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DARE, AVERE) "
                              "VALUES (1, 1, '2024-01-02', '1001-0001-P1', 0, 0)");
  seleziona("[1001] CASSA CONTANTI");
  // One answer is enough: the first button confirms the deletion, and the refusal that follows is
  // a plain message.
  io.risposte = {PrimoPulsante};
  const qsizetype prima = io.messaggi.size();
  f->BitBtn3Click();
  // The three rows are account 1001, sub-account 0001 entered in the dialog and sub-ledger P1
  // inserted by SQL. Only P1 is used by the journal, yet none of the three may go.
  EXPECT_EQ(righe(), 3);
  EXPECT_NE(voce("[1001] CASSA CONTANTI"), nullptr);
  // Two new messages: the question and then the error.
  ASSERT_EQ(io.messaggi.size(), prima + 2);
  EXPECT_EQ(io.messaggi.last().tipo, TMErrore);

  // The search finds the quote and positions the tree on the sub-ledger; the picker returns it.
  f->TreeView1->collapseItem(voce("STATO PATRIMONIALE"));
  // With Modal set the window works as a picker: BitBtn4Click leaves the chosen code in CSP and
  // accepts the dialog.
  f->Modal = true;
  f->ComboEdit1->setText("O'HARA");
  f->Cerca();
  ASSERT_EQ(f->ListBox1->count(), 1);
  ASSERT_NE(f->TreeView1->currentItem(), nullptr);
  EXPECT_EQ(f->TreeView1->currentItem()->text(0), "[1001-0001-P1] O'HARA");
  f->TreeView1->setFocus();
  f->BitBtn4Click();
  EXPECT_EQ(f->CSP, "1001-0001-P1");
  EXPECT_EQ(f->result(), QDialog::Accepted);
}

// A sub-account entered under an account never opened shows at once, current, with the
// account's other sub-accounts read from the database.
TEST_F(FinestraPdc, NuovoSottocontoVisibileSubitoSottoIlConto) {
  // A NULL SOTTOCONTO marks the row of the account itself; the next row, with 0001, is a
  // sub-account under it.
  EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, CEPP, DESCR) VALUES ('1101', NULL, 'P', 'BANCHE')");
  EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, CEPP, DESCR) VALUES ('1101', '0001', 'P', 'BANCA UNO')");
  f->Carica(voce("STATO PATRIMONIALE"));
  QTreeWidgetItem* conto = voce("[1101] BANCHE");
  ASSERT_NE(conto, nullptr);
  ASSERT_EQ(conto->childCount(), 0);  // never opened
  f->TreeView1->setCurrentItem(conto);
  riempi = [](TADettaglioPdc& d) {
    QTest::keyClicks(d.Codice, "0002");
    QTest::keyClicks(d.EDescr, "banca due");
  };
  // Clicking the real button also covers its connection to the handler, which a direct call to
  // BitBtn1Click would skip.
  QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
  EXPECT_TRUE(conto->isExpanded());
  // The two children are 0001, read from the database, and 0002, just typed. One child would mean
  // that the stored ones were not read, three that the new one was added twice.
  EXPECT_EQ(conto->childCount(), 2);
  ASSERT_NE(voce("[1101-0002] BANCA DUE"), nullptr);
  EXPECT_EQ(f->TreeView1->currentItem(), voce("[1101-0002] BANCA DUE"));
  // Under an open account the next one joins in order.
  riempi = [](TADettaglioPdc& d) {
    QTest::keyClicks(d.Codice, "0003");
    QTest::keyClicks(d.EDescr, "banca tre");
  };
  // The entry above left 0002 current, so the account is selected again to make 0003 its child and
  // not something below 0002.
  f->TreeView1->setCurrentItem(conto);
  QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
  EXPECT_EQ(conto->childCount(), 3);
  EXPECT_EQ(conto->child(2)->text(0), "[1101-0003] BANCA TRE");
}

// The chart opened modally (as the main window opens it): its print preview is the window on
// top that takes the input, and closes.
TEST_F(FinestraPdc, AnteprimaDelPianoSopraLaFinestraModale) {
  EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, CEPP, DESCR) VALUES ('1101', NULL, 'P', 'BANCHE')");
  // Qt applies a change of modality only at the next show, so the window is hidden around it.
  f->hide();
  f->setWindowModality(Qt::ApplicationModal);
  f->show();
  seleziona("PIANO DEI CONTI");
  // Queued before the click because the print settings dialog holds the click in its own event
  // loop; the timer fires inside that loop and accepts the dialog, which lets the click return.
  QTimer::singleShot(0, [] {
    auto* impostazioni = qobject_cast<TFImpStampa*>(QApplication::activeModalWidget());
    ASSERT_NE(impostazioni, nullptr);
    impostazioni->accept();
  });
  QTest::mouseClick(f->BitBtn5, Qt::LeftButton);
  auto* anteprima = qobject_cast<TWAnte*>(QApplication::activeModalWidget());
  ASSERT_NE(anteprima, nullptr) << "the preview is the modal window on top; said: "
                               << io.testi().join(" | ").toStdString();
  EXPECT_TRUE(anteprima->isVisible());
  EXPECT_EQ(anteprima->windowTitle(), "Piano dei CONTI");
  QPushButton* chiudi = nullptr;
  // The button is looked up by its caption, where '&' marks the shortcut letter and is part of the
  // text.
  for (QPushButton* b : anteprima->findChildren<QPushButton*>())
    if (b->text() == "&Chiudi") chiudi = b;
  ASSERT_NE(chiudi, nullptr);
  // A QPointer turns null when its object is destroyed, so it can tell a deleted preview from a
  // merely hidden one.
  QPointer<TWAnte> vista(anteprima);
  QTest::mouseClick(chiudi, Qt::LeftButton);
  // Deferred deletions wait for an event loop, and none is running here, so they are delivered by
  // hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(vista.isNull());
  EXPECT_EQ(QApplication::activeModalWidget(), f.get());
}

// Each handler meets an item it must refuse: inserting with nothing selected, editing the root,
// deleting and printing a section heading. Comparing the whole list also proves that no
// confirmation was asked before a refusal.
TEST_F(FinestraPdc, VociCheNonSiPossonoToccare) {
  f->TreeView1->setCurrentItem(nullptr);
  f->BitBtn1Click();
  seleziona("PIANO DEI CONTI");
  f->BitBtn2Click();
  seleziona("CONTO ECONOMICO");
  f->BitBtn3Click();
  f->BitBtn5Click();
  EXPECT_EQ(io.testi(), (QStringList{"Impossibile inserire una nuova voce.", "Impossibile modificare questa voce.",
                                     "Impossibile cancellare questa voce.", "Non posso stampare la voce selezionata."}));
}

TEST_F(FinestraPdc, SelettoreDelPartitarioConRicercaIncrementale) {
  // Inserted out of order, so that the row positions checked below depend on the picker's sorting.
  for (const char* p : {"002", "001", "010"})
    EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, DESCR) VALUES ('1201', '0001', ?, ?)",
                    {p, QStringLiteral("CLIENTE %1").arg(p)});
  // Same account but another sub-account: it must stay out of the list, which keeps three rows.
  EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, DESCR) VALUES ('1201', '0002', '001', 'ALTRO')");
  TFSelPart s(*dm);
  // CSP and Descr work both ways: they go in as the parent's code and description and come out as
  // those of the chosen sub-ledger.
  s.CSP = "1201-0001";
  s.Descr = "CLIENTI";
  s.show();
  ASSERT_EQ(s.Griglia->rowCount(), 3);
  EXPECT_EQ(s.Griglia->item(0, 0)->text(), "1201-0001-001");
  // The keys 01 are sought as 1201-0001-01. With rows 001, 002 and 010 the first match is 010, at
  // index 2.
  QTest::keyClicks(s.Griglia, "01");
  EXPECT_EQ(s.Griglia->currentRow(), 2) << "the parent's code and '-' go before the key";
  s.OrdinaPer(false);
  // Without this the description would be added to the 01 typed before and match nothing.
  s.Chiave.clear();
  QTest::keyClicks(s.Griglia, "cliente 002");
  s.BitBtn1Click();
  EXPECT_EQ(s.CSP, "1201-0001-002");
  EXPECT_EQ(s.Descr, "CLIENTE 002");
}

}  // namespace
}  // namespace orv::contabilita
