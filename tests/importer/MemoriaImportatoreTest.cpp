// The importer's copy of query rows into its memory tables.
#include <gtest/gtest.h>

#include "importer/UDMMolvrade.h"
#include "tests/support/DatabaseVuotoTest.h"

namespace {

class MemoriaImportatore : public orv::test::DatabaseVuotoTest {};

TEST_F(MemoriaImportatore, PrimoUltimoEPrimoCopiatoFinisceSulPrimoCopiato) {
  orv::TDMMolvrade dm(dir_.path());
  orv::MemTable& t = dm.TMemSigleMetel;
  ASSERT_TRUE(t.Open());
  t.Append();
  t.SetValue("SIGLA", "OLD");
  t.Post();
  QString etichetta;
  // RDB$DATABASE holds a single row, so each select yields exactly one and the union gives three
  // rows in a known order.
  const QString sql =
      "select 'ABB' as SIGLA, 'Abb spa' as RAGSOC from RDB$DATABASE union all "
      "select 'BTI', 'Bticino' from RDB$DATABASE union all select 'VIM', 'Vimar' from RDB$DATABASE";
  // The first flag is false, so the row already there stays and the count is 1 + 3 = 4. The cursor
  // must end on ABB, the first row copied, and not on the OLD row before it.
  ASSERT_TRUE(dm.QueryToMemTable(sql, db_, t, false, false, true, true, true, &etichetta,
                                 "Sigle Metel"));
  EXPECT_EQ(t.RecordCount(), 4);
  EXPECT_EQ(t.Value("SIGLA").toString().trimmed(), "ABB");
  EXPECT_EQ(etichetta, "Sigle Metel");
  // Emptied first: only the query's rows.
  ASSERT_TRUE(dm.QueryToMemTable(sql, db_, t, true, false, false, true, false));
  EXPECT_EQ(t.RecordCount(), 3);
  // With this set of flags the cursor stays on the last row copied instead.
  EXPECT_EQ(t.Value("RAGSOC").toString().trimmed(), "Vimar");
}

}  // namespace
