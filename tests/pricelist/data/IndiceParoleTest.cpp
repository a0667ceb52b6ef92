// The word index of a list: a search through it gives the same rows, count and order as the
// scan of the partitions, it stays current with rows written while its triggers are on, it is
// rebuilt when a load turns the list back on, and the partitions keep their 52 columns.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>

#include "pricelist/data/IndiceParole.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::QueryListino;
using orv::TDMPexoral;
using orv::parole::IndiceParole;
using orv::test::Articolo;
using orv::test::CartellaListini;
using orv::test::EseguiSql;
using orv::test::ValoreSql;

// What one search gave, in a form two searches can be compared by. n is the count announced by
// PreparaQuery and may exceed the rows fetched: the large test below has 15240 against 540.
struct Esito {
  int n = -1;
  QStringList codici;  // in the search's order
  QStringList righe;   // every column, sorted
  bool conIndice = false;
};

Esito cerca(TDMPexoral& dm, const QString& codice, const QString& filtro, bool like, bool codice2) {
  QueryListino q;
  Esito e;
  e.n = dm.PreparaQuery(q, "", "EDIL", codice, filtro, like, 0, codice2);
  // The prepared SQL itself shows which way was taken: a search through the index names the
  // candidates procedure, a scan does not.
  e.conIndice = q.sql.contains(orv::parole::ProceduraCandidati);
  // The driver reads the catalogue on every record(): once is enough.
  const QSqlRecord campi = q.query.record();
  const int colonnaCodice = campi.indexOf("SIGLACODICE");
  while (q.query.next()) {
    e.codici << q.query.value(colonnaCodice).toString();
    QStringList valori;
    // Each row becomes one text of its columns joined by a bar, so a difference in any column
    // shows up.
    for (int i = 0; i < campi.count(); ++i) valori << q.query.value(i).toString();
    e.righe << valori.join('|');
  }
  // Rows with the same code, like the three DUP1, have no fixed order among themselves. Sorting
  // the full rows compares content alone, while codici still checks the order of the codes.
  e.righe.sort();
  return e;
}

// Hand-made descriptions for what a word index could get wrong, and generated ones around them.
const QList<Articolo> kFatti{
    {"ABB", "1", "INTERRUTTORE BIPOLARE 16A", "", "", ""},
    {"ABB", "2", "interruttore unipolare", "", "", ""},
    {"BTI", "1", "Presa Città più forte", "", "", ""},
    {"BTI", "2", "PRESA CITTA PIU", "", "", ""},
    {"CAV", "1", "Raccordo 1/2\" x 3/4\" ottone-cromato", "", "", ""},
    {"CAV", "2", "TUBO RAME Ø16 F.LLI ROSSI", "", "", ""},
    {"CAV", "3", "tubo  rame (doppio spazio)", "", "", ""},
    {"DUP", "1", "RIGA DOPPIA UGUALE", "", "", ""},
    {"DUP", "1", "RIGA DOPPIA UGUALE", "", "", ""},
    {"DUP", "1", "RIGA DOPPIA DIVERSA", "", "", ""},
    {"ZED", "9", "l'acqua:calda;fredda", "", "", "ABB-ALT"},
    {"1AB", "7", "A B C", "", "", ""},
    {"ABB", "3", "", "", "", ""},
};

// Six hundred articles with 1 to 6 words each, drawn from words with accents, punctuation, mixed
// case and single letters.
QList<Articolo> generati() {
  static const char* const parole[] = {
      "interruttore", "BIPOLARE", "Città",   "più",   "TUBO",  "rame",    "1/2",  "3/4\"",
      "F.LLI",        "raccordo", "Ø16",     "M.T.",  "a",     "b",       "PVC",  "l'acqua",
      "x",            "OTTONE",   "cromato", "Presa", "16A",   "uguale"};
  // 3M and #X begin with a digit and a symbol, so the partitions that are not for letters get rows
  // as well.
  static const char* const sigle[] = {"ABB", "BTI", "CAV", "3M", "ZED", "AB", "#X", "QUA"};
  // The fixed seed gives the same articles on every run, so a failure can be repeated.
  QRandomGenerator g(29);
  QList<Articolo> r;
  for (int i = 0; i < 600; ++i) {
    QStringList d;
    const int quante = 1 + int(g.bounded(6));
    for (int w = 0; w < quante; ++w) d << QString::fromUtf8(parole[g.bounded(int(std::size(parole)))]);
    const char* sigla = sigle[g.bounded(int(std::size(sigle)))];
    // Codes G0 to G599 are unique and never clash with the hand-made ones. About one description
    // in three is joined by hyphens, which must split words as blanks do. The 40 alternative codes
    // are shared by 15 articles each.
    r << Articolo{sigla, QStringLiteral("G%1").arg(i), d.join(g.bounded(3) == 0 ? "-" : " "), "", "",
                  QStringLiteral("ALT%1").arg(i % 40)};
  }
  return r;
}

class IndiceParoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
    ASSERT_TRUE(indice().Valido());  // a new list's index is valid at once
    orv::test::InserisciArticoli(dm->Connessione(), "EDIL", kFatti + generati());
    // The inserts ran with the triggers on; the rebuild then makes each test start from a freshly
    // built index.
    ASSERT_TRUE(dm->RicostruisciIndiceParole("EDIL"));
  }
  // A new object on every call is enough, because the index and its validity are kept in the
  // database. Invalida() on a temporary therefore changes what dm's searches do.
  IndiceParole indice() { return IndiceParole(dm->Connessione(), "EDIL"); }
  CartellaListini cartella;
  std::unique_ptr<TDMPexoral> dm = cartella.avvia();
};

// One search with its expected route. indice is not an input: it says whether the index must be
// chosen.
struct CasoParole {
  const char* nome;
  const char* codice;
  const char* filtro;
  bool like;
  bool codice2;
  bool indice;  // whether the index narrows this search
};
void PrintTo(const CasoParole& c, std::ostream* os) { *os << c.nome; }

class StesseRighe : public IndiceParoleTest, public ::testing::WithParamInterface<CasoParole> {
 protected:
  // The search through the index, then the same search over the partitions alone.
  void confronta() {
    const CasoParole& c = GetParam();
    const QString codice = QString::fromUtf8(c.codice), filtro = QString::fromUtf8(c.filtro);
    const Esito conIndice = cerca(*dm, codice, filtro, c.like, c.codice2);
    // The index goes first because this step switches it off for the rest of the test. The same
    // call to cerca then has only the partitions to read.
    ASSERT_TRUE(indice().Invalida());
    const Esito scansione = cerca(*dm, codice, filtro, c.like, c.codice2);
    EXPECT_FALSE(scansione.conIndice);
    // Where indice is false both searches are scans, and the comparison of rows says little. What
    // counts there is that the index was left aside.
    EXPECT_EQ(conIndice.conIndice, c.indice);
    // Two searches that failed alike would still be equal, so a negative count is ruled out first.
    EXPECT_GE(conIndice.n, 0);
    EXPECT_EQ(conIndice.n, scansione.n);
    EXPECT_EQ(conIndice.codici, scansione.codici);
    EXPECT_EQ(conIndice.righe, scansione.righe);
  }
};

TEST_P(StesseRighe, DellaScansione) { confronta(); }

// A rebuild that writes its words in small batches (a word then has several rows) gives the
// same rows too.
TEST_P(StesseRighe, DellaScansioneAncheAPezzi) {
  // The limit belongs to this object, so the same one must do the rebuild; another call to
  // indice() would not carry it.
  IndiceParole aPezzi = indice();
  aPezzi.ImpostaLimiteRaccolta(2000);
  ASSERT_TRUE(aPezzi.Ricostruisci());
  // Rows minus distinct words is above zero only if some word has more than one row: 3 rows for 2
  // words give 1. Without this check the small batches might never have happened.
  EXPECT_GT(ValoreSql(dm->Connessione(), "select count(*) - count(distinct PAROLA) from EDIL_PAROLE").toInt(), 0);
  confronta();
}

// The index needs at least one word in the filter, so a lone hyphen or dot goes to the scan. A
// plain code prefix and an EAN go there too, while a code sought anywhere, or with codice2, still
// uses it. A word that no article has keeps the index and finds nothing. RUTT must be found inside
// INTERRUTTORE, so matching whole words is not enough.
INSTANTIATE_TEST_SUITE_P(
    Listini, StesseRighe,
    ::testing::Values(
        CasoParole{"Minuscole", "", "interruttore", false, false, true},
        CasoParole{"TreParole", "", "interruttore + bipolare + 16a", false, false, true},
        CasoParole{"Accenti", "", "città + più", false, false, true},
        CasoParole{"AccentoMancante", "", "CITTA", false, false, true},
        CasoParole{"Punteggiatura", "", "1/2\" & 3/4", false, false, true},
        CasoParole{"ParolaPuntata", "", "F.LLI", false, false, true},
        CasoParole{"DentroUnaParolaPiuLunga", "", "RUTT", false, false, true},
        CasoParole{"TermineConUnBlank", "", "TUBO RAME", false, false, true},
        CasoParole{"DueBlankNelTesto", "", "TUBO  RAME", false, false, true},
        CasoParole{"UnaLettera", "", "A", false, false, true},
        CasoParole{"DueLettere", "", "a + b", false, false, true},
        CasoParole{"Apostrofo", "", "L'ACQUA:CALDA", false, false, true},
        CasoParole{"SimboloFuoriAscii", "", "Ø16", false, false, true},
        CasoParole{"RigheDoppie", "", "RIGA DOPPIA", false, false, true},
        CasoParole{"NessunaParola", "", "-", false, false, false},
        CasoParole{"SoloBlankEPunti", "", " . ", false, false, false},
        CasoParole{"ParolaAssente", "", "ZZZZ", false, false, true},
        CasoParole{"PrefissoDiCodiceEParole", "ABB", "interruttore", false, false, false},
        CasoParole{"CodiceOvunqueEParole", "B", "presa", true, false, true},
        CasoParole{"CodiceEParoleConCodice2", "ABB", "acqua", false, true, true},
        CasoParole{"EanIgnoraLeParole", "8012345678901", "tubo", false, false, false}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(IndiceParoleTest, RigheScritteConITriggerAttiviSiTrovanoSubito) {
  orv::test::InserisciArticoli(dm->Connessione(), "EDIL",
                               {{"NEW", "1", "Valvola a sfera NUOVISSIMA", "", "", ""}});
  // Words of rows written after the rebuild wait in EDIL_PAROLE_NUOVE, and a search has to look
  // there as well.
  EXPECT_GT(ValoreSql(dm->Connessione(), "select count(*) from EDIL_PAROLE_NUOVE").toInt(), 0);
  Esito e = cerca(*dm, "", "nuovissima", false, false);
  EXPECT_TRUE(e.conIndice);
  EXPECT_EQ(e.codici, QStringList{"NEW1"});
  // A changed description: the new words find it, the old ones no longer do.
  EseguiSql(dm->Connessione(), "update EDIL_A set DESCRIZIONE='PRESA VECCHIA' where SIGLACODICE='ABB1'");
  // VECCHIA is in no other description, hand-made or generated, so the result must be exactly this
  // article.
  EXPECT_EQ(cerca(*dm, "", "vecchia", false, false).codici, QStringList{"ABB1"});
  // Generated articles may hold both old words, so the check is only that ABB1 is no longer among
  // the results.
  EXPECT_FALSE(cerca(*dm, "", "bipolare + 16a", false, false).codici.contains("ABB1"));
  EseguiSql(dm->Connessione(), "delete from EDIL_N where SIGLACODICE='NEW1'");
  // The row is deleted but its words had been recorded; they must not count an article that is
  // gone.
  EXPECT_EQ(cerca(*dm, "", "nuovissima", false, false).n, 0);
  // Many articles contain this word, ABB1 now among them. The comparison with the scan covers the
  // index after an insert, an update and a delete together.
  const Esito conIndice = cerca(*dm, "", "presa", false, false);
  ASSERT_TRUE(indice().Invalida());
  const Esito scansione = cerca(*dm, "", "presa", false, false);
  EXPECT_TRUE(conIndice.conIndice);
  EXPECT_EQ(conIndice.righe, scansione.righe);
  EXPECT_EQ(conIndice.n, scansione.n);
}

TEST_F(IndiceParoleTest, UnCaricamentoATriggerSpentiRicostruisceLIndice) {
  dm->AttivaDisattivaIndiciTriggerListino("EDIL", false);
  // Turning the list off makes the index invalid at once, since rows loaded from here on leave no
  // words behind.
  EXPECT_FALSE(indice().Valido());
  orv::test::InserisciArticoli(dm->Connessione(), "EDIL",
                               {{"LOA", "1", "CARICATO A TRIGGER SPENTI", "", "", ""}});
  // While off the searches read the partitions, and find it all the same.
  Esito durante = cerca(*dm, "", "spenti", false, false);
  EXPECT_FALSE(durante.conIndice);
  EXPECT_EQ(durante.codici, QStringList{"LOA1"});
  dm->AttivaDisattivaIndiciTriggerListino("EDIL", true);
  EXPECT_TRUE(indice().Valido());
  // The rebuild takes in all the rows, so nothing is left waiting among the new words.
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select count(*) from EDIL_PAROLE_NUOVE").toInt(), 0);
  Esito dopo = cerca(*dm, "", "spenti", false, false);
  EXPECT_TRUE(dopo.conIndice);
  EXPECT_EQ(dopo.codici, QStringList{"LOA1"});
}

TEST_F(IndiceParoleTest, UnTriggerDelleParoleSpentoFaLeggereLePartizioni) {
  // Each partition has its own word trigger, and one of them off is enough to make the whole index
  // invalid. Nobody calls Invalida() here: Valido() notices the trigger's state by itself.
  EseguiSql(dm->Connessione(), "alter trigger EDIL_Q_PAROLE inactive");
  EXPECT_FALSE(indice().Valido());
  // QUA goes to the Q partition, the one whose trigger is off, so its words are not recorded. Only
  // a scan can find it.
  orv::test::InserisciArticoli(dm->Connessione(), "EDIL", {{"QUA", "X", "SENZA TRIGGER", "", "", ""}});
  Esito e = cerca(*dm, "", "senza trigger", false, false);
  EXPECT_FALSE(e.conIndice);
  EXPECT_EQ(e.codici, QStringList{"QUAX"});
}

TEST_F(IndiceParoleTest, LePartizioniTengonoLeLoroColonne) {
  for (const QString& l : orv::listino::Lettere()) {
    // Set to 52 afresh for each letter, and printed if the check fails.
    int colonne = 52;
    EXPECT_TRUE(dm->EsisteTabella("EDIL_" + l, colonne)) << l.toStdString() << " " << colonne;
  }
  // Made again, nothing changes.
  const QString prima = orv::test::FotografiaStruttura(dm->Connessione());
  // Creating a list that already exists must succeed and leave the structure identical, index
  // included.
  ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
  EXPECT_EQ(orv::test::FotografiaStruttura(dm->Connessione()), prima);
}

TEST_F(IndiceParoleTest, UnListinoEliminatoPortaViaIlSuoIndice) {
  ASSERT_TRUE(dm->DropTabellaListino("EDIL")) << dm->UltimoErrore().toStdString();
  for (const char* tabella : {"EDIL_PAROLE", "EDIL_PAROLE_NUOVE"}) {
    int c = -1;  // any number of columns
    EXPECT_FALSE(dm->EsisteTabella(tabella, c)) << tabella;
  }
  // Besides its two tables the index has a row in PAROLE_LISTINI, keyed by the list's prefix, and
  // that must go too.
  EXPECT_EQ(ValoreSql(dm->Connessione(), "select count(*) from PAROLE_LISTINI where PREFISSO='EDIL'")
                .toInt(),
            0);
}

struct CasoTermine {
  const char* termine;
  QStringList parole;
};
// No fixture and no database here: the splitting works on the text alone.
class ParoleDelTermine : public ::testing::TestWithParam<CasoTermine> {};

TEST_P(ParoleDelTermine, SpezzateDoveLaDescrizioneLoE) {
  EXPECT_EQ(orv::parole::ParoleDelTermine(QString::fromUtf8(GetParam().termine)), GetParam().parole);
}

// Terms are cut at blanks and punctuation and put in upper case, accented letters included. The
// order is kept and a repeated word appears once, so "a a" gives one A. A term made only of
// separators gives no words, the case in which a search cannot use the index.
INSTANTIATE_TEST_SUITE_P(
    Listini, ParoleDelTermine,
    ::testing::Values(CasoTermine{"tubo rame", {"TUBO", "RAME"}},
                      CasoTermine{"1/2\"", {"1", "2"}}, CasoTermine{"città", {"CITTÀ"}},
                      CasoTermine{"F.LLI-ROSSI", {"F", "LLI", "ROSSI"}},
                      CasoTermine{"a a", {"A"}}, CasoTermine{" - . ", {}},
                      CasoTermine{"Ø16", {"Ø16"}}));

// Over 15000 matches without a code each partition gives its first 250 rows: the index keeps
// the partitions with more matches on their plain select, so the rows are the scan's.
TEST(IndiceParoleGrande, OltreQuindicimilaLeStessePrimeRighe) {
  CartellaListini cartella;
  auto dm = cartella.avvia();
  ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
  QList<Articolo> molti;
  // One article in three goes to B, the others to A: 5067 and 10133, both far over the 250 rows a
  // partition may give. Codes from 100000 up all have six digits, so they sort the same as text
  // and as numbers.
  for (int i = 0; i < 15200; ++i)
    molti << Articolo{i % 3 ? "A" : "B", QString::number(100000 + i), "ARTICOLO COMUNE", "", "", ""};
  // C stays under 250 and comes back whole. Its description also holds the searched word, in
  // second place.
  for (int i = 0; i < 40; ++i) molti << Articolo{"C", QString::number(i), "ALTRO ARTICOLO", "", "", ""};
  // Loaded with the triggers off, the words are gathered once, by the rebuild that follows when
  // the list is turned on again.
  dm->AttivaDisattivaIndiciTriggerListino("EDIL", false);
  orv::test::InserisciArticoli(dm->Connessione(), "EDIL", molti);
  dm->AttivaDisattivaIndiciTriggerListino("EDIL", true);
  const Esito conIndice = cerca(*dm, "", "articolo", false, false);
  ASSERT_TRUE(IndiceParole(dm->Connessione(), "EDIL").Invalida());
  const Esito scansione = cerca(*dm, "", "articolo", false, false);
  EXPECT_TRUE(conIndice.conIndice);
  // The count is of all the matches, 15200 + 40, although far fewer rows are handed over.
  EXPECT_EQ(conIndice.n, 15240);
  EXPECT_EQ(conIndice.n, scansione.n);
  // A and B are cut at 250 and C gives all its 40, 540 in all.
  EXPECT_EQ(conIndice.codici.size(), 250 + 250 + 40);
  EXPECT_EQ(conIndice.codici, scansione.codici);
  EXPECT_EQ(conIndice.righe, scansione.righe);
}

}  // namespace
