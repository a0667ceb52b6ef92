// The window opener: registered codes, component names carried by the registration, the frame
// host's names, and the gate.
#include <gtest/gtest.h>

#include <QWidget>

#include "core/ui/ApriFinestre.h"
#include "core/ui/TWRicarichi_RK.h"

namespace {

using orv::ApriFinestre;
using orv::TWRicarichi_RK;
using orv::VoceFinestra;

struct CasoNome {
  int quale;
  QVariant parametri;
  const char* nome;
};
void PrintTo(const CasoNome& c, std::ostream* os) { *os << c.quale; }

class NomeComponente : public ::testing::TestWithParam<CasoNome> {};

TEST_P(NomeComponente, DelFrameDalCodiceEDaiParametri) {
  EXPECT_EQ(TWRicarichi_RK::NomeComponente(GetParam().quale, GetParam().parametri).toStdString(),
            GetParam().nome);
}

INSTANTIATE_TEST_SUITE_P(
    Codici, NomeComponente,
    ::testing::Values(CasoNome{42, {}, "WScadenzario_Dinamico"},
                      CasoNome{45, QVariantList{0, 0, 7}, "WInventario_Dinamico_7"},
                      CasoNome{101, QVariantList{0, 0, 0, 0, 0, 12}, "W_MOVMAG_PROVENIENZA_12"},
                      CasoNome{140, QVariantList{0, "caldaia a-gas/2"}, "PAGINA_IMPIANTITIPOCALDAIAA-GAS2"},
                      CasoNome{161, QVariantList{"ab_", "c d"}, "CatFamScontiAB_CD"},
                      CasoNome{171, QVariantList{"X1"}, "PagEtRisc_X1"},
                      CasoNome{999, {}, ""}));

VoceFinestra voce(int* create, const char* nome) {
  VoceFinestra v;
  v.crea = [create](int, const QVariant&) {
    if (create) ++*create;
    return new QWidget;
  };
  v.nome = [nome](int quale, const QVariant& p) {
    return QString::fromLatin1(nome) + QString::number(quale) + p.toString();
  };
  return v;
}

TEST(ApriFinestre, TrovaLaFinestraApertaInveceDiCrearne) {
  ApriFinestre a;
  int create = 0;
  a.registra(42, voce(&create, "Scadenze_"));
  QWidget* w1 = a.OperazioneSuFinestra(42, "x");
  QWidget* w2 = a.OperazioneSuFinestra(42, "x");
  EXPECT_EQ(w1, w2);
  EXPECT_EQ(create, 1);
  // The name the registration gave for the code and its parameters.
  EXPECT_EQ(w1->objectName(), "Scadenze_42x");
  EXPECT_EQ(a.NomeComponente(42, "y"), "Scadenze_42y");
  // Other parameters, another name: another window.
  EXPECT_NE(a.OperazioneSuFinestra(42, "y"), w1);
  EXPECT_EQ(create, 2);
  EXPECT_EQ(a.OperazioneSuFinestra(77), nullptr);  // unknown code: nothing
  EXPECT_EQ(a.NomeComponente(77, {}), "");
  delete w1;  // a window that went away is made anew
  EXPECT_NE(a.OperazioneSuFinestra(42, "x"), nullptr);
  EXPECT_EQ(create, 3);
}

TEST(ApriFinestre, IlCancelloPuoFermare) {
  ApriFinestre a;
  VoceFinestra v = voce(nullptr, "Riordini");
  v.prima = [](int, const QVariant&) { return false; };
  a.registra(44, v);
  EXPECT_EQ(a.OperazioneSuFinestra(44), nullptr);
}

}  // namespace
