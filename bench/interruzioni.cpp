// Fault injection on the programs that create and upgrade a database: orv_aggiorna_struttura
// (main database) and LudrafinRK --crea-aggiorna (accounting database) are started on new files
// and killed with SIGKILL at moments spread over an uninterrupted run, then run again; the
// accounting database also on a private Firebird server on 127.0.0.1 (where a creation cut
// short used to leave character set NONE), when one is installed. A rerun counts as current
// when it ends well and leaves the catalogue of an uninterrupted run (tables, fields, keys,
// indexes, generators, procedures, triggers and whether they are active, rows of every table)
// in character set UTF8. Target: every kill current at the first rerun.
//   bench_interruzioni [--prove N] [--bin DIR]
// N kills per program (30 by default, 2 under CTest); DIR holds the programs (by default
// build/bin, beside the folder of this benchmark).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <signal.h>

#include "bench/DatabaseBench.h"
#include "bench/Misura.h"
#include "platform/CatalogoFb.h"
#include "platform/ConnessioneFb.h"
#include "platform/FbClient.h"
#include "platform/IstruzioniFb.h"
#include "tests/support/ServerFirebird.h"

namespace {

struct Programma {
  const char* nome;
  QString eseguibile;
  // The arguments for a run in `cartella`, and the database it leaves there.
  std::function<QStringList(const QString& cartella)> argomenti;
  std::function<orv::DestinazioneDb(const QString& cartella)> database;
};

orv::DestinazioneDb embedded(const QString& percorso) {
  orv::DestinazioneDb d;
  d.percorso = percorso;
  d.utente = "SYSDBA";
  d.password = "masterkey";
  return d;
}

struct Corsa {
  int codice = -1;
  double secondi = 0;
  bool ucciso = false;
  QString uscita;
};

QProcessEnvironment ambiente(const QString& casa) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", casa);  // the upgrade log goes to the Desktop
  env.insert("XDG_RUNTIME_DIR", casa);
  return env;
}

// A run, killed `uccidiDopoMs` after its start unless negative.
Corsa esegui(const Programma& p, const QString& cartella, double uccidiDopoMs) {
  Corsa c;
  QProcess processo;
  QProcessEnvironment env = ambiente(cartella);
  // A run killed inside the engine's attach can leave a mutex of the lock folder's shared memory
  // held for good (Firebird 3): it gets a lock folder nothing uses after it.
  if (uccidiDopoMs >= 0) env.insert("FIREBIRD_LOCK", QDir(cartella).filePath(".blocchi-ucciso"));
  processo.setProcessEnvironment(env);
  processo.setProcessChannelMode(QProcess::MergedChannels);
  QElapsedTimer tempo;
  tempo.start();
  processo.start(p.eseguibile, p.argomenti(cartella));
  if (!processo.waitForStarted(30000)) return c;
  if (uccidiDopoMs >= 0) {
    while (tempo.nsecsElapsed() / 1e6 < uccidiDopoMs && processo.state() == QProcess::Running)
      processo.waitForFinished(1);
    if (processo.state() == QProcess::Running) {
      kill(pid_t(processo.processId()), SIGKILL);
      c.ucciso = true;
    }
  }
  processo.waitForFinished(600000);
  c.secondi = tempo.nsecsElapsed() / 1e9;
  c.uscita = QString::fromLocal8Bit(processo.readAll());
  c.codice = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
  return c;
}

// The catalogue, with the default character set as its first line; empty when it does not open.
QStringList catalogo(const orv::DestinazioneDb& d) {
  QStringList righe;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "bench_catalogo");
    orv::ImpostaConnessione(db, d);
    QVariant insieme;
    if (db.open() && orv::PrimoValore(db, "SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE", {}, &insieme))
      righe = QStringList{"character set " + insieme.toString().trimmed()} + orv::CatalogoFb(db).Impronta();
    db.close();
  }
  QSqlDatabase::removeDatabase("bench_catalogo");
  return righe;
}

// The first lines where two catalogues differ.
QString differenze(const QStringList& atteso, const QStringList& trovato) {
  QStringList d;
  for (const QString& r : atteso)
    if (!trovato.contains(r)) d << "  manca:  " + r;
  for (const QString& r : trovato)
    if (!atteso.contains(r)) d << "  in più: " + r;
  return d.mid(0, 6).join('\n');
}

bool prova(const Programma& p, int prove) {
  QTemporaryDir base;
  const QString riferimento = QDir(base.path()).filePath("riferimento");
  QDir().mkpath(riferimento);
  const Corsa intera = esegui(p, riferimento, -1);
  const QStringList atteso = catalogo(p.database(riferimento));
  if (intera.codice != 0 || atteso.value(0) != QLatin1String("character set UTF8")) {
    std::printf("%s: the uninterrupted run failed (exit %d)\n%s\n", p.nome, intera.codice,
                qPrintable(intera.uscita));
    return false;
  }
  std::printf("%s: uninterrupted run %.2f s, %lld catalogue lines\n", p.nome, intera.secondi,
              static_cast<long long>(atteso.size()));
  int uccisi = 0, correnti = 0, uguali = 0;
  for (int k = 0; k < prove; ++k) {
    const double momento = intera.secondi * 1000.0 * (k + 0.5) / prove;
    const QString cartella = QDir(base.path()).filePath(QString::number(k));
    QDir().mkpath(cartella);
    const Corsa interrotta = esegui(p, cartella, momento);
    uccisi += interrotta.ucciso ? 1 : 0;
    const Corsa ripresa = esegui(p, cartella, -1);
    const bool corrente = ripresa.codice == 0;
    const QStringList trovato = corrente ? catalogo(p.database(cartella)) : QStringList();
    const bool uguale = corrente && trovato == atteso;
    correnti += corrente ? 1 : 0;
    uguali += uguale ? 1 : 0;
    if (!uguale) {
      std::printf("  kill at %.0f ms%s: rerun exit %d%s\n%s\n", momento,
                  interrotta.ucciso ? "" : " (ended before)", ripresa.codice,
                  corrente ? ", catalogue differs:" : "", 
                  qPrintable(corrente ? differenze(atteso, trovato) : ripresa.uscita.right(800)));
    }
    QDir(cartella).removeRecursively();
  }
  std::printf("%s: %d kills (%d hit a running program), %d current at the first rerun, %d of "
              "them with the catalogue of an uninterrupted run (target: %d)\n",
              p.nome, prove, uccisi, correnti, uguali, prove);
  return uguali == prove;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Each line as it comes: a run of several minutes shows its progress.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int prove = orv::bench::Dimensione(30, 2);
  const QStringList arg = QCoreApplication::arguments();
  if (const int i = int(arg.indexOf("--prove")); i >= 0 && i + 1 < arg.size())
    prove = std::max(1, arg[i + 1].toInt());
  QTemporaryDir fb;
  // Lock tables of our own, shared with the children.
  qputenv("FIREBIRD_LOCK", QFile::encodeName(fb.filePath("lock")));
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  QString bin = QDir(QCoreApplication::applicationDirPath()).filePath("../bin");
  if (const int i = int(arg.indexOf("--bin")); i >= 0 && i + 1 < arg.size()) bin = arg[i + 1];
  QList<Programma> programmi{
      {"orv_aggiorna_struttura", QDir(bin).filePath("orv_aggiorna_struttura"),
       [](const QString& c) {
         return QStringList{"--cartella-programma", c, QDir(c).filePath("OVRK.FDB")};
       },
       [](const QString& c) { return embedded(QDir(c).filePath("OVRK.FDB")); }},
      {"LudrafinRK --crea-aggiorna", QDir(bin).filePath("LudrafinRK"),
       [](const QString& c) { return QStringList{"--crea-aggiorna", c}; },
       [](const QString& c) { return embedded(QDir(c).filePath("LUDRAFIN.FDB")); }},
  };
  // The accounting database of each folder on the server, named after the folder.
  orv::test::ServerFirebird server;
  QString errore;
  const bool conServer = orv::test::ServerFirebird::installato() && server.avvia(&errore);
  if (!conServer)
    std::printf("LudrafinRK --crea-aggiorna on a server: skipped (%s)\n",
                orv::test::ServerFirebird::installato() ? qPrintable(errore) : "no Firebird server");
  auto suServer = [&server](const QString& c) {
    return server.destinazione(QDir(server.cartellaDati()).filePath(QDir(c).dirName() + ".FDB"));
  };
  if (conServer)
    programmi.append({"LudrafinRK --crea-aggiorna on a server", QDir(bin).filePath("LudrafinRK"),
                      [&server, suServer](const QString& c) {
                        QFile f(QDir(c).filePath("CFGDB.txt"));
                        if (f.open(QIODevice::WriteOnly))
                          f.write(server.generale() + "[Ludrafin]\nDatabase=" +
                                  suServer(c).percorso.toUtf8() + "\n");
                        return QStringList{"--crea-aggiorna", c};
                      },
                      suServer});
  bool tutti = true;
  for (const Programma& p : programmi) tutti = prova(p, prove) && tutti;
  return tutti ? 0 : 1;
}
