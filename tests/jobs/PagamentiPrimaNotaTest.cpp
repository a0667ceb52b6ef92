// Payments against deadlines and their first-note rows on a real main database: totals and
// states, deleting a movement with what hangs on it (in one transaction), the first-note search
// and the two windows that show rows.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "core/util/CopiaDataSet.h"
#include "jobs/PagamentiPrimaNota.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using orv::test::ProgrammaDM;

// Fixture that writes deadlines, movements and first-note rows directly. The two memory tables
// stand for the payment window: the deletion must keep them in step with the database.
class Pagamenti : public ::testing::Test {
 protected:
  // TOTPAGATO starts at 0 and STATOPAG is not set, so an untouched deadline reads "0.00|". That
  // differs from "0.00|N", which appears only after a calculation.
  void scadenza(qint64 id, double importo, const QString& batch = QString(), qint64 liq = 0) {
    p.sql("insert into SCADENZE (PROGRESSIVO, IMPORTO, PAGCONRIBA, LIQUIDATORE, TOTPAGATO) "
          "values (?, ?, ?, ?, 0)",
          {id, importo, batch, liq});
  }
  // A negative gruppo goes into NEWSCADENZARITENUTA and ties together movements on different
  // deadlines; 0 means no group.
  void movimento(qint64 id, qint64 scad, double importo, const QString& prp = "R",
                 const QString& batch = QString(), qint64 gruppo = 0,
                 const QString& descr1 = QString()) {
    p.sql("insert into PAGRISC (PROGRESSIVO, RIFSCADENZE, NRIGA, IMPORTO, PRP, PAGCONRIBA, "
          "NEWSCADENZARITENUTA, DATAPAGRISC, DESCR1) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {id, scad, int(id), importo, prp, batch, gruppo, QDate(2024, 5, 10), descr1});
  }
  // For a single payment rifdoc is the movement's key; for a group it is the group number without
  // its sign. No amounts are written, so any found later come from the import.
  void primaNota(qint64 id, const QString& tipo, qint64 rifdoc, const QString& rif,
                 const QString& validato = "N", const QString& op1 = QString(),
                 const QDate& data = QDate(2024, 5, 10)) {
    p.sql("insert into PN (PROGRESSIVO, TIPODOC, RIFDOC, RIFCONTABILITA, VALIDATO, OP1, DATA) "
          "values (?, ?, ?, ?, ?, ?, ?)",
          {id, tipo, rifdoc, rif, validato, op1, data});
  }
  // The payment window's rows: its deadline and its movements.
  void carica(orv::MemTable& t, const QString& sql, qint64 chiave) {
    orv::QueryDataSet q(p.db());
    q.SetSQL(sql);
    q.SetParametro("P0", chiave);
    ASSERT_TRUE(q.Open()) << q.UltimoErrore().toStdString();
    // cancella reloads the same tables each time, so the old rows and fields are cleared before
    // the structure is copied from the query.
    t.Close();
    t.PulisciCampi();
    t.CopiaStruttura(q);
    ASSERT_TRUE(t.Open());
    orv::CopiaDataSet(t, q, "NOGAUGE", false);
  }
  // Deletes one movement as the payment window does.
  void cancella(qint64 id) {
    // The deadline is read from the movement while it still exists; after the deletion the link
    // would be gone.
    const qint64 scad = p.valore("select RIFSCADENZE from PAGRISC where PROGRESSIVO = ?", {id})
                            .toLongLong();
    carica(scadenze, "select * from SCADENZE where PROGRESSIVO = :P0", scad);
    carica(movimenti, "select * from PAGRISC where RIFSCADENZE = :P0 order by PROGRESSIVO", scad);
    // The group and batch passed below are read from the current row, so the cursor must be on the
    // movement being deleted.
    ASSERT_TRUE(movimenti.Locate("PROGRESSIVO", id));
    p.dm().CancellaPagamento(id, scad, movimenti.Value("NEWSCADENZARITENUTA").toLongLong(),
                             movimenti.Value("PAGCONRIBA").toString(), &scadenze, &movimenti);
  }
  // Total paid and state in one text, such as "40.00|P".
  QString stato(qint64 scad) {
    return p.valore("select TOTPAGATO || '|' || trim(STATOPAG) from SCADENZE where PROGRESSIVO = ?",
                    {scad})
        .toString();
  }
  // The table name is joined into the text because SQL parameters can stand for values only.
  int conta(const QString& tabella, qint64 id) {
    return p.valore("select count(*) from " + tabella + " where PROGRESSIVO = ?", {id}).toInt();
  }

  ProgrammaDM p;
  orv::MemTable scadenze, movimenti;
};

// Paid 40 + 60 of 100 gives T. Without the 60 the state is P, and without the 40 too it is N.
TEST_F(Pagamenti, TotaleEStatoSeguonoLeCancellazioni) {
  scadenza(1, 100);
  movimento(11, 1, 40);
  movimento(12, 1, 60);
  p.dm().CalcolaTotaliSuScadenza(1, nullptr);
  EXPECT_EQ(stato(1), "100.00|T");

  cancella(12);
  EXPECT_EQ(stato(1), "40.00|P");
  // The window's own row has the new total and state without being reloaded.
  EXPECT_DOUBLE_EQ(scadenze.Value("TOTPAGATO").toDouble(), 40);
  EXPECT_EQ(scadenze.Value("STATOPAG").toString().trimmed(), "P");
  EXPECT_EQ(movimenti.RecordCount(), 1);
  EXPECT_EQ(conta("PAGRISC", 12), 0);

  cancella(11);
  EXPECT_EQ(stato(1), "0.00|N");
  EXPECT_EQ(movimenti.RecordCount(), 0);
}

TEST_F(Pagamenti, StatiDaiMovimenti) {
  struct Caso {
    QList<QPair<double, const char*>> movimenti;  // amount, kind
    const char* atteso;
  };
  const QList<Caso> casi = {
      {{}, "0.00|N"},
      {{{100, "R"}, {-100, "R"}}, "0.00|I"},
      {{{100, "A"}, {-100, "A"}}, "0.00|N"},
      {{{30, "A"}, {20, "A"}}, "50.00|A"},
      {{{30, "A"}, {20, "P"}}, "50.00|P"},
      {{{150, "R"}}, "150.00|T"},
      {{{100, "R"}, {-100, "R"}, {60, "R"}}, "60.00|P"},
  };
  // Separate ranges give each case its own deadline, from 101, and its own movements, from 1001.
  qint64 id = 100, mov = 1000;
  for (const Caso& c : casi) {
    ++id;
    scadenza(id, 100);
    for (const auto& m : c.movimenti) movimento(++mov, id, m.first, m.second);
    p.dm().CalcolaTotaliSuScadenza(id, nullptr);
    EXPECT_EQ(stato(id), c.atteso) << "scadenza " << id;
  }
}

// A RIFCONTABILITA of "0" counts as not posted, so row 501 goes with its payment. Row 502 has a
// posting number and 503 is validated, so both stay although their payments are deleted.
TEST_F(Pagamenti, LaPrimaNotaNonContabilizzataSeNeVaQuellaContabilizzataResta) {
  scadenza(2, 300);
  movimento(21, 2, 100);
  movimento(22, 2, 100);
  movimento(23, 2, 100);
  primaNota(501, "PA", 21, "0");
  primaNota(502, "PA", 22, "125");
  primaNota(503, "PA", 23, "", "S");  // confirmed without a posting number
  cancella(21);
  cancella(22);
  cancella(23);
  EXPECT_EQ(conta("PN", 501), 0);
  EXPECT_EQ(conta("PN", 502), 1);
  EXPECT_EQ(conta("PN", 503), 1);
  EXPECT_EQ(stato(2), "0.00|N");
}

// Finds the first-note row of a movement in three ways: by group, by the movement's own key, or by
// batch and date for a receipt batch.
TEST_F(Pagamenti, LaRigaDiPrimaNotaDiUnMovimento) {
  primaNota(601, "RAC", 5, "");
  primaNota(602, "PA", 31, "77");
  primaNota(603, "IS", 32, "", "S");
  primaNota(604, "IN", 0, "0", "N", "INCASSO RI.BA. -RB9-", QDate(2024, 6, 1));
  primaNota(605, "IN", 0, "", "N", "INCASSO RI.BA. -RB9-", QDate(2024, 6, 2));
  struct Caso {
    QDate data;
    qint64 movimento, gruppo;
    const char* riba;
    qint64 id;
    const char* rif;
    int tipo;
  };
  // Group -5 finds RIFDOC 5 and wins over movement 31's own row 602. Movement 32 has no posting
  // number but is validated, so it reads "FORZATA". Batch RB9 matches on the text in OP1 and on
  // the date: 1 June gives 604, 3 June nothing. The code with a quote must be searched as plain
  // text and find nothing.
  const QList<Caso> casi = {
      {QDate(2024, 1, 1), 31, -5, "", 601, "", 7},
      {QDate(2024, 1, 1), 31, 0, "", 602, "77", 4},
      {QDate(2024, 1, 1), 32, 0, "", 603, "FORZATA", 6},
      {QDate(2024, 6, 1), 33, 0, "RB9", 604, "0", 5},
      {QDate(2024, 6, 3), 33, 0, "RB9", 0, "", -1},
      {QDate(2024, 6, 1), 34, 0, "RB'9", 0, "", -1},
  };
  for (const Caso& c : casi) {
    // Start values that no case expects, so a result left unwritten fails the test. When nothing
    // is found the outputs must be 0, empty and -1.
    qint64 id = -9;
    QString rif = "x";
    int tipo = 99;
    p.dm().GetPN_From_Pagamento("R", c.data, c.movimento, c.gruppo, c.riba, id, rif, tipo);
    EXPECT_EQ(id, c.id) << c.movimento;
    EXPECT_EQ(rif, c.rif) << c.movimento;
    EXPECT_EQ(tipo, c.tipo) << c.movimento;
  }
}

// Movement 32 reverses the receipt paid by 31. Deleting it undoes the reversal: the batch is no
// longer marked unpaid, the deadline goes back into RB1, and the 100 of movement 31 counts again
// as fully paid.
TEST_F(Pagamenti, LUltimoInsolutoRiportaLaScadenzaNellaDistinta) {
  p.sql("insert into RIBAT (PROGRESSIVO, CODICEUNICO, INSOLUTA) values (1, 'RB1', 'S')");
  scadenza(3, 100);  // taken out of its batch by the unpaid receipt
  movimento(31, 3, 100, "R", "RB1");
  movimento(32, 3, -100, "R", "RB1", 0, "INSOLUTO RB1");
  cancella(32);
  EXPECT_EQ(p.valore("select INSOLUTA from RIBAT where CODICEUNICO = 'RB1'").toString().trimmed(),
            "N");
  EXPECT_EQ(p.valore("select PAGCONRIBA from SCADENZE where PROGRESSIVO = 3").toString(), "RB1");
  EXPECT_EQ(stato(3), "100.00|T");

  // A payment outside any batch leaves the deadline in its own.
  scadenza(4, 100, "RB2");
  // This movement has no batch code; copying that empty value to the deadline would take it out of
  // RB2.
  movimento(41, 4, 50, "P");
  cancella(41);
  EXPECT_EQ(p.valore("select PAGCONRIBA from SCADENZE where PROGRESSIVO = 4").toString(), "RB2");
}

class ImportaFinta : public orv::IImportaPrimaNota {
 public:
  explicit ImportaFinta(ProgrammaDM& p, bool fallisci) : p_(p), fallisci_(fallisci) {}
  // Stands in for the import: records the arguments, counts the rows its query returns, then
  // either throws or deletes the entry. The throw comes after the reading and before the deletion,
  // so a failing import has changed nothing itself.
  void ImportaPN(const QDate& dal, const QDate& al, int tipo, const QString& query,
                 qint64 id_pn) override {
    chiamate << QStringLiteral("%1 %2 %3 %4")
                    .arg(dal.toString(Qt::ISODate), al.toString(Qt::ISODate))
                    .arg(tipo)
                    .arg(id_pn);
    // The remaining movements as the import reads them, inside the caller's transaction.
    QSqlQuery q(p_.db());
    EXPECT_TRUE(q.exec(query)) << query.toStdString();
    righe = 0;
    while (q.next()) ++righe;
    if (fallisci_) throw orv::ErroreDati("prima nota rifiutata");
    QSqlQuery d(p_.db());
    EXPECT_TRUE(d.exec(QStringLiteral("delete from PN where PROGRESSIVO = %1").arg(id_pn)));
  }
  QStringList chiamate;
  // -1 tells "never called" apart from a query with no rows, which gives 0.
  int righe = -1;

 private:
  ProgrammaDM& p_;
  bool fallisci_;
};

// A grouped payment shares its entry with others, so it can be deleted only if that entry can be
// rebuilt. The first attempt has no import registered, the second has one that throws; both must
// end in ErroreDati.
TEST_F(Pagamenti, UnMovimentoAccorpatoSenzaPrimaNotaAggiornabileNonSiCancella) {
  scadenza(5, 100);
  movimento(51, 5, 60, "P", "", -7);
  primaNota(701, "PAC", 7, "0");
  EXPECT_THROW(cancella(51), orv::ErroreDati);
  auto finta = std::make_unique<ImportaFinta>(p, true);
  ImportaFinta* vista = finta.get();
  p.dm().registra<orv::IImportaPrimaNota>(std::move(finta));
  EXPECT_THROW(cancella(51), orv::ErroreDati);
  // Only the second attempt reached an import.
  EXPECT_EQ(vista->chiamate.size(), 1);
  // Nothing of either attempt stayed.
  EXPECT_EQ(conta("PAGRISC", 51), 1);
  EXPECT_EQ(conta("PN", 701), 1);
  // The window keeps its row as well: a failed deletion must not leave the screen different from
  // the database.
  EXPECT_EQ(movimenti.RecordCount(), 1);
  // The empty state shows that no recalculated total survived the failure.
  EXPECT_EQ(stato(5), "0.00|");
}

// Deleting 61 must rebuild entry 801 from what remains of group -8, which is movement 62 on
// another deadline. Movement 63 shares that deadline but is in group -9.
TEST_F(Pagamenti, UnMovimentoAccorpatoRicostruisceLaPrimaNotaDelGruppo) {
  scadenza(6, 100);
  scadenza(7, 100);
  movimento(61, 6, 60, "P", "", -8);
  movimento(62, 7, 40, "P", "", -8);
  movimento(63, 7, 25, "R", "", -9);
  primaNota(801, "PAC", 8, "");
  auto finta = std::make_unique<ImportaFinta>(p, false);
  ImportaFinta* vista = finta.get();
  p.dm().registra<orv::IImportaPrimaNota>(std::move(finta));
  cancella(61);
  // The import gets a very wide date range, type 7, as for the grouped row in the lookup test, and
  // the key of the entry to rebuild.
  EXPECT_EQ(vista->chiamate, QStringList{"2000-01-01 2100-01-01 7 801"});
  EXPECT_EQ(vista->righe, 1);  // the group's other payment, not the other group's
  EXPECT_EQ(conta("PAGRISC", 61), 0);
  EXPECT_EQ(conta("PN", 801), 0);
}

// With the real first-note import: the group's entry is written again from what is left of it,
// in cash and through a bank.
TEST_F(Pagamenti, UnMovimentoAccorpatoRiscriveGliImportiDelGruppo) {
  // Supplies the import this time. Without one, both deletions below would throw.
  orv::RegistraServiziAnagrafiche(p.dm());
  scadenza(6, 100);
  scadenza(7, 100);
  movimento(61, 6, 60, "P", "", -8);
  movimento(62, 7, 40, "P", "", -8);
  movimento(63, 6, 30, "R", "", -9);
  movimento(64, 7, 100, "R", "", -9);
  // Group -8 is paid in cash and -9 through a bank, so the amounts must end up in different
  // columns.
  p.sql("update PAGRISC set MODOPAG = 'cassa', CCINTERESSATO = 'CASSA' where NEWSCADENZARITENUTA = -8");
  p.sql("update PAGRISC set MODOPAG = 'banca', CCINTERESSATO = 'B1' where NEWSCADENZARITENUTA = -9");
  primaNota(801, "PAC", 8, "");
  primaNota(802, "RAC", 9, "");
  cancella(61);
  cancella(63);
  auto importi = [&](qint64 id) {
    return p.valore("select TIPODOC || '|' || CASSAE || '|' || CASSAU || '|' || PFC from PN "
                    "where PROGRESSIVO = ?",
                    {id})
        .toString();
  };
  // What is left of group -8 is the 40 of movement 62, a payment, in CASSAU. What is left of -9 is
  // the 100 of movement 64, in PFC, with both cash columns at 0.
  EXPECT_EQ(importi(801), "PAC|0.00|40.00|0.00");
  EXPECT_EQ(importi(802), "RAC|0.00|0.00|100.00");
}

class FinestreFinte : public orv::IFinestreRighe {
 public:
  // Keeps each request in order instead of opening a window.
  void MostraRighe(const orv::RigheFinestra& r) override { richieste << r; }
  QList<orv::RigheFinestra> richieste;
};

// Checks the two window requests, then runs the second one's SQL to see which deadlines it would
// show.
TEST_F(Pagamenti, LeFinestreDellaPrimaNotaEDelleScadenzeAccorpate) {
  p.sql("insert into SOGGETTI (PROGRESSIVO, RAGSOC, INDIRIZZO, CAP, CITTA, PROV, TIPOSOGG) "
        "values (90, 'BANCA ALFA', 'VIA ROMA 1', '20100', 'MILANO', 'MI', 'L')");
  scadenza(8, 100, QString(), 90);
  scadenza(9, 50);
  scadenza(10, 70);
  // Group -3 spans deadlines 8 and 9. Movement 82 is on deadline 8 but outside the group, and 101
  // belongs to another group, so deadline 10 must not appear.
  movimento(81, 8, 100, "A", "", -3, "INSOLUTO DEL 10/05");
  movimento(82, 8, 10, "R", "", 0, "INSOLUTO BIS");
  movimento(91, 9, 50, "A", "", -3);
  movimento(101, 10, 70, "A", "", -4);
  auto finte = std::make_unique<FinestreFinte>();
  FinestreFinte* viste = finte.get();
  p.dm().registra<orv::IFinestreRighe>(std::move(finte));
  p.dm().ApriContabilitaSuScrittura(44);
  p.dm().ApriScadenzeAccorpate(-3);
  ASSERT_EQ(viste->richieste.size(), 2);
  const orv::RigheFinestra& pn = viste->richieste[0];
  EXPECT_EQ(pn.nomeFinestra, "PN");
  EXPECT_EQ(pn.quale, 80);
  EXPECT_EQ(pn.caption, "Estrazione registrazioni...");
  EXPECT_EQ(pn.valori, QVariantList{44});
  const orv::RigheFinestra& s = viste->richieste[1];
  EXPECT_EQ(s.nomeFinestra, "WScadenzario_Dinamico");
  EXPECT_EQ(s.quale, 42);
  EXPECT_EQ(s.parametri.toInt(), 1);
  EXPECT_EQ(s.caption, "Caricamento scadenze...");
  EXPECT_TRUE(s.ricalcolaTotali);

  orv::QueryDataSet q(p.db());
  q.SetSQL(s.sql);
  // The SQL and its value travel separately; they are joined here through P0, as carica does.
  q.SetParametro("P0", s.valori.value(0));
  ASSERT_TRUE(q.Open()) << q.UltimoErrore().toStdString();
  ASSERT_EQ(q.RecordCount(), 2);
  q.First();
  EXPECT_EQ(q.Value("PROGRESSIVO").toLongLong(), 8);
  EXPECT_EQ(q.Value("RAGSOC_LIQ").toString(), "BANCA ALFA");
  EXPECT_EQ(q.Value("CAPCITTAPROV_LIQ").toString(), "20100 MILANO (MI)");
  // Both movements of deadline 8 whose text begins with INSOLUTO are counted, including 82, which
  // is not in the group.
  EXPECT_EQ(q.Value("CONTAINSO").toInt(), 2);
  q.Next();
  EXPECT_EQ(q.Value("PROGRESSIVO").toLongLong(), 9);
  EXPECT_EQ(q.Value("CONTAINSO").toInt(), 0);
}

// Total paid, amount due, then the numbers of grouped, other and negative movements, and the state
// expected.
struct CasoStato {
  double totale, importo;
  int accorpati, altri, negativi;
  const char* atteso;
};
class StatoPagamento : public ::testing::TestWithParam<CasoStato> {};
TEST_P(StatoPagamento, DallaTabellaDegliStati) {
  const CasoStato& c = GetParam();
  EXPECT_EQ(orv::StatoPagamento(c.totale, c.importo, c.accorpati, c.altri, c.negativi), c.atteso);
}
// Grouped payments alone give A even above the amount due (150 of 100), while one other payment
// among them gives P. 99.99 is still partial, and 0.001 counts as zero, so with a negative
// movement it is I. A total of -30 is not zero and gives P.
INSTANTIATE_TEST_SUITE_P(
    Casi, StatoPagamento,
    ::testing::Values(CasoStato{40, 100, 0, 1, 0, "P"}, CasoStato{100, 100, 0, 2, 0, "T"},
                      CasoStato{100.004, 100.001, 0, 1, 0, "T"},
                      CasoStato{99.99, 100, 0, 1, 0, "P"}, CasoStato{120, 100, 0, 1, 0, "T"},
                      CasoStato{50, 100, 2, 0, 0, "A"}, CasoStato{150, 100, 2, 0, 0, "A"},
                      CasoStato{50, 100, 1, 1, 0, "P"}, CasoStato{0, 100, 0, 0, 0, "N"},
                      CasoStato{0, 100, 0, 2, 1, "I"}, CasoStato{0.001, 100, 0, 2, 1, "I"},
                      CasoStato{-30, 100, 0, 1, 1, "P"}));

}  // namespace
