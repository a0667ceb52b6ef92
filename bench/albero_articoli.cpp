// One level of the item classification tree loaded as the tree expands a node: its 5,000
// children, each with its has-children mark, out of 20,000 nodes, beside a bare read of the same
// rows on the same connection. Target: under 300 ms and at most 5 times the bare read (best of
// three each, same run).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "core/datamodule/TDM_RK.h"
#include "masterdata/items/AlberoArticoli.h"

namespace {

// A root, `figli` children under it, the other nodes six by six under the first children.
bool Prepara(QSqlDatabase& db, int figli, int nodi) {
  db.transaction();
  QSqlQuery q(db);
  bool ok = q.prepare("insert into ALBEROARTICOLI (ID, PARENTID, DESCRIZIONE, TIPO_FAMART) values "
                      "(?, ?, ?, 'N')");
  for (int id = 1; ok && id <= nodi; ++id) {
    const int padre = id == 1 ? 0 : id <= figli + 1 ? 1 : 2 + (id - figli - 2) / 6;
    q.addBindValue(id);
    q.addBindValue(padre);
    q.addBindValue(QStringLiteral("GRUPPO %1").arg(id, 6, 10, QChar(u'0')));
    ok = q.exec();
  }
  if (!ok) std::fprintf(stderr, "nodes: %s\n", qPrintable(q.lastError().text()));
  return ok && db.commit();
}

double Nudo(QSqlDatabase& db, int& righe) {
  QElapsedTimer t;
  t.start();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec("Select ID, PARENTID, DESCRIZIONE, IMMAGINE, LIVELLO, CODICECOMPLETO, ACCORPAINTO "
              "from ALBEROARTICOLI where PARENTID=1 order by DESCRIZIONE"))
    return -1;
  righe = 0;
  while (q.next()) {
    for (int c = 0; c < 7; ++c) q.value(c);
    ++righe;
  }
  return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int figli = orv::bench::Dimensione(5000, 20);
  const int nodi = orv::bench::Dimensione(20000, 80);
  QTemporaryDir dir;
  const QString percorso = dir.filePath("ALBERO.FDB");
  if (!orv::bench::creaModello(percorso, dir.path())) return 2;
  double caricato = 1e9, nudo = 1e9;
  int righe = 0, segnati = 0;
  {
    orv::TDM_RK dm(nullptr);
    dm.Connessione = orv::bench::apriDatabase(percorso, "bench_albero");
    if (!dm.Connessione.isOpen() || !Prepara(dm.Connessione, figli, nodi)) return 2;
    orv::AlberoArticoli albero(dm, 0);
    for (int giro = 0; giro < 3; ++giro) {
      QList<orv::NodoAlbero> livello;
      QElapsedTimer t;
      t.start();
      if (!albero.Figli(1, livello)) return 1;
      caricato = qMin(caricato, t.nsecsElapsed() / 1e6);
      segnati = static_cast<int>(std::count_if(livello.cbegin(), livello.cend(),
                                               [](const orv::NodoAlbero& n) { return n.haFigli; }));
      const double n = Nudo(dm.Connessione, righe);
      if (n < 0 || livello.size() != figli) return 1;
      nudo = qMin(nudo, n);
    }
    dm.Connessione.close();
  }
  QSqlDatabase::removeDatabase("bench_albero");
  std::printf("children %d of %d nodes (%d with children): loaded %.1f ms, bare read %.1f ms "
              "(%d rows): %.2fx (targets < 300 ms, <= 5x); load %s\n",
              figli, nodi, segnati, caricato, nudo, righe, caricato / nudo,
              qPrintable(orv::bench::carico()));
  return 0;
}
