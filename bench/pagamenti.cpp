// 500 payments on 500 customer deadlines through the payments engine in its headless order
// (engine made, deadline set, Popola, append, post, engine freed), each one in one transaction
// of the caller's with the deadline's totals; beside it, in the same run on a fresh copy of the same
// database, a bare prepared PAGRISC insert plus the SCADENZE update of each payment, also one
// transaction each. Targets: under 25 ms a payment, within 8 times the bare loop.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "apps/Orvilant_RK/ServiziAvvio.h"
#include "bench/DatabaseBench.h"
#include "core/datamodule/TDM_RK.h"
#include "finance/pagamenti/InsePagRisc.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "platform/dataset/QueryDataSet.h"
#include "schema/defaults/RecordPredefiniti.h"

namespace {

bool Apri(QSqlDatabase db, const QString& percorso) {
  db.setDatabaseName(percorso);
  db.setUserName("SYSDBA");
  db.setPassword("masterkey");
  db.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
  return db.open();
}

double Motore(const QString& percorso, int n) {
  orv::TDM_RK dm(nullptr);
  if (!Apri(dm.Connessione, percorso)) return -1;
  orv::RegistraServizi(dm);
  // The deadlines as the deadlines frame holds them.
  orv::QueryDataSet q(dm.Connessione);
  q.SetSQL("select * from SCADENZE order by PROGRESSIVO");
  if (!q.Open()) return -1;
  orv::MemTable scadenze;
  scadenze.CopiaStruttura(q);
  scadenze.Open();
  for (bool r = q.First(); r && !q.Eof(); r = q.Next()) {
    scadenze.Append();
    for (int i = 0; i < q.FieldCount(); ++i) scadenze.SetValue(i, q.Value(i));
    scadenze.Post();
  }
  QElapsedTimer tempo;
  tempo.start();
  int fatti = 0;
  for (bool r = scadenze.First(); r && !scadenze.Eof() && fatti < n; r = scadenze.Next()) {
    // As a bulk command of the deadlines runs it: one transaction around each payment, which
    // the engine's reads and writes join (on their own, each read would commit one more).
    if (!dm.Connessione.transaction()) return -1;
    {
      orv::InsePagRisc motore(dm);
      motore.TScadenzaLocal = &scadenze;
      motore.Popola();
      motore.T.Append();
      motore.T.SetValue("DATAPAGRISC", QDate(2024, 6, 3));
      if (!motore.Posta()) {
        std::fprintf(stderr, "payment refused: %s\n", qPrintable(motore.UltimoErrore()));
        dm.Connessione.rollback();
        return -1;
      }
    }
    if (!dm.Connessione.commit()) return -1;
    ++fatti;
  }
  const double ms = tempo.nsecsElapsed() / 1e6;
  QSqlQuery c(dm.Connessione);
  c.exec("select count(*) from SCADENZE where STATOPAG='T'");
  if (!c.next() || c.value(0).toInt() != n) {
    std::fprintf(stderr, "deadlines not paid: %d of %d\n", c.value(0).toInt(), n);
    return -1;
  }
  return ms;
}

double Nudo(const QString& percorso, int n) {
  double ms = -1;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "bench_nudo");
    if (!Apri(db, percorso)) return -1;
    QElapsedTimer tempo;
    tempo.start();
    // Each payment its own transaction, as the engine commits each one; the driver ties a
    // prepared statement to the transaction it was prepared in, so each one prepares its two.
    bool ok = true;
    QString errore;
    for (int i = 1; ok && i <= n; ++i) {
      ok = db.transaction();
      QSqlQuery ins(db), upd(db);
      ok = ok &&
           ins.prepare("insert into PAGRISC (PROGRESSIVO, RIFSCADENZE, NRIGA, PRP, DATAPAGRISC, "
                       "RIFSOGG, DESCR1, IMPORTO, MODOPAG, SEGNOINPN) values (?, ?, 0, 'R', ?, 1, "
                       "'Riscossione', 100, 'cassa', 'E')") &&
           upd.prepare("update SCADENZE set TOTPAGATO=100, STATOPAG='T' where PROGRESSIVO=?");
      ins.bindValue(0, i);
      ins.bindValue(1, i);
      ins.bindValue(2, QDate(2024, 6, 3));
      upd.bindValue(0, i);
      ok = ok && ins.exec() && upd.exec();
      if (!ok) errore = ins.lastError().text() + " " + upd.lastError().text();
      ok = ok && db.commit();
    }
    if (ok)
      ms = tempo.nsecsElapsed() / 1e6;
    else
      std::fprintf(stderr, "bare loop: %s\n", qPrintable(errore));
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_nudo");
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir fb, dir;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  orv::InterazioneRegistrata silenziosa;
  orv::InterazioneTemporanea nessunaFinestra(silenziosa);
  const int n = orv::bench::Dimensione(500, 5);
  const QString modello = dir.filePath("MODELLO.FDB");
  if (!orv::bench::creaDatabase(modello)) return 2;
  orv::bench::controlloTracciati(modello, dir.path());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "bench_modello");
    if (!Apri(db, modello) || !orv::DoRecordPredefiniti(db)) return 2;
    db.transaction();
    QSqlQuery q(db);
    q.prepare("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, DATA, RIFSOGG, RAGSOC, DESC1, IMPORTO, "
              "RITENUTA, TOTPAGATO, STATOPAG, MODOPAG, BANCA_INTERNA, PAGCONRIBA) values (?, 'A', "
              "'2024-05-31', 1, 'CLIENTE', 'Rata 1', 100, 0, 0, 'N', 'cassa', 'CASSA', 'D')");
    for (int i = 1; i <= n; ++i) {
      q.bindValue(0, i);
      if (!q.exec()) return 2;
    }
    // The generators start past the deadlines written here by hand.
    q.exec(QStringLiteral("alter sequence GEN_SCADENZE_ID restart with %1").arg(n + 1));
    db.commit();
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_modello");

  const QString copia = dir.filePath("MOTORE.FDB");
  const QString copiaNuda = dir.filePath("NUDO.FDB");
  QFile::copy(modello, copia);
  QFile::copy(modello, copiaNuda);
  const double motore = Motore(copia, n);
  const double nudo = Nudo(copiaNuda, n);
  if (motore < 0 || nudo < 0) {
    std::printf("run failed\n");
    return 1;
  }
  const double perPagamento = motore / n;
  std::printf("%d payments through the engine: %.1f ms, %.2f ms a payment (target under 25 ms)\n",
              n, motore, perPagamento);
  std::printf("bare prepared insert and update of each: %.1f ms, %.2f ms a payment\n", nudo,
              nudo / n);
  std::printf("ratio: %.2fx (target within 8x)\n", motore / nudo);
  return orv::bench::Piccolo() || (perPagamento < 25 && motore <= 8 * nudo) ? 0 : 1;
}
