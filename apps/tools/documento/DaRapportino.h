#pragma once
// orv_documento's `da-rapportino <JSON>`: a work report turned into a new document, unsaved.
//   testa       the report's head (ID_CLIENTE, CODCOMMESSA, DATA "yyyy-mm-dd", OPE,
//               TIPODOCDEST, CAUSDOCDEST, CODICE, TIPOLAVORO, ALLEGATI, ORE ... ORETRA)
//   articoli    [{PROGRESSIVO, _QTASEL, GRUPPOMERC}]       tecnici [{SELEZIONATO, TIPO, CODART,
//   STD, STR, PROGRESSIVO}]     materiali [{DESCRIZIONE, QTA, UM, PREZZOUNIT}]
//   grossisti   {"Halveno"|"Dravoni"|"MEF"|"MAZZI"|"COMET": {"righe": [{_SELEZIONATO,
//               DESCRIZIONE, _QTASEL, UM, IMPORTO, SC1, SC2, CODICE}], "stringhe": [...]}}
//   iva, da_listini (drag text of ARTICOLI), opzioni (the labour rows' option digits)
// An absent table is none. Prints {"testa", "righe", "totali"} by column names.
#include <QJsonObject>
#include <QString>

namespace orv {
class TDM_RK;
}

namespace orv::documento {

// Exit code 0 done, 1 refused (unknown type, customer or item, a row refused), 2 bad request.
int DaRapportino(TDM_RK& dm, const QJsonObject& richiesta, QJsonObject& uscita, QString& motivo);

}  // namespace orv::documento
