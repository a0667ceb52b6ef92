// Account cards, their runs over the chart and the open items print on a real accounting
// database, with the memory tables the Excel export reads.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "accounting/books/accounts/SchedeConto.h"
#include "accounting/books/print/EsportaExcel.h"
#include "accounting/books/print/StampaTesto.h"
#include "platform/Excel.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "tests/accounting/books/LibriContabili.h"

namespace orv::contabilita {
namespace {

using test::Giroconto;

// Posts registrations on a real accounting database, prints account cards from them, and checks
// the printed lines together with the memory tables. Giroconto debits its first account and
// credits its second. Most tests then go through scheda(), which runs SchedeConto over the months
// of dm->Periodo: the text lands in s, the card heads in master and the movements in stampa. The
// page model starts afresh for each card, while the two tables keep growing through a test, so
// record counts add up over its calls. Registrations and period must be set before the print.
class Schede : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella_ = test::CartellaLudrafin::Aggiornata();
    dm = cartella_->apriTDM();
    test::PreparaLibri(*dm);
    dm->Periodo = {"2024", "1", "12"};
    // The company heading stays out of s, as these tests look only at the cards.
    s.StampaP7 = false;
    InitStampa(stampa, master);
  }
  // Gives the first line that holds t, or an empty string when there is none, so isEmpty() asserts
  // that a line is absent. The first match wins, so t must be specific enough.
  QString rigaCon(const QString& t) const {
    for (const QString& r : s.Righe())
      if (r.contains(t)) return r;
    return {};
  }
  // Counts lines, not occurrences: a line that holds t twice counts once.
  int righeCon(const QString& t) const {
    int n = 0;
    for (const QString& r : s.Righe()) n += r.contains(t) ? 1 : 0;
    return n;
  }
  // One card of the sub-ledger or sub-account for the months of dm->Periodo.
  void scheda(const QString& csp, bool saldi, double* dare = nullptr, double* avere = nullptr) {
    // "1001-0002-C1" splits into three parts and "1101-0001" into two. value(2) gives an empty
    // sub-ledger for the short form, where p[2] would be out of range; the first two parts must be
    // there.
    const QStringList p = csp.split('-');
    SchedeConto schede(*dm, s, &stampa, &master);
    const ContoScheda c{p[0], p[1], p.value(2), "Prova"};
    double d = 0, a = 0;
    // Clears the lines of the card before, so that rigaCon() cannot find them again. The memory
    // tables are not cleared here.
    s.NuovaStampa();
    // Runs from the first day of the first month to the last day of the last. Both results are
    // dereferenced at once, so dm->Periodo must hold a valid period.
    const QDate da = *Periodo::CalcolaInizioMese(dm->Periodo), fine = *Periodo::CalcolaFineMese(dm->Periodo);
    // A third part selects the sub-ledger card; without it the card covers the whole sub-account.
    if (p.size() > 2)
      schede.StampaPartitario(c, da, fine, d, a, saldi);
    else
      schede.StampaSottoConto(c, da, fine, d, a, saldi);
    if (dare) *dare = d;
    if (avere) *avere = a;
  }

  InterazioneRegistrata io;
  // Built on io, which must therefore be declared first.
  InterazioneTemporanea conIo{io};
  std::unique_ptr<test::CartellaLudrafin> cartella_;
  // Declared after cartella_ so that it is destroyed first, while the database folder still
  // exists.
  std::unique_ptr<TDM> dm;
  StampaTesto s;
  MemTable stampa, master;
};

// The debits are 100 + 5 = 105 and the credits 30 + 2 = 32, which leaves a debit balance of 73.
TEST_F(Schede, RigheControPartitaEChiusuraIncolonnate) {
  Giroconto(*dm, 2, QDate(2024, 1, 5), 97, "1001-0002-C1", "4001-0001", 100);
  Giroconto(*dm, 3, QDate(2024, 1, 6), 97, "1101-0001", "1001-0002-C1", 30);
  // A registration of one line and one with both sides on the card's line.
  EseguiContabile(dm->Conn(),
                  "INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DESCRIZIONE, CAUSALE, "
                  "VALUTA, DARE, AVERE, NFATT, NREGBOL) VALUES (4, 1, '2024-01-07', '1001-0002-C1', 'Sola', "
                  "97, 'EUR', 5, 2, 'FATTURA-LUNGHISSIMA-123', 17)");
  // The same card without and with the running balance. The balance column takes room from the
  // invoice number, which is cut to 12 characters instead of 20.
  for (bool saldi : {false, true}) {
    double dare = 0, avere = 0;
    scheda("1001-0002-C1", saldi, &dare, &avere);
    EXPECT_DOUBLE_EQ(dare, 105);
    EXPECT_DOUBLE_EQ(avere, 32) << "both sides of a line count";
    for (const QString& r : s.Righe()) {
      // Only the rows of the ruled table start with a bar, and each must have the full width
      // whatever its contents.
      if (r.startsWith('|')) {
        EXPECT_EQ(r.size(), 131) << r.toStdString();
      }
    }
    EXPECT_EQ(righeCon("Riporto"), 0) << "a period from January carries nothing";
    const QString prima = rigaCon("Giroconto");
    EXPECT_TRUE(prima.contains("|4001-0001           |")) << prima.toStdString();
    const QString sola = rigaCon("Sola");
    EXPECT_TRUE(sola.contains("|" + QString(20, ' ') + "|")) << "no other line: no counter-entry";
    EXPECT_TRUE(sola.contains("|     17|"));
    EXPECT_TRUE(sola.contains(saldi ? "|FATTURA-LUNG|" : "|FATTURA-LUNGHISSIMA-|")) << sola.toStdString();
    // The line has 5 in DARE and 2 in AVERE. Its D/A column prints the 5, and the 2 is seen only
    // in the totals and the balance.
    EXPECT_TRUE(sola.contains("5,00" + QString(6, ' ') + "|")) << "only DARE shows: " << sola.toStdString();
    // The closing amounts stand in the movements' D/A column.
    const QString totale = rigaCon("Totale DARE in EUR");
    // Both amounts have six characters, so an equal start means that they are aligned.
    EXPECT_EQ(totale.indexOf("105,00"), prima.indexOf("100,00")) << totale.toStdString();
    EXPECT_EQ(rigaCon("Saldo DARE in EUR").size(), 131);
    EXPECT_TRUE(rigaCon("Saldo AVERE").isEmpty());
    if (saldi) {
      // The running balance after the three movements: 100, then 70, then 70 + 5 - 2 = 73.
      EXPECT_TRUE(sola.endsWith("73,00|")) << sola.toStdString();
    }
  }
  // One head for each pass of the loop, as the tables keep the first card when the second is
  // printed.
  ASSERT_EQ(master.RecordCount(), 2);
  master.First();
  EXPECT_EQ(master.Value("Riga2").toString(), "DESCRIZIONE : Prova");
  EXPECT_TRUE(master.Value("Riga1").toString().startsWith("CONTO : 1001   SOTTOCONTO : 0002   PARTITARIO : C1"));
  // Three movements for each of the two cards; the closing totals add no record.
  EXPECT_EQ(stampa.RecordCount(), 6);
}

// One case of the amount brought forward into a card of March alone. January's debit less
// February's credit is the carried balance, and March adds a debit of 1.
struct CasoRiporto {
  const char* nome;
  double gennaio, febbraio;  // debit of January, credit of February
  bool saldi;
  const char* riporto;  // nullptr: no line
};
class Riporti : public Schede, public ::testing::WithParamInterface<CasoRiporto> {};

TEST_P(Riporti, RigaDiRiporto) {
  const CasoRiporto& c = GetParam();
  Giroconto(*dm, 2, QDate(2024, 1, 5), 97, "1101-0001", "4001-0001", c.gennaio);
  Giroconto(*dm, 3, QDate(2024, 2, 5), 97, "5001-0001", "1101-0001", c.febbraio);
  Giroconto(*dm, 4, QDate(2024, 3, 5), 97, "1101-0001", "4001-0001", 1);
  // Narrowed to March, so that the first two registrations fall before the card and reach it only
  // through the carried amount.
  dm->Periodo = {"2024", "3", "3"};
  double dare = 0, avere = 0;
  scheda("1101-0001", c.saldi, &dare, &avere);
  const QString r = rigaCon("Riporto ...");
  // 50 - 50 leaves nothing to carry: no line is printed, and only March's 1 is in the totals.
  if (!c.riporto) {
    EXPECT_TRUE(r.isEmpty());
    EXPECT_DOUBLE_EQ(dare - avere, 1) << "totals start at 0";
    return;
  }
  EXPECT_TRUE(r.endsWith(c.riporto)) << r.toStdString();
  EXPECT_EQ(r.size(), 131);
  // The carried amount enters the totals: 80 - 30 + 1 = 51 and 30 - 80 + 1 = -49.
  EXPECT_DOUBLE_EQ(dare - avere, c.gennaio - c.febbraio + 1);
}

// Without balances the side shows by position: a debit of 50 stands six characters left of the
// column's edge, a credit touches it. With balances that column stays blank and the amount goes,
// signed, into the balance column.
INSTANTIATE_TEST_SUITE_P(
    Tabella, Riporti,
    ::testing::Values(CasoRiporto{"Pari", 50, 50, false, nullptr},
                      CasoRiporto{"DareSenzaSaldi", 80, 30, false, "|E|         50,00      |"},
                      CasoRiporto{"AvereSenzaSaldi", 30, 80, false, "|E|               50,00|"},
                      CasoRiporto{"AvereConSaldi", 30, 80, true, "|E|                    |        -50,00|"}),
    [](const auto& i) { return std::string(i.param.nome); });

// At 1936.27 lire to the euro, 193627 lire are 100 euro. The row keeps the original amount,
// without decimals and marked L.
TEST_F(Schede, RigaInLireSuSchedaInEuro) {
  Giroconto(*dm, 2, QDate(2024, 1, 5), 97, "1101-0001", "4001-0001", 193627, "Vecchio incasso", "LIT");
  double dare = 0;
  scheda("1101-0001", false, &dare);
  const QString r = rigaCon("Vecchio incasso");
  EXPECT_TRUE(r.contains("|L|       193.627      |")) << r.toStdString();
  EXPECT_DOUBLE_EQ(dare, 100) << "the lire enter the totals in euro";
}

// A card without movements still prints both totals at zero, but no balance line.
TEST_F(Schede, SchedaVuotaESottocontoConISuoiPartitari) {
  scheda("1001-0002-C3", false);
  EXPECT_TRUE(rigaCon("Totale DARE in EUR").contains("0,00"));
  EXPECT_TRUE(rigaCon("Totale AVERE in EUR").contains("0,00"));
  EXPECT_TRUE(rigaCon("Saldo").isEmpty());

  // Both sides of this registration belong to 1001-0002, so its card shows the registration twice,
  // each row against the other sub-ledger.
  Giroconto(*dm, 2, QDate(2024, 1, 5), 97, "1001-0002-C1", "1001-0002-C2", 10, "Tra partitari");
  scheda("1001-0002", false);
  EXPECT_EQ(righeCon("Tra partitari"), 2);
  EXPECT_TRUE(rigaCon("Tra partitari").contains("|1001-0002-C2        |")) << "against its own code";

  // Codes not filled to four characters: 4001-1 is not the beginning of 4001-12.
  for (const char* sc : {"1", "12"})
    EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, CEPP, DESCR) VALUES ('4001', ?, 'E', 'R')", {sc});
  Giroconto(*dm, 3, QDate(2024, 1, 6), 97, "1101-0001", "4001-12", 99, "Altro codice");
  Giroconto(*dm, 4, QDate(2024, 1, 7), 97, "1101-0001", "4001-1", 9, "Questo codice");
  scheda("4001-1", false);
  EXPECT_EQ(righeCon("Questo codice"), 1);
  EXPECT_EQ(righeCon("Altro codice"), 0) << "only the code itself or the code followed by -";
}

TEST_F(Schede, SerieDeiMastri) {
  Giroconto(*dm, 2, QDate(2024, 1, 5), 97, "1001-0002-C1", "4001-0001", 10, "Mosso C1");
  // Posted on 1001-0002 itself, which has sub-ledgers and so gets no card in a series. The text
  // can appear only as the other side, on the card of 4001-0001.
  Giroconto(*dm, 3, QDate(2024, 1, 6), 97, "1001-0002", "4001-0001", 7, "Sul sottoconto");
  SchedeConto schede(*dm, s, &stampa, &master);
  const QDate da(2024, 1, 1), a(2024, 12, 31);
  const QList<ContoScheda> conti = ContiConSottoconto(*dm);
  s.NuovaStampa();
  QList<bool> dopo;
  // The last flag limits the series to accounts with movements. The callback runs here once for
  // each card, with false for the sub-ledger and true for the sub-account.
  schede.Serie(conti, da, a, false, true, [&](bool sc) { dopo << sc; });
  EXPECT_EQ(master.RecordCount(), 2) << "the moved sub-ledger and the moved revenue account";
  EXPECT_EQ(righeCon("Sul sottoconto"), 1) << "only on the revenue card";
  EXPECT_EQ(dopo, (QList<bool>{false, true}));

  s.NuovaStampa();
  // Now accounts without movements are printed too. The two heads of the first run are still in
  // master, hence the 2 in the expected count.
  schede.Serie(conti, da, a, false, false);
  // Every sub-ledger and every sub-account without sub-ledgers; none for 1001-0002 itself.
  EXPECT_EQ(master.RecordCount(), 2 + conti.size() - 1);
  EXPECT_EQ(righeCon("PARTITARIO : C3"), 1);
  // PERIODO straight after the sub-account marks the head of a sub-account card; on a sub-ledger
  // card PARTITARIO stands between them.
  EXPECT_EQ(righeCon("CONTO : 1001   SOTTOCONTO : 0002   PERIODO"), 0);
}

// The card's tables fill the shipped template: each card's head followed by its own lines.
TEST_F(Schede, MastrinoNelModelloExcel) {
  qputenv("LUDRAFIN_NO_OPEN", "1");
  Giroconto(*dm, 2, QDate(2024, 1, 5), 97, "1001-0002-C1", "4001-0001", 100);
  Giroconto(*dm, 3, QDate(2024, 1, 6), 97, "1001-0002-C2", "4001-0001", 7);
  // The export reads stampa and master, not the page model, so both cards reach the workbook
  // although s holds only the second.
  scheda("1001-0002-C1", true);
  scheda("1001-0002-C2", true);
  QTemporaryDir dir;
  const EsitoEsportazione e =
      EsportaTemplateExcel(PercorsoTemplate(kTemplateMastrino, ORV_BIN_DIR), stampa, &master, "ID", dir.path());
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  CartellaExcel x;
  ASSERT_TRUE(x.apri(e.file));
  const FoglioExcel& f = x.foglio(1);
  // The cards start at row 3, and each takes a head and one movement: 2 + 2 × 2 = 6.
  ASSERT_EQ(f.ultimaRiga(), 6);
  EXPECT_TRUE(f.cella(3, 1).toString().contains("PARTITARIO : C1"));
  EXPECT_EQ(f.cella(4, 3).toString(), "Giroconto");
  EXPECT_DOUBLE_EQ(f.cella(4, 7).toDouble(), 100);
  EXPECT_TRUE(f.cella(5, 1).toString().contains("PARTITARIO : C2"));
  // C2 is debited by 7 and not credited, so this 7 is no credit; it equals the balance after the
  // line.
  EXPECT_DOUBLE_EQ(f.cella(6, 9).toDouble(), 7);
}

// Lists the sub-ledgers of 1001-0002 that are not settled, with debit, credit and difference.
TEST_F(Schede, PartiteAperte) {
  EseguiContabile(dm->Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, CEPP, DESCR, VALUTA) "
                              "VALUES ('1001', '0002', 'L1', 'P', 'Cliente in lire', 'LIT')");
  dm->Periodo = {"2023", "1", "12"};
  Giroconto(*dm, 2, QDate(2023, 2, 1), 97, "1001-0002-C1", "4001-0001", 100);
  Giroconto(*dm, 3, QDate(2023, 3, 1), 97, "1101-0001", "1001-0002-C1", 40);
  Giroconto(*dm, 4, QDate(2023, 2, 1), 97, "1001-0002-C2", "4001-0001", 40);
  Giroconto(*dm, 5, QDate(2023, 3, 1), 97, "1101-0001", "1001-0002-C2", 100);
  // Both amounts round to 100,00 and differ by 0.003, so C3 counts as settled and stays out of
  // list and totals.
  Giroconto(*dm, 6, QDate(2023, 2, 1), 97, "1001-0002-C3", "4001-0001", 100.004);
  Giroconto(*dm, 7, QDate(2023, 3, 1), 97, "1101-0001", "1001-0002-C3", 100.001);
  Giroconto(*dm, 8, QDate(2023, 3, 1), 97, "1001-0002-L1", "4001-0001", 193627, "Lire", "LIT");
  StampaPartiteAperte(*dm, s, "1001", "0002", &stampa);
  EXPECT_TRUE(rigaCon("STAMPA PARTITE APERTE").startsWith("Periodo : 1/2023 - 12/2023"));
  EXPECT_TRUE(rigaCon("1001-0002-C1").endsWith("100,00          40,00          60,00"));
  EXPECT_TRUE(rigaCon("1001-0002-C2").endsWith("40,00         100,00         -60,00"));
  EXPECT_TRUE(rigaCon("1001-0002-C3").isEmpty()) << "equal at the cent";
  EXPECT_TRUE(rigaCon("1001-0002-L1").endsWith("193.627              0        193.627"));
  // C1, C2 and L1; the total line adds no record.
  EXPECT_EQ(stampa.RecordCount(), 3);
  const QString totale = rigaCon("TOTALE");
  // Debit is 100 + 40 + 100 (the lire in euro) = 240 and credit 40 + 100 = 140.
  EXPECT_TRUE(totale.endsWith("240,00         140,00         100,00")) << "the lire converted first: "
                                                                     << totale.toStdString();
}

}  // namespace
}  // namespace orv::contabilita
