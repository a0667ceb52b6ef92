#pragma once
// orv_documento's `evasione <JSON>`: order fulfilment as the frame runs it. parametri (the four
// elements of the frame's array: subject, item, document, layout), tipi (the order types ticked;
// absent: the frame's defaults), evasi, inevasi, parziali, periodo1, anno1, periodo2, anno2,
// utente, assegna ([{riga, cosa 1-3}] or [{riga, qta typed}], in order), comando ({nome: "crea",
// tipo, separa_commesse}; or with riga: "forza", "per-quantita" (qta), "consegna" (data
// yyyy-mm-dd), "annotazione" (testo), "trasforma" (tipo); riferimento answers "Riferimento:",
// absent: cancelled), risposte (the questions' answers, 100 = first button). Prints {"righe",
// "documenti", "messaggi"}. Exit 0 done, 1 refused (a command refused or cancelled, an unknown
// row; the reason on the error stream), 2 bad arguments.
#include <QJsonObject>
#include <QString>

namespace orv {
class InterazioneRegistrata;
class TDM_RK;
namespace documento {
int Evasione(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonObject& richiesta, QJsonObject& uscita,
             QString& motivo);
}  // namespace documento
}  // namespace orv
