#include <gtest/gtest.h>

#include <QTableView>

#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/MemTable.h"

namespace {

using namespace orv;

// TOTALE = QTA * PREZZO, calculated for every row a grid shows, not just the current one.
class CampiCalcolati : public ::testing::Test {
 protected:
  void SetUp() override {
    t_.AggiungiCampo("QTA", TipoDato::Intero);
    t_.AggiungiCampo("PREZZO", TipoDato::Reale);
    t_.AggiungiCampo("TOTALE", TipoDato::Reale, 0, 0, true);
    t_.OnCalcFields = [this](DataSet& d) {
      ++calcoli_;
      d.SetValue("TOTALE", d.Value("QTA").toInt() * d.Value("PREZZO").toDouble());
    };
    ASSERT_TRUE(t_.Open());
    for (const auto& [q, p] : {std::pair{1, 2.5}, std::pair{2, 10.0}, std::pair{3, 0.5}}) {
      ASSERT_TRUE(t_.Append());
      t_.SetValue("QTA", q);
      t_.SetValue("PREZZO", p);
      ASSERT_TRUE(t_.Post());
    }
  }
  QStringList Totali(const DataSetModel& m) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.index(r, 2).data().toString();
    return out;
  }
  MemTable t_;
  int calcoli_ = 0;
};

TEST_F(CampiCalcolati, LaGrigliaMostraIlCalcoloDiOgniRiga) {
  DataSetModel modello(&t_);
  QTableView vista;
  vista.setModel(&modello);
  vista.show();
  ASSERT_TRUE(t_.First());
  EXPECT_EQ(Totali(modello), QStringList({"2.5", "20", "1.5"}));
  // The cursor's own record is left as it was.
  EXPECT_EQ(t_.RecNo(), 0);
  EXPECT_EQ(t_.Value("QTA").toInt(), 1);
  EXPECT_DOUBLE_EQ(t_.Value("TOTALE").toDouble(), 2.5);

  // Asked again without changes, the rows are not calculated again.
  const int prima = calcoli_;
  Totali(modello);
  EXPECT_EQ(calcoli_, prima);

  // Local SQL changes every row: the grid shows the new totals.
  ASSERT_TRUE(t_.EseguiComandoLocale("Update DATASET set QTA = QTA * 2", {}, false));
  EXPECT_EQ(Totali(modello), QStringList({"5", "40", "3"}));
}

TEST_F(CampiCalcolati, UnaRigaInModificaNonVieneToccata) {
  DataSetModel modello(&t_);
  ASSERT_TRUE(t_.Last());
  ASSERT_TRUE(t_.Edit());
  t_.SetValue("QTA", 10);
  EXPECT_EQ(modello.index(0, 2).data().toString(), "2.5");
  EXPECT_EQ(t_.State(), StatoDataSet::Modifica);
  EXPECT_EQ(t_.Value("QTA").toInt(), 10);
  ASSERT_TRUE(t_.Post());
  EXPECT_DOUBLE_EQ(t_.Value("TOTALE").toDouble(), 5.0);
  EXPECT_EQ(Totali(modello), QStringList({"2.5", "20", "5"}));
}

// A record being written shows its calculated fields for what it holds so far, to a reader
// and to the grid, before any post; a cancel gives back the stored record's.
struct CasoScrittura {
  const char* nome;
  bool nuovo;  // a new record, else an edit of the second row (QTA 2, PREZZO 10)
  int qta;
  double totaleScritto;
  double totaleDopoAnnulla;
};
class CalcoloInScrittura : public CampiCalcolati,
                           public ::testing::WithParamInterface<CasoScrittura> {};
TEST_P(CalcoloInScrittura, IlCampoCalcolatoSegueIValoriScritti) {
  const CasoScrittura& k = GetParam();
  DataSetModel modello(&t_);
  if (k.nuovo) {
    ASSERT_TRUE(t_.Append());
    t_.SetValue("PREZZO", 2.5);
  } else {
    ASSERT_TRUE(t_.MoveTo(1));
    ASSERT_TRUE(t_.Edit());
  }
  t_.SetValue("QTA", k.qta);
  EXPECT_DOUBLE_EQ(t_.Value("TOTALE").toDouble(), k.totaleScritto);
  if (!k.nuovo) EXPECT_DOUBLE_EQ(modello.index(1, 2).data().toDouble(), k.totaleScritto);
  // Written again, the field follows again.
  t_.SetValue("QTA", k.qta * 2);
  EXPECT_DOUBLE_EQ(t_.Value("TOTALE").toDouble(), 2 * k.totaleScritto);
  t_.Cancel();
  EXPECT_EQ(t_.State(), StatoDataSet::Consultazione);
  EXPECT_DOUBLE_EQ(t_.Value("TOTALE").toDouble(), k.totaleDopoAnnulla);
  EXPECT_EQ(Totali(modello), QStringList({"2.5", "20", "1.5"}));
}
INSTANTIATE_TEST_SUITE_P(Casi, CalcoloInScrittura,
                         ::testing::Values(CasoScrittura{"Nuovo", true, 4, 10.0, 1.5},
                                           CasoScrittura{"Modifica", false, 7, 70.0, 20.0}),
                         [](const auto& i) { return std::string(i.param.nome); });

}  // namespace
