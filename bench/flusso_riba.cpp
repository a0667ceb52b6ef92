// A RiBa batch of 10,000 deadlines written to its bank file by both writers ("Così come è",
// one effect per deadline; "Accorpato", one per day, customer and bank through RIBA_ACCORPATA),
// each beside a bare read of the same effects padded into the seven records by plain string
// code, in the same run on the same database. Target: each writer within 2 times its bare read.
#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/DatabaseBench.h"
#include "finance/scadenze/FlussoRiba.h"
#include "platform/FbClient.h"

namespace {

const char* const Codice = "20240301_001";

QString A(const QString& v, int n) { return v.trimmed().left(n).leftJustified(n, QLatin1Char(' ')); }
QString N(const QString& v, int n) { return v.trimmed().left(n).rightJustified(n, QLatin1Char('0')); }
QString Cent(double v) { return QString::number(qRound64(v * 100)); }

// The effects read and padded by hand, without the layout tables: what the writers cost at least.
bool Nudo(const QSqlDatabase& db, bool accorpato, const QString& file) {
  QSqlQuery q(db);
  q.setForwardOnly(true);
  q.prepare(accorpato
                ? QStringLiteral("Select * from RIBA_ACCORPATA(?) order by RES_DATA, RES_RAGSOC")
                : QStringLiteral(
                      "select SCADENZE.*, BAPP.abi, BAPP.cab, BAPP.banca||' '||BAPP.agenzia as "
                      "DENOMBANCA, SOGGETTI.CAP, SOGGETTI.CITTA, SOGGETTI.PROV from SCADENZE left join "
                      "BAPP on SCADENZE.BANCA_CLI=BAPP.CODICE left join soggetti on "
                      "SCADENZE.RIFSOGG=SOGGETTI.PROGRESSIVO where SCADENZE.PAGCONRIBA=? order by "
                      "SCADENZE.DATA"));
  q.addBindValue(QString::fromLatin1(Codice));
  if (!q.exec()) return false;
  const QString p = accorpato ? QStringLiteral("RES_") : QString();
  // Columns by index, as the writers read them: a lookup by name reads the catalogue each time.
  const QSqlRecord r = q.record();
  auto i = [&](const QString& c) { return r.indexOf(c); };
  auto v = [&](const char* c) { return q.value(i(p + QString::fromLatin1(c))).toString(); };
  QString out;
  int n = 0;
  while (q.next()) {
    const QString k = N(QString::number(++n), 7);
    const QString nome = accorpato ? v("RAGSOC") : q.value(i("RAGSOC")).toString();
    out += QStringLiteral(" 14") + k + A("", 12) + N(q.value(i(p + "DATA")).toDate().toString("ddMMyy"), 6) +
           "30000" + N(Cent(q.value(i(p + "IMPORTO")).toDouble()), 13) + "-" + N("03069", 5) + N("09606", 5) +
           A("000000123456", 12) + N(v("ABI"), 5) + N(v("CAB"), 5) + A("", 12) + A("AB123", 5) + "4" +
           A(v("RIFSOGG"), 16) + A("", 6) + "E\r\n";
    out += QStringLiteral(" 20") + k + A("IMPIANTI NORD SRL", 24) + A("", 24) + A("", 24) + A("", 24) +
           A("", 14) + "\r\n";
    out += QStringLiteral(" 30") + k + A(nome, 30) + A(nome.mid(30), 30) + A(v("PIVA"), 16) + A("", 34) + "\r\n";
    out += QStringLiteral(" 40") + k + A(v("INDIRIZZO"), 30) + A(v("CAP"), 5) +
           A(v("CITTA").left(22).leftJustified(22) + " " + v("PROV"), 25) + A(v("DENOMBANCA"), 50) + "\r\n";
    out += QStringLiteral(" 50") + k + A(accorpato ? v("DOC") : v("DESC1"), 40) + A("", 40) + A("", 10) +
           A("09876543210", 16) + A("", 4) + "\r\n";
    out += QStringLiteral(" 51") + k + N("77", 10) + A("IMPIANTI NORD SRL", 20) + A("", 80) + "\r\n";
    out += QStringLiteral(" 70") + k + A("", 110) + "\r\n";
  }
  QFile f(file);
  return f.open(QIODevice::WriteOnly) && f.write(out.toLatin1()) > 0 && n > 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir fb, dir;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  const int n = orv::bench::Dimensione(10000, 40);
  const QString archivio = dir.filePath("OVRK.FDB");
  if (!orv::bench::creaModello(archivio, dir.path())) return 2;
  QSqlDatabase db = orv::bench::apriDatabase(archivio, "bench_flusso");
  if (!db.isOpen()) return 2;
  {
    db.transaction();
    QSqlQuery q(db);
    q.exec("update or insert into PARAMETRI (CODDITTA, CODSIA, RAGSOC, PIVA) values ('000', 'AB123', "
           "'IMPIANTI NORD SRL', '09876543210') matching (CODDITTA)");
    q.exec("insert into BAPP (CODICE, ABI, CAB, IBAN, BANCA, AGENZIA, INTERNO) values ('BANCA1', "
           "'03069', '09606', 'IT60X0542811101000000123456', 'BANCA UNO', 'SEDE', 'S')");
    q.exec("insert into BAPP (CODICE, ABI, CAB, BANCA, AGENZIA, INTERNO) values ('CLI1', '05034', "
           "'11701', 'BANCO CLIENTI', 'AG. 1', 'N')");
    q.exec(QStringLiteral("insert into RIBAT (PROGRESSIVO, CODICEUNICO, DATACREAZ, DATAPRES, "
                          "CCINTERESSATO, INSOLUTA) values (77, '%1', '2024-03-01', '2024-03-02', "
                          "'BANCA1', 'N')").arg(Codice));
    QSqlQuery s(db);
    s.prepare("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, INDIRIZZO, CAP, CITTA, PROV, PIVA) "
              "values (?, 'C', ?, 'VIA ROMA 1', '20100', 'MILANO', 'MI', '01234567890')");
    // About 20 deadlines to a group of the grouped writer: 50 customers, 10 due days.
    for (int c = 1; c <= 50; ++c) {
      s.bindValue(0, c);
      s.bindValue(1, QStringLiteral("CLIENTE %1 SRL").arg(c));
      if (!s.exec()) return 2;
    }
    QSqlQuery d(db);
    d.prepare("insert into SCADENZE (PROGRESSIVO, TIPOSCAD, DATA, RIFSOGG, RAGSOC, INDIRIZZO, PIVA, "
              "DESC1, DESC2, IMPORTO, STATOPAG, PAGCONRIBA, BANCA_CLI, TOTPAGATO) values (?, 'A', ?, ?, "
              "?, 'VIA ROMA 1', '01234567890', ?, 'Rata', ?, 'N', ?, 'CLI1', 0)");
    for (int i = 1; i <= n; ++i) {
      const int c = 1 + i % 50;
      d.bindValue(0, i);
      d.bindValue(1, QDate(2024, 4, 1).addDays(i % 10));
      d.bindValue(2, c);
      d.bindValue(3, QStringLiteral("CLIENTE %1 SRL").arg(c));
      d.bindValue(4, QStringLiteral("Fattura %1 del 01/03/2024").arg(i));
      d.bindValue(5, 100.0 + (i % 97) * 1.25);
      d.bindValue(6, QString::fromLatin1(Codice));
      if (!d.exec()) return 2;
    }
    db.commit();
  }
  bool ok = true;
  int effetti[2] = {0, 0};
  double scrittore[2], nudo[2];
  for (int accorpato = 0; accorpato < 2; ++accorpato) {
    const QString file = dir.filePath(accorpato ? "accorpato.txt" : "singolo.txt");
    scrittore[accorpato] = orv::bench::MedianaMs(
        [&] {
          const orv::EsitoFlusso e = orv::CreaFlussoRiba(db, QString::fromLatin1(Codice), file, accorpato);
          ok = ok && e.scritto;
          effetti[accorpato] = e.effetti;
        },
        3);
    nudo[accorpato] = orv::bench::MedianaMs([&] { ok = ok && Nudo(db, accorpato, dir.filePath("nudo.txt")); }, 3);
  }
  if (!ok || effetti[0] != n) {
    std::printf("run failed\n");
    return 1;
  }
  std::printf("load average %s\n", qPrintable(orv::bench::carico()));
  const char* nomi[] = {"one effect per deadline", "grouped"};
  bool entro = true;
  for (int k = 0; k < 2; ++k) {
    std::printf("%s: %d effects, writer %.1f ms, bare read and padding %.1f ms, ratio %.2fx (target within 2x)\n",
                nomi[k], effetti[k], scrittore[k], nudo[k], scrittore[k] / nudo[k]);
    entro = entro && scrittore[k] <= 2 * nudo[k];
  }
  db.close();
  return orv::bench::Piccolo() || entro ? 0 : 1;
}
