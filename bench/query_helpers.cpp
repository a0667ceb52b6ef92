// Rows per second, on 100,000 rows, of what the windows do most with the database and the
// memory table:
// - inserts into an indexed table of an embedded database through the query helpers (one
//   prepared statement reused, typed parameters) against a bare prepared QSqlQuery loop;
// - the save by keys of a memory table whose rows all changed against a bare prepared update
//   loop of the same rows (target: at least 70 %);
// - the memory table's append in code order against unordered (target: at least half), its
//   local update, and Locate by code (target: at least 100,000 per second).
// The database file is throwaway: forced writes off, so the figures are the engine's work, not
// the disk's.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "bench/DatabaseBench.h"
#include "bench/Misura.h"
#include "core/util/CopiaDataSet.h"
#include "core/util/Query.h"
#include "platform/FbClient.h"
#include "platform/dataset/MemTable.h"

namespace {

const int kRighe = orv::bench::Dimensione(100000, 1000);
const int kGiri = orv::bench::Dimensione(3, 1);

double Secondi(const std::function<bool()>& lavoro, bool& ok) {
  QElapsedTimer t;
  t.start();
  ok = lavoro();
  return t.nsecsElapsed() / 1e9;
}

QString Codice(int i) { return QStringLiteral("ART%1").arg(i); }

bool Svuota(QSqlDatabase& db) {
  QSqlQuery q(db);
  return q.exec("delete from PREZZI");
}

bool ConHelper(QSqlDatabase& db) {
  if (!db.transaction()) return false;
  orv::QueryPtr q;
  if (!orv::CreaQuery(q, "insert into PREZZI (ID, CODICE, PREZZO, DATA) values (:P0, :P1, :P2, :P3)",
                      db))
    return false;
  const QVariantList tipi{orv::TipoParametro::Intero, orv::TipoParametro::Testo,
                          orv::TipoParametro::Reale, orv::TipoParametro::Data};
  const QDate data(2024, 1, 1);
  for (int i = 0; i < kRighe; ++i) {
    if (!orv::ImpostaParametri(*q, QVariantList{i, Codice(i), i * 0.01234, data.addDays(i % 365)},
                               tipi) ||
        !q->exec())
      return false;
  }
  orv::LiberaQuery(q);
  return db.commit();
}

bool Nudo(QSqlDatabase& db) {
  if (!db.transaction()) return false;
  QSqlQuery q(db);
  if (!q.prepare("insert into PREZZI (ID, CODICE, PREZZO, DATA) values (?, ?, ?, ?)")) return false;
  const QDate data(2024, 1, 1);
  for (int i = 0; i < kRighe; ++i) {
    q.bindValue(0, i);
    q.bindValue(1, Codice(i));
    q.bindValue(2, i * 0.01234);
    q.bindValue(3, data.addDays(i % 365));
    if (!q.exec()) return false;
  }
  return db.commit();
}

// The rows as a window holds them before saving: every one changed (a new price each round).
bool PreparaModifiche(orv::MemTable& t, int giro) {
  if (!t.Active()) {
    t.AggiungiCampo("ID", orv::TipoDato::Intero64);
    t.AggiungiCampo("CODICE", orv::TipoDato::Testo, 20);
    t.AggiungiCampo("PREZZO", orv::TipoDato::Decimale, 15, 5);
    t.AggiungiCampo("DATA", orv::TipoDato::Data);
    if (!t.Open()) return false;
    QVector<QVector<QVariant>> righe;
    righe.reserve(kRighe);
    const QDate data(2024, 1, 1);
    for (int i = 0; i < kRighe; ++i)
      righe.push_back({qint64(i), Codice(i), 0.0, data.addDays(i % 365)});
    if (!t.AggiungiRighe(righe)) return false;
  }
  return t.EseguiComandoLocale("update DATASET set PREZZO = ID * 0.5 + :P0", {giro}, false);
}

// The same changes through one prepared update, bound row by row.
bool AggiornaNudo(QSqlDatabase& db, int giro) {
  if (!db.transaction()) return false;
  QSqlQuery q(db);
  if (!q.prepare("update PREZZI set CODICE = ?, PREZZO = ?, DATA = ? where ID = ?")) return false;
  const QDate data(2024, 1, 1);
  for (int i = 0; i < kRighe; ++i) {
    q.bindValue(0, Codice(i));
    q.bindValue(1, i * 0.5 + giro + 0.25);
    q.bindValue(2, data.addDays(i % 365));
    q.bindValue(3, qint64(i));
    if (!q.exec() || q.numRowsAffected() != 1) return false;
  }
  return db.commit();
}

bool Riempi(orv::MemTable& t, bool ordinata) {
  t.DisableControls();
  for (int i = 0; i < kRighe; ++i) {
    if (!t.Append()) return false;
    t.SetValue(0, i);
    // In code order the rows come scattered, as from a query in another order.
    t.SetValue(1, Codice(ordinata ? (i * 7919) % kRighe : i));
    t.SetValue(2, "N");
    if (!t.Post()) return false;
  }
  t.EnableControls();
  return true;
}

void NuovaTabella(orv::MemTable& t) {
  t.AggiungiCampo("ID", orv::TipoDato::Intero);
  t.AggiungiCampo("CODICE", orv::TipoDato::Testo);
  t.AggiungiCampo("SELEZIONATO", orv::TipoDato::Testo);
  t.Open();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir fb;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  QTemporaryDir dir;
  const QString percorso = dir.filePath("BENCH.FDB");
  if (!orv::FbClient::creaDatabase(percorso, "SYSDBA", "masterkey").ok ||
      !orv::ImpostaScrittureForzate(percorso, "SYSDBA", "masterkey", false).ok)
    return 2;
  {
    QSqlDatabase db = orv::bench::apriDatabase(percorso, "bench");
    if (!db.isOpen()) return 2;
    if (!orv::EseguiSQL("create table PREZZI (ID bigint not null primary key, CODICE varchar(20), "
                        "PREZZO numeric(15,5), DATA date)",
                        db) ||
        !orv::EseguiSQL("create index PREZZI_IDX_CODICE on PREZZI (CODICE)", db))
      return 2;

    // Alternate the two loops and keep the best of each, so cache warm-up favours neither.
    double migliorHelper = 1e9;
    double migliorNudo = 1e9;
    for (int giro = 0; giro < kGiri; ++giro) {
      bool ok = false;
      if (!Svuota(db)) return 3;
      migliorNudo = std::min(migliorNudo, Secondi([&] { return Nudo(db); }, ok));
      if (!ok) return 3;
      if (!Svuota(db)) return 3;
      migliorHelper = std::min(migliorHelper, Secondi([&] { return ConHelper(db); }, ok));
      if (!ok) return 3;
    }
    std::printf("Firebird insert, %d rows, indexed table\n", kRighe);
    std::printf("  bare prepared QSqlQuery : %10.0f rows/s\n", kRighe / migliorNudo);
    std::printf("  query helpers           : %10.0f rows/s\n", kRighe / migliorHelper);
    std::printf("  helpers / bare          : %10.1f %%\n", 100.0 * migliorNudo / migliorHelper);

    // Every row is in the table now: the save by keys updates them all.
    orv::MemTable modifiche;
    double migliorSalva = 1e9;
    double migliorAggiorna = 1e9;
    for (int giro = 0; giro < kGiri; ++giro) {
      bool ok = false;
      if (!PreparaModifiche(modifiche, giro)) return 4;
      QString errore;
      migliorSalva = std::min(
          migliorSalva,
          Secondi([&] { return orv::SalvaDataSetSuDB(modifiche, "PREZZI", db, {"ID"}, &errore); },
                  ok));
      if (!ok) {
        std::fprintf(stderr, "save by keys: %s\n", qPrintable(errore));
        return 4;
      }
      migliorAggiorna =
          std::min(migliorAggiorna, Secondi([&] { return AggiornaNudo(db, giro); }, ok));
      if (!ok) {
        std::fprintf(stderr, "bare update: %s\n", qPrintable(db.lastError().text()));
        return 4;
      }
    }
    QSqlQuery controllo(db);
    if (!controllo.exec("select count(*) from PREZZI") || !controllo.next() ||
        controllo.value(0).toInt() != kRighe)
      return 4;
    controllo.finish();
    std::printf("Firebird save of %d changed rows\n", kRighe);
    std::printf("  bare prepared update    : %10.0f rows/s\n", kRighe / migliorAggiorna);
    std::printf("  save by keys            : %10.0f rows/s\n", kRighe / migliorSalva);
    std::printf("  by keys / bare          : %10.1f %% (target: at least 70 %%)\n",
                100.0 * migliorAggiorna / migliorSalva);
    db.close();
  }
  QSqlDatabase::removeDatabase("bench");

  // Unordered and code-ordered appends in turn, each into a new table, the best of each kept.
  bool ok = false;
  double append = 1e9;
  double appendOrdinato = 1e9;
  double appendIndicizzato = 1e9;
  std::unique_ptr<orv::MemTable> t;
  for (int giro = 0; giro < kGiri; ++giro) {
    t = std::make_unique<orv::MemTable>();
    NuovaTabella(*t);
    append = std::min(append, Secondi([&] { return Riempi(*t, false); }, ok));
    if (!ok) return 5;
    // Rows posted into a table kept in code order take their place without a full re-read.
    orv::MemTable ordinata;
    NuovaTabella(ordinata);
    ordinata.SetIndexFieldNames("CODICE");
    appendOrdinato = std::min(appendOrdinato, Secondi([&] { return Riempi(ordinata, true); }, ok));
    if (!ok || ordinata.RecordCount() != kRighe) return 5;
    QString prima;
    for (bool r = ordinata.First(); r; r = ordinata.Next()) {
      const QString codice = ordinata.Value(1).toString();
      if (codice < prima) return 5;
      prima = codice;
    }
    // Once re-read, the table has its order's index, which SQLite then keeps up row by row.
    ordinata.Refresh();
    appendIndicizzato =
        std::min(appendIndicizzato, Secondi([&] { return Riempi(ordinata, true); }, ok));
    if (!ok || ordinata.RecordCount() != 2 * kRighe) return 5;
  }
  const double update = Secondi(
      [&] { return t->EseguiComandoLocale("Update DATASET set SELEZIONATO='S'", {}, false); }, ok);
  if (!ok) return 5;
  // The first Locate by a field makes its index; the others use it.
  const double primoLocate = Secondi([&] { return t->Locate("CODICE", Codice(0)); }, ok);
  if (!ok) return 5;
  double locate = 1e9;
  for (int giro = 0; giro < kGiri; ++giro) {
    locate = std::min(locate, Secondi(
                                  [&] {
                                    for (int i = 0; i < kRighe; ++i) {
                                      const int cercato = int(qint64(i) * 7919 % kRighe);
                                      if (!t->Locate("CODICE", Codice(cercato)) ||
                                          t->Value(0).toInt() != cercato)
                                        return false;
                                    }
                                    return true;
                                  },
                                  ok));
    if (!ok) return 5;
  }
  std::printf("Memory table, %d rows\n", kRighe);
  std::printf("  Append/Post, code order : %10.0f rows/s\n", kRighe / appendOrdinato);
  std::printf("  Append/Post             : %10.0f rows/s\n", kRighe / append);
  std::printf("  code order / unordered  : %10.1f %% (target: at least 50 %%)\n",
              100.0 * append / appendOrdinato);
  std::printf("  code order, index made  : %10.0f rows/s (after a re-read, %d rows more)\n",
              kRighe / appendIndicizzato, kRighe);
  std::printf("  local update of all rows: %10.3f s\n", update);
  std::printf("  first Locate (its index): %10.3f s\n", primoLocate);
  std::printf("  Locate by code          : %10.0f per s (target: at least 100000)\n",
              kRighe / locate);
  return 0;
}
