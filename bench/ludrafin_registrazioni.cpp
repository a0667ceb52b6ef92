// Storing registrations the way the entry windows store them: 2,000 registrations of three
// journal rows and one VAT line, each numbered by GetUltimaReg, its rows posted through their
// checks into the cached registration and written by CopiaDaLocale in one transaction; beside
// the floor of the same work: the same rows by bare prepared inserts, one transaction each.
// Target: at least 40 % of the floor's rate, in the same run. Under CTest's tiny run only the
// rows written are checked, not the ratio.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/StrutturaLudrafin.h"
#include "accounting/core/TDM.h"
#include "bench/LudrafinBench.h"
#include "bench/Misura.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSetInCache.h"

using namespace orv::contabilita;

namespace {

// The registrations written through the store fall in 2024 and the bare ones in 2023, so a count
// on this date finds the store's rows alone.
const QDate kData(2024, 5, 2);

// Takes each registration from numbering to writing before the next one starts. The first failure
// stops the run and leaves the earlier registrations in place.
bool viaStore(TDM& dm, int n, QString* errore) {
  for (int i = 0; i < n; ++i) {
    dm.CopiaALocale(0, kData);
    // Asked once per registration and shared by its three rows and its VAT line, which is what
    // ties them together.
    const qint64 nreg = dm.GetUltimaReg(2024);
    orv::DataSetInCache& r = dm.TUnaReg();
    // A balanced invoice: 122 in debit against 22 of VAT and 100 of revenue in credit.
    const struct {
      const char* conto;
      double dare, avere;
    } righe[] = {{"1001-0001", 122, 0}, {"2001-0001", 0, 22}, {"4001-0001", 0, 100}};
    int nriga = 0;
    for (const auto& g : righe) {
      r.Append();
      r.SetValue("NREG", nreg);
      r.SetValue("NRIGA", ++nriga);
      r.SetValue("DATA", kData);
      r.SetValue("CAUSALE", 1);
      r.SetValue("LIBROIVA", 10);
      r.SetValue("CONTOSOTTOCONTO", g.conto);
      r.SetValue("DESCRIZIONE", "Fattura di vendita");
      r.SetValue("NFATT", QString::number(i));
      r.SetValue("DFATT", kData);
      r.SetValue("VALUTA", "EUR");
      // Only the first row is the invoice head: it has the flag S and the total of 122, while the
      // other two have N and no total.
      r.SetValue("FATTURA", nriga == 1 ? "S" : "N");
      if (nriga == 1) r.SetValue("TFATT", 122.0);
      r.SetValue("DARE", g.dare);
      r.SetValue("AVERE", g.avere);
      if (!r.Post()) {
        *errore = r.UltimoErrore();
        return false;
      }
    }
    // The VAT line repeats the figures of the rows, 22 % of 100, and its year must be that of
    // kData.
    orv::DataSetInCache& f = dm.LocFatt();
    f.Append();
    f.SetValue("NREG", nreg);
    f.SetValue("ANNOREG", "2024");
    f.SetValue("VALUTA", "EUR");
    f.SetValue("CODIVA", "22");
    f.SetValue("IVA_PERC", 22.0);
    f.SetValue("IMPONIBILE", 100.0);
    f.SetValue("IVA", 22.0);
    f.SetValue("NONDED_PERC", 0.0);
    // The registration is written only once its VAT line has been accepted.
    if (!f.Post() || !dm.CopiaDaLocale(nreg, kData, errore)) return false;
  }
  return true;
}

// The connection is passed by value, but a QSqlDatabase copy refers to the same connection, so
// transaction, commit and rollback here act on the one dm uses.
bool inserimentiNudi(QSqlDatabase db, int n, QString* errore) {
  QSqlQuery r(db), f(db);
  for (int i = 0; i < n; ++i) {
    if (!db.transaction()) return false;
    // The driver ties a prepared statement to its transaction: prepared once per registration.
    {
      // Eleven placeholders, filled by position from valori: a column added or moved here needs
      // the same change in that list. The values common to all rows are literals.
      r.prepare("INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CAUSALE, LIBROIVA, CONTOSOTTOCONTO, CONTO, "
                "SOTTOCONTO, DESCRIZIONE, NFATT, DFATT, VALUTA, FATTURA, TFATT, DARE, AVERE) "
                "VALUES (?, ?, ?, 1, 10, ?, ?, '0001', 'Fattura di vendita', ?, ?, 'EUR', ?, ?, ?, ?)");
      f.prepare("INSERT INTO FATT (NREG, ANNOREG, VALUTA, CODIVA, IVA_PERC, IMPONIBILE, IVA, NONDED_PERC) "
                "VALUES (?, '2023', 'EUR', '22', 22, 100, 22, 0)");
    }
    // Only the bare account is listed, because this statement fills CONTO and SOTTOCONTO besides
    // the full code, built below as 1001-0001.
    const struct {
      const char* conto;
      double dare, avere;
    } righe[] = {{"1001", 122, 0}, {"2001", 0, 22}, {"4001", 0, 100}};
    int nriga = 0;
    for (const auto& g : righe) {
      ++nriga;
      // Numbers start at 100000 and follow i, so no query is spent on numbering. An empty QVariant
      // stores NULL as the total of rows 2 and 3.
      const QVariantList valori{100000 + i, nriga, QDate(2023, 5, 2), QString(g.conto) + "-0001", g.conto,
                                QString::number(i), QDate(2023, 5, 2), nriga == 1 ? "S" : "N",
                                nriga == 1 ? QVariant(122.0) : QVariant(), g.dare, g.avere};
      for (int k = 0; k < valori.size(); ++k) r.bindValue(k, valori[k]);
      if (!r.exec()) {
        *errore = r.lastError().text();
        // Undoes the rows of this registration already inserted; those committed in earlier turns
        // remain.
        db.rollback();
        return false;
      }
    }
    f.bindValue(0, 100000 + i);
    if (!f.exec() || !db.commit()) {
      *errore = f.lastError().text();
      db.rollback();
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int n = orv::bench::Dimensione(2000, 40);
  orv::preparaFirebirdEmbedded();
  orv::InterazioneRegistrata io;
  orv::InterazioneTemporanea conIo(io);
  QTemporaryDir dir;
  const QString db = orv::bench::creaLudrafin(dir.path());
  if (db.isEmpty()) return 1;
  QString errore;
  TDM dm(dir.path());
  dm.AfterCreate();
  // Both ways post on these three accounts, always with sub-account 0001, and use VAT code 22, so
  // they are inserted before either is timed.
  for (const char* c : {"1001", "2001", "4001"})
    EseguiContabile(dm.Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, DESCR) VALUES (?, '0001', ?)", {c, c});
  EseguiContabile(dm.Conn(), "INSERT INTO IVA (CODICEIVA, DESCRIZION, IVA) VALUES ('22', 'Iva 22', 22)");

  QElapsedTimer t;
  t.start();
  if (!inserimentiNudi(dm.Conn(), n, &errore)) {
    std::fprintf(stderr, "inserimenti: %s\n", errore.toUtf8().constData());
    return 1;
  }
  // Read before restart, which sets the timer back to zero for the store's turn.
  const double nudi = t.nsecsElapsed() / 1e9;
  t.restart();
  if (!viaStore(dm, n, &errore)) {
    std::fprintf(stderr, "store: %s\n", errore.toUtf8().constData());
    return 1;
  }
  const double store = t.nsecsElapsed() / 1e9;
  const int scritte =
      ValoreContabile(dm.Conn(), "SELECT COUNT(*) FROM REGISTRAZIONI WHERE DATA = ?", {kData}).toInt();
  const int distinte = ValoreContabile(dm.Conn(), "SELECT COUNT(DISTINCT NREG) FROM REGISTRAZIONI WHERE DATA = ?",
                                       {kData})
                           .toInt();
  // 2,000 registrations must give 6,000 rows and 2,000 different numbers. The second count catches
  // a number handed out twice, which the row total alone would not show.
  if (scritte != 3 * n || distinte != n) {
    std::fprintf(stderr, "righe %d, registrazioni %d\n", scritte, distinte);
    return 1;
  }
  // The ratio of the two rates, (n / store) / (n / nudi), reduces to this: 2 s bare against 4 s
  // through the store gives 50 %.
  const double quota = nudi / store;
  std::printf("%d registrazioni: CopiaDaLocale %.3f s (%.0f/s); inserimenti nudi %.3f s (%.0f/s); "
              "quota %.0f %% (obiettivo >= 40 %%)\n",
              n, store, n / store, nudi, n / nudi, quota * 100);
  dm.RilasciaGiornale();
  // The condition groups as (tiny run or quota reached) ? 0 : 1, so a missed target makes the full
  // run exit with 1.
  return orv::bench::Piccolo() || quota >= 0.4 ? 0 : 1;
}
