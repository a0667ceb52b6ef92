/*
 * Shows a dataset through a Qt item model and a table view, then changes the dataset and checks
 * that row count, cell texts and reset signals follow. Writes also go the other way, from a model
 * cell to the stored row.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>

#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/MemTable.h"

namespace {

using namespace orv;

TEST(DataSetModel, GrigliaMostraRigheECampiESegueIlDataset) {
  MemTable t;
  t.AggiungiCampo("CODICE", TipoDato::Testo);
  t.AggiungiCampo("DATA", TipoDato::Data);
  t.AggiungiCampo("DOPPIO", TipoDato::Intero, 0, 0, true);
  ASSERT_TRUE(t.Open());
  DataSetModel modello(&t);
  QTableView vista;
  vista.setModel(&modello);
  vista.show();

  for (int i = 0; i < 3; ++i) {
    t.Append();
    t.SetValue("CODICE", QStringLiteral("A%1").arg(i));
    t.SetValue("DATA", QDate(2024, 1, 10 + i));
    t.Post();
  }
  EXPECT_EQ(vista.model()->rowCount(), 3);
  EXPECT_EQ(vista.model()->columnCount(), 3);
  EXPECT_EQ(modello.headerData(1, Qt::Horizontal).toString(), "DATA");
  EXPECT_EQ(modello.index(2, 0).data().toString(), "A2");
  EXPECT_EQ(modello.index(1, 1).data().toString(), "11/01/2024");

  // Editing a cell through the model writes the row; calculated fields are read-only.
  EXPECT_TRUE(modello.setData(modello.index(0, 0), "Z"));
  // Locate searches the dataset itself, so finding "Z" proves that the model's write reached it.
  EXPECT_TRUE(t.Locate("CODICE", "Z"));
  EXPECT_FALSE(modello.flags(modello.index(0, 2)) & Qt::ItemIsEditable);

  // Many changes with controls disabled reach the grid once.
  QSignalSpy reset(&modello, &QAbstractItemModel::modelReset);
  // Five posted rows give no reset while controls are disabled and a single one when they are
  // enabled again; the row count goes from 3 to 8.
  t.DisableControls();
  for (int i = 0; i < 5; ++i) {
    t.Append();
    t.SetValue("CODICE", "N");
    t.Post();
  }
  EXPECT_EQ(reset.count(), 0);
  t.EnableControls();
  EXPECT_EQ(reset.count(), 1);
  EXPECT_EQ(vista.model()->rowCount(), 8);

  // Only the five "N" rows pass; "Z", "A1" and "A2" are hidden.
  t.SetFilter("CODICE='N'");
  t.SetFiltered(true);
  EXPECT_EQ(vista.model()->rowCount(), 5);
}

}  // namespace
