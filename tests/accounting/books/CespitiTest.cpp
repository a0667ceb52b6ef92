// Fixed assets on a real database: the instalment rule, the movements window's operations, the
// depreciation run with its registrations, and the headless switches.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>

#include "accounting/books/assets/Cespiti.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "tests/accounting/SupportoContabile.h"
#include "tests/accounting/books/Annuali.h"

namespace orv::contabilita {
namespace {

// One call of QuotaDaFigure with its expected result. F is zero or negative in the table below: it
// is what has been depreciated so far, with its sign reversed.
struct CasoQuota {
  double V, F;
  int periodi, n;
  double aliquota, attesa;
};
// GoogleTest finds this by argument type and prints the figures of a failing case instead of its
// raw bytes.
void PrintTo(const CasoQuota& c, std::ostream* os) {
  *os << "V " << c.V << " F " << c.F << " P " << c.periodi << " n " << c.n << " A " << c.aliquota;
}

// Needs no database: the function under test works on the figures alone.
class Quota : public ::testing::TestWithParam<CasoQuota> {};

TEST_P(Quota, RataMaiSopraIlResiduo) {
  const CasoQuota& c = GetParam();
  EXPECT_DOUBLE_EQ(QuotaDaFigure(c.V, c.F, c.periodi, c.n, c.aliquota), c.attesa);
}

// With periods, 1000 over 3 gives 333.33 twice, and the last instalment takes what is left, 1000 -
// 666.66 = 333.34. With 0 periods the rate counts: 20% of 1000 is 200, but after 850 only 150
// remains, so 150 is returned. A fund of 1100 exceeds the value, and the result of -100 brings it
// back.
INSTANTIATE_TEST_SUITE_P(Tabella, Quota,
                         ::testing::Values(CasoQuota{1000, 0, 3, 0, 0, 333.33}, CasoQuota{1000, -333.33, 3, 1, 0, 333.33},
                                           CasoQuota{1000, -666.66, 3, 2, 0, 333.34},
                                           CasoQuota{1000, -800, 5, 4, 0, 200}, CasoQuota{1000, 0, 0, 0, 10, 100},
                                           CasoQuota{1000, -100, 0, 1, 20, 200}, CasoQuota{1000, -850, 0, 4, 20, 150},
                                           CasoQuota{1000, -1000, 0, 5, 20, 0}, CasoQuota{1000, -1100, 0, 5, 20, -100},
                                           CasoQuota{1000, -1000, 4, 4, 0, 0}));

class Cespiti : public ::testing::Test {
 protected:
  void SetUp() override {
    cartella = test::CartellaLudrafin::Aggiornata();
    dm = cartella->apriTDM();
    test::PreparaAnnuali(*dm);
  }
  // Leaving periodi at 0 makes the asset depreciate by its rates, otherwise by equal instalments.
  // The category defaults to the one that PreparaAnnuali links to its cost and fund accounts.
  qint64 cespite(const QString& descr, int periodi, double ordinario = 0, double primo = 0, double indeducibile = 0,
                 const QString& categoria = QStringLiteral("1201-0001")) {
    EseguiContabile(dm->Conn(),
                    "INSERT INTO CESPITI (DESCRIZIONE, CATEGORIA, PERIODI, ORDINARIO, PRIMO_ANNO, INDEDUCIBILE) "
                    "VALUES (?, ?, ?, ?, ?, ?)",
                    {descr, categoria, periodi, ordinario, primo, indeducibile});
    // The insert gives no code, so the one assigned by the database is read back as the highest.
    // This holds as long as no asset with a higher code was entered by hand.
    return ValoreContabile(dm->Conn(), "SELECT MAX(CODICE) FROM CESPITI").toLongLong();
  }
  // The tests use kind "0" for a purchase and "1" for depreciation. A depreciation amount is
  // stored as positive, although GetFondo returns the fund as negative.
  void movimento(qint64 c, const QDate& d, const char* tipo, double importo, const QString& descr = "Movimento") {
    EseguiContabile(dm->Conn(),
                    "INSERT INTO MOVIMENTI_CESPITI (CESPITE_ID, DATA, DESCRIZIONE, IMPORTO, TIPO) VALUES (?, ?, ?, ?, ?)",
                    {c, d, descr, importo, QString::fromLatin1(tipo)});
  }
  // Counts the movements of all assets together, so comparing it before and after a call shows
  // whether a refused operation wrote something.
  int movimenti() { return ValoreContabile(dm->Conn(), "SELECT COUNT(*) FROM MOVIMENTI_CESPITI").toInt(); }
  std::unique_ptr<test::CartellaLudrafin> cartella;
  std::unique_ptr<TDM> dm;
};

TEST_F(Cespiti, CodiciDalGeneratoreSaltandoQuelliPresi) {
  EXPECT_EQ(cespite("PRIMO", 0), 1);
  // Code 2 is taken by hand while the generator has given only 1, so the next automatic code has
  // to skip it and become 3.
  EseguiContabile(dm->Conn(), "INSERT INTO CESPITI (CODICE, DESCRIZIONE, CATEGORIA) VALUES (2, 'A MANO', '1201-0001')");
  EXPECT_EQ(cespite("TERZO", 0), 3);
  EseguiContabile(dm->Conn(), "DELETE FROM CESPITI WHERE CODICE = 3");
  EXPECT_EQ(cespite("QUARTO", 0), 4);  // a deleted asset's code is not given again
}

TEST_F(Cespiti, AmmortamentoProponeLaFineAnnoEScriveLaRata) {
  const qint64 c = cespite("PC", 4);
  movimento(c, QDate(2020, 3, 15), "0", 1000, "Acquisto");
  // The far end date leaves the search unlimited. With no depreciation yet, the proposal is the
  // end of the year of purchase.
  EXPECT_EQ(DataAmmortamento(MovimentiCespite(*dm, c), {"1"}, QDate(9999, 12, 31)), QDate(2020, 12, 31));
  // The asset has no rates, so the instalment comes from the periods: 1000 / 4 = 250. The purchase
  // in March does not reduce the first year's share.
  EXPECT_DOUBLE_EQ(GetQuotaAmmortamento(*dm, c, GetAliquota(*dm, c, QDate(2020, 12, 31)), 4, QDate(2020, 12, 31)), 250);
  // Each pass builds on the movements written by the one before, so the years must run in order;
  // after 2023 the fund equals the cost.
  for (int anno = 2020; anno <= 2023; ++anno) {
    const EsitoCespiti e = AmmortamentoCespite(*dm, c, QDate(anno, 12, 31));
    ASSERT_TRUE(e.ok) << e.errore.toStdString();
    ASSERT_EQ(e.movimenti.size(), 1);
    EXPECT_EQ(e.movimenti[0].value("PERIODI").toInt(), 4);
    EXPECT_EQ(e.movimenti[0].value("DESCRIZIONE").toString(), QStringLiteral("Ammortamento anno %1").arg(anno));
    EXPECT_DOUBLE_EQ(e.movimenti[0].value("IMPORTO").toDouble(), 250);
  }
  // The proposal is the year end after the last depreciation, even though nothing is left to
  // depreciate.
  EXPECT_EQ(DataAmmortamento(MovimentiCespite(*dm, c), {"1"}, QDate(9999, 12, 31)), QDate(2024, 12, 31));
  // Nothing left: a fifth instalment writes nothing.
  const EsitoCespiti fine = AmmortamentoCespite(*dm, c, QDate(2024, 12, 31));
  EXPECT_TRUE(fine.ok);
  EXPECT_TRUE(fine.movimenti.isEmpty());
  EXPECT_DOUBLE_EQ(GetFondo(*dm, c, QDate(2030, 1, 1)), -1000);
}

// One sale price and the movements it must produce, in the order in which they are returned.
struct CasoCessione {
  double prezzo;
  QList<std::tuple<QString, QString, double>> attesi;  // kind, description, amount
};

TEST_F(Cespiti, CessioneChiudeValoreEFondo) {
  // Cost is 1000 and the fund 600, so the book value is 400. A price of 500 gives a gain of 100
  // and a price of 300 a loss of 100. The sale and closing amounts together make up the cost: 500
  // + 500, or 300 + 700.
  for (const CasoCessione& caso :
       {CasoCessione{500, {{"4", "Cessione bene", 500}, {"1", "Storno fondo ammortamento", -600},
                           {"3", "Plusvalenza", 100}, {"2", "Chiusura cespite", 500}}},
        CasoCessione{300, {{"4", "Cessione bene", 300}, {"1", "Storno fondo ammortamento", -600},
                           {"3", "Minusvalenza", -100}, {"2", "Chiusura cespite", 700}}}}) {
    SCOPED_TRACE(caso.prezzo);
    // A new asset for each price, because the sale leaves both its value and its fund at zero.
    const qint64 c = cespite("AUTO", 0, 20, 20);
    movimento(c, QDate(2020, 1, 10), "0", 1000);
    movimento(c, QDate(2021, 12, 31), "1", 600);
    const EsitoCespiti e = CessioneCespite(*dm, c, QDate(2023, 6, 30), caso.prezzo);
    ASSERT_TRUE(e.ok) << e.errore.toStdString();
    // Stops here if the count differs, since the loop below indexes both lists together.
    ASSERT_EQ(e.movimenti.size(), caso.attesi.size());
    for (int i = 0; i < caso.attesi.size(); ++i) {
      EXPECT_EQ(e.movimenti[i].value("TIPO").toString(), std::get<0>(caso.attesi[i]));
      EXPECT_EQ(e.movimenti[i].value("DESCRIZIONE").toString(), std::get<1>(caso.attesi[i]));
      EXPECT_DOUBLE_EQ(e.movimenti[i].value("IMPORTO").toDouble(), std::get<2>(caso.attesi[i]));
    }
    EXPECT_DOUBLE_EQ(e.movimenti[0].value("COSTO_STORICO").toDouble(), 1000);
    EXPECT_DOUBLE_EQ(GetImporto(*dm, c, QDate(2023, 6, 30)), 0);
    EXPECT_DOUBLE_EQ(GetFondo(*dm, c, QDate(2023, 6, 30)), 0);
  }
}

TEST_F(Cespiti, CessioneParzialeEValoreNulloRifiutato) {
  const qint64 c = cespite("IMPIANTO", 0, 10, 10);
  movimento(c, QDate(2020, 1, 10), "0", 1000);
  movimento(c, QDate(2022, 12, 31), "1", 500);
  // A part worth 400 of the 1000 cost is sold for 250. Its share of the fund is 500 * 400 / 1000 =
  // 200, so its book value is 200 and the gain 50. The closing movement takes the rest of the
  // part, 400 - 250 = 150.
  const EsitoCespiti e = CessioneParzialeCespite(*dm, c, QDate(2023, 5, 1), 400, 250);
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  ASSERT_EQ(e.movimenti.size(), 4);
  EXPECT_DOUBLE_EQ(e.movimenti[1].value("IMPORTO").toDouble(), -200);
  EXPECT_EQ(e.movimenti[2].value("DESCRIZIONE").toString(), "Plusvalenza");
  EXPECT_DOUBLE_EQ(e.movimenti[2].value("IMPORTO").toDouble(), 50);
  EXPECT_DOUBLE_EQ(e.movimenti[3].value("IMPORTO").toDouble(), 150);

  // This asset was bought in the year of the sale, so it had no value at the end of the year
  // before. The sale is refused with that date in the message, and no movement is added.
  const qint64 nuovo = cespite("NUOVO", 0, 10, 10);
  movimento(nuovo, QDate(2023, 2, 1), "0", 1000);
  const int prima = movimenti();
  const EsitoCespiti rifiutata = CessioneParzialeCespite(*dm, nuovo, QDate(2023, 5, 1), 400, 250);
  EXPECT_FALSE(rifiutata.ok);
  EXPECT_TRUE(rifiutata.errore.contains("31/12/2022")) << rifiutata.errore.toStdString();
  EXPECT_EQ(movimenti(), prima);
}

TEST_F(Cespiti, CalcoloAmmortamentiUnaRegistrazionePerFondo) {
  // Two assets count: 1000 over 5 periods gives 200, and 15% of 1000 gives 150. The suspended
  // asset and the one without a purchase are passed over without an error.
  const qint64 a = cespite("TORNIO", 5);
  movimento(a, QDate(2023, 2, 1), "0", 1000);
  const qint64 b = cespite("FRESA", 0, 15, 15);
  movimento(b, QDate(2023, 3, 1), "0", 1000);
  const qint64 sospeso = cespite("SOSPESO", 5);
  movimento(sospeso, QDate(2023, 3, 1), "0", 1000);
  EseguiContabile(dm->Conn(), "UPDATE CESPITI SET SOSPENDI_CALCOLO = 'S' WHERE CODICE = ?", {sospeso});
  cespite("MAI ACQUISTATO", 5);
  const EsitoCespiti e = CalcoloAmmortamenti(*dm, 2023);
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  ASSERT_EQ(e.movimenti.size(), 2);
  EXPECT_DOUBLE_EQ(e.movimenti[0].value("IMPORTO").toDouble(), 200);
  EXPECT_DOUBLE_EQ(e.movimenti[1].value("AMMORTAMENTO").toDouble(), 15);
  ASSERT_EQ(e.registrazioni.size(), 1);
  const RegistrazioneScritta& r = e.registrazioni[0];
  EXPECT_EQ(r.data, QDate(2023, 12, 31));
  // One debit row for each asset, then a single credit of 200 + 150 = 350, because both assets
  // share the same fund account.
  ASSERT_EQ(r.righe.size(), 3);
  EXPECT_EQ(r.righe[0].conto, "6001-0001");
  EXPECT_DOUBLE_EQ(r.righe[0].dare, 200);
  EXPECT_EQ(r.righe[0].descrizione, "Amm.to TORNIO");
  EXPECT_DOUBLE_EQ(r.righe[1].dare, 150);
  EXPECT_EQ(r.righe[2].conto, "2201-0001");
  // The chart holds this description in lower case; the row carries it with capital initials.
  EXPECT_EQ(r.righe[2].descrizione, "Fondo Ammortamento Impianti");
  EXPECT_DOUBLE_EQ(r.righe[2].avere, 350);
  // A second run finds every asset already depreciated.
  const EsitoCespiti di_nuovo = CalcoloAmmortamenti(*dm, 2023);
  EXPECT_TRUE(di_nuovo.ok);
  EXPECT_TRUE(di_nuovo.movimenti.isEmpty());
  EXPECT_TRUE(di_nuovo.registrazioni.isEmpty());
}

TEST_F(Cespiti, QuotaIndeducibileEControlloPrimaDiScrivere) {
  // One period depreciates the whole 1000 at once, and 20% of it, 200, is not deductible. That
  // share needs an account of its own, which PreparaAnnuali leaves unset.
  const qint64 c = cespite("FURGONE", 1, 0, 0, 20);
  movimento(c, QDate(2023, 2, 1), "0", 1000);
  // Needed and empty: refused, nothing written.
  const EsitoCespiti rifiutato = CalcoloAmmortamenti(*dm, 2023);
  EXPECT_FALSE(rifiutato.ok);
  EXPECT_TRUE(rifiutato.errore.contains("FURGONE")) << rifiutato.errore.toStdString();
  EXPECT_EQ(movimenti(), 1);
  // With the account set, the same run succeeds: 800 and 200 go to separate cost accounts, while
  // the fund takes the full 1000.
  dm->WriteStringIniFile("Cespiti", "Amm_Ind", "6001-0002");
  const EsitoCespiti e = CalcoloAmmortamenti(*dm, 2023);
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  EXPECT_DOUBLE_EQ(e.movimenti[0].value("QUOTA_IND").toDouble(), 200);
  EXPECT_DOUBLE_EQ(e.movimenti[0].value("AMM_IND").toDouble(), 20);
  ASSERT_EQ(e.registrazioni.size(), 1);
  const auto& righe = e.registrazioni[0].righe;
  ASSERT_EQ(righe.size(), 3);
  EXPECT_DOUBLE_EQ(righe[0].dare, 800);
  EXPECT_EQ(righe[1].conto, "6001-0002");
  EXPECT_DOUBLE_EQ(righe[1].dare, 200);
  EXPECT_DOUBLE_EQ(righe[2].avere, 1000);

  // A category without its accounts stops the run before anything is written.
  const qint64 senza = cespite("SEDIA", 1, 0, 0, 0, "1201-0009");
  movimento(senza, QDate(2024, 2, 1), "0", 100);
  const int prima = movimenti();
  const EsitoCespiti mancanti = CalcoloAmmortamenti(*dm, 2024);
  EXPECT_FALSE(mancanti.ok);
  EXPECT_TRUE(mancanti.errore.contains("SEDIA")) << mancanti.errore.toStdString();
  EXPECT_EQ(movimenti(), prima);
}

// A code of -1 means that the program did not start, did not finish in time or crashed. The object
// stays empty when the output is not a JSON object.
struct Uscita {
  int codice = -1;
  QJsonObject json;
};

// Runs the program to its end and parses its standard output. Standard error is not read, so
// messages there cannot spoil the JSON.
Uscita ludrafin(const QStringList& argomenti) {
  QProcess p;
  p.start(test::ProgrammaLudrafin(), argomenti);
  Uscita u;
  if (!p.waitForFinished(120000)) return u;
  u.json = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed()).object();
  u.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return u;
}

TEST_F(Cespiti, SwitchSenzaFinestra) {
  const qint64 c = cespite("PC", 4);
  movimento(c, QDate(2020, 3, 15), "0", 1000);
  test::Riga(*dm, 2, 1, QDate(2023, 3, 1), "1001-0001", 100, 0);
  test::Riga(*dm, 2, 2, QDate(2023, 3, 1), "2001-0001", 0, 100);
  // Closes this process's connection first, because the program run below opens the same database
  // file from another process.
  dm.reset();
  const QString cart = cartella->cartella();
  const Uscita quota = ludrafin({"--cespiti", cart, "quota", QString::number(c), "2020-12-31"});
  EXPECT_EQ(quota.codice, 0);
  EXPECT_DOUBLE_EQ(quota.json["quota"].toDouble(), 250);
  EXPECT_EQ(quota.json["periodi"].toInt(), 4);
  EXPECT_EQ(quota.json["data_proposta"].toString(), "2020-12-31");
  // No date is given, so the program uses the proposed one. It is still the end of 2020, since the
  // quota call before it only calculated.
  const Uscita amm = ludrafin({"--cespiti", cart, "ammortamento", QString::number(c)});
  EXPECT_EQ(amm.codice, 0);
  ASSERT_EQ(amm.json["movimenti"].toArray().size(), 1);
  EXPECT_EQ(amm.json["movimenti"].toArray()[0].toObject()["data"].toString(), "2020-12-31");
  // An asset that does not exist ends with code 1, as a refused operation; a date that cannot be
  // read, with month 13, ends with 2.
  EXPECT_EQ(ludrafin({"--cespiti", cart, "cessione", "999", "2023-01-01", "10"}).codice, 1);
  EXPECT_EQ(ludrafin({"--cespiti", cart, "cessione", QString::number(c), "2023-13-01", "10"}).codice, 2);
  const Uscita chiusura = ludrafin({"--chiusura", cart, "chiusura", "--anno", "2023", "--riapertura"});
  EXPECT_EQ(chiusura.codice, 0);
  const QJsonArray regs = chiusura.json["registrazioni"].toArray();
  ASSERT_EQ(regs.size(), 2);
  EXPECT_EQ(regs[1].toObject()["nreg"].toInt(), 1);
  EXPECT_EQ(regs[1].toObject()["data"].toString(), "2024-01-01");
  // The bank account has a debit balance of 100, so the first closing row credits it with 100.
  EXPECT_NEAR(regs[0].toObject()["righe"].toArray()[0].toObject()["avere"].toDouble(), 100, 1e-9);
  // The re-run warning answers No without --ripeti.
  const Uscita di_nuovo = ludrafin({"--chiusura", cart, "chiusura", "--anno", "2023"});
  EXPECT_EQ(di_nuovo.codice, 1);
  EXPECT_TRUE(di_nuovo.json.contains("errore"));
  // Accepting the repeat closes the year again. Reopening is not asked for, so registration 1 of
  // 2024, written earlier, does not stand in the way.
  EXPECT_EQ(ludrafin({"--chiusura", cart, "chiusura", "--anno", "2023", "--ripeti"}).codice, 0);
  EXPECT_EQ(ludrafin({"--chiusura", cart, "sconosciuta"}).codice, 2);
  // The prints by name.
  const QString file = cart + "/stampa.txt";
  for (const QStringList& stampa :
       {QStringList{"bilancio-verifica", "analitico=N"}, QStringList{"bilancio", "ep=E", "subtotali=S", "codici=S"},
        QStringList{"bilancio", "ep=P", "analisi=-1"}, QStringList{"risconti"}, QStringList{"registro-cespiti"},
        QStringList{"scheda-cespite", "cespite=" + QString::number(c)}}) {
    // The print name goes before the file and its options after it, so each list is split at its
    // first element. A list with a name alone adds no options.
    const Uscita u = ludrafin(QStringList{"--stampa", cart, stampa[0], file} + stampa.mid(1) + QStringList{"--anno", "2023"});
    EXPECT_EQ(u.codice, 0) << stampa.join(' ').toStdString();
    // Even the deferrals print must give some lines here, although no journal row has a period.
    EXPECT_GT(u.json["righe"].toInt(), 0) << stampa.join(' ').toStdString();
  }
  // A wrong option value for a print ends with code 1, unlike the unknown procedure above, which
  // ends with 2.
  EXPECT_EQ(ludrafin({"--stampa", cart, "bilancio", file, "ep=X"}).codice, 1);
  EXPECT_EQ(ludrafin({"--stampa", cart, "scheda-cespite", file, "cespite=999"}).codice, 1);
}

}  // namespace
}  // namespace orv::contabilita
