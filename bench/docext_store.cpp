// Storing a 50 MB attachment in the external-documents store (read the file, zlib level 1, MD5,
// owner row and content in one transaction) against the bare in-memory work it cannot avoid:
// zlib level 1 plus MD5 of the same bytes. The store should take at most 1.5 times that.
// Each round stores a content of its own, so the content row is really written every time.
//
// With the engine's forced writes every page of the content is written synchronously, which
// measures the disk rather than the store: the target is checked on a database written
// with forced writes off, and the time with forced writes is printed beside it.
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "documents/attachments/DocSuDB.h"
#include "platform/FbClient.h"

namespace {

const qsizetype kDimensione = orv::bench::Dimensione(50, 1) * 1024 * 1024;
const int kGiri = orv::bench::Dimensione(3, 1);

// Like a real document: text that compresses well, interleaved with blocks that do not
// (pictures, fonts already compressed).
QByteArray Contenuto() {
  constexpr qsizetype kBlocco = 64 * 1024;
  const QByteArray testo = QByteArray("BT /F1 12 Tf 72 712 Td (Impianto elettrico, quadro "
                                      "generale, linea 3) Tj ET\n")
                               .repeated(kBlocco / 60 + 1)
                               .left(kBlocco);
  QRandomGenerator caso(42);
  QByteArray dati;
  dati.reserve(kDimensione);
  for (qsizetype n = 0; dati.size() < kDimensione; ++n) {
    if (n % 2 == 0) {
      dati += testo;
    } else {
      QByteArray pezzo(kBlocco, Qt::Uninitialized);
      caso.fillRange(reinterpret_cast<quint32*>(pezzo.data()), kBlocco / 4);
      dati += pezzo;
    }
  }
  dati.truncate(kDimensione);
  return dati;
}


// The best of kGiri stores of the content into a new database at `percorso`; the in-memory
// work of each round lowers `memoria`. A negative time when the store failed.
double Archivia(const QString& cartella, const QString& percorso, QByteArray& dati,
                double& memoria) {
  double migliore = 1e9;
  bool ok = true;
  {
    QSqlDatabase db = orv::bench::apriDatabase(percorso, "bench_docext");
    orv::DocSuDB store(db, "IMPIANTI", cartella);
    ok = db.isOpen() && store.InitFrameDocSuDBSilenzioso();
    store._ID_OBJECT = 7;
    for (int giro = 0; ok && giro < kGiri; ++giro) {
      dati[0] = char('A' + giro);  // a content of its own each round
      const QString file = QDir(cartella).filePath(QStringLiteral("schema%1.pdf").arg(giro));
      QFile f(file);
      ok = f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size();
      f.close();

      QElapsedTimer t;
      t.start();
      QByteArray compresso;
      ok = ok && orv::ComprimiBytes(dati, compresso);
      const QByteArray md5 = QCryptographicHash::hash(compresso, QCryptographicHash::Md5);
      memoria = std::min(memoria, t.nsecsElapsed() / 1e9);
      ok = ok && !md5.isEmpty();

      t.restart();
      QString errore;
      ok = ok && store.InserisciDocumento(file, {}, nullptr, &errore);
      migliore = std::min(migliore, t.nsecsElapsed() / 1e9);
      if (!errore.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(errore));
      QFile::remove(file);
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_docext");
  return ok ? migliore : -1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  if (orv::preparaFirebirdEmbedded(dir.filePath("firebird")).isEmpty()) {
    std::fprintf(stderr, "cannot prepare the embedded engine\n");
    return 2;
  }
  const QString sincrono = dir.filePath("DOCEXT_SYNC.FDB");
  const QString asincrono = dir.filePath("DOCEXT.FDB");
  for (const QString& p : {sincrono, asincrono})
    if (!orv::FbClient::creaDatabase(p, "SYSDBA", "masterkey").ok) {
      std::fprintf(stderr, "cannot create %s\n", qPrintable(p));
      return 2;
    }
  const bool senzaForzate =
      orv::ImpostaScrittureForzate(asincrono, "SYSDBA", "masterkey", false).ok;
  QByteArray dati = Contenuto();
  double memoria = 1e9;
  const double conForzate = Archivia(dir.path(), sincrono, dati, memoria);
  const double veloce = senzaForzate ? Archivia(dir.path(), asincrono, dati, memoria) : -1;
  if (conForzate < 0 || (senzaForzate && veloce < 0)) {
    std::fprintf(stderr, "the store failed\n");
    return 1;
  }
  std::printf("%lld MB: zlib 1 + MD5 in memory %.3f s\n", qlonglong(kDimensione >> 20), memoria);
  std::printf("  stored, forced writes on:  %.3f s (%.2fx)\n", conForzate, conForzate / memoria);
  if (!senzaForzate) {
    std::printf("  forced writes not turned off: no asynchronous database to check the target on\n");
    return 1;
  }
  const double rapporto = veloce / memoria;
  std::printf("  stored, forced writes off: %.3f s (%.2fx, target <= 1.50): %s\n", veloce,
              rapporto, rapporto <= 1.5 ? "ok" : "OVER");
  return orv::bench::Piccolo() || rapporto <= 1.5 ? 0 : 1;
}
