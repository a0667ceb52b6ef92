// The job tree's query on 20,000 jobs over four levels, 100,000 counter rows and five tasks
// (a task row on half of the jobs): the tree's rows with counters and task states in tree
// order, without and with a search text, against the tree's statements alone fetched bare in
// the same run. Target: within 2 times the bare fetch.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "jobs/DatiCommesse.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"

namespace {

const int kRadici = orv::bench::Dimensione(2000, 20);

// Roots, two sub-jobs each, one below each of those, then two or three at the fourth level:
// 10 jobs a root. The counters: five months of 2024 per job.
bool Riempi(QSqlDatabase db, int& commesse) {
  if (!db.transaction()) return false;
  QSqlQuery s(db), c(db), d(db), t(db);
  s.prepare("insert into SOGGETTI (PROGRESSIVO, RAGSOC, TIPOSOGG) values (?, ?, 'C')");
  for (int i = 1; i <= 100; ++i) {
    s.addBindValue(i);
    s.addBindValue(QStringLiteral("Cliente %1").arg(i, 3, 10, QChar(u'0')));
    if (!s.exec()) return false;
  }
  c.prepare("insert into CANTIERI (ID, PARENTID, CODICESTR, STATO, COMMITTENTE, INDIRIZZOCOMMITTENTE, "
            "CLIENTEFINALE, INDIRIZZOCLIENTE, DATAAPE, DESCRIZIONE) values (?, ?, ?, 'A', ?, ?, ?, "
            "?, '2024-01-10', ?)");
  d.prepare("insert into CANTIERI_DOCS (CODICECOMPLETO2_CD, MESE, ANNO, FATTURAZIONE, LAVORO, "
            "ALTRO) values (?, ?, 2024, 1, 2, 0)");
  t.prepare("insert into TASKS_COMMESSA (ID, RIF_TASK, RIF_COMMESSA, STATO, NOTA_STATO) values (?, "
            "?, ?, 'OK', 'nota')");
  qint64 id = 0, idTask = 0;
  QHash<qint64, QString> chiavi;
  const auto commessa = [&](qint64 padre, int cliente, const QString& codice) -> qint64 {
    const qint64 n = ++id;
    for (const QVariant& v : QVariantList{n, padre, codice, cliente, cliente, cliente, cliente,
                                          QStringLiteral("Lavori %1").arg(n)})
      c.addBindValue(v);
    if (!c.exec()) return -1;
    const QString chiave = padre == 0 ? QString::number(n) : chiavi.value(padre) + '.' + QString::number(n);
    chiavi.insert(n, chiave);
    for (int mese = 1; mese <= 5; ++mese) {
      d.addBindValue(chiave);
      d.addBindValue(mese);
      if (!d.exec()) return -1;
    }
    if (n % 2 == 0) {
      t.addBindValue(++idTask);
      t.addBindValue(1 + n % 5);
      t.addBindValue(n);
      if (!t.exec()) return -1;
    }
    return n;
  };
  for (int r = 0; r < kRadici; ++r) {
    const qint64 radice = commessa(0, 1 + r % 100, QString::number(r + 1));
    if (radice < 0) return false;
    for (int a = 0; a < 2; ++a) {
      const qint64 primo = commessa(radice, 1 + r % 100, QStringLiteral("A%1").arg(a));
      const qint64 secondo = commessa(primo, 1 + r % 100, QStringLiteral("B"));
      if (primo < 0 || secondo < 0) return false;
      for (int b = 0; b < 2 + a; ++b)
        if (commessa(secondo, 1 + r % 100, QStringLiteral("C%1").arg(b)) < 0) return false;
    }
  }
  QSqlQuery e(db);
  for (int k = 1; k <= 5; ++k)
    if (!e.exec(QStringLiteral("insert into TASKS_ELENCO (ID, ORDINE, OGGETTO, DESCRIZIONE) values "
                               "(%1, %1, 1, 'Task %1')")
                    .arg(k)))
      return false;
  commesse = static_cast<int>(id);
  return db.commit();
}

// The tree's statements alone (the jobs, the counters of the period, the task rows), every
// column of every row read.
double Nudo(QSqlDatabase db, int& righe) {
  QElapsedTimer tempo;
  tempo.start();
  righe = 0;
  int indice = 0;
  for (const QString& sql : {orv::DatiCommesse::Selezione(), orv::DatiCommesse::SelezioneContatori(true),
                             orv::DatiCommesse::SelezioneTask()}) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) return -1;
    if (indice == 1)
      for (const QVariant& v : QVariantList{1, 12, 2024}) q.addBindValue(v);
    if (!q.exec()) return -1;
    const int colonne = q.record().count();
    QVariant ultimo;
    while (q.next()) {
      for (int i = 0; i < colonne; ++i) ultimo = q.value(i);
      if (indice == 0) ++righe;
    }
    ++indice;
  }
  return tempo.nsecsElapsed() / 1e6;
}

double Albero(QSqlDatabase db, const QString& cerca, int& righe) {
  orv::FiltroCommesse f;
  f.periodo = QStringLiteral("TUTTO L'ANNO");
  f.anno = QStringLiteral("2024");
  f.cerca = cerca;
  QElapsedTimer tempo;
  tempo.start();
  try {
    righe = orv::DatiCommesse(db).Interroga(f).size();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "query failed: %s\n", e.what());
    return -1;
  }
  return tempo.nsecsElapsed() / 1e6;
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
  int commesse = 0;
  int esito = 0;
  {
    QSqlDatabase db = orv::bench::apriDatabase(percorso, "bench_albero");
    if (!db.isOpen() || !Riempi(db, commesse)) {
      std::printf("fill failed\n");
      esito = 2;
    }
    // The indexes the tree makes on its first query, before anything is timed.
    int n = 0;
    if (esito == 0 && Albero(db, QString(), n) < 0) esito = 2;
    double nudo = 1e12, tutto = 1e12, cercato = 1e12;
    int righeNudo = 0, righeTutto = 0, righeCercate = 0;
    // Best of three, so that a busy machine weighs less.
    for (int giro = 0; esito == 0 && giro < 3; ++giro) {
      nudo = std::min(nudo, Nudo(db, righeNudo));
      tutto = std::min(tutto, Albero(db, QString(), righeTutto));
      cercato = std::min(cercato, Albero(db, QStringLiteral("12"), righeCercate));
    }
    db.close();
    if (esito == 0 &&
        (nudo < 0 || tutto < 0 || cercato < 0 || righeTutto != commesse || righeNudo != commesse)) {
      std::printf("run failed\n");
      esito = 1;
    }
    if (esito == 0) {
    std::printf("carico: %s\n", qPrintable(orv::bench::carico()));
    std::printf("commesse: %d, righe contatori: %d\n", commesse, commesse * 5);
    std::printf("istruzioni nude: %.1f ms\n", nudo);
    std::printf("albero (query, carico, ordine): %.1f ms (%.2f x)\n", tutto, tutto / nudo);
    std::printf("albero con ricerca \"12\" (%d righe): %.1f ms (%.2f x)\n", righeCercate, cercato,
                cercato / nudo);
    const bool ok = tutto <= 2 * nudo && cercato <= 2 * nudo;
    std::printf("%s\n", ok ? "OK" : "OLTRE");
    esito = orv::bench::Piccolo() || ok ? 0 : 1;
    }
  }
  QSqlDatabase::removeDatabase("bench_albero");
  return esito;
}
