// The VAT document and the guided entry windows offscreen, on a real database.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/TFFattura.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSetInCache.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {

// Exercises the VAT document window and the guided entry window on a real test database. The
// fixture opens the data module, loads the test chart of accounts through this function and
// prepares an empty working copy; each window then turns its fields into rows of TUnaReg, which
// the tests read back. The registration header t is shared with the window, so values confirmed
// there are visible in the test. The declaration stays outside the unnamed namespace because the
// definition has external linkage.
void PreparaPianoDiProva(TDM& dm);

namespace {

class FinestreInserimento : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_ = test::CartellaLudrafin::Aggiornata();
    dm = cartella_->apriTDM();
    PreparaPianoDiProva(*dm);
    t.Dataregistrazione = QDate(2024, 3, 15);
    t.Anno = "2024";
    // Opens the working copy under number 0, before any number is assigned. The windows fill this
    // copy, and the guided test writes it back with the same 0 through CopiaDaLocale.
    dm->CopiaALocale(0, t.Dataregistrazione);
  }
  InterazioneRegistrata io;
  // Built from io, so it must follow it in this list; while it lives, the messages of the windows
  // land in io.
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella_;
  // Declared after cartella_ so that the data module is destroyed before the folder holding its
  // database.
  std::unique_ptr<TDM> dm;
  TestaRegistrazione t;
};

TEST_F(FinestreInserimento, FatturaDiVenditaDallaFinestra) {
  t.Causale = 1;
  t.CodiceRegistro = 10;
  TFFattura w(*dm, t);
  w.show();
  EXPECT_EQ(w.Intestazione->text(), "Fattura di VENDITA");
  w.EPartitaIva->setText("01234567890");
  // Setting the text from code does not move the focus, so the exit handler that looks up the
  // account is called by hand.
  w.Edit1Exit();
  EXPECT_EQ(w.EConto->text(), "1001-0001") << "the account found by VAT number";
  EXPECT_EQ(w.ERagioneSociale->text(), "Cliente uno");
  // Each early OK is refused with one reason, and the order matters: the document date is checked
  // before the missing detail lines.
  w.BitBtn1Click();
  EXPECT_EQ(io.testi().last(), "Il campo data documento deve contenere un campo di data valido.");
  w.EDataDoc->setText("10/03/2024");
  w.ENumDoc->setText("12");
  w.BitBtn1Click();
  EXPECT_EQ(io.testi().last(), "Non è stato inserito il dettaglio del documento.");
  w.NuovaRiga->click();
  // Column 0 takes the taxable amount in Italian notation, where the dot groups thousands: this is
  // one thousand. Column 1 holds a combo box with the VAT code.
  w.Righe->setItem(0, 0, new QTableWidgetItem("1.000,00"));
  auto* codice = qobject_cast<QComboBox*>(w.Righe->cellWidget(0, 1));
  ASSERT_NE(codice, nullptr);
  // The code is looked up in the item data, not in the visible text.
  codice->setCurrentIndex(codice->findData("22"));
  w.BitBtn1Click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  DataSetInCache& r = dm->TUnaReg();
  ASSERT_EQ(r.RecordCount(), 2);
  EXPECT_EQ(dm->LocFatt().RecordCount(), 1) << "one line, however many OKs it took";
  r.First();
  // 1000 plus 22% VAT gives 1220, the whole document total in debit on the customer's row.
  EXPECT_DOUBLE_EQ(r.Value("DARE").toDouble(), 1220.0);
  EXPECT_EQ(t.NDoc, "12");
  EXPECT_GT(t.Registrazione, 0);
}

// A receipts book: the window proposes the receipts account and the causal's name, titles
// itself after the causal, and books without a document number.
TEST_F(FinestreInserimento, CorrispettiviSulContoDellImpostazione) {
  EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, CEPP, DESCR) VALUES "
                              "('1301', '0001', 'P', 'Corrispettivi')");
  // The account named here was inserted just above, so the window can propose one that exists in
  // the chart.
  dm->WriteStringIniFile("Conti", "Corrispettivi", "1301-0001");
  t.Causale = 2;
  t.CodiceRegistro = dm->GetLibroIva(2);
  ASSERT_EQ(dm->GetTipoLibro(2), "C");
  // Trimmed and upper-cased because the window shows the causal's name in that form.
  const QString descrizione = dm->GetDescrCausale(2).trimmed().toUpper();
  TFFattura w(*dm, t);
  w.show();
  EXPECT_EQ(w.windowTitle(), "Inserimento / modifica " + descrizione);
  EXPECT_EQ(w.EConto->text(), "1301-0001");
  EXPECT_EQ(w.ERagioneSociale->text(), descrizione);
  w.EDataDoc->setText("15/03/2024");
  w.NuovaRiga->click();
  w.Righe->setItem(0, 0, new QTableWidgetItem("1.000,00"));
  auto* codice = qobject_cast<QComboBox*>(w.Righe->cellWidget(0, 1));
  ASSERT_NE(codice, nullptr);
  codice->setCurrentIndex(codice->findData("22"));
  w.BitBtn1Click();
  ASSERT_EQ(w.result(), QDialog::Accepted) << io.testi().join(" | ").toStdString();
  DataSetInCache& r = dm->TUnaReg();
  ASSERT_EQ(r.RecordCount(), 2);
  r.First();
  EXPECT_EQ(r.Value("CONTOSOTTOCONTO").toString().trimmed(), "1301-0001");
  // The receipts account is credited with the net 1000, while TFATT keeps the gross 1000 + 220 =
  // 1220.
  EXPECT_DOUBLE_EQ(r.Value("AVERE").toDouble(), 1000.0);
  EXPECT_DOUBLE_EQ(r.Value("TFATT").toDouble(), 1220.0);
  EXPECT_EQ(r.Value("RAGSOC").toString().trimmed(), descrizione);
}

TEST_F(FinestreInserimento, GuidataDallaFinestra) {
  EseguiContabile(dm->Conn(), "INSERT INTO TUTTECAUSALI (CAUSALE, DESCR) VALUES (30, 'Incasso')");
  // Three template lines: two debit lines flagged + take typed amounts and the credit line flagged
  // T receives their sum. NULLIF stores the unused side as NULL instead of an empty string.
  for (auto [dare, avere, flag] : {std::tuple{"1001-0001", "", "+"}, std::tuple{"5002-0001", "", "+"},
                                   std::tuple{"", "1101-0001", "T"}})
    EseguiContabile(dm->Conn(), "INSERT INTO CAUSALE (MASTER_ID, CAUSALE, DARE, AVERE, FLAG) VALUES "
                                "(GEN_ID(GEN_MASTER_ID, 1), 30, NULLIF(?, ''), NULLIF(?, ''), ?)",
                    {dare, avere, flag});
  t.Causale = 30;
  TFWizard w(*dm, t);
  ASSERT_TRUE(w.Prepara());
  w.show();
  EXPECT_FALSE(w.Fine->isEnabled());
  ASSERT_EQ(w.Griglia->rowCount(), 3);
  EXPECT_EQ(w.Griglia->item(0, 0)->text(), "Cliente uno");
  EXPECT_FALSE(w.Griglia->item(2, 1)->flags() & Qt::ItemIsEditable);
  w.Griglia->item(0, 1)->setText("100,00");
  w.Griglia->item(1, 1)->setText("2,50");
  // The total row follows each edit: 100,00 + 2,50 = 102,50. It is the cell checked above as not
  // editable.
  EXPECT_EQ(w.Griglia->item(2, 2)->text(), "102,50");
  w.Descrizione->setText("Incasso fattura 7");
  // Fine stays disabled until Avanti has been pressed, so the two clicks cannot be swapped.
  w.Avanti->click();
  EXPECT_TRUE(w.Fine->isEnabled());
  w.Fine->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_EQ(dm->TUnaReg().RecordCount(), 3);
  QString errore;
  EXPECT_TRUE(dm->CopiaDaLocale(0, {}, &errore)) << errore.toStdString();
}

}  // namespace
}  // namespace orv::contabilita
