// The payments list (its union, signs and filters, the single-row updates of its commands) and
// the deadline card's engine (defaults, the document's holder, the write by key) on a real main
// database.
#include <gtest/gtest.h>

#include "finance/pagamenti/ElencoPagRisc.h"
#include "finance/scadenze/DettScadenza.h"
#include "platform/dataset/MemTable.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using orv::MemTable;
using orv::test::ProgrammaDM;

// Every test starts from supplier document 5 for 1220 with deadline 50 (type P) tied to it, and
// from deadline 60 (type A) tied to no document. Payments are added per test, so a search by
// document 5 can only reach those on deadline 50.
class ElencoPagamenti : public ::testing::Test {
 protected:
  void SetUp() override {
    p.sql("insert into TIPODOCEM (CODICE, DESCRIZIONE) values ('FAF', 'Fattura fornitore')");
    p.sql("insert into DOCT (PROGRESSIVO, TIPODOC, NUMERAZIONE, DATAEMISS, "
          "TOTALEANETTORITENUTA) values (5, 'FAF', '12/A', '2024-05-01', 1220)");
    p.sql("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, RIFDOC, IMPORTO, PROVVIGIONE, RAGSOC) "
          "values (50, 'P', 5, 1220, 10, 'FORNITORE SPA')");
    p.sql("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, IMPORTO, PROVVIGIONE) "
          "values (60, 'A', 2000, 20)");
  }
  // The default date, 10 May 2024, lies inside the period LimitiImporto searches, so a payment is
  // out of period only when a test passes another date. Each payment carries 3 of commission still
  // to settle.
  void pagamento(qint64 id, qint64 scad, const QString& prp, double importo,
                 const QDate& data = QDate(2024, 5, 10)) {
    p.sql("insert into PAGRISC (PROGRESSIVO, RIFSCADENZE, NRIGA, PRP, DATAPAGRISC, IMPORTO, "
          "PROVVDALIQUIDARE) values (?, ?, 0, ?, ?, ?, 3)",
          {id, scad, prp, data, importo});
  }
  // Commission figures as the database's bookkeeping would have left them, written with it
  // off (its own spreading would recompute them from documents without commissions).
  void provvigioni(const QString& aggiornamenti) {
    // The flag is set and cleared inside one block, so later updates in the same transaction run
    // the bookkeeping again. The statements are pasted in as they are, so each one must end with
    // its own semicolon.
    p.sql("execute block as declare r integer; begin "
          "r = rdb$set_context('USER_TRANSACTION', 'bulkload', '1'); " +
          aggiornamenti +
          " r = rdb$set_context('USER_TRANSACTION', 'bulkload', null); end");
  }
  // Sorted, so the expectations do not depend on the order in which the search returns rows. The
  // walk moves the table's cursor.
  QList<qint64> ids(MemTable& t) {
    QList<qint64> r;
    for (bool ok = t.First(); ok && !t.Eof(); ok = t.Next()) r << t.Value("PROGRESSIVO").toLongLong();
    std::sort(r.begin(), r.end());
    return r;
  }

  ProgrammaDM p;
  MemTable righe;
};

TEST_F(ElencoPagamenti, DocumentoFornitoreConSegniOpposti) {
  // Only payment 1 belongs to document 5. Payment 2 hangs on deadline 60, which has no RIFDOC, so
  // exactly one row is expected.
  pagamento(1, 50, "P", 500);
  pagamento(2, 60, "R", 700);
  provvigioni("update PAGRISC set PROVVDALIQUIDARE=3; "
              "update SCADENZE set PROVVIGIONE=10 where PROGRESSIVO=50;");
  ASSERT_TRUE(orv::CercaPagRisc(p.db(), 5, {}, righe));
  ASSERT_EQ(righe.RecordCount(), 1);
  righe.First();
  // IMPORTO keeps the stored 500, while the payment, deadline, document and commission figures
  // come back negated because money goes out on a P deadline.
  EXPECT_DOUBLE_EQ(righe.Value("IMPORTO").toDouble(), 500);
  EXPECT_DOUBLE_EQ(righe.Value("IMPORTO_PAGAMENTO").toDouble(), -500);
  EXPECT_DOUBLE_EQ(righe.Value("IMPORTOSCADENZA").toDouble(), -1220);
  EXPECT_DOUBLE_EQ(righe.Value("TOTALEANETTORITENUTA").toDouble(), -1220);
  EXPECT_DOUBLE_EQ(righe.Value("PROVVIGIONE").toDouble(), -10);
  EXPECT_DOUBLE_EQ(righe.Value("PROVVDALIQUIDARE").toDouble(), -3);
  EXPECT_EQ(righe.Value("TIPO_DOCUMENTO").toString().trimmed(), "Fattura fornitore");
  EXPECT_EQ(righe.Value("RAGSOC").toString(), "FORNITORE SPA");
}

TEST_F(ElencoPagamenti, RiscossioneNegativaNegaLaProvvigione) {
  // A collection of -100 is already negative, so IMPORTO_PAGAMENTO stays -100, while the
  // deadline's commission of 20 must turn to -20 to follow it.
  pagamento(3, 60, "R", -100);
  pagamento(4, 60, "A", 100);  // advances are never listed
  provvigioni("update SCADENZE set PROVVIGIONE=20 where PROGRESSIVO=60;");
  orv::FiltriPagRisc f;
  // With the date filter off the rows are found whatever period the filters start with. The 0
  // passed below ties the search to no document.
  f.perData = false;
  ASSERT_TRUE(orv::CercaPagRisc(p.db(), 0, f, righe));
  ASSERT_EQ(ids(righe), QList<qint64>{3});
  // Read without another First(): these checks rely on the cursor still resting on the single row
  // after the walk in ids().
  EXPECT_DOUBLE_EQ(righe.Value("PROVVIGIONE").toDouble(), -20);
  EXPECT_DOUBLE_EQ(righe.Value("IMPORTO_PAGAMENTO").toDouble(), -100);
}

// The limits are text, as a user would type them. The expected keys must be in ascending order,
// because ids() sorts what it compares with them.
struct CasoLimiti {
  const char* da;
  const char* a;
  QList<qint64> attesi;
};
// GoogleTest finds this by argument lookup and names a failing case by its two limits instead of
// dumping the bytes of the struct.
void PrintTo(const CasoLimiti& c, std::ostream* os) { *os << "da " << c.da << " a " << c.a; }
class LimitiImporto : public ElencoPagamenti, public ::testing::WithParamInterface<CasoLimiti> {};

TEST_P(LimitiImporto, CercaTraIlMinoreEIlMaggiore) {
  const double importi[] = {50, 100, 300, 500, 600};
  // Keys follow the amounts: 10 is 50, 11 is 100, 12 is 300, 13 is 500 and 14 is 600.
  for (int k = 0; k < 5; ++k) pagamento(10 + k, 60, "R", importi[k]);
  // Its amount of 300 fits the limits of the first four cases, so there only the date keeps
  // payment 20 out of the result.
  pagamento(20, 60, "R", 300, QDate(2023, 1, 1));  // outside the dates
  orv::FiltriPagRisc f;
  f.dal = QDate(2024, 5, 1);
  f.al = QDate(2024, 5, 31);
  f.importoDa = GetParam().da;
  f.importoA = GetParam().a;
  ASSERT_TRUE(orv::CercaPagRisc(p.db(), 0, f, righe));
  EXPECT_EQ(ids(righe), GetParam().attesi);
}

// Swapped limits give the same rows as ordered ones, ends included: 500 and 100 find 100, 300 and
// 500. An empty or unreadable limit does not restrict its side. "1.000,00" reads as one thousand,
// so with 550 the range is 550 to 1000 and only 600 fits.
INSTANTIATE_TEST_SUITE_P(Casi, LimitiImporto,
                         ::testing::Values(CasoLimiti{"500", "100", {11, 12, 13}},
                                           CasoLimiti{"100", "500", {11, 12, 13}},
                                           CasoLimiti{"", "300", {10, 11, 12}},
                                           CasoLimiti{"x", "", {10, 11, 12, 13, 14}},
                                           CasoLimiti{"1.000,00", "550", {14}}));

TEST_F(ElencoPagamenti, AgenteEtichettaERiallineo) {
  // The apostrophe in the name, like the one in the label below, must come through the updates
  // unchanged.
  p.sql("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC) values (70, 'A', 'AGENTE O''BRIEN')");
  pagamento(30, 60, "R", 100);
  QString errore;
  ASSERT_TRUE(orv::ImpostaAgente(p.db(), 60, 70, &errore)) << errore.toStdString();
  EXPECT_EQ(p.valore("select AGE || '|' || RS_AGE from SCADENZE where PROGRESSIVO=60").toString(),
            "70|AGENTE O'BRIEN");
  // Agent 0 means no agent: the key becomes null and the copied name is emptied with it.
  ASSERT_TRUE(orv::ImpostaAgente(p.db(), 60, 0));
  EXPECT_TRUE(p.valore("select AGE from SCADENZE where PROGRESSIVO=60").isNull());
  EXPECT_EQ(p.valore("select RS_AGE from SCADENZE where PROGRESSIVO=60").toString(), "");
  // The label's update runs the payments' bookkeeping: the settled share reaches the deadline.
  provvigioni("update PAGRISC set PROVVDALIQUIDARE=3;");
  ASSERT_TRUE(orv::ImpostaEtichetta(p.db(), 30, "L'1"));
  EXPECT_EQ(p.valore("select LIQUIDATA from PAGRISC where PROGRESSIVO=30").toString(), "L'1");
  EXPECT_EQ(p.valore("select SPETTANZEMATURATE from SCADENZE where PROGRESSIVO=60").toDouble(),
            3.0);
  // The matured share is put back to 0 with the bookkeeping off, so the 3 found afterwards can
  // only come from Riallinea.
  provvigioni("update SCADENZE set SPETTANZEMATURATE=0 where PROGRESSIVO=60; "
              "update PAGRISC set PROVVDALIQUIDARE=3;");
  ASSERT_TRUE(orv::Riallinea(p.db(), 30));
  EXPECT_EQ(p.valore("select SPETTANZEMATURATE from SCADENZE where PROGRESSIVO=60").toDouble(),
            3.0);
}

TEST(EsitoMassivo, RiportaLeRigheFallite) {
  orv::EsitoMassivo e;
  // No failures give an empty report, which lets a caller tell whether there is anything to show.
  // Otherwise a heading with the count is followed by one "key: reason" line per failed row,
  // separated by a carriage return.
  EXPECT_TRUE(e.Rapporto("Riassegna agente").isEmpty());
  e.falliti.append({12, "lock conflict"});
  EXPECT_EQ(e.Rapporto("Riassegna agente"), "Riassegna agente: non riuscito su 1 righe.\r12: lock conflict");
}

class SchedaScadenza : public ::testing::Test {
 protected:
  ProgrammaDM p;
};

TEST_F(SchedaScadenza, NuovaDalFrame) {
  orv::DettScadenza s(p.dm());
  ASSERT_TRUE(s.Mostra());
  const MemTable& t = s.TScad;
  EXPECT_EQ(t.Value("TIPOSCAD").toString(), "P");
  EXPECT_EQ(t.Value("DATA").toDate(), QDate::currentDate());
  EXPECT_EQ(t.Value("BANCA_INTERNA").toString(), "CASSA");
  EXPECT_EQ(t.Value("MODOPAG").toString(), "cassa");
  EXPECT_EQ(t.Value("PAGCONRIBA").toString(), "D");
  EXPECT_EQ(t.Value("STATOPAG").toString(), "N");
  EXPECT_EQ(t.Value("FISSATA").toString(), "N");
  // A new card's row accepts values straight after Mostra, whereas an existing deadline needs
  // Edit() first, as in SalvaPerChiaveLaScadenzaEsistente.
  s.TScad.SetValue("IMPORTO", 1234.5);
  ASSERT_TRUE(s.Salva()) << s.UltimoErrore().toStdString();
  // Salva writes the new key back into Progr_Scadenza, which the query below uses to find the row.
  EXPECT_GT(s.Progr_Scadenza, 0);
  EXPECT_EQ(p.valore("select IMPORTO || '|' || TIPOSCAD || '|' || PAGCONRIBA from SCADENZE "
                     "where PROGRESSIVO=?",
                     {s.Progr_Scadenza})
                .toString(),
            "1234.50|P|D");
}

TEST_F(SchedaScadenza, DalDocumentoPrendeIlSuoIntestatario) {
  MemTable doc;
  for (const char* c : {"TIPODOC_FLAG", "RAGSOC1", "CAP1", "CITTA1", "PROV1", "BANCA_INTERNA"})
    doc.AggiungiCampo(c, orv::TipoDato::Testo, 100);
  for (const char* c : {"PROGRESSIVO", "FILIDESTDOC"}) doc.AggiungiCampo(c, orv::TipoDato::Intero64);
  doc.Open();
  doc.Append();
  doc.SetValue("TIPODOC_FLAG", "VEN");
  doc.SetValue("RAGSOC1", "CLIENTE SRL");
  doc.SetValue("CAP1", "35100");
  doc.SetValue("CITTA1", "PADOVA");
  doc.SetValue("PROV1", "PD");
  doc.SetValue("BANCA_INTERNA", "B1");
  doc.SetValue("PROGRESSIVO", 44);
  doc.SetValue("FILIDESTDOC", 77);
  doc.Post();
  orv::DettScadenza s(p.dm());
  // The card only keeps a pointer, so the table must outlive its use; doc is declared before s and
  // is therefore destroyed after it.
  s.Documento = &doc;
  ASSERT_TRUE(s.Mostra());
  // A VEN document puts the deadline on side A instead of the default P. Postcode, town and
  // province are joined with spaces into the single CAPCITTAPROV field.
  EXPECT_EQ(s.TScad.Value("TIPOSCAD").toString(), "A");
  EXPECT_EQ(s.TScad.Value("RIFSOGG").toLongLong(), 77);
  EXPECT_EQ(s.TScad.Value("RIFDOC").toLongLong(), 44);
  EXPECT_EQ(s.TScad.Value("CAPCITTAPROV").toString(), "35100 PADOVA PD");
  EXPECT_EQ(s.TScad.Value("MODOPAG").toString(), "banca");
}

TEST_F(SchedaScadenza, ScadenzaSconosciutaNonSiApre) {
  orv::DettScadenza s(p.dm());
  s.Progr_Scadenza = 999;
  EXPECT_FALSE(s.Mostra());
  EXPECT_EQ(p.interazione.testi().value(0), "La scadenza 999 non esiste.");
}

TEST_F(SchedaScadenza, SalvaPerChiaveLaScadenzaEsistente) {
  p.sql("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, IMPORTO, DESC1, DATACREAZIONE) values "
        "(80, 'A', 10, 'x', '2024-01-01')");
  // The far-off creation date makes this the latest batch, expected right after the fixed choices
  // R, B and D.
  p.sql("insert into RIBAT (PROGRESSIVO, CODICEUNICO, DATACREAZ) values (1, 'LOTTO_NUOVO', "
        "'2999-01-01')");
  orv::DettScadenza s(p.dm());
  s.Progr_Scadenza = 80;
  ASSERT_TRUE(s.Mostra());
  EXPECT_EQ(s.TScad.Value("DESC1").toString(), "x");
  EXPECT_EQ(s.ListaRiba().mid(0, 4), QStringList({"R", "B", "D", "LOTTO_NUOVO"}));
  s.CambiaTipo("P");  // an existing deadline keeps its side
  ASSERT_TRUE(s.TScad.Edit());
  s.TScad.SetValue("DESC1", "rata due");
  ASSERT_TRUE(s.Salva());
  EXPECT_EQ(p.valore("select DESC1 || '|' || TIPOSCAD from SCADENZE where PROGRESSIVO=80")
                .toString(),
            "rata due|A");
  // Still one row: the save updated deadline 80 by its key and did not insert a second one.
  EXPECT_EQ(p.valore("select count(*) from SCADENZE").toInt(), 1);
}

}  // namespace
