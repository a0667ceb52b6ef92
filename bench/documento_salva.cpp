// The window's save of a 200-row invoice (conditions, totals, head post, number, head, rows and
// first note in one transaction), beside a bare prepared insert of the same rows into DOCD in
// one transaction on a fresh copy; then eight programs saving 25 documents each at once on one
// database: documents a second, and every number drawn once.
// Targets: the save under 200 ms; 200 distinct numbers, 1 to 200.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/DatabaseBench.h"
#include "core/datamodule/TDM_RK.h"
#include "documents/RegistraDocumenti.h"
#include "documents/datamodule/UDMDocumento_RK.h"
#include "documents/lifecycle/CicloDocumento.h"
#include "jobs/ServiziDocumenti.h"
#include "masterdata/services/RegistraAnagrafiche.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/dataset/MemTable.h"
#include "schema/defaults/RecordPredefiniti.h"

namespace {

// The timed save and the child processes both call this on an open connection, before any document
// is built on the module, so both save through the same services.
void Registra(orv::TDM_RK& dm) {
  orv::RegistraServiziAnagrafiche(dm);
  dm.registra<orv::IServiziDocumentiDM>(std::make_unique<orv::ServiziDocumenti>(dm));
  orv::RegistraServiziDocumenti(dm);
}

// A new invoice of `righe` rows in memory, ready for the save.
void Prepara(orv::TDMDocumento_RK& doc, int righe) {
  orv::MemTable& testa = *doc.TMemTesta();
  orv::MemTable& dett = *doc.TMemDett();
  testa.Open();
  dett.Open();
  doc.TMemFPA()->Open();
  // The head is appended and filled but not posted here, while the rows below are posted one by
  // one, so the posting of the head falls inside the save.
  testa.Append();
  for (const auto& [c, v] : QList<QPair<QString, QVariant>>{{"TIPODOC", "FAT"},
                                                           {"TIPODOC_FLAG", "VEN"},
                                                           {"REGPN", "S"},
                                                           {"DATAEMISS", QDate(2024, 5, 2)},
                                                           {"TRASPORTO", 12.5},
                                                           {"CODIVATRASP", "022"}})
    testa.SetValue(c, v);
  // Values vary with the row index so that quantities, discounts and VAT codes are mixed: row 5
  // gets QTA 6, PREZZO 9.35, SCONTO1 10, COSTONETTOUNIT 4 and code 010, which every fifth row
  // carries.
  for (int i = 0; i < righe; ++i) {
    dett.Append();
    dett.SetValue("DESCRIZIONE", QStringLiteral("Voce %1").arg(i));
    dett.SetValue("QTA", 1 + i % 7);
    dett.SetValue("PREZZO", 2.5 + i * 1.37);
    dett.SetValue("SCONTO1", (i % 3) * 5);
    dett.SetValue("COSTONETTOUNIT", 1.5 + i * 0.5);
    dett.SetValue("CODIVAART", i % 5 == 0 ? "010" : "022");
    dett.Post();
  }
}

// Saves `quanti` invoices of 5 rows, numbered, on `percorso`: the child's work.
int Salvatore(const QString& percorso, int quanti) {
  orv::InterazioneRegistrata silenziosa;
  orv::InterazioneTemporanea nessunaFinestra(silenziosa);
  orv::TDM_RK dm(nullptr);
  if (!orv::bench::apri(dm.Connessione, percorso)) return 2;
  Registra(dm);
  orv::CicloDocumento ciclo(dm);
  for (int k = 0; k < quanti; ++k) {
    // A new document for each save starts from empty tables, while the connection and the services
    // are reused across all of them.
    orv::TDMDocumento_RK doc(dm);
    Prepara(doc, 5);
    QString errore;
    // A result of zero or less means refusal. The child stops at the first one with exit code 1,
    // which the parent counts as a failed run.
    if (ciclo.SalvaDaFinestra(doc, {true, {}, false}, &errore) <= 0) {
      std::fprintf(stderr, "save refused: %s\n", qPrintable(errore));
      return 1;
    }
  }
  return 0;
}

// The save of one document; its rows as written go to `scritte`.
double SalvaUno(const QString& percorso, int righe, QList<QVariantList>& scritte,
                QStringList& colonne) {
  orv::TDM_RK dm(nullptr);
  if (!orv::bench::apri(dm.Connessione, percorso)) return -1;
  Registra(dm);
  orv::TDMDocumento_RK doc(dm);
  Prepara(doc, righe);
  // The clock starts after the rows are in memory, so only the save is timed, not the filling of
  // the document.
  QElapsedTimer tempo;
  tempo.start();
  QString errore;
  if (orv::CicloDocumento(dm).SalvaDaFinestra(doc, {true, {}, false}, &errore) <= 0) {
    std::fprintf(stderr, "save refused: %s\n", qPrintable(errore));
    return -1;
  }
  // Read before the rows are collected for the bare insert, which would otherwise be added to the
  // save's time.
  const double ms = tempo.nsecsElapsed() / 1e6;
  orv::MemTable& dett = *doc.TMemDett();
  orv::bench::righeDaScrivere(dm.Connessione, "DOCD", dett, colonne, scritte);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList argomenti = app.arguments();
  // The program starts itself again as a child: name, --salva, database path and number of
  // documents make four arguments.
  if (argomenti.size() == 4 && argomenti[1] == QLatin1String("--salva")) {
    // The engine directory comes from the environment the parent sets, so the children use the one
    // it has already prepared.
    if (orv::preparaFirebirdEmbedded(qEnvironmentVariable("FIREBIRD")).isEmpty()) return 2;
    return Salvatore(argomenti[2], argomenti[3].toInt());
  }
  QTemporaryDir fb, dir;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  orv::InterazioneRegistrata silenziosa;
  orv::InterazioneTemporanea nessunaFinestra(silenziosa);
  const QString modello = dir.filePath("MODELLO.FDB");
  if (!orv::bench::creaDatabase(modello)) return 2;
  orv::bench::controlloTracciati(modello, dir.path());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "bench_modello");
    if (!orv::bench::apri(db, modello) || !orv::DoRecordPredefiniti(db)) return 2;
    // Closed before the rounds begin, because from here on the model is copied as a plain file.
    db.close();
  }
  // The handle has gone out of scope by now; Qt warns about a connection removed while a
  // QSqlDatabase still refers to it.
  QSqlDatabase::removeDatabase("bench_modello");

  const int righe = orv::bench::Dimensione(200, 20);
  double salva = 1e9, nudo = 1e9;
  for (int giro = 0, giri = orv::bench::Dimensione(3, 1); giro < giri; ++giro) {
    const QString copia = dir.filePath(QStringLiteral("DOC_%1.FDB").arg(giro));
    const QString copiaNuda = dir.filePath(QStringLiteral("NUDO_%1.FDB").arg(giro));
    QFile::copy(modello, copia);
    QFile::copy(modello, copiaNuda);
    QList<QVariantList> scritte;
    QStringList colonne;
    const double s = SalvaUno(copia, righe, scritte, colonne);
    // The bare insert needs the rows the save has written, so it is skipped when the save failed.
    const double n = s < 0 ? -1 : orv::bench::inserimentoNudo(copiaNuda, "DOCD", scritte, colonne);
    if (s < 0 || n < 0) {
      std::printf("round %d failed\n", giro + 1);
      return 1;
    }
    // The two minima are kept separately and may come from different rounds: saves of 150 and 140
    // ms beside inserts of 45 and 50 ms give 140 / 45, a ratio of 3.11.
    salva = std::min(salva, s);
    nudo = std::min(nudo, n);
  }
  std::printf("%d-row invoice saved and numbered in one transaction: %.1f ms (target under "
              "200 ms)\n",
              righe, salva);
  std::printf("bare prepared insert of the same rows in one transaction: %.1f ms\n", nudo);
  std::printf("ratio: %.2fx\n", salva / nudo);

  // Eight programs at once.
  const int processi = orv::bench::Dimensione(8, 2), perProcesso = orv::bench::Dimensione(25, 2);
  const QString comune = dir.filePath("COMUNE.FDB");
  QFile::copy(modello, comune);
  QElapsedTimer tempo;
  // The time covers the start of the processes and the opening of their connections as well as the
  // saves.
  tempo.start();
  std::vector<std::unique_ptr<QProcess>> figli;
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert("FIREBIRD", fb.path());
  for (int k = 0; k < processi; ++k) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(ambiente);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // start() does not wait for the child to end, so all of them are launched before the first
    // wait and run side by side.
    p->start(app.applicationFilePath(),
             {"--salva", comune, QString::number(perProcesso)});
    figli.push_back(std::move(p));
  }
  bool tutti = true;
  // The wait stands first in the condition so that every child is waited for even after one has
  // failed; with tutti in front, the short circuit would skip the rest. Each wait lasts at most
  // ten minutes.
  for (auto& p : figli)
    tutti = p->waitForFinished(600000) && p->exitStatus() == QProcess::NormalExit &&
            p->exitCode() == 0 && tutti;
  const double secondi = tempo.nsecsElapsed() / 1e9;
  // If the database cannot be opened or the query fails, these stay at zero and the check below
  // fails.
  int documenti = 0, distinti = 0, massimo = 0;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "bench_conta");
    if (orv::bench::apri(db, comune)) {
      QSqlQuery q(db);
      if (q.exec("select count(*), count(distinct NUMERO), max(NUMERO) from DOCT") && q.next()) {
        documenti = q.value(0).toInt();
        distinti = q.value(1).toInt();
        massimo = q.value(2).toInt();
      }
      q.finish();
      db.close();
    }
  }
  QSqlDatabase::removeDatabase("bench_conta");
  const int attesi = processi * perProcesso;
  std::printf("%d programs saving %d documents each at once: %.1f s, %.1f documents a second\n",
              processi, perProcesso, secondi, documenti / secondi);
  std::printf("documents %d, distinct numbers %d, highest %d (expected %d)\n", documenti,
              distinti, massimo, attesi);
  // With positive numbers, the three equalities together mean exactly 1 to attesi. For 200
  // documents, a number drawn twice leaves 199 distinct, and a skipped one pushes the highest to
  // 201.
  const bool numeri = tutti && documenti == attesi && distinti == attesi && massimo == attesi;
  // Piccolo() lifts only the time limit; the numbering must hold at any size. The ratio to the
  // bare insert is printed but does not affect the exit code.
  return numeri && (orv::bench::Piccolo() || salva < 200) ? 0 : 1;
}
