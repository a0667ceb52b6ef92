// The deadline generation of 500 contracts with 10 head plants each, every plant "2-1M" with one
// ordinary "2-3M" operation, over one year (80,000 visits): the first generation and a rerun
// that rewrites every row, against a bare prepared insert of the same rows in one transaction
// measured in the same run. Targets: the first generation at 50 % of the bare rate or more, the
// rerun at 40 % or more.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "jobs/ScadenzeManutenzione.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "schema/defaults/RecordPredefiniti.h"

namespace {

// Fills a new database with contracts, plants and operations, times the generation twice, empties
// the table and times the bare insert of the same visits. The order matters: the first generation
// needs an empty table, the rerun needs its rows. The timed functions return milliseconds or -1,
// and the row counts must agree before any rate is printed. Exit code 2 means the setup, the
// clean-up or the bare insert failed, 1 a failed generation, a count that differs or a missed
// target.
const int kContratti = orv::bench::Dimensione(500, 5);
// Plant ids are contract * 100 + position, so this cannot exceed 100 without ids of neighbouring
// contracts colliding.
constexpr int kImpianti = 10;
constexpr int kAnno = 2030;

// The default records go in first, outside the transaction opened here for the bulk rows. The
// contract number also serves as customer and address number.
bool Riempi(QSqlDatabase db) {
  if (!orv::DoRecordPredefiniti(db) || !db.transaction()) return false;
  QSqlQuery s(db), c(db), i(db), o(db), l(db);
  s.prepare("insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG) values (?, ?, 'C')");
  c.prepare("insert into CONTRATTI (PROGRESSIVO, STATO, CODICE, DATA_INIZIO, DATA_FINE, CLIENTE, "
            "INDIRIZZO, FREQUENZA_FATT, TIPORINNOVO) values (?, 'A', ?, ?, ?, ?, ?, '1-3M', "
            "'TACITO')");
  i.prepare("insert into IMPIANTI (ID, CAPOFILAID, CODICESTR, CLIENTE, INDIRIZZO, FREQUENZA, "
            "DURATA) values (?, ?, ?, ?, ?, '2-1M', 1)");
  o.prepare("insert into OPERAZIONI_IMPIANTI (PROGRESSIVO, ID_IA, DESCRIZIONE, FREQUENZA, DURATA, "
            "ORD_STRAORD) values (?, ?, 'Verifica', '2-3M', 0.5, 'ORDINARIA')");
  l.prepare("insert into CONTRATTI_IMPIANTI (ID_CONTRATTO, ID_IMPIANTO) values (?, ?)");
  const auto esegui = [](QSqlQuery& q, const QVariantList& v) {
    for (int k = 0; k < v.size(); ++k) q.bindValue(k, v[k]);
    return q.exec();
  };
  for (int k = 1; k <= kContratti; ++k) {
    if (!esegui(s, {k, QStringLiteral("Cliente %1").arg(k)}) ||
        !esegui(c, {k, QStringLiteral("C%1").arg(k), QDate(kAnno, 1, 1), QDate(kAnno, 12, 31), k, k}))
      return false;
    for (int p = 0; p < kImpianti; ++p) {
      // Contract 7, position 3 gives plant 703. The same id is bound as CAPOFILAID, which makes
      // each plant its own head, and as the number of its one operation. Nudo repeats this formula
      // and must stay in step with it.
      const int id = k * 100 + p;
      if (!esegui(i, {id, id, QStringLiteral("IMP%1").arg(id), k, k}) || !esegui(o, {id, id}) ||
          !esegui(l, {k, id}))
        return false;
    }
  }
  return db.commit();
}

// The same visits the generation writes, each inserted by one prepared statement.
double Nudo(QSqlDatabase db, int& righe) {
  QElapsedTimer t;
  t.start();
  if (!db.transaction()) return -1;
  QSqlQuery q(db);
  q.prepare("insert into SCADMANUT (ID, ID_CONTRATTO, ID_IMPIANTO, ID_CAPOIMPIANTO, "
            "ID_OPERAZIONE, ID_CLIENTE, ID_INDIRIZZO, STATO, CATEG_SCAD, CATEGDESCR_SCAD, "
            "DESCRIZIONE, URGENZA, PERIODO, PERIODO_ANNO, DATA_PREVISTA, DATA_MAX, DURATA_PREV) "
            "values (0, ?, ?, ?, ?, ?, ?, 'I', 'M', 'MANUTENZIONE ORDINARIA', ?, '00', ?, ?, ?, ?, ?)");
  righe = 0;
  for (int k = 1; k <= kContratti; ++k)
    for (int p = 0; p < kImpianti; ++p) {
      const int id = k * 100 + p;
      // Pass 0 writes the plant's own monthly visits, pass 1 those of its operation, every three
      // months: 12 + 4 = 16 per plant, so 500 * 10 * 16 = 80,000 rows.
      for (int op = 0; op < 2; ++op)
        for (int n = 1; n <= (op ? 4 : 12); ++n) {
          // For the operation, n = 1 to 4 gives months 1, 4, 7 and 10.
          const QDate d(kAnno, op ? 1 + 3 * (n - 1) : n, 1);
          // The values follow the order of the twelve placeholders. The latest date is the end of
          // the visit's month: 1 February plus a month less a day is 28 February 2030.
          const QVariantList v{k, id, id, op ? id : 0, k, k,
                               op ? QStringLiteral("Verifica") : QStringLiteral("MANUTENZIONE"), n,
                               kAnno, d, d.addMonths(1).addDays(-1), op ? 0.5 : 1.0};
          for (int b = 0; b < v.size(); ++b) q.bindValue(b, v[b]);
          if (!q.exec()) return -1;
          ++righe;
        }
    }
  // The commit is inside the measured time.
  if (!db.commit()) return -1;
  return t.nsecsElapsed() / 1e6;
}

double Genera(QSqlDatabase db, orv::Interazione& io) {
  QElapsedTimer t;
  t.start();
  // An exception becomes -1 here, so main can still close the database. A result other than the
  // number of contracts also counts as failure.
  try {
    orv::ScadenzeManutenzione g(db);
    if (g.CalcolaScadenzeManutenzione(0, 0, 0, io) != kContratti) return -1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "generation failed: %s\n", e.what());
    return -1;
  }
  return t.nsecsElapsed() / 1e6;
}

// Returns -1 when the query fails, so that an error is not taken for an empty table.
int Conta(QSqlDatabase db, const char* dove) {
  QSqlQuery q(db);
  if (!q.exec(QStringLiteral("select count(*) from SCADMANUT where ") + dove) || !q.next()) return -1;
  return q.value(0).toInt();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir fb, dir;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  orv::InterazioneRegistrata silenziosa;
  orv::InterazioneTemporanea nessunaFinestra(silenziosa);
  const QString percorso = dir.filePath("OVRK.FDB");
  if (!orv::bench::creaModello(percorso, dir.path())) return 2;
  // From here failures set this code instead of returning, so the database is closed and its
  // handles are gone before removeDatabase.
  int esito = 0;
  {
    QSqlDatabase db = orv::bench::apriDatabase(percorso, "bench_scadenze");
    if (!db.isOpen() || !Riempi(db)) {
      std::printf("fill failed\n");
      esito = 2;
    }
    // The generation first, on the empty table; then the bare insert of the same rows, after
    // those rows went and their garbage was collected (rows deleted but not yet collected
    // would slow the generation's reads by key).
    const double prima = esito ? -1 : Genera(db, silenziosa);
    const int generate = Conta(db, "CATEG_SCAD = 'M'");
    const double rerun = esito ? -1 : Genera(db, silenziosa);
    const int dopo = Conta(db, "CATEG_SCAD = 'M'");
    QSqlQuery pulizia(db);
    // The count checks that the table is empty and, by reading all of it, makes Firebird pass over
    // the deleted rows and collect them before the bare insert.
    if (!pulizia.exec("delete from SCADMANUT") || Conta(db, "1 = 1") != 0) esito = 2;
    int righe = 0;
    const double nudo = esito ? -1 : Nudo(db, righe);
    if (nudo < 0) esito = 2;
    db.close();
    // An unchanged total after the rerun shows that it replaced the visits instead of adding a
    // second set.
    if (esito == 0 && (prima < 0 || rerun < 0 || generate != righe || dopo != righe)) {
      std::printf("run failed (%d bare rows, %d generated, %d after the rerun)\n", righe,
                  generate, dopo);
      esito = 1;
    }
    if (esito == 0) {
      // Rows per millisecond, hence the factor 1000 when printed.
      const double rNudo = righe / nudo, rPrima = righe / prima, rRerun = righe / rerun;
      std::printf("carico: %s\n", qPrintable(orv::bench::carico()));
      std::printf("contratti: %d, visite: %d\n", kContratti, righe);
      std::printf("inserimento nudo: %.1f ms (%.0f righe/s)\n", nudo, rNudo * 1000);
      std::printf("prima generazione: %.1f ms (%.0f righe/s, %.0f %%)\n", prima, rPrima * 1000,
                  100 * rPrima / rNudo);
      std::printf("rigenerazione: %.1f ms (%.0f righe/s, %.0f %%)\n", rerun, rRerun * 1000,
                  100 * rRerun / rNudo);
      // With 80,000 rows and a bare insert of 1000 ms, the first generation may take up to 2000 ms
      // and the rerun up to 2500 ms.
      const bool ok = rPrima >= 0.5 * rNudo && rRerun >= 0.4 * rNudo;
      std::printf("%s\n", ok ? "OK" : "OLTRE");
      // A reduced run is too small to judge speed, so it passes once the counts agree.
      esito = orv::bench::Piccolo() || ok ? 0 : 1;
    }
  }
  QSqlDatabase::removeDatabase("bench_scadenze");
  return esito;
}
