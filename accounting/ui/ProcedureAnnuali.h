#pragma once
// The main menu's year-end procedures ("Risconti", "Scritture di epilogo", "Chiusura /
// Riapertura Conti"), their prints and the depreciation run ("Calcolo ammortamenti"): the questions on screen,
// the engines of accounting/books/yearend and accounting/books/assets, the outcome shown.

namespace orv::contabilita {

class TFLudrafin;

// Also registers the trial balance, the statements, "Stampa risconti" and "Registro cespiti".
void RegistraProcedureAnnuali(TFLudrafin& f);
void RegistraStampeAnnuali(TFLudrafin& f);

}  // namespace orv::contabilita
