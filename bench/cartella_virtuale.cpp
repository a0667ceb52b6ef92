// Opening a large workbook for a preview: virtual mode (the first 50 rows of sheet 1, as shown)
// against the full opening, in the same run.
//   bench_cartella_virtuale [rows]   (default 200000)
// Targets: the virtual opening and its first cell within 5 % of the full opening's time, and
// under 20 MB of peak memory growth.
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/Misura.h"
#include "importer/UDMMolvrade.h"
#include "platform/Excel.h"
#include "platform/FbClient.h"

namespace {

// kB of a line of /proc/self/status ("VmRSS", "VmHWM").
long memoria(const char* voce) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray chiave = QByteArray(voce) + ':';
  for (const QByteArray& riga : f.readAll().split('\n'))
    if (riga.startsWith(chiave)) return riga.mid(chiave.size()).trimmed().split(' ').value(0).toLong();
  return -1;
}

// The peak is measured from here on.
void azzeraPicco() {
  QFile f(QStringLiteral("/proc/self/clear_refs"));
  if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// A price list: codes, descriptions and barcodes all different, prices, discounts and dates.
bool generaListino(const QString& percorso, int righe) {
  orv::CartellaExcel c;
  c.nuova(QStringLiteral("Listino"));
  orv::FoglioExcel& f = *c.foglioAttivo();
  const QStringList intestazioni{"CODICE", "DESCRIZIONE", "EAN", "UM", "PREZZO", "SCONTO",
                                 "PEZZI", "DATA"};
  for (int i = 0; i < intestazioni.size(); ++i) f.impostaCella(1, i + 1, intestazioni[i]);
  const QDate base(2024, 1, 1);
  for (int r = 2; r <= righe + 1; ++r) {
    f.impostaCella(r, 1, QStringLiteral("ART%1").arg(r, 7, 10, QLatin1Char('0')));
    f.impostaCella(r, 2, QStringLiteral("Articolo di prova numero %1 per il listino").arg(r));
    f.impostaCella(r, 3, QStringLiteral("80%1").arg(r, 11, 10, QLatin1Char('0')));
    f.impostaCella(r, 4, QStringLiteral("PZ"));
    f.impostaCella(r, 5, 10.0 + (r % 1000) / 8.0);
    f.impostaCella(r, 6, double(r % 50));
    f.impostaCella(r, 7, double(1 + r % 12));
    f.impostaCella(r, 8, base.addDays(r % 365));
  }
  QString errore;
  if (!c.salva(percorso, &errore)) {
    std::fprintf(stderr, "%s\n", qPrintable(errore));
    return false;
  }
  return true;
}

double millisecondi(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int righe = orv::bench::Dimensione(200000, 500);
  if (argc > 1) righe = std::max(100, QString::fromLocal8Bit(argv[1]).toInt());
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("listino.xlsx"));
  QElapsedTimer t;
  t.start();
  if (!generaListino(file, righe)) return 1;
  std::printf("Cartella di %d righe scritta in %.0f ms (%lld kB)\n", righe, millisecondi(t),
              QFile(file).size() / 1024);

  orv::TDMMolvrade dm(dir.path());
  std::unique_ptr<orv::CartellaXLS> xls;

  // Virtual first: the full opening would raise the peak for everything after it.
  azzeraPicco();
  const long primaKb = memoria("VmRSS");
  t.restart();
  if (!dm.ApriXLS(file, xls, nullptr, true)) return 1;
  const QString primaCella = dm.GetValoreCella(xls.get(), 1, 1, QString(), 1, 0).toString();
  const double virtualeMs = millisecondi(t);
  const long crescitaKb = memoria("VmHWM") - primaKb;
  std::vector<double> tempi{virtualeMs};
  for (int i = 0; i < 4; ++i) {
    t.restart();
    dm.ApriXLS(file, xls, nullptr, true);
    dm.GetValoreCella(xls.get(), 1, 1, QString(), 1, 0);
    tempi.push_back(millisecondi(t));
  }
  std::sort(tempi.begin(), tempi.end());
  const double virtualeMediano = tempi[tempi.size() / 2];

  t.restart();
  if (!dm.ApriXLS(file, xls, nullptr, false)) return 1;
  const QString primaCellaPiena = dm.GetValoreCella(xls.get(), 1, 1, QString(), 1, 0).toString();
  const double pienoMs = millisecondi(t);

  const double rapporto = virtualeMediano / pienoMs * 100.0;
  std::printf("Apertura virtuale + prima cella: %.1f ms (mediana di 5; prima %.1f ms), \"%s\"\n",
              virtualeMediano, virtualeMs, qPrintable(primaCella));
  std::printf("Apertura completa + prima cella: %.0f ms, \"%s\"\n", pienoMs,
              qPrintable(primaCellaPiena));
  std::printf("Rapporto: %.2f %% (obiettivo <= 5 %%)\n", rapporto);
  std::printf("Crescita del picco di memoria in modo virtuale: %.1f MB (obiettivo < 20 MB)\n",
              crescitaKb / 1024.0);
  const bool ok = rapporto <= 5.0 && crescitaKb < 20 * 1024 && primaCella == primaCellaPiena;
  std::printf("%s\n", ok ? "OK" : "OBIETTIVO MANCATO");
  // The tiny run only proves the benchmark works: its figures decide nothing.
  if (orv::bench::Piccolo()) return primaCella == primaCellaPiena ? 0 : 1;
  return ok ? 0 : 1;
}
