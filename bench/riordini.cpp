// The reorder computation over 5,000 short items with 20,000 open order rows, beside a bare loop
// that runs the same prepared select of the open rows per item and reads every column; and the discounts'
// save of 10,000 new rows, beside a bare prepared UPDATE OR INSERT loop of the same rows. Each
// pair on copies of one database, in the same run. Targets: the computation at most 3 times the
// bare loop; the save at least 50 % of the bare loop's rate (shown also with the reload of the
// rows that follows it in the frame).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "bench/ModelloBench.h"
#include "core/datamodule/TDM_RK.h"
#include "core/util/CopiaDataSet.h"
#include "masterdata/prices/Riordini.h"
#include "masterdata/prices/Sconti.h"

namespace {

// Fills one template database and copies its file before each timed run, so no run meets rows
// written by another. Every measure opens its copy under a connection name of its own, returns
// seconds or -1 on failure, and drops the connection after the objects using it are gone. main
// keeps the best of three runs per measure, and prints only if all five succeeded and the bare
// reading found four rows per item. Targets are printed for the reader and do not change the exit
// code.
bool Esegui(QSqlQuery& q, const QVariantList& valori) {
  // Binding by addBindValue starts again at the first placeholder after each exec, so one prepared
  // statement serves a whole loop. The values must come in placeholder order.
  for (const QVariant& v : valori) q.addBindValue(v);
  if (q.exec()) return true;
  std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
  return false;
}

// Short items, each with four open rows: three customer orders and one supplier order.
bool Prepara(QSqlDatabase& db, int articoli) {
  QSqlQuery q(db);
  if (!q.exec("insert into TIPODOCEM (CODICE, DESCRIZIONE, DISIMPEGNA) values ('ODC', 'ORDINE DA CLIENTE', 'C')") ||
      !q.exec("insert into TIPODOCEM (CODICE, DESCRIZIONE, DISIMPEGNA) values ('OAF', 'ORDINE A FORNITORE', 'F')"))
    return false;
  db.transaction();
  // A USER_TRANSACTION variable belongs to the running transaction, so this has to follow
  // db.transaction().
  q.exec("select rdb$set_context('USER_TRANSACTION', 'bulkload', '1') from rdb$database");
  QSqlQuery a(db), t(db), d(db);
  // The figures put every item short: 1 - 10 + 2 - 9 = -16, below zero as the select in
  // LetturaNuda asks. They also agree with the rows added below: three customer rows of 3 make the
  // 9, one supplier row of 2 makes the 2.
  a.prepare("insert into ARTICOLI (PROGRESSIVO, CODART, CODCOMPOSTO, DESCRIZIONE, GIAC, SCMIN, QTAOAF, "
            "QTAODC, GESTITO, INVENT, COSTONETTISSIMO, PRZQTA) values (?, ?, ?, 'ARTICOLO', 1, 10, 2, 9, "
            "'S', 'S', 5, 1)");
  t.prepare("insert into DOCT (PROGRESSIVO, TIPODOC, NUMERAZIONE, DATAEMISS) values (?, ?, ?, date '2024-01-01')");
  d.prepare("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, DESCRIZIONE, QTA, QTAEVASA, "
            "FIXEVASA, DATACONSEGNA) values (?, ?, ?, 'A', ?, 'riga', ?, 0, 'N', ?)");
  // One pair of heads per ten items, plus one pair so that a count not divisible by ten still has
  // its heads: 25 items give 3 pairs, heads 1 to 6.
  const int testate = articoli / 10 + 1;
  for (int k = 1; k <= 2 * testate; ++k)
    if (!Esegui(t, {k, k % 2 ? "ODC" : "OAF", QStringLiteral("N/%1").arg(k)})) return false;
  int riga = 0;
  for (int i = 1; i <= articoli; ++i) {
    if (!Esegui(a, {i, QStringLiteral("A%1").arg(i), QStringLiteral("ART..A%1").arg(i)})) return false;
    for (int r = 0; r < 4; ++r) {
      // Items 1 to 10 share heads 1 and 2, items 11 to 20 heads 3 and 4. For item 11, 2 * (10 /
      // 10) = 2, so its customer rows go to head 3 and its supplier row to head 4.
      const int testa = 2 * ((i - 1) / 10) + (r == 3 ? 2 : 1);  // odd heads ODC, even OAF
      // The running number is both key and NRIGA, so row numbers do not restart with each
      // document. Delivery dates fall on 1, 6, 11 and 16 March.
      if (!Esegui(d, {++riga, testa, riga, i, r == 3 ? 2 : 3, QDate(2024, 3, 1 + r * 5)})) return false;
    }
  }
  return db.commit();
}

double Calcolo(const QString& percorso, int& righe) {
  double secondi = -1;
  {
    // The inner block destroys the data module, and the connection it holds, before removeDatabase
    // is called; Qt warns about a connection still in use when it is removed.
    orv::TDM_RK dm(nullptr);
    dm.Connessione = orv::bench::apriDatabase(percorso, "bench_riordini");
    if (!dm.Connessione.isOpen()) return -1;
    orv::Riordini r(dm);
    QElapsedTimer t;
    t.start();
    r.BCalcolaRiordiniClick();
    secondi = t.nsecsElapsed() / 1e9;
    // Counted after the clock is read, so the count does not weigh on the measure.
    righe = r.TOrd().RecordCount();
  }
  QSqlDatabase::removeDatabase("bench_riordini");
  return secondi;
}

double LetturaNuda(const QString& percorso, int& righe) {
  double secondi = -1;
  righe = 0;
  {
    QSqlDatabase db = orv::bench::apriDatabase(percorso, "bench_nudo");
    QElapsedTimer t;
    t.start();
    QSqlQuery articoli(db), q(db);
    // Forward-only keeps Qt from caching the rows already read, and must be set before the query
    // is executed.
    articoli.setForwardOnly(true);
    q.setForwardOnly(true);
    bool ok = articoli.exec("select PROGRESSIVO from ARTICOLI where GIAC - SCMIN + QTAOAF - QTAODC < 0 "
                            "order by PROGRESSIVO") &&
              q.prepare(orv::Riordini::SqlRigheAperte());
    // Counts the values that are not null. Testing each one makes the loop really fetch the
    // columns, and a total of zero marks the run as failed.
    double somma = 0;
    while (ok && articoli.next()) {
      q.addBindValue(articoli.value(0));
      ok = q.exec();
      while (ok && q.next()) {
        for (int k = 0; k < 30; ++k) somma += q.value(k).isNull() ? 0 : 1;
        ++righe;
      }
      // Closes the cursor of this item but keeps the statement prepared for the next one.
      q.finish();
    }
    if (ok && somma > 0) secondi = t.nsecsElapsed() / 1e9;
  }
  QSqlDatabase::removeDatabase("bench_nudo");
  return secondi;
}

// `soloScrittura`: the rows written as the save writes them, without the reload that follows.
double SalvaSconti(const QString& percorso, int righe, bool soloScrittura) {
  double secondi = -1;
  {
    orv::TDM_RK dm(nullptr);
    dm.Connessione = orv::bench::apriDatabase(percorso, "bench_sconti");
    if (!dm.Connessione.isOpen()) return -1;
    orv::Sconti s(dm);
    s.InitFrame(QString(), QString());
    // Rows are built and put into the memory table before the clock starts, so only the save is
    // timed. Each row has its own F code, while the C codes repeat every 50 rows.
    QVector<QVector<QVariant>> v;
    for (int i = 1; i <= righe; ++i)
      v.push_back({0, QStringLiteral("C%1").arg(i % 50), QStringLiteral("F%1").arg(i), "VEN", 10, 5, 0, "N",
                   "N", i});
    if (!s.TMemSconti().AggiungiRighe(v)) return -1;
    QElapsedTimer t;
    t.start();
    // Both ways start from the same memory rows; only s.Salva() includes the reload.
    const bool ok = soloScrittura ? orv::SalvaDataSetSuDB(s.TMemSconti(), QStringLiteral("SCONTI"), dm.Connessione,
                                                          {QStringLiteral("PROGRESSIVO")})
                                  : s.Salva();
    if (ok && s.TMemSconti().RecordCount() == righe) secondi = t.nsecsElapsed() / 1e9;
  }
  QSqlDatabase::removeDatabase("bench_sconti");
  return secondi;
}

double ScontiNudi(const QString& percorso, int righe) {
  double secondi = -1;
  {
    QSqlDatabase db = orv::bench::apriDatabase(percorso, "bench_sconti_nudo");
    QElapsedTimer t;
    // The clock covers prepare, inserts and commit, so the time includes making the rows
    // permanent.
    t.start();
    db.transaction();
    QSqlQuery q(db);
    bool ok = q.prepare("update or insert into SCONTI (PROGRESSIVO, CATMERC_CLI, FAMSCO_ART, TIPODOC_FLAG, "
                        "SC1, SC2, SC3) values (?, ?, ?, 'VEN', 10, 5, 0) matching (PROGRESSIVO)");
    for (int i = 1; ok && i <= righe; ++i)
      ok = Esegui(q, {0, QStringLiteral("C%1").arg(i % 50), QStringLiteral("F%1").arg(i)});
    if (ok && db.commit()) secondi = t.nsecsElapsed() / 1e9;
  }
  QSqlDatabase::removeDatabase("bench_sconti_nudo");
  return secondi;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int articoli = orv::bench::Dimensione(5000, 20);
  const int sconti = orv::bench::Dimensione(10000, 30);
  QTemporaryDir dir;
  const QString modello = dir.filePath("MODELLO.FDB");
  if (!orv::bench::preparaModello(modello, dir.path(),
                                  [&](QSqlDatabase& db) { return Prepara(db, articoli); },
                                  {.recordPredefiniti = false}))
    return 2;
  // Each measure on a fresh copy, the best of three: the machine is shared.
  int copia = 0;
  // Returns the shortest time, or -1 as soon as one copy or one run fails, so a partial result is
  // never reported. The counter is shared by all measures because QFile::copy does not overwrite:
  // every copy needs a new name.
  const auto migliore = [&](const std::function<double(const QString&)>& misura) {
    double m = -1;
    for (int k = 0; k < 3; ++k) {
      const QString f = dir.filePath(QStringLiteral("COPIA%1.FDB").arg(++copia));
      if (!QFile::copy(modello, f)) return -1.0;
      const double s = misura(f);
      if (s <= 0) return -1.0;
      if (m < 0 || s < m) m = s;
      // The measure has closed its connection by now, so the file can go before the next copy is
      // made.
      QFile::remove(f);
    }
    return m;
  };
  int righeCalcolo = 0, righeNude = 0;
  const double calcolo = migliore([&](const QString& f) { return Calcolo(f, righeCalcolo); });
  const double nudo = migliore([&](const QString& f) { return LetturaNuda(f, righeNude); });
  const double salva = migliore([&](const QString& f) { return SalvaSconti(f, sconti, false); });
  const double scrittura = migliore([&](const QString& f) { return SalvaSconti(f, sconti, true); });
  const double salvaNudo = migliore([&](const QString& f) { return ScontiNudi(f, sconti); });
  // At full size the bare reading must see 4 * 5000 = 20,000 rows; another number would mean that
  // the comparison rests on different data.
  if (calcolo <= 0 || nudo <= 0 || salva <= 0 || scrittura <= 0 || salvaNudo <= 0 || righeNude != 4 * articoli) {
    std::fprintf(stderr, "failed: %f %f %f %f, rows %d\n", calcolo, nudo, salva, salvaNudo, righeNude);
    return 1;
  }
  std::printf("load %s\n", qPrintable(orv::bench::carico()));
  std::printf("reorder: %d items, %d open rows -> %d rows shown: %.3f s; bare select per item %.3f s: "
              "%.2f times (target <= 3)\n",
              articoli, righeNude, righeCalcolo, calcolo, nudo, calcolo / nudo);
  // Rates are compared through times, so the bare time is on top: 2 s bare against 4 s written
  // gives 50 %.
  std::printf("discounts save %d rows: written %.3f s (%.0f/s), with the reload %.3f s (%.0f/s); bare "
              "update or insert %.3f s (%.0f/s): written %.1f %%, with the reload %.1f %% (target >= 50 %%)\n",
              sconti, scrittura, sconti / scrittura, salva, sconti / salva, salvaNudo, sconti / salvaNudo,
              salvaNudo / scrittura * 100, salvaNudo / salva * 100);
  return 0;
}
