// The colours of the rows grid's cells: each rule in its order, the later over the earlier.
#include <gtest/gtest.h>

#include <QMap>

#include "documents/card/ColoriRighe.h"

namespace {

using namespace orv;
using C = ColoreRiga;

// One case of the table: the fields the row holds, the column and document type asked about, and
// the text and background colours expected. A field left out of `riga` is looked up as an invalid
// QVariant, so a case names just the fields its rule needs.
struct CasoColore {
  const char* nome;
  QMap<QString, QVariant> riga;
  const char* colonna;
  const char* tipo;
  C testo, sfondo;
};
class Colori : public ::testing::TestWithParam<CasoColore> {};
TEST_P(Colori, LaRegolaPiuTardaVince) {
  const CasoColore& k = GetParam();
  const ColoriCella c = ColoriCellaRiga(
      k.colonna, [&](const QString& campo) { return k.riga.value(campo); }, k.tipo);
  EXPECT_EQ(c.testo, k.testo);
  EXPECT_EQ(c.sfondo, k.sfondo);
}
// Several cases build on one another to pin the order. STAMPALO "N" alone gives Grigio on
// Invariato; with RIGAPADRE 10 added it becomes Giallo on Argento; RIGAPADRE with CANCELLATO "S"
// ends on Rosso instead. The last two hold the same row, quantity 2 under a lot of 10, and differ
// by type: OAF is coloured, ODC is not.
INSTANTIATE_TEST_SUITE_P(
    Casi, Colori,
    ::testing::Values(
        CasoColore{"Normale", {}, "DESCRIZIONE", "FAT", C::Invariato, C::Invariato},
        CasoColore{"NonStampata", {{"STAMPALO", "N"}}, "QTA", "FAT", C::Grigio, C::Invariato},
        CasoColore{"Componente", {{"STAMPALO", "N"}, {"RIGAPADRE", 10}}, "QTA", "FAT", C::Giallo,
                   C::Argento},
        CasoColore{"PrezziNascosti", {{"CALCOLALO", "N"}}, "TOTPARZ", "FAT", C::Argento,
                   C::Invariato},
        CasoColore{"EvasaInParte", {{"QTA", 5}, {"QTAEVASA", 2}}, "QTAEVASA", "ODC", C::Nero,
                   C::Giallo},
        CasoColore{"DaEvadere", {{"QTA", 5}, {"QTAEVASA", 0}}, "QTAEVASA", "ODC", C::Giallo,
                   C::Rosso},
        CasoColore{"MargineNegativo", {{"_MARGINE", -3}}, "_MARGINE", "FAT", C::Giallo, C::Rosso},
        CasoColore{"CancellataGialloSuRosso", {{"CANCELLATO", "S"}, {"RIGAPADRE", 10}}, "QTA",
                   "FAT", C::Giallo, C::Rosso},
        CasoColore{"SottoIlLottoMinimo", {{"QTA", 2}, {"_LOTTOMIN", 10}}, "QTA", "OAF", C::Giallo,
                   C::Rosso},
        CasoColore{"LottoMinimoSoloInOAF", {{"QTA", 2}, {"_LOTTOMIN", 10}}, "QTA", "ODC",
                   C::Invariato, C::Invariato}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(IconeRighe, PerValoreOVuote) {
  const QMap<QString, QVariant> riga{{"TIPORIGA", "O"}, {"MOVMAG", "carico"}, {"NOTA", "x"}};
  const auto valore = [&](const QString& c) { return riga.value(c); };
  EXPECT_EQ(IconaCellaRiga("TIPORIGA", valore), 93);
  EXPECT_EQ(IconaCellaRiga("MOVMAG", valore), 78);
  EXPECT_EQ(IconaCellaRiga("NOTA", valore), 201);
  // CALCOLALO and FORZATA are both missing from the row, yet the first expects icon 54 and the
  // second 0, so an empty value is answered column by column. The -1 of DESCRIZIONE differs from
  // that 0.
  EXPECT_EQ(IconaCellaRiga("CALCOLALO", valore), 54);
  EXPECT_EQ(IconaCellaRiga("FORZATA", valore), 0);
  EXPECT_EQ(IconaCellaRiga("DESCRIZIONE", valore), -1);
}

}  // namespace
