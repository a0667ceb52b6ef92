// Year-end registrations on a real database: closing and reopening, epilogue and result,
// deferrals, their re-run warnings and their refusals with nothing written.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "accounting/books/yearend/Chiusure.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "tests/accounting/SupportoContabile.h"
#include "tests/accounting/books/Annuali.h"

namespace orv::contabilita {
namespace {

using test::Riga;

// An expected row of a registration; the side without an amount is written as 0.
struct RigaAttesa {
  QString conto, descrizione;
  double dare, avere;
};

// Compares rows by position, so their order matters, and their numbers must run from 1 without
// gaps. A different count ends only this helper, before an index can go out of range; the calling
// test goes on.
void Confronta(const RegistrazioneScritta& r, const QList<RigaAttesa>& attese) {
  ASSERT_EQ(r.righe.size(), attese.size());
  for (int i = 0; i < attese.size(); ++i) {
    SCOPED_TRACE(attese[i].descrizione.toStdString() + " " + attese[i].conto.toStdString());
    EXPECT_EQ(r.righe[i].nriga, i + 1);
    EXPECT_EQ(r.righe[i].conto, attese[i].conto);
    EXPECT_EQ(r.righe[i].descrizione, attese[i].descrizione);
    EXPECT_NEAR(r.righe[i].dare, attese[i].dare, 1e-9);
    EXPECT_NEAR(r.righe[i].avere, attese[i].avere, 1e-9);
  }
}

// Gives each test its own database copy with the chart loaded. The journal starts without
// movements from the tests, so the counts made through righe depend on what the test itself
// inserts and runs.
class Chiusure : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella = test::CartellaLudrafin::Aggiornata();
    dm = cartella->apriTDM();
    test::PreparaAnnuali(*dm);
  }
  int righe(const QString& filtro, const QVariantList& valori = {}) {
    // The filter becomes part of the SQL text, while the values are bound to its question marks in
    // order.
    return ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM REGISTRAZIONI WHERE " + filtro, valori).toInt();
  }
  std::unique_ptr<test::CartellaLudrafin> cartella;
  std::unique_ptr<TDM> dm;
};

TEST_F(Chiusure, Chiusura2001InLireERiaperturaInEuroConvertita) {
  // Revenue account 4001-0001 is not closed here, so the two closing totals differ by its 300000:
  // 1500000 of assets against 1200000 of liabilities.
  Riga(*dm, 2, 1, QDate(2001, 5, 10), "1001-0001", 1000000, 0, "LIT");
  Riga(*dm, 2, 2, QDate(2001, 5, 10), "2001-0001", 0, 1000000, "LIT");
  Riga(*dm, 3, 1, QDate(2001, 6, 10), "1001-0002-C1", 500000, 0, "LIT");
  Riga(*dm, 3, 2, QDate(2001, 6, 10), "1001-0002-C2", 0, 200000, "LIT");
  Riga(*dm, 3, 3, QDate(2001, 6, 10), "4001-0001", 0, 300000, "LIT");
  Riga(*dm, 4, 1, QDate(2001, 7, 1), "1201-0001", 100, 100, "LIT");  // balanced: no row
  const EsitoAnnuale e = ChiusuraRiaperturaConti(*dm, 2001, true);
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  ASSERT_EQ(e.registrazioni.size(), 2);
  const RegistrazioneScritta& c = e.registrazioni[0];
  EXPECT_EQ(c.causale, 99);
  EXPECT_EQ(c.data, QDate(2001, 12, 31));
  // The sub-account with sub-ledgers is closed through them, each on its own side.
  Confronta(c, {{"1001-0001", "chiusura del conto", 0, 1000000},
                {"1001-0002-C1", "chiusura del conto", 0, 500000},
                {"9001-0001", "totale attività", 1500000, 0},
                {"1001-0002-C2", "chiusura del conto", 200000, 0},
                {"2001-0001", "chiusura del conto", 1000000, 0},
                {"9001-0001", "totale passività", 0, 1200000}});
  const RegistrazioneScritta& r = e.registrazioni[1];
  EXPECT_EQ(r.nreg, 1);
  EXPECT_EQ(r.causale, 96);
  EXPECT_EQ(r.data, QDate(2002, 1, 1));
  // Each balance is converted at 1936.27 lire per euro and rounded to cents: 1000000 gives 516.46
  // and 500000 gives 258.23. The totals match the sum of the rounded rows, 774.69 and 619.75, so
  // the registration agrees to the cent.
  Confronta(r, {{"1001-0001", "apertura del conto", 516.46, 0},
                {"1001-0002-C1", "apertura del conto", 258.23, 0},
                {"9001-0002", "totale attività iniziale", 0, 774.69},
                {"1001-0002-C2", "apertura del conto", 0, 103.29},
                {"2001-0001", "apertura del conto", 0, 516.46},
                {"9001-0002", "totale passività", 619.75, 0}});
  EXPECT_EQ(righe("CAUSALE = 99 AND VALUTA = 'LIT' AND NREG = ? AND DATA = ?", {c.nreg, c.data}), 6);
  EXPECT_EQ(righe("CAUSALE = 96 AND VALUTA = 'EUR' AND NREG = 1 AND DATA = ?", {QDate(2002, 1, 1)}), 6);
  // In the database the unused side of a closing row is NULL, not 0, so no row has both amounts.
  EXPECT_EQ(righe("CAUSALE = 99 AND DARE IS NOT NULL AND AVERE IS NOT NULL"), 0);
  // Row 2 is 1001-0002-C1. Its group must also be stored in the separate CONTO column, because
  // totals by account are read from there.
  EXPECT_EQ(ValoreContabile(dm->Conn(), "SELECT CONTO FROM REGISTRAZIONI WHERE CAUSALE = 96 AND NRIGA = 2")
                .toString()
                .trimmed(),
            "1001");

  // A second run warns (default No) and the reopening is refused while registration 1 exists.
  EXPECT_FALSE(AvvisoRipetizione(*dm, ProceduraAnnuale::Chiusura, 2001).isEmpty());
  // The first two questions are answered yes and the third is left empty. The empty one counts as
  // No to the repeat, so the run is cancelled and returns the warning as its error.
  RisposteAnnuali si{[](const QString&) { return true; }, [](const QString&) { return true; }, {}};
  const EsitoAnnuale ripetuta = EseguiProceduraAnnuale(*dm, ProceduraAnnuale::Chiusura, 2001, si);
  EXPECT_TRUE(ripetuta.annullata);
  EXPECT_TRUE(ripetuta.errore.contains("causale 99")) << ripetuta.errore.toStdString();
  // This direct call asks nothing and meets the check on 1 January instead. The closing that would
  // come with the reopening is not written either, so the count stays at 6 + 6 = 12 rows.
  const EsitoAnnuale riaperta = ChiusuraRiaperturaConti(*dm, 2001, true);
  EXPECT_FALSE(riaperta.ok);
  EXPECT_TRUE(riaperta.errore.contains("01/01/2002")) << riaperta.errore.toStdString();
  EXPECT_EQ(righe("CAUSALE IN (96, 99)"), 12);
}

TEST_F(Chiusure, SenzaRiaperturaNienteAlPrimoGennaio) {
  Riga(*dm, 2, 1, QDate(2023, 5, 10), "1001-0001", 100, 0);
  Riga(*dm, 2, 2, QDate(2023, 5, 10), "4001-0001", 0, 100);
  // The second answer decides on the reopening; with No, just the closing registration is written.
  RisposteAnnuali r{[](const QString&) { return true; }, [](const QString&) { return false; }, {}};
  const EsitoAnnuale e = EseguiProceduraAnnuale(*dm, ProceduraAnnuale::Chiusura, 2023, r);
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  ASSERT_EQ(e.registrazioni.size(), 1);
  // No liabilities: no "totale passività".
  Confronta(e.registrazioni[0], {{"1001-0001", "chiusura del conto", 0, 100}, {"9001-0001", "totale attività", 100, 0}});
  EXPECT_EQ(righe("DATA = ?", {QDate(2024, 1, 1)}), 0);
}

TEST_F(Chiusure, ContoSpecialeMancanteNonScriveNiente) {
  Riga(*dm, 2, 1, QDate(2023, 5, 10), "1001-0001", 100, 0);
  Riga(*dm, 2, 2, QDate(2023, 5, 10), "4001-0001", 0, 100);
  struct Caso {
    const char* chiave;
    ProceduraAnnuale procedura;
  };
  // Each case breaks one special account. The revenue of 100 makes a profit, so the epilogue also
  // needs the account under Utile; without it, not even the epilogue rows may remain.
  for (const Caso& c : {Caso{"Stato_Patrimoniale_Finale", ProceduraAnnuale::Chiusura},
                        Caso{"Profitti_Perdite", ProceduraAnnuale::Epilogo},
                        Caso{"Utile", ProceduraAnnuale::Epilogo}}) {
    SCOPED_TRACE(c.chiave);
    const QString prima = dm->ReadStringIniFile("Conti", c.chiave, QString());
    dm->WriteStringIniFile("Conti", c.chiave, "9999-9999");  // not in the chart
    const EsitoAnnuale e = c.procedura == ProceduraAnnuale::Chiusura ? ChiusuraRiaperturaConti(*dm, 2023, false)
                                                                     : ScrittureEpilogo(*dm, 2023);
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.errore, "Eseguire la configurazione conti prima.");
    EXPECT_EQ(righe("CAUSALE IN (95, 98, 99)"), 0);
    // Puts the account back, so that the next case fails because of its own key and not this one.
    dm->WriteStringIniFile("Conti", c.chiave, prima);
  }
}

TEST_F(Chiusure, ErroreDelDatabaseAnnullaTuttaLaChiusura) {
  Riga(*dm, 2, 1, QDate(2023, 5, 10), "1001-0001", 100, 0);
  Riga(*dm, 2, 2, QDate(2023, 5, 10), "2001-0001", 0, 100);
  EseguiContabile(dm->Conn(), "CREATE EXCEPTION PROVA_RIFIUTO 'rifiutata'");
  // The trigger rejects the last row of the closing, "totale passività". The rows before it must
  // disappear as well, which shows that closing and reopening stand or fall together.
  EseguiContabile(dm->Conn(), R"(CREATE TRIGGER PROVA_RIFIUTO FOR REGISTRAZIONI BEFORE INSERT POSITION 9 AS
BEGIN
  IF (NEW.DESCRIZIONE = 'totale passività') THEN EXCEPTION PROVA_RIFIUTO;
END)");
  const EsitoAnnuale e = ChiusuraRiaperturaConti(*dm, 2023, true);
  EXPECT_FALSE(e.ok);
  // The database's own message must reach the caller.
  EXPECT_TRUE(e.errore.contains("rifiutata")) << e.errore.toStdString();
  EXPECT_EQ(righe("CAUSALE IN (96, 99)"), 0);
}

// An empty risultato means that no second registration is expected. The name becomes part of the
// test's name, so it may hold only letters and digits.
struct CasoEpilogo {
  const char* nome;
  double ricavi, costi;
  QList<RigaAttesa> epilogo, risultato;
};
void PrintTo(const CasoEpilogo& c, std::ostream* os) { *os << c.nome; }

// Joins the database fixture with the parameter interface, so the cases run with its SetUp, data
// module and helpers.
class Epilogo : public Chiusure, public ::testing::WithParamInterface<CasoEpilogo> {};

TEST_P(Epilogo, RegistrazioniDiEpilogoERisultato) {
  const CasoEpilogo& c = GetParam();
  // The loss case has no revenues at all; skipping these rows instead of posting zeros lets it
  // check that no "totale ricavi" row appears.
  if (c.ricavi != 0) {
    Riga(*dm, 2, 1, QDate(2023, 3, 1), "1001-0001", c.ricavi, 0);
    Riga(*dm, 2, 2, QDate(2023, 3, 1), "4001-0001", 0, c.ricavi);
  }
  Riga(*dm, 3, 1, QDate(2023, 4, 1), "5001-0001", c.costi, 0);
  Riga(*dm, 3, 2, QDate(2023, 4, 1), "1001-0001", 0, c.costi);
  const EsitoAnnuale e = ScrittureEpilogo(*dm, 2023);
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  // The epilogue is always written, the result only when revenues and costs differ.
  ASSERT_EQ(e.registrazioni.size(), c.risultato.isEmpty() ? 1 : 2);
  EXPECT_EQ(e.registrazioni[0].causale, 98);
  Confronta(e.registrazioni[0], c.epilogo);
  if (!c.risultato.isEmpty()) {
    EXPECT_EQ(e.registrazioni[1].causale, 95);
    // The result takes a higher number than the epilogue, so it follows it in the journal.
    EXPECT_GT(e.registrazioni[1].nreg, e.registrazioni[0].nreg);
    Confronta(e.registrazioni[1], c.risultato);
  }
  EXPECT_FALSE(AvvisoRipetizione(*dm, ProceduraAnnuale::Epilogo, 2023).isEmpty());
}

const QString kEp = QStringLiteral("epilogo in P.P.");
const QString kRis = QStringLiteral("risultato economico esercizio");
// In the profit case, account 9101-0001 receives 1000 in credit and 800 in debit, and the result
// debits the remaining 200 and credits it to 9001-0003. The loss case moves 800 the other way, to
// 9001-0004. With 800 on both sides the account is already at zero, so there is no result.
INSTANTIATE_TEST_SUITE_P(
    Casi, Epilogo,
    ::testing::Values(
        CasoEpilogo{"Utile", 1000, 800,
                    {{"4001-0001", kEp, 1000, 0}, {"9101-0001", "totale ricavi", 0, 1000},
                     {"5001-0001", kEp, 0, 800}, {"9101-0001", "totale costi", 800, 0}},
                    {{"9101-0001", kRis, 200, 0}, {"9001-0003", kRis, 0, 200}}},
        CasoEpilogo{"Perdita", 0, 800,
                    {{"5001-0001", kEp, 0, 800}, {"9101-0001", "totale costi", 800, 0}},
                    {{"9001-0004", kRis, 800, 0}, {"9101-0001", kRis, 0, 800}}},
        CasoEpilogo{"Pareggio", 800, 800,
                    {{"4001-0001", kEp, 800, 0}, {"9101-0001", "totale ricavi", 0, 800},
                     {"5001-0001", kEp, 0, 800}, {"9101-0001", "totale costi", 800, 0}},
                    {}}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(Chiusure, RiscontiAttiviEPassiviConRigheSenzaPeriodoElencate) {
  // 1 October 2022 to 30 September 2023: 365 days, 273 after the year end.
  Riga(*dm, 2, 1, QDate(2022, 10, 1), "5001-0002", 1200, 0, "EUR", QDate(2022, 10, 1), QDate(2023, 9, 30));
  Riga(*dm, 2, 2, QDate(2022, 10, 1), "1001-0001", 0, 1200);
  Riga(*dm, 3, 1, QDate(2022, 10, 1), "4001-0001", 0, 1200, "EUR", QDate(2022, 10, 1), QDate(2023, 9, 30));
  Riga(*dm, 3, 2, QDate(2022, 10, 1), "1001-0001", 1200, 0);
  // Registration 4 has no start date and registration 5 starts after it ends, so no share of days
  // can be worked out. Each is reported as a warning, and neither stops the run.
  Riga(*dm, 4, 1, QDate(2022, 11, 1), "5001-0001", 100, 0, "EUR", {}, QDate(2023, 3, 31));
  Riga(*dm, 5, 1, QDate(2022, 11, 1), "5001-0001", 100, 0, "EUR", QDate(2023, 5, 1), QDate(2023, 3, 31));
  const EsitoAnnuale e = ScriviRisconti(*dm, 2022, false);
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  EXPECT_EQ(e.avvisi.size(), 2);
  ASSERT_EQ(e.registrazioni.size(), 2);
  EXPECT_EQ(e.registrazioni[0].causale, 97);
  // The part for 2023 is 1200 * 273 / 365 = 897.53. It leaves the cost account in credit and goes
  // to the asset account 1301-0001; the revenue below is treated the same way with the sides
  // reversed.
  Confronta(e.registrazioni[0], {{"1301-0001", "Risconti attivi", 897.53, 0}, {"5001-0002", "Risconti attivi", 0, 897.53}});
  Confronta(e.registrazioni[1], {{"1301-0002", "Risconti passivi", 0, 897.53}, {"4001-0001", "Risconti passivi", 897.53, 0}});
  // Both registrations have two rows, and all four carry the mark SN with the year end as document
  // date.
  EXPECT_EQ(righe("CAUSALE = 97 AND NFATT = 'SN' AND DFATT = ?", {QDate(2022, 12, 31)}), 4);
  EXPECT_FALSE(AvvisoRipetizione(*dm, ProceduraAnnuale::Risconti, 2022).isEmpty());
}

TEST_F(Chiusure, RiscontiInContabilitaSemplificataConRigaIva) {
  Riga(*dm, 2, 1, QDate(2022, 10, 1), "5001-0002", 1200, 0, "EUR", QDate(2022, 10, 1), QDate(2023, 9, 30));
  Riga(*dm, 2, 2, QDate(2022, 10, 1), "1001-0001", 0, 1200);
  // The last argument selects simplified accounting: the deferral is then written as an invoice
  // with reason code 1 and a VAT row, instead of code 97.
  const EsitoAnnuale e = ScriviRisconti(*dm, 2022, true);
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  ASSERT_EQ(e.registrazioni.size(), 1);
  const RegistrazioneScritta& r = e.registrazioni[0];
  EXPECT_EQ(r.causale, 1);
  QSqlQuery q = ApriContabile(dm->Conn(),
                              "SELECT FATTURA, TFATT, RAGSOC, DESCRIZIONE FROM REGISTRAZIONI WHERE NREG = ? AND DATA = ? "
                              "ORDER BY NRIGA",
                              {r.nreg, r.data});
  // Only the first row carries the invoice fields, with the deferred amount as its total; on the
  // second row the name is NULL.
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString().trimmed(), "S");
  EXPECT_NEAR(q.value(1).toDouble(), 897.53, 1e-9);
  EXPECT_EQ(q.value(2).toString(), "RISCONTI ATTIVI");
  EXPECT_EQ(q.value(3).toString(), "Fattura di vendita");
  ASSERT_TRUE(q.next());
  EXPECT_TRUE(q.value(2).isNull());
  QSqlQuery f = ApriContabile(dm->Conn(), "SELECT CODIVA, IMPONIBILE, IVA_PERC FROM FATT WHERE NREG = ? AND ANNOREG = '2022'",
                              {r.nreg});
  // The VAT table gets exactly one row for the registration, with the whole deferred amount as its
  // taxable base.
  ASSERT_TRUE(f.next());
  EXPECT_EQ(f.value(0).toString().trimmed(), "FCI");
  EXPECT_NEAR(f.value(1).toDouble(), 897.53, 1e-9);
  EXPECT_FALSE(f.next());
}

// The grouped totals give what a sum over each chart row's own rows gives.
TEST_F(Chiusure, TotalizzaComeLaSommaPerContoDelPiano) {
  const QStringList conti{"1001-0001", "1001-0002-C1", "1001-0002-C2", "2001-0001", "4001-0001", "5001-0001", "5001-0002"};
  int n = 2;
  // One registration a week from 1 January: number 52, counting from 0, falls exactly on 31
  // December 2023, and the last seven fall in 2024. Both ends of the range are tested this way.
  // Every seventh registration debits and credits the same account, as number 3 does with
  // 2001-0001.
  for (int i = 0; i < 60; ++i) {
    const QDate d = QDate(2023, 1, 1).addDays(i * 7);
    Riga(*dm, n, 1, d, conti[i % conti.size()], 10.5 * (i + 1), 0);
    Riga(*dm, n, 2, d, conti[(i * 3 + 1) % conti.size()], 0, 10.5 * (i + 1));
    ++n;
  }
  Riga(*dm, n, 1, QDate(2022, 12, 31), "1001-0001", 999, 0);  // outside the range
  const TotaliConti t = dm->_Totalizza(0, QDate(2023, 1, 1), QDate(2023, 12, 31));
  // The reference sums follow the chart's three levels: a group takes all rows of its account, a
  // sub-account also those of its sub-ledgers, and a sub-ledger only its own code. So 1001
  // includes 1001-0001, C1 and C2. COALESCE turns an account without movements into 0.
  QSqlQuery q = ApriContabile(dm->Conn(), R"(SELECT P.CSP,
      COALESCE((SELECT SUM(R.DARE) FROM REGISTRAZIONI R WHERE R.DATA BETWEEN '2023-01-01' AND '2023-12-31' AND (
         (COALESCE(TRIM(P.SOTTOCONTO), '') = '' AND R.CONTO = P.CONTO) OR
         (COALESCE(TRIM(P.SOTTOCONTO), '') <> '' AND COALESCE(TRIM(P.PARTITARIO), '') = ''
            AND R.CONTO = P.CONTO AND R.SOTTOCONTO = P.SOTTOCONTO) OR
         (COALESCE(TRIM(P.PARTITARIO), '') <> '' AND R.CONTOSOTTOCONTO = P.CSP))), 0),
      COALESCE((SELECT SUM(R.AVERE) FROM REGISTRAZIONI R WHERE R.DATA BETWEEN '2023-01-01' AND '2023-12-31' AND (
         (COALESCE(TRIM(P.SOTTOCONTO), '') = '' AND R.CONTO = P.CONTO) OR
         (COALESCE(TRIM(P.SOTTOCONTO), '') <> '' AND COALESCE(TRIM(P.PARTITARIO), '') = ''
            AND R.CONTO = P.CONTO AND R.SOTTOCONTO = P.SOTTOCONTO) OR
         (COALESCE(TRIM(P.PARTITARIO), '') <> '' AND R.CONTOSOTTOCONTO = P.CSP))), 0)
      FROM PDC P)");
  int letti = 0;
  while (q.next()) {
    const QString csp = q.value(0).toString();
    SCOPED_TRACE(csp.toStdString());
    EXPECT_NEAR(t.value(csp).dare, q.value(1).toDouble(), 1e-6);
    EXPECT_NEAR(t.value(csp).avere, q.value(2).toDouble(), 1e-6);
    ++letti;
  }
  // The grouped totals must hold one entry for each chart row, including accounts without
  // movements.
  EXPECT_EQ(letti, t.size());
  // Guards against a false pass in which both calculations find nothing and agree on zero.
  EXPECT_GT(t.value("1001").dare, 0);
}

}  // namespace
}  // namespace orv::contabilita
