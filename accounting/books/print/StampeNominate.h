#pragma once
// Prints known by name, for the headless switch "--stampa" and for tests: each writes its
// lines on a page model the caller has set up.
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include "accounting/core/Periodo.h"

namespace orv::contabilita {

class StampaTesto;
class TDM;
struct Bollatura;

struct ContestoStampa {
  TDM* dm;  // the database of the print; none for prints that read nothing
  PeriodoScelto periodo;
  QMap<QString, QString> parametri;  // name=value of the command line
  // A final print leaves here the marks to write once its output is safe (none: not final).
  Bollatura* bollatura = nullptr;
};

// False with the reason in `errore` when the print cannot be produced.
using FunzioneStampa = std::function<bool(StampaTesto&, const ContestoStampa&, QString* errore)>;

// The prints that can be asked for by name.
const QMap<QString, FunzioneStampa>& StampeNominate();

// "prova": each page its header and "Pagina n", then "Riga 1" ... "Riga <righe>".
bool StampaProva(StampaTesto& s, const ContestoStampa& c, QString* errore);

// "registro-iva", "giornale", "resoconto-iva": the official books.
bool StampaRegistroIva(StampaTesto& s, const ContestoStampa& c, QString* errore);
bool StampaGiornaleBollato(StampaTesto& s, const ContestoStampa& c, QString* errore);
bool StampaResocontoIva(StampaTesto& s, const ContestoStampa& c, QString* errore);
// "mastri" (movimentati=S|N), "scheda" (conto=<CSP>), "partite-aperte"
// (conto=<CONTO-SOTTOCONTO>): the ledger cards; StampaP8 prints their balance column.
bool StampaMastri(StampaTesto& s, const ContestoStampa& c, QString* errore);
bool StampaScheda(StampaTesto& s, const ContestoStampa& c, QString* errore);
bool StampaPartiteAperteNominata(StampaTesto& s, const ContestoStampa& c, QString* errore);

// "controllo-congruita", "registrazioni-doppie", "registrazioni-non-chiuse": the VAT checks
// (accounting/books/vat/ControlliIva.h).
// "bilancio-verifica" (analitico=S|N), "bilancio" (ep=P|E analitico=S|N analisi=0|-1
// subtotali=S|N codici=S|N), "risconti" (subtotali=S|N), "registro-cespiti", "scheda-cespite"
// (cespite=<CODICE>): the year-end and fixed-asset prints.
bool StampaBilancioVerificaNominata(StampaTesto& s, const ContestoStampa& c, QString* errore);
bool StampaBilancioNominata(StampaTesto& s, const ContestoStampa& c, QString* errore);
bool StampaRiscontiNominata(StampaTesto& s, const ContestoStampa& c, QString* errore);
bool StampaRegistroCespitiNominata(StampaTesto& s, const ContestoStampa& c, QString* errore);
bool StampaSchedaCespiteNominata(StampaTesto& s, const ContestoStampa& c, QString* errore);

// LudrafinRK --stampa <cartella> <stampa> <file> [nome=valore ...] [--anno AAAA] [--mesi M1-M2]:
// prints one JSON line and gives the exit code (0 done, 1 failed, 2 bad arguments or unknown
// print). A final print's marks are written only once its file is ready, and its JSON adds
// "bollate" and "pagina_successiva"; refused: exit 1 and no file.
int EseguiStampaDaRiga(const QStringList& argomenti);

}  // namespace orv::contabilita
