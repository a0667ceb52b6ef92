#pragma once
// orv_documento's `elenco <JSON>` (the document list with its filters, then one command on the
// listed documents) and `liquidazione <JSON>` (commission settlement, then one command on its
// groups).
//
// elenco: parametri (the nine start elements), tipi (the type combo's text), periodo, anno (""
// blank: every year), progressivo, numero_dal, numero_al, codice, colonne (optional columns
// shown), utente (the CASTRONE user logged in), seleziona (ids ticked), corrente (the current
// id), comando (a name, or {"nome": name, arguments...}; a name takes its arguments from the
// request), risposte (answers to the questions, 100 = first button). Commands: buste (modo 2,
// 3, 4; pdf: the file written) -> esito.buste; stato-offerta (stato 27-30); scollega
// (documento); spalma-provvigioni (tutti); ricalcola-costi (da: "anagrafica" or
// "ultimo-acquisto"); forza-stato (tag 0-3, utente, password); stato-ordine; liquidazioni-al
// (data yyyy-mm-dd: the rows are read again at that date); controllo-numerazione ->
// esito.righe; assegna-agente (agente, provvigione: absent the agent's base); esporta (file);
// documenti-esterni (codifica, tipo, causale); deriva (tipo, causale, opzioni: the derived-documents
// dialog's controls by name, e.g. {"CBIncludi": false, "GBArticoli_0": 3, "RGMovimento": 1}) ->
// esito.documenti (the ids saved), esito.riepilogo; trasforma (tipo: the selected documents) ->
// esito.trasformati, esito.rifiutati; verbale (the selected, or the current one, after the
// question) -> esito.trasformati; flag-fatturazione (valore S, N or 31: the selected ones, the
// current one when none is) -> esito.impostati; rilascia (testo dropped, colonna the target
// cell's field, riga the id of the listed document under the drop) and rilascia-commessa (testo
// dropped on the job picture of a list opened on a job) -> esito.fatto, esito.collegati. Prints
// {"righe", "esito", "messaggi"}, the rows by field after the command.
//
// liquidazione: periodo, anno, agente, tipi, solo_non_liquidati, comando {nome, tabella,
// seleziona (group IDs), valore}: assegna-agente, assegna-provvigione (upper table),
// riassegna-agente (0: "Nessun agente"), riassegna-provvigione, liquidate, non-liquidate,
// filtra (lower table; filtra's valore the document id). Prints {"non_assegnate",
// "assegnate", "messaggi"}.
//
// Exit 0 done, 1 refused (unknown id, type or agent, unreadable date, a command refused; the
// reason on the error stream, nothing written), 2 bad arguments.
#include <QJsonObject>
#include <QString>

namespace orv {

class InterazioneRegistrata;
class TDM_RK;

namespace documento {

int Elenco(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonObject& richiesta,
           QJsonObject& uscita, QString& motivo);
int Liquidazione(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonObject& richiesta,
                 QJsonObject& uscita, QString& motivo);

}  // namespace documento
}  // namespace orv
