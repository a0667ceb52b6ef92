// Rate of document-row inserts on the main database: 10,000 rows in one transaction with the
// row triggers doing their work (stock, fulfilment, order state per row), then the same rows in
// bulk mode (USER_TRANSACTION 'bulkload' = '1'), each on a fresh copy of the current structure.
// The row triggers are also timed with the DOCD indexes that the document windows add when they
// open (ARTICOLO, RIFTESTA): without them every row's stock recomputation reads the whole table.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "platform/FbClient.h"
#include "schema/TDMTracciati.h"

namespace {

constexpr int Righe = 10000;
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

// Seconds for Righe inserts in one transaction, or a negative value on failure.
double inserisci(const QString& percorso, bool bulk, bool indici) {
  double secondi = -1;
  {
    QSqlDatabase db = orv::bench::apriDatabase(percorso, "bench_righe");
    if (!db.isOpen()) return -1;
    const qint64 testa = preparaDati(db);
    if (indici) {
      orv::TDMTracciati t;
      t.Connessione = db;
      t.AdeguaIndice("DOCD", "ARTICOLO", "");
      t.AdeguaIndice("DOCD", "RIFTESTA", "");
      QSqlQuery c(db);
      c.exec("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN ('DOCD_ARTICOLO', 'DOCD_RIFTESTA')");
      if (!c.next() || c.value(0).toInt() != 2) std::fprintf(stderr, "DOCD indexes missing\n");
      c.finish();
      // This attachment planned DOCD before the indexes existed and keeps doing so: a fresh
      // attachment, as the program has at its next start, uses them.
      db.close();
      db.open();
    }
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
  if (!orv::FbClient::creaDatabase(modello, "SYSDBA", "masterkey").ok) return 2;
  const auto modelloPronto = orv::bench::controlloTracciati(modello, dir.path());
  if (modelloPronto.errori > 0)
    std::printf("upgrade failed statements: %lld\n", static_cast<long long>(modelloPronto.errori));

  const struct {
    const char* nome;
    const char* file;
    bool bulk;
    bool indici;
  } prove[] = {{"triggers active", "TRIGGER", false, false},
               {"triggers active, DOCD indexes of the document windows", "INDICI", false, true},
               {"bulk mode", "BULK", true, false}};
  int esito = 0;
  for (const auto& p : prove) {
    const QString copia = dir.filePath(QStringLiteral("RIGHE_%1.FDB").arg(p.file));
    QFile::copy(modello, copia);
    const double s = inserisci(copia, p.bulk, p.indici);
    if (s < 0) {
      std::printf("%s: failed\n", p.nome);
      esito = 1;
      continue;
    }
    std::printf("%d document rows, one transaction, %s: %.2f s, %.0f rows/s\n", Righe, p.nome, s,
                Righe / s);
  }
  return esito;
}
