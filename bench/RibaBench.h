#pragma once
// What the RiBa benchmarks share: the company and the banks a bank file names, and the floor of
// a bank file: the batch's effects read by the writers' statements and padded into the seven
// records by plain string code, without the layout tables.
// Header only: every bench/*.cpp is a program of its own.
#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

namespace orv::bench {

// The company (SIA code AB123) with its bank BANCA1 (ABI 03069, CAB 09606) and a customers'
// bank CLI1. False when a statement was refused.
inline bool BancheRiba(const QSqlDatabase& db) {
  QSqlQuery q(db);
  return q.exec("update or insert into PARAMETRI (CODDITTA, CODSIA, RAGSOC, PIVA) values ('000', 'AB123', "
                "'IMPIANTI NORD SRL', '09876543210') matching (CODDITTA)") &&
         q.exec("insert into BAPP (CODICE, ABI, CAB, IBAN, BANCA, AGENZIA, INTERNO) values ('BANCA1', "
                "'03069', '09606', 'IT60X0542811101000000123456', 'BANCA UNO', 'SEDE', 'S')") &&
         q.exec("insert into BAPP (CODICE, ABI, CAB, BANCA, AGENZIA, INTERNO) values ('CLI1', '05034', "
                "'11701', 'BANCO CLIENTI', 'AG. 1', 'N')");
}

namespace dettaglio {
inline QString A(const QString& v, int n) { return v.trimmed().left(n).leftJustified(n, QLatin1Char(' ')); }
inline QString N(const QString& v, int n) { return v.trimmed().left(n).rightJustified(n, QLatin1Char('0')); }
inline QString Cent(double v) { return QString::number(qRound64(v * 100)); }
}  // namespace dettaglio

// The batch `codice` written to `file` by hand: what the writers cost at least. False when nothing
// was read or written.
inline bool FlussoRibaNudo(const QSqlDatabase& db, const QString& codice, bool accorpato, const QString& file) {
  using namespace dettaglio;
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
  q.addBindValue(codice);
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

}  // namespace orv::bench
