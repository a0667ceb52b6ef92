// The chart of accounts window, its detail dialogs and the pickers offscreen, on a real database.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/TFPDC.h"
#include "platform/Interazione.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

class FinestraPdc : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_ = test::CartellaLudrafin::Aggiornata();
    dm = cartella_->apriTDM();
    f = std::make_unique<TFPDC>(*dm);
    // Each dialog is shown, filled by the test's hand and confirmed.
    f->MostraDettaglio = [this](TADettaglioPdc& d) {
      d.show();
      if (riempi) riempi(d);
      d.BitBtn1Click();
      aperto = d.isVisible();
      d.hide();
      return d.result();
    };
    f->show();
  }
  QTreeWidgetItem* voce(const QString& testo) { return f->Trova(nullptr, testo); }
  void seleziona(const QString& testo) {
    QTreeWidgetItem* i = voce(testo);
    ASSERT_NE(i, nullptr) << testo.toStdString();
    f->TreeView1->setCurrentItem(i);
  }
  int righe(const QString& dove = "1=1") {
    return ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM PDC WHERE " + dove).toInt();
  }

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
  f->Carica(voce("STATO PATRIMONIALE"));
  riempi = [](TADettaglioPdc& d) {
    EXPECT_FALSE(d.Codice->isReadOnly());
    QTest::keyClicks(d.Codice, "1001");
    QTest::keyClicks(d.EDescr, "cassa");
  };
  f->BitBtn1Click();
  EXPECT_FALSE(aperto);
  EXPECT_EQ(righe("CEPP = 'P' AND CSP = '1001' AND DESCR = 'CASSA'"), 1);
  EXPECT_EQ(voce("[1001] CASSA"), nullptr) << "a branch never loaded gets no node";
  f->Carica(voce("STATO PATRIMONIALE"));
  EXPECT_NE(voce("[1001] CASSA"), nullptr) << "the branch loaded shows it";

  seleziona("STATO PATRIMONIALE");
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
  EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, DESCR) VALUES ('1001', '0001', 'P1', 'O''HARA')");
  EseguiContabile(dm->Conn(), "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DARE, AVERE) "
                              "VALUES (1, 1, '2024-01-02', '1001-0001-P1', 0, 0)");
  seleziona("[1001] CASSA CONTANTI");
  io.risposte = {PrimoPulsante};
  const qsizetype prima = io.messaggi.size();
  f->BitBtn3Click();
  EXPECT_EQ(righe(), 3);
  EXPECT_NE(voce("[1001] CASSA CONTANTI"), nullptr);
  ASSERT_EQ(io.messaggi.size(), prima + 2);
  EXPECT_EQ(io.messaggi.last().tipo, TMErrore);

  // The search finds the quote and positions the tree on the sub-ledger; the picker returns it.
  f->TreeView1->collapseItem(voce("STATO PATRIMONIALE"));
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
  for (const char* p : {"002", "001", "010"})
    EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, DESCR) VALUES ('1201', '0001', ?, ?)",
                    {p, QStringLiteral("CLIENTE %1").arg(p)});
  EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, DESCR) VALUES ('1201', '0002', '001', 'ALTRO')");
  TFSelPart s(*dm);
  s.CSP = "1201-0001";
  s.Descr = "CLIENTI";
  s.show();
  ASSERT_EQ(s.Griglia->rowCount(), 3);
  EXPECT_EQ(s.Griglia->item(0, 0)->text(), "1201-0001-001");
  QTest::keyClicks(s.Griglia, "01");
  EXPECT_EQ(s.Griglia->currentRow(), 2) << "the parent's code and '-' go before the key";
  s.OrdinaPer(false);
  s.Chiave.clear();
  QTest::keyClicks(s.Griglia, "cliente 002");
  s.BitBtn1Click();
  EXPECT_EQ(s.CSP, "1201-0001-002");
  EXPECT_EQ(s.Descr, "CLIENTE 002");
}

}  // namespace
}  // namespace orv::contabilita
