// Saving the document in memory, and the agent and VAT code set on every row.
#include <gtest/gtest.h>

#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv;
using namespace orv::test;

// Fills the head, row and DOCPA tables in memory, calls SalvaDocumento and reads the result back
// with SQL, so that what was stored is compared with what was typed. A save returns the document's
// id, or -1 with the reason in UltimoErrore, and must leave everything or nothing behind. The bulk
// resets are tried on memory rows and depend on the answers queued in interazione() before the
// call; the same object keeps the texts that were shown.
TEST_F(DocumentoSuDatabase, UnNuovoDocumentoPrendeIlCodiceEScriveTestaRigheEDatiFPA) {
  a.Nuovo({{"TIPODOC", "FAT"},
           {"TIPODOC_FLAG", "VEN"},
           {"DATAEMISS", QDate(2024, 5, 2)},
           {"COMPETENZA", 2024}});
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE", "uno"}, {"QTA", 2}, {"PREZZO", 10}}));
  // A row marked CANCELLATO must not reach DOCD: the list read back below holds "uno" and not
  // "via".
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE", "via"}, {"CANCELLATO", "S"}}));
  a.doc().ImpostaTagFPA(15);
  ASSERT_TRUE(a.doc().TMemFPA()->Append());
  a.doc().TMemFPA()->SetValue("NR_DDT", "12");
  const qint64 id = a.doc().SalvaDocumento();
  ASSERT_GT(id, 0) << a.doc().UltimoErrore().toStdString();
  EXPECT_EQ(a.testa().Value("PROGRESSIVO").toLongLong(), id);
  EXPECT_EQ(a.Sql("select count(*) from DOCT where PROGRESSIVO=?", {id}).toInt(), 1);
  EXPECT_EQ(a.Sql("select list(DESCRIZIONE) from DOCD where RIFTESTA=? and ANNO=2024 and "
                  "LTIPODOC='FAT'",
                  {id})
                .toString(),
            "uno");
  EXPECT_DOUBLE_EQ(a.Sql("select TOTPARZ from DOCD where RIFTESTA=?", {id}).toDouble(), 20);
  // Section and number are read as one string: "2.1.8" followed by the "12" typed above. The test
  // sets only the number, never the section.
  EXPECT_EQ(a.Sql("select SEZIONE || NR_DDT from DOCPA where RIFTESTA=?", {id}).toString(),
            "2.1.812");
  // A second save updates the same head.
  ASSERT_TRUE(a.testa().Edit());
  a.testa().SetValue("NOTE", "rivista");
  EXPECT_EQ(a.doc().SalvaDocumento(), id);
  EXPECT_EQ(a.Sql("select NOTE from DOCT where PROGRESSIVO=?", {id}).toString(), "rivista");
  EXPECT_EQ(a.Sql("select count(*) from DOCD where RIFTESTA=?", {id}).toInt(), 1);
  EXPECT_EQ(a.Sql("select count(*) from DOCPA where RIFTESTA=?", {id}).toInt(), 1);
  // The key of the stored row must also be in memory row 10, the number the first row gets, so
  // that memory and database speak of the same row after two saves.
  EXPECT_EQ(a.Sql("select PROGRESSIVO from DOCD where RIFTESTA=?", {id}).toLongLong(),
            a.DiRiga(10, "PROGRESSIVO").toLongLong());
}

TEST_F(DocumentoSuDatabase, UnaRigaRifiutataNonScriveNullaEIlDocumentoRestaNuovo) {
  a.Esegui("create exception SOLO_PROVA 'riga rifiutata'");
  // Only the row "due" is refused. "uno" passes the trigger, so the zero counts below hold only if
  // the save keeps nothing of the part that was acceptable.
  a.Esegui(
      "create trigger DOCD_PROVA for DOCD active before insert position 9 as "
      "begin if (new.DESCRIZIONE = 'due') then exception SOLO_PROVA; end");
  a.Nuovo({{"TIPODOC", "FAT"}, {"DATAEMISS", QDate(2024, 5, 2)}});
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE", "uno"}}));
  ASSERT_TRUE(a.Riga({{"DESCRIZIONE", "due"}}));
  EXPECT_EQ(a.doc().SalvaDocumento(), -1);
  EXPECT_FALSE(a.doc().UltimoErrore().isEmpty());
  EXPECT_EQ(a.Sql("select count(*) from DOCT").toInt(), 0);
  EXPECT_EQ(a.Sql("select count(*) from DOCD").toInt(), 0);
  // The keys in memory must go back too, or the document would look stored when it is not.
  // toLongLong also gives 0 for a null, so an empty key passes.
  EXPECT_EQ(a.testa().Value("PROGRESSIVO").toLongLong(), 0);
  EXPECT_EQ(a.righe().Value("RIFTESTA").toLongLong(), 0);
}

TEST_F(DocumentoSuDatabase, UnOrdineAFornitoreSottoIlLottoMinimoAvvisaDopoIlSalvataggio) {
  // The minimum lot is 10 and the row orders 5. The warning does not stop the save, which still
  // returns an id.
  a.Esegui("insert into ARTICOLI (PROGRESSIVO, CODART, LOTTOMIN) values (5, 'A5', 10)");
  a.Nuovo({{"TIPODOC", "OAF"}, {"DATAEMISS", QDate(2024, 5, 2)}});
  ASSERT_TRUE(a.Riga({{"ARTICOLO", 5}, {"QTA", 5}}));
  EXPECT_GT(a.doc().SalvaDocumento(), 0);
  EXPECT_EQ(a.interazione().testi(), QStringList({"Possibile lotto minimo NON rispettato."}));
}

class Reimposta : public DocumentoInMemoria {
 protected:
  void SetUp() override {
    a.Nuovo({{"TIPODOC", "FAT"}});
    // One row at 200 with 5% earns a commission of 10. The other two rows, a subtotal and plain
    // text, start without agent or VAT code, so a change on them is easy to see.
    ASSERT_TRUE(
        a.Riga({{"QTA", 1}, {"PREZZO", 200}, {"PROVV", 5}, {"AGE", 3}, {"CODIVAART", "022"}}));
    ASSERT_TRUE(a.Riga({{"TIPORIGA", "S"}, {"DESCRIZIONE", "SUBTOTALE"}}));
    ASSERT_TRUE(a.Riga({{"TIPORIGA", "G"}, {"DESCRIZIONE", "solo testo"}}));
  }
};

TEST_F(Reimposta, AgenteEProvvigioneSuTutteLeRigheDopoIlSi) {
  // The queued 100 is the answer that lets the change go ahead; it must be in place before the
  // call that asks.
  a.interazione().risposte = {100};
  a.doc().ReimpostaAgente(9, 10);
  EXPECT_EQ(a.interazione().testi(),
            QStringList({"Si desiderano reimpostare in automatico agente e provvigione base?"}));
  // Subtotal and text rows are included on purpose. For row 10 the new 10% of 200 gives the 20
  // checked after the loop.
  for (int n : {10, 20, 30}) {
    EXPECT_EQ(a.DiRiga(n, "AGE").toLongLong(), 9) << n;
    EXPECT_DOUBLE_EQ(a.DiRiga(n, "PROVV").toDouble(), 10) << n;
  }
  // Each row's commission follows its new percentage.
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "IMPORTOPROVV").toDouble(), 20);
}

TEST_F(Reimposta, CodiceIvaSuTutteLeRigheDopoIlSi) {
  a.interazione().risposte = {100};
  a.doc().ReimpostaIVA("010");
  EXPECT_EQ(a.interazione().testi(),
            QStringList({"Si desidera reimpostare il codice IVA \"010\" su tutto il documento?"}));
  for (int n : {10, 20, 30}) EXPECT_EQ(a.DiRiga(n, "CODIVAART").toString(), "010") << n;
}

TEST_F(Reimposta, ConIlNoNullaCambia) {
  // No answer is queued here, and the question then counts as refused. Both questions are still
  // asked.
  a.doc().ReimpostaAgente(9, 10);
  a.doc().ReimpostaIVA("010");
  EXPECT_EQ(a.interazione().testi().size(), 2);
  EXPECT_EQ(a.DiRiga(10, "AGE").toLongLong(), 3);
  EXPECT_EQ(a.DiRiga(10, "CODIVAART").toString(), "022");
  // The text row must keep a null code, not merely an empty one.
  EXPECT_TRUE(a.DiRiga(30, "CODIVAART").isNull());
}

TEST_F(DocumentoInMemoria, SenzaRigheChiedeComunque) {
  a.Nuovo({{"TIPODOC", "FAT"}});
  a.interazione().risposte = {100, 100};
  a.doc().ReimpostaAgente(9, 10);
  a.doc().ReimpostaIVA("010");
  EXPECT_EQ(a.interazione().testi().size(), 2);
  EXPECT_EQ(a.righe().RecordCount(), 0);
}

}  // namespace
