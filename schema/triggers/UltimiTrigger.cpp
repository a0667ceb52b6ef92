// Triggers that need every table: payments and collections.
#include "schema/Tracciato.h"

namespace orv {

const QList<IstruzioneSQL>& UltimiTrigger() {
  static const QList<IstruzioneSQL> istruzioni = {
      {{"CREATE OR ALTER TRIGGER PAGRISC_BIU0 FOR PAGRISC",
        "ACTIVE BEFORE INSERT OR UPDATE POSITION 1",
        "as",
        "begin",
        "  if (new.LIQUIDATA is null) then new.LIQUIDATA = '';",
        "end"}},
      // Bulk mode keeps the procedures' own writes from coming back here; it is put back as
      // it was, also on failure, so the rest of the caller's transaction keeps its triggers.
      {{"CREATE OR ALTER TRIGGER PAGRISC_AIU0 FOR PAGRISC",
        "ACTIVE AFTER INSERT OR UPDATE POSITION 0",
        "as",
        "declare variable MATURATE numeric(15,2);",
        "declare variable DOCUMENTO bigint;",
        "declare variable BULK varchar(255);",
        "declare variable R integer;",
        "begin",
        "  BULK = rdb$get_context('USER_TRANSACTION', 'bulkload');",
        "  if (BULK = '1') then exit;",
        "  select coalesce(sum(PROVVDALIQUIDARE), 0) from PAGRISC",
        "    where RIFSCADENZE = new.RIFSCADENZE and LIQUIDATA is not null and LIQUIDATA <> ''",
        "    into :MATURATE;",
        "  update SCADENZE set SPETTANZEMATURATE = :MATURATE where PROGRESSIVO = new.RIFSCADENZE;",
        "  DOCUMENTO = null;",
        "  select RIFDOC from SCADENZE where PROGRESSIVO = new.RIFSCADENZE into :DOCUMENTO;",
        "  R = rdb$set_context('USER_TRANSACTION', 'bulkload', '1');",
        "  begin",
        "    execute procedure SPALMAPROVVIGIONI(:DOCUMENTO);",
        "    execute procedure SPALMAPROVVIGIONI2(new.RIFSCADENZE);",
        "    when any do",
        "    begin",
        "      R = rdb$set_context('USER_TRANSACTION', 'bulkload', :BULK);",
        "      exception;",
        "    end",
        "  end",
        "  R = rdb$set_context('USER_TRANSACTION', 'bulkload', :BULK);",
        "end"}},
  };
  return istruzioni;
}

}  // namespace orv
