// SelezionaRighe on the shared grid, filtered by its own filter, offscreen.
#include "documents/ui/VistaGriglia.h"

#include <gtest/gtest.h>

#include "platform/dataset/DataSetModel.h"
#include "platform/dataset/MemTable.h"
#include "platform/griglia/GrigliaOrv.h"

namespace {

using namespace orv;

// Fills ten rows in memory, filters the grid to the three in category A, then runs SelezionaRighe
// through the view with modes 1 and 3, reading the flags back from the table so hidden rows are
// checked too.
TEST(VistaGriglia, SelezionareTuttoSuUnaGrigliaFiltrataATreRighe) {
  MemTable t;
  t.AggiungiCampo("CODICE", TipoDato::Intero);
  t.AggiungiCampo("CATEGORIA", TipoDato::Testo, 5);
  t.AggiungiCampo("SELEZIONATO", TipoDato::Testo, 1);
  ASSERT_TRUE(t.Open());
  for (int i = 1; i <= 10; ++i) {
    t.Append();
    t.SetValue("CODICE", i);
    t.SetValue("CATEGORIA", i % 4 == 0 ? "A" : "B");  // 4, 8 ... and one more below
    // Row 8 starts selected, so mode 1 must leave an existing S alone; a plain toggle would turn
    // it to N.
    t.SetValue("SELEZIONATO", i == 8 ? "S" : "N");
    t.Post();
  }
  // Edit works on the current row, so the cursor must first be on CODICE 5.
  ASSERT_TRUE(t.Locate("CODICE", 5));
  t.Edit();
  t.SetValue("CATEGORIA", "A");
  t.Post();
  DataSetModel modello(&t);
  GrigliaOrv g;
  g.setModel(&modello);
  g.show();
  g.setFiltroValori(g.colonna("CATEGORIA"), {"A"});
  ASSERT_EQ(g.righeVisibili(), 3);
  VistaGriglia vista(g);
  ServiziRighe::SelezionaRighe(t, "", 1, &vista, "SELEZIONATO", "CODICE");
  QStringList sel;
  // Column 2 is SELEZIONATO, counting from zero in the order the fields were added.
  for (int r = 0; r < t.RecordCount(); ++r) sel << t.ValoreRiga(r, 2).toString();
  EXPECT_EQ(sel, QStringList({"N", "N", "N", "S", "S", "N", "N", "S", "N", "N"}));
  // Inverting on the filtered grid swaps the rows it shows only.
  ServiziRighe::SelezionaRighe(t, "", 3, &vista, "SELEZIONATO", "CODICE");
  sel.clear();
  for (int r = 0; r < t.RecordCount(); ++r) sel << t.ValoreRiga(r, 2).toString();
  // Rows 4, 5 and 8 go from S back to N.
  EXPECT_EQ(sel, QStringList(10, "N"));
}

}  // namespace
