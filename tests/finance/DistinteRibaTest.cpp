// The RiBa batches on a real main database: the codes of a day, a typed code that exists, the
// deletion with and without resetting its deadlines, and the print in pages of nine.
#include <gtest/gtest.h>

#include "finance/scadenze/DistinteRiba.h"
#include "tests/finance/SupportoScadenze.h"

namespace {

using orv::DistinteRiba;
using orv::test::BaseScadenze;

// Exercises DistinteRiba on a real main database with the working day held fixed. The fixture sets
// that day, the start of the period and one bank account; the tests then create batches through
// nuova() or insert them with their deadlines through the inherited helpers. Checks look both at
// the data sets the engine keeps open and at direct counts on RIBAT and SCADENZE. Answers to the
// engine's questions must be queued in p.interazione.risposte before the call that asks them.
class Distinte : public ::testing::Test, public BaseScadenze {
 protected:
  Distinte() : d(p.dm()) {
    // The expected codes begin with 20240115, so the day is set by hand instead of following the
    // clock.
    d.oggi = QDate(2024, 1, 15);
    d.DataDalRiba = QDate(2024, 1, 1);
    conto("BANCA1", "03069", "09606", "IT60X0542811101000000123456");
  }
  // Reads the code straight after Nuova(), so the value returned is the one the engine proposed.
  // The account is filled in before Salva(), and a failed save shows the engine's messages.
  QString nuova() {
    EXPECT_TRUE(d.Nuova());
    const QString c = d.TRiba.Value("CODICEUNICO").toString();
    d.TRiba.SetValue("CCINTERESSATO", "BANCA1");
    EXPECT_TRUE(d.Salva()) << p.interazione.testi().join('|').toStdString();
    return c;
  }
  int quante(const QString& codice) {
    return p.valore("select count(*) from RIBAT where CODICEUNICO=?", {codice}).toInt();
  }
  DistinteRiba d;
};

TEST_F(Distinte, CodiciDelGiornoELiberoDopoLaCancellazione) {
  EXPECT_EQ(nuova(), "20240115_001");
  EXPECT_EQ(nuova(), "20240115_002");
  EXPECT_EQ(nuova(), "20240115_003");
  // Removing the middle code leaves 001 and 003; the next batch must fill the gap with 002 rather
  // than go on to 004.
  ASSERT_TRUE(d.PosizionaSu("20240115_002"));
  p.interazione.risposte = {100, 100};
  ASSERT_TRUE(d.Cancella());
  EXPECT_EQ(quante("20240115_002"), 0);
  EXPECT_EQ(d.TRiba.RecordCount(), 2);
  EXPECT_EQ(nuova(), "20240115_002");
  EXPECT_GT(p.valore("select PROGRESSIVO from RIBAT where CODICEUNICO='20240115_002'").toLongLong(), 0);
}

TEST_F(Distinte, CodiceDigitatoGiaPresenteNonSiSalva) {
  const QString c = nuova();
  ASSERT_TRUE(d.Nuova());
  d.TRiba.SetValue("CODICEUNICO", c);
  EXPECT_FALSE(d.Salva());
  EXPECT_EQ(p.interazione.testi().last(), QString::fromUtf8(orv::MsgCodiceRibaNonValido));
  // A refused save leaves the record in insertion, so the empty code below is tried on that same
  // record.
  EXPECT_EQ(d.TRiba.State(), orv::StatoDataSet::Inserimento);
  d.TRiba.SetValue("CODICEUNICO", "");
  EXPECT_FALSE(d.Salva());
  d.TRiba.Cancel();
  EXPECT_EQ(quante(c), 1);
  EXPECT_EQ(p.valore("select count(*) from RIBAT").toInt(), 1);
}

TEST_F(Distinte, CancellazioneConESenzaReimpostazione) {
  distinta("20240110_001", "BANCA1", 5);
  const qint64 s1 = scadenza({.pagconriba = "20240110_001"});
  const qint64 s2 = scadenza({.pagconriba = "20240110_001"});
  ASSERT_TRUE(d.PreparaQueryRiba());
  ASSERT_TRUE(d.PosizionaSu("20240110_001"));
  EXPECT_DOUBLE_EQ(d.TRiba.Value("TOTALEIMPORTI").toDouble(), 200.0);
  // "No" to the reset: batch and deadlines as they were, the batch still listed.
  p.interazione.risposte = {100, 101};
  EXPECT_FALSE(d.Cancella());
  EXPECT_EQ(quante("20240110_001"), 1);
  EXPECT_EQ(d.TRiba.RecordCount(), 1);
  EXPECT_EQ(p.valore("select count(*) from SCADENZE where PAGCONRIBA='20240110_001'").toInt(), 2);
  // "No" to the first question asks nothing more.
  p.interazione.risposte = {101};
  EXPECT_FALSE(d.Cancella());
  // The messages add up over the test: two questions from the first attempt and one from the
  // second.
  EXPECT_EQ(p.interazione.messaggi.size(), 3);
  QStringList reimpostate;
  p.interazione.risposte = {100, 100};
  ASSERT_TRUE(d.Cancella([&](const QString& c) { reimpostate << c; }));
  EXPECT_EQ(reimpostate, QStringList{"20240110_001"});
  EXPECT_EQ(quante("20240110_001"), 0);
  // Reset deadlines carry 'R' in PAGCONRIBA, not an empty value.
  EXPECT_EQ(p.valore("select count(*) from SCADENZE where PAGCONRIBA='R' and PROGRESSIVO in (?, ?)",
                     {s1, s2})
                .toInt(),
            2);
  EXPECT_TRUE(d.TRiba.IsEmpty());
}

TEST_F(Distinte, StampaDiDieciScadenzeInDuePagine) {
  distinta("20240110_001", "BANCA1", 5);
  for (int i = 0; i < 10; ++i) scadenza({.importo = 1000.5, .pagconriba = "20240110_001"});
  ASSERT_TRUE(d.PreparaStampa("20240110_001"));
  // Ten deadlines at nine a page need two pages, so 2 x 9 = 18 rows, of which the last eight are
  // blank filler.
  EXPECT_EQ(d.TStampaD.RecordCount(), 18);
  EXPECT_EQ(d.TStampaT.Value("C11").toString(), "di 2");
  EXPECT_EQ(d.TStampaT.Value("C6").toString(), "E 10.005,00");
  EXPECT_EQ(d.TStampaT.Value("C2").toString(), "BANCA DI PROVA");
  EXPECT_EQ(d.TStampaT.Value("C10").toString(), "X");
  d.TStampaD.First();
  EXPECT_EQ(d.TStampaD.Value("C1").toString(), "E 1.000,50");
  EXPECT_EQ(d.TStampaD.Value("C2").toString(), "15/03/2024");
  d.TStampaD.Last();
  EXPECT_TRUE(d.TStampaD.Value("C1").toString().isEmpty());
  // No deadlines: no rows, no pages.
  distinta("20240110_002", "BANCA1", 6);
  ASSERT_TRUE(d.PreparaStampa("20240110_002"));
  EXPECT_EQ(d.TStampaD.RecordCount(), 0);
  EXPECT_EQ(d.TStampaT.Value("C11").toString(), "di 0");
  EXPECT_FALSE(d.PreparaStampa("20991231_001"));
}

}  // namespace
