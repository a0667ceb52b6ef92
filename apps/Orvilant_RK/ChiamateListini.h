#pragma once
// Orvilant_RK --chiamate-listini [--cartella-programma DIR]: the program's binding to the
// price-list library driven from the standard input, in the program's own QApplication, with
// no lock, login or main database. One JSON array a line in, one JSON object a line out:
//   ["listini", NAME, PAR] -> risultato, caricata, listaGrossisti (detti when something was said)
//   ["comando", NAME, PAR] -> risultato of the window's GoFunction (errore when it failed)
//   ["finestra"]           -> esiste, visibile, titolo, geometria, area_lavoro, pagine,
//                             pagina_attiva, avanzamento, ricerca
//   ["menu", CAPTION]      -> eseguito
//   ["chiudi"]             -> chiusa, detti
// The lines are read without blocking the event loop, so channel messages (an importer's
// progress) are handled meanwhile. Exit code 0, 2 when a line could not be read.
#include <QStringList>

namespace orv {

// The entry point when the arguments ask for it; nothing otherwise.
bool ChiesteChiamateListini(const QStringList& argomenti);
int ChiamateListini(const QStringList& argomenti);

}  // namespace orv
