#pragma once
// What the price-list benchmarks share: a program folder whose price-list database is made as
// the program makes it, an ElettroVeneta line, and the real Molvrade run headless on a file.
// Header only: every bench/*.cpp is a program of its own.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <algorithm>
#include <vector>

#include "importer/ImportaElettroVeneta.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "pricelist/data/UDMPexoral.h"

extern char** environ;

namespace orv::bench {

// The price-list database of `programma` as the library's first start makes it (forced writes
// on, the engine's settings), named in its CFGDB.txt, with Molvrade copied beside it. The
// database's path, empty when it could not be made.
inline QString cartellaListini(const QString& programma) {
  {
    InterazioneRegistrata interazione;
    TDMPexoral avvio(AvvioListini{programma, QString(), QString()});
    avvio.setInterazione(&interazione);
    if (!avvio.DataModuleCreate()) {
      std::fprintf(stderr, "database dei listini: %s\n", qPrintable(avvio.UltimoErrore()));
      return {};
    }
  }
  QString database;
  for (const QString& f : QDir(programma).entryList({"*.FDB"}, QDir::Files, QDir::Name))
    if (f.compare("PEXORAL.FDB", Qt::CaseInsensitive) == 0) database = QDir(programma).filePath(f);
  if (database.isEmpty()) return {};
  IniFile ini(QDir(programma).filePath("CFGDB.txt"));
  ini.impostaValore("Generale", "Protocol", "Local");
  ini.impostaValore("Listini", "Database", database);
  ini.salva();
  const QString exe = QDir(programma).filePath("Molvrade");
  QFile::remove(exe);
  if (!QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("../bin/Molvrade"), exe))
    return {};
  QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
  return database;
}

// One article as an ElettroVeneta list writes it.
inline QByteArray rigaElettroVeneta(const QString& sigla, const QString& codice,
                                    const QString& descrizione, const QString& ean, int i) {
  return ImportaElettroVeneta::Tracciato()
      .scrivi({{"DESCRIZIONE", descrizione}, {"CODICE", codice}, {"SIGLA", sigla}, {"UM", "PZ"},
               {"PRZPUBBLICO", QStringLiteral("%1,250").arg(10 + i % 1000)}, {"SC1", "30"},
               {"SC2", "5"}, {"NETTO", QStringLiteral("%1,000").arg(7 + i % 700)}, {"EAN", ean},
               {"PRODUTTORE", QStringLiteral("PRODUTTORE %1").arg(sigla)}, {"NPEZZI", "1"}})
      .value_or(QByteArray());
}

struct EsecuzioneMolvrade {
  bool ok = false;
  double secondi = -1;  // from the start of the process to its end
  long piccoKiB = -1;   // its own high-water mark of resident memory (VmHWM)
};

// `Molvrade --senza-finestra <file>` from the folder `programma`, as the library starts it, with
// `casa` as its home; its output thrown away.
inline EsecuzioneMolvrade eseguiMolvrade(const QString& programma, const QString& file,
                                         const QString& casa) {
  EsecuzioneMolvrade r;
  const QByteArray exe = QDir(programma).filePath("Molvrade").toLocal8Bit(), arg = file.toLocal8Bit();
  std::vector<QByteArray> ambiente;
  for (char** e = environ; *e; ++e) {
    const QByteArray v(*e);
    if (!v.startsWith("HOME=") && !v.startsWith("XDG_RUNTIME_DIR=") && !v.startsWith("QT_QPA_PLATFORM="))
      ambiente.push_back(v);
  }
  ambiente.push_back("HOME=" + casa.toLocal8Bit());
  ambiente.push_back("XDG_RUNTIME_DIR=" + casa.toLocal8Bit());
  ambiente.push_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> envp;
  for (QByteArray& v : ambiente) envp.push_back(v.data());
  envp.push_back(nullptr);
  QByteArray a0 = exe, a1 = "--senza-finestra", a2 = arg, a3 = "NON_III", vuoto = "", a7 = "NO_GAUGE";
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), vuoto.data(), vuoto.data(),
                  vuoto.data(), a7.data(), nullptr};
  posix_spawn_file_actions_t azioni;
  posix_spawn_file_actions_init(&azioni);
  posix_spawn_file_actions_addopen(&azioni, 1, "/dev/null", O_WRONLY, 0);
  QElapsedTimer tempo;
  tempo.start();
  pid_t pid = 0;
  const int avvio = posix_spawn(&pid, exe.constData(), &azioni, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&azioni);
  if (avvio != 0) return r;
  // The program's own high-water mark, read while it runs: the child's ru_maxrss would count
  // the peak of this process too, whose address space it shares until its exec.
  long picco = 0;
  int stato = 0;
  const QString status = QStringLiteral("/proc/%1/status").arg(pid);
  for (;;) {
    QFile f(status);
    if (f.open(QIODevice::ReadOnly))
      for (const QByteArray& riga : f.readAll().split('\n'))
        if (riga.startsWith("VmHWM:"))
          picco = std::max(picco, riga.mid(6).trimmed().split(' ').value(0).toLong());
    const pid_t fine = waitpid(pid, &stato, WNOHANG);
    if (fine == pid) break;
    if (fine < 0) return r;
    QThread::msleep(20);
  }
  r.secondi = tempo.nsecsElapsed() / 1e9;
  r.ok = WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
  r.piccoKiB = picco;
  return r;
}

}  // namespace orv::bench
