/*
 * Checks the path from a spreadsheet to a database table: the small rule language that computes a
 * field from the cells of a row, the rules proposed from the sheet's headings, and the import that
 * applies them in batches. The rule tests need no database and feed cells through Riga. The import
 * tests go through Foglio, where righe has to come first, because both regole and importa read the
 * sheet it loaded. A failed import must leave the table as it was, even when emptying it had been
 * asked for.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QTemporaryDir>

#include "core/amministrazione/ImportazioneFoglio.h"
#include "platform/Excel.h"
#include "platform/Interazione.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using namespace orv;

// One sheet row: column -> cell.
std::function<QVariant(int)> Riga(const QVariantList& celle) {
  // Columns count from 1, as in the rules; any other number gives an invalid QVariant, like a
  // missing cell. The list is captured by copy, so the function can outlive its argument.
  return [celle](int c) { return c >= 1 && c <= celle.size() ? celle[c - 1] : QVariant(); };
}

struct CasoNumerico {
  const char* regola;
  QVariantList celle;
  // Empty when the rule cannot be evaluated and must yield no number at all.
  std::optional<double> atteso;
};
void PrintTo(const CasoNumerico& c, std::ostream* os) { *os << c.regola; }


class RegolaNumerica : public ::testing::TestWithParam<CasoNumerico> {};

// Presence is compared first and fatally, so both optionals are known to hold a value when they
// are dereferenced.
TEST_P(RegolaNumerica, Valuta) {
  const std::optional<double> v = ValutaRegolaNumerica(GetParam().regola, Riga(GetParam().celle));
  ASSERT_EQ(v.has_value(), GetParam().atteso.has_value()) << GetParam().regola;
  if (v) {
    EXPECT_DOUBLE_EQ(*v, *GetParam().atteso);
  }
}

// A bare number in a rule is a column and $ marks a constant: "3*$1.22" with 10 in column 3 gives
// 12.2, and "$5/$2" needs no cells. In "(1+2)/2" the divisor is column 2 as well, so 3 and 4 give
// 7/4 = 1.75. The text "1.234,5" is read as 1234.5 and doubled to 2469. Text that is no number, an
// unfinished rule and a division by column 0, which Riga answers with an empty value, all give no
// result.
INSTANTIATE_TEST_SUITE_P(
    Casi, RegolaNumerica,
    ::testing::Values(CasoNumerico{"$5/$2", {}, 2.5}, CasoNumerico{"3*$1.22", {"", "", 10.0}, 12.2},
                      CasoNumerico{"2+4", {"", 1.5, "", "2"}, 3.5},
                      // Number cells enter with a point; a text typed the Italian way too.
                      CasoNumerico{"1*2", {"1.234,5", 2.0}, 2469.0},
                      CasoNumerico{"(1+2)/2", {3.0, 4.0}, 1.75},
                      CasoNumerico{"1", {"abc"}, std::nullopt}, CasoNumerico{"1+", {1.0}, std::nullopt},
                      CasoNumerico{"1/0", {1.0}, std::nullopt}));

// In a text rule + joins columns instead of adding them, and quoted pieces are taken literally.
TEST(RegolaTesto, ColonneFunzioniETestiFissi) {
  const auto r = Riga({"Mario", "IT60X0542811101000000123456", "Rossi", 5428.0});
  EXPECT_EQ(ValutaRegolaTesto("1+3", r), "MarioRossi");
  EXPECT_EQ(ValutaRegolaTesto("3+' '+1", r), "Rossi Mario");
  // Column 2, from character 6 counted from 1, five characters long: after "IT60X" come "05428".
  // The leading zero survives because the result stays text.
  EXPECT_EQ(ValutaRegolaTesto("ESTRAI_CARATTERI(2,6,5)", r), "05428");
  // The inner expression is joined first into "Mario-Rossi", then split at the dash; pieces count
  // from 1, so 2 is "Rossi".
  EXPECT_EQ(ValutaRegolaTesto("ESTRAI_SEPARATOR(1+'-'+3,'-',2)", r), "Rossi");
  // A whole number held as a double is written without a decimal part.
  EXPECT_EQ(ValutaRegolaTesto("4", r), "5428");
}

// Dropping column 5 on an empty rule gives "5", on a filled one appends "+5", and inside a
// function it replaces the placeholder col.
TEST(RegoleFoglio, TrascinamentiENomi) {
  EXPECT_EQ(RegolaConColonna("", 5), "5");
  EXPECT_EQ(RegolaConColonna("2", 5), "2+5");
  EXPECT_EQ(RegolaConColonna("ESTRAI_CARATTERI(col,1,3)", 5), "ESTRAI_CARATTERI(5,1,3)");
  EXPECT_EQ(AggiungiCampoChiave(AggiungiCampoChiave("", "CODICE"), "ABI"), "CODICE;ABI");
  EXPECT_EQ(NomeConfigurazioneFoglio("cfg soggetti 2"), "CFGSOGGETTI2");
  EXPECT_EQ(ClasseTipoCampo(16, -2), "numerico");
  EXPECT_EQ(ClasseTipoCampo(8), "intero");
  EXPECT_EQ(ClasseTipoCampo(23), "boolean");
}

// A program folder with the current structure and a sheet written for the test.
struct Foglio {
  test::ProgrammaDM p;
  QTemporaryDir dir;
  CartellaExcel x;

  // Headings go on row 1 and data row r, counted from 0, on sheet row r + 2. It returns void
  // because the fatal assertions below need it.
  void righe(const QStringList& intestazioni, const QList<QVariantList>& righe) {
    x.nuova("Dati");
    FoglioExcel& f = x.foglio(1);
    for (int c = 0; c < intestazioni.size(); ++c) f.impostaCella(1, c + 1, intestazioni[c]);
    for (int r = 0; r < righe.size(); ++r)
      for (int c = 0; c < righe[r].size(); ++c) f.impostaCella(r + 2, c + 1, righe[r][c]);
    // Through the file, as the window reads it.
    const QString file = dir.filePath("foglio.xlsx");
    ASSERT_TRUE(x.salva(file));
    ASSERT_TRUE(x.apri(file));
  }
  // Proposes the rules by comparing the loaded headings with the table's fields. It returns a
  // value, so it can only use a non-fatal check; if the table is refused the configuration comes
  // back without rules.
  ConfigurazioneFoglio regole(const QString& tabella) {
    ConfigurazioneFoglio c;
    const auto r = RegoleDaTabella(p.db(), tabella, x);
    EXPECT_TRUE(r.has_value());
    if (r) c.regole = *r;
    return c;
  }
  EsitoImportazioneFoglio importa(const QString& tabella, const ConfigurazioneFoglio& c) {
    ImportazioneFoglio i(p.db(), p.interazione);
    return i.Importa(tabella, *x.foglioAttivo(), c);
  }
};

// 101 rows do not fit in one batch, so two are expected. The sheet has no CODICE column: the code
// is composed from the bank and branch numbers, the first row giving "05100-11101", and INTERNO is
// filled with "N" though no column supplies it.
TEST(ImportazioneFoglio, CentoUnaRigheInDueLottiEBancheSenzaCodice) {
  Foglio f;
  QList<QVariantList> righe;
  for (int i = 0; i < 101; ++i) righe << QVariantList{QString("05%1").arg(100 + i), "11101", "BANCA"};
  f.righe({"ABI", "CAB", "BANCA"}, righe);
  ConfigurazioneFoglio c = f.regole("BAPP");
  const auto e = f.importa("BAPP", c);
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  EXPECT_EQ(e.righe, 101);
  EXPECT_EQ(e.lotti, 2);
  EXPECT_EQ(f.p.valore("select count(*) from BAPP where CODICE = '05100-11101'").toInt(), 1);
  EXPECT_EQ(f.p.valore("select INTERNO from BAPP where CODICE = '05100-11101'").toString().trimmed(), "N");
  // More than ten rows show the progress.
  ASSERT_EQ(f.p.interazione.avanzamenti.size(), 1);
  EXPECT_EQ(f.p.interazione.avanzamenti[0]->richiesta.titolo, "Importazione BAPP da foglio XLS...");
}

// The old row must survive although the table was to be emptied first: the deletion and the rows
// already written are undone together with the refused one.
TEST(ImportazioneFoglio, UnaRigaRifiutataAnnullaTuttoEDiceLaRiga) {
  Foglio f;
  f.p.sql("insert into BAPP (CODICE, ABI, CAB) values ('VECCHIO', '1', '2')");
  // The third data row (sheet row 4) is longer than the column.
  f.righe({"CODICE", "ABI", "CAB"},
          {{"A", "1", "1"}, {"B", "1", "2"}, {QString(300, 'X'), "1", "3"}});
  ConfigurazioneFoglio c = f.regole("BAPP");
  c.azzera = true;
  const auto e = f.importa("BAPP", c);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.rigaFoglio, 4);
  EXPECT_TRUE(e.errore.startsWith("La riga 4 del foglio")) << e.errore.toStdString();
  EXPECT_EQ(f.p.valore("select count(*) from BAPP").toInt(), 1);
  EXPECT_EQ(f.p.valore("select CODICE from BAPP").toString().trimmed(), "VECCHIO");
}

// A key of 0 asks for a generated one, while 500 is kept. The identifier is the name in capitals
// without blanks, cut to nine characters, plus the key: "ROSSIIMPI_" and the new number, or
// "BIANCHI_500".
TEST(ImportazioneFoglio, SoggettiConChiaviGenerateEGeneratoreRiallineato) {
  Foglio f;
  f.righe({"PROGRESSIVO", "RAGSOC"}, {{0.0, "Rossi Impianti Srl"}, {500.0, "Bianchi"}});
  ConfigurazioneFoglio c = f.regole("SOGGETTI");
  const auto e = f.importa("SOGGETTI", c);
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  const qint64 nuovo =
      f.p.valore("select PROGRESSIVO from SOGGETTI where RAGSOC = 'Rossi Impianti Srl'").toLongLong();
  EXPECT_GT(nuovo, 0);
  EXPECT_EQ(f.p.valore("select IDENTIFICATIVO from SOGGETTI where PROGRESSIVO = 500").toString(),
            "BIANCHI_500");
  EXPECT_EQ(f.p.valore("select IDENTIFICATIVO from SOGGETTI where PROGRESSIVO = ?", {nuovo}).toString(),
            QString("ROSSIIMPI_%1").arg(nuovo));
  // A step of 0 reads the generator without advancing it. It must stand at the highest key in use,
  // or later inserts could collide with the imported 500.
  EXPECT_EQ(f.p.valore("select gen_id(GEN_SOGGETTI_ID, 0) from RDB$DATABASE").toLongLong(),
            std::max<qint64>(nuovo, 500));
}

// Whole-number fields round halves to the even neighbour: 5/2 = 2.5 is stored as 2 in NDILAZ, 7/2
// = 3.5 as 4 in G1.
TEST(ImportazioneFoglio, InteriArrotondatiDecimaliConLaScala) {
  Foglio f;
  f.righe({"CODICE", "X", "Y"}, {{"R1", 5.0, 2.0}, {"R2", 7.0, 2.0}});
  ConfigurazioneFoglio c = f.regole("PAGAMENTI");
  for (RegolaFoglio& r : c.regole) {
    if (r.NOMECAMPO == "NDILAZ") r.REGOLA = "$5/$2";
    if (r.NOMECAMPO == "G1") r.REGOLA = "2/3";
    if (r.NOMECAMPO == "P1") r.REGOLA = "2/3";
    // The OK mark depends on the rule, so it is refreshed after the rule is changed by hand.
    r.AggiornaOk();
  }
  const auto e = f.importa("PAGAMENTI", c);
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  EXPECT_EQ(f.p.valore("select NDILAZ from PAGAMENTI where CODICE = 'R1'").toInt(), 2);
  EXPECT_EQ(f.p.valore("select G1 from PAGAMENTI where CODICE = 'R2'").toInt(), 4);
  // A decimal share keeps its decimals instead of being cut to a whole number.
  EXPECT_NEAR(f.p.valore("select P1 from PAGAMENTI where CODICE = 'R1'").toDouble(), 2.5, 1e-9);
}

// A sheet with headings only is a valid import: no batch runs, yet the requested emptying still
// takes place.
TEST(ImportazioneFoglio, FoglioSoloIntestazioneConAzzera) {
  Foglio f;
  f.p.sql("insert into BAPP (CODICE, ABI, CAB) values ('VECCHIO', '1', '2')");
  f.righe({"CODICE"}, {});
  ConfigurazioneFoglio c = f.regole("BAPP");
  c.azzera = true;
  const auto e = f.importa("BAPP", c);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.lotti, 0);
  EXPECT_EQ(f.p.valore("select count(*) from BAPP").toInt(), 0);
}

// A table name must be a plain, existing one before it gets near any SQL text, and each key field
// must belong to the table. The statement quotes its identifiers; 40 characters reach just past
// the first field.
TEST(ImportazioneFoglio, TabelleENomiNonValidi) {
  Foglio f;
  f.righe({"CODICE"}, {{"A"}});
  EXPECT_FALSE(RegoleDaTabella(f.p.db(), "BAPP; DROP TABLE X", f.x).has_value());
  EXPECT_FALSE(RegoleDaTabella(f.p.db(), "NONESISTE", f.x).has_value());
  ConfigurazioneFoglio c = f.regole("BAPP");
  c.campiChiave = "CODICE;ALTRO";
  const auto e = f.importa("BAPP", c);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.errore, "Il campo chiave ALTRO non appartiene alla tabella BAPP.");
  EXPECT_EQ(ImportazioneFoglio(f.p.db(), f.p.interazione).Istruzione("BAPP", f.regole("BAPP")).left(40),
            "Update or Insert into \"BAPP\" (\"CODICE\", ");
}

// A saved configuration must come back with its rules, marks, emptying flag and key fields.
// Loading also tells an empty file (Vuota) from one that cannot be opened (Illeggibile).
TEST(ConfigurazioneFoglio, SalvaERilegge) {
  QTemporaryDir dir;
  ConfigurazioneFoglio c;
  RegolaFoglio r;
  r.NOMECAMPO = "RAGSOC";
  r.TIPO = 37;
  r.TIPO2 = "stringa";
  r.REGOLA = "1+3";
  r.AggiornaOk();
  c.regole << r;
  c.azzera = true;
  c.campiChiave = "CODICE;ABI";
  const QString file = dir.filePath("CFG_SOGGETTI.txt");
  ASSERT_TRUE(SalvaConfigurazioneFoglio(file, c));
  ConfigurazioneFoglio letta;
  ASSERT_EQ(CaricaConfigurazioneFoglio(file, letta), EsitoCaricamento::Caricata);
  ASSERT_EQ(letta.regole.size(), 1);
  EXPECT_EQ(letta.regole[0].REGOLA, "1+3");
  EXPECT_EQ(letta.regole[0].OK, "S");
  EXPECT_TRUE(letta.azzera);
  EXPECT_EQ(letta.campiChiave, "CODICE;ABI");
  QFile vuoto(dir.filePath("vuoto.txt"));
  vuoto.open(QIODevice::WriteOnly);
  vuoto.close();
  EXPECT_EQ(CaricaConfigurazioneFoglio(vuoto.fileName(), letta), EsitoCaricamento::Vuota);
  EXPECT_EQ(CaricaConfigurazioneFoglio(dir.filePath("manca.txt"), letta), EsitoCaricamento::Illeggibile);
}

}  // namespace
