// 10,000 items recomputed with their markup scheme as "recompute all" does it (each item read,
// its scheme chosen among 40 rules, its eight prices computed, the item updated), beside a bare
// prepared update of the same eight prices for the same items. Both in one transaction on
// copies of one database. Target: the recompute at least 20 % of the bare update's rate.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/ModelloBench.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "masterdata/prices/RegistraPrezzi.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"

namespace {

// Fills the model database with 40 markup rules and the items, in one transaction. The codes of
// both come from the row number by the same remainders (10 for family, 5 for category, 7 for
// discount family), so the rules name codes that the items really carry.
bool Prepara(QSqlDatabase& db, int articoli) {
  QSqlQuery q(db);
  if (!q.exec("delete from RICARICHI")) return false;
  db.transaction();
  // Prepared after the transaction is opened, because the driver ties a statement to the
  // transaction it was prepared in.
  q.prepare("insert into RICARICHI (ID, CLIENTE, CANTIERE, FAMIGLIA, CATEGORIA, FAMSCO, FAMSTAT, "
            "GRUPPOMERC, PARTIDA, RIC1, RIC2, RIC3, RIC4, RIC5, RIC6, RIC7, RIC8, IMPORTODA, "
            "IMPORTOA, CANEXCEED, RICMIN) values (?, 0, 0, ?, ?, ?, '*', '*', ?, 30, 35, 40, 45, "
            "50, 55, 60, 2030, 0, 10000000, ?, 5)");
  for (int i = 1; i <= 40; ++i) {
    for (const QVariant& v :
         QVariantList{i, i % 4 ? QStringLiteral("F%1").arg(i % 10) : QStringLiteral("*"),
                      i % 3 ? QStringLiteral("*") : QStringLiteral("C%1").arg(i % 5),
                      i % 2 ? QStringLiteral("*") : QStringLiteral("S%1").arg(i % 7),
                      QString("LNI").at(i % 3), i % 2 ? "S" : "N"})
      q.addBindValue(v);
    if (!q.exec()) return false;
  }
  q.prepare("insert into ARTICOLI (PROGRESSIVO, CODART, DESCRIZIONE, FAMART, CATART, FAMSCO, "
            "FAMSTAT, GRUPPOMERC, PRZQTA, COSTOLORDO, COSTONETTO, COSTONETTISSIMO) values "
            "(?, ?, 'ARTICOLO', ?, ?, ?, 'T', 'G', ?, ?, ?, ?)");
  for (int i = 1; i <= articoli; ++i) {
    // Gross cost runs from 5 to 101 and repeats every 97 items. Item 100 gets 5 + 3 = 8, hence net
    // costs of 5.6 and 5.2.
    const double l = 5 + i % 97;
    for (const QVariant& v : QVariantList{i, QStringLiteral("A%1").arg(i),
                                          QStringLiteral("F%1").arg(i % 10),
                                          QStringLiteral("C%1").arg(i % 5),
                                          QStringLiteral("S%1").arg(i % 7), 1 + i % 3, l, l * 0.7,
                                          l * 0.65})
      q.addBindValue(v);
    if (!q.exec()) {
      std::fprintf(stderr, "item: %s\n", qPrintable(q.lastError().text()));
      return false;
    }
  }
  return db.commit();
}

const char* const kAggiorna =
    "update ARTICOLI set PV1=?, PV2=?, PV3=?, PV4=?, PV5=?, PV6=?, PV7=?, PV8=? where "
    "PROGRESSIVO=?";

// Read, price and update every item; seconds, -1 on failure.
double Ricalcola(const QString& percorso) {
  // Stays -1 unless the commit succeeds. The inner block destroys the module and its queries
  // before removeDatabase, which needs the connection to be out of use.
  double secondi = -1;
  {
    orv::TDM_RK dm(nullptr);
    // The module takes the named connection before the price services and the queries are set up
    // on it, so that all of them work on this copy.
    dm.Connessione = orv::bench::apriDatabase(percorso, "bench_prezzi");
    if (!dm.Connessione.isOpen()) return -1;
    orv::RegistraServiziPrezzi(dm);
    QElapsedTimer t;
    t.start();
    dm.Connessione.transaction();
    orv::QueryDataSet articoli(dm.Connessione);
    articoli.SetSQL("select * from ARTICOLI order by PROGRESSIVO");
    QSqlQuery scrivi(dm.Connessione);
    bool ok = articoli.Open() && scrivi.prepare(
        "update ARTICOLI set PV1=?, PV2=?, PV3=?, PV4=?, PV5=?, PV6=?, PV7=?, PV8=?, "
        "RICARICO1=?, RICARICO2=?, RICARICO3=?, RICARICO4=?, RICARICO5=?, RICARICO6=?, "
        "RICARICO7=?, RICARICO8=?, PARTIDA=?, ECCEDILIS=?, RICMIN=? where PROGRESSIVO=?");
    // A work table of one row with the columns of ARTICOLI: the pricing edits this row in memory
    // and the prepared update carries the result to the database.
    orv::MemTable riga;
    riga.CopiaStruttura(articoli);
    ok = ok && riga.Open();
    for (bool r = articoli.First(); ok && r; r = articoli.Next()) {
      // Emptied for each item, so that First() lands on the item just copied and not on an earlier
      // one.
      riga.EmptyTable();
      ok = orv::CopiaRecord(riga, articoli, false, true, 0) && riga.First() && riga.Edit();
      orv::array8prezzi prezzi{};
      dm.RiCalcolaPrezzo(riga, 0, 0, true, false, prezzi, 0, 0, 5);
      // Binding is by position, so the order must follow the update's text: eight prices, eight
      // markups, three scheme fields and last the key, 20 values in all.
      for (int i = 1; i <= 8; ++i) scrivi.addBindValue(riga.Value(QStringLiteral("PV%1").arg(i)));
      for (int i = 1; i <= 8; ++i)
        scrivi.addBindValue(riga.Value(QStringLiteral("RICARICO%1").arg(i)));
      for (const char* c : {"PARTIDA", "ECCEDILIS", "RICMIN", "PROGRESSIVO"})
        scrivi.addBindValue(riga.Value(c));
      ok = ok && scrivi.exec();
    }
    // The clock is read after the commit, which therefore counts in the time. A failed copy or
    // update ends the loop and skips the commit.
    if (ok && dm.Connessione.commit()) secondi = t.nsecsElapsed() / 1e9;
    else std::fprintf(stderr, "recompute: %s\n", qPrintable(scrivi.lastError().text()));
  }
  QSqlDatabase::removeDatabase("bench_prezzi");
  return secondi;
}

// The baseline reads nothing and computes no scheme: it relies on Prepara having numbered the
// items from 1 without gaps. Returns seconds, or -1 when a statement or the commit fails.
double AggiornamentoNudo(const QString& percorso, int articoli) {
  double secondi = -1;
  {
    QSqlDatabase db = orv::bench::apriDatabase(percorso, "bench_nudo");
    QElapsedTimer t;
    t.start();
    db.transaction();
    QSqlQuery q(db);
    bool ok = q.prepare(kAggiorna);
    for (int i = 1; ok && i <= articoli; ++i) {
      // Prices that differ by item and by column: item 250 gets 3.5 in PV1 and 10.5 in PV8.
      for (int k = 1; k <= 8; ++k) q.addBindValue(i * 0.01 + k);
      q.addBindValue(i);
      ok = q.exec();
    }
    if (ok && db.commit()) secondi = t.nsecsElapsed() / 1e9;
  }
  QSqlDatabase::removeDatabase("bench_nudo");
  return secondi;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int articoli = orv::bench::Dimensione(10000, 50);
  QTemporaryDir dir;
  const QString modello = dir.filePath("MODELLO.FDB");
  if (!orv::bench::preparaModello(modello, dir.path(),
                                  [&](QSqlDatabase& db) { return Prepara(db, articoli); },
                                  {.recordPredefiniti = false}))
    return 2;
  const QString a = dir.filePath("RICALCOLO.FDB"), b = dir.filePath("NUDO.FDB");
  // Each run gets its own copy, so neither updates rows that the other has already rewritten.
  QFile::copy(modello, a);
  QFile::copy(modello, b);
  const double r = Ricalcola(a);
  const double n = AggiornamentoNudo(b, articoli);
  if (r <= 0 || n <= 0) return 1;
  // The number of items cancels out, leaving n / r: 10 s for the recompute against 2 s for the
  // bare update is 20 %. The share is only printed; the exit code tells whether both runs
  // completed.
  const double quota = (articoli / r) / (articoli / n) * 100;
  std::printf("items %d: recompute %.3f s (%.0f/s), bare update %.3f s (%.0f/s): %.1f %% of the "
              "bare rate (target >= 20 %%)\n",
              articoli, r, articoli / r, n, articoli / n, quota);
  return 0;
}
