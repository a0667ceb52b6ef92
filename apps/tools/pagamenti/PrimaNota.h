#pragma once
// orv_pagamenti's first-note commands, through the cash first note's engine.
//
// prima-nota '<JSON>': the period's rows (periodo as the frame's list writes it, "" the whole
// year; anno, "" every year; tipi the kinds, codes or the filter's labels, joined by ";";
// solo_cassa), then one comando {nome: nuova, modifica, cancella, blocca, ricrea; id the row,
// for nuova and modifica campi {DATA (yyyy-mm-dd), OP1..OP3, IMPONIBILE, TOTIVA, ALTRIIMPORTI,
// RITACC, CASSAE, CASSAU, PFC, CCINTERESSATO, RIFSOGG, RAGSOC}}, risposte the questions' answers
// (100 = first button). Prints {"righe", "testata", "messaggi"}, the rows as queried after the
// command.
//
// contabilizza '<JSON>': righe (the PN ids selected) or corrente (one id), risposte, conti (the
// account codes the chart picker answers in turn), causale (the causal chosen for a manual
// row). Prints {"righe": [{PROGRESSIVO, TIPODOC, VALIDATO, RIFCONTABILITA}], "registrazioni":
// [{"prima_nota", "risultato", "xml"}], "messaggi"}, xml the text handed to the bridge or null.
//
// Exit 0 done, 1 refused (an unknown id, a row that may not change), 2 bad arguments.
#include <QJsonObject>
#include <QString>

namespace orv {

class InterazioneRegistrata;
class TDM_RK;

namespace pagamenti {

int PrimaNota(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonObject& richiesta,
              QJsonObject& uscita, QString& motivo);
int Contabilizza(TDM_RK& dm, InterazioneRegistrata& interazione, const QJsonObject& richiesta,
                 QJsonObject& uscita, QString& motivo);

}  // namespace pagamenti
}  // namespace orv
