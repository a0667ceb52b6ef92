// A RiBa batch of 10,000 deadlines written to its bank file by both writers ("Così come è",
// one effect per deadline; "Accorpato", one per day, customer and bank through RIBA_ACCORPATA),
// each beside a bare read of the same effects padded into the seven records by plain string
// code, in the same run on the same database. Target: each writer within 2 times its bare read.
#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "bench/RibaBench.h"
#include "finance/scadenze/FlussoRiba.h"
#include "platform/FbClient.h"

namespace {

const char* const Codice = "20240301_001";

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir fb, dir;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  const int n = orv::bench::Dimensione(10000, 40);
  const QString archivio = dir.filePath("OVRK.FDB");
  if (!orv::bench::creaModello(archivio, dir.path())) return 2;
  QSqlDatabase db = orv::bench::apriDatabase(archivio, "bench_flusso");
  if (!db.isOpen()) return 2;
  {
    db.transaction();
    QSqlQuery q(db);
    if (!orv::bench::BancheRiba(db)) return 2;
    q.exec(QStringLiteral("insert into RIBAT (PROGRESSIVO, CODICEUNICO, DATACREAZ, DATAPRES, "
                          "CCINTERESSATO, INSOLUTA) values (77, '%1', '2024-03-01', '2024-03-02', "
                          "'BANCA1', 'N')").arg(Codice));
    QSqlQuery s(db);
    s.prepare("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, INDIRIZZO, CAP, CITTA, PROV, PIVA) "
              "values (?, 'C', ?, 'VIA ROMA 1', '20100', 'MILANO', 'MI', '01234567890')");
    // About 20 deadlines to a group of the grouped writer: 50 customers, 10 due days.
    for (int c = 1; c <= 50; ++c) {
      s.bindValue(0, c);
      s.bindValue(1, QStringLiteral("CLIENTE %1 SRL").arg(c));
      if (!s.exec()) return 2;
    }
    QSqlQuery d(db);
    d.prepare("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, DATA, RIFSOGG, RAGSOC, INDIRIZZO, PIVA, "
              "DESC1, DESC2, IMPORTO, STATOPAG, PAGCONRIBA, BANCA_CLI, TOTPAGATO) values (?, 'A', ?, ?, "
              "?, 'VIA ROMA 1', '01234567890', ?, 'Rata', ?, 'N', ?, 'CLI1', 0)");
    for (int i = 1; i <= n; ++i) {
      const int c = 1 + i % 50;
      d.bindValue(0, i);
      d.bindValue(1, QDate(2024, 4, 1).addDays(i % 10));
      d.bindValue(2, c);
      d.bindValue(3, QStringLiteral("CLIENTE %1 SRL").arg(c));
      d.bindValue(4, QStringLiteral("Fattura %1 del 01/03/2024").arg(i));
      d.bindValue(5, 100.0 + (i % 97) * 1.25);
      d.bindValue(6, QString::fromLatin1(Codice));
      if (!d.exec()) return 2;
    }
    db.commit();
  }
  bool ok = true;
  int effetti[2] = {0, 0};
  double scrittore[2], nudo[2];
  for (int accorpato = 0; accorpato < 2; ++accorpato) {
    const QString file = dir.filePath(accorpato ? "accorpato.txt" : "singolo.txt");
    scrittore[accorpato] = orv::bench::MedianaMs(
        [&] {
          const orv::EsitoFlusso e = orv::CreaFlussoRiba(db, QString::fromLatin1(Codice), file, accorpato);
          ok = ok && e.scritto;
          effetti[accorpato] = e.effetti;
        },
        3);
    nudo[accorpato] = orv::bench::MedianaMs([&] { ok = ok && orv::bench::FlussoRibaNudo(db, QString::fromLatin1(Codice), accorpato, dir.filePath("nudo.txt")); }, 3);
  }
  if (!ok || effetti[0] != n) {
    std::printf("run failed\n");
    return 1;
  }
  std::printf("load average %s\n", qPrintable(orv::bench::carico()));
  const char* nomi[] = {"one effect per deadline", "grouped"};
  bool entro = true;
  for (int k = 0; k < 2; ++k) {
    std::printf("%s: %d effects, writer %.1f ms, bare read and padding %.1f ms, ratio %.2fx (target within 2x)\n",
                nomi[k], effetti[k], scrittore[k], nudo[k], scrittore[k] / nudo[k]);
    entro = entro && scrittore[k] <= 2 * nudo[k];
  }
  db.close();
  return orv::bench::Piccolo() || entro ? 0 : 1;
}
