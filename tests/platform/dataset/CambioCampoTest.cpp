/*
 * Checks when a field's change handler runs on an in-memory table. The fixture opens a table with
 * two decimal fields and a calculated text one; the tests attach handlers by field name, write
 * values and count the calls. A handler runs for a write made while a record is being inserted,
 * even with an equal value, and can replace itself during its own call.
 */
#include <gtest/gtest.h>

#include "platform/dataset/MemTable.h"

namespace {

using namespace orv;

class CambioCampo : public ::testing::Test {
 protected:
  void SetUp() override {
    t.AggiungiCampo("A", TipoDato::Decimale, 15, 2);
    t.AggiungiCampo("B", TipoDato::Decimale, 15, 2);
    t.AggiungiCampo("C", TipoDato::Testo, 10, 0, true);
    ASSERT_TRUE(t.Open());
  }
  MemTable t;
};

TEST_F(CambioCampo, SoloInModificaOInserimentoEancheSeIlValoreEUguale) {
  QStringList visti;
  t.SetOnChange("a", [&](DataSet& d, int campo) {
    visti << d.Field(campo).Nome + "=" + d.Value(campo).toString();
  });
  t.SetValue("A", 1);  // browsing: nothing stored, no event
  ASSERT_TRUE(t.Append());
  t.SetValue("A", 5);
  t.SetValue("A", 5);
  t.SetValue("B", 7);
  ASSERT_TRUE(t.Post());
  // Post has ended the insertion, so this write reaches no handler, just like the one before
  // Append.
  t.SetValue("A", 9);
  EXPECT_EQ(visti, QStringList({"A=5", "A=5"}));
}

TEST_F(CambioCampo, IlGestoreSiStaccaMentreGiraEScriveSenzaRientrare) {
  // The handler of A writes B and B's handler writes A: detached while they run, neither
  // fires again; attached afterwards, the next change runs once more.
  int volteA = 0, volteB = 0;
  // Declared before the handlers, which capture it by reference, and given its body after them; it
  // must be assigned before the first change.
  std::function<void(bool)> collega;
  const DataSet::EventoCampo suA = [&](DataSet& d, int) {
    ++volteA;
    collega(false);
    d.SetValue("B", d.Value("A").toDouble() * 2);
    collega(true);
  };
  const DataSet::EventoCampo suB = [&](DataSet& d, int) {
    ++volteB;
    collega(false);
    d.SetValue("A", d.Value("B").toDouble() / 2);
    collega(true);
  };
  collega = [&](bool si) {
    t.SetOnChange("A", si ? suA : nullptr);
    t.SetOnChange("B", si ? suB : nullptr);
  };
  collega(true);
  ASSERT_TRUE(t.Append());
  // A=3 runs suA, which writes B=6 with both handlers detached; B=10 below then runs suB, which
  // writes A=5. Each counter therefore ends at 1.
  t.SetValue("A", 3);
  EXPECT_EQ(t.Value("B").toDouble(), 6);
  t.SetValue("B", 10);
  EXPECT_EQ(t.Value("A").toDouble(), 5);
  EXPECT_EQ(volteA, 1);
  EXPECT_EQ(volteB, 1);
  EXPECT_TRUE(t.OnChange("a"));
  t.SetOnChange("A", nullptr);
  EXPECT_FALSE(t.OnChange("A"));
}

TEST_F(CambioCampo, ICampiCalcolatiNonLoFanno) {
  int volte = 0;
  t.SetOnChange("C", [&](DataSet&, int) { ++volte; });
  t.OnCalcFields = [](DataSet& d) { d.SetValue("C", "x"); };
  ASSERT_TRUE(t.Append());
  t.SetValue("A", 1);
  ASSERT_TRUE(t.Post());
  EXPECT_EQ(t.Value("C").toString(), "x");
  EXPECT_EQ(volte, 0);
}

}  // namespace
