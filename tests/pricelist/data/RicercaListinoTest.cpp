// Search over the 27 partitions of a list, by code, barcode and words, on a real database.
#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "pricelist/data/UDMPexoral.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::QueryListino;
using orv::TDMPexoral;
using orv::test::Articolo;
using orv::test::CartellaListini;
using orv::test::EseguiSql;
using orv::test::ValoreSql;

// Reads the rows through to the end, so the result is used up: a second call on the same query
// gives an empty list until it is opened again.
QStringList codici(QueryListino& q) {
  QStringList r;
  const int colonna = q.query.record().indexOf("SIGLACODICE");
  while (q.query.next()) r << q.query.value(colonna).toString();
  return r;
}

// Keeps the column order, so comparing two lists also catches columns that are the same but
// swapped.
QStringList nomi(const QSqlRecord& r) {
  QStringList n;
  for (int i = 0; i < r.count(); ++i) n << r.fieldName(i);
  return n;
}

// Tables named in a statement: the partitions it reads. A word search goes through the word
// index: it reads only the partitions holding candidates (joined to them), a lone one beside an
// empty companion.
int tabelleLette(const QString& sql, const QString& prefisso) {
  // The count is textual and case sensitive: it relies on the statement writing from and join in
  // lower case, with single blanks and the prefix followed by an underscore.
  return int(sql.count(" from " + prefisso + "_") + sql.count(" join " + prefisso + "_"));
}

// The brand and the number together make the SIGLACODICE, such as ABB123. The set is chosen to
// overlap: 3MX1 starts with a digit and has ABB999 as its second code, VIMABB1 holds ABB1 in the
// middle of its code, AB77 shares only two letters with the ABB articles, and one description is
// in mixed case.
const QList<Articolo> kArticoli{
    {"ABB", "123", "INTERRUTTORE BIPOLARE 16A", "8012345678901", "", ""},
    {"ABB", "124", "PRESA SCHUKO", "", "8012345678918", ""},
    {"BTI", "0001", "Interruttore unipolare", "", "", ""},
    {"3M", "X1", "NASTRO ISOLANTE", "8000000000017", "", "ABB999"},
    {"VIM", "ABB1", "PLACCA PER INTERRUTTORE", "", "", "K-ABB"},
    {"AB", "77", "TUBO RAME", "", "", ""},
};

class Ricerca : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no search is tried on a list that
    // was not made.
    ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
    orv::test::InserisciArticoli(dm->Connessione(), "EDIL", kArticoli);
  }
  CartellaListini cartella;
  std::unique_ptr<TDMPexoral> dm = cartella.avvia();
};

// One search and what it must give. like looks for the code anywhere instead of at the start,
// codice2 looks in the second code too, attesi lists the codes in the order the rows come, and
// tabelle is the number of partitions that the statement may read.
struct CasoRicerca {
  const char* nome;
  const char* codice;
  const char* filtro;
  bool like;
  bool codice2;
  QStringList attesi;
  int tabelle;
};
void PrintTo(const CasoRicerca& c, std::ostream* os) { *os << c.nome; }
class RicercaCasi : public Ricerca, public ::testing::WithParamInterface<CasoRicerca> {};

TEST_P(RicercaCasi, TrovaGliArticoliAttesiNellePartizioniGiuste) {
  const CasoRicerca& c = GetParam();
  QueryListino q;
  // The return value is the number of matches, negative on failure, and the open query is left in
  // q for reading the rows.
  const int n = dm->PreparaQuery(q, "", "EDIL", c.codice, c.filtro, c.like, 5, c.codice2);
  ASSERT_GE(n, 0) << dm->UltimoErrore().toStdString();
  EXPECT_EQ(n, c.attesi.size());
  EXPECT_EQ(q.tag, n);
  EXPECT_EQ(tabelleLette(q.sql, "EDIL"), c.tabelle) << q.sql.toStdString();
  // An empty code is contained in any text, so the check counts only when there is a code. The
  // upper-case form is looked for because that is how a code typed in lower case would show up in
  // the statement.
  EXPECT_FALSE(q.sql.contains(QString(c.codice).toUpper()) && *c.codice) << "values are bound";
  // The rows are read by the columns the statement names, never the driver's description.
  EXPECT_TRUE(q.colonneListino);
  EXPECT_EQ(nomi(q.struttura()), nomi(q.query.record()));
  // Compared without sorting, so the order of the rows is checked too. It comes last because
  // codici() uses up the query.
  EXPECT_EQ(codici(q), c.attesi);
}

// The number of tables follows from what can be ruled out. A code prefix fixes the first character
// and so one partition. A barcode, a match anywhere or a search in the second code can be in any
// of the 27. The word interruttore has candidates under A, B and V, hence 3. The underscore in AB_
// still stands for any one character, so AB77 is found with the ABB articles.
INSTANTIATE_TEST_SUITE_P(
    Listini, RicercaCasi,
    ::testing::Values(
        CasoRicerca{"EanDiUnArticolo", "8012345678901", "", false, false, {"ABB123"}, 27},
        CasoRicerca{"EanIgnoraLeParole", "8012345678901", "PIPPO", true, true, {"ABB123"}, 27},
        CasoRicerca{"EanDellaConfezione", " 8012345678918 ", "", false, false, {"ABB124"}, 27},
        CasoRicerca{"EanNellaPartizioneZero", "8000000000017", "", false, false, {"3MX1"}, 27},
        CasoRicerca{"DodiciCifreEUnaLetteraSonoUnCodice", "801234567890A", "", false, false, {}, 1},
        CasoRicerca{"PrefissoLeggeUnaPartizione", "abb", "", false, false, {"ABB123", "ABB124"}, 1},
        CasoRicerca{"JollyNelCodiceRestaJolly", "AB_", "", false, false,
                    {"AB77", "ABB123", "ABB124"}, 1},
        CasoRicerca{"PrefissoConCodice2LeggeTutte", "ABB", "", false, true,
                    {"3MX1", "ABB123", "ABB124"}, 27},
        CasoRicerca{"OvunqueNelCodice", "BB1", "", true, false, {"ABB123", "ABB124", "VIMABB1"}, 27},
        CasoRicerca{"OvunqueAncheNelCodice2", "K-A", "", true, true, {"VIMABB1"}, 27},
        CasoRicerca{"ParoleConEcommerciale", "", "interruttore & bipolare", false, false,
                    {"ABB123"}, 2},
        CasoRicerca{"ParoleConPiuEBlank", "", "INTERRUTTORE+ BIPOLARE", false, false, {"ABB123"}, 2},
        CasoRicerca{"UnaParolaSenzaRiguardoAlleMaiuscole", "", "interruttore", false, false,
                    {"ABB123", "BTI0001", "VIMABB1"}, 3},
        CasoRicerca{"CodiceEParole", "ABB", "presa", false, false, {"ABB124"}, 1},
        CasoRicerca{"NienteDaCercareDaTutto", "", "", false, false,
                    {"3MX1", "AB77", "ABB123", "ABB124", "BTI0001", "VIMABB1"}, 27},
        CasoRicerca{"ApiceNelCodiceNonRompeNulla", "A'B", "O'", false, false, {}, 1}),
    [](const auto& info) { return std::string(info.param.nome); });

// The statement can be edited and opened again with the values already bound. This works only
// while the percent sign is in the SQL text and not in the bound value: once it is removed, ABB12
// equals no code, though it was the prefix of two, and ABB123 equals exactly one.
TEST_F(Ricerca, PrefissoResoEsattoConGliStessiValori) {
  QueryListino q;
  ASSERT_EQ(dm->PreparaQuery(q, "", "EDIL", "ABB12", "", false, 0, false), 2);
  // The query is closed before its text is changed, and apri() then runs the edited statement.
  q.chiudi();
  q.sql.replace(" LIKE ", " = ");
  q.sql.remove('%');
  ASSERT_TRUE(q.apri(dm->Connessione()));
  EXPECT_EQ(codici(q), QStringList{});
  ASSERT_EQ(dm->PreparaQuery(q, "", "EDIL", "ABB123", "", false, 0, false), 1);
  q.chiudi();
  q.sql.replace(" LIKE ", " = ");
  q.sql.remove('%');
  ASSERT_TRUE(q.apri(dm->Connessione()));
  EXPECT_EQ(codici(q), QStringList{"ABB123"});
}

// The group name LISTINI_METEL is not a table prefix: the search must go to the MET tables and
// leave EDIL alone.
TEST_F(Ricerca, GruppoMetelLeggeLeTabelleMet) {
  orv::test::InserisciArticoli(dm->Connessione(), "MET", {{"FAE", "9", "CAVO", "", "", ""}});
  QueryListino q;
  EXPECT_EQ(dm->PreparaQuery(q, "", "LISTINI_METEL", "", "cavo", false, 0, false), 1);
  EXPECT_EQ(tabelleLette(q.sql, "MET"), 2);
  EXPECT_EQ(tabelleLette(q.sql, "EDIL"), 0);
  EXPECT_EQ(codici(q), QStringList{"FAE9"});
}

// A malformed group name and one without tables end the same way, with -1 and the query left
// closed, so a caller has a single failure to test for.
TEST_F(Ricerca, GruppoNonValidoOFallitoDaMenoUno) {
  QueryListino q;
  EXPECT_EQ(dm->PreparaQuery(q, "", "EDIL X", "", "", false, 0, false), -1);
  EXPECT_EQ(dm->PreparaQuery(q, "", "NONCE", "", "", false, 0, false), -1);  // no such tables
  EXPECT_FALSE(q.aperta);
}

// Over 15000 matches without a code: each partition gives at most 250 rows, in code order.
TEST(RicercaGrande, OltreQuindicimilaSenzaCodiceCinquantaPerPartizione) {
  CartellaListini cartella;
  auto dm = cartella.avvia();
  ASSERT_TRUE(dm->CreaTabellaListino("BIG"));
  QList<Articolo> molti;
  // Odd numbers go to A and even ones to B, 10000 each. The codes all have six digits, so their
  // order as text is also their order as numbers.
  for (int i = 0; i < 20000; ++i)
    molti << Articolo{i % 2 ? "A" : "B", QString::number(100000 + i), "ARTICOLO DI PROVA", "", "", ""};
  for (int i = 0; i < 5; ++i) molti << Articolo{"C", QString::number(i), "ALTRO ARTICOLO", "", "", ""};
  // Loaded as the loaders do: without index upkeep and trigger work.
  dm->AttivaDisattivaIndiciTriggerListino("BIG", false);
  orv::test::InserisciArticoli(dm->Connessione(), "BIG", molti);
  dm->AttivaDisattivaIndiciTriggerListino("BIG", true);
  QueryListino q;
  // The value returned counts all the matches, while the rows that can be read are capped: A and B
  // give 250 each and C its 5.
  EXPECT_EQ(dm->PreparaQuery(q, "", "BIG", "", "", false, 0, false), 20005);
  QStringList righe = codici(q);
  EXPECT_EQ(righe.size(), 250 + 250 + 5);
  QStringList ordinate = righe;
  ordinate.sort();
  EXPECT_EQ(righe, ordinate);
  // With the words matching every row the cap holds too; with a code it does not.
  EXPECT_EQ(dm->PreparaQuery(q, "", "BIG", "", "articolo", false, 0, false), 20005);
  EXPECT_EQ(codici(q).size(), 505);
  // Each number in A begins with 1, so the prefix A1 takes that whole partition and all 10000 rows
  // come back.
  EXPECT_EQ(dm->PreparaQuery(q, "", "BIG", "A1", "", false, 0, false), 10000);
  EXPECT_EQ(codici(q).size(), 10000);
}

struct CasoDescr {
  const char* nome;
  const char* testo;
  bool sigla;
  int massimo;
  QStringList attesi;
};
void PrintTo(const CasoDescr& c, std::ostream* os) { *os << c.nome; }
class RicercaDescr : public Ricerca, public ::testing::WithParamInterface<CasoDescr> {};

TEST_P(RicercaDescr, InizioDellaDescrizione) {
  const CasoDescr& c = GetParam();
  QueryListino q;
  // Unlike PreparaQuery this returns 0 on success and not a count, so the number of rows is known
  // only by reading them.
  ASSERT_EQ(dm->PreparaQueryDescr(q, "EDIL", c.testo, c.sigla, c.massimo), 0)
      << dm->UltimoErrore().toStdString();
  EXPECT_EQ(q.tag, 0);
  EXPECT_TRUE(q.colonneListino);
  EXPECT_EQ(nomi(q.struttura()), nomi(q.query.record()));
  QStringList r = codici(q);
  // Sorted here because this test makes no claim on the order of the rows.
  r.sort();
  EXPECT_EQ(r, c.attesi);
}

// Without the brand the text must match the start of the description, case included: INTERRUTTORE
// finds neither BTI0001, written in mixed case, nor VIMABB1, where the word comes later. With the
// brand the first word is the producer and case is ignored. A lone "ab" takes the brand AB and not
// ABB.
INSTANTIATE_TEST_SUITE_P(
    Listini, RicercaDescr,
    ::testing::Values(CasoDescr{"TutteLePartizioni", "INTERRUTTORE", false, 0, {"ABB123"}},
                      CasoDescr{"DescrizioneComeScritta", "Interruttore", false, 0, {"BTI0001"}},
                      CasoDescr{"SiglaEParola", "ABB presa", true, 0, {"ABB124"}},
                      CasoDescr{"DueLettereDannoTuttoIlProduttore", "ab", true, 0, {"AB77"}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(Ricerca, DescrizioneConLimiteDiRighe) {
  QueryListino q;
  // With no text all six articles would qualify, so the two rows come from the limit alone.
  ASSERT_EQ(dm->PreparaQueryDescr(q, "EDIL", "", false, 2), 0);
  EXPECT_EQ(q.limiteRighe, 2);
  EXPECT_EQ(codici(q).size(), 2);
  EXPECT_EQ(dm->PreparaQueryDescr(q, "EDIL", "#", true, 0), 0);  // the partition _0
  EXPECT_EQ(codici(q), QStringList{});
  // A group name with a character that cannot be in a table name is refused, as in PreparaQuery.
  EXPECT_EQ(dm->PreparaQueryDescr(q, "EDIL;", "", false, 0), -1);
}

}  // namespace
