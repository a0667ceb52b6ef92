/*
 * Checks that orv::GruppoTipoDocumento turns a document flag into its group heading, and gives an
 * empty string when the flag belongs to no group.
 */
#include <gtest/gtest.h>

#include "core/ui/TWDialogs_RKLogica.h"

namespace {

struct CasoGruppo {
  const char* flag;
  const char* gruppo;
};
void PrintTo(const CasoGruppo& c, std::ostream* os) { *os << '"' << c.flag << '"'; }

class GruppoTipoDocumento : public ::testing::TestWithParam<CasoGruppo> {};

TEST_P(GruppoTipoDocumento, DallaPrimaLettera) {
  EXPECT_EQ(orv::GruppoTipoDocumento(QString::fromLatin1(GetParam().flag)),
            QString::fromLatin1(GetParam().gruppo));
}

// "acq" in lower case still finds its group and a lone "L" is enough, while " VEN" gets none
// because its leading space counts as the first letter.
INSTANTIATE_TEST_SUITE_P(
    Casi, GruppoTipoDocumento,
    ::testing::Values(CasoGruppo{"VEN", "DOCUMENTI DI VENDITA"}, CasoGruppo{"acq", "ACQUISTO"},
                      CasoGruppo{"BUO", "BUONI DI LAVORO"}, CasoGruppo{"L", "ALTRI DOCUMENTI"},
                      CasoGruppo{"RES", "RESI"}, CasoGruppo{"FAT", ""}, CasoGruppo{"", ""},
                      CasoGruppo{" VEN", ""}));

}  // namespace
