#pragma once
// The set-up the database benchmarks share beyond DatabaseBench.h: the program's start without a
// window, the model database each round copies or opens, a checked statement and the bare read
// that a list's load is measured against.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "bench/DatabaseBench.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"
#include "schema/defaults/RecordPredefiniti.h"

namespace orv::bench {

// What a benchmark of the program's engines runs under: the embedded engine set up in a folder of
// its own and every question answered by `silenziosa`, while the object lives.
class AvvioSenzaFinestre {
 public:
  AvvioSenzaFinestre()
      : pronto_(!preparaFirebirdEmbedded(motore_.path()).isEmpty()), attiva_(silenziosa) {}
  AvvioSenzaFinestre(const AvvioSenzaFinestre&) = delete;
  AvvioSenzaFinestre& operator=(const AvvioSenzaFinestre&) = delete;

  bool pronto() const { return pronto_; }
  // A file of the run's own folder.
  QString file(const QString& nome) const { return cartella.filePath(nome); }

  QTemporaryDir cartella;
  InterazioneRegistrata silenziosa;

 private:
  QTemporaryDir motore_;
  bool pronto_;
  InterazioneTemporanea attiva_;
};

struct OpzioniModello {
  bool recordPredefiniti = true;  // the records the program's first start writes
  bool scrittureForzate = true;   // false: off in a full run too, as the benchmark measures
};

// A new main database at the current structure (see creaModello), its default records and then
// `prepara` written on a connection of its own, closed before returning.
inline bool preparaModello(const QString& percorso, const QString& cartella,
                           const std::function<bool(QSqlDatabase&)>& prepara = {},
                           OpzioniModello opzioni = {}) {
  if (!creaModello(percorso, cartella)) return false;
  if (!opzioni.scrittureForzate && !Piccolo() &&
      !ImpostaScrittureForzate(percorso, "SYSDBA", "masterkey", false).ok)
    return false;
  bool ok = false;
  {
    QSqlDatabase db = apriDatabase(percorso, "bench_modello");
    ok = db.isOpen() && (!opzioni.recordPredefiniti || DoRecordPredefiniti(db)) &&
         (!prepara || prepara(db));
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_modello");
  return ok;
}

// `sql` with `valori` through the checked executor; the engine's words on stderr when refused.
inline bool esegui(const QSqlDatabase& db, const QString& sql, const ValoriSql& valori = {}) {
  QString errore;
  if (EseguiControllato(db, sql, valori, &errore)) return true;
  std::fprintf(stderr, "%s: %s\n", qPrintable(sql.left(60)), qPrintable(errore));
  return false;
}

// The bare read a list's load is measured against: `sql` with `valori` into `tabella` (open,
// with the list's columns), matched by column name, with none of the list's rules. The rows
// read, -1 when the statement failed.
inline int letturaNuda(const QSqlDatabase& db, MemTable& tabella, const QString& sql,
                       const QVariantList& valori) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.prepare(sql)) return -1;
  for (const QVariant& v : valori) q.addBindValue(v);
  if (!q.exec()) return -1;
  const QSqlRecord rec = q.record();
  QVector<int> da(tabella.FieldCount());
  for (int k = 0; k < tabella.FieldCount(); ++k) da[k] = rec.indexOf(tabella.Field(k).Nome);
  QVector<QVector<QVariant>> tutte;
  while (q.next()) {
    QVector<QVariant> r(tabella.FieldCount());
    for (int k = 0; k < tabella.FieldCount(); ++k)
      if (da[k] >= 0) r[k] = q.value(da[k]);
    tutte << r;
  }
  tabella.AggiungiRighe(tutte);
  return tabella.RecordCount();
}

}  // namespace orv::bench
