// A stored customer order of 2,000 rows derived into one delivery note and saved by the window's
// save (the rows copied under the bulk marker, the source linked), beside a bare prepared insert
// of the same rows in one transaction on a fresh copy; and the same at 200 rows.
// Targets: within 8x of the bare insert; the time per row at 2,000 rows within 1.5x of that at
// 200 (no per-row cost growing with the size).
#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <cstdio>
#include <memory>

#include "bench/ModelloBench.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/RegistraDocumenti.h"
#include "documents/card/SchedaDocumento.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "finance/derivati/DocumentiDerivati.h"
#include "finance/elenco/ElencoDocumenti.h"
#include "jobs/ServiziDocumenti.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "platform/dataset/QueryDataSet.h"

namespace {

// The order of `righe` rows, written by one prepared statement.
bool Ordine(const QString& percorso, int righe) {
  bool ok = false;
  {
    // The handle and the query live in this inner block so that both are gone before
    // removeDatabase() drops the connection by name; Qt warns and leaves the connection's queries
    // unusable if a handle is still alive then.
    QSqlDatabase db = orv::bench::apriDatabase(percorso, "bench_ordine");
    db.transaction();
    QSqlQuery q(db);
    // The customer 500 and the order head 900000 are fixed keys: every row below points to that
    // head through RIFTESTA, and Deriva selects the order by the same number.
    ok = q.exec("insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG, NOACCORPA) values (500, 'ROSSI SPA', 'C', 'N')") &&
         q.exec("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, DATAEMISS, NUMERO, NUMERAZIONE, FILIDESTDOC, "
                "CAUSALE) values (900000, 'ODC', 'VEN', '2026-03-01', 1, '1', 500, 'ODC')") &&
         q.prepare("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, DESCRIZIONE, QTA, PREZZO, PREZZONETTO, "
                   "TOTPARZ, CODIVAART, UM, CALCOLALO, STAMPALO, ODC, FIXEVASA) values (?, 900000, ?, 'G', ?, ?, ?, "
                   "?, ?, '022', 'NR', 'S', 'S', 'S', 'N')");
    for (int i = 0; ok && i < righe; ++i) {
      // Quantities cycle from 1 to 7 and prices rise with the row, so the rows differ: for i = 8
      // the quantity is 2, the price 5.46 and the row total 10.92.
      const double qta = 1 + i % 7, prezzo = 2.5 + i * 0.37;
      q.addBindValue(900000 + i);
      q.addBindValue(10 * (i + 1));
      q.addBindValue(QStringLiteral("Voce %1").arg(i));
      q.addBindValue(qta);
      q.addBindValue(prezzo);
      q.addBindValue(prezzo);
      q.addBindValue(qta * prezzo);
      ok = q.exec();
    }
    // The commit is reached only when every insert succeeded; the first failure ends the loop and
    // makes the function return false.
    ok = ok && db.commit();
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_ordine");
  return ok;
}

// Milliseconds of the derivation and save; the rows written go to `scritte`.
double Deriva(const QString& percorso, QList<QVariantList>& scritte, QStringList& colonne) {
  orv::TDM_RK dm(nullptr);
  if (!orv::bench::apri(dm.Connessione, percorso)) return -1;
  orv::RegistraServiziAnagrafiche(dm);
  dm.registra<orv::IServiziDocumentiDM>(std::make_unique<orv::ServiziDocumenti>(dm));
  orv::RegistraServiziDocumenti(dm);
  // The factory captures the data module by reference, so it may be used only while this
  // function's `dm` is alive.
  orv::ServiziCicloDocumento::di(dm)->setFabbricaFinestre([&dm](const QString& n, qint64 id) {
    return std::unique_ptr<orv::IFinestraDocumento>(orv::CreaSchedaDocumento(dm, n, id));
  });
  orv::ElencoDocumenti e(dm);
  e.filtri.anno = "";
  if (!e.Query()) return -1;
  e.Seleziona({900000});
  orv::DocumentiDerivati d(e);
  orv::OpzioniDerivati o(dm);
  o.movimento = -1;
  if (!d.Prepara(QStringLiteral("DDT"), o)) return -1;
  o.SetTipoDocCausaleDoc(QStringLiteral("DDT"), QStringLiteral("VEN"));
  o.AccorpaVoci = false;
  // The clock starts after the query, the selection and Prepara, so only Crea is measured.
  QElapsedTimer t;
  t.start();
  const orv::EsitoDerivati esito = d.Crea(QStringLiteral("DDT"), o);
  const double ms = t.nsecsElapsed() / 1e6;
  if (esito.documenti.size() != 1) {
    std::fprintf(stderr, "derivation failed: %s\n", qPrintable(esito.Riepilogo()));
    return -1;
  }
  // Reading the new document back falls outside the measured time. It fills `scritte` and
  // `colonne`, which main hands to the bare insert so that both sides write the same rows.
  orv::QueryDataSet q(dm.Connessione);
  q.SetSQL(QStringLiteral("select * from DOCD where RIFTESTA=:P0"));
  q.SetParametro("P0", esito.documenti.first());
  q.MaxRows = -1;
  if (!q.Open()) return -1;
  orv::bench::righeDaScrivere(dm.Connessione, "DOCD", q, colonne, scritte);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  // QApplication picks its platform when constructed, so the variable must be set before; a value
  // already in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  orv::bench::AvvioSenzaFinestre avvio;
  const QString modello = avvio.file("MODELLO.FDB");
  if (!avvio.pronto() || !orv::bench::preparaModello(modello, avvio.cartella.path())) return 2;
  std::printf("load average: %s\n", qPrintable(orv::bench::carico()));
  // The smaller size must stay first: the growth figure divides the second entry of `perRiga` by
  // the first.
  const QList<int> misure = {orv::bench::Dimensione(200, 10), orv::bench::Dimensione(2000, 40)};
  QList<double> perRiga;
  double rapporto = 0;
  for (int righe : misure) {
    // Starting values far above any real time, so the first round always replaces them; the best
    // round of each side is kept.
    double derivato = 1e12, nudo = 1e12;
    for (int giro = 0, giri = orv::bench::Dimensione(3, 1); giro < giri; ++giro) {
      // Size and round are both in the name because QFile::copy does not overwrite an existing
      // file.
      const QString copia = avvio.file(QStringLiteral("D_%1_%2.FDB").arg(righe).arg(giro));
      const QString nuda = avvio.file(QStringLiteral("N_%1_%2.FDB").arg(righe).arg(giro));
      QFile::copy(modello, copia);
      QFile::copy(modello, nuda);
      if (!Ordine(copia, righe)) return 1;
      QList<QVariantList> scritte;
      QStringList colonne;
      const double d = Deriva(copia, scritte, colonne);
      const double n = d < 0 ? -1 : orv::bench::inserimentoNudo(nuda, "DOCD", scritte, colonne);
      // The delivery note must hold one row more than the order, for example 2001 for 2000; any
      // other count fails the run instead of yielding a misleading time.
      if (d < 0 || n < 0 || scritte.size() != righe + 1) {
        std::printf("%d rows: round %d failed (%lld rows written)\n", righe, giro + 1, qlonglong(scritte.size()));
        return 1;
      }
      derivato = std::min(derivato, d);
      nudo = std::min(nudo, n);
    }
    perRiga << derivato / righe;
    // Overwritten at each size, so after the loop it holds the ratio of the larger order, the one
    // the exit code tests.
    rapporto = derivato / nudo;
    std::printf("%d-row order derived into one delivery note and saved: %.1f ms (%.3f ms a row)\n", righe, derivato,
                derivato / righe);
    std::printf("bare prepared insert of the same rows in one transaction: %.1f ms; ratio %.2fx (target within 8x)\n",
                nudo, rapporto);
  }
  // For example, 100 ms for 200 rows is 0.5 ms a row and 1200 ms for 2000 rows is 0.6, a growth of
  // 1.2x, within the target.
  const double crescita = perRiga[1] / perRiga[0];
  std::printf("time per row at %d rows over that at %d: %.2fx (target within 1.5x)\n", misure[1], misure[0], crescita);
  // In the tiny run the figures decide nothing: reaching this point is enough to return 0.
  return orv::bench::Piccolo() || (rapporto <= 8 && crescita <= 1.5) ? 0 : 1;
}
