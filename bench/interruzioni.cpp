// Fault injection on the programs that create and upgrade a database: orv_aggiorna_struttura
// (main database) and LudrafinRK --crea-aggiorna (accounting database) are started on new files
// and killed with SIGKILL at moments spread over an uninterrupted run, then run again; the
// accounting database and the first start of Orvilant_RK (which makes the main, attachments,
// accounting and imported-documents databases) also on a private Firebird server on 127.0.0.1
// (where a creation cut short used to leave character set NONE), when one is installed. A first
// start's run is complete when the program has said it started and its databases, all in UTF8,
// no longer change; it is then ended with SIGTERM. A
// rerun counts as current when it ends well and leaves the catalogue of an uninterrupted run
// (tables, fields, keys, indexes, generators, procedures, triggers and whether they are active,
// rows of every table) in character set UTF8, for each database. Target: every kill current at
// the first rerun.
//   bench_interruzioni [--prove N] [--bin DIR] [--solo TEXT]
// N kills per program (30 by default, 2 under CTest); DIR holds the programs (by default
// build/bin, beside the folder of this benchmark); TEXT runs only the programs whose name holds it.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <signal.h>
#include <unistd.h>

#include "bench/DatabaseBench.h"
#include "bench/Misura.h"
#include "platform/CatalogoFb.h"
#include "platform/ConnessioneFb.h"
#include "platform/FbClient.h"
#include "platform/IstruzioniFb.h"
#include "tests/support/ServerFirebird.h"
#include "tests/support/TestSupport.h"

namespace {

struct Programma {
  const char* nome;
  // The program for a run in `cartella`, its arguments, and the databases it leaves.
  std::function<QString(const QString& cartella)> eseguibile;
  std::function<QStringList(const QString& cartella)> argomenti;
  std::function<QList<orv::DestinazioneDb>(const QString& cartella)> database;
  // A program that keeps running: its run is complete when its error stream shows this.
  QByteArray pronto = {};
};

std::function<QString(const QString&)> sempre(const QString& eseguibile) {
  return [eseguibile](const QString&) { return eseguibile; };
}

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
  // A runtime folder others may read is refused for one of the user's own: the one-copy lock of
  // each run stays in its folder.
  QFile::setPermissions(casa, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env.insert("XDG_RUNTIME_DIR", casa);
  return env;
}

QStringList catalogo(const QList<orv::DestinazioneDb>& databases);
bool tuttiUtf8(const QStringList& catalogo, qsizetype databases);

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
  const QStringList argomenti = p.argomenti(cartella);
  processo.start(p.eseguibile(cartella), argomenti);
  if (!processo.waitForStarted(30000)) return c;
  QByteArray uscita;
  auto pronto = [&] {
    uscita += processo.readAll();
    return !p.pronto.isEmpty() && uscita.contains(p.pronto);
  };
  if (uccidiDopoMs >= 0) {
    while (tempo.nsecsElapsed() / 1e6 < uccidiDopoMs && processo.state() == QProcess::Running)
      processo.waitForFinished(1);
    c.ucciso = orv::test::segnala(processo, SIGKILL);
  } else if (!p.pronto.isEmpty()) {
    QElapsedTimer limite;
    limite.start();
    while (!pronto() && processo.state() == QProcess::Running && limite.elapsed() < 600000)
      processo.waitForReadyRead(20);
    c.secondi = tempo.nsecsElapsed() / 1e9;
    // Its other databases open once its window shows: complete when they are all there in
    // UTF8 and their catalogue holds still, measured up to its last change.
    const QList<orv::DestinazioneDb> databases = p.database(cartella);
    QStringList prima;
    limite.restart();
    while (pronto() && processo.state() == QProcess::Running && limite.elapsed() < 60000) {
      const QStringList ora = catalogo(databases);
      if (ora == prima && tuttiUtf8(ora, databases.size())) break;
      if (ora != prima) c.secondi = tempo.nsecsElapsed() / 1e9;
      prima = ora;
      processo.waitForFinished(500);
    }
    if (processo.state() == QProcess::Running) processo.terminate();
    if (!processo.waitForFinished(30000)) orv::test::segnala(processo, SIGKILL);
  }
  processo.waitForFinished(600000);
  if (c.secondi == 0) c.secondi = tempo.nsecsElapsed() / 1e9;
  const bool avviato = pronto();
  c.uscita = QString::fromLocal8Bit(uscita);
  c.codice = processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
  // Started, then ended by us: a complete run whatever the program answers to SIGTERM.
  if (!p.pronto.isEmpty() && uccidiDopoMs < 0) c.codice = avviato ? 0 : (c.codice == 0 ? -1 : c.codice);
  return c;
}

// The catalogue, with the default character set as its first line; empty when it does not open.
QStringList catalogoDi(const orv::DestinazioneDb& d) {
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

// The catalogues of the databases, each line after its file's name when there are several.
QStringList catalogo(const QList<orv::DestinazioneDb>& databases) {
  QStringList righe;
  for (const orv::DestinazioneDb& d : databases) {
    const QString nome = databases.size() > 1 ? QFileInfo(d.percorso).fileName() + ": " : QString();
    const QStringList c = catalogoDi(d);
    if (c.isEmpty()) righe << nome + "does not open";
    for (const QString& r : c) righe << nome + r;
  }
  return righe;
}

bool tuttiUtf8(const QStringList& catalogo, qsizetype databases) {
  return catalogo.filter(QRegularExpression("^([^ ]+: )?character set UTF8$")).size() == databases;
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
  if (intera.codice != 0 || !tuttiUtf8(atteso, p.database(riferimento).size())) {
    std::printf("%s: the uninterrupted run failed (exit %d)\n%s\n", p.nome, intera.codice,
                qPrintable(intera.uscita));
    return false;
  }
  QStringList perDatabase;
  if (p.database(riferimento).size() > 1)
    for (const orv::DestinazioneDb& d : p.database(riferimento)) {
      const QString nome = QFileInfo(d.percorso).fileName();
      perDatabase << QString("%1 %2").arg(nome).arg(atteso.filter(QRegularExpression("^" + QRegularExpression::escape(nome) + ": ")).size());
    }
  std::printf("%s: uninterrupted run %.2f s, %lld catalogue lines%s\n", p.nome, intera.secondi,
              static_cast<long long>(atteso.size()),
              perDatabase.isEmpty() ? "" : qPrintable(" (" + perDatabase.join(", ") + ")"));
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
      {"orv_aggiorna_struttura", sempre(QDir(bin).filePath("orv_aggiorna_struttura")),
       [](const QString& c) {
         return QStringList{"--cartella-programma", c, QDir(c).filePath("OVRK.FDB")};
       },
       [](const QString& c) { return QList{embedded(QDir(c).filePath("OVRK.FDB"))}; }},
      {"LudrafinRK --crea-aggiorna", sempre(QDir(bin).filePath("LudrafinRK")),
       [](const QString& c) { return QStringList{"--crea-aggiorna", c}; },
       [](const QString& c) { return QList{embedded(QDir(c).filePath("LUDRAFIN.FDB"))}; }},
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
    programmi.append({"LudrafinRK --crea-aggiorna on a server", sempre(QDir(bin).filePath("LudrafinRK")),
                      [&server, suServer](const QString& c) {
                        QFile f(QDir(c).filePath("CFGDB.txt"));
                        if (f.open(QIODevice::WriteOnly))
                          f.write(server.generale() + "[Ludrafin]\nDatabase=" +
                                  suServer(c).percorso.toUtf8() + "\n");
                        return QStringList{"--crea-aggiorna", c};
                      },
                      [suServer](const QString& c) { return QList{suServer(c)}; }});
  // The first start of the main program, from a program folder of its own (the program and its
  // about library linked in), with every database of its CFGDB.txt on the server, in a folder
  // there named after the program folder.
  const QList<QPair<QByteArray, QString>> sezioni{{"ARCHIVIO", "OVRK.FDB"},
                                                  {"DOCEXTOV", "DOCEXT.FDB"},
                                                  {"LUDRAFIN", "LUDRAFIN.FDB"},
                                                  {"DOCUMENTI_IMPORTATI", "IMPORTATI.FDB"}};
  auto primoAvvioSuServer = [&server, sezioni](const QString& c) {
    const QString dati = QDir(server.cartellaDati()).filePath(QDir(c).dirName());
    QList<orv::DestinazioneDb> d;
    for (const auto& s : sezioni) d << server.destinazione(QDir(dati).filePath(s.second));
    return d;
  };
  if (conServer)
    programmi.append(
        {"Orvilant_RK first start on a server",
         [bin](const QString& c) {
           for (const char* f : {"Orvilant_RK", "libZenathor.so"})
             if (!QFileInfo::exists(QDir(c).filePath(f)))
               ::link(QFile::encodeName(QDir(bin).filePath(f)).constData(),
                      QFile::encodeName(QDir(c).filePath(f)).constData());
           return QDir(c).filePath("Orvilant_RK");
         },
         [&server, sezioni, primoAvvioSuServer](const QString& c) {
           QDir().mkpath(QDir(server.cartellaDati()).filePath(QDir(c).dirName()));
           QByteArray cfg = "[Generale]\nUser_Name=SYSDBA\nPassword=" + server.password().toUtf8() +
                            "\nDriverID=IB\nInstanceName=DefaultInstance\nProtocol=TCPIP\nServer=" +
                            server.server().toUtf8() + "\n";
           const QList<orv::DestinazioneDb> d = primoAvvioSuServer(c);
           for (int i = 0; i < sezioni.size(); ++i)
             cfg += "[" + sezioni[i].first + "]\nDatabase=" + d[i].percorso.toUtf8() + "\n";
           QFile f(QDir(c).filePath("CFGDB.txt"));
           if (f.open(QIODevice::WriteOnly)) f.write(cfg);
           return QStringList{};
         },
         primoAvvioSuServer, "Orvilant_RK avviato"});
  QString solo;
  if (const int i = int(arg.indexOf("--solo")); i >= 0 && i + 1 < arg.size()) solo = arg[i + 1];
  bool tutti = true;
  for (const Programma& p : programmi)
    if (QString::fromUtf8(p.nome).contains(solo)) tutti = prova(p, prove) && tutti;
  return tutti ? 0 : 1;
}
