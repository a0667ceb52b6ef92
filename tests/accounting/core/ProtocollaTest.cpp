// Protocol renumbering of a year on a real database.
#include <gtest/gtest.h>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "platform/Interazione.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

class Protocollazione : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_ = test::CartellaLudrafin::Aggiornata();
    dm = cartella_->apriTDM();
    // Protocolla takes no year as argument; it works on the one set in Periodo, which also appears
    // in the title of its progress window.
    dm->Periodo.EAnno = "2024";
  }
  // A VAT document of book `libro`: its counterpart row and one more row.
  void documento(int nreg, const QDate& data, const QString& nfatt, QVariant ivareg, int libro = 30,
                 double totale = 122) {
    // Only row 1 is marked 'S' and carries the total; row 2 is 'N' with a NULL total. Each
    // document is therefore two rows, and the row counts in the tests below are twice the number
    // of documents.
    for (int riga = 1; riga <= 2; ++riga)
      EseguiContabile(dm->Conn(),
                      "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, LIBROIVA, FATTURA, "
                      "TFATT, NFATT, IVAREG, DARE, AVERE) VALUES (?, ?, ?, '1001-0001', ?, ?, ?, ?, ?, 1, 0)",
                      {nreg, riga, data, libro, riga == 1 ? "S" : "N",
                       riga == 1 ? QVariant(totale) : QVariant(), nfatt, ivareg});
  }
  QString protocollo(int nreg) {
    // MAX skips NULLs, so an empty result means that neither row of the document has a protocol
    // number.
    return ValoreContabile(dm->Conn(), "SELECT MAX(NPROT) FROM REGISTRAZIONI WHERE NREG = ?", {nreg}).toString();
  }
  int senzaProtocollo() {
    return ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM REGISTRAZIONI WHERE NPROT IS NULL").toInt();
  }

  // Members are destroyed in reverse order: dm goes first, while its folder and the recorded
  // interaction it may still use are alive. conIo refers to io and must stay after it.
  InterazioneRegistrata io;
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella_;
  std::unique_ptr<TDM> dm;
};

TEST_F(Protocollazione, NonStampatiDopoIlPiuAltoStampato) {
  // Forty documents already printed, with IVAREG 1 to 40 and dates from 3 January to 21 March.
  for (int i = 1; i <= 40; ++i) documento(i, QDate(2024, 1, 1).addDays(2 * i), QString::number(i), i);
  // Ten documents without IVAREG, dated 5 to 14 January, in the midst of the printed ones. By date
  // alone they would push in between and shift numbers already on paper.
  for (int i = 0; i < 10; ++i) documento(100 + i, QDate(2024, 1, 5).addDays(i), QString::number(i), QVariant());
  io.risposte = {PrimoPulsante};
  ASSERT_TRUE(dm->Protocolla(false));
  EXPECT_EQ(protocollo(1), "00001");
  EXPECT_EQ(protocollo(40), "00040");
  // The unprinted ones continue after the highest printed number: document 100 gets 00041 and
  // document 109 gets 00050.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(protocollo(100 + i), QStringLiteral("%1").arg(41 + i, 5, 10, QChar('0')));
  ASSERT_FALSE(io.avanzamenti.isEmpty());
  EXPECT_EQ(io.avanzamenti.first()->richiesta.titolo, "Protocollazione anno 2024");
  EXPECT_TRUE(io.avanzamenti.first()->chiuso);
}

TEST_F(Protocollazione, NumeriDocumentoPerValoreEDocumentiVuotiSenzaProtocollo) {
  // All dates are equal, so the document number decides the order, and by value: "2" comes before
  // "10", although plain text order would reverse them.
  documento(1, QDate(2024, 2, 1), "10", QVariant());
  documento(2, QDate(2024, 2, 1), "2", QVariant());
  // A total of 0 earns no protocol number and uses none up: this document lies between 2 and 10,
  // yet document 1 still gets 00002.
  documento(3, QDate(2024, 2, 1), "3", QVariant(), 30, 0);
  documento(4, QDate(2024, 2, 1), "9", QVariant(), 20);  // receipts: by IVAREG only
  // In one sequence with book 30 this document "1" would come first and move the numbers expected
  // below.
  documento(5, QDate(2024, 2, 1), "1", 0, 20);
  io.risposte = {PrimoPulsante};
  ASSERT_TRUE(dm->Protocolla(false));
  EXPECT_EQ(protocollo(2), "00001");
  EXPECT_EQ(protocollo(1), "00002");
  EXPECT_EQ(protocollo(3), "") << "a document of total 0";
}

TEST_F(Protocollazione, SoloStampatiLasciaGliAltriSenza) {
  documento(1, QDate(2024, 2, 1), "1", QVariant());
  io.risposte = {PrimoPulsante};
  // With true, only documents that have an IVAREG are numbered. This one has none, so both of its
  // rows stay NULL.
  ASSERT_TRUE(dm->Protocolla(true));
  EXPECT_EQ(senzaProtocollo(), 2);
}

TEST_F(Protocollazione, NoNonCambiaNulla) {
  documento(1, QDate(2024, 2, 1), "7", QVariant());
  EseguiContabile(dm->Conn(), "UPDATE REGISTRAZIONI SET NPROT = '00099'");
  // A stale sort key, as rows written before the key was kept have it.
  EseguiContabile(dm->Conn(), "ALTER TRIGGER REGISTRAZIONI_BIU0 INACTIVE");
  // The trigger has to be off for this write, or it would put its own key in place of 'vecchio'.
  EseguiContabile(dm->Conn(), "UPDATE REGISTRAZIONI SET NFATTTEMP = 'vecchio'");
  EseguiContabile(dm->Conn(), "ALTER TRIGGER REGISTRAZIONI_BIU0 ACTIVE");
  // The second button is the "no" answer to the warning.
  io.risposte = {PrimoPulsante + 1};
  EXPECT_FALSE(dm->Protocolla(false));
  ASSERT_EQ(io.messaggi.size(), 1);
  EXPECT_EQ(io.messaggi[0].testo,
            "Attenzione: la procedura annullerà tutte le protocollazioni precedenti.\rVuoi continuare?");
  EXPECT_EQ(protocollo(1), "00099");
  // Protocolla may refresh the sort keys only after the question is answered; done earlier, the
  // refusal would still have changed these two rows.
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM REGISTRAZIONI WHERE NFATTTEMP = 'vecchio'").toInt(), 2);
}

TEST_F(Protocollazione, UnErroreAMetaLasciaTuttoComEra) {
  for (int i = 1; i <= 3; ++i) documento(i, QDate(2024, 2, i), QString::number(i), QVariant());
  EseguiContabile(dm->Conn(), "UPDATE REGISTRAZIONI SET NPROT = 'X'");
  EseguiContabile(dm->Conn(), "CREATE EXCEPTION PROVA_PROT 'Protocollo rifiutato'");
  // The failure comes at the third number, once 00001 and 00002 have been assigned, so there is
  // real work to undo.
  EseguiContabile(dm->Conn(), "CREATE TRIGGER PROVA_PROT FOR REGISTRAZIONI BEFORE UPDATE AS BEGIN "
                              "IF (NEW.NPROT = '00003') THEN EXCEPTION PROVA_PROT; END");
  io.risposte = {PrimoPulsante};
  EXPECT_FALSE(dm->Protocolla(false));
  // The database error is shown to the user and reported as false; it does not leave Protocolla as
  // an exception.
  EXPECT_TRUE(io.testi().last().contains("Protocollo rifiutato"));
  // Three documents of two rows make six. The removal of the old numbers and the new ones already
  // given must be rolled back together.
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM REGISTRAZIONI WHERE NPROT = 'X'").toInt(), 6);
}

}  // namespace
}  // namespace orv::contabilita
