// 20,000 bank rows (BAPP) imported from an .xlsx sheet by the sheet-to-table import (reading the
// workbook, the rules and the writes in one transaction) against a bare prepared UPDATE OR
// INSERT loop of the same values in one transaction. The import's rows per second should be at
// least 60 % of the bare loop's. Best of three rounds each, on a database written
// asynchronously so that the disk is not what is measured.
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "core/amministrazione/ImportazioneFoglio.h"
#include "platform/Excel.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"

namespace {

// Set during static initialization, before main runs. The import is also checked against this
// number, so the sheet must hold exactly this many rows.
const int kRighe = orv::bench::Dimensione(20000, 200);
const int kGiri = orv::bench::Dimensione(3, 1);

struct Riga {
  QString codice, abi, cab, banca, citta;
};

// The CAB part, 10000 + i, differs for each row, which keeps CODICE unique; a repeated code would
// update an earlier row in place of inserting one. Row 950 has ABI 1000 + 950 % 900 = 1050 and CAB
// 10950, so its code is "01050-10950".
QList<Riga> Righe() {
  QList<Riga> r;
  for (int i = 0; i < kRighe; ++i) {
    const QString abi = QStringLiteral("%1").arg(1000 + i % 900, 5, 10, QLatin1Char('0'));
    const QString cab = QStringLiteral("%1").arg(10000 + i, 5, 10, QLatin1Char('0'));
    r << Riga{abi + u'-' + cab, abi, cab, QStringLiteral("BANCA DI PROVA %1").arg(i % 97),
              QStringLiteral("CITTA %1").arg(i % 311)};
  }
  return r;
}

bool ScriviFoglio(const QString& file, const QList<Riga>& righe) {
  orv::CartellaExcel x;
  x.nuova(QStringLiteral("Banche"));
  orv::FoglioExcel& f = x.foglio(1);
  const QStringList intestazioni{"CODICE", "ABI", "CAB", "BANCA", "CITTA", "INTERNO"};
  // Cells count from 1 and the headings take row 1, so data row i goes to row i + 2. The order of
  // the headings is relied on again in Valori, whose cell list must follow it.
  for (int c = 0; c < intestazioni.size(); ++c) f.impostaCella(1, c + 1, intestazioni[c]);
  for (int i = 0; i < righe.size(); ++i) {
    const Riga& r = righe[i];
    f.impostaCella(i + 2, 1, r.codice);
    f.impostaCella(i + 2, 2, r.abi);
    f.impostaCella(i + 2, 3, r.cab);
    f.impostaCella(i + 2, 4, r.banca);
    f.impostaCella(i + 2, 5, r.citta);
    f.impostaCella(i + 2, 6, QStringLiteral("N"));
  }
  return x.salva(file);
}

// Both measured sides call this before starting their clock, so each round begins with an empty
// table and the deletion is not timed.
bool Svuota(QSqlDatabase& db) {
  QSqlQuery q(db);
  return q.exec(QStringLiteral("DELETE FROM BAPP"));
}

// The values the rules give, made before the clock starts: the sheet's columns and the
// fields' defaults, every configured field of the import's own statement.
QList<QVariantList> Valori(const orv::ConfigurazioneFoglio& cfg, const QList<Riga>& righe) {
  QList<QVariantList> out;
  for (const Riga& r : righe) {
    const QStringList celle{r.codice, r.abi, r.cab, r.banca, r.citta, QStringLiteral("N")};
    QVariantList v;
    for (const orv::RegolaFoglio& g : cfg.regole) {
      // Fields that are not switched on take no value. The kept ones stay in the order of the
      // rules, because Nudo binds them by position to the placeholders of the import's own
      // statement.
      if (g.OK != QLatin1String("S")) continue;
      bool colonna = false;
      // A numeric rule is a sheet column counted from 1: "2" takes celle[1], the ABI. A rule that
      // is no number falls back to the field's default, where BLANK is a marker and not the text
      // to store.
      const int c = g.REGOLA.toInt(&colonna);
      v << (colonna ? celle.value(c - 1)
                    : g.VALDEF == QLatin1String("BLANK") ? QString(QLatin1String("")) : g.VALDEF);
    }
    out << v;
  }
  return out;
}

// Returns seconds, or -1 when a row fails, after rolling back. Preparing the statement and the
// final commit are inside the timed span, as the import has to pay for them too.
double Nudo(QSqlDatabase& db, const QString& istruzione, const QList<QVariantList>& righe) {
  Svuota(db);
  QElapsedTimer t;
  t.start();
  db.transaction();
  QSqlQuery q(db);
  q.prepare(istruzione);
  for (const QVariantList& r : righe) {
    for (int i = 0; i < r.size(); ++i) q.bindValue(i, r[i]);
    if (!q.exec()) {
      std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
      db.rollback();
      return -1;
    }
  }
  db.commit();
  return t.nsecsElapsed() / 1e9;
}

// The clock covers opening the workbook, deriving the rules and the import itself, so the result
// is the full cost of loading a sheet. A failure at one of these stages returns -1, which main
// treats as a failed round.
double Importazione(QSqlDatabase& db, const QString& file) {
  Svuota(db);
  orv::InterazioneRegistrata interazione;
  QElapsedTimer t;
  t.start();
  orv::CartellaExcel x;
  if (!x.apri(file)) return -1;
  const std::optional<QList<orv::RegolaFoglio>> regole =
      orv::RegoleDaTabella(db, QStringLiteral("BAPP"), x);
  if (!regole) return -1;
  orv::ConfigurazioneFoglio cfg;
  cfg.regole = *regole;
  cfg.campiChiave = QStringLiteral("CODICE");
  orv::ImportazioneFoglio importa(db, interazione);
  const orv::EsitoImportazioneFoglio e = importa.Importa(QStringLiteral("BAPP"), *x.foglioAttivo(), cfg);
  // A run that handled fewer rows would look faster than it is, so the row count must match as
  // well as the outcome.
  if (!e.ok || e.righe != kRighe) {
    std::fprintf(stderr, "%s\n", qPrintable(e.errore));
    return -1;
  }
  return t.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTemporaryDir dir;
  if (orv::preparaFirebirdEmbedded(dir.filePath("firebird")).isEmpty()) {
    std::fprintf(stderr, "cannot prepare the embedded engine\n");
    return 2;
  }
  const QString archivio = dir.filePath("OVRK.FDB");
  if (!orv::FbClient::creaDatabase(archivio, "SYSDBA", "masterkey").ok ||
      !orv::bench::controlloTracciati(archivio, dir.path()).eseguito) {
    std::fprintf(stderr, "cannot create the main database\n");
    return 2;
  }
  // The write mode is stored in the database file, so setting it once here covers the connections
  // opened later.
  QProcess::execute("gfix", {"-write", "async", archivio, "-user", "SYSDBA", "-password", "masterkey"});
  const QList<Riga> righe = Righe();
  const QString foglio = dir.filePath("banche.xlsx");
  if (!ScriviFoglio(foglio, righe)) {
    std::fprintf(stderr, "cannot write the sheet\n");
    return 2;
  }
  // Starting far above a real time lets the first round replace these through std::min.
  double nudo = 1e9, importazione = 1e9, lettura = 1e9;
  {
    // The inner block ends the life of this handle before removeDatabase is called, since Qt wants
    // no QSqlDatabase object left on a connection being removed.
    QSqlDatabase db = orv::bench::apriDatabase(archivio, "bench_foglio");
    orv::CartellaExcel x;
    x.apri(foglio);
    orv::ConfigurazioneFoglio cfg;
    cfg.regole = *orv::RegoleDaTabella(db, QStringLiteral("BAPP"), x);
    cfg.campiChiave = QStringLiteral("CODICE");
    orv::InterazioneRegistrata nessuna;
    // The bare loop runs the statement text the import builds from the same rules, so the two
    // sides differ in the work around the SQL and not in the SQL.
    const QString istruzione = orv::ImportazioneFoglio(db, nessuna).Istruzione(QStringLiteral("BAPP"), cfg);
    const QList<QVariantList> valori = Valori(cfg, righe);
    for (int g = 0; g < kGiri; ++g) {
      QElapsedTimer t;
      t.start();
      orv::CartellaExcel y;
      y.apri(foglio);
      // The workbook is opened once more just for this figure. Importazione does its own opening,
      // so this time is reported but not subtracted from the ratio.
      lettura = std::min(lettura, t.nsecsElapsed() / 1e9);
      const double a = Nudo(db, istruzione, valori), b = Importazione(db, foglio);
      if (a < 0 || b < 0) {
        std::fprintf(stderr, "a round failed\n");
        return 1;
      }
      nudo = std::min(nudo, a);
      importazione = std::min(importazione, b);
    }
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_foglio");
  // Both times are for the same rows, so the ratio of times is the ratio of speeds: 1.2 s bare
  // against 1.5 s imported is 0.8.
  const double rapporto = nudo / importazione;
  std::printf("%d BAPP rows: bare prepared UPDATE OR INSERT loop %.3f s (%.0f rows/s)\n", kRighe,
              nudo, kRighe / nudo);
  std::printf("  sheet import from .xlsx:  %.3f s (%.0f rows/s), %.0f %% of the bare loop "
              "(target >= 60 %%): %s\n",
              importazione, kRighe / importazione, rapporto * 100, rapporto >= 0.6 ? "ok" : "UNDER");
  std::printf("  of which reading the .xlsx: %.3f s\n", lettura);
  // The condition groups as (small run or target met) ? 0 : 1, so a small run succeeds whatever
  // its ratio.
  return orv::bench::Piccolo() || rapporto >= 0.6 ? 0 : 1;
}
