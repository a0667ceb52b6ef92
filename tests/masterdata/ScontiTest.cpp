// The discounts by customer category and item family on a real archive: the filter and the new
// rows' defaults, the marks and the discount set on the selected rows, the save in one
// transaction, the reload's question and the lock by the user's rights.
#include <gtest/gtest.h>

#include "masterdata/prices/Sconti.h"
#include "tests/masterdata/SupportoSchedaArticolo.h"

namespace orv::test {
namespace {

// Works the Sconti frame over rows put straight into SCONTI: InitFrame filters them into
// TMemSconti, edits and marks stay in that memory table, and BSalvaClick carries them to the
// archive, where Tabella reads them. Rows must be inserted before InitFrame, and BloccaSblocca
// must come before an edit because the frame starts locked. Modificato tells whether changes are
// pending. Tabella is compared whole, so SCONTI has to be empty when a test begins. Answers to
// questions are scripted in interazione, those to input dialogs in dialoghi.
class SuSconti : public SuArticoli {
 protected:
  // The row goes in with PROGRESSIVO 0 and its number is then looked up as the highest, which
  // holds as long as the archive numbers new rows upwards.
  qint64 Riga(const QString& cat, const QString& fam, double sc1 = 0, const QString& tipo = "VEN") {
    Esegui("insert into SCONTI (PROGRESSIVO, CATMERC_CLI, FAMSCO_ART, TIPODOC_FLAG, SC1, SC2, SC3) "
           "values (0, ?, ?, ?, ?, 0, 0)",
           {cat, fam, tipo, sc1});
    return Sql("select max(PROGRESSIVO) from SCONTI").toLongLong();
  }
  // The rows of SCONTI as "category|family|sc1|sc2|sc3", ordered.
  QStringList Tabella() {
    QSqlQuery q(dm.Connessione);
    EXPECT_TRUE(q.exec("select CATMERC_CLI, FAMSCO_ART, SC1, SC2, SC3 from SCONTI order by 1, 2, 3"));
    QStringList l;
    // The discounts pass through double, so a stored 10.00 is written as 10 and the expected
    // strings stay short.
    while (q.next())
      l << QStringLiteral("%1|%2|%3|%4|%5")
               .arg(q.value(0).toString(), q.value(1).toString())
               .arg(q.value(2).toDouble())
               .arg(q.value(3).toDouble())
               .arg(q.value(4).toDouble());
    return l;
  }
  bool Su(Sconti& s, const QString& cat, const QString& fam) {
    MemTable& t = s.TMemSconti();
    return t.Locate("CATMERC_CLI;FAMSCO_ART", QVariantList{cat, fam});
  }
};

TEST_F(SuSconti, CategoriaFiltrataERigheNuoveConIlFiltro) {
  Riga("C1", "F1", 10);
  Riga("C1", "F2", 20);
  Riga("C2", "F1", 30);
  Sconti s(dm);
  s.InitFrame("C1", "F1");
  EXPECT_EQ(s.TMemSconti().RecordCount(), 1);
  s.InitFrame("C1", "");
  ASSERT_EQ(s.TMemSconti().RecordCount(), 2);
  EXPECT_FALSE(s.Inserisci()) << "locked";
  ASSERT_TRUE(s.BloccaSblocca());
  ASSERT_TRUE(s.Inserisci());
  ASSERT_TRUE(s.ImpostaCampi({{"SC1", 7}, {"TIPODOC_FLAG", "ACQ"}}));
  EXPECT_EQ(s.TMemSconti().Value("CATMERC_CLI").toString(), "C1");
  EXPECT_EQ(s.TMemSconti().Value("FAMSCO_ART").toString(), "*");  // no family filter
  // The description follows the code just set: ACQ shows as ACQUISTO.
  EXPECT_EQ(s.TMemSconti().Value("_LOOK_TIPODOC").toString(), "ACQUISTO");
  // Two rows were loaded, so the new one takes the next number, 3.
  EXPECT_EQ(s.TMemSconti().Value("IDGLOBALE").toInt(), 3);
  EXPECT_TRUE(s.Modificato);
  EXPECT_EQ(Tabella().size(), 3) << "nothing written before saving";
  ASSERT_TRUE(s.BSalvaClick());
  EXPECT_FALSE(s.Modificato);
  EXPECT_EQ(Tabella(), (QStringList{"C1|*|7|0|0", "C1|F1|10|0|0", "C1|F2|20|0|0", "C2|F1|30|0|0"}));
  // The archive has four rows and the frame three, because C2 is still outside the category
  // filter.
  EXPECT_EQ(s.TMemSconti().RecordCount(), 3);
  EXPECT_GT(Sql("select PROGRESSIVO from SCONTI where FAMSCO_ART = '*'").toLongLong(), 0);
}

TEST_F(SuSconti, RigaSalvataConFamigliaVuotaHaAsterisco) {
  Sconti s(dm);
  s.InitFrame("", "");
  ASSERT_TRUE(s.BloccaSblocca());
  ASSERT_TRUE(s.Inserisci());
  // This clears the '*' a new row gets when there is no family filter; the save has to put it
  // back.
  ASSERT_TRUE(s.ImpostaCampi({{"CATMERC_CLI", "C9"}, {"FAMSCO_ART", ""}, {"SC2", 4}}));
  ASSERT_TRUE(s.BSalvaClick());
  EXPECT_EQ(Tabella(), QStringList{"C9|*|0|4|0"});
}

TEST_F(SuSconti, MarcaDueVolteTogliePoiCancellaISelezionati) {
  Riga("C1", "F1", 1);
  Riga("C1", "F2", 2);
  Riga("C2", "F3", 3);
  Sconti s(dm);
  s.InitFrame("", "");
  ASSERT_TRUE(s.BloccaSblocca());
  EXPECT_FALSE(s.EliminaSelezionati()) << "nothing selected";
  s.SelezionaRigaXCampo("CATMERC_CLI", "C1");
  EXPECT_EQ(s.Selezionati(), 2);
  EXPECT_FALSE(s.Modificato) << "ticks are not changes";
  // EliminaSelezionati only flips CANCELLATO on the ticked rows, S on the first call and N on the
  // second; the rows leave the archive at BSalvaClick.
  ASSERT_TRUE(s.EliminaSelezionati());
  ASSERT_TRUE(Su(s, "C1", "F1"));
  EXPECT_EQ(s.TMemSconti().Value("CANCELLATO").toString(), "S");
  ASSERT_TRUE(s.EliminaSelezionati());
  ASSERT_TRUE(Su(s, "C1", "F2"));
  EXPECT_EQ(s.TMemSconti().Value("CANCELLATO").toString(), "N");
  // An unknown column selects nothing and cannot reach the statement.
  s.SelezionaRigaXCampo("SC1 = SC1 or 1", "x");
  EXPECT_EQ(s.Selezionati(), 2);
  // The new selection takes the place of the ticks on C1. Had they stayed, the next call would
  // have flipped F1 and F2 to S again and the save would have deleted them too.
  s.SelezionaRigaXCampo("FAMSCO_ART", "F3");
  ASSERT_TRUE(s.EliminaSelezionati());
  ASSERT_TRUE(s.BSalvaClick());
  EXPECT_EQ(Tabella(), (QStringList{"C1|F1|1|0|0", "C1|F2|2|0|0"}));
}

TEST_F(SuSconti, ScontoImpostatoSoloSuiSelezionati) {
  Riga("C1", "F1", 1);
  Riga("C1", "F2", 2);
  Riga("C2", "F1", 3);
  Sconti s(dm);
  s.InitFrame("", "");
  ASSERT_TRUE(s.BloccaSblocca());
  s.SelezionaRigaXCampo("FAMSCO_ART", "F1");
  dialoghi->risposte = {{2, 9}};  // cancelled
  EXPECT_FALSE(s.ImpostaSconto(2));
  // The result 1 confirms the dialog. The 5 goes into SC2 of both F1 rows, whatever their
  // category, and SC1 keeps its values.
  dialoghi->risposte = {{1, QVariantList{"5"}}};
  ASSERT_TRUE(s.ImpostaSconto(2));
  // The cancelled call opened its dialog too, so the confirmed one is at index 1.
  ASSERT_EQ(dialoghi->chiesti.size(), 2);
  EXPECT_EQ(dialoghi->chiesti[1].capt, "Sconto %");
  EXPECT_TRUE(s.Modificato);
  ASSERT_TRUE(s.BSalvaClick());
  EXPECT_EQ(Tabella(), (QStringList{"C1|F1|1|5|0", "C1|F2|2|0|0", "C2|F1|3|5|0"}));
}

TEST_F(SuSconti, UtenteSenzaDirittiNonSblocca) {
  SolaLettura();
  Riga("C1", "F1");
  Sconti s(dm);
  s.InitFrame("", "");
  EXPECT_FALSE(s.BloccaSblocca());
  EXPECT_FALSE(s.Sbloccato());
  EXPECT_FALSE(s.Inserisci());
  // A row is made current first, so that the refusal comes from the lock and not from the lack of
  // a row.
  s.TMemSconti().First();
  EXPECT_FALSE(s.CambiaSelezione());
}

TEST_F(SuSconti, RicaricaConModifichePendenti) {
  Riga("C1", "F1", 1);
  Sconti s(dm);
  s.InitFrame("", "");
  ASSERT_TRUE(s.BloccaSblocca());
  s.TMemSconti().First();
  ASSERT_TRUE(s.ImpostaCampi({{"SC1", 50}}));
  // Cancel: nothing changes, in memory or in the table.
  interazione.risposte = {102};
  EXPECT_FALSE(s.Ricarica());
  ASSERT_EQ(interazione.messaggi.size(), 1);
  EXPECT_TRUE(interazione.messaggi[0].testo.startsWith("Ci sono operazioni non confermate.\rIl refresh"));
  EXPECT_EQ(interazione.messaggi[0].pulsanti, (QStringList{"Sì", "No", "Annulla"}));
  EXPECT_TRUE(s.Modificato);
  EXPECT_EQ(s.TMemSconti().Value("SC1").toDouble(), 50);
  EXPECT_EQ(Tabella(), QStringList{"C1|F1|1|0|0"});
  // No: the changes are dropped.
  interazione.risposte = {101};
  ASSERT_TRUE(s.Ricarica());
  // The row is read from the archive again, 1 and not 50. The frame is still unlocked afterwards:
  // the next ImpostaCampi works without another BloccaSblocca.
  EXPECT_EQ(s.TMemSconti().Value("SC1").toDouble(), 1);
  EXPECT_FALSE(s.Modificato);
  // Yes: saved first.
  ASSERT_TRUE(s.ImpostaCampi({{"SC1", 60}}));
  interazione.risposte = {100};
  ASSERT_TRUE(s.Ricarica());
  EXPECT_EQ(Tabella(), QStringList{"C1|F1|60|0|0"});
}

TEST_F(SuSconti, SalvataggioRifiutatoNonScriveNullaETieneLeRighe) {
  Riga("C1", "F1", 1);
  Esegui("create exception SCONTO_RIFIUTATO 'sconto rifiutato'");
  // Only SC1 = 99 is refused, so the change to C1 would pass by itself and the new C2 row makes
  // the save fail.
  Esegui("create trigger SCONTI_NO for SCONTI before insert or update as begin "
         "if (new.SC1 = 99) then exception SCONTO_RIFIUTATO; end");
  Sconti s(dm);
  s.InitFrame("", "");
  ASSERT_TRUE(s.BloccaSblocca());
  s.TMemSconti().First();
  ASSERT_TRUE(s.ImpostaCampi({{"SC1", 2}}));
  ASSERT_TRUE(s.Inserisci());
  ASSERT_TRUE(s.ImpostaCampi({{"CATMERC_CLI", "C2"}, {"SC1", 99}}));
  // Cleared so that the count below covers just the messages of the failed save.
  interazione.messaggi.clear();
  EXPECT_FALSE(s.BSalvaClick());
  ASSERT_EQ(interazione.messaggi.size(), 1);
  EXPECT_EQ(interazione.messaggi[0].tipo, TMErrore);
  EXPECT_TRUE(interazione.messaggi[0].testo.contains("sconto rifiutato"))
      << interazione.messaggi[0].testo.toStdString();
  EXPECT_EQ(Tabella(), QStringList{"C1|F1|1|0|0"}) << "the first row is not kept either";
  EXPECT_TRUE(s.Modificato);
  // Both rows are still in memory, the refused one included, so the user can correct it and save
  // again.
  EXPECT_EQ(s.TMemSconti().RecordCount(), 2);
  // Mended, the same rows save.
  ASSERT_TRUE(Su(s, "C2", "*"));
  ASSERT_TRUE(s.ImpostaCampi({{"SC1", 3}}));
  ASSERT_TRUE(s.BSalvaClick());
  // The 2 on C1 was not typed again: it was kept through the refused save and is written now
  // together with the corrected row.
  EXPECT_EQ(Tabella(), (QStringList{"C1|F1|2|0|0", "C2|*|3|0|0"}));
}

TEST_F(SuSconti, PivotPerCategoriaEFamiglia) {
  Riga("C1", "F1", 1);
  Riga("C1", "F1", 2, "ACQ");
  Riga("C2", "F2", 3);
  Sconti s(dm);
  s.InitFrame("", "");
  PivotSconti p;
  p.Aggiorna(s.TMemSconti());
  // One row for each category, C1 and C2, and one column for each family after the first, which
  // holds the category: 1 + 2 = 3.
  ASSERT_EQ(p.rowCount(), 2);
  ASSERT_EQ(p.columnCount(), 3);
  EXPECT_EQ(p.headerData(1, Qt::Horizontal).toString(), "F1");
  EXPECT_EQ(p.index(0, 0).data().toString(), "C1");
  // The two rows of C1 and F1 share a cell, one line for each document type, with a comma for the
  // decimals.
  EXPECT_EQ(p.index(0, 1).data().toString(), "VEN: 1,00 + 0,00 + 0,00\nACQ: 2,00 + 0,00 + 0,00");
  // C1 has no discount on F2, so the cell is empty and not a line of zeros.
  EXPECT_EQ(p.index(0, 2).data().toString(), "");
  EXPECT_EQ(p.index(1, 2).data().toString(), "VEN: 3,00 + 0,00 + 0,00");
}

}  // namespace
}  // namespace orv::test
