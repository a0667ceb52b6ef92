// Commission settlement on a real main database: groups per agent and percentage, returns
// negated, and the commands that assign, move and label the groups, each in one transaction.
#include <gtest/gtest.h>

#include <algorithm>

#include "finance/provvigioni/LiqProvv.h"
#include "tests/finance/SupportoElenco.h"

namespace {

using namespace orv;

// Runs LiqProvv against a database holding three documents and checks how DOCD rows are gathered
// into commission groups. SetUp writes the documents. DoQuery then fills two tables, T_A for
// groups that have an agent and T_NA for those without, and the commands work on the groups marked
// through Seleziona. A group's ID is looked up by document and agent just before it is selected,
// because a command can move groups from one table to the other. Results are read both from the
// tables in memory and from DOCD and DOCT.
class Liquidazione : public orv::test::SupportoElenco {
 protected:
  void SetUp() override {
    soggetto(900, "AGENTE UNO", "A");
    soggetto(901, "AGENTE DUE", "A");
    soggetto(77, "ROSSI SRL");
    p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, TIPOSUCOMMESSA, CANCELLATO) values "
          "('ZFV', 'Fattura', 'VEN', 'FATTURAZIONE', 'N')");
    p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, TIPOSUCOMMESSA, CANCELLATO) values "
          "('ZNC', 'Nota credito', 'RVE', 'FATTURAZIONE', 'N')");
    flag_["ZFV"] = "VEN";
    flag_["ZNC"] = "RVE";
    documento(1, "ZFV", QDate(2024, 3, 1), {{"FILIDESTDOC", 77}, {"TOTIMPONIBILE", 300}});
    // Document 1 yields three groups: agent 900 at 10% on 100 + 50 = 150, commission 15; agent 901
    // at 5% on 100, commission 5; and row 104, 40 without agent or percentage.
    riga(101, 1, 100, 900, 10);
    riga(102, 1, 50, 900, 10);
    riga(103, 1, 100, 901, 5);
    riga(104, 1, 40, 0, 0);
    documento(2, "ZNC", QDate(2024, 3, 5), {{"FILIDESTDOC", 77}, {"TOTIMPONIBILE", 20}});
    riga(201, 2, 20, 900, 10);
    // Dated 2023, so the year 2024 set by f() must keep it out; agent 900 would otherwise show a
    // further group of 20.
    documento(3, "ZFV", QDate(2023, 3, 5), {{"FILIDESTDOC", 77}});
    riga(301, 3, 20, 900, 10);
  }
  // The id doubles as NRIGA, which keeps row numbers distinct within a document. IMPORTOPROVV is
  // not written here, so the expected commissions follow from TOTPARZ and PROVV.
  void riga(qint64 id, qint64 doc, double totale, qint64 age, double provv) {
    p.sql("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, QTA, TOTPARZ, AGE, PROVV, "
          "CALCOLALO, STAMPALO) values (?, ?, ?, 'G', 1, ?, ?, ?, 'S', 'S')",
          {id, doc, id, totale, age, provv});
  }
  // Sorting the text rows makes the comparison independent of the order in the table. The loop
  // moves the table's cursor, so a test must Locate again before it reads a single group.
  QList<QStringList> gruppi(MemTable& t) {
    QList<QStringList> g;
    for (bool r = t.First(); r; r = t.Next())
      g << QStringList{t.Value("PROGRESSIVO").toString(), t.Value("AGE").toString(),
                       t.Value("RAGSOCAGENTE").toString(),
                       QString::number(t.Value("TOTALERIGA").toDouble()),
                       QString::number(t.Value("TOTPROVVRIGA").toDouble())};
    std::sort(g.begin(), g.end());
    return g;
  }
  // Returns the first group that matches, or -1 if there is none. Document and agent do not always
  // identify one group: after an agent is removed, document 1 has two groups with agent 0.
  qint64 id(MemTable& t, qint64 documento, qint64 agente) {
    for (bool r = t.First(); r; r = t.Next())
      if (t.Value("PROGRESSIVO").toLongLong() == documento && t.Value("AGE").toLongLong() == agente)
        return t.Value("ID").toLongLong();
    return -1;
  }
  FiltriLiqProvv f() {
    FiltriLiqProvv x;
    x.anno = "2024";
    return x;
  }
};

TEST_F(Liquidazione, GruppiPerAgenteEResiNegativi) {
  LiqProvv l(p.dm());
  QString e;
  ASSERT_TRUE(l.DoQuery(f(), &e)) << e.toStdString();
  EXPECT_EQ(gruppi(l.T_A), (QList<QStringList>{{"1", "900", "AGENTE UNO", "150", "15"},
                                               {"1", "901", "AGENTE DUE", "100", "5"},
                                               {"2", "900", "AGENTE UNO", "-20", "-2"}}));
  EXPECT_EQ(gruppi(l.T_NA), (QList<QStringList>{{"1", "0", "", "40", "0"}}));
  // The return's head is negated like its rows: 20 is stored in DOCT and -20 is listed.
  ASSERT_TRUE(l.T_A.Locate("ID", id(l.T_A, 2, 900)));
  EXPECT_DOUBLE_EQ(l.T_A.Value("TOTIMPONIBILE").toDouble(), -20);
  EXPECT_EQ(l.T_A.Value("PROVVASSEGNATE").toString(), "OK");
  ASSERT_TRUE(l.T_A.Locate("ID", id(l.T_A, 1, 900)));
  EXPECT_EQ(l.T_A.Value("PROVVASSEGNATE").toString(), "NO");  // the document has a row without
  // Choosing an agent still lists every unassigned group.
  FiltriLiqProvv g = f();
  g.agente = 901;
  ASSERT_TRUE(l.DoQuery(g));
  // Agent 901 has one group, in document 1; the upper table still holds the group of row 104.
  EXPECT_EQ(l.T_A.RecordCount(), 1);
  EXPECT_EQ(l.T_NA.RecordCount(), 1);
}

TEST_F(Liquidazione, ComandiSuiGruppi) {
  LiqProvv l(p.dm());
  ASSERT_TRUE(l.DoQuery(f()));
  // Nothing selected: the message, nothing changes.
  QString e;
  EXPECT_FALSE(l.RiassegnaAgente(0, &e));
  EXPECT_EQ(p.interazione.testi().last(), "Nessuna riga selezionata su cui eseguire l'operazione.");
  // "Nessun agente" on agent two's group: it moves up, its rows lose agent, percentage and
  // commission; the other groups keep theirs.
  LiqProvv::Seleziona(l.T_A, {id(l.T_A, 1, 901)});
  EXPECT_EQ(LiqProvv::TestoSelezionati(l.T_A), " Selezionati: 1");
  ASSERT_TRUE(l.RiassegnaAgente(0, &e)) << e.toStdString();
  EXPECT_EQ(p.valore("select AGE || '|' || PROVV || '|' || IMPORTOPROVV from DOCD where "
                     "PROGRESSIVO=103").toString(),
            "0|0.00|0.00");
  EXPECT_EQ(p.valore("select AGE from DOCD where PROGRESSIVO=101").toInt(), 900);
  // Both counts change without a new DoQuery. The moved group stays apart from the one of row 104,
  // although both now have document 1, agent 0 and percentage 0, so T_NA holds two.
  EXPECT_EQ(l.T_A.RecordCount(), 2);
  EXPECT_EQ(l.T_NA.RecordCount(), 2);
  // An agent that does not exist: refused, nothing written.
  LiqProvv::Seleziona(l.T_NA, {id(l.T_NA, 1, 0)});
  EXPECT_FALSE(l.AssegnaAgente(12345, &e));
  EXPECT_EQ(p.valore("select AGE from DOCD where PROGRESSIVO=104").toInt(), 0);
  // An upper group gets agent one: the rows without agent and percentage of its document.
  LiqProvv::Seleziona(l.T_NA, {id(l.T_NA, 1, 0)});
  ASSERT_TRUE(l.AssegnaAgente(900, &e)) << e.toStdString();
  EXPECT_EQ(p.valore("select AGE from DOCD where PROGRESSIVO=104").toInt(), 900);
  // Row 101 belongs to the same document but already had its agent, so it must come through
  // unchanged.
  EXPECT_EQ(p.valore("select AGE from DOCD where PROGRESSIVO=101").toInt(), 900);
  EXPECT_EQ(l.T_NA.RecordCount(), 1);
  // Settled: the document heads of the selected groups.
  LiqProvv::Seleziona(l.T_A, {id(l.T_A, 1, 900), id(l.T_A, 2, 900)});
  // The label is passed and stored as text, not as a date. The two groups belong to documents 1
  // and 2, so two heads are written.
  ASSERT_TRUE(l.ImpostaLiquidazione("31/03/2024", &e)) << e.toStdString();
  EXPECT_EQ(p.valore("select LIQUIDATA from DOCT where PROGRESSIVO=1").toString().trimmed(), "31/03/2024");
  EXPECT_EQ(p.valore("select LIQUIDATA from DOCT where PROGRESSIVO=2").toString().trimmed(), "31/03/2024");
  ASSERT_TRUE(l.DoQuery(f()));
  ASSERT_TRUE(l.T_A.Locate("ID", id(l.T_A, 1, 900)));
  EXPECT_EQ(l.T_A.Value("STATOPAGAMENTI").toString(), "OK");
  // This was NO while row 104 had no agent. OK after the new query means that document 1 has no
  // such row left, row 103 included, which lost its agent earlier in this test.
  EXPECT_EQ(l.T_A.Value("PROVVASSEGNATE").toString(), "OK");
}

TEST_F(Liquidazione, PercentualeRiassegnataEFiltroUtente) {
  LiqProvv l(p.dm());
  ASSERT_TRUE(l.DoQuery(f()));
  LiqProvv::Seleziona(l.T_A, {id(l.T_A, 1, 900)});
  QString e;
  ASSERT_TRUE(l.RiassegnaProvvigione(12, &e)) << e.toStdString();
  // The new percentage is applied row by row: 12% of 100 is 12 and 12% of 50 is 6.
  EXPECT_EQ(p.valore("select IMPORTOPROVV from DOCD where PROGRESSIVO=101").toDouble(), 12);
  EXPECT_EQ(p.valore("select IMPORTOPROVV from DOCD where PROGRESSIVO=102").toDouble(), 6);
  utente("FILTRO_PROVV", "T.TIPODOC='ZFV'; drop table DOCT");
  // The text after the semicolon makes the query fail before it can run as a second statement, and
  // the message names the parameter so that the user knows which setting to correct.
  EXPECT_FALSE(l.DoQuery(f(), &e));
  EXPECT_TRUE(e.contains("FILTRO_PROVV"));
  utente("FILTRO_PROVV", "T.TIPODOC='ZFV'");
  ASSERT_TRUE(l.DoQuery(f(), &e)) << e.toStdString();
  // With the return filtered out, the two groups of document 1 remain: agent 900, now at 12%, and
  // agent 901 at 5%.
  EXPECT_EQ(l.T_A.RecordCount(), 2);
}

}  // namespace
