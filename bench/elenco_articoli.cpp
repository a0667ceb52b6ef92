// The item list on a large catalogue: the unlimited load of 100,000 managed items (the
// statement, the posting rules and the memory table, 50 rows at a time) beside a bare read of
// the same statement into a memory table of the same columns, and a two-word search
// everywhere. Targets: the load at least 50 % of the bare read's rate; the search under 1 s
// (best of three each, same run).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/ModelloBench.h"
#include "core/datamodule/TDM_RK.h"
#include "masterdata/items/ElencoArticoli.h"

namespace {

const char* const kColori[] = {"ROSSO", "VERDE", "BLU", "GIALLO", "NERO", "BIANCO", "GRIGIO"};

bool Prepara(QSqlDatabase& db, int articoli) {
  db.transaction();
  QSqlQuery q(db);
  bool ok = q.prepare(
      "insert into ARTICOLI (PROGRESSIVO, FAMART, CATART, CODART, CODFORNITORE, DESCRIZIONE, UM, "
      "GIAC, SCMIN, COSTONETTISSIMO, PV1, CODICEEAN13, GESTITO, DATAULTPREZZO) values (?, 'MAT', "
      "?, ?, ?, ?, 'PZ', ?, 2, 1.5, 3.25, ?, 'S', current_date)");
  for (int id = 1; ok && id <= articoli; ++id) {
    q.addBindValue(id);
    q.addBindValue(QStringLiteral("C%1").arg(id % 40));
    q.addBindValue(QStringLiteral("A%1").arg(id, 7, 10, QChar(u'0')));
    q.addBindValue(QStringLiteral("ALT%1").arg(id));
    q.addBindValue(QStringLiteral("ARTICOLO DI PROVA %1 %2 CON DESCRIZIONE LUNGA")
                       .arg(kColori[id % 7])
                       .arg(id % 997));
    q.addBindValue(id % 13);
    q.addBindValue(QStringLiteral("80%1").arg(id, 11, 10, QChar(u'0')));
    ok = q.exec();
  }
  if (!ok) std::fprintf(stderr, "items: %s\n", qPrintable(q.lastError().text()));
  return ok && db.commit();
}

// The same statement read into a memory table of the same columns, with no rules.
double Nudo(orv::TDM_RK& dm, const orv::IstruzioneArticoli& i, int& righe) {
  orv::MemTable t;
  orv::StrutturaTabellaArticoli(t, false);
  t.Open();
  QElapsedTimer timer;
  timer.start();
  righe = orv::bench::letturaNuda(dm.Connessione, t, i.sql, i.valori);
  return righe < 0 ? -1 : timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int articoli = orv::bench::Dimensione(100000, 300);
  QTemporaryDir dir;
  const QString percorso = dir.filePath("ELENCO.FDB");
  if (!orv::bench::creaModello(percorso, dir.path())) return 2;
  double caricato = 1e9, nudo = 1e9, ricerca = 1e9;
  int righe = 0, nudi = 0, trovati = 0;
  {
    orv::TDM_RK dm(nullptr);
    dm.Connessione = orv::bench::apriDatabase(percorso, "bench_elenco");
    if (!dm.Connessione.isOpen() || !Prepara(dm.Connessione, articoli)) return 2;
    for (int giro = 0; giro < 3; ++giro) {
      orv::ElencoArticoli e(dm);
      QElapsedTimer t;
      t.start();
      if (!e.EseguiQueryArticoli(-1)) return 1;
      caricato = qMin(caricato, t.nsecsElapsed() / 1e6);
      righe = e.TMemArt().RecordCount();
      const double n = Nudo(dm, orv::QueryArticoli(e.filtri, QString()), nudi);
      if (n < 0 || righe != articoli || nudi != articoli) return 1;
      nudo = qMin(nudo, n);
      orv::ElencoArticoli o(dm);
      o.filtri.cerca = QStringLiteral("VERDE 22");
      t.restart();
      if (!o.EseguiQueryArticoliOmni()) return 1;
      ricerca = qMin(ricerca, t.nsecsElapsed() / 1e6);
      trovati = o.TMemArt().RecordCount();
      if (trovati == 0) return 1;
    }
    dm.Connessione.close();
  }
  QSqlDatabase::removeDatabase("bench_elenco");
  const double quota = nudo / caricato * 100;
  std::printf("%d items: unlimited load %.0f ms (%.0f rows/s), bare read %.0f ms (%.0f rows/s): "
              "%.0f %% of the bare rate (target >= 50 %%); search everywhere for two words %.0f ms, "
              "%d rows (target < 1000 ms); load %s\n",
              articoli, caricato, righe / caricato * 1000, nudo, nudi / nudo * 1000, quota, ricerca,
              trovati, qPrintable(orv::bench::carico()));
  return 0;
}
