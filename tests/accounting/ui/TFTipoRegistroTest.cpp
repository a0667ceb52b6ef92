// The causal choice of a new registration offscreen: the protocol proposal, the currency, the
// previous-month questions and the refused date.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/TFTipoRegistro.h"
#include "platform/Interazione.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

// Exercises the window that opens a new registration, against a journal holding one VAT protocol.
// SetUp switches the automatic protocol on and stores number 00041 of book 10 on 10 May 2024; the
// expected proposals and the refused date follow from that row. Each test sets the date and the
// causal, confirms and reads the window's result, while io collects messages and plays back the
// answers.
class SceltaCausale : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_ = test::CartellaLudrafin::Aggiornata();
    dm = cartella_->apriTDM();
    dm->WriteStringIniFile("Conti", "Protocollo_Automatico", "S");
    EseguiContabile(dm->Conn(), "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, LIBROIVA, NPROT, DARE, AVERE) "
                                "VALUES (2, 1, '2024-05-10', 10, '00041', 0, 0)");
  }
  InterazioneRegistrata io;
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella_;
  std::unique_ptr<TDM> dm;
};

TEST_F(SceltaCausale, ProtocolloValutaEDataRifiutata) {
  TFTipoRegistro f(*dm);
  f.DataRegistrazione = QDate(2024, 6, 1);
  f.show();
  EXPECT_TRUE(f.Euro->isChecked());
  // findText gives -1 for a missing caption, which would leave the box without a choice; the
  // captions must match in full.
  f.ECausale->setCurrentIndex(f.ECausale->findText("01) Fattura di VENDITA"));
  // The stored 00041 plus one, padded to five digits.
  EXPECT_EQ(f.ENumProt->text(), "00042");
  f.ECausale->setCurrentIndex(f.ECausale->findText("07) Storno IVA DIFFERITA"));
  EXPECT_EQ(f.ENumProt->text(), "") << "a causal without VAT book empties the box";
  f.EData->setDate(QDate(2025, 1, 3));
  f.ECausale->setCurrentIndex(f.ECausale->findText("01) Fattura di VENDITA"));
  // No protocol is stored for 2025, so the numbering starts from 1.
  EXPECT_EQ(f.ENumProt->text(), "00001") << "the proposal follows the registration's year";

  // Before the stored protocols of the book: refused, the window stays open.
  f.EData->setDate(QDate(2024, 5, 1));
  f.BitBtn1Click();
  EXPECT_TRUE(io.testi().contains("Impossibile effettuare la registrazione in questa data."));
  EXPECT_NE(f.result(), QDialog::Accepted);
  // One day after the stored protocol of 10 May, so the same registration now passes, whereas 1
  // May came before it.
  f.EData->setDate(QDate(2024, 5, 11));
  f.BitBtn1Click();
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(f.Causale, 1);

  // A document date that is no date is refused with the field and the text.
  TFTipoRegistro documento(*dm);
  documento.show();
  documento.EData->setDate(QDate(2024, 5, 11));
  documento.ECausale->setCurrentIndex(documento.ECausale->findText("01) Fattura di VENDITA"));
  documento.EDataDoc->setText("32/13/2024");
  documento.BitBtn1Click();
  EXPECT_EQ(io.testi().value(io.testi().size() - 1), "Valore non valido per il campo Data documento: 32/13/2024");
  EXPECT_NE(documento.result(), QDialog::Accepted);
  documento.EDataDoc->setText("15/05/2024");
  documento.BitBtn1Click();
  EXPECT_EQ(documento.result(), QDialog::Accepted);
  EXPECT_EQ(documento.DataDocumento(), QDate(2024, 5, 15));

  TFTipoRegistro lire(*dm);
  // The last day before euro cash: the window must start in lire, while the 2024 one above starts
  // in euro.
  lire.DataRegistrazione = QDate(2001, 12, 31);
  lire.show();
  EXPECT_TRUE(lire.Lire->isChecked());
  EXPECT_EQ(lire.Valuta(), "LIT");
}

TEST_F(SceltaCausale, DueDomandePerIlMesePrecedente) {
  TFTipoRegistro f(*dm);
  f.show();
  // Two questions guard the tick. Yes and then no takes it back; only two yes answers, as in the
  // next round, let it stay.
  io.risposte = {PrimoPulsante, PrimoPulsante + 1};
  f.IvaMesePrecedente->click();
  EXPECT_FALSE(f.IvaMesePrecedente->isChecked());
  io.risposte = {PrimoPulsante, PrimoPulsante};
  f.IvaMesePrecedente->click();
  EXPECT_TRUE(f.IvaMesePrecedente->isChecked());
  // Two questions for each of the two attempts.
  EXPECT_EQ(io.messaggi.size(), 4);
  f.IvaMesePrecedente->click();
  EXPECT_EQ(io.messaggi.size(), 4) << "clearing the tick asks nothing";
}

}  // namespace
}  // namespace orv::contabilita
