// Rate of the ElectroCod import on a main database fresh from the upgrade: a generated file of
// 10,000 codes (100 first-level, 1,000 second-level and 8,900 third-level nodes) imported into an
// empty tree, then again (every node found and updated); against the rate of a bare prepared
// insert of the same nodes in one transaction, each on a fresh copy in the same run.
// Target: each import at least half the bare insert's rate.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "bench/Misura.h"
#include "documents/services/ElectroCod.h"
#include "platform/FbClient.h"

namespace {

const int Righe = orv::bench::Dimensione(10000, 300);

struct Codice {
  QString codice, descrizione;
};

// Parents before their children: two characters, then three, then four.
QList<Codice> codici() {
  QList<Codice> c;
  for (int a = 0; a < 100 && c.size() < Righe; ++a)
    c.append({QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0')), QStringLiteral("GRUPPO %1").arg(a)});
  for (int a = 0; a < 100 && c.size() < Righe; ++a)
    for (int b = 0; b < 10 && c.size() < Righe; ++b)
      c.append({QStringLiteral("%1%2").arg(a, 2, 10, QLatin1Char('0')).arg(b),
                QStringLiteral("SOTTOGRUPPO %1 %2").arg(a).arg(b)});
  for (int a = 0; a < 100 && c.size() < Righe; ++a)
    for (int b = 0; b < 10 && c.size() < Righe; ++b)
      for (int d = 0; d < 10 && c.size() < Righe; ++d)
        c.append({QStringLiteral("%1%2%3").arg(a, 2, 10, QLatin1Char('0')).arg(b).arg(d),
                  QStringLiteral("CLASSE %1 %2 %3").arg(a).arg(b).arg(d)});
  return c;
}

bool scriviFile(const QString& percorso, const QList<Codice>& c) {
  QFile f(percorso);
  if (!f.open(QIODevice::WriteOnly)) return false;
  for (const Codice& x : c)
    f.write(QStringLiteral("\"%1\";\"%2\"\r\n").arg(x.codice, x.descrizione).toLatin1());
  return true;
}

// Seconds of the bare insert of the same tree, or negative on failure.
double inserimentoNudo(const QString& percorso, const QList<Codice>& c) {
  double secondi = -1;
  {
    QSqlDatabase db = orv::bench::apriDatabase(percorso, "bench_nudo");
    if (!db.isOpen()) return -1;
    QElapsedTimer tempo;
    tempo.start();
    db.transaction();
    QSqlQuery q(db);
    q.prepare("INSERT INTO ALBEROARTICOLI (ID, PARENTID, TIPO_FAMART, CODICESTR2, DESCRIZIONE) "
              "VALUES (0, ?, 'N', ?, ?) RETURNING ID");
    QHash<QString, qint64> ids;
    bool ok = true;
    const auto inserisci = [&](qint64 padre, const QString& parte, const QString& descr) {
      q.addBindValue(padre);
      q.addBindValue(parte);
      q.addBindValue(descr);
      ok = q.exec() && q.next();
      if (!ok) std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
      const qint64 id = ok ? q.value(0).toLongLong() : 0;
      q.finish();
      return id;
    };
    ids.insert(QString(), inserisci(0, "EC", "ELECTROCOD"));
    for (int i = 0; i < c.size() && ok; ++i) {
      const QString& k = c[i].codice;
      const bool primo = k.size() == 2;
      ids.insert(k, inserisci(ids.value(primo ? QString() : k.chopped(1)), primo ? k : k.right(1),
                              c[i].descrizione));
    }
    ok = ok && db.commit();
    if (ok) secondi = tempo.nsecsElapsed() / 1e9;
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_nudo");
  return secondi;
}

// Seconds of the first import and of the second, negative on failure.
bool importazioni(const QString& percorso, const QString& file, double secondi[2]) {
  bool ok = true;
  {
    QSqlDatabase db = orv::bench::apriDatabase(percorso, "bench_ec");
    ok = db.isOpen();
    for (int volta = 0; volta < 2 && ok; ++volta) {
      QElapsedTimer tempo;
      tempo.start();
      const orv::EsitoElectroCod e = orv::ImportaElectroCodFromCSV(db, file);
      secondi[volta] = tempo.nsecsElapsed() / 1e9;
      ok = e.ok && e.importati == Righe && e.errori.isEmpty();
      if (!ok) std::fprintf(stderr, "import %d: %s (%d)\n", volta + 1, qPrintable(e.errore), e.importati);
    }
    QSqlQuery n(db);
    n.exec("SELECT COUNT(*) FROM ALBEROARTICOLI WHERE CODICECOMPLETO STARTING WITH 'EC'");
    if (ok && (!n.next() || n.value(0).toInt() != Righe + 1)) {
      std::fprintf(stderr, "nodes after two imports: %d, expected %d\n", n.value(0).toInt(), Righe + 1);
      ok = false;
    }
    n.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_ec");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir fb, dir;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  const QString modello = dir.filePath("MODELLO.FDB");
  if (!orv::bench::creaModello(modello, dir.path())) return 1;
  const QList<Codice> c = codici();
  const QString file = dir.filePath("electrocod.csv");
  if (!scriviFile(file, c)) return 2;

  // The cases in turn, the best of each kept, so that a busy moment favours none.
  double nudo = 1e9, prima = 1e9, seconda = 1e9;
  const int giri = orv::bench::Dimensione(3, 1);
  for (int giro = 0; giro < giri; ++giro) {
    const QString a = dir.filePath(QStringLiteral("NUDO_%1.FDB").arg(giro));
    const QString b = dir.filePath(QStringLiteral("EC_%1.FDB").arg(giro));
    if (!QFile::copy(modello, a) || !QFile::copy(modello, b)) return 2;
    const double s = inserimentoNudo(a, c);
    double s2[2] = {-1, -1};
    const bool ok = importazioni(b, file, s2);
    QFile::remove(a);
    QFile::remove(b);
    if (s < 0 || !ok) {
      std::printf("failed\n");
      return 1;
    }
    nudo = std::min(nudo, s);
    prima = std::min(prima, s2[0]);
    seconda = std::min(seconda, s2[1]);
  }
  const double rNudo = Righe / nudo, rPrima = Righe / prima, rSeconda = Righe / seconda;
  std::printf("%d nodes, bare prepared insert: %.3f s, %.0f nodes/s (best of %d)\n", Righe, nudo,
              rNudo, giri);
  std::printf("import into an empty tree: %.3f s, %.0f lines/s, %.2f of the bare rate\n", prima,
              rPrima, rPrima / rNudo);
  std::printf("import again (updates): %.3f s, %.0f lines/s, %.2f of the bare rate\n", seconda,
              rSeconda, rSeconda / rNudo);
  std::printf("target: at least 0.50 of the bare rate\n");
  return 0;
}
