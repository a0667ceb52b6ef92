// Rows per second of 100,000 inserts into an indexed table of an embedded database, through the
// query helpers (one prepared statement reused, typed parameters) and through a bare prepared
// QSqlQuery loop; then the memory table's append, local update and locate on as many rows.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "bench/DatabaseBench.h"
#include "core/util/Query.h"
#include "platform/FbClient.h"
#include "platform/dataset/MemTable.h"

namespace {

constexpr int kRighe = 100000;

double Secondi(const std::function<bool()>& lavoro, bool& ok) {
  QElapsedTimer t;
  t.start();
  ok = lavoro();
  return t.nsecsElapsed() / 1e9;
}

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
    if (!orv::ImpostaParametri(*q, QVariantList{i, QStringLiteral("ART%1").arg(i), i * 0.01234,
                                                data.addDays(i % 365)},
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
    q.bindValue(1, QStringLiteral("ART%1").arg(i));
    q.bindValue(2, i * 0.01234);
    q.bindValue(3, data.addDays(i % 365));
    if (!q.exec()) return false;
  }
  return db.commit();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir fb;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  QTemporaryDir dir;
  const QString percorso = dir.filePath("BENCH.FDB");
  if (!orv::FbClient::creaDatabase(percorso, "SYSDBA", "masterkey").ok) return 2;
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
    for (int giro = 0; giro < 3; ++giro) {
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
    db.close();
  }
  QSqlDatabase::removeDatabase("bench");

  orv::MemTable t;
  t.AggiungiCampo("ID", orv::TipoDato::Intero);
  t.AggiungiCampo("CODICE", orv::TipoDato::Testo);
  t.AggiungiCampo("SELEZIONATO", orv::TipoDato::Testo);
  t.Open();
  bool ok = false;
  const double append = Secondi(
      [&] {
        t.DisableControls();
        for (int i = 0; i < kRighe; ++i) {
          if (!t.Append()) return false;
          t.SetValue(0, i);
          t.SetValue(1, QStringLiteral("ART%1").arg(i));
          t.SetValue(2, "N");
          if (!t.Post()) return false;
        }
        t.EnableControls();
        return true;
      },
      ok);
  const double update = Secondi(
      [&] { return t.EseguiComandoLocale("Update DATASET set SELEZIONATO='S'", {}, false); }, ok);
  const double locate = Secondi(
      [&] {
        for (int i = 0; i < 1000; ++i)
          if (!t.Locate("CODICE", QStringLiteral("ART%1").arg(i * 97 % kRighe))) return false;
        return true;
      },
      ok);
  // Rows posted into a table kept in code order take their place without a full re-read.
  orv::MemTable ordinata;
  ordinata.AggiungiCampo("ID", orv::TipoDato::Intero);
  ordinata.AggiungiCampo("CODICE", orv::TipoDato::Testo);
  ordinata.Open();
  ordinata.SetIndexFieldNames("CODICE");
  const double appendOrdinato = Secondi(
      [&] {
        ordinata.DisableControls();
        for (int i = 0; i < kRighe; ++i) {
          if (!ordinata.Append()) return false;
          ordinata.SetValue(0, i);
          ordinata.SetValue(1, QStringLiteral("ART%1").arg((i * 7919) % kRighe));
          if (!ordinata.Post()) return false;
        }
        ordinata.EnableControls();
        return true;
      },
      ok);
  std::printf("Memory table, %d rows\n", kRighe);
  std::printf("  Append/Post, code order : %10.0f rows/s\n", kRighe / appendOrdinato);
  std::printf("  Append/Post             : %10.0f rows/s\n", kRighe / append);
  std::printf("  local update of all rows: %10.3f s\n", update);
  std::printf("  Locate by code          : %10.0f per s\n", 1000 / locate);
  return 0;
}
