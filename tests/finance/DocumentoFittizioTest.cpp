// A placeholder document for an invoice registered in the accounting program: made through a
// headless document window from the registration in the real accounting database.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "documents/RegistraDocumenti.h"
#include "finance/contabilita/DocumentoFittizio.h"
#include "tests/finance/SupportoContabilizza.h"

namespace orv::test {
namespace {

// Makes a placeholder document from an accounting registration and checks what reaches the main
// database. SetUp writes the registration and its VAT lines with contabile(), while p->valore()
// reads back the documents created. CreaDocumentoFittizioDaKQ returns the new document's id, or 0
// when none is made, and any question it asks takes its answer from io().risposte.
class DocumentoFittizio : public ::testing::Test, public BaseContabilizza {
 protected:
  void SetUp() override {
    RegistraServiziDocumenti(dm());
    // The account code must equal the registration's CONTOSOTTOCONTO: that is how subject 9 ends
    // up as the document's holder.
    soggetto(9, "ROSSI SRL", "1001-0001-0001");
    // Registration 50: the customer's line with its name, and three VAT lines.
    contabile("INSERT INTO REGISTRAZIONI (MASTER_ID, NREG, NRIGA, DATA, CONTOSOTTOCONTO, CAUSALE, "
              "LIBROIVA, FATTURA, RAGSOC, NFATT, DFATT, DARE) VALUES (GEN_ID(GEN_MASTER_ID, 1), 50, "
              "1, '2024-03-15', '1001-0001-0001', 1, 10, 'S', 'ROSSI SRL', '77', '2024-03-10', 366)");
    const QList<QPair<const char*, double>> iva{{"22", 100}, {"10", 100}, {"4", 100}};
    for (const auto& [codice, imponibile] : iva)
      contabile("INSERT INTO FATT (MASTER_ID, NREG, ANNOREG, CODIVA, IMPONIBILE, IVA_PERC, IVA, "
                "VALUTA) VALUES (GEN_ID(GEN_MASTER_ID, 1), 50, '2024', ?, ?, 0, 0, 'EUR')",
                {QString::fromLatin1(codice), imponibile});
  }
};

TEST_F(DocumentoFittizio, UnDocumentoConUnaRigaPerRigaIvaEPrimaNotaF) {
  const qint64 id = CreaDocumentoFittizioDaKQ(dm(), 50, QDate(2024, 3, 15));
  ASSERT_GT(id, 0) << io().testi().join(" | ").toStdString();
  EXPECT_EQ(p->valore("select trim(TIPODOC) || '/' || trim(NUMERAZIONE) || '/' || FILIDESTDOC from DOCT "
                      "where PROGRESSIVO=?", {id}).toString(), "FAT/77/9");
  // The document takes the invoice's own date, 10 March, not the registration date of 15 March
  // passed to the call.
  EXPECT_EQ(p->valore("select DATAEMISS from DOCT where PROGRESSIVO=?", {id}).toDate(), QDate(2024, 3, 10));
  QStringList righe;
  QSqlQuery q(p->db());
  q.prepare("select DESCRIZIONE, PREZZO from DOCD where RIFTESTA=? order by NRIGA");
  q.addBindValue(id);
  ASSERT_TRUE(q.exec());
  while (q.next()) righe << q.value(0).toString().trimmed() + " " + QString::number(q.value(1).toDouble());
  // Each VAT line becomes one row, with its code in the description and its taxable amount as the
  // price.
  EXPECT_EQ(righe, (QStringList{"Voci con IVA 22 100", "Voci con IVA 10 100", "Voci con IVA 4 100"}));
  EXPECT_EQ(p->valore("select trim(TIPODOC) || '/' || trim(VALIDATO) || '/' || trim(RIFCONTABILITA) "
                      "from PN where RIFDOC=?", {id}).toString(), "DE/F/50");

  // The same registration again: the duplicate is asked about once; "Annulla" makes nothing.
  io().messaggi.clear();
  // Answers count from 100 in button order, so 101 picks the second button, "Annulla".
  io().risposte = {101};
  EXPECT_EQ(CreaDocumentoFittizioDaKQ(dm(), 50, QDate(2024, 3, 15)), 0);
  ASSERT_EQ(io().messaggi.size(), 1);
  EXPECT_TRUE(io().messaggi[0].testo.startsWith("Hai già registrato un documento che potrebbe essere un duplicato."));
  EXPECT_EQ(io().messaggi[0].pulsanti, (QStringList{"Avanti", "Annulla", "Visualizza"}));
  EXPECT_EQ(p->valore("select count(*) from DOCT").toInt(), 1);
}

TEST_F(DocumentoFittizio, SenzaRegistrazioneOTipoNessunDocumento) {
  // Registration 51 does not exist.
  EXPECT_EQ(CreaDocumentoFittizioDaKQ(dm(), 51, QDate(2024, 3, 15)), 0);
  // With this CAUSALE the registration leads to no document. Both refusals are silent: 0 comes
  // back and no message is shown.
  contabile("UPDATE REGISTRAZIONI SET CAUSALE=97 WHERE NREG=50");
  EXPECT_EQ(CreaDocumentoFittizioDaKQ(dm(), 50, QDate(2024, 3, 15)), 0);
  EXPECT_TRUE(io().testi().isEmpty());
  EXPECT_EQ(p->valore("select count(*) from DOCT").toInt(), 0);
}

}  // namespace
}  // namespace orv::test
