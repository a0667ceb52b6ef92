// A wholesaler's list of 100,000 generated lines over the 27 partitions, in one run, for each
// format (`--formato N`: 3 ElettroVeneta, 500 Cambielli, 100 ANGAISA AN6, 101 AN7, 11 Sonepar,
// 16 Fabbi, 18 L'Elettrica, 14 Marchiol; all of them, one after the other, without it;
// `--senza-memoria` skips step 4):
//   1. the reader alone (no database): at least 500,000 lines per second;
//   2. a bare prepared INSERT of the same rows into a fresh group's 27 tables (for the ANGAISA
//      lists, which update, an UPDATE OR INSERT ... MATCHING (SIGLACODICE)), indexes and
//      trigger active, in one transaction;
//   3. the headless import (reader, loader, catalogue, commit) into another fresh group: at
//      least 70 % of the bare rate;
//   4. the peak memory of the real headless Molvrade for 100,000 and 1,000,000 lines (its own
//      high-water mark, VmHWM): within 20 % of each other (the file is streamed, never held).
// The database is written asynchronously so that the disk is not what is measured. Exit 1 when
// a step fails or a target is missed.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <algorithm>
#include <vector>

#include "bench/Misura.h"
#include "importer/CaricatoreListino.h"
#include "importer/ImportaAngaisa.h"
#include "importer/ImportaCambielli.h"
#include "importer/ImportaElettroVeneta.h"
#include "importer/ImportaGrossistiTesto.h"
#include "importer/ImportaMarchiol.h"
#include "importer/UIdentificaListini.h"
#include "platform/Zip.h"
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

// One format of the benchmark: its file as identification knows it, the group its preview
// proposes, and how a line is written.
struct Formato {
  int codice;
  const char* nome;
  const char* file;
  const char* gruppo;
  bool aggiorna;  // the reader updates on SIGLACODICE
  QByteArray (*testata)();
  QByteArray (*riga)(int i, const QString& sigla, const QString& codice);
};

QByteArray scritta(const orv::TracciatoFisso& t, const QHash<QString, QString>& v) {
  return t.scrivi(v).value_or(QByteArray());
}
QByteArray con(QByteArray r, int posizione, const QByteArray& testo) {
  if (r.size() < posizione + testo.size() - 1) r = r.leftJustified(posizione + testo.size() - 1, ' ');
  r.replace(posizione - 1, testo.size(), testo);
  return r;
}
QString prezzo(int i, int base) { return QString::number(base + i % 1000); }

const Formato kFormati[] = {
    {orv::formato::ElettroVeneta, "ElettroVeneta", "LISTINO.TXT", "ELETTROVENETA", false, nullptr,
     [](int i, const QString& sigla, const QString& codice) {
       return scritta(orv::ImportaElettroVeneta::Tracciato(),
                      {{"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i)},
                       {"CODICE", codice}, {"SIGLA", sigla}, {"UM", "PZ"},
                       {"PRZPUBBLICO", QStringLiteral("%1,250").arg(10 + i % 1000)}, {"SC1", "30"},
                       {"SC2", "5"}, {"NETTO", QStringLiteral("%1,000").arg(7 + i % 700)},
                       {"EAN", QStringLiteral("80%1").arg(i, 11, 10, QLatin1Char('0'))},
                       {"PRODUTTORE", QStringLiteral("PRODUTTORE %1").arg(sigla)}, {"NPEZZI", "1"}});
     }},
    {orv::formato::Cambielli, "Cambielli", "LISTINOCA.ZIP", "CAMBIELLI", false, nullptr,
     [](int i, const QString& sigla, const QString& codice) {
       return scritta(orv::ImportaCambielli::Tracciato(),
                      {{"COD_FAMSCO", "F1"}, {"CODICE", codice}, {"UM", "PZ"}, {"NETTO", prezzo(i, 7)},
                       {"NETTO_CENTESIMI", "50"}, {"PRODUTTORE", sigla + QStringLiteral("   PRODUTTORE")},
                       {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i)},
                       {"PRZPUBBLICO", prezzo(i, 10)}, {"PRZPUBBLICO_CENTESIMI", "25"}, {"CODICE2", "W1"}});
     }},
    {orv::formato::Angaisa, "ANGAISA AN6", "LISTINO.AN6", "SULVANE_XQ5", true,
     [] {
       return scritta(orv::ImportaAngaisa::TracciatoTestata(),
                      {{"TIPO", "T"}, {"SIGLA", "A00"}, {"PRODUTTORE", "PRODUTTORE"}, {"ANNO", "2024"},
                       {"MESE", "03"}, {"GIORNO", "01"}, {"VALUTA", "EUR"}});
     },
     [](int i, const QString& sigla, const QString& codice) {
       return scritta(orv::ImportaAngaisa::Tracciato(),
                      {{"TIPO", "R"}, {"SIGLA", sigla}, {"PRODUTTORE", "PRODUTTORE " + sigla}, {"CODICE", codice},
                       {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i)}, {"UM", "PZ"},
                       {"FAMSTAT", "FAM1"}, {"PREZZO", prezzo(i, 10) + "0000"}, {"QUANTITA", "100"}});
     }},
    {orv::formato::AngaisaAN7, "ANGAISA AN7", "LISTINO.AN7", "SULVANE_XQ5E", true,
     [] {
       return scritta(orv::ImportaAngaisaAN7::TracciatoTestata(),
                      {{"TIPO", "T"}, {"RAGIONE_SOCIALE", "PRODUTTORE"}, {"ANNO", "2024"}, {"MESE", "03"},
                       {"GIORNO", "01"}});
     },
     [](int i, const QString& sigla, const QString& codice) {
       return scritta(orv::ImportaAngaisaAN7::Tracciato(),
                      {{"TIPO", "R"}, {"PRODUTTORE", "P001"}, {"SIGLA", sigla}, {"CODICE", codice},
                       {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i)}, {"UM", "PZ"},
                       {"QUANTITA", "100"}, {"PREZZO", prezzo(i, 10) + "0000"}, {"FATTORE", "1000"},
                       {"FAMSTAT", "FAM1"}});
     }},
    {orv::formato::Sonepar, "Sonepar", "SONEPAR.TXT", "SONEPAR", false, nullptr,
     [](int i, const QString& sigla, const QString& codice) {
       return scritta(orv::ImportaMazzi::Tracciato(),
                      {{"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA %1").arg(i)},
                       {"PRZPUBBLICO", prezzo(i, 1000)}, {"NETTO", prezzo(i, 700)}, {"UM", "PZ"},
                       {"NPEZZI", "1"}, {"SIGLA", sigla}, {"CODICE", codice}});
     }},
    {orv::formato::Fabbi, "Fabbi", "FABBI.TXT", "FABBI", false, nullptr,
     [](int i, const QString& sigla, const QString& codice) {
       return con(con(con(scritta(orv::ImportaFabbi::Tracciato(),
                              {{"SIGLA", sigla},
                               {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i)},
                               {"FAMIGLIA", "F12"}, {"UM", "PZ"}, {"NPEZZI", "1"},
                               {"PRZPUBBLICO", prezzo(i, 10) + ",25"}, {"NETTO", prezzo(i, 7) + ",50"}}),
                          5, codice.toLatin1()),
                      135, "+"),
                  143, "+");
     }},
    {orv::formato::Lelettrica, "L'Elettrica", "LISELE.TXT", "LELETTRICA", false, nullptr,
     [](int i, const QString& sigla, const QString& codice) {
       return scritta(orv::ImportaLelettrica::Tracciato(),
                      {{"CODICE2", "LE" + codice}, {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA NUMERO %1").arg(i)},
                       {"CODICE", codice}, {"SIGLA", sigla}, {"UM", "PZ"}, {"PRZPUBBLICO", prezzo(i, 10) + ".25"},
                       {"NETTO", prezzo(i, 7) + ".50"}, {"DATA", "20240301"}});
     }},
    {orv::formato::Marchiol, "Marchiol", "MARCHIOL.TXT", "MARCHIOL", false, nullptr,
     [](int i, const QString& sigla, const QString& codice) {
       QByteArray r = scritta(orv::ImportaMarchiol::Tracciato(),
                              {{"ARTICOLO", "M" + codice}, {"DESCRIZIONE", QStringLiteral("ARTICOLO DI PROVA %1").arg(i)},
                               {"CODICE", codice}, {"GIORNO", "01"}, {"MESE", "03"}, {"ANNO", "24"},
                               {"PRZPUBBLICO", prezzo(i, 10) + "00000"}, {"PEZZI", "1"}, {"UM", "PZ"},
                               {"SIGLA", sigla}, {"NETTO", prezzo(i, 7) + "00000"}, {"PEZZI_NETTO", "10"},
                               {"METEL", sigla}});
       for (int p : {17, 77, 140}) r = con(r, p, "|");
       return r;
     }},
};

// The list file of the format (with its header line when it has one); `righe` article lines.
bool scriviListino(const Formato& formato, const QString& file, int righe) {
  const bool zip = file.endsWith(QLatin1String(".ZIP"));
  const QString testo = zip ? QFileInfo(file).absoluteDir().filePath(QStringLiteral("LISTINO.TXT")) : file;
  {
    QFile f(testo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    if (formato.testata) f.write(formato.testata() + "\r\n");
    const QString iniziali = QStringLiteral("0ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (int i = 0; i < righe; ++i) {
      const QString sigla = iniziali[i % 27] + QStringLiteral("%1").arg(i % 50, 2, 10, QLatin1Char('0'));
      const QByteArray r = formato.riga(i, sigla, QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0')));
      if (r.isEmpty()) return false;
      f.write(r);
      f.write("\r\n");
    }
  }
  if (!zip) return true;
  QFile::remove(file);
  const bool ok = orv::creaZip(file, {testo});
  QFile::remove(testo);
  return ok;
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
double soloLettura(const Formato& formato, const QString& file, orv::TDMMolvrade& dm,
                   std::vector<orv::RigaListino>* righe) {
  const auto l = orv::CreaLettore(formato.codice, contesto(file, "X", dm));
  if (!l) return -1;
  orv::LettoreListino& lettore = *l;
  QElapsedTimer t;
  t.start();
  if (!lettore.Apri()) return -1;
  orv::RigaListino r;
  int n = 0;
  for (;;) {
    const auto e = lettore.Leggi(r);
    if (e == orv::LettoreListino::Esito::Fine) break;
    if (e == orv::LettoreListino::Esito::Errore) {
      std::fprintf(stderr, "lettura: %s\n", qPrintable(lettore.Errore()));
      return -1;
    }
    if (e != orv::LettoreListino::Esito::Riga) continue;
    ++n;
    if (righe) righe->push_back(r);
  }
  const double s = t.nsecsElapsed() / 1e9;
  return n == kRighe ? s : -1;
}

double insertNudo(orv::TDMMolvrade& dm, const std::vector<orv::RigaListino>& righe, bool aggiorna) {
  const QString gruppo = QStringLiteral("NUDO%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000);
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
    const QString testo = QStringLiteral("INSERT INTO %1_%2 (%3) VALUES (%4)")
                              .arg(gruppo, l, colonne.join(u','), segni.join(u','));
    if (!q.back()->prepare(aggiorna ? QStringLiteral("UPDATE OR ") + testo + QStringLiteral(" MATCHING (SIGLACODICE)")
                                    : testo)) {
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

double importazione(const Formato& formato, orv::TDMMolvrade& dm, const QString& file) {
  const QString gruppo = QString::fromLatin1(formato.gruppo);
  const auto lettore = orv::CreaLettore(formato.codice, contesto(file, gruppo, dm));
  orv::CaricatoreListino caricatore(dm);
  caricatore.gruppo = gruppo;
  caricatore.inviaAvanzamento = {};
  caricatore.eventi = {};
  const orv::EsitoCaricamento e = caricatore.Carica(*lettore);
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
  // The program's own high-water mark, read while it runs: the child's ru_maxrss would count
  // the peak of this process too, whose address space it shares until its exec.
  long picco = 0;
  int stato = 0;
  const QString status = QStringLiteral("/proc/%1/status").arg(pid);
  for (;;) {
    QFile f(status);
    if (f.open(QIODevice::ReadOnly))
      for (const QByteArray& r : f.readAll().split('\n'))
        if (r.startsWith("VmHWM:")) picco = std::max(picco, r.mid(6).trimmed().split(' ').value(0).toLong());
    const pid_t fine = waitpid(pid, &stato, WNOHANG);
    if (fine == pid) break;
    if (fine < 0) return -1;
    QThread::msleep(20);
  }
  if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0) return -1;
  return picco;
}

// Steps 1 to 4 for one format: -1 when a step failed, 0 when a target was missed, 1 when all met.
int misura(const Formato& formato, const QString& programma, const QString& casa, orv::TDMMolvrade& dm,
           bool memoria) {
  std::printf("\n== %s (formato %d) ==\n", formato.nome, formato.codice);
  const QString file = QDir(programma).filePath(QStringLiteral("dati/") + QString::fromLatin1(formato.file));
  QDir().mkpath(QFileInfo(file).absolutePath());
  if (!scriviListino(formato, file, kRighe)) return -1;
  if (orv::Identifica(file, dm.CartellaTemporanea) != formato.codice) {
    std::fprintf(stderr, "%s: file non identificato\n", formato.nome);
    return -1;
  }
  if (!dm.Connessione().isOpen() && !dm.ConnettiDB(dm.Connessione(), dm.FILE_CONFIGURAZIONE, "Listini", {}, {}, false)) {
    std::fprintf(stderr, "connessione non riuscita\n");
    return -1;
  }

  // The reader's best of three: the machine's other work is not the reader's.
  double lettura = -1;
  for (int i = 0; i < orv::bench::Dimensione(3, 1); ++i) {
    const double s = soloLettura(formato, file, dm, nullptr);
    if (s >= 0 && (lettura < 0 || s < lettura)) lettura = s;
  }
  std::vector<orv::RigaListino> righe;
  righe.reserve(kRighe);
  if (soloLettura(formato, file, dm, &righe) < 0 || lettura < 0) return -1;
  const double nudo = insertNudo(dm, righe, formato.aggiorna);
  righe.clear();
  righe.shrink_to_fit();
  const double importa = importazione(formato, dm, file);
  if (nudo < 0 || importa < 0) return -1;

  const double vLettura = kRighe / lettura, vNudo = kRighe / nudo, vImporta = kRighe / importa;
  bool ok = vLettura >= 500000 && vImporta >= 0.7 * vNudo;
  std::printf("%d righe\nlettura sola:        %10.0f righe/s (almeno 500000)  %s\n", kRighe, vLettura,
              vLettura >= 500000 ? "ok" : "SOTTO");
  std::printf("%-20s %10.0f righe/s\n", formato.aggiorna ? "UPDATE OR INSERT nudo:" : "INSERT nudo:", vNudo);
  std::printf("importazione:        %10.0f righe/s (%.0f %% del nudo, almeno 70)  %s\n", vImporta,
              100 * vImporta / vNudo, vImporta >= 0.7 * vNudo ? "ok" : "SOTTO");

  if (!memoria) return ok ? 1 : 0;
  // The real program, headless, on the small and the large file.
  const QString exe = QDir(programma).filePath("Molvrade");
  dm.Connessione().close();
  const long piccolo = piccoMemoria(exe, file, casa);
  if (!scriviListino(formato, file, kRigheGrandi)) return -1;
  const long grosso = piccoMemoria(exe, file, casa);
  QFile::remove(file);
  if (piccolo < 0 || grosso < 0) {
    std::fprintf(stderr, "Molvrade non riuscito\n");
    return -1;
  }
  std::printf("memoria %d righe:  %8ld KiB\nmemoria %d righe: %8ld KiB (%+.0f %%, entro 20)  %s\n", kRighe,
              piccolo, kRigheGrandi, grosso, 100.0 * (grosso - piccolo) / piccolo,
              grosso <= piccolo * 1.2 ? "ok" : "SOPRA");
  return ok && grosso <= piccolo * 1.2 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  orv::preparaFirebirdEmbedded();
  QTemporaryDir cartella, casa;
  const QString programma = cartella.path();
  const QStringList argomenti = QCoreApplication::arguments();
  std::vector<const Formato*> scelti;
  if (const qsizetype f = argomenti.indexOf("--formato"); f >= 0) {
    const int codice = argomenti.value(f + 1).toInt();
    for (const Formato& formato : kFormati)
      if (formato.codice == codice) scelti.push_back(&formato);
    if (scelti.empty()) {
      std::fprintf(stderr, "formato sconosciuto: %s\n", qPrintable(argomenti.value(f + 1)));
      return 2;
    }
  } else {
    for (const Formato& formato : kFormati) scelti.push_back(&formato);
  }
  if (argomenti.contains("--solo-lettura")) {
    // The reader alone, for profiling: no database.
    orv::TDMMolvrade dm(programma);
    dm.CartellaTemporanea = QDir(cartella.path()).filePath("LIS");
    QDir().mkpath(dm.CartellaTemporanea);
    for (const Formato* formato : scelti) {
      const QString file = QDir(cartella.path()).filePath(QString::fromLatin1(formato->file));
      if (!scriviListino(*formato, file, kRighe)) return 1;
      double migliore = -1;
      for (int i = 0; i < 5; ++i) {
        const double s = soloLettura(*formato, file, dm, nullptr);
        if (s < 0) return 1;
        if (migliore < 0 || s < migliore) migliore = s;
      }
      std::printf("%s, lettura sola: %10.0f righe/s\n", formato->nome, kRighe / migliore);
    }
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
  const QString exe = QDir(programma).filePath("Molvrade");
  QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("../bin/Molvrade"), exe);
  QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);

  orv::TDMMolvrade dm(programma);
  dm.CartellaTemporanea = QDir(cartella.path()).filePath("LIS");
  QDir().mkpath(dm.CartellaTemporanea);
  bool ok = true;
  for (const Formato* formato : scelti) {
    const int esito = misura(*formato, programma, casa.path(), dm, !argomenti.contains("--senza-memoria"));
    if (esito < 0) {
      std::fprintf(stderr, "%s: non riuscito\n", formato->nome);
      return 1;
    }
    ok = ok && esito > 0;
  }
  return orv::bench::Piccolo() || ok ? 0 : 1;
}
