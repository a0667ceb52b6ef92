// 100,000 document heads listed by the document list's engine (its query over the three job
// branches, every row copied into TDoc through the row rule); beside it, in the same run on the
// same database, a bare forward-only read of the same statement, columns by index, into a
// memory table without events. Target: the list within 2.5 times the bare read.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "core/datamodule/TDM_RK.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"
#include "schema/defaults/RecordPredefiniti.h"

namespace {

bool Apri(QSqlDatabase db, const QString& percorso) {
  db.setDatabaseName(percorso);
  db.setUserName("SYSDBA");
  db.setPassword("masterkey");
  db.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
  return db.open();
}

bool Riempi(const QString& percorso, int n) {
  bool ok = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "bench_riempi");
    if (!Apri(db, percorso) || !orv::DoRecordPredefiniti(db)) return false;
    db.transaction();
    QSqlQuery q(db);
    q.exec("select rdb$set_context('USER_TRANSACTION', 'bulkload', '1') from rdb$database");
    ok = q.exec("insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, TIPOSUCOMMESSA, TIPODOCPA, "
                "NUMERAZIONE, CANCELLATO) values ('ZFV', 'Fattura', 'VEN', 'FATTURAZIONE', 'TD01', "
                "'ZFV', 'N')") &&
         q.exec("insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, TIPOSUCOMMESSA, NUMERAZIONE, "
                "CANCELLATO) values ('ZDT', 'Bolla', 'LTR', 'BOLLETTAZIONE', 'ZDT', 'N')") &&
         q.exec("insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG) values (77, 'ROSSI SRL', 'C')") &&
         q.exec("insert into CANTIERI (ID, CODICESTR, DESCRIZIONE) values (12, 'C12', 'Cantiere')") &&
         q.prepare("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, DATAEMISS, DATACREAZ, "
                   "NUMERO, NUMERAZIONE, FILIDESTDOC, RAGSOC1, TOTIMPONIBILE, TOTIVA, SEGUEF, "
                   "COMMESSA, TOTPROVVIGIONE) values (?, ?, ?, ?, ?, ?, ?, 77, 'ROSSI SRL', ?, ?, "
                   "?, ?, ?)");
    for (int i = 1; ok && i <= n; ++i) {
      const bool fattura = i % 3 != 0;
      q.bindValue(0, i);
      q.bindValue(1, fattura ? "ZFV" : "ZDT");
      q.bindValue(2, fattura ? "VEN" : "LTR");
      const QDate d = QDate(2024, 1, 1).addDays(i % 360);
      q.bindValue(3, d);
      q.bindValue(4, d);
      q.bindValue(5, i);
      q.bindValue(6, QString::number(i));
      q.bindValue(7, 100.0 + i % 50);
      q.bindValue(8, 22.0);
      q.bindValue(9, fattura ? "" : "S");
      // A few documents on a job and a sub-job, for the other two branches of the query.
      q.bindValue(10, i % 97 == 0 ? "12" : (i % 89 == 0 ? "12.12" : ""));
      q.bindValue(11, fattura ? 10.0 : 0.0);
      ok = q.exec();
    }
    if (!ok) std::fprintf(stderr, "insert refused: %s\n", qPrintable(q.lastError().text()));
    ok = ok && db.commit();
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_riempi");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir fb, dir;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  orv::InterazioneRegistrata silenziosa;
  orv::InterazioneTemporanea nessunaFinestra(silenziosa);
  // ORV_BENCH_DOCUMENTI: another size, for a quicker look.
  const int richiesti = qEnvironmentVariableIntValue("ORV_BENCH_DOCUMENTI");
  const int n = richiesti > 0 ? richiesti : orv::bench::Dimensione(100000, 50);
  const QString percorso = dir.filePath("ELENCO.FDB");
  if (!orv::bench::creaDatabase(percorso)) return 2;
  orv::bench::controlloTracciati(percorso, dir.path());
  // Only the fill writes, and what is measured reads: the fill need not wait on every page.
  if (!orv::ImpostaScrittureForzate(percorso, "SYSDBA", "masterkey", false).ok) return 2;
  if (!Riempi(percorso, n)) {
    std::printf("documents not written\n");
    return 2;
  }
  double elenco = -1, nudo = -1;
  int righe = 0, righeNude = 0;
  {
    orv::TDM_RK dm(nullptr);
    dm.setInterazione(&silenziosa);
    if (!Apri(dm.Connessione, percorso)) return 2;
    orv::ElencoDocumenti e(dm);
    e.filtri.anno = "";
    // A first run each warms the engine's page cache for both.
    QString errore;
    if (!e.Query(&errore)) {
      std::printf("list refused: %s\n", qPrintable(errore));
      return 1;
    }
    QElapsedTimer t;
    t.start();
    e.Query();
    elenco = t.nsecsElapsed() / 1e6;
    righe = e.TDoc.RecordCount();

    orv::IstruzioneElenco is;
    e.Istruzione(is);
    QList<QPair<QString, QVariant>> valori;
    for (const auto& [nome, v] : is.valori) valori << qMakePair(":" + nome, v);
    for (int giro = 0; giro < 2; ++giro) {
      t.restart();
      QSqlQuery q(dm.Connessione);
      q.setForwardOnly(true);
      if (!orv::ApriControllato(q, is.sql, orv::ValoriSql::PerNome(valori), &errore)) {
        std::printf("bare read refused: %s\n", qPrintable(errore));
        return 1;
      }
      const QSqlRecord rec = q.record();
      orv::MemTable m;
      for (int c = 0; c < rec.count(); ++c) m.AggiungiCampo(rec.fieldName(c), orv::TipoDato::Altro);
      m.Open();
      QVector<QVector<QVariant>> tutte;
      QVector<QVariant> r(rec.count());
      while (q.next()) {
        for (int c = 0; c < rec.count(); ++c) r[c] = q.value(c);
        tutte << r;
      }
      m.AggiungiRighe(tutte);
      nudo = t.nsecsElapsed() / 1e6;
      righeNude = m.RecordCount();
    }
  }
  if (righe != n || righeNude != n) {
    std::printf("rows listed %d, bare %d, of %d\n", righe, righeNude, n);
    return 1;
  }
  std::printf("load average %s\n", qPrintable(orv::bench::carico()));
  std::printf("%d documents listed with the row rule: %.1f ms\n", n, elenco);
  std::printf("bare forward-only read of the same statement: %.1f ms\n", nudo);
  std::printf("ratio: %.2fx (target within 2.5x)\n", elenco / nudo);
  return orv::bench::Piccolo() || elenco <= 2.5 * nudo ? 0 : 1;
}
