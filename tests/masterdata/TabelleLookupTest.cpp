// The lookup tables of the cards, filled from the code tables without deleted rows.
#include "masterdata/services/TFrameTabelleLookup_RK.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"
#include "tests/masterdata/SupportoAnagrafiche.h"

namespace {

// The rows in SetUp cover the three states of CANCELLATO: 'N', NULL and 'S'. A fill that leaves
// out deleted rows therefore yields the codes 10 and 22, the pair most tests compare against.
class TabelleLookup : public orv::test::SuDatabase {
 protected:
  void SetUp() override {
    Esegui("delete from ALIVA");
    Esegui("insert into ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA, CANCELLATO) values ('22', 'IVA 22', 22, 'N')");
    Esegui("insert into ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA, CANCELLATO) values ('10', 'IVA 10', 10, NULL)");
    Esegui("insert into ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA, CANCELLATO) values ('04', 'IVA 4', 4, 'S')");
  }
  // Sorts the codes, so the comparisons do not depend on the order in which the table returns its
  // rows.
  QStringList Codici(orv::DataSet& t) {
    QStringList c;
    for (bool r = t.First(); r; r = t.Next()) c << t.Value("CODICE").toString();
    c.sort();
    return c;
  }
  orv::TFrameTabelleLookup_RK frame{dm};
};

TEST_F(TabelleLookup, CancellatiEsclusiENullInclusi) {
  ASSERT_TRUE(frame.InitTabelle(2)) << frame.UltimoErrore().toStdString();
  // Code 10 has a NULL mark. In SQL a plain CANCELLATO <> 'S' is not true for NULL and would lose
  // that row.
  EXPECT_EQ(Codici(*frame.Tabella("TLookIVA")), (QStringList{"10", "22"}));
}

TEST_F(TabelleLookup, DueVolteUnaCopiaEFuoriIntervalloNulla) {
  frame.InitTabelle(2);
  frame.InitTabelle(2);
  // A second fill replaces the first: 2 rows, where appending would give 4.
  EXPECT_EQ(frame.Tabella("TLookIVA")->RecordCount(), 2);
  // 0 and 15 are accepted further down, so -1 and 16 lie just outside. They return false and leave
  // the filled table as it was.
  for (int q : {16, -1}) EXPECT_FALSE(frame.InitTabelle(q));
  EXPECT_EQ(frame.Tabella("TLookIVA")->RecordCount(), 2);
  EXPECT_FALSE(frame.Tabella("TLookConsegna")->Active());
}

TEST_F(TabelleLookup, IstruzioneDelChiamanteSoloPerQuellaVolta) {
  // The statement passed in replaces the usual one for this call; the next call without it gives
  // both codes again.
  ASSERT_TRUE(frame.InitTabelle(2, "Select * from ALIVA where CODICE='22'"));
  EXPECT_EQ(Codici(*frame.Tabella("TLookIVA")), QStringList{"22"});
  frame.InitTabelle(2);
  EXPECT_EQ(Codici(*frame.Tabella("TLookIVA")), (QStringList{"10", "22"}));
}

TEST_F(TabelleLookup, BancheDeiClientiInQueryEClientiPerTipo) {
  Esegui("insert into BAPP (CODICE, BANCA, INTERNO) values ('B1', 'NOSTRA', 'S')");
  Esegui("insert into BAPP (CODICE, BANCA, INTERNO) values ('B2', 'LORO', 'N')");
  Esegui("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC) values (801, 'C', 'CLIENTE')");
  Esegui("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC) values (802, 'F', 'FORNITORE')");
  ASSERT_TRUE(frame.InitTabelle(1));
  // Compares pointers: the name and the accessor must lead to the same object.
  EXPECT_EQ(frame.Tabella("QLookBancheCli"), frame.QLookBancheCli());
  EXPECT_EQ(Codici(*frame.QLookBancheCli()), QStringList{"B2"});
  ASSERT_TRUE(frame.InitTabelle(0));
  EXPECT_EQ(Codici(*frame.Tabella("TLookBancheInt")), QStringList{"B1"});
  ASSERT_TRUE(frame.InitTabelle(15));
  orv::DataSet& clienti = *frame.Tabella("TLookClienti");
  ASSERT_EQ(clienti.RecordCount(), 1);
  EXPECT_EQ(clienti.Value("RAGSOC").toString(), "CLIENTE");
}

}  // namespace
