// The reorder computation over 5,000 short items with 20,000 open order rows, beside a bare loop
// that runs one prepared select of the open rows per item and reads them; and the discounts'
// save of 10,000 new rows, beside a bare prepared UPDATE OR INSERT loop of the same rows. Each
// pair on copies of one database, in the same run. Targets: the computation at most 3 times the
// bare loop; the save at least 50 % of the bare loop's rate.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "core/datamodule/TDM_RK.h"
#include "masterdata/prices/Riordini.h"
#include "masterdata/prices/Sconti.h"

namespace {

const char kRighe[] =
    "select T.TIPODOC, T.NUMERAZIONE, D.QTA, D.QTAEVASA, D.DATACONSEGNA, E.DISIMPEGNA, A.GIAC "
    "from DOCT T join DOCD D on D.RIFTESTA = T.PROGRESSIVO join ARTICOLI A on A.PROGRESSIVO = "
    "D.ARTICOLO join TIPODOCEM E on E.CODICE = T.TIPODOC where E.DISIMPEGNA in ('C', 'F') and "
    "coalesce(D.DESCRIZIONE, '') <> '' and not (coalesce(D.QTA, 0) <= coalesce(D.QTAEVASA, 0)) and "
    "coalesce(D.FIXEVASA, 'N') <> 'S' and D.ARTICOLO = ? order by D.DATACONSEGNA, T.TIPODOC";

bool Esegui(QSqlQuery& q, const QVariantList& valori) {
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
  q.exec("select rdb$set_context('USER_TRANSACTION', 'bulkload', '1') from rdb$database");
  QSqlQuery a(db), t(db), d(db);
  a.prepare("insert into ARTICOLI (PROGRESSIVO, CODART, CODCOMPOSTO, DESCRIZIONE, GIAC, SCMIN, QTAOAF, "
            "QTAODC, GESTITO, INVENT, COSTONETTISSIMO, PRZQTA) values (?, ?, ?, 'ARTICOLO', 1, 10, 2, 9, "
            "'S', 'S', 5, 1)");
  t.prepare("insert into DOCT (PROGRESSIVO, TIPODOC, NUMERAZIONE, DATAEMISS) values (?, ?, ?, date '2024-01-01')");
  d.prepare("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, ARTICOLO, DESCRIZIONE, QTA, QTAEVASA, "
            "FIXEVASA, DATACONSEGNA) values (?, ?, ?, 'A', ?, 'riga', ?, 0, 'N', ?)");
  const int testate = articoli / 10 + 1;
  for (int k = 1; k <= 2 * testate; ++k)
    if (!Esegui(t, {k, k % 2 ? "ODC" : "OAF", QStringLiteral("N/%1").arg(k)})) return false;
  int riga = 0;
  for (int i = 1; i <= articoli; ++i) {
    if (!Esegui(a, {i, QStringLiteral("A%1").arg(i), QStringLiteral("ART..A%1").arg(i)})) return false;
    for (int r = 0; r < 4; ++r) {
      const int testa = 2 * ((i - 1) / 10) + (r == 3 ? 2 : 1);  // odd heads ODC, even OAF
      if (!Esegui(d, {++riga, testa, riga, i, r == 3 ? 2 : 3, QDate(2024, 3, 1 + r * 5)})) return false;
    }
  }
  return db.commit();
}

double Calcolo(const QString& percorso, int& righe) {
  double secondi = -1;
  {
    orv::TDM_RK dm(nullptr);
    dm.Connessione = orv::bench::apriDatabase(percorso, "bench_riordini");
    if (!dm.Connessione.isOpen()) return -1;
    orv::Riordini r(dm);
    QElapsedTimer t;
    t.start();
    r.BCalcolaRiordiniClick();
    secondi = t.nsecsElapsed() / 1e9;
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
    articoli.setForwardOnly(true);
    q.setForwardOnly(true);
    bool ok = articoli.exec("select PROGRESSIVO from ARTICOLI where GIAC - SCMIN + QTAOAF - QTAODC < 0 "
                            "order by PROGRESSIVO") &&
              q.prepare(kRighe);
    double somma = 0;
    while (ok && articoli.next()) {
      q.addBindValue(articoli.value(0));
      ok = q.exec();
      while (ok && q.next()) {
        for (int k = 0; k < 7; ++k) somma += q.value(k).toString().size();
        ++righe;
      }
      q.finish();
    }
    if (ok && somma > 0) secondi = t.nsecsElapsed() / 1e9;
  }
  QSqlDatabase::removeDatabase("bench_nudo");
  return secondi;
}

double SalvaSconti(const QString& percorso, int righe) {
  double secondi = -1;
  {
    orv::TDM_RK dm(nullptr);
    dm.Connessione = orv::bench::apriDatabase(percorso, "bench_sconti");
    if (!dm.Connessione.isOpen()) return -1;
    orv::Sconti s(dm);
    s.InitFrame(QString(), QString());
    QVector<QVector<QVariant>> v;
    for (int i = 1; i <= righe; ++i)
      v.push_back({0, QStringLiteral("C%1").arg(i % 50), QStringLiteral("F%1").arg(i), "VEN", 10, 5, 0, "N",
                   "N", i});
    if (!s.TMemSconti().AggiungiRighe(v)) return -1;
    QElapsedTimer t;
    t.start();
    if (s.Salva() && s.TMemSconti().RecordCount() == righe) secondi = t.nsecsElapsed() / 1e9;
  }
  QSqlDatabase::removeDatabase("bench_sconti");
  return secondi;
}

double ScontiNudi(const QString& percorso, int righe) {
  double secondi = -1;
  {
    QSqlDatabase db = orv::bench::apriDatabase(percorso, "bench_sconti_nudo");
    QElapsedTimer t;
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
  if (!orv::bench::creaDatabase(modello)) return 2;
  orv::bench::controlloTracciati(modello, dir.path());
  {
    QSqlDatabase db = orv::bench::apriDatabase(modello, "bench_modello");
    if (!db.isOpen() || !Prepara(db, articoli)) return 2;
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_modello");
  const QString a = dir.filePath("CALCOLO.FDB"), b = dir.filePath("NUDO.FDB"),
                c = dir.filePath("SCONTI.FDB"), e = dir.filePath("SCONTINUDI.FDB");
  for (const QString& f : {a, b, c, e}) QFile::copy(modello, f);
  int righeCalcolo = 0, righeNude = 0;
  const double calcolo = Calcolo(a, righeCalcolo);
  const double nudo = LetturaNuda(b, righeNude);
  const double salva = SalvaSconti(c, sconti);
  const double salvaNudo = ScontiNudi(e, sconti);
  if (calcolo <= 0 || nudo <= 0 || salva <= 0 || salvaNudo <= 0 || righeNude != 4 * articoli) {
    std::fprintf(stderr, "failed: %f %f %f %f, rows %d\n", calcolo, nudo, salva, salvaNudo, righeNude);
    return 1;
  }
  std::printf("load %s\n", qPrintable(orv::bench::carico()));
  std::printf("reorder: %d items, %d open rows -> %d rows shown: %.3f s; bare select per item %.3f s: "
              "%.2f times (target <= 3)\n",
              articoli, righeNude, righeCalcolo, calcolo, nudo, calcolo / nudo);
  std::printf("discounts save %d rows: %.3f s (%.0f/s); bare update or insert %.3f s (%.0f/s): %.1f %% "
              "(target >= 50 %%)\n",
              sconti, salva, sconti / salva, salvaNudo, sconti / salvaNudo, salvaNudo / salva * 100);
  return 0;
}
