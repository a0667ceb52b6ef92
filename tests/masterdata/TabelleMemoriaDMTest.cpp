// The main data module's memory tables: rows that follow their list, registration rows
// described by their causal, attachment rows written to the external-documents store.
#include <QUuid>

#include "platform/dataset/MemTable.h"
#include "tests/masterdata/SupportoAnagrafiche.h"

namespace {

using orv::MemTable;

class TabelleDM : public orv::test::SuDatabase {};

TEST_F(TabelleDM, RigheSeguonoIlDocumentoDellaLista) {
  MemTable& lista = *dm.TListaDocDM;
  MemTable& righe = *dm.TDettDocDM;
  ASSERT_TRUE(righe.Open());
  for (const char* codice : {"D1", "D1", "D'2"}) {
    righe.Append();
    righe.SetValue("CODUNIVOCO2", codice);
    righe.Post();
  }
  ASSERT_TRUE(lista.Open());
  EXPECT_EQ(righe.RecordCount(), 0);
  for (const char* codice : {"D1", "D'2"}) {
    lista.Append();
    lista.SetValue("CODUNIVOCO", codice);
    lista.Post();
  }
  lista.First();
  EXPECT_EQ(righe.RecordCount(), 2);
  lista.Next();
  EXPECT_EQ(righe.RecordCount(), 1);
  EXPECT_EQ(righe.Value("CODUNIVOCO2").toString(), "D'2");
}

TEST_F(TabelleDM, CausaleMancanteLasciaLaDescrizione) {
  MemTable& t = *dm.TMemAppoggioRighe;
  ASSERT_TRUE(t.Open());
  t.Append();
  t.SetValue("CAUSALECONTABILE", 999);
  t.SetValue("DESCRIZIONECAUSALE", "PRIMA");
  ASSERT_TRUE(t.Post());
  EXPECT_EQ(t.Value("DESCRIZIONECAUSALE").toString(), "PRIMA");
}

}  // namespace
