// An ElettroVeneta list of 100,000 generated lines over the 27 partitions, in one run:
//   1. the reader alone (no database): at least 500,000 lines per second;
//   2. a bare prepared INSERT of the same rows into a fresh group's 27 tables, indexes and
//      trigger active, in one transaction;
//   3. the headless import (reader, loader, catalogue, commit) into another fresh group: at
//      least 70 % of the bare rate;
//   4. the peak memory of the real headless Molvrade for 100,000 and 1,000,000 lines: within 20 %
//      of each other (the file is streamed, never held).
// The database is written asynchronously so that the disk is not what is measured. Exit 1 when
// a step fails or a target is missed.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

#include "bench/Misura.h"
#include "importer/CaricatoreListino.h"
#include "importer/ImportaElettroVeneta.h"
#include "importer/UDMMolvrade.h"
#include "platform/FbClient.h"
#include "platform/IniFile.h"
#include "platform/Interazione.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"

extern char** environ;

namespace {

const int kRighe = orv::bench::Dimensione(100000, 270);
const int kRigheGrandi = orv::bench::Dimensione(1000000, 2700);

bool scriviListino(const QString& file, int righe) {
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QString iniziali = QStringLiteral("0ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  const orv::TracciatoFisso& t = orv::ImportaElettroVeneta::Tracciato();
  for (int i = 0; i < righe; ++i) {
    const QString sigla = iniziali[i % 27] + QStringLiteral("%1").arg(i % 50, 2, 10, QLatin1Char('0'));
    const auto r = t.scrivi({{"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i)},
                             {"CODICE", QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0'))},
                             {"SIGLA", sigla},
                             {"UM", "PZ"},
                             {"PRZPUBBLICO", QStringLiteral("%1,250").arg(10 + i % 1000)},
                             {"SC1", "30"},
                             {"SC2", "5"},
                             {"NETTO", QStringLiteral("%1,000").arg(7 + i % 700)},
                             {"EAN", QStringLiteral("80%1").arg(i, 11, 10, QLatin1Char('0'))},
                             {"PRODUTTORE", QStringLiteral("PRODUTTORE %1").arg(sigla)},
                             {"NPEZZI", "1"}});
    if (!r) return false;
    f.write(*r);
    f.write("\r\n");
  }
  return true;
}

orv::ContestoLettore contesto(const QString& file, const QString& gruppo, orv::TDMMolvrade& dm) {
  orv::ContestoLettore c;
  c.nomeFile = file;
  c.gruppo = gruppo;
  c.decorrenza = QDate(2024, 3, 1);
  c.oggi = QDate::currentDate();
  c.cartellaTemporanea = dm.CartellaTemporanea;
  c.dm = &dm;
  return c;
}

// The reader alone; the rows kept when asked (for the bare insert).
double soloLettura(const QString& file, orv::TDMMolvrade& dm, std::vector<orv::RigaListino>* righe) {
  orv::ImportaElettroVeneta lettore(contesto(file, "X", dm));
  QElapsedTimer t;
  t.start();
  if (!lettore.Apri()) return -1;
  orv::RigaListino r;
  int n = 0;
  for (;;) {
    const auto e = lettore.Leggi(r);
    if (e == orv::LettoreListino::Esito::Fine) break;
    if (e == orv::LettoreListino::Esito::Errore) return -1;
    ++n;
    if (righe) righe->push_back(r);
  }
  const double s = t.nsecsElapsed() / 1e9;
  return n == kRighe ? s : -1;
}

double insertNudo(orv::TDMMolvrade& dm, const std::vector<orv::RigaListino>& righe) {
  const QString gruppo = QStringLiteral("NUDO");
  if (!dm.CreaTabellaListino(gruppo)) return -1;
  dm.AttivaDisattivaIndiciTriggerListino(gruppo, true);
  QSqlDatabase& db = dm.Connessione();
  QStringList colonne, segni;
  for (const auto& c : orv::listino::Colonne()) {
    colonne << QString::fromLatin1(c.nome);
    segni << QStringLiteral("?");
  }
  QElapsedTimer t;
  t.start();
  if (!db.transaction()) return -1;
  std::vector<std::unique_ptr<QSqlQuery>> q;
  for (const QString& l : orv::listino::Lettere()) {
    q.push_back(std::make_unique<QSqlQuery>(db));
    if (!q.back()->prepare(QStringLiteral("INSERT INTO %1_%2 (%3) VALUES (%4)")
                               .arg(gruppo, l, colonne.join(u','), segni.join(u',')))) {
      std::fprintf(stderr, "%s\n", qPrintable(q.back()->lastError().text()));
      return -1;
    }
  }
  for (const orv::RigaListino& r : righe) {
    QSqlQuery& s = *q[size_t(orv::GetColonna(r[orv::col::SIGLA].toString()))];
    for (int c = 0; c < orv::col::NumeroColonne; ++c) s.bindValue(c, r.valori[size_t(c)]);
    if (!s.exec()) {
      std::fprintf(stderr, "%s\n", qPrintable(s.lastError().text()));
      db.rollback();
      return -1;
    }
  }
  q.clear();
  if (!db.commit()) return -1;
  return t.nsecsElapsed() / 1e9;
}

double importazione(orv::TDMMolvrade& dm, const QString& file) {
  orv::ImportaElettroVeneta lettore(contesto(file, "ELETTROVENETA", dm));
  orv::CaricatoreListino caricatore(dm);
  caricatore.gruppo = QStringLiteral("ELETTROVENETA");
  caricatore.inviaAvanzamento = {};
  caricatore.eventi = {};
  const orv::EsitoCaricamento e = caricatore.Carica(lettore);
  if (!e.ok || e.righeScritte != kRighe) {
    std::fprintf(stderr, "importazione: %s (%d righe)\n", qPrintable(e.messaggio), e.righeScritte);
    return -1;
  }
  return e.secondi;
}

// The real program's peak resident memory in KiB, -1 when it failed.
long piccoMemoria(const QString& programma, const QString& file, const QString& casa) {
  const QByteArray exe = programma.toLocal8Bit(), arg = file.toLocal8Bit();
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
  pid_t pid = 0;
  const int r = posix_spawn(&pid, exe.constData(), &azioni, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&azioni);
  if (r != 0) return -1;
  int stato = 0;
  rusage uso{};
  if (wait4(pid, &stato, 0, &uso) != pid || !WIFEXITED(stato) || WEXITSTATUS(stato) != 0) return -1;
  return uso.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  orv::preparaFirebirdEmbedded();
  QTemporaryDir cartella, casa;
  const QString programma = cartella.path();
  if (QCoreApplication::arguments().contains("--solo-lettura")) {
    // The reader alone, for profiling: no database.
    const QString file = QDir(cartella.path()).filePath("LISTINO.TXT");
    if (!scriviListino(file, kRighe)) return 1;
    orv::TDMMolvrade dm(programma);
    dm.CartellaTemporanea = QDir(cartella.path()).filePath("LIS");
    QDir().mkpath(dm.CartellaTemporanea);
    double migliore = -1;
    for (int i = 0; i < 5; ++i) {
      const double s = soloLettura(file, dm, nullptr);
      if (s < 0) return 1;
      if (migliore < 0 || s < migliore) migliore = s;
    }
    std::printf("lettura sola: %10.0f righe/s\n", kRighe / migliore);
    return 0;
  }
  {
    orv::InterazioneRegistrata interazione;
    orv::TDMPexoral avvio(orv::AvvioListini{programma, QString(), QString()});
    avvio.setInterazione(&interazione);
    if (!avvio.DataModuleCreate()) {
      std::fprintf(stderr, "database dei listini: %s\n", qPrintable(avvio.UltimoErrore()));
      return 1;
    }
  }
  QString database;
  for (const QString& f : QDir(programma).entryList({"*.FDB"}, QDir::Files, QDir::Name))
    if (f.compare("PEXORAL.FDB", Qt::CaseInsensitive) == 0) database = QDir(programma).filePath(f);
  if (database.isEmpty()) {
    std::fprintf(stderr, "PEXORAL.FDB non creato\n");
    return 1;
  }
  {
    orv::IniFile ini(QDir(programma).filePath("CFGDB.txt"));
    ini.impostaValore("Generale", "Protocol", "Local");
    ini.impostaValore("Listini", "Database", database);
    ini.salva();
  }
  // Forced writes off: the engine's speed, not the disk's.
  QProcess::execute("gfix", {"-write", "async", database, "-user", "SYSDBA", "-password", "masterkey"});

  const QString file = QDir(cartella.path()).filePath("LISTINO.TXT");
  if (!scriviListino(file, kRighe)) return 1;

  orv::TDMMolvrade dm(programma);
  if (!dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, "Listini", {}, {}, false)) {
    std::fprintf(stderr, "connessione non riuscita\n");
    return 1;
  }
  dm.CartellaTemporanea = QDir(cartella.path()).filePath("LIS");
  QDir().mkpath(dm.CartellaTemporanea);

  // The reader's best of three: the machine's other work is not the reader's.
  double lettura = -1;
  for (int i = 0; i < orv::bench::Dimensione(3, 1); ++i) {
    const double s = soloLettura(file, dm, nullptr);
    if (s >= 0 && (lettura < 0 || s < lettura)) lettura = s;
  }
  std::vector<orv::RigaListino> righe;
  righe.reserve(kRighe);
  if (soloLettura(file, dm, &righe) < 0 || lettura < 0) return 1;
  const double nudo = insertNudo(dm, righe);
  righe.clear();
  righe.shrink_to_fit();
  const double importa = importazione(dm, file);
  if (nudo < 0 || importa < 0) return 1;

  const double vLettura = kRighe / lettura, vNudo = kRighe / nudo, vImporta = kRighe / importa;
  bool ok = vLettura >= 500000 && vImporta >= 0.7 * vNudo;
  std::printf("%d righe\nlettura sola:        %10.0f righe/s (almeno 500000)  %s\n", kRighe, vLettura,
              vLettura >= 500000 ? "ok" : "SOTTO");
  std::printf("INSERT nudo:         %10.0f righe/s\n", vNudo);
  std::printf("importazione:        %10.0f righe/s (%.0f %% del nudo, almeno 70)  %s\n", vImporta,
              100 * vImporta / vNudo, vImporta >= 0.7 * vNudo ? "ok" : "SOTTO");

  // The real program, headless, on the small and the large file.
  const QString exe = QDir(programma).filePath("Molvrade");
  QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("../bin/Molvrade"), exe);
  QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
  dm.Connessione().close();
  const long piccolo = piccoMemoria(exe, file, casa.path());
  const QString grande = QDir(cartella.path()).filePath("GRANDE.TXT");
  if (!scriviListino(grande, kRigheGrandi)) return 1;
  const long grosso = piccoMemoria(exe, grande, casa.path());
  if (piccolo < 0 || grosso < 0) {
    std::fprintf(stderr, "Molvrade non riuscito\n");
    return 1;
  }
  std::printf("memoria 100000 righe:  %8ld KiB\nmemoria 1000000 righe: %8ld KiB (%+.0f %%, entro 20)  %s\n",
              piccolo, grosso, 100.0 * (grosso - piccolo) / piccolo,
              grosso <= piccolo * 1.2 ? "ok" : "SOPRA");
  ok = ok && grosso <= piccolo * 1.2;
  return orv::bench::Piccolo() || ok ? 0 : 1;
}
