/*
 * Checks how ApriFinestre names a window from its code and parameters, and how it finds, creates
 * or refuses one. Windows come from callbacks registered per code, so the tests count the
 * creations and need no real application windows.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include "core/datamodule/ApriFinestre.h"

namespace {

using orv::ApriFinestre;

struct CasoNome {
  int quale;
  QVariant parametri;
  const char* nome;
};
void PrintTo(const CasoNome& c, std::ostream* os) { *os << c.quale; }

class NomeComponente : public ::testing::TestWithParam<CasoNome> {};

TEST_P(NomeComponente, DalCodiceEDaiParametri) {
  EXPECT_EQ(ApriFinestre::NomeComponente(GetParam().quale, GetParam().parametri).toStdString(),
            GetParam().nome);
}

// With 45 the third parameter is appended, giving "_7"; with 101 it is the sixth. Code 140 puts
// its text in capitals and drops the blank and the slash but keeps the hyphen: "caldaia a-gas/2"
// ends as "CALDAIAA-GAS2". An unknown code gives an empty name.
INSTANTIATE_TEST_SUITE_P(
    Codici, NomeComponente,
    ::testing::Values(CasoNome{3, {}, "Tabella_3"}, CasoNome{42, {}, "WScadenzario_Dinamico"},
                      CasoNome{45, QVariantList{0, 0, 7}, "WInventario_Dinamico_7"},
                      CasoNome{101, QVariantList{0, 0, 0, 0, 0, 12}, "W_MOVMAG_PROVENIENZA_12"},
                      CasoNome{140, QVariantList{0, "caldaia a-gas/2"}, "PAGINA_IMPIANTITIPOCALDAIAA-GAS2"},
                      CasoNome{161, QVariantList{"ab_", "c d"}, "CatFamScontiAB_CD"},
                      CasoNome{171, QVariantList{"X1"}, "PagEtRisc_X1"},
                      CasoNome{999, {}, ""}));

TEST(ApriFinestre, TrovaLaFinestraApertaInveceDiCrearne) {
  ApriFinestre a;
  int create = 0;
  a.registra(42, {[&](int, const QVariant&) {
                    ++create;
                    return new QWidget;
                  },
                  {}, false, false});
  QWidget* w1 = a.OperazioneSuFinestra(42);
  QWidget* w2 = a.OperazioneSuFinestra(42);
  EXPECT_EQ(w1, w2);
  EXPECT_EQ(create, 1);
  EXPECT_EQ(w1->objectName(), "WScadenzario_Dinamico");
  EXPECT_EQ(a.OperazioneSuFinestra(77), nullptr);  // unknown code: nothing
  // The window is deleted behind the back of `a`, which must notice it and not hand out the old
  // pointer.
  delete w1;  // a window that went away is made anew
  EXPECT_NE(a.OperazioneSuFinestra(42), nullptr);
  EXPECT_EQ(create, 2);
}

TEST(ApriFinestre, IlCancelloPuoFermare) {
  ApriFinestre a;
  // The second callback is the gate: its false makes the operation return null although a factory
  // is registered.
  a.registra(44, {[](int, const QVariant&) { return new QWidget; },
                  [](int, const QVariant&) { return false; }, false, false});
  EXPECT_EQ(a.OperazioneSuFinestra(44), nullptr);
}

}  // namespace
