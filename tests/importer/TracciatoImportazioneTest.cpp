// The rules of the generic layouts without a window: the number and date readings of the text
// layout, positions, what typing into an edit makes of a value, the colours and the import
// button, the layouts a window opens with, and the stored form read back.
#include <gtest/gtest.h>

#include "importer/TracciatoImportazione.h"

namespace {

using orv::TipoTracciato;
using orv::TracciatoImportazione;

// Exercises TracciatoImportazione with plain values, with no window or database. The static
// readings of numbers, dates and positions are run over tables of cases. The other tests follow a
// layout through its life: opened with defaults or from headings, typed into with Digita, changed
// with Imposta, judged by its colours, tidied with Registra or Azzera, saved and read back. A
// spreadsheet layout stores column numbers and a text layout stores start-length positions, while
// a quoted value is a constant, kept in the _V field beside the plain one.
struct CasoNumero {
  const char* testo;
  const char* formato;
  std::optional<double> atteso;
};
class MioStrToFloat : public ::testing::TestWithParam<CasoNumero> {};

TEST_P(MioStrToFloat, NelFormato) {
  const CasoNumero& c = GetParam();
  const auto v = TracciatoImportazione::MioStrToFloat(c.testo, c.formato);
  ASSERT_EQ(v.has_value(), c.atteso.has_value()) << c.testo << " " << c.formato;
  if (v) {
    EXPECT_DOUBLE_EQ(*v, *c.atteso) << c.testo << " " << c.formato;
  }
}

// N2 means two implied decimals: 0012345 is 12345 / 100 = 123.45, and a comma is refused. With two
// signs the first groups thousands and the second marks decimals; a single one marks decimals.
// Letters after the comma are dropped (12,ab is 12), letters in place of the whole part refuse the
// value. -0,5 must stay negative although its whole part is 0. An unknown or empty format gives
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Casi, MioStrToFloat,
    ::testing::Values(CasoNumero{"0012345", "N2", 123.45}, CasoNumero{"12345", "N5", 0.12345},
                      CasoNumero{"1.234,5", ".,", 1234.5}, CasoNumero{"1,234.5", ",.", 1234.5},
                      CasoNumero{"12", ",", 12.0}, CasoNumero{"3.5", ".", 3.5}, CasoNumero{" 7,25 ", ",", 7.25},
                      CasoNumero{"abc", "N2", std::nullopt}, CasoNumero{"12,5", "N2", std::nullopt},
                      CasoNumero{"abc", ",", std::nullopt}, CasoNumero{"12,ab", ",", 12.0},
                      // The sign belongs to the whole value.
                      CasoNumero{"-3,25", ",", -3.25}, CasoNumero{"-1.234,50", ".,", -1234.5},
                      CasoNumero{"-0,5", ",", -0.5}, CasoNumero{"-250", "N2", -2.5},
                      CasoNumero{"12", "X", std::nullopt}, CasoNumero{"12", "", std::nullopt}));

struct CasoData {
  const char* testo;
  const char* formato;
  QDate atteso;  // invalid: none
};
class MioStrToData : public ::testing::TestWithParam<CasoData> {};

TEST_P(MioStrToData, NelFormato) {
  const CasoData& c = GetParam();
  const auto d = TracciatoImportazione::MioStrToData(c.testo, c.formato);
  // No value and an invalid date count as the same here.
  EXPECT_EQ(d.value_or(QDate()), c.atteso) << c.testo << " " << c.formato;
}

// A day over 12 cannot pass for a month, so a swapped order shows.
const QDate k31Dic(2023, 12, 31);
// A single A accepts a year of two or four digits. Month and day of 00 become 1, so 20230000 is 1
// January 2023, but month 13, 31 February, a missing year or an unknown format give no date.
INSTANTIATE_TEST_SUITE_P(
    Casi, MioStrToData,
    ::testing::Values(CasoData{"20231231", "AAAAMMGG", k31Dic}, CasoData{"231231", "AAMMGG", k31Dic},
                      CasoData{"311223", "GGMMAA", k31Dic}, CasoData{"31122023", "GGMMAAAA", k31Dic},
                      CasoData{"123123", "MMGGAA", k31Dic}, CasoData{"12312023", "MMGGAAAA", k31Dic},
                      CasoData{"12/31/23", "M/G/A", k31Dic}, CasoData{"31/12/2023", "G/M/A", k31Dic},
                      CasoData{"31-12-23", "G-M-A", k31Dic}, CasoData{"2023.12.31", "A.M.G", k31Dic},
                      CasoData{"23-12-31", "A-M-G", k31Dic}, CasoData{"12.31.23", "M.G.A", k31Dic},
                      CasoData{"20230000", "AAAAMMGG", QDate(2023, 1, 1)},
                      CasoData{"31/02/23", "G/M/A", QDate()}, CasoData{"31/12", "G/M/A", QDate()},
                      CasoData{"20231331", "AAAAMMGG", QDate()}, CasoData{"20231231", "GG/MM", QDate()}));

struct CasoDalAl {
  const char* impostazione;
  // The second number is a length, not an end: 33-43 covers characters 33 to 75.
  int dal, lunghezza;
  bool valido;
};
class DalAl : public ::testing::TestWithParam<CasoDalAl> {};

TEST_P(DalAl, Posizione) {
  const CasoDalAl& c = GetParam();
  const auto p = TracciatoImportazione::EstraiDalAl(c.impostazione);
  EXPECT_EQ(p.dal, c.dal) << c.impostazione;
  EXPECT_EQ(p.lunghezza, c.lunghezza) << c.impostazione;
  EXPECT_EQ(p.valido, c.valido) << c.impostazione;
}

// A start of 0 is raised to 1 and makes the setting invalid, as does a third number. An unreadable
// start falls back to 1 and an unreadable length to 0, again invalid, while a length written as 0
// is accepted.
INSTANTIATE_TEST_SUITE_P(Casi, DalAl,
                         ::testing::Values(CasoDalAl{"33-43", 33, 43, true}, CasoDalAl{"4-0", 4, 0, true},
                                           CasoDalAl{"10", 10, 0, false}, CasoDalAl{"0-5", 1, 5, false},
                                           CasoDalAl{"4-16-2", 4, 16, false}, CasoDalAl{"", 1, 0, false},
                                           CasoDalAl{"\"ABC\"", 1, 0, false}, CasoDalAl{"a-3", 1, 3, false}));

// Typing: the value on leaving the edit and whether the warning came.
struct CasoDigita {
  TipoTracciato tipo;
  const char* campo;
  const char* testo;
  const char* valore;
  bool avviso;
};
class Digita : public ::testing::TestWithParam<CasoDigita> {};

TEST_P(Digita, Valore) {
  const CasoDigita& c = GetParam();
  const auto d = TracciatoImportazione(c.tipo).Digita(c.campo, c.testo);
  EXPECT_EQ(d.valore.toStdString(), c.valore);
  EXPECT_EQ(d.avviso, c.avviso);
}

constexpr auto X = TipoTracciato::XLS, T = TipoTracciato::TXT;
// A column must be a number above 0 and a text position a pair with a dash; anything else becomes
// a quoted constant, with the warning. In a _V field even 5 is quoted. Empty or already quoted
// values stay without warning, and GRUPPO and DATA_F are kept as typed.
INSTANTIATE_TEST_SUITE_P(
    Casi, Digita,
    ::testing::Values(CasoDigita{X, "CODICE", "5", "5", false}, CasoDigita{X, "CODICE", "ABC", "\"ABC\"", true},
                      CasoDigita{X, "NPEZZI_V", "5", "\"5\"", true}, CasoDigita{X, "CODICE", "\"x\"", "\"x\"", false},
                      CasoDigita{X, "CODICE", "0", "\"0\"", true}, CasoDigita{X, "SIGLA", "", "", false},
                      CasoDigita{T, "CODICE", "10-5", "10-5", false}, CasoDigita{T, "CODICE", "10", "\"10\"", true},
                      CasoDigita{T, "CODICE", "0-0", "0-0", false}, CasoDigita{T, "UM_V", "PZ", "\"PZ\"", true},
                      CasoDigita{X, "GRUPPO", "ABC", "ABC", false}, CasoDigita{T, "DATA_F", "GGMMAA", "GGMMAA", false}));

TEST(Tracciato, ZeroZeroSvuotatoAllaRegistrazione) {
  TracciatoImportazione t = TracciatoImportazione::TestoPredefinito();
  // Digita lets 0-0 through, so clearing it is left to Registra.
  t.Imposta("CODICE", "0-0");
  t.Registra();
  EXPECT_EQ(t.Valore("CODICE"), "");
}

TEST(Tracciato, ColoriEPulsante) {
  TracciatoImportazione t(X);
  EXPECT_EQ(t.Rossi().join(",").toStdString(),
            "SIGLA,CODICE,DESCRIZIONE,PRZPUBBLICO,NETTOBASE,NETTISSIMO,SIGLA_V,CODICE_V,DESCRIZIONE_V");
  // Mancanti names the plain fields alone, where Rossi also lists the _V fields that could fill
  // them.
  EXPECT_EQ(t.Mancanti().join(",").toStdString(), "SIGLA,CODICE,DESCRIZIONE,PRZPUBBLICO,NETTOBASE,NETTISSIMO");
  EXPECT_FALSE(t.ImportaAbilitato());
  // A constant in the _V field satisfies the plain one, which then turns white although empty.
  t.Imposta("SIGLA_V", "\"ABC\"");
  t.Imposta("CODICE", "1");
  t.Imposta("DESCRIZIONE", "2");
  EXPECT_EQ(t.Mancanti().join(",").toStdString(), "PRZPUBBLICO,NETTOBASE,NETTISSIMO");
  // One price of the three is enough; the two still empty turn from red to yellow.
  t.Imposta("NETTISSIMO", "3");
  EXPECT_TRUE(t.ImportaAbilitato());
  EXPECT_TRUE(t.Rossi().isEmpty());
  EXPECT_EQ(t.Gialli().join(",").toStdString(), "UM,PRZPUBBLICO,NETTOBASE");
  EXPECT_EQ(t.ColoreDi("SIGLA"), TracciatoImportazione::Colore::Bianco);
  // The text layout's button stays on whatever the colours.
  TracciatoImportazione testo(T);
  EXPECT_FALSE(testo.Rossi().isEmpty());
  EXPECT_TRUE(testo.ImportaAbilitato());
}

TEST(Tracciato, DalleIntestazioni) {
  // Headings match whatever their case, and their place, counted from 1, becomes the column. ALTRO
  // is no known field and does not disturb the others.
  const TracciatoImportazione t = TracciatoImportazione::DaIntestazioni(
      {"Sigla", "CODICE", "descrizione", "PRZPUBBLICO", "SIGLA_V", "Gruppo", "ALTRO"});
  EXPECT_EQ(t.Valore("SIGLA"), "1");
  EXPECT_EQ(t.Valore("CODICE"), "2");
  EXPECT_EQ(t.Valore("DESCRIZIONE"), "3");
  EXPECT_EQ(t.Valore("PRZPUBBLICO"), "4");
  EXPECT_EQ(t.Valore("SIGLA_V"), "5");
  EXPECT_EQ(t.Valore("GRUPPO"), "6");
  EXPECT_EQ(t.Valore("FORMATO"), "XLS");
  EXPECT_TRUE(t.ImportaAbilitato());
  EXPECT_EQ(TracciatoImportazione::DaIntestazioni({}).Valore("GRUPPO"), "LISTINI_XLS");
}

TEST(Tracciato, TestoPredefinitoEAzzera) {
  TracciatoImportazione t = TracciatoImportazione::TestoPredefinito();
  for (const auto& [campo, valore] :
       {std::pair{"FORMATO", "TXT"}, {"GRUPPO", "LISTINI_TXT"}, {"DENOMINAZIONE", "LISTINI_TXT"}, {"SIGLA", "1-3"},
        {"CODICE", "4-16"}, {"CODICE2", "1-16"}, {"EAN13", "20-13"}, {"DESCRIZIONE", "33-43"}, {"UM", "129-3"},
        {"UM_V", "\"PZ\""}, {"NPEZZI", "120-6"}, {"NPEZZI_V", "\"1\""}, {"PRZPUBBLICO", "109-11"},
        {"PRZPUBBLICO_F", "N2"}, {"DATAULTAGG", "134-8"}, {"DATAULTAGG_V", "DATE"}, {"DATA_F", "AAAAMMGG"},
        {"BASE_F", "N2"}, {"NETTOBASE_F", "N2"}, {"EXTRA_F", "N2"}, {"NETTISSIMO_F", "N2"}})
    EXPECT_EQ(t.Valore(campo).toStdString(), valore) << campo;
  t.Imposta("GRUPPO", "MIO");
  t.Imposta("PRZPUBBLICO_F", ".,");
  // Keeps the group, empties the positions, and puts formats and constants back to their defaults.
  t.Azzera();
  EXPECT_EQ(t.Valore("GRUPPO"), "MIO");
  EXPECT_EQ(t.Valore("SIGLA"), "");
  EXPECT_EQ(t.Valore("PRZPUBBLICO_F"), "N2");
  EXPECT_EQ(t.Valore("UM_V"), "\"PZ\"");
}

TEST(Tracciato, FormaSalvataRiletta) {
  TracciatoImportazione t = TracciatoImportazione::TestoPredefinito();
  // Percent sign, comma, quotes and a line break all inside one value: the saved form must protect
  // each, or the value would come back split or altered.
  t.Imposta("DESCRIZIONE_V", "\"100%, \"a\"\r\nb\"");
  t.Imposta("GRUPPO", "PROVA");
  const QByteArray salvato = t.Salva();
  EXPECT_TRUE(salvato.startsWith("\"SIGLA\",\"CODICE\","));
  const auto letto = TracciatoImportazione::Leggi(salvato, T);
  ASSERT_TRUE(letto);
  for (const QString& c : TracciatoImportazione::Campi(T)) EXPECT_EQ(letto->Valore(c), t.Valore(c)) << c.toStdString();
  // The memory table's own layout: the record delimiter a comma too.
  const auto unaRiga = TracciatoImportazione::Leggi("\"SIGLA\",\"GRUPPO\",\"2\",\"ALTRO\"", X);
  ASSERT_TRUE(unaRiga);
  // Without a line break the reader must find by itself where the names end: here two names, then
  // their two values.
  EXPECT_EQ(unaRiga->Valore("SIGLA"), "2");
  EXPECT_EQ(unaRiga->Valore("GRUPPO"), "ALTRO");
  // In turn: a value too few, an unknown field, a quote left open, nothing at all.
  for (const QByteArray& guasto : {QByteArray("\"SIGLA\",\"CODICE\"\r\n\"1\""), QByteArray("\"NIENTE\"\r\n\"1\""),
                                   QByteArray("\"SIGLA\r\n"), QByteArray("")}) {
    QString errore;
    EXPECT_FALSE(TracciatoImportazione::Leggi(guasto, X, &errore)) << guasto.toStdString();
    EXPECT_TRUE(errore.startsWith("Configurazione non valida: ")) << errore.toStdString();
  }
}

}  // namespace
