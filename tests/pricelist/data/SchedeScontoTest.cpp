// Discount sheets on a real database: the text form written and read back in batches of one
// prepared statement, one transaction per call, and the spreadsheet import.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>

#include "platform/Interazione.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/pricelist/ListiniSupport.h"
#include "tests/support/XlsxAMano.h"

namespace {

using orv::test::CartellaListini;
using orv::test::EseguiSql;
using orv::test::ValoreSql;

// One rule of the text form: the six keys, then SC1..SCACC, SUBSTBASE, SCE1..SCEACC,
// SUBSTEXTRA, RIC1..RICACC (percentages in hundredths).
QString regola(const QString& scheda, const QString& articolo, int sc1 = 1050) {
  // %3 stands twice, so one argument fills both SC1 and SCACC: 1050 is 10.50 percent in each. The
  // other numbers are fixed, and the closing bar ends the rule, so several calls can simply be
  // joined. Tests compare the exported text with this one character by character, so the layout
  // must stay exactly what EsportaSchedaSconti writes.
  return QStringLiteral("%1;EDIL;ABB;F1;G1;%2;%3;0;0;0;0;%3;N;200;0;0;0;0;200;S;3000;0;0;0;0;3000;|")
      .arg(scheda, articolo)
      .arg(sc1);
}

// Gives each test its own database folder and records in lotti how many rows each executed batch
// held, which lets a test check the batching as well as the stored rows.
class RegoleScheda : public ::testing::Test {
 protected:
  // The assertion stops the test before a null module is used. The callback appends one number per
  // batch, so lotti keeps growing over several calls until a test clears it.
  void SetUp() override {
    ASSERT_TRUE(dm);
    dm->LottoEseguito = [this](int righe) { lotti << righe; };
  }
  // Counts through the module's own connection, so it sees what the calls under test left behind.
  // An unknown sheet gives 0.
  int regole(const QString& scheda) {
    return ValoreSql(dm->Connessione(), "select count(*) from SCHEDESCONTO where IDSCHEDA=?", {scheda})
        .toInt();
  }
  // Must stay declared before dm: dm is initialised from it, and members are destroyed in reverse
  // order, so the folder outlives the module that works in it.
  CartellaListini cartella;
  std::unique_ptr<orv::TDMPexoral> dm = cartella.avvia();
  QList<int> lotti;
};

TEST_F(RegoleScheda, DuemilacinquecentoRegoleInTreLottiETornanoUguali) {
  QString testo;
  // The number is padded to four digits, ART0000 to ART2499, so alphabetical order and writing
  // order are the same. The text comparison below depends on the rules coming back in this order.
  for (int i = 0; i < 2500; ++i) testo += regola("S1", QStringLiteral("ART%1").arg(i, 4, 10, QChar('0')));
  EXPECT_EQ(dm->InserisciSchedaSconti(testo), "OK");
  // 2500 rules make two full batches of 1000 and a last one of 500, which must be reported too.
  EXPECT_EQ(lotti, (QList<int>{1000, 1000, 500}));
  EXPECT_EQ(regole("S1"), 2500);
  EXPECT_EQ(dm->EsportaSchedaSconti("S1"), testo);
  // Covers a zero discount and one above 100 percent: 12345 is 123.45 and must return as the same
  // digits.
  const QString piccola = regola("S3", "A") + regola("S3", "B", 0) + regola("S3", "C", 12345);
  ASSERT_EQ(dm->InserisciSchedaSconti(piccola), "OK");
  EXPECT_EQ(dm->EsportaSchedaSconti("S3"), piccola);
  // Written again, the same rules are updated, not doubled.
  EXPECT_EQ(dm->InserisciSchedaSconti(regola("S1", "ART0000", 2000)), "OK");
  EXPECT_EQ(regole("S1"), 2500);
  // 2000 hundredths are stored as 20.0. The article exists only in S1, so the query needs no sheet
  // name.
  EXPECT_DOUBLE_EQ(
      ValoreSql(dm->Connessione(), "select SC1 from SCHEDESCONTO where ARTICOLO='ART0000'").toDouble(),
      20.0);
  EXPECT_TRUE(dm->EliminaSchedaSconti("S1"));
  EXPECT_EQ(regole("S1"), 0);
}

// A failure in a later batch must also undo the batches already executed, both their new rows and
// their updates.
TEST_F(RegoleScheda, UnLottoRifiutatoNonLasciaNulla) {
  ASSERT_EQ(dm->InserisciSchedaSconti(regola("S2", "PRIMA")), "OK");
  EseguiSql(dm->Connessione(), "create exception REGOLA_ROTTA 'regola rifiutata'");
  // Makes the database itself refuse one article, on insert and on update, so the failure arises
  // while a batch runs and not while the text is read.
  EseguiSql(dm->Connessione(),
            "create trigger SCHEDESCONTO_ROTTA for SCHEDESCONTO before insert or update as begin "
            "if (NEW.ARTICOLO = 'ROTTO') then exception REGOLA_ROTTA; end");
  QString testo = regola("S2", "PRIMA", 9900);
  // The text holds 1501 rules, with the one for PRIMA first. The refused one, at i = 1200, is rule
  // 1202 and so falls in the second batch, after the first 1000 went through.
  for (int i = 0; i < 1500; ++i) testo += regola("S1", i == 1200 ? QStringLiteral("ROTTO") : QString::number(i));
  // Writing PRIMA above has already recorded a batch of its own, which must not count here.
  lotti.clear();
  EXPECT_EQ(dm->InserisciSchedaSconti(testo), "NO");
  EXPECT_EQ(lotti, QList<int>{1000});  // the second batch failed
  EXPECT_EQ(regole("S1"), 0);
  // The update to 99.00 was part of the batch that succeeded, so finding 10.5 again proves that
  // the rollback covers the whole call.
  EXPECT_DOUBLE_EQ(
      ValoreSql(dm->Connessione(), "select SC1 from SCHEDESCONTO where ARTICOLO='PRIMA'").toDouble(),
      10.5);
  EXPECT_EQ(dm->InserisciSchedaSconti("  "), "NO");
}

// A rule as text, the column to look at and the value expected there. The value is a QVariant so
// that numbers and strings fit in one table.
struct CasoTesto {
  const char* nome;
  const char* regola;
  const char* colonna;
  QVariant atteso;
};
// GoogleTest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const CasoTesto& c, std::ostream* os) { *os << c.nome; }
class TestoScheda : public RegoleScheda, public ::testing::WithParamInterface<CasoTesto> {};

TEST_P(TestoScheda, LettoComeDice) {
  ASSERT_EQ(dm->InserisciSchedaSconti(QString::fromUtf8(GetParam().regola)), "OK");
  // A column name cannot be a bound parameter, so it is put into the statement. Both sides are
  // compared as strings, which lets the integer 0 match a stored 0.0.
  EXPECT_EQ(ValoreSql(dm->Connessione(),
                      QStringLiteral("select %1 from SCHEDESCONTO").arg(GetParam().colonna))
                .toString(),
            GetParam().atteso.toString());
}

// A rule may stop early and lack the closing bar. 1250 becomes 12.5, while "12,5" is not a whole
// number of hundredths and gives 0. In the long case RICACC is field 26, so 700 gives 7 and the
// two fields after it are dropped. Sheet names are cut at 25 characters, SIGLA at 5.
INSTANTIATE_TEST_SUITE_P(
    Listini, TestoScheda,
    ::testing::Values(
        CasoTesto{"PercentualeInCentesimi", "S;EDIL;A;;;X;1250;", "SC1", 12.5},
        CasoTesto{"NumeroNonInteroVaZero", "S;EDIL;A;;;X;12,5;", "SC1", 0},
        CasoTesto{"TestoNonNumericoVaZero", "S;EDIL;A;;;X;abc;", "SC1", 0},
        CasoTesto{"CampiInPiuIgnorati",
                  "S;EDIL;A;;;X;100;0;0;0;0;100;N;0;0;0;0;0;0;N;0;0;0;0;0;700;ALTRO;99;", "RICACC", 7},
        CasoTesto{"SchedaTagliataAllaColonna", "SCHEDA_CON_UN_NOME_MOLTO_LUNGO_OLTRE;EDIL;A;;;X;", "IDSCHEDA",
                  "SCHEDA_CON_UN_NOME_MOLTO_"},
        CasoTesto{"SiglaTagliataAllaColonna", "S;EDIL;ABCDEFG;;;X;", "SIGLA", "ABCDE"}),
    [](const auto& info) { return std::string(info.param.nome); });

// A workbook of sheet rules: the header row, then the rows given (numbers stay numbers).
bool foglioRegole(const QString& file, const QList<QStringList>& righe) {
  QByteArray dati;
  for (int r = 0; r < righe.size(); ++r) {
    // Spreadsheet rows count from 1, so the header at index 0 becomes row 1.
    const QByteArray n = QByteArray::number(r + 1);
    dati += "<row r=\"" + n + "\">";
    for (int c = 0; c < righe[r].size(); ++c) {
      const QString& v = righe[r][c];
      // The column is a single letter, so a row may have at most 26 cells. For example c = 1 in
      // the second row gives B2.
      const QByteArray ref = QByteArray(1, char('A' + c)) + n;
      bool numero = false;
      v.toDouble(&numero);
      // Text is written inline, which avoids a shared string table. It is not escaped, so cell
      // texts must not contain XML special characters. An empty string does not parse as a number
      // and becomes an empty text cell.
      dati += numero ? "<c r=\"" + ref + "\"><v>" + v.toUtf8() + "</v></c>"
                     : "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + v.toUtf8() + "</t></is></c>";
    }
    dati += "</row>";
  }
  return orv::test::scriviXlsx(file, {{"Foglio1", dati}});
}

TEST_F(RegoleScheda, FoglioImportatoEFoglioSenzaColonnaObbligatoria) {
  const QStringList colonne{"NOME_SCHEDA", "GRUPPO_LISTINO", "SIGLA", "FAM_SCO", "FAM_STAT",
                            "ARTICOLO",    "BASE_1",         "EXTRA_1", "RIC_1"};
  const QString buono = QDir(cartella.cartella()).filePath("schede.xlsx");
  ASSERT_TRUE(foglioRegole(buono, {colonne,
                                   {"SX", "EDIL", "ABB", "F", "G", "A1", "10", "2", "30"},
                                   {"SX", "EDIL", "ABB", "F", "G", "A2", "0", "0", "0"},  // says nothing
                                   {"SX", "EDIL", "BTI", "-", "-", "-", "5", "0", "0"}}));
  EXPECT_EQ(dm->ImportaSchedaScontiDaXLS(buono), "SX");
  // Three data rows give two rules, because the one whose discounts are all zero is not stored.
  // Dashes in the last three keys do not stop a row from being imported.
  EXPECT_EQ(regole("SX"), 2);
  // The next rule written takes the highest ID plus one.
  const qint64 massimo = ValoreSql(dm->Connessione(), "select max(ID) from SCHEDESCONTO").toLongLong();
  EXPECT_EQ(dm->InserisciSchedaSconti(regola("SY", "Z")), "OK");
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select ID from SCHEDESCONTO where IDSCHEDA='SY'").toLongLong(),
            massimo + 1);

  // The data row below also leaves out its article, so the other values stay under their own
  // headings and only the missing column can cause the refusal.
  QStringList senzaArticolo = colonne;
  senzaArticolo.removeAll("ARTICOLO");
  const QString manca = QDir(cartella.cartella()).filePath("manca.xlsx");
  ASSERT_TRUE(foglioRegole(manca, {senzaArticolo, {"SZ", "EDIL", "ABB", "F", "G", "10", "2", "30"}}));
  EXPECT_EQ(dm->ImportaSchedaScontiDaXLS(manca), "");
  EXPECT_EQ(regole("SZ"), 0);
}

TEST_F(RegoleScheda, FoglioDi251250E1RigheInLottiDa250) {
  const QStringList colonne{"NOME_SCHEDA", "GRUPPO_LISTINO", "SIGLA", "FAM_SCO", "FAM_STAT", "ARTICOLO",
                            "BASE_1",      "SOST_BASE",      "RIC_5"};
  struct Caso {
    int righe;
    QList<int> lotti;
  };
  // One row over the batch size, exactly the batch size, and a single row. With 250 rows there
  // must be no empty second batch.
  const Caso casi[] = {{251, {250, 1}}, {250, {250}}, {1, {1}}};
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.righe);
    // The cases share one database, so the previous rules go first and the count below belongs to
    // this case alone.
    EseguiSql(dm->Connessione(), "delete from SCHEDESCONTO where IDSCHEDA='SN'");
    QList<QStringList> righe{colonne};
    // Each row carries a single piece of information, which must be enough to have it stored: odd
    // rows have only the substitution flag, even rows only the 7 in RIC_5.
    for (int i = 0; i < c.righe; ++i)
      righe << QStringList{"SN", "EDIL", "ABB", "", "", QStringLiteral("A%1").arg(i), "0", i % 2 ? "S" : "N",
                           i % 2 ? "0" : "7"};  // RIC_5 alone, or SOST_BASE alone
    righe << QStringList{"SN", "", "ABB", "", "", "SENZAGRUPPO", "10", "N", "0"};  // skipped
    const QString f = QDir(cartella.cartella()).filePath("n.xlsx");
    ASSERT_TRUE(foglioRegole(f, righe));
    lotti.clear();
    EXPECT_EQ(dm->ImportaSchedaScontiDaXLS(f), "SN");
    EXPECT_EQ(lotti, c.lotti);
    EXPECT_EQ(regole("SN"), c.righe);
  }
}

// Importing into an empty table must not derive the generator's value from the highest ID, which
// would take it below 5000.
TEST_F(RegoleScheda, LImportazioneNonAbbassaMaiIlGeneratore) {
  EseguiSql(dm->Connessione(), "delete from SCHEDESCONTO");
  EseguiSql(dm->Connessione(), "ALTER SEQUENCE GEN_SCHEDESCONTO_ID RESTART WITH 5000");
  const QString f = QDir(cartella.cartella()).filePath("g.xlsx");
  ASSERT_TRUE(foglioRegole(f, {{"NOME_SCHEDA", "GRUPPO_LISTINO", "SIGLA", "FAM_SCO", "FAM_STAT", "ARTICOLO", "BASE_1"},
                               {"SG", "EDIL", "ABB", "", "", "", "0"}}));  // says nothing: no row
  EXPECT_EQ(dm->ImportaSchedaScontiDaXLS(f), "");
  // gen_id with a step of 0 reads the generator without moving it. An import that stores nothing
  // must leave it at 5000.
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select gen_id(GEN_SCHEDESCONTO_ID, 0) from RDB$DATABASE").toLongLong(), 5000);
  ASSERT_TRUE(foglioRegole(f, {{"NOME_SCHEDA", "GRUPPO_LISTINO", "SIGLA", "FAM_SCO", "FAM_STAT", "ARTICOLO", "BASE_1"},
                               {"SG", "EDIL", "ABB", "", "", "", "5"}}));
  EXPECT_EQ(dm->ImportaSchedaScontiDaXLS(f), "SG");
  // The first stored rule takes the number after 5000, and the generator ends on that same number,
  // so later inserts cannot reuse it.
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select ID from SCHEDESCONTO where IDSCHEDA='SG'").toLongLong(), 5001);
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select gen_id(GEN_SCHEDESCONTO_ID, 0) from RDB$DATABASE").toLongLong(), 5001);
}

}  // namespace
