// Tables of the imported-documents database: importers set up and documents already taken.
#include "schema/Tracciato.h"

namespace orv {

// Both definitions end in an empty object list, so they declare no primary key, index or
// generator, and a repeated CHIAVE in DOCIMPORTATI is not refused by anything declared here.
const QList<Tabella>& TabelleImportazioneDocumenti() {
  // Built on the first call and kept until the program ends; later calls reuse the same list.
  static const QList<Tabella> tabelle = {
      {"AUTORIZZAZIONI",
       {
           {"GROSSISTA", "STR_50"},
           {"CARTELLA", "STR_250"},
           {"TESTA", "STR_100"},
           {"DETTAGLIO", "STR_100"},
           {"LISTINO", "STR_100"},
           {"CODIFICA", "STR_5"},
           {"KEYGEST", "STR_50"},
           {"ICONA", "INTERO_STD"},
           {"VOCEMENU", "STR_100"},
       },
       {}},
      {"DOCIMPORTATI",
       {
           {"GROSSISTA", "STR_25"},
           {"CHIAVE", "STR_100"},
           {"DATA", "DATA_STD"},
           {"DESTINAZIONE", "CHIAVE_INT"},
           {"DATASDI", "DATA_STD"},
       },
       {}},
  };
  // Returned by const reference: the caller neither owns the list nor pays for a copy.
  return tabelle;
}

}  // namespace orv
