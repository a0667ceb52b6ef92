// The payments engine of one deadline on a real main database: the proposal, the totals of the
// deadline, the withholding share and its deadline, the RiBa collection, the account's payment
// mode, and a post that fails as a whole.
#include <gtest/gtest.h>

#include "finance/pagamenti/InsePagRisc.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using orv::InsePagRisc;
using orv::MemTable;
using orv::test::ProgrammaDM;

// Drives InsePagRisc through the payments of a single deadline and checks what reaches the
// database. A test inserts a deadline with scadenza, then motore loads it into the record locale
// and hands that record to the engine. From there T is the table of payments: Append fills in a
// proposal, the test changes fields, and Posta saves the payment, the totals of the deadline and,
// for a supplier, the deadline for paying the withholding. Outcomes are read from T, from locale
// and with direct queries. The last tests cover two static functions that need no database.
class Pagamenti : public ::testing::Test {
 protected:
  Pagamenti() { orv::RegistraServiziAnagrafiche(p.dm()); }

  // The defaults describe an unpaid cash deadline without withholding or RiBa batch. The date is
  // fixed at 30/11/2024 and STATOPAG at N, even when pagato is not zero.
  void scadenza(qint64 id, const QString& tipo, double importo, double ritenuta = 0,
                double pagato = 0, const QString& riba = "D", const QString& desc1 = "Rata 1",
                const QString& modo = "cassa", const QString& banca = "CASSA") {
    p.sql("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, DATA, RIFSOGG, RAGSOC, DESC1, IMPORTO, "
          "RITENUTA, TOTPAGATO, STATOPAG, MODOPAG, BANCA_INTERNA, PAGCONRIBA, PIVA, CFISC) values "
          "(?, ?, ?, 9, 'ROSSI SRL', ?, ?, ?, ?, 'N', ?, ?, ?, '01234567890', '')",
          {id, tipo, QDate(2024, 11, 30), desc1, importo, ritenuta, pagato, modo, banca, riba});
  }
  // The caller's record of the deadline, as the deadlines frame holds it.
  void carica(qint64 id) {
    // An ASSERT that fails here leaves this function but not its caller: motore would still build
    // the engine, on a record that was not loaded.
    orv::QueryDataSet q(p.db());
    q.SetSQL("select * from SCADENZE where PROGRESSIVO=:P0");
    q.SetParametro("P0", id);
    ASSERT_TRUE(q.Open());
    ASSERT_FALSE(q.IsEmpty());
    // The record is reused between loads, so it is closed and its old fields are removed before
    // the structure of the query is copied. That copy also makes the field numbers match in the
    // loop below.
    locale.Close();
    locale.PulisciCampi();
    locale.CopiaStruttura(q);
    locale.Open();
    locale.Append();
    for (int i = 0; i < q.FieldCount(); ++i) locale.SetValue(i, q.Value(i));
    locale.Post();
  }
  // The engine gets a pointer to locale, not a copy, and writes the new totals back into it. The
  // pointer must be set before Popola. A second call would reload the same record under an engine
  // still in use.
  std::unique_ptr<InsePagRisc> motore(qint64 id) {
    carica(id);
    auto m = std::make_unique<InsePagRisc>(p.dm());
    m->TScadenzaLocal = &locale;
    m->Popola();
    return m;
  }
  // Joining the columns in SQL gives the amount with its two decimals, as in "500.00|P". In these
  // tests N stands for nothing paid, P for a part and T for the total.
  QString stato(qint64 id) {
    return p.valore("select TOTPAGATO || '|' || trim(STATOPAG) from SCADENZE where PROGRESSIVO=?",
                    {id})
        .toString();
  }

  ProgrammaDM p;
  MemTable locale;
};

TEST_F(Pagamenti, ProponeIlResiduoEPagaLaScadenza) {
  scadenza(1, "A", 1000, 0, 400);
  // The 400 already in TOTPAGATO needs its own payment row, so that the deadline's total and the
  // sum of its payments agree: 400 + 600 = 1000 after the post.
  p.sql("insert into PAGRISC (PROGRESSIVO, RIFSCADENZE, NRIGA, PRP, DATAPAGRISC, IMPORTO) "
        "values (901, 1, 0, 'R', '2024-11-01', 400)");
  auto m = motore(1);
  ASSERT_EQ(m->T.RecordCount(), 1);
  ASSERT_TRUE(m->T.Append());
  // Append alone proposes what is still open: 1000 - 400. The texts and the date below come from
  // the deadline too.
  EXPECT_DOUBLE_EQ(m->T.Value("IMPORTO").toDouble(), 600.0);
  EXPECT_EQ(m->T.Value("PRP").toString(), "R");
  EXPECT_EQ(m->T.Value("SEGNOINPN").toString(), "E");
  EXPECT_EQ(m->T.Value("DESCR1").toString(), "Riscossione");
  EXPECT_EQ(m->T.Value("DESCR2").toString(), "Rata 1 (ROSSI SRL)");
  EXPECT_EQ(m->T.Value("DATAPAGRISC").toDate(), QDate(2024, 11, 30));
  ASSERT_TRUE(m->Posta()) << m->UltimoErrore().toStdString();
  EXPECT_EQ(stato(1), "1000.00|T");
  // The caller's record is brought up to date along with the database, without a reload.
  EXPECT_DOUBLE_EQ(locale.Value("TOTPAGATO").toDouble(), 1000.0);
  EXPECT_EQ(locale.Value("STATOPAG").toString(), "T");
  EXPECT_EQ(p.valore("select count(*) from PAGRISC where RIFSCADENZE=1").toInt(), 2);
}

TEST_F(Pagamenti, RitenutaDelFornitoreCreaLaScadenzaDiVersamento) {
  scadenza(2, "P", 1000, 200);
  auto m = motore(2);
  ASSERT_TRUE(m->T.Append());
  m->T.SetValue("IMPORTO", 500);
  // The payment date differs from the deadline's on purpose. The withholding falls due on the 16th
  // of the month after the payment, 16/01/2025; counted from 30/11/2024 it would be 16/12/2024.
  m->T.SetValue("DATAPAGRISC", QDate(2024, 12, 10));
  ASSERT_TRUE(m->Posta()) << m->UltimoErrore().toStdString();
  // The withholding follows the part paid: 200 * 500 / 1000 = 100.
  EXPECT_DOUBLE_EQ(m->T.Value("RITENUTA").toDouble(), 100.0);
  const qint64 rit = m->T.Value("NEWSCADENZARITENUTA").toLongLong();
  ASSERT_GT(rit, 0);
  EXPECT_EQ(p.valore("select IMPORTO || '|' || DATA || '|' || DESC1 || '|' || PAGCONRIBA || '|' "
                     "|| MODOPAG || '|' || TIPOSCAD || '|' || STATOPAG || '|' || DESC3 from "
                     "SCADENZE where PROGRESSIVO=?",
                     {rit})
                .toString(),
            "100.00|2025-01-16|RITENUTA D'ACCONTO DA VERSARE (ROSSI SRL)|B|banca|P|N|"
            "Pagato il: 10/12/2024");
  // The link to the new deadline must be stored in the payment row as well as in T, since a later
  // edit of the payment has to find that deadline again.
  EXPECT_EQ(p.valore("select NEWSCADENZARITENUTA from PAGRISC where RIFSCADENZE=2").toLongLong(),
            rit);
  EXPECT_EQ(stato(2), "500.00|P");
}

TEST_F(Pagamenti, RitenutaPagataNonVieneRiscritta) {
  scadenza(3, "P", 1000, 200);
  auto m = motore(3);
  ASSERT_TRUE(m->T.Append());
  m->T.SetValue("IMPORTO", 500);
  ASSERT_TRUE(m->Posta());
  const qint64 rit = m->T.Value("NEWSCADENZARITENUTA").toLongLong();
  // Marks the withholding deadline as paid behind the engine's back. From here its amount must not
  // follow the payment any more.
  p.sql("update SCADENZE set TOTPAGATO=100, STATOPAG='T' where PROGRESSIVO=?", {rit});
  ASSERT_TRUE(m->T.Edit());
  m->T.SetValue("IMPORTO", 600);
  // The post succeeds even so. For 600 the share would be 120, but the paid deadline stays at 100
  // and keeps its link; the user gets a message, and the payment itself is saved.
  ASSERT_TRUE(m->Posta());
  EXPECT_TRUE(p.interazione.testi().contains(QString::fromUtf8(orv::MsgErroreScadenzaRitenuta)));
  EXPECT_DOUBLE_EQ(p.valore("select IMPORTO from SCADENZE where PROGRESSIVO=?", {rit}).toDouble(),
                   100.0);
  EXPECT_EQ(m->T.Value("NEWSCADENZARITENUTA").toLongLong(), rit);
  EXPECT_EQ(stato(3), "600.00|P");
}

// A deadline of importo with its ritenuta, of which pagato is paid; attesa is the share of the
// withholding expected on that payment.
struct CasoQuota {
  double importo, ritenuta, pagato, attesa;
};
// GoogleTest finds this by argument lookup and uses it to print the parameter, which would
// otherwise appear as raw bytes.
void PrintTo(const CasoQuota& c, std::ostream* os) {
  *os << c.pagato << " di " << c.importo << " con ritenuta " << c.ritenuta;
}
// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second ::testing::Test base next to the one of Pagamenti.
class QuotaRitenuta : public Pagamenti, public ::testing::WithParamInterface<CasoQuota> {};

TEST_P(QuotaRitenuta, ArrotondataPerEccesso) {
  const CasoQuota c = GetParam();
  scadenza(4, "P", c.importo, c.ritenuta);
  auto m = motore(4);
  ASSERT_TRUE(m->T.Append());
  m->T.SetValue("IMPORTO", c.pagato);
  ASSERT_TRUE(m->Posta());
  EXPECT_DOUBLE_EQ(m->T.Value("RITENUTA").toDouble(), c.attesa);
  // Compares two conditions: a deadline for the withholding exists exactly when the share is above
  // zero.
  EXPECT_EQ(m->T.Value("NEWSCADENZARITENUTA").toLongLong() > 0, c.attesa > 0);
}

// The second case shows the rounding: 100 * 333.31 / 1000 = 33.331 becomes 33.34, where rounding
// to the nearest cent would give 33.33. The last has no withholding and must create no deadline.
INSTANTIATE_TEST_SUITE_P(Casi, QuotaRitenuta,
                         ::testing::Values(CasoQuota{1000, 200, 500, 100},
                                           CasoQuota{1000, 100, 333.31, 33.34},
                                           CasoQuota{1000, 200, 1000, 200},
                                           CasoQuota{1000, 0, 500, 0}));

TEST_F(Pagamenti, RiscossioneNonNotaDiCreditoSenzaScadenzaRitenuta) {
  scadenza(5, "A", 1000, 200);
  auto m = motore(5);
  ASSERT_TRUE(m->T.Append());
  // Posted as proposed, so the whole 1000 is collected and the share is the full 200. It is
  // recorded on the payment, but on a collection no deadline is created for it.
  ASSERT_TRUE(m->Posta());
  EXPECT_DOUBLE_EQ(m->T.Value("RITENUTA").toDouble(), 200.0);
  EXPECT_EQ(m->T.Value("NEWSCADENZARITENUTA").toLongLong(), 0);
}

TEST_F(Pagamenti, LottoRiBaPropostoConCodiceEBanca) {
  // The batch code is what ties the two: the deadline carries it in PAGCONRIBA, RIBAT in
  // CODICEUNICO.
  p.sql("insert into RIBAT (PROGRESSIVO, CODICEUNICO) values (1, '20241130_001')");
  scadenza(6, "A", 250, 0, 0, "20241130_001");
  auto m = motore(6);
  ASSERT_TRUE(m->T.Append());
  EXPECT_EQ(m->T.Value("DESCR1").toString(), "Riscossione RiBa \"20241130_001\"");
  // The deadline was inserted with the mode cassa, the default of scadenza; the batch overrides
  // it.
  EXPECT_EQ(m->T.Value("MODOPAG").toString(), "banca");
  EXPECT_EQ(m->T.Value("PAGCONRIBA").toString(), "20241130_001");
}

TEST_F(Pagamenti, IlContoSceltoDecideIlModoAncheIlPrimo) {
  p.sql("insert into BAPP (CODICE, BANCA, CASSA, INTERNO) values ('B1', 'Banca uno', 'N', 'S')");
  scadenza(7, "A", 100);
  auto m = motore(7);
  ASSERT_FALSE(m->Conti().isEmpty());
  ASSERT_TRUE(m->T.Append());
  m->T.SetValue("CCINTERESSATO", m->Conti().first().codice);
  // Sets the mode that contradicts the chosen account, so the final check passes only if Posta
  // replaces it. The account at index 0 is used because a first position is easily mistaken for no
  // choice.
  m->T.SetValue("MODOPAG", m->Conti().first().cassa ? "banca" : "cassa");
  ASSERT_TRUE(m->Posta());
  EXPECT_EQ(m->T.Value("MODOPAG").toString(), m->Conti().first().cassa ? "cassa" : "banca");
}

TEST_F(Pagamenti, UnErroreNonLasciaNullaDelPagamento) {
  // The exception is created first because the trigger names it. The trigger refuses just the
  // payments whose DESCR3 is RIFIUTA.
  p.sql("create exception E_PROVA 'pagamento rifiutato'");
  p.sql("create trigger PAGRISC_PROVA for PAGRISC before insert as begin if (new.DESCR3 = "
        "'RIFIUTA') then exception E_PROVA; end");
  scadenza(8, "P", 1000, 200);
  // Counted before the post: paying 500 with a withholding would add a deadline of 100, and that
  // must not survive when the payment row is refused.
  const int scadenzePrima = p.valore("select count(*) from SCADENZE").toInt();
  auto m = motore(8);
  ASSERT_TRUE(m->T.Append());
  m->T.SetValue("IMPORTO", 500);
  m->T.SetValue("DESCR3", "RIFIUTA");
  EXPECT_FALSE(m->Posta());
  EXPECT_NE(m->UltimoErrore().indexOf("pagamento rifiutato"), -1) << m->UltimoErrore().toStdString();
  EXPECT_FALSE(p.interazione.testi().isEmpty());
  EXPECT_EQ(p.valore("select count(*) from PAGRISC").toInt(), 0);
  EXPECT_EQ(p.valore("select count(*) from SCADENZE").toInt(), scadenzePrima);
  EXPECT_EQ(stato(8), "0.00|N");
  // The refused record is dropped from the table in memory too, so T again matches the empty
  // PAGRISC.
  EXPECT_EQ(m->T.RecordCount(), 0);
}

TEST_F(Pagamenti, OperazioniDellaScadenza) {
  scadenza(9, "A", 100);
  auto m = motore(9);
  ASSERT_EQ(m->Operazioni().size(), 2);
  // Each operation is a pair, with the text shown in second.
  EXPECT_EQ(m->Operazioni().at(1).second, "ANTICIPO");
  EXPECT_TRUE(m->Caption().startsWith("RIFERIMENTO SCADENZA: \"Rata 1  (ROSSI SRL)  -  Importo: 100,00"));
  ASSERT_TRUE(m->T.Append());
  // Changing the operation rewrites the description of the current record, so a record must have
  // been appended first; going back to R restores the first text.
  m->CambiaOperazione("A");
  EXPECT_EQ(m->T.Value("DESCR1").toString(), "Anticipo");
  m->CambiaOperazione("R");
  EXPECT_EQ(m->T.Value("DESCR1").toString(), "Riscossione");
}

// An edited RiBa collection rebuilds its first-note row, the batch's code bound (an apostrophe
// in it is no SQL); the cursor stays on the payment.
TEST_F(Pagamenti, RiscossioneRiBaModificataRifaLaPrimaNota) {
  // The doubled apostrophe is SQL quoting: the stored code is RB'1, the same text that scadenza
  // passes below as a parameter.
  p.sql("insert into RIBAT (PROGRESSIVO, CODICEUNICO) values (1, 'RB''1')");
  scadenza(10, "A", 300, 0, 0, "RB'1");
  // A first-note row already there for the batch: RIFDOC is the PROGRESSIVO of RIBAT, and OP1
  // contains the code. Its amount of 100 matches the first payment posted below.
  p.sql("insert into PN (PROGRESSIVO, TIPODOC, RIFDOC, SUBTIPO, DATA, OP1, VALIDATO, "
        "RIFCONTABILITA, PFC) values (500, 'IN', 1, '', '2024-11-30', 'INCASSO RI.BA. -RB''1-', "
        "'N', '', 100)");
  auto m = motore(10);
  ASSERT_TRUE(m->T.Append());
  m->T.SetValue("IMPORTO", 100);
  ASSERT_TRUE(m->Posta()) << m->UltimoErrore().toStdString();
  const qint64 id = m->T.Value("PROGRESSIVO").toLongLong();
  ASSERT_TRUE(m->T.Edit());
  m->T.SetValue("IMPORTO", 150);
  ASSERT_TRUE(m->Posta()) << m->UltimoErrore().toStdString();
  // The row keeps its key 500 while its amount goes from 100 to 150; the count after it rules out
  // a second row for the same batch.
  EXPECT_DOUBLE_EQ(p.valore("select PFC from PN where PROGRESSIVO=500").toDouble(), 150.0);
  EXPECT_EQ(p.valore("select count(*) from PN where TIPODOC='IN'").toInt(), 1);
  // Reads the payments again, after which the cursor must be back on the same one.
  m->PreparaQuery();
  EXPECT_EQ(m->T.Value("PROGRESSIVO").toLongLong(), id);
}

struct CasoImporto {
  const char* digitato;
  const char* filtrato;
};
void PrintTo(const CasoImporto& c, std::ostream* os) { *os << c.digitato; }
class ImportoDigitato : public ::testing::TestWithParam<CasoImporto> {};

TEST_P(ImportoDigitato, TieneIlSegno) {
  EXPECT_EQ(InsePagRisc::FiltraImporto(GetParam().digitato), GetParam().filtrato);
}

// The dot is the thousands separator and is removed, while the comma and a leading minus stay:
// "-1.000,00" becomes "-1000,00". The result is still text, not a number.
INSTANTIATE_TEST_SUITE_P(Casi, ImportoDigitato,
                         ::testing::Values(CasoImporto{"-1.000,00", "-1000,00"},
                                           CasoImporto{"1.234,50", "1234,50"},
                                           CasoImporto{"12,5", "12,5"},
                                           CasoImporto{"-7,25", "-7,25"}));

// The first date crosses the year end. The second is the 31st, a day February lacks: moving to the
// next month must not skip ahead to March.
TEST(ScadenzaVersamento, SedicesimoDelMeseDopo) {
  EXPECT_EQ(InsePagRisc::ScadenzaVersamento(QDate(2024, 12, 10)), QDate(2025, 1, 16));
  EXPECT_EQ(InsePagRisc::ScadenzaVersamento(QDate(2024, 1, 31)), QDate(2024, 2, 16));
}

}  // namespace
