// The list panel's article exports and deletion on one SIGLA of a large list.
//   bench_esporta_listini [articles]   (default 200000; 500 under CTest)
// Targets: the Metel-like ART.txt and the 2014 layout each within 2 x a bare forward-only read of
// the same rows (every column's value taken) in the same run; "Cancella articoli per sigla"
// shown beside a bare DELETE of the same rows (rolled back).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "bench/Misura.h"
#include "platform/FbClient.h"
#include "platform/dataset/MemTable.h"
#include "pricelist/data/ElencoListini.h"
#include "pricelist/data/EsportaListini.h"
#include "pricelist/data/UDMPexoral.h"

namespace {

double secondi(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

}  // namespace

// The exit code is 2 when the environment cannot be prepared, 1 when a step fails or the final
// counts disagree, and 0 otherwise. The time ratios are only printed and do not affect it.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int articoli = orv::bench::Dimensione(200000, 500);
  // 100 is the floor for an argument: 50 becomes 100, and so does text that is not a number,
  // because toInt gives 0 for it.
  if (argc > 1) articoli = std::max(100, QString::fromLocal8Bit(argv[1]).toInt());
  QTemporaryDir dir;
  if (orv::preparaFirebirdEmbedded(QDir(dir.path()).filePath("firebird")).isEmpty()) return 2;
  if (orv::bench::Piccolo() && !orv::bench::creaDatabase(QDir(dir.path()).filePath("Pexoral.FDB"))) return 2;
  orv::TDMPexoral dm(orv::AvvioListini{dir.path(), {}, {}});
  if (!dm.DataModuleCreate()) return 1;
  dm.ValoriDellaLibreria();
  QSqlDatabase& db = dm.Connessione();
  if (!dm.CreaTabellaListino("BENCH")) return 1;

  QElapsedTimer t;
  t.start();
  // Switched off before the inserts and back on after the commit, so the rows go in without that
  // upkeep. The load time is read after the second call and so includes both.
  dm.AttivaDisattivaIndiciTriggerListino("BENCH", false);
  db.transaction();
  {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into BENCH_A (SIGLACODICE, SIGLA, CODICE, EAN, DESCRIZIONE, UM, NPEZZI, "
                             "PRZPUBBLICO, SC1, PRZNETTOBASE, QTARAEE, ULTAGGIORNAMENTO, COD_FAMSCO, FAMSCO, "
                             "COD_FAMSTAT, FAMSTAT, PRODUTTORE, DATAVAR) values (?, 'ABB', ?, ?, ?, 'PZ', 10, ?, "
                             "30, ?, 1, '2024-05-06', ?, 'FAMIGLIA', 'S1', 'STATISTICA', 'PRODUTTORE', '2024-01-01')"));
    for (int i = 0; i < articoli; ++i) {
      // The base keeps every code at nine digits, so text order by SIGLACODICE is also insertion
      // order: i = 0 gives ABB100000000, i = 1 gives ABB100000001.
      const QString codice = QString::number(100000000 + i);
      q.addBindValue(QStringLiteral("ABB") + codice);
      q.addBindValue(codice);
      q.addBindValue(QString::number(8012345000000LL + i));
      q.addBindValue(QStringLiteral("ARTICOLO DI PROVA NUMERO %1 CON UNA DESCRIZIONE LUNGA").arg(i));
      // Prices repeat every 100 articles and family codes every 40: i = 137 gives 49.5, 45.75 and
      // F17.
      q.addBindValue(12.5 + i % 100);
      q.addBindValue(8.75 + i % 100);
      q.addBindValue(QStringLiteral("F%1").arg(i % 40));
      if (!q.exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        return 1;
      }
    }
  }
  db.commit();
  dm.AttivaDisattivaIndiciTriggerListino("BENCH", true);
  // Written before CaricaElenco runs, so that the SIGLA is there for SelezionaSigle to pick.
  QSqlQuery(db).exec(QStringLiteral("insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE) values ('BENCH', 'ABB', 'ABB')"));
  const double caricamento = secondi(t);

  // The bare read: the same rows, forward only, every value taken.
  int lette = 0;
  const double nuda = orv::bench::MedianaMs(
      [&] {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("Select * from BENCH_A where SIGLACODICE starting with 'ABB' order by SIGLACODICE"));
        const int colonne = q.record().count();
        // Reset in each of the three runs, so the count checked at the end is that of one pass,
        // not their sum.
        lette = 0;
        qint64 somma = 0;
        while (q.next()) {
          for (int c = 0; c < colonne; ++c) somma += q.value(c).toString().size();
          ++lette;
        }
        // A sum of lengths is not negative, so nothing is printed; the test only gives the
        // conversions a use, so that they cannot be dropped as dead work.
        if (somma < 0) std::printf(" ");
      },
      3);

  orv::ElencoListini elenco(dm, 0);
  if (!elenco.CaricaElenco()) return 1;
  elenco.SelezionaSigle("BENCH", {"ABB"});
  orv::EsportaListini x(dm);
  const QString art = QDir(dir.path()).filePath("ART.txt");
  const QString lsp = QDir(dir.path()).filePath("ABB_LSP.txt");
  bool ok = true;
  // Once a run fails, ok stays false and the remaining runs skip the export. Their times would
  // mean nothing, which is why ok is tested before any figure is printed.
  const double metel = orv::bench::MedianaMs(
      [&] { ok = ok && x.EsportaFormatoMetel(elenco.TLis, art) == QLatin1String("OK"); }, 3);
  const double t2014 = orv::bench::MedianaMs(
      [&] { ok = ok && x.EstraiConScheda("BENCH", "ABB", true, true, {}, lsp, "TXT") == QLatin1String("OK"); }, 3);
  if (!ok) {
    std::fprintf(stderr, "esportazione non riuscita: %s\n", qPrintable(x.UltimoErrore()));
    return 1;
  }
  // The row count comes from the file size at 179 bytes a row, not from reading the file. The
  // final check wants one row more than the articles: 500 articles need 501 rows, or 89,679 bytes.
  const qint64 righeArt = QFileInfo(art).size() / 179;

  // The bare DELETE of the same rows, undone; then the command.
  QElapsedTimer d;
  // The rollback puts the rows back, so CancellaArticoli below finds the full set to delete. The
  // timer covers the statement alone, without the start or the undoing of the transaction.
  db.transaction();
  d.start();
  QSqlQuery del(db);
  del.exec(QStringLiteral("Delete from BENCH_A where SIGLA='ABB'"));
  const double cancellaNuda = secondi(d);
  const int cancellateNude = del.numRowsAffected();
  db.rollback();
  int cancellati = 0;
  QElapsedTimer c;
  c.start();
  if (!elenco.CancellaArticoli(1, "ABB", "BENCH", false, &cancellati)) return 1;
  const double comando = secondi(c);

  std::printf("articoli %d (caricati in %.1f s), carico %s\n", articoli, caricamento, qPrintable(orv::bench::carico()));
  std::printf("lettura nuda in avanti: %.1f ms (%d righe)\n", nuda, lette);
  std::printf("ART.txt (simil-Metel): %.1f ms (%lld righe): %.2f x (obiettivo <= 2)\n", metel, righeArt,
              nuda > 0 ? metel / nuda : 0.0);
  std::printf("tracciato 2014: %.1f ms: %.2f x (obiettivo <= 2)\n", t2014, nuda > 0 ? t2014 / nuda : 0.0);
  std::printf("Cancella articoli per sigla: %.2f s (%d articoli), DELETE nudo %.2f s (%d righe)\n", comando, cancellati,
              cancellaNuda, cancellateNude);
  return lette == articoli && cancellati == articoli && righeArt == articoli + 1 ? 0 : 1;
}
