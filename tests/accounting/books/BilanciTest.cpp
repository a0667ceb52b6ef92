// The year-end prints on a real database: trial balance, statements (plain and comparative,
// with their Excel rows), deferrals, and the fixed-asset card and register.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "accounting/books/assets/StampeCespiti.h"
#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/yearend/Bilanci.h"
#include "accounting/books/yearend/Chiusure.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "platform/dataset/MemTable.h"
#include "tests/accounting/SupportoContabile.h"
#include "tests/accounting/books/Annuali.h"

namespace orv::contabilita {
namespace {

using test::Riga;

// Each test works on its own copy of the upgraded database, with the chart loaded and the period
// set to the whole of 2023. The prints go into the shared buffer s, and riga and conta then search
// its lines.
class Bilanci : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella = test::CartellaLudrafin::Aggiornata();
    dm = cartella->apriTDM();
    test::PreparaAnnuali(*dm);
    dm->Periodo = {"2023", "1", "12"};
    s.StampaP7 = false;
  }
  // The first line holding the text, or empty.
  QString riga(const QString& t) const {
    // The first match wins, so a search text must be specific enough not to hit an earlier
    // heading. When nothing matches, the empty string makes the content checks fail.
    for (const QString& r : s.Righe())
      if (r.contains(t)) return r;
    return {};
  }
  int conta(const QString& t) const {
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    int n = 0;
    for (const QString& r : s.Righe()) n += r.contains(t) ? 1 : 0;
    return n;
  }
  // Members are destroyed in reverse order, so the data module goes before the folder that holds
  // its database file.
  std::unique_ptr<test::CartellaLudrafin> cartella;
  std::unique_ptr<TDM> dm;
  StampaTesto s;
};

TEST_F(Bilanci, StatoPatrimonialeConSaldoNegativo) {
  // Assets are 1000 and liabilities 1200; the cost of 200 is on an income account, so it enters
  // the balance sheet only as the negative result. 1000 + 200 = 1200 makes both sides agree.
  Riga(*dm, 2, 1, QDate(2023, 3, 1), "1001-0001", 1000, 0);
  Riga(*dm, 2, 2, QDate(2023, 3, 1), "2001-0001", 0, 1200);
  Riga(*dm, 2, 3, QDate(2023, 3, 1), "5001-0001", 200, 0);
  MemTable stampa;
  OpzioniBilancio o;
  CreaBilancio(*dm, s, o, &stampa);
  for (const QString& r : s.Righe()) EXPECT_LE(r.size(), 131) << r.toStdString();
  EXPECT_TRUE(riga("SITUAZIONE PATRIMONIALE").contains("Periodo : 1/2023 - 12/2023"));
  const QString banca = riga("Banca");
  EXPECT_TRUE(banca.startsWith("Banca")) << banca.toStdString();
  // The left half is 46 characters of description and 19 of currency and amount. That puts the
  // separator at index 65 and the start of the right half at 66.
  EXPECT_EQ(banca.mid(46, 19), " EUR       1.000,00");
  EXPECT_EQ(banca.at(65), '|');
  EXPECT_TRUE(banca.mid(66).startsWith("Fornitori"));
  EXPECT_TRUE(banca.endsWith("1.200,00"));
  // The trailing spaces keep other texts that begin with TOTALE out. The first match is the total
  // before the result is added, hence 1.000,00 and not 1.200,00.
  const QString totale = riga("TOTALE     ");
  EXPECT_TRUE(totale.startsWith(Util::PadDestra("TOTALE", 46) + " EUR       1.000,00|")) << totale.toStdString();
  EXPECT_TRUE(riga("SALDO ECONOMICO NEGATIVO").startsWith(Util::PadDestra("SALDO ECONOMICO NEGATIVO", 46) +
                                                           " EUR         200,00|"));
  // After the result is added, the same total must stand in both halves of a single line.
  const QString finale = Util::PadDestra("TOTALE", 46) + " EUR       1.200,00";
  EXPECT_EQ(conta(finale + "|" + finale), 1);
  // One asset and one liability share a record, one on each side; the cost account gets none.
  ASSERT_EQ(stampa.RecordCount(), 1);
  stampa.First();
  EXPECT_DOUBLE_EQ(stampa.Value("Importo3_Dare").toDouble(), 1000);
  EXPECT_DOUBLE_EQ(stampa.Value("Importo3_Avere").toDouble(), 1200);
  EXPECT_EQ(stampa.Value("Descrizione_Avere").toString(), "Fornitori");
}

TEST_F(Bilanci, ConfrontoConLAnnoPrecedenteELavoroAnnullato) {
  // Balances are 500 in 2022 and 800 in 2023. With Analisi at -1 the print shows the difference,
  // 300.
  Riga(*dm, 2, 1, QDate(2022, 3, 1), "1001-0001", 500, 0);
  Riga(*dm, 3, 1, QDate(2023, 3, 1), "1001-0001", 800, 0);
  OpzioniBilancio o;
  o.Analisi = -1;
  CreaBilancio(*dm, s, o);
  EXPECT_EQ(riga("Banca").mid(46, 19), " EUR         300,00");
  // The work columns are as they were: the comparison was rolled back.
  EXPECT_FALSE(ValoreContabile(dm->Conn(), "SELECT FIRST 1 1 FROM PDC WHERE ECCEDENZA1 IS NOT NULL").isValid());
}

TEST_F(Bilanci, SubtotaliECodiciNelContoEconomicoAnalitico) {
  // Costs are 300 + 100 = 400 and revenues 1000, so the result is 600, which brings the costs'
  // side up to 1000.
  Riga(*dm, 2, 1, QDate(2023, 3, 1), "5001-0001", 300, 0);
  Riga(*dm, 2, 2, QDate(2023, 3, 1), "5001-0002", 100, 0);
  Riga(*dm, 2, 3, QDate(2023, 3, 1), "4001-0001", 0, 1000);
  OpzioniBilancio o;
  o.EP = "E";
  o.Subtotali = true;
  o.Codici = true;
  CreaBilancio(*dm, s, o);
  const QString acquisti = riga("Acquisti");
  EXPECT_TRUE(acquisti.startsWith(Util::PadDestra("0001", 10) + " Acquisti")) << acquisti.toStdString();
  // The account subtotal: its code, its description right-aligned, the amount in the last place.
  const QString sub = riga("      Costi EUR");
  EXPECT_TRUE(sub.startsWith(Util::PadDestra("5001", 10) + " ")) << sub.toStdString();
  // The 14 characters from index 51 end at 64, just before the separator, so the subtotal lines up
  // with the amounts above it.
  EXPECT_EQ(sub.mid(51, 14), "        400,00");
  // Revenues above costs: the result stands in the costs' column.
  EXPECT_TRUE(riga("TOTALE COSTI").startsWith(Util::PadDestra("TOTALE COSTI", 46) + " EUR         400,00|"));
  EXPECT_TRUE(riga("SALDO ECONOMICO POSITIVO").startsWith(Util::PadDestra("SALDO ECONOMICO POSITIVO", 46) +
                                                           " EUR         600,00|"));
}

TEST_F(Bilanci, BilancioDiVerificaAnaliticoConPartitari) {
  Riga(*dm, 2, 1, QDate(2023, 3, 1), "1001-0002-C1", 100, 0);
  Riga(*dm, 2, 2, QDate(2023, 3, 1), "4001-0001", 0, 100);
  StampaBilancioVerifica(*dm, s, true);
  // A line of this print is either empty or exactly 131 characters wide, while the statements only
  // have to stay within that width.
  for (const QString& r : s.Righe()) EXPECT_EQ(r.size() == 0 || r.size() == 131, true) << r.toStdString();
  // The movement was posted on sub-ledger C1, and its 100 must still reach the total of group
  // 1001.
  const QString gruppo = riga("TOTALE RAGGRUPPAMENTO  Liquidità");
  EXPECT_TRUE(gruppo.contains("100,00")) << gruppo.toStdString();
  EXPECT_EQ(conta("BILANCIO DI VERIFICA (PARTITARI)"), 1);
  EXPECT_TRUE(riga(" 1001-0002-C1").contains("Cliente uno"));
  // Total debits and total credits are both 100, so the difference reads 0,00.
  EXPECT_GT(conta("        100,00         100,00           0,00 "), 0);
}

TEST_F(Bilanci, StampaRiscontiConSubtotali) {
  // SetUp leaves the period on 2023, but the year that carries part of these amounts forward is
  // 2022. Of the 365 days from 1 October 2022, 273 fall in 2023: 1200 * 273 / 365 = 897,53.
  dm->Periodo = {"2022", "1", "12"};
  Riga(*dm, 2, 1, QDate(2022, 10, 1), "5001-0002", 1200, 0, "EUR", QDate(2022, 10, 1), QDate(2023, 9, 30));
  Riga(*dm, 3, 1, QDate(2022, 10, 1), "4001-0001", 0, 1200, "EUR", QDate(2022, 10, 1), QDate(2023, 9, 30));
  StampaRisconti(*dm, s, true);
  EXPECT_EQ(conta("RISCONTI ATTIVI"), 1);
  EXPECT_EQ(conta("RISCONTI PASSIVI"), 1);
  const QString r = riga("|01/10/2022|");
  EXPECT_TRUE(r.endsWith("|  273|        897,53|")) << r.toStdString();
  EXPECT_TRUE(riga("|5001-0002").contains("Assicurazioni"));
  for (const QString& l : s.Righe()) EXPECT_LE(l.size(), 131);
}

TEST_F(Bilanci, SchedaCespiteERegistro) {
  EseguiContabile(dm->Conn(), "INSERT INTO CESPITI (DESCRIZIONE, CATEGORIA, PERIODI) VALUES ('TORNIO', '1201-0001', 5)");
  const qint64 c = ValoreContabile(dm->Conn(), "SELECT MAX(CODICE) FROM CESPITI").toLongLong();
  for (const auto& [data, tipo, importo] : {std::tuple{QDate(2021, 2, 1), "0", 1000.0},
                                            std::tuple{QDate(2021, 12, 31), "1", 200.0},
                                            std::tuple{QDate(2022, 12, 31), "1", 200.0}})
    EseguiContabile(dm->Conn(),
                    "INSERT INTO MOVIMENTI_CESPITI (CESPITE_ID, DATA, DESCRIZIONE, IMPORTO, TIPO, PERIODI) "
                    "VALUES (?, ?, 'Movimento', ?, ?, 5)",
                    {c, data, importo, QString::fromLatin1(tipo)});
  s.NuovaStampa();
  StampaScheda(*dm, s, c, "TORNIO", true);
  const QString acquisto = riga("01/02/21");
  // A purchase row fills only the value columns; the depreciation and fund columns stay blank but
  // keep their widths, so the whole line can be compared.
  EXPECT_EQ(acquisto, Util::PadDestra("01/02/21", 8) + "|" + Util::PadDestra("Movimento", 34) + "|+  1.000,00|  1.000,00|" +
                          Util::Spazi(6) + "|" + Util::Spazi(10) + "|" + Util::Spazi(6) + "|" + Util::Spazi(10) + "|" +
                          Util::Spazi(6) + "|" + Util::Spazi(10) + "|" + Util::Spazi(10));
  const QString seconda = riga("31/12/22");
  // The second instalment of 200 brings the fund to 400, and the line ends with the residual
  // value, 1000 - 400 = 600.
  EXPECT_TRUE(seconda.contains("|   1/5|    200,00|100,00|    400,00|")) << seconda.toStdString();
  EXPECT_TRUE(seconda.endsWith("|    600,00")) << seconda.toStdString();
  for (const QString& l : s.Righe()) EXPECT_LE(l.size(), 131);
  // The register gets a print object of its own, so the search below cannot match a line of the
  // card.
  StampaTesto registro;
  registro.StampaP7 = false;
  StampaRegistroCespiti(*dm, registro);
  bool titolo = false;
  for (const QString& l : registro.Righe())
    titolo = titolo || (l.startsWith("CATEGORIA : Impianti") && l.contains("REGISTRO CESPITI AMMORTIZZABILI"));
  EXPECT_TRUE(titolo);
}

}  // namespace
}  // namespace orv::contabilita

namespace orv::contabilita {
namespace {

// A page of 40 lines, both statements' layouts on one small chart: the balance sheet with
// subtotals and codes (a sub-account with sub-ledgers on both sides), and the synthetic trial
// balance, as the files beside the tests hold them.
TEST_F(Bilanci, StampeComeNeiModelli) {
  // Debits and credits both come to 3000. Sub-account 1001-0002 has C1 in debit for 700,50 and C2
  // in credit for 200, which puts it on both sides. Revenues of 1000 less costs of 799,50 leave a
  // profit of 200,50.
  Riga(*dm, 2, 1, QDate(2023, 3, 1), "1001-0001", 1500, 0);
  Riga(*dm, 2, 2, QDate(2023, 3, 1), "1001-0002-C1", 700.5, 0);
  Riga(*dm, 2, 3, QDate(2023, 3, 1), "1001-0002-C2", 0, 200);
  Riga(*dm, 2, 4, QDate(2023, 3, 1), "2001-0001", 0, 1800);
  Riga(*dm, 2, 5, QDate(2023, 3, 1), "4001-0001", 0, 1000);
  Riga(*dm, 2, 6, QDate(2023, 3, 1), "5001-0001", 799.5, 0);
  s.StampaP3 = 40;
  OpzioniBilancio o;
  o.Subtotali = true;
  o.Codici = true;
  CreaBilancio(*dm, s, o);
  // The whole list of lines is compared, so a change in spacing, page breaks or blank lines fails
  // the test as much as a wrong amount.
  EXPECT_EQ(s.Righe(), test::RigheDelModello("situazione_patrimoniale_subtotali.txt"));
  // A new object drops the lines and the settings of the first print, so both settings have to be
  // given again.
  s = StampaTesto();
  s.StampaP7 = false;
  s.StampaP3 = 40;
  StampaBilancioVerifica(*dm, s, false);
  EXPECT_EQ(s.Righe(), test::RigheDelModello("bilancio_verifica_sintetico.txt"));
}

}  // namespace
}  // namespace orv::contabilita
