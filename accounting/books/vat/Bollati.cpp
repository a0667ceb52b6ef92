/*
 * Stores the numbers given to registrations when the VAT books and the journal are printed, and
 * clears them again from a chosen number on. Bollatura::Scrivi applies its two lists in one
 * transaction, so either all rows are numbered or none is. The two Cancella functions do the
 * reverse for a range of dates, and the command-line entry checks its arguments before it calls
 * one of them.
 */
#include "accounting/books/vat/Bollati.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/InterazioneSi.h"
#include "accounting/core/TDM.h"
#include "accounting/core/Util.h"
#include "platform/IstruzioniFb.h"
#include "platform/TransazioneFb.h"

namespace orv::contabilita {

bool Bollatura::Scrivi(TDM& dm, QString* errore) const {
  const QSqlDatabase db = dm.Conn();
  const QString primaPagina = dm.ReadStringIniFile("Stampe", chiavePagina, "0");
  TransazioneFb transazione(db);
  if (!transazione.aperta()) {
    if (errore) *errore = transazione.errore();
    return false;
  }
  try {
    {
      // The inner block ends the prepared query before the transaction is confirmed or cancelled.
      QSqlQuery q(db);
      // Prepared once and run for each element; with an empty list neither happens. NREG is
      // matched together with DATA, so all rows sharing that number and date get the same book
      // number.
      if (!iva.isEmpty() &&
          !q.prepare("UPDATE REGISTRAZIONI SET IVAREG = ?, NPROT = ? WHERE NREG = ? AND DATA = ?"))
        throw ErroreDatabase(TestoErrore(q.lastError()));
      for (const BolloIva& b : iva) {
        q.bindValue(0, b.numero);
        q.bindValue(1, Util::ZeriSinistra(QString::number(b.numero), 5));
        q.bindValue(2, b.nreg);
        q.bindValue(3, b.data);
        if (!q.exec()) throw ErroreDatabase(TestoErrore(q.lastError()));
      }
    }
    // Here a row is found by CODICE alone, unlike the VAT rows above.
    for (const auto& [codice, numero] : giornale)
      EseguiContabile(db, "UPDATE REGISTRAZIONI SET NREGBOL = ? WHERE CODICE = ?", {numero, codice});
    // An empty key means there is no page number to carry on, and the settings are left alone.
    if (!chiavePagina.isEmpty()) {
      dm.WriteStringIniFile("Stampe", chiavePagina, QString::number(paginaSuccessiva));
      dm.SaveIniFile();
    }
    // A failed confirmation is thrown like any other error, so it takes the same way out through
    // the catch.
    if (QString motivo; !transazione.conferma(&motivo)) throw ErroreDatabase(motivo);
  } catch (const ErroreDatabase& e) {
    transazione.annulla();
    if (!chiavePagina.isEmpty()) dm.WriteStringIniFile("Stampe", chiavePagina, primaPagina);
    if (errore) *errore = e.testo();
    return false;
  }
  return true;
}

// Both dates and n are included: with n = 120, rows numbered 120 and above are cleared and 119
// stays. Rows without a number never match the comparison. Unless protocolli is set, NPROT keeps
// its value. Returns the number of rows changed.
int CancellaBollatoIva(TDM& dm, const QDate& da, const QDate& a, int n, bool protocolli) {
  QSqlQuery q = ApriContabile(dm.Conn(),
                              protocolli ? "UPDATE REGISTRAZIONI SET IVAREG = NULL, NPROT = NULL "
                                           "WHERE DATA >= ? AND DATA <= ? AND IVAREG >= ?"
                                         : "UPDATE REGISTRAZIONI SET IVAREG = NULL "
                                           "WHERE DATA >= ? AND DATA <= ? AND IVAREG >= ?",
                              {da, a, n});
  return q.numRowsAffected();
}

// Same rule on NREGBOL, with no protocol to clear.
int CancellaBollatoGiornale(TDM& dm, const QDate& da, const QDate& a, int n) {
  QSqlQuery q = ApriContabile(dm.Conn(),
                              "UPDATE REGISTRAZIONI SET NREGBOL = NULL "
                              "WHERE DATA >= ? AND DATA <= ? AND NREGBOL >= ?",
                              {da, a, n});
  return q.numRowsAffected();
}

// Returns 0 on success, 1 when the work fails and 2 for bad arguments, in which case no database
// is opened.
int EseguiCancellaBollatoDaRiga(const QStringList& argomenti) {
  QStringList posizionali;
  bool protocolli = false;
  for (const QString& a : argomenti) {
    // Accepted at any position, so the five other arguments keep their order without it.
    if (a == QLatin1String("--protocolli"))
      protocolli = true;
    else
      posizionali << a;
  }
  const auto uso = [] {
    std::fprintf(stderr, "Uso: LudrafinRK --cancella-bollato <cartella> iva|giornale <dal> <al> <n> "
                         "[--protocolli]\n");
    return 2;
  };
  if (posizionali.size() != 5) return uso();
  const QString tipo = posizionali[1];
  const QDate da = QDate::fromString(posizionali[2], "yyyy-MM-dd");
  const QDate a = QDate::fromString(posizionali[3], "yyyy-MM-dd");
  bool ok = false;
  const int n = posizionali[4].toInt(&ok);
  // The protocol option is refused for the journal, whose function has no such choice.
  if ((tipo != QLatin1String("iva") && tipo != QLatin1String("giornale")) || !da.isValid() ||
      !a.isValid() || !ok || (protocolli && tipo != QLatin1String("iva")))
    return uso();
  InterazioneSi io;
  // Messages go to the standard error so that the standard output carries only the JSON line.
  io.eco = [](const QString& t) { std::fprintf(stderr, "%s\n", t.toUtf8().constData()); };
  const InterazioneTemporanea senzaSchermo(io);
  try {
    TDM dm(QDir(posizionali[0]).absolutePath());
    dm.AfterCreate();
    const int righe = tipo == QLatin1String("iva") ? CancellaBollatoIva(dm, da, a, n, protocolli)
                                                   : CancellaBollatoGiornale(dm, da, a, n);
    std::printf("{\"righe\":%d}\n", righe);
    std::fflush(stdout);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

}  // namespace orv::contabilita
