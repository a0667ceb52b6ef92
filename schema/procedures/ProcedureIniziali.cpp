// Procedures that the triggers of the later steps call: created first, so that every
// trigger compiles whatever the state of the database.
#include "schema/Tracciato.h"

namespace orv {

const QList<IstruzioneSQL>& ProcedureIniziali() {
  // EPSTRINGA is final as created here: the subjects' insert trigger builds identifiers with it.
  // The placeholders and the hour, date and table utilities join this list in their order.
  static const QList<IstruzioneSQL> istruzioni = {
      {{"create or alter procedure EPSTRINGA ( ",
        "  INP_STRINGA STR_250,",
        "  INP_LEN INTERO_STD)",
        "returns (",
        "  OUT_STRINGA STR_250)",
        "as",
        "declare variable S varchar(250);",
        "declare variable C char(1);",
        "declare variable I integer;",
        "begin",
        "  OUT_STRINGA = '';",
        "  if (INP_STRINGA is not null and INP_STRINGA <> '') then",
        "  begin",
        "    S = upper(INP_STRINGA);",
        "    I = 1;",
        "    while (I <= char_length(S) and char_length(OUT_STRINGA) < coalesce(INP_LEN, 0)) do",
        "    begin",
        "      C = substring(S from I for 1);",
        "      if ((C between 'A' and 'Z') or (C between '0' and '9') or C = '_') then",
        "        OUT_STRINGA = OUT_STRINGA || C;",
        "      I = I + 1;",
        "    end",
        "  end",
        "  suspend;",
        "end"}},
  };
  return istruzioni;
}

}  // namespace orv
