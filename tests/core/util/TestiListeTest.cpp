/*
 * Pins down the text and list helpers by tables of inputs and expected results. The larger groups
 * are parameterised: a struct holds one case, the test body calls the helper, and a name function
 * labels the case in the output. Helpers that change their arguments get a working copy, and the
 * outputs are filled beforehand where the case must show whether they are replaced or extended.
 * The expected values are the contract, odd edges included, so a change in a helper shows up as a
 * named case.
 */
#include <gtest/gtest.h>

#include "tests/support/CasiCalcolati.h"

#include <functional>

#include "core/util/TestiListe.h"

using namespace orv;

namespace {

using orv::test::CasoTesto;
using orv::test::nomeTesto;

class TestoRisultato : public testing::TestWithParam<CasoTesto> {};

// The helper runs inside the test body, through the lambda stored in the case, and not while the
// table is being built.
TEST_P(TestoRisultato, Testo) { EXPECT_EQ(GetParam().calcola(), GetParam().atteso); }

// SostituisciTutto works in place, so this takes a copy and returns it, which lets the table use
// it as an expression.
QString sostituito(QString t, const QString& cercato, const QString& sostituto) {
  SostituisciTutto(t, cercato, sostituto);
  return t;
}

// Aligning and zero filling cut from the right when the text is too long: abcdef at width 3 gives
// abc. Only the zero filling trims first. Replacement goes on until nothing is left to find, so
// aabb without ab becomes ab and then nothing, yet a replacement that contains the searched text
// is applied once per match. Elements count from 1, and an index of 0 or past the end gives empty
// text. UnisciElementi leaves out the last element even when asked for 8 of 3.
INSTANTIATE_TEST_SUITE_P(
    Casi, TestoRisultato,
    testing::Values(
        CasoTesto{"Allinea_blank_davanti", [] { return AllineaADestra("ab", 4); }, "  ab"},
        CasoTesto{"Allinea_non_trimma", [] { return AllineaADestra(" a", 3); }, "  a"},
        CasoTesto{"Allinea_taglia_a_sinistra", [] { return AllineaADestra("abcdef", 3); }, "abc"},
        CasoTesto{"Allinea_larghezza_zero", [] { return AllineaADestra("ab", 0); }, ""},
        CasoTesto{"Zeri_trimma", [] { return RiempiZeri(" 7 ", 3); }, "007"},
        CasoTesto{"Zeri_taglia", [] { return RiempiZeri("98765", 3); }, "987"},
        CasoTesto{"Zeri_vuoto", [] { return RiempiZeri("", 2); }, "00"},
        CasoTesto{"Percorso_semplice", [] { return UnisciPercorso("/a/b", "c.txt"); },
                  "/a/b/c.txt"},
        CasoTesto{"Percorso_una_barra_per_parte",
                  [] { return UnisciPercorso("/a/b/", "/c.txt"); }, "/a/b/c.txt"},
        CasoTesto{"Percorso_rovescia", [] { return UnisciPercorso("dati\\", "\\x"); },
                  "dati/x"},
        CasoTesto{"Percorso_primo_vuoto", [] { return UnisciPercorso("", "x"); }, "/x"},
        CasoTesto{"Punto_due_decimali", [] { return FloatToStrPunto(2468.5); }, "2468.50"},
        CasoTesto{"Punto_arrotonda", [] { return FloatToStrPunto(7654321.891); },
                  "7654321.89"},
        CasoTesto{"Punto_negativo", [] { return FloatToStrPunto(-2.5); }, "-2.50"},
        CasoTesto{"Punto_meno_zero", [] { return FloatToStrPunto(-0.001); }, "0.00"},
        CasoTesto{"Punto_grande_senza_migliaia", [] { return FloatToStrPunto(1234567890.0); },
                  "1234567890.00"},
        CasoTesto{"Sostituisci_ripetuto", [] { return sostituito("aabb", "ab", ""); }, ""},
        CasoTesto{"Sostituisci_doppi_blank", [] { return sostituito("a    b", "  ", " "); },
                  "a b"},
        CasoTesto{"Sostituisci_assente", [] { return sostituito("abc", "x", "y"); }, "abc"},
        CasoTesto{"Sostituisci_cercato_vuoto", [] { return sostituito("abc", "", "y"); }, "abc"},
        CasoTesto{"Sostituisci_sostituto_contiene_cercato",
                  [] { return sostituito("a'b'", "'", "''"); }, "a''b''"},
        CasoTesto{"Sostituisci_maiuscole_distinte", [] { return sostituito("AbAB", "ab", "x"); },
                  "AbAB"},
        CasoTesto{"Dopo_ultimo", [] { return DopoUltimoSeparatore("01.02.03", "."); }, "03"},
        CasoTesto{"Dopo_ultimo_nessuno", [] { return DopoUltimoSeparatore("0102", "."); }, "0"},
        CasoTesto{"Dopo_ultimo_insieme",
                  [] { return DopoUltimoSeparatore("/home/a\\b.txt", "/\\"); }, "b.txt"},
        CasoTesto{"Prima_ultimo", [] { return PrimaUltimoSeparatore("01.02.03", "."); },
                  "01.02"},
        CasoTesto{"Prima_ultimo_nessuno", [] { return PrimaUltimoSeparatore("0102", "."); }, ""},
        CasoTesto{"ElementoN_secondo", [] { return ElementoN("A.B.C", 2, "."); }, "B"},
        CasoTesto{"ElementoN_oltre", [] { return ElementoN("A.B.C", 4, "."); }, ""},
        CasoTesto{"ElementoN_zero", [] { return ElementoN("A.B.C", 0, "."); }, ""},
        CasoTesto{"ElementoN_vuoto_in_mezzo", [] { return ElementoN("A..C", 3, "."); }, "C"},
        CasoTesto{"ElementoN_senza_separatore", [] { return ElementoN("ABC", 1, "."); }, "ABC"},
        CasoTesto{"Unisci_due", [] { return UnisciElementi("01.02.03", 2, "."); }, "01.02"},
        CasoTesto{"Unisci_mai_ultimo", [] { return UnisciElementi("01.02.03", 8, "."); },
                  "01.02"},
        CasoTesto{"Unisci_senza_separatore", [] { return UnisciElementi("0102", 3, "."); }, ""},
        CasoTesto{"Unisci_zero", [] { return UnisciElementi("01.02.03", 0, "."); }, ""}),
    nomeTesto);

// Commas are dropped as thousands marks wherever they stand, so 12,5 reads as 125. Text that is
// not a plain number, such as inf or 1.2.3, gives 0, which a caller cannot tell from a real zero.
TEST(StrToFloatDaPunto, Tabella) {
  struct {
    const char* testo;
    double atteso;
  } casi[] = {{"9,876.5", 9876.5}, {"abc", 0},      {"", 0},         {"-12.25", -12.25},
              {" 3.5 ", 3.5},      {"1,234,567", 1234567}, {"12,5", 125}, {"inf", 0},
              {"1.2.3", 0}};
  for (const auto& c : casi) EXPECT_DOUBLE_EQ(StrToFloatDaPunto(c.testo), c.atteso) << c.testo;
}

// The search resumes after each match: aaaa holds aa twice and aaa only once. An empty search text
// counts 0 instead of matching everywhere.
TEST(ContaOccorrenze, SenzaSovrapposizioni) {
  struct {
    const char* cercato;
    const char* testo;
    int atteso;
  } casi[] = {{"aa", "aaaa", 2}, {"aa", "aaa", 1}, {".", "01.02.03", 2}, {"x", "abc", 0},
              {"", "abc", 0},    {"ab", "", 0}};
  for (const auto& c : casi)
    EXPECT_EQ(ContaOccorrenze(c.cercato, c.testo), c.atteso) << c.cercato << " in " << c.testo;
}

// One case serves two helpers: the separator decides which is called, and resto is what must be
// left in the text.
struct CasoEstrai {
  const char* nome;
  QString testo;
  QString separatore;  // empty: EstraiParola
  QString parola;
  QString resto;
};
void PrintTo(const CasoEstrai& c, std::ostream* os) { *os << c.nome; }
// GoogleTest accepts only letters, digits and underscores in case names, and they must be unique
// within the suite.
std::string nomeEstrai(const testing::TestParamInfo<CasoEstrai>& i) { return i.param.nome; }

class Estrai : public testing::TestWithParam<CasoEstrai> {};

TEST_P(Estrai, ParolaEResto) {
  const CasoEstrai& c = GetParam();
  QString t = c.testo;
  // Filled beforehand, so the cases that expect an empty word prove that the helper clears it.
  QString parola = "da sovrascrivere";
  if (c.separatore.isEmpty()) EstraiParola(t, parola);
  else EstraiToken(t, c.separatore, parola);
  EXPECT_EQ(parola, c.parola);
  EXPECT_EQ(t, c.resto);
}

// A word ends at the first blank, plus or bar, so the leading blank of " UNICA " yields an empty
// word and leaves UNICA behind. A token skips all leading separators and is trimmed: ;;X gives X,
// and "; A ; B" gives A with B left. Without a separator the whole text is taken and nothing
// remains.
INSTANTIATE_TEST_SUITE_P(
    Casi, Estrai,
    testing::Values(CasoEstrai{"parola_piu", "CODICE+12", "", "CODICE", "12"},
                    CasoEstrai{"parola_blank", "ALFA  BETA GAMMA", "", "ALFA", "BETA GAMMA"},
                    CasoEstrai{"parola_barra", "A|B", "", "A", "B"},
                    CasoEstrai{"parola_sola", " UNICA ", "", "", "UNICA"},
                    CasoEstrai{"parola_intera", "UNICA", "", "UNICA", ""},
                    CasoEstrai{"parola_vuoto", "", "", "", ""},
                    CasoEstrai{"token_separatore_iniziale", "; A ; B", ";", "A", "B"},
                    CasoEstrai{"token_semplice", "A;B;C", ";", "A", "B;C"},
                    CasoEstrai{"token_solo_separatore", "  ;  ", ";", "", ""},
                    CasoEstrai{"token_separatori_iniziali", ";;X", ";", "X", ""},
                    CasoEstrai{"token_senza_separatore", " X ", ";", "X", ""},
                    CasoEstrai{"token_vuoto", "", ";", "", ""}),
    nomeEstrai);

// prima is the list before the call, pulisci says whether it is emptied first, and duplicati true
// keeps repeated pieces.
struct CasoDividi {
  const char* nome;
  QString testo;
  QString separatore;
  bool duplicati;
  QStringList prima;
  bool pulisci;
  QStringList attesa;
};
void PrintTo(const CasoDividi& c, std::ostream* os) { *os << c.nome; }
std::string nomeDividi(const testing::TestParamInfo<CasoDividi>& i) { return i.param.nome; }

class Dividi : public testing::TestWithParam<CasoDividi> {};

TEST_P(Dividi, Pezzi) {
  const CasoDividi& c = GetParam();
  QStringList lista = c.prima;
  // The result is true in all these cases, the empty text included.
  EXPECT_TRUE(DividiStringa(c.testo, c.separatore, lista, c.duplicati, c.pulisci));
  EXPECT_EQ(lista, c.attesa);
}

// Without duplicates the comparison ignores letter case and includes entries already in the list:
// adding a;b to a list holding b gives b, a. Text with no separator is added whole without that
// check, so abc appears twice. A final separator adds no empty piece, but one in the middle does,
// and empty text adds a single empty entry.
INSTANTIATE_TEST_SUITE_P(
    Casi, Dividi,
    testing::Values(
        CasoDividi{"senza_duplicati", "a;b;a", ";", false, {}, true, {"a", "b"}},
        CasoDividi{"con_duplicati", "a;b;a", ";", true, {}, true, {"a", "b", "a"}},
        CasoDividi{"duplicati_senza_maiuscole", "a;A;b", ";", false, {}, true, {"a", "b"}},
        CasoDividi{"pezzi_non_trimmati", " a ; b", ";", true, {}, true, {" a ", " b"}},
        CasoDividi{"vuoti_in_mezzo", "a;;b", ";", true, {}, true, {"a", "", "b"}},
        CasoDividi{"separatore_finale", "a;b;", ";", true, {}, true, {"a", "b"}},
        CasoDividi{"senza_separatore", "abc", ";", false, {"abc"}, false, {"abc", "abc"}},
        CasoDividi{"testo_vuoto", "", ";", true, {}, true, {""}},
        CasoDividi{"non_pulisce", "b;c", ";", true, {"a"}, false, {"a", "b", "c"}},
        CasoDividi{"pulisce", "b;c", ";", true, {"a"}, true, {"b", "c"}},
        CasoDividi{"duplicato_di_riga_esistente", "a;b", ";", false, {"b"}, false, {"b", "a"}},
        CasoDividi{"separatore_lungo", "a<>b<>c", "<>", true, {}, true, {"a", "b", "c"}}),
    nomeDividi);

TEST(PosMinimaVarianti, Tabella) {
  // Positions count from 1. X is absent, B is at 2 and C at 3, so the answer is 2.
  EXPECT_EQ(PosMinimaVarianti(QStringList{"X", "B", "C"}, "ABC"), 2);
  // The lowest position wins, not the first entry: C is at 3, but BC starts at 2.
  EXPECT_EQ(PosMinimaVarianti(QStringList{"C", "BC"}, "ABC"), 2);
  EXPECT_EQ(PosMinimaVarianti(QStringList{"X", "Y"}, "ABC"), 0);
  // An empty list gives -1, distinct from the 0 that means nothing was found. An empty entry
  // counts as not found.
  EXPECT_EQ(PosMinimaVarianti(QStringList{}, "ABC"), -1);
  EXPECT_EQ(PosMinimaVarianti(QStringList{""}, "ABC"), 0);
  // The explicit QString selects the form that takes a single text.
  EXPECT_EQ(PosMinimaVarianti(QString("C"), "ABC"), 3);
  EXPECT_EQ(PosMinimaVarianti(QString("X"), "ABC"), 0);
}

struct CasoRiga {
  const char* nome;
  QString riga, apertura, chiusura, separatore;
  QStringList campi;
};
void PrintTo(const CasoRiga& c, std::ostream* os) { *os << c.nome; }
std::string nomeRiga(const testing::TestParamInfo<CasoRiga>& i) { return i.param.nome; }

class RigaDelimitata : public testing::TestWithParam<CasoRiga> {};

TEST_P(RigaDelimitata, Campi) {
  const CasoRiga& c = GetParam();
  // The entry already present must stay in front, because this helper appends and does not clear.
  QStringList lista{"gia"};
  DividiRigaDelimitata(c.riga, c.apertura, c.chiusura, c.separatore, lista);
  EXPECT_EQ(lista, QStringList{"gia"} + c.campi);
}

// A separator between the opening and closing marks does not split, and the marks stay in the
// field: (A+B)++C gives (A+B) and C. Empty fields are dropped, so +++ gives none. The two marks
// may be the same character, and both may be empty, which turns the protection off. Blanks are
// kept.
INSTANTIATE_TEST_SUITE_P(
    Casi, RigaDelimitata,
    testing::Values(
        CasoRiga{"parentesi_e_vuoto", "(A+B)++C", "(", ")", "+", {"(A+B)", "C"}},
        CasoRiga{"parentesi_semplice", "(A+B)+C", "(", ")", "+", {"(A+B)", "C"}},
        CasoRiga{"senza_protezione", "A;B;;C;", "", "", ";", {"A", "B", "C"}},
        CasoRiga{"virgolette_uguali", "\"a;b\";c", "\"", "\"", ";", {"\"a;b\"", "c"}},
        CasoRiga{"non_trimmati", " a ; b ", "", "", ";", {" a ", " b "}},
        CasoRiga{"riga_vuota", "", "(", ")", "+", {}},
        CasoRiga{"solo_separatori", "+++", "(", ")", "+", {}}),
    nomeRiga);

// pos carries the progress from one call to the next. The first call takes the five characters of
// (A+B) and the separator, giving 6; the second takes C and reaches 7, the length of the line.
TEST(EstraiCampoDelimitato, PosizioneSulSeparatore) {
  const QString riga = "(A+B)+C";
  int pos = 0;
  QString campo;
  EstraiCampoDelimitato(riga, "(", ")", "+", pos, riga.size(), campo);
  EXPECT_EQ(campo, "(A+B)");
  EXPECT_EQ(pos, 6);
  EstraiCampoDelimitato(riga, "(", ")", "+", pos, riga.size(), campo);
  EXPECT_EQ(campo, "C");
  EXPECT_EQ(pos, 7);
  // A length past the line is held to the line.
  pos = 0;
  EstraiCampoDelimitato("AB", "", "", "+", pos, 50, campo);
  EXPECT_EQ(campo, "AB");
  EXPECT_EQ(pos, 2);
}

}  // namespace
