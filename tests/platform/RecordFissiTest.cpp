/*
 * Checks fixed-width text records from both directions: padding one value to its column width,
 * writing a whole record from named values, and reading a line back into named fields. The write
 * and read tests share one four-field layout, so their expected strings follow from its columns.
 * Tables of structs feed the parameterised suites, and a refusal shows as an empty optional. A
 * layout also reports its own validity, and an invalid one must refuse to write.
 */
#include <gtest/gtest.h>

#include "platform/RecordFissi.h"

using namespace orv;

namespace {

constexpr auto A = TipoCampoFisso::Alfanumerico;
constexpr auto N = TipoCampoFisso::Numerico;
constexpr auto S = AllineamentoCampo::Sinistra;
constexpr auto D = AllineamentoCampo::Destra;

// A short bank-like layout: a gap at column 4 and trailing blanks to 30.
TracciatoFisso tracciato() {
  // Each field gives its name, first column counted from 1, width, type and alignment. IMPORTO
  // covers 5 to 12, NOME 13 to 22 and ABI 23 to 27, which leaves 28 to 30 blank.
  return TracciatoFisso({{"TIPO", 1, 3, A, S},
                         {"IMPORTO", 5, 8, N, D},
                         {"NOME", 13, 10, A, S},
                         {"ABI", 23, 5, N, D}},
                        30);
}

struct CasoFormatta {
  const char* nome;
  QString valore;
  int larghezza;
  TipoCampoFisso tipo;
  AllineamentoCampo all;
  // Decides what happens to a value wider than the field: ABCDE in 3 columns becomes ABC when true
  // and is refused when false.
  bool taglia;
  std::optional<QString> atteso;
};
// gtest finds this overload through the argument's namespace and prints the case name on failure
// instead of the struct's raw bytes.
void PrintTo(const CasoFormatta& c, std::ostream* os) { *os << c.nome; }

class FormattaCampo : public testing::TestWithParam<CasoFormatta> {};

TEST_P(FormattaCampo, RiempieAllineaETaglia) {
  const auto& c = GetParam();
  EXPECT_EQ(formattaCampoFisso(c.valore, c.larghezza, c.tipo, c.all, c.taglia), c.atteso);
}

// Numeric fields are filled with zeros and text with blanks, on the side opposite the alignment.
// Blanks are trimmed before the width is checked, so the five characters around x still fit in 3.
// The case names become part of the test names and must stay unique.
INSTANTIATE_TEST_SUITE_P(
    Casi, FormattaCampo,
    testing::Values(
        CasoFormatta{"numero_a_destra_zeri", "42", 5, N, D, false, QString("00042")},
        CasoFormatta{"testo_a_sinistra_blank", "42", 5, A, S, false, QString("42   ")},
        CasoFormatta{"testo_a_destra", "ab", 4, A, D, false, QString("  ab")},
        CasoFormatta{"spazi_tolti_prima", "  x  ", 3, A, S, false, QString("x  ")},
        CasoFormatta{"lungo_errore", "ABCDE", 3, A, S, false, std::nullopt},
        CasoFormatta{"lungo_tagliato", "ABCDE", 3, A, S, true, QString("ABC")},
        CasoFormatta{"accenti_traslitterati", QString::fromUtf8("Perù Città"), 10, A, S, false,
                     QString("Peru Citta")},
        CasoFormatta{"vuoto_numerico", "", 3, N, D, false, QString("000")},
        CasoFormatta{"esatto", "12345", 5, N, D, false, QString("12345")}),
    [](const testing::TestParamInfo<CasoFormatta>& i) { return std::string(i.param.nome); });

}  // namespace

TEST(TracciatoFisso, ScriveRecordASCIIDiLunghezzaFissa) {
  const TracciatoFisso t = tracciato();
  ASSERT_TRUE(t.valido()) << t.errore().toStdString();
  QString err;
  const auto r = t.scrivi({{"TIPO", "IM"}, {"IMPORTO", "987650"}, {"NOME", QString::fromUtf8("Nicolò")},
                           {"ABI", "3069"}},
                          &err);
  ASSERT_TRUE(r) << err.toStdString();
  // IM takes one blank to fill TIPO and a second for the gap at column 4; 987650 gains two zeros
  // to reach 8, Nicolo four blanks to reach 10, and 3069 one zero to reach 5.
  EXPECT_EQ(*r, QByteArray("IM  00987650Nicolo    03069   "));
  EXPECT_EQ(r->size(), 30);
}

TEST(TracciatoFisso, CampiMancantiVuotiOAZero) {
  const auto r = tracciato().scrivi({{"NOME", "X"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, QByteArray("    00000000X         00000   "));
}

struct CasoErrore {
  const char* nome;
  QHash<QString, QString> valori;
  const char* parola;  // part of the message that names the cause
};
void PrintTo(const CasoErrore& c, std::ostream* os) { *os << c.nome; }

class ScritturaRifiutata : public testing::TestWithParam<CasoErrore> {};

TEST_P(ScritturaRifiutata, NessunRecordEMotivo) {
  QString err;
  EXPECT_FALSE(tracciato().scrivi(GetParam().valori, &err));
  EXPECT_TRUE(err.contains(QString::fromUtf8(GetParam().parola))) << err.toStdString();
}

// Whole records never cut a value: NOME gets 11 letters for 10 columns and IMPORTO 9 digits for 8.
// The ABI value holds a letter O in place of a zero, and CAB is not a field of the layout.
INSTANTIATE_TEST_SUITE_P(
    Casi, ScritturaRifiutata,
    testing::Values(CasoErrore{"nome_troppo_lungo", {{"NOME", "ABCDEFGHIJK"}}, "NOME"},
                    CasoErrore{"importo_troppo_lungo", {{"IMPORTO", "123456789"}}, "IMPORTO"},
                    CasoErrore{"lettere_in_numerico", {{"ABI", "3O69"}}, "solo cifre"},
                    CasoErrore{"campo_sconosciuto", {{"CAB", "1"}}, "sconosciuto"}),
    [](const testing::TestParamInfo<CasoErrore>& i) { return std::string(i.param.nome); });

struct CasoTracciato {
  const char* nome;
  QList<CampoFisso> campi;
  int lunghezza;
  bool valido;
};
void PrintTo(const CasoTracciato& c, std::ostream* os) { *os << c.nome; }

class ControlloTracciato : public testing::TestWithParam<CasoTracciato> {};

TEST_P(ControlloTracciato, CampiDentroIlRecordESenzaSovrapposizioni) {
  const TracciatoFisso t(GetParam().campi, GetParam().lunghezza);
  EXPECT_EQ(t.valido(), GetParam().valido) << t.errore().toStdString();
  if (!GetParam().valido) {
    // Missing values alone would be filled in, so this refusal can only come from the layout.
    EXPECT_FALSE(t.scrivi({}));
  }
}

// Field order in the list is free, as B at 6 to 10 may precede A at 1 to 5. In the overlap case
// both fields claim column 5; 118 plus 4 columns ends at 121, past 120. The repeated name sits on
// separate columns, so the name alone makes that layout invalid.
INSTANTIATE_TEST_SUITE_P(
    Casi, ControlloTracciato,
    testing::Values(
        CasoTracciato{"in_disordine_ma_valido", {{"B", 6, 5, A, S}, {"A", 1, 5, A, S}}, 10, true},
        CasoTracciato{"sovrapposti", {{"A", 1, 5, A, S}, {"B", 5, 3, A, S}}, 10, false},
        CasoTracciato{"oltre_la_fine", {{"A", 118, 4, A, S}}, 120, false},
        CasoTracciato{"colonna_zero", {{"A", 0, 2, A, S}}, 10, false},
        CasoTracciato{"doppio_nome", {{"A", 1, 2, A, S}, {"A", 3, 2, A, S}}, 10, false}),
    [](const testing::TestParamInfo<CasoTracciato>& i) { return std::string(i.param.nome); });

TEST(TracciatoFisso, LetturaDiRigheScritteEAccorciate) {
  const TracciatoFisso t = tracciato();
  const auto campi = t.leggi("IM  00987650Nicolo    03069\r\n");  // trailing blanks dropped
  ASSERT_TRUE(campi);
  EXPECT_EQ(campi->value("TIPO"), "IM");
  // Reading keeps the padding zeros of a number, while the text fields above and below lose their
  // trailing blanks.
  EXPECT_EQ(campi->value("IMPORTO"), "00987650");
  EXPECT_EQ(campi->value("NOME"), "Nicolo");
  EXPECT_EQ(campi->value("ABI"), "03069");
  const auto corta = t.leggi("IM");
  ASSERT_TRUE(corta);
  // The line ends long before column 13, and a field beyond the end reads as empty instead of
  // failing.
  EXPECT_EQ(corta->value("NOME"), "");
  QString err;
  EXPECT_FALSE(t.leggi(QString(31, u'x'), &err));
  EXPECT_FALSE(err.isEmpty());
}
