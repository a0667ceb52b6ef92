#pragma once
// What the benchmarks share: a connection to an embedded file and a timed structure check.
// Header only: every bench/*.cpp is a program of its own.
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <cstdio>
#include <QSqlDatabase>
#include <QString>

#include "bench/Misura.h"
#include "platform/CatalogoFb.h"
#include "platform/dataset/DataSet.h"
#include "platform/FbClient.h"
#include "schema/TDMTracciati.h"

namespace orv::bench {

// Opens an existing QIBASE connection on an embedded file (UTF8, SYSDBA).
inline bool apri(QSqlDatabase db, const QString& percorso) {
  db.setDatabaseName(percorso);
  db.setUserName("SYSDBA");
  db.setPassword("masterkey");
  db.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
  return db.open();
}

// A QIBASE connection named `nome` on an embedded file (UTF8, SYSDBA); see isOpen().
inline QSqlDatabase apriDatabase(const QString& percorso, const QString& nome) {
  QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", nome);
  apri(db, percorso);
  return db;
}

// The rows of `origine` as `tabella` stores them: its columns the dataset has (`colonne`), and
// each row's values of them (`righe`), to be written again by inserimentoNudo.
inline void righeDaScrivere(const QSqlDatabase& db, const QString& tabella, DataSet& origine,
                            QStringList& colonne, QList<QVariantList>& righe) {
  colonne.clear();
  for (const QString& c : CatalogoFb(db).ColonneTabella(tabella))
    if (origine.HasField(c)) colonne << c;
  righe.clear();
  for (bool r = origine.First(); r; r = origine.Next()) {
    QVariantList v;
    for (const QString& c : colonne) v << origine.Value(c);
    righe << v;
  }
}

// Milliseconds to write `righe` (values of `colonne`) into `tabella` of a fresh connection by one
// statement prepared once, in one transaction: a plain insert, or with `chiave` an update or
// insert matching it (the least a save by keys can cost). -1 on failure.
inline double inserimentoNudo(const QString& percorso, const QString& tabella,
                              const QList<QVariantList>& righe, const QStringList& colonne,
                              const QString& chiave = QString()) {
  double ms = -1;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "bench_nudo");
    if (!apri(db, percorso)) return -1;
    QStringList segnaposti;
    for (int c = 0; c < colonne.size(); ++c) segnaposti << "?";
    QElapsedTimer tempo;
    tempo.start();
    db.transaction();
    QSqlQuery q(db);
    bool ok = q.prepare((chiave.isEmpty() ? "insert into " : "update or insert into ") + tabella +
                        " (" + colonne.join(", ") + ") values (" + segnaposti.join(", ") + ")" +
                        (chiave.isEmpty() ? QString() : " matching (" + chiave + ")"));
    for (const QVariantList& r : righe) {
      for (int c = 0; c < r.size(); ++c) q.bindValue(c, r[c]);
      ok = ok && q.exec();
    }
    ok = ok && db.commit();
    if (ok)
      ms = tempo.nsecsElapsed() / 1e6;
    else
      std::fprintf(stderr, "bare insert: %s\n", qPrintable(q.lastError().text()));
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_nudo");
  return ms;
}

// A new, empty embedded database. Under CTest's tiny run its forced writes are off: that run
// only proves the benchmark works, a full run keeps the program's own setting.
inline bool creaDatabase(const QString& percorso) {
  if (!FbClient::creaDatabase(percorso, "SYSDBA", "masterkey").ok) return false;
  return !Piccolo() || ImpostaScrittureForzate(percorso, "SYSDBA", "masterkey", false).ok;
}

struct EsitoControllo {
  double secondi = 0;
  bool eseguito = false;  // the upgrade steps ran
  qsizetype errori = 0;   // failed statements
};

// One start's structure check of the main database at `percorso`, on a connection of its own,
// with `cartella` as the program's and the log's folder. All zero when the file cannot be opened.
inline EsitoControllo controlloTracciati(const QString& percorso, const QString& cartella) {
  EsitoControllo e;
  {
    QSqlDatabase db = apriDatabase(percorso, "bench_tracciati");
    if (db.isOpen()) {
      TDMTracciati t;
      t.Connessione = db;
      t.TitoloApplicazione = TitoloProgrammaPrincipale;
      t.CartellaProgramma = cartella;
      t.CartellaLog = cartella;
      QElapsedTimer tempo;
      tempo.start();
      e.eseguito = t.ControlloTracciati();
      e.secondi = tempo.nsecsElapsed() / 1e9;
      e.errori = t.StringListErrori.size();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_tracciati");
  return e;
}

// A new main database at the current structure, to copy for each round; false (with the count
// of failed statements printed) when the upgrade did not run cleanly.
inline bool creaModello(const QString& percorso, const QString& cartella) {
  if (!creaDatabase(percorso)) return false;
  const EsitoControllo pronto = controlloTracciati(percorso, cartella);
  if (pronto.eseguito && pronto.errori == 0) return true;
  std::printf("upgrade failed statements: %lld\n", static_cast<long long>(pronto.errori));
  return false;
}

}  // namespace orv::bench
