#pragma once
// The main menu's year-end procedures ("Risconti", "Scritture di epilogo", "Chiusura /
// Riapertura Conti") and the depreciation run ("Calcolo ammortamenti"): the questions on screen,
// the engines of accounting/books/yearend and accounting/books/assets, the outcome shown.

namespace orv::contabilita {

class TFLudrafin;

void RegistraProcedureAnnuali(TFLudrafin& f);

}  // namespace orv::contabilita
