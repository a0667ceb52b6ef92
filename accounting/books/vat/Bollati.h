#pragma once
// The marks of the official books: what a final print stamps (register numbers, journal book
// numbers, the book's next page), written in one transaction once the print's text is whole,
// and their clearing.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace orv::contabilita {

class TDM;

struct BolloIva {
  qint64 nreg = 0;
  QDate data;
  int numero = 0;
};

struct Bollatura {
  // Register numbers by registration (IVAREG and NPROT zero-filled to 5) and journal numbers by
  // row CODICE (NREGBOL).
  QList<BolloIva> iva;
  QList<std::pair<qint64, int>> giornale;
  // Settings key of section "Stampe" and the page the next final print starts at.
  QString chiavePagina;
  int paginaSuccessiva = 0;

  int Righe() const { return static_cast<int>(iva.size() + giornale.size()); }
  // Every mark and the page key in one transaction (settings saved with it). False with the
  // engine's words when refused: nothing written, the settings in memory as they were.
  bool Scrivi(TDM& dm, QString* errore) const;
};

// Clears IVAREG (and NPROT with `protocolli`) of the rows dated da..a whose IVAREG >= n, of
// every book at once; the rows changed. Throws ErroreDatabase.
int CancellaBollatoIva(TDM& dm, const QDate& da, const QDate& a, int n, bool protocolli);
// Clears NREGBOL >= n of the rows dated da..a; the rows changed. Throws ErroreDatabase.
int CancellaBollatoGiornale(TDM& dm, const QDate& da, const QDate& a, int n);

// LudrafinRK --cancella-bollato <folder> iva|giornale <dal> <al> <n> [--protocolli]: prints
// {"righe":n}; exit 0 done, 1 failed (reason on stderr), 2 bad arguments.
int EseguiCancellaBollatoDaRiga(const QStringList& argomenti);

}  // namespace orv::contabilita
