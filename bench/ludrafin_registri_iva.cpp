// The VAT books on a year of 200,000 invoice registrations spread over a sales, a receipts and a
// purchase book: the year's quarterly registers of every book (previews) and the twelve monthly
// TotaliTipoLibro, beside the floor of the same reading, one SQL statement that computes the
// per-book, per-month sums. Targets, in the same run: registers at most 3 times the floor,
// totals at most 2 times. Under CTest's tiny run only the figures' agreement is checked.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <vector>

#include "accounting/books/print/StampaTesto.h"
#include "accounting/books/vat/LiquidazioneIva.h"
#include "accounting/books/vat/RegistriIva.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "bench/LudrafinBench.h"
#include "bench/Misura.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"

using namespace orv::contabilita;

namespace {

// Book id and month to the VAT of the year, from one statement.
QHash<int, double> sommeSql(const QSqlDatabase& db) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  q.prepare("SELECT R.LIBROIVA, EXTRACT(MONTH FROM R.DATA), SUM(F.IMPONIBILE), SUM(F.IVA) "
            "FROM REGISTRAZIONI R JOIN FATT F ON F.NREG = R.NREG AND F.ANNOREG = '2024' "
            "WHERE R.DATA >= '2024-01-01' AND R.DATA <= '2024-12-31' AND R.FATTURA = 'S' "
            "AND (R.TFATT <> 0 OR R.FORCE_TFATT = 'S') GROUP BY 1, 2");
  QHash<int, double> somme;
  if (!q.exec()) return somme;
  while (q.next()) somme.insert(q.value(0).toInt() * 100 + q.value(1).toInt(), q.value(3).toDouble());
  return somme;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int n = orv::bench::Dimensione(200000, 600);
  orv::preparaFirebirdEmbedded();
  orv::InterazioneRegistrata io;
  orv::InterazioneTemporanea conIo(io);
  QTemporaryDir dir;
  const QString db = orv::bench::creaLudrafin(dir.path());
  if (db.isEmpty()) return 1;
  TDM dm(dir.path());
  dm.AfterCreate();
  dm.Periodo = {"2024", "1", "12"};
  try {
    EseguiContabile(dm.Conn(), "INSERT INTO IVA (CODICEIVA, DESCRIZION, IVA) VALUES ('22', 'Iva 22%', 22)");
    // Causals 1, 2 and 3 post on the sales, receipts and purchase books; a head row carries the
    // total, a second row the VAT, and one VAT line each.
    EseguiContabile(dm.Conn(), QStringLiteral(R"(EXECUTE BLOCK AS
DECLARE I INTEGER = 0;
DECLARE C INTEGER;
DECLARE D DATE;
BEGIN
  WHILE (I < %1) DO
  BEGIN
    C = MOD(I, 3) + 1;
    D = DATEADD(MOD(I, 366) DAY TO DATE '2024-01-01');
    INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DESCRIZIONE, CAUSALE, LIBROIVA,
                               FATTURA, RAGSOC, DFATT, NFATT, VALUTA, TFATT, DARE, AVERE)
    VALUES (:I + 2, 1, :D, '1001-0001', 'Fattura', :C, :C * 10, 'S', 'Cliente ' || MOD(:I, 500), :D,
            :I, 'EUR', 122, 122, 0);
    INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DESCRIZIONE, CAUSALE, LIBROIVA,
                               FATTURA, VALUTA, DARE, AVERE)
    VALUES (:I + 2, 2, :D, '2001-0001', 'Iva', :C, :C * 10, 'N', 'EUR', 0, 22);
    INSERT INTO FATT (NREG, ANNOREG, CODIVA, IVA_PERC, VALUTA, IMPONIBILE, IVA, NONDED_PERC)
    VALUES (:I + 2, '2024', '22', 22, 'EUR', 100, 22, 0);
    I = I + 1;
  END
END)").arg(n));
  } catch (const ErroreDatabase& e) {
    std::fprintf(stderr, "%s\n", e.testo().toUtf8().constData());
    return 1;
  }

  // Rounds of floor, totals, floor, registers, floor, each measure divided by the mean of the two
  // floors around it: the speed of a shared machine moves within seconds, and a ratio taken
  // between floors run just before and just after sees the same machine on both sides. Wall
  // clock and CPU time are both taken; the targets hold on the CPU time, which leaves out the
  // waits for a core. Medians of the rounds.
  const int giri = orv::bench::Dimensione(9, 1);
  const QList<LibroIva> libri = dm.LibriIva();
  QHash<int, double> somme;
  bool concordi = true;
  int righe = 0;
  struct Tempi {
    std::vector<double> muro, cpu;
  };
  Tempi base, totali, registri;
  std::vector<double> rTotali, rRegistri, rTotaliMuro, rRegistriMuro;
  auto misura = [](Tempi& t, auto&& f) {
    QElapsedTimer m;
    const double c = orv::bench::CpuMs();
    m.start();
    f();
    t.muro.push_back(double(m.nsecsElapsed()) / 1e6);
    t.cpu.push_back(orv::bench::CpuMs() - c);
  };
  auto pavimento = [&] {
    misura(base, [&] { somme = sommeSql(dm.Conn()); });
    return !somme.isEmpty();
  };
  // The mean of the last two floors, on the CPU time or on the wall clock.
  auto ultimi = [](const std::vector<double>& v) { return (v[v.size() - 1] + v[v.size() - 2]) / 2; };
  for (int giro = 0; giro < giri; ++giro) {
    if (!pavimento()) {
      std::fprintf(stderr, "somme non lette\n");
      return 1;
    }
    misura(totali, [&] {
      for (int m = 1; m <= 12; ++m) {
        const int giorni = QDate(2024, m, 1).daysInMonth();
        const TotaliTipoLibro t =
            CalcolaTotaliTipoLibro(dm, QDate(2024, m, 1), QDate(2024, m, giorni), ValutaDelLibro(dm.Periodo));
        concordi = concordi && std::fabs(t.IVAVendite - somme.value(1000 + m)) < 0.005 &&
                   std::fabs(t.IVACorrispettivi - somme.value(2000 + m)) < 0.005 &&
                   std::fabs(t.IVAAcquisti - somme.value(3000 + m)) < 0.005;
      }
    });
    pavimento();
    rTotali.push_back(totali.cpu.back() / ultimi(base.cpu));
    rTotaliMuro.push_back(totali.muro.back() / ultimi(base.muro));
    misura(registri, [&] {
      righe = 0;
      for (const LibroIva& l : libri)
        for (int q = 1; q <= 4; ++q) {
          StampaTesto s;
          RichiestaLibroIva r;
          r.libro = l.id;
          r.Intervallo = q;
          CreaLibroIVA(dm, s, r);
          righe += s.Righe().size();
        }
    });
    pavimento();
    rRegistri.push_back(registri.cpu.back() / ultimi(base.cpu));
    rRegistriMuro.push_back(registri.muro.back() / ultimi(base.muro));
  }
  if (!concordi || righe == 0) {
    std::fprintf(stderr, "totali %s, righe %d\n", concordi ? "concordi" : "diversi", righe);
    return 1;
  }
  using orv::bench::Mediana;
  const double rt = Mediana(rTotali), rr = Mediana(rRegistri);
  std::printf("%d registrazioni, %d giri, carico %s\n", n, giri, orv::bench::carico().toUtf8().constData());
  std::printf("una istruzione SQL (somme per libro e mese): CPU %.1f ms, orologio %.1f ms\n", Mediana(base.cpu),
              Mediana(base.muro));
  std::printf("dodici TotaliTipoLibro mensili: CPU %.1f ms, rapporto %.2f (obiettivo <= 2); orologio %.1f ms, "
              "rapporto %.2f\n",
              Mediana(totali.cpu), rt, Mediana(totali.muro), Mediana(rTotaliMuro));
  std::printf("registri trimestrali di ogni libro (%d righe): CPU %.1f ms, rapporto %.2f (obiettivo <= 3); "
              "orologio %.1f ms, rapporto %.2f\n",
              righe, Mediana(registri.cpu), rr, Mediana(registri.muro), Mediana(rRegistriMuro));
  std::printf("rapporti dei registri per giro, CPU:");
  for (const double r : rRegistri) std::printf(" %.2f", r);
  std::printf("; orologio:");
  for (const double r : rRegistriMuro) std::printf(" %.2f", r);
  std::printf("\n");
  return orv::bench::Piccolo() || (rt <= 2.0 && rr <= 3.0) ? 0 : 1;
}
