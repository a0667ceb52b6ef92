#include <gtest/gtest.h>

#include <QStringList>

#include "platform/dataset/MemTable.h"

namespace {

using namespace orv;

// The visible rows as "ID" texts, in cursor order.
QStringList Ordine(MemTable& t) {
  QStringList ids;
  for (t.First(); !t.Eof(); t.Next()) ids << t.Value("ID").toString();
  return ids;
}

struct CasoOrdine {
  const char* nome;
  const char* indice;  // IndexFieldNames
  const char* filtro;  // empty: no filter
};
void PrintTo(const CasoOrdine& c, std::ostream* os) { *os << c.nome; }

class OrdineDopoPost : public ::testing::TestWithParam<CasoOrdine> {};

// A row posted into an ordered or filtered table takes the place a full re-read gives it, and
// the cursor stays on it.
TEST_P(OrdineDopoPost, ComeUnaRiletturaCompleta) {
  const CasoOrdine& c = GetParam();
  MemTable t;
  t.AggiungiCampo("ID", TipoDato::Intero);
  t.AggiungiCampo("COD", TipoDato::Testo, 10);
  t.AggiungiCampo("PREZZO", TipoDato::Reale);
  ASSERT_TRUE(t.Open());
  t.SetIndexFieldNames(c.indice);
  if (*c.filtro) {
    t.SetFilter(c.filtro);
    t.SetFiltered(true);
  }
  const struct {
    int id;
    QVariant cod;
    QVariant prezzo;
  } righe[] = {
      {1, "B", 2.5}, {2, "A", 10}, {3, QVariant(), 1}, {4, "B", -1}, {5, "a", 2.5},
      {6, "Àb", QVariant()}, {7, "A", 10}, {8, "", 3}, {9, "B", 2.25}, {10, "AB", 100},
  };
  for (const auto& r : righe) {
    ASSERT_TRUE(t.Append());
    t.SetValue("ID", r.id);
    t.SetValue("COD", r.cod);
    t.SetValue("PREZZO", r.prezzo);
    ASSERT_TRUE(t.Post());
    if (t.RecNo() >= 0 && t.Value("ID").toInt() != r.id) {
      // Only a row hidden by the filter leaves the cursor elsewhere.
      EXPECT_TRUE(*c.filtro) << r.id;
    }
  }
  // An edit that changes the keys moves the row.
  ASSERT_TRUE(t.Locate("ID", 2));
  ASSERT_TRUE(t.Edit());
  t.SetValue("COD", "Z");
  t.SetValue("PREZZO", 50);
  ASSERT_TRUE(t.Post());
  EXPECT_EQ(t.Value("ID").toInt(), 2);

  const QStringList dopoPost = Ordine(t);
  t.Refresh();
  EXPECT_EQ(dopoPost, Ordine(t));
  EXPECT_EQ(dopoPost.size(), t.RecordCount());
}

INSTANTIATE_TEST_SUITE_P(
    Casi, OrdineDopoPost,
    ::testing::Values(CasoOrdine{"Codice", "COD", ""}, CasoOrdine{"CodicePrezzo", "COD;PREZZO", ""},
                      CasoOrdine{"Prezzo", "PREZZO", ""},
                      CasoOrdine{"Filtro", "", "PREZZO > 2"},
                      CasoOrdine{"CodiceEFiltro", "COD", "COD <> 'B'"}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace

namespace {

class MolteRighe : public ::testing::TestWithParam<CasoOrdine> {};

// Thousands of rows posted in a scattered order, then edited and deleted here and there: the
// rows stay where a full re-read puts them, and each bookmark still finds its row.
TEST_P(MolteRighe, ComeUnaRiletturaCompleta) {
  const CasoOrdine& c = GetParam();
  MemTable t;
  t.AggiungiCampo("ID", TipoDato::Intero);
  t.AggiungiCampo("COD", TipoDato::Testo, 10);
  t.AggiungiCampo("PREZZO", TipoDato::Reale);
  ASSERT_TRUE(t.Open());
  t.SetIndexFieldNames(c.indice);
  if (*c.filtro) {
    t.SetFilter(c.filtro);
    t.SetFiltered(true);
  }
  constexpr int kRighe = 3000;
  t.DisableControls();
  for (int i = 0; i < kRighe; ++i) {
    ASSERT_TRUE(t.Append());
    t.SetValue("ID", i);
    // Repeated codes and prices, some of them null.
    t.SetValue("COD", i % 17 == 0 ? QVariant()
                                  : QVariant(QStringLiteral("C%1").arg(i * 7919 % 1000)));
    t.SetValue("PREZZO", i % 13 == 0 ? QVariant() : QVariant((i * 37 % 101) * 0.5));
    ASSERT_TRUE(t.Post());
  }
  for (int i = 0; i < kRighe; i += 7) {
    if (!t.Locate("ID", i)) continue;
    ASSERT_TRUE(t.Edit());
    t.SetValue("COD", QStringLiteral("E%1").arg(i % 50));
    t.SetValue("PREZZO", i % 3 ? 15 : 60);
    ASSERT_TRUE(t.Post());
  }
  for (int i = 0; i < kRighe; i += 11) {
    if (t.Locate("ID", i)) {
      ASSERT_TRUE(t.Delete());
    }
  }
  t.EnableControls();

  const QStringList dopo = Ordine(t);
  EXPECT_EQ(dopo.size(), t.RecordCount());
  for (int p = 0; p < t.RecordCount(); p += 97) {
    ASSERT_TRUE(t.MoveTo(p));
    const DataSet::Bookmark segno = t.GetBookmark();
    t.First();
    ASSERT_TRUE(t.GotoBookmark(segno));
    EXPECT_EQ(t.RecNo(), p);
    EXPECT_EQ(t.Value("ID").toString(), dopo[p]);
  }
  t.Refresh();
  EXPECT_EQ(dopo, Ordine(t));
}

INSTANTIATE_TEST_SUITE_P(
    Casi, MolteRighe,
    ::testing::Values(CasoOrdine{"Inserimento", "", ""}, CasoOrdine{"Codice", "COD", ""},
                      CasoOrdine{"CodicePrezzo", "COD;PREZZO", ""},
                      CasoOrdine{"PrezzoCodice", "PREZZO;COD", ""},
                      CasoOrdine{"Filtro", "", "PREZZO > 20"},
                      CasoOrdine{"CodiceEFiltro", "COD", "PREZZO > 20 OR COD IS NULL"}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
