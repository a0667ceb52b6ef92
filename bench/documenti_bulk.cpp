// Rate of document-row inserts on a main database fresh from the upgrade (no window has run on
// it): 10,000 rows in one transaction with the row triggers doing their work (stock, fulfilment,
// order state per row), then the same rows in bulk mode (USER_TRANSACTION 'bulkload' = '1'),
// each on a fresh copy; and the ratio of the two rates. The row triggers read DOCD by item and
// by head: the upgrade makes those indexes under the names the document windows give them, so
// their AdeguaIndice finds them present and adds nothing.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "bench/Misura.h"
#include "platform/FbClient.h"
#include "schema/TDMTracciati.h"

namespace {

const int Righe = orv::bench::Dimensione(10000, 200);
constexpr int Articoli = 200;

bool esegui(QSqlDatabase& db, const QString& sql) {
  QSqlQuery q(db);
  if (q.exec(sql)) return true;
  std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
  return false;
}

// Items, document types and one sales head; returns the head's key.
qint64 preparaDati(QSqlDatabase& db) {
  esegui(db, "INSERT INTO TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS) VALUES ('FAC', 'Fattura', 'VEN')");
  for (int i = 0; i < Articoli; ++i)
    esegui(db, QStringLiteral("INSERT INTO ARTICOLI (PROGRESSIVO, CODART) VALUES (%1, 'B%1')").arg(i + 1));
  QSqlQuery q(db);
  q.exec("INSERT INTO DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, NUMERO, DATAEMISS) "
         "VALUES (0, 'FAC', 'VEN', 1, DATE '2024-05-02') RETURNING PROGRESSIVO");
  return q.next() ? q.value(0).toLongLong() : 0;
}

int contaIndiciDocd(QSqlDatabase& db) {
  QSqlQuery c(db);
  c.exec("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'DOCD'");
  return c.next() ? c.value(0).toInt() : -1;
}

// The document windows' AdeguaIndice calls find the upgrade's indexes: nothing is added.
bool indiciDelleFinestre(QSqlDatabase& db) {
  QSqlQuery c(db);
  c.exec("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN ('DOCD_ARTICOLO', "
         "'DOCD_RIFTESTA')");
  const bool presenti = c.next() && c.value(0).toInt() == 2;
  c.finish();
  const int prima = contaIndiciDocd(db);
  orv::TDMTracciati t;
  t.Connessione = db;
  t.AdeguaIndice("DOCD", "ARTICOLO", "");
  t.AdeguaIndice("DOCD", "RIFTESTA", "");
  if (!presenti) std::fprintf(stderr, "DOCD indexes of the document windows missing\n");
  if (contaIndiciDocd(db) != prima) std::fprintf(stderr, "AdeguaIndice added a DOCD index\n");
  return presenti && contaIndiciDocd(db) == prima;
}

// Seconds for Righe inserts in one transaction, or a negative value on failure.
double inserisci(const QString& percorso, bool bulk) {
  double secondi = -1;
  {
    QSqlDatabase db = orv::bench::apriDatabase(percorso, "bench_righe");
    if (!db.isOpen()) return -1;
    const qint64 testa = preparaDati(db);
    QElapsedTimer tempo;
    tempo.start();
    db.transaction();
    if (bulk) {
      QSqlQuery c(db);
      // evaluated when the row is fetched
      c.exec("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'bulkload', '1') FROM RDB$DATABASE");
      c.next();
    }
    QSqlQuery q(db);
    q.prepare("INSERT INTO DOCD (PROGRESSIVO, RIFTESTA, LTIPODOC, ARTICOLO, ANNO, MOVMAG, QTA, "
              "PREZZO, TOTPARZ, PROVV) VALUES (0, ?, 'FAC', ?, 2024, 'scarico', ?, 2.5, ?, 5)");
    bool ok = true;
    for (int i = 0; i < Righe && ok; ++i) {
      q.bindValue(0, testa);
      q.bindValue(1, i % Articoli + 1);
      q.bindValue(2, 1 + i % 7);
      q.bindValue(3, 2.5 * (1 + i % 7));
      ok = q.exec();
      if (!ok) std::fprintf(stderr, "insert %d: %s\n", i, qPrintable(q.lastError().text()));
    }
    ok = ok && db.commit();
    if (ok) secondi = tempo.nsecsElapsed() / 1e9;
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_righe");
  return secondi;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir fb, dir;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  const QString modello = dir.filePath("MODELLO.FDB");
  if (!orv::bench::creaModello(modello, dir.path())) return 1;

  const struct {
    const char* nome;
    const char* file;
    bool bulk;
  } prove[] = {{"triggers active", "TRIGGER", false}, {"bulk mode", "BULK", true}};
  // The two cases in turn, the best of each kept, so that a busy moment favours neither.
  double migliore[2] = {1e9, 1e9};
  const int giri = orv::bench::Dimensione(3, 1);
  for (int giro = 0; giro < giri; ++giro) {
    for (int i = 0; i < 2; ++i) {
      const auto& p = prove[i];
      const QString copia = dir.filePath(QStringLiteral("RIGHE_%1_%2.FDB").arg(p.file).arg(giro));
      if (!QFile::copy(modello, copia)) return 2;
      const double s = inserisci(copia, p.bulk);
      QFile::remove(copia);
      if (s < 0) {
        std::printf("%s: failed\n", p.nome);
        return 1;
      }
      migliore[i] = std::min(migliore[i], s);
    }
  }
  double righeAlSecondo[2];
  for (int i = 0; i < 2; ++i) {
    righeAlSecondo[i] = Righe / migliore[i];
    std::printf("%d document rows, one transaction, %s: %.2f s, %.0f rows/s (best of %d)\n",
                Righe, prove[i].nome, migliore[i], righeAlSecondo[i], giri);
  }
  std::printf("triggers active / bulk mode: 1/%.1f (target: at least 1/10)\n",
              righeAlSecondo[1] / righeAlSecondo[0]);
  // Then, on the database as the upgrade left it, what a document window's opening does.
  bool indici = false;
  {
    QSqlDatabase db = orv::bench::apriDatabase(modello, "bench_indici");
    indici = db.isOpen() && indiciDelleFinestre(db);
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_indici");
  return indici ? 0 : 1;
}
