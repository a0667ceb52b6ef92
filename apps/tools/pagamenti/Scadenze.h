#pragma once
// orv_pagamenti's deadlines commands, through the deadlines list's engine.
//
// scadenze '<JSON>': the list (attive, passive: booleans, default true; dal, al: the date filter,
// on when either is given; importo_da, importo_a as typed; soggetto; documento; utente: the
// CASTRONE user logged in, whose FILTRO_SCA applies), then seleziona (ids ticked), corrente (the
// current id), risposte (the questions' answers, 100 = first button; none left: the last button)
// and one comando {nome, with the dialogs' answers by name: distinta, data, descrizione, conto,
// importo, spese, numero, cartella, saldo}. A dialog's answer not given takes the proposed value,
// null cancels the dialog. Commands: fissa, includi (distinta), predisponi-riba,
// rimessa-diretta, bonifico, accorpato, insoluto, pagate, arrotondamenti, sollecito (numero 0-3,
// cartella), grafico (saldo, cartella: GraficoScadenze.xlsx written there), cancella, stampa.
// Prints {"righe", "totali", "esito", "messaggi"}.
//
// distinta '<JSON>': comando nuova (data: the creation day, then CODICEUNICO, DATAPRES,
// TIPORIBA, CCINTERESSATO, CCINCASSO, SPESE) -> {"distinta"}; cancella (codice, reimposta);
// stampa (codice) -> {"testa", "righe"}; incassa (codice) -> {"saltate"}; elenco (dal) ->
// {"distinte"}. Each with "messaggi".
//
// flusso <CODICEUNICO> <file> [--accorpato]: the bank file -> {"file", "effetti", "record",
// "avvisi"}.
//
// Exit 0 done (a command declined or refused by its rules says so in esito), 1 refused (unknown
// id or batch, unreadable date or amount, the user's filter refused, a file not written), 2 bad
// arguments.
#include <QJsonObject>
#include <QString>

namespace orv {

class InterazioneRegistrata;
class TDM_RK;

namespace pagamenti {

int Scadenze(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonObject& richiesta,
             QJsonObject& uscita, QString& motivo);
int Distinta(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonObject& richiesta,
             QJsonObject& uscita, QString& motivo);
int Flusso(TDM_RK& dm, const QString& codice, const QString& file, bool accorpato,
           QJsonObject& uscita, QString& motivo);

}  // namespace pagamenti
}  // namespace orv
