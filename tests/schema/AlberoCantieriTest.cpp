// Item tree cleaning and rebuild, job-site document counts, year bounds and generator reset.
#include <QSqlError>
#include <QSqlQuery>

#include "tests/schema/DatabaseSchemaTest.h"

namespace orv::test {
namespace {

// Each test fills ARTICOLI or DOCT with a few rows, runs a stored procedure of the archive and
// compares the table it writes with a literal list. The fixture opens a new copy of the current
// structure for every test, so rows and generators never carry over. The helpers insert by SQL and
// read back sorted or by key, which keeps the checks independent of insertion order. Cleaning
// tests need the tree built first, by the rebuild procedure or by hand; the job-site tests add the
// document kinds before any document.
class AlberoCantieri : public DatabaseSchema {
 protected:
  void SetUp() override { apriCorrente(); }
  // The first gen_id advances the generator and the second, with step 0, reads the same number
  // back, so item 7 gets the code A7 and codes never clash. The ASSERT leaves only this helper:
  // after a failed insert the test is marked failed but keeps running.
  void articolo(const QVariant& famiglia, const QVariant& categoria, const QString& gestito,
                const QString& gruppo = "") {
    ASSERT_TRUE(eseguiSql(db,
                          "insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, GESTITO, GRUPPOMERC, "
                          "CODART) values (gen_id(GEN_ARTICOLI_ID, 1), ?, ?, ?, ?, "
                          "'A' || gen_id(GEN_ARTICOLI_ID, 0))",
                          {famiglia, categoria, gestito, gruppo}));
  }
  // A failed query also gives an empty list. Duplicates are kept, so a node created twice shows up
  // in the comparison.
  QStringList nodi(const QString& tipo = "S") {
    QSqlQuery q(db);
    QStringList n;
    q.prepare("select CODICECOMPLETO from ALBEROARTICOLI where TIPO_FAMART = ? order by 1");
    q.addBindValue(tipo);
    if (q.exec())
      while (q.next()) n << q.value(0).toString().trimmed();
    return n;
  }
  // Adds a node of type N with an empty parent code, the same text serving as code, full code and
  // description. nodi() does not see it unless asked for "N".
  void nodoGruppo(const QString& codice, qint64 padre = 0) {
    ASSERT_TRUE(eseguiSql(db,
                          "insert into ALBEROARTICOLI (ID, PARENTID, LIVELLO, CODICESTR2, "
                          "CODICESTRPARENT2, CODICECOMPLETO, DESCRIZIONE, TIPO_FAMART) values "
                          "(gen_id(GEN_ALBEROARTICOLI_ID, 1), ?, 0, ?, '', ?, ?, 'N')",
                          {padre, codice, codice, codice}));
  }
};

TEST_F(AlberoCantieri, RicalcoloCreaFamiglieECategorieUnaVolta) {
  articolo("FAM", "C1", "S");
  articolo("FAM", "C2", "S");
  articolo("FAM", "C2", "S");
  articolo(QVariant(QMetaType(QMetaType::QString)), "C9", "S");  // no family: adds nothing
  ASSERT_TRUE(eseguiSql(db, "execute procedure RICALCOLAALBEROARTICOLI"));
  EXPECT_EQ(nodi(), (QStringList{"FAM", "FAM.C1", "FAM.C2"}));
  // Running again on a filled tree must add nothing: a second FAM would appear twice in the list.
  ASSERT_TRUE(eseguiSql(db, "execute procedure RICALCOLAALBEROARTICOLI"));
  EXPECT_EQ(nodi(), (QStringList{"FAM", "FAM.C1", "FAM.C2"}));
  // The codes alone don't prove the links: both C1 and C2 must also carry the ID of the FAM row as
  // their parent.
  EXPECT_EQ(valore(db, "select count(*) from ALBEROARTICOLI where CODICESTRPARENT2 = 'FAM' and "
                       "PARENTID = (select ID from ALBEROARTICOLI where CODICECOMPLETO = 'FAM')")
                .toInt(),
            2);
}

struct CasoPulizia {
  const char* nome;
  const char* soloGestiti;
  QStringList attesi;
};
// Found by GoogleTest through the argument's namespace, so a failure names the case instead of
// dumping the struct's bytes.
void PrintTo(const CasoPulizia& c, std::ostream* os) { *os << c.nome; }
class Pulizia : public AlberoCantieri, public ::testing::WithParamInterface<CasoPulizia> {};

// FAM.C2 loses its only item and must go in both cases. X1 is an unmanaged item: with "N" it keeps
// NOG and NOG.X1, with "S" both nodes go.
TEST_P(Pulizia, TogliNodiSenzaArticoli) {
  articolo("FAM", "C1", "S");
  articolo("FAM", "C2", "S");
  articolo("NOG", "X1", "N");
  ASSERT_TRUE(eseguiSql(db, "execute procedure RICALCOLAALBEROARTICOLI"));
  // The rebuild cleans for managed items first, so NOG comes back as a root only.
  ASSERT_TRUE(eseguiSql(db, "delete from ARTICOLI where CATART = 'C2'"));
  // One item without a family must not keep the unused nodes alive.
  articolo(QVariant(QMetaType(QMetaType::QString)), QVariant(QMetaType(QMetaType::QString)), "S");
  ASSERT_TRUE(eseguiSql(db, "execute procedure PULISCIALBEROARTICOLI(?)",
                        {QString(GetParam().soloGestiti)}));
  EXPECT_EQ(nodi(), GetParam().attesi);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, Pulizia,
    ::testing::Values(CasoPulizia{"TuttiGliArticoli", "N", {"FAM", "FAM.C1", "NOG", "NOG.X1"}},
                      CasoPulizia{"SoloGestiti", "S", {"FAM", "FAM.C1"}}),
    [](const auto& info) { return std::string(info.param.nome); });

// ARTICOLI and VARIE stay although no item names them, USATO stays because an item has it as
// GRUPPOMERC, and INUTILE goes. Both modes run in turn on the same tree, so the survivors have
// passed both.
TEST_F(AlberoCantieri, RadiciFisseSopravvivono) {
  for (const char* r : {"ARTICOLI", "VARIE", "INUTILE"}) nodoGruppo(r);
  nodoGruppo("USATO");
  articolo("FAM", "C1", "S", "USATO");
  for (const char* modo : {"N", "S"})
    ASSERT_TRUE(eseguiSql(db, "execute procedure PULISCIALBEROARTICOLI(?)", {QString(modo)}));
  EXPECT_EQ(nodi("N"), (QStringList{"ARTICOLI", "USATO", "VARIE"}));
}

class Cantieri : public AlberoCantieri {
 protected:
  // The base SetUp comes first because it opens the connection. The pairs are spliced in as SQL
  // text, which lets GEN have a real null as its kind.
  void SetUp() override {
    AlberoCantieri::SetUp();
    for (const char* r : {"'FAT', 'FATTURAZIONE'", "'DDT', 'BOLLETTAZIONE'",
                          "'OFF', 'PREVENTIVAZIONE'", "'ODC', 'ORDINE'", "'GEN', null"})
      ASSERT_TRUE(eseguiSql(db, QStringLiteral("insert into TIPODOCEM (CODICE, TIPOSUCOMMESSA) "
                                               "values (%1)")
                                    .arg(r)));
  }
  // The context variable lives only as long as its transaction, so it is set in the same block as
  // the insert; as two autocommitted statements the insert would not see it. Values are pasted
  // between quotes, so they must not contain an apostrophe.
  void testa(qint64 id, const QString& tipo, const QString& commessa, int anno,
             const QString& mese) {
    ASSERT_TRUE(eseguiSql(db, QStringLiteral("execute block as declare variable R integer; "
                                             "begin R = rdb$set_context('USER_TRANSACTION', "
                                             "'bulkload', '1'); insert into DOCT (PROGRESSIVO, "
                                             "TIPODOC, COMMESSA, ANNO, MESE) values (%1, '%2', "
                                             "'%3', %4, '%5'); end")
                                  .arg(id)
                                  .arg(tipo, commessa)
                                  .arg(anno)
                                  .arg(mese)));
  }
  // Counters come in the order of the select. No row gives an empty list, which is different from
  // a row of six zeros.
  QList<int> riga(const QString& commessa, int anno, int mese) {
    QSqlQuery q(db);
    q.prepare("select FATTURAZIONE, BOLLETTAZIONE, LAVORO, ACQUISTO, PREVENTIVAZIONE, ALTRO "
              "from CANTIERI_DOCS where CODICECOMPLETO2_CD = ? and ANNO = ? and MESE = ?");
    q.addBindValue(commessa);
    q.addBindValue(anno);
    q.addBindValue(mese);
    QList<int> r;
    if (q.exec() && q.next())
      for (int i = 0; i < 6; ++i) r << q.value(i).toInt();
    return r;
  }
};

TEST_F(Cantieri, ConteggiPerMeseEGenere) {
  testa(1, "FAT", "J1", 2016, "03");
  testa(2, "FAT", "J1", 2016, "03");
  testa(3, "DDT", "J1", 2016, "03");
  testa(4, "OFF", "J1", 2016, "04");
  testa(5, "ODC", "J1", 2016, "05");
  testa(6, "GEN", "J1", 2016, "06");
  testa(7, "FAT", "J2", 2016, "03");
  // The empty job code recounts every job: J1 and J2 both get their rows from this one call.
  ASSERT_TRUE(eseguiSql(db, "execute procedure CALCOLACANTIERIDOCS('')"));
  EXPECT_EQ(riga("J1", 2016, 3), (QList<int>{2, 1, 0, 0, 0, 0}));
  EXPECT_EQ(riga("J1", 2016, 4), (QList<int>{0, 0, 0, 0, 1, 0}));
  // An ORDINE document counts in no column, and a month with nothing else gets no row at all.
  EXPECT_EQ(riga("J1", 2016, 5), QList<int>{});
  // GEN has a null kind and falls into ALTRO, the last counter.
  EXPECT_EQ(riga("J1", 2016, 6), (QList<int>{0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(riga("J2", 2016, 3), (QList<int>{1, 0, 0, 0, 0, 0}));

  // One job's recount leaves the other jobs' rows as they are.
  ASSERT_TRUE(eseguiSql(db, "update CANTIERI_DOCS set FATTURAZIONE = 9 where "
                            "CODICECOMPLETO2_CD = 'J2'"));
  ASSERT_TRUE(eseguiSql(db, "delete from DOCT where PROGRESSIVO = 4"));
  ASSERT_TRUE(eseguiSql(db, "execute procedure CALCOLACANTIERIDOCS('J1')"));
  // The OFF document was the only one in April, so the recount must remove the row, not leave it
  // at zero.
  EXPECT_EQ(riga("J1", 2016, 4), QList<int>{});
  // J2 has one invoice, so a recount would have put 1 back; the planted 9 shows its row was not
  // touched.
  EXPECT_EQ(riga("J2", 2016, 3), (QList<int>{9, 0, 0, 0, 0, 0}));
}

TEST_F(AlberoCantieri, InizioEFineAnno) {
  QSqlQuery q(db);
  ASSERT_TRUE(q.exec("select D1, D2 from INIZIOFINEANNO(date '2016-08-15')") && q.next());
  EXPECT_EQ(q.value(0).toDate(), QDate(2016, 1, 1));
  EXPECT_EQ(q.value(1).toDate(), QDate(2016, 12, 31));
  // A null date means the current year, so the expected day is worked out at run time.
  ASSERT_TRUE(q.exec("select D1 from INIZIOFINEANNO(null)") && q.next());
  EXPECT_EQ(q.value(0).toDate(), QDate(QDate::currentDate().year(), 1, 1));
}

}  // namespace
}  // namespace orv::test
