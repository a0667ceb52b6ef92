// The year-end closing with reopening on a year of 200,000 journal rows over 2,000 sub-ledgers,
// beside its floor in the same run: one SQL statement computing the same account balances plus
// a bare prepared insert, in one transaction, of the rows the closing writes. Target: at most
// 2.5 times the floor. Under CTest's tiny run only the closing's balance is checked.
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

#include "accounting/books/yearend/Chiusure.h"
#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/TDM.h"
#include "bench/LudrafinBench.h"
#include "bench/Misura.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/TransazioneFb.h"

using namespace orv::contabilita;

namespace {

// The balances of the year by full code, and the rows written as a bare insert would write them.
bool floor(const QSqlDatabase& db, const QList<RegistrazioneScritta>& righe, int* conti) {
  // The groups are only counted, but stepping through them makes the client fetch each balance, so
  // the cost of the read falls inside the measure. The insert transaction is opened after this
  // read.
  QSqlQuery q(db);
  q.setForwardOnly(true);
  if (!q.exec("SELECT CONTOSOTTOCONTO, SUM(COALESCE(DARE, 0)) - SUM(COALESCE(AVERE, 0)) FROM REGISTRAZIONI "
              "WHERE DATA BETWEEN '2024-01-01' AND '2024-12-31' GROUP BY CONTOSOTTOCONTO"))
    return false;
  *conti = 0;
  while (q.next()) ++*conti;
  orv::TransazioneFb t(db);
  QSqlQuery ins(db);
  // Prepared once, inside the transaction, and reused for each row below. Causal 90 is fixed for
  // all the copies, and that is what lets togli delete them together with the closing's own rows.
  if (!ins.prepare("INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DESCRIZIONE, CAUSALE, VALUTA, "
                   "DARE, AVERE, NPROT) VALUES (?, ?, ?, ?, ?, 90, 'EUR', ?, ?, '')"))
    return false;
  for (const RegistrazioneScritta& r : righe)
    for (const RigaScritta& g : r.righe) {
      // The closing's rows are still in the table at this point, because togli runs after floor.
      // The offset gives the copies other numbers: registration 100002 is copied as 1000002.
      ins.bindValue(0, r.nreg + 900000);
      ins.bindValue(1, g.nriga);
      ins.bindValue(2, r.data);
      ins.bindValue(3, g.conto);
      ins.bindValue(4, g.descrizione);
      // A zero side is written as a NULL typed as double, not as 0. The balance statement above
      // wraps both columns in COALESCE, so such rows still add up.
      ins.bindValue(5, g.dare != 0 ? QVariant(g.dare) : QVariant(QMetaType::fromType<double>()));
      ins.bindValue(6, g.avere != 0 ? QVariant(g.avere) : QVariant(QMetaType::fromType<double>()));
      if (!ins.exec()) return false;
    }
  return t.conferma();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // 100,000 registrations make the 200,000 rows of the full run; the tiny run has 400
  // registrations and 800 rows.
  const int n = orv::bench::Dimensione(100000, 400);  // registrations of two rows each
  const int partitari = orv::bench::Dimensione(2000, 40);
  orv::preparaFirebirdEmbedded();
  orv::InterazioneRegistrata io;
  orv::InterazioneTemporanea conIo(io);
  // Declared before dm, so the data module is destroyed first and the folder is removed only
  // afterwards.
  QTemporaryDir dir;
  const QString db = orv::bench::creaLudrafin(dir.path());
  if (db.isEmpty()) return 1;
  TDM dm(dir.path());
  dm.AfterCreate();
  try {
    // Clients and suppliers, half the sub-ledgers each, against revenues and costs.
    EseguiContabile(dm.Conn(), QStringLiteral(R"(EXECUTE BLOCK AS
DECLARE I INTEGER = 0;
BEGIN
  INSERT INTO PDC (CONTO, CEPP, DESCR, VALUTA) VALUES ('1001', 'P', 'Clienti', 'EUR');
  INSERT INTO PDC (CONTO, SOTTOCONTO, CEPP, DESCR, VALUTA) VALUES ('1001', '0001', 'P', 'Clienti', 'EUR');
  INSERT INTO PDC (CONTO, CEPP, DESCR, VALUTA) VALUES ('2001', 'P', 'Fornitori', 'EUR');
  INSERT INTO PDC (CONTO, SOTTOCONTO, CEPP, DESCR, VALUTA) VALUES ('2001', '0001', 'P', 'Fornitori', 'EUR');
  INSERT INTO PDC (CONTO, CEPP, DESCR, VALUTA) VALUES ('9001', 'P', 'Stato patrimoniale', 'EUR');
  INSERT INTO PDC (CONTO, SOTTOCONTO, CEPP, DESCR, VALUTA) VALUES ('9001', '0001', 'P', 'Finale', 'EUR');
  INSERT INTO PDC (CONTO, SOTTOCONTO, CEPP, DESCR, VALUTA) VALUES ('9001', '0002', 'P', 'Iniziale', 'EUR');
  INSERT INTO PDC (CONTO, CEPP, DESCR, VALUTA) VALUES ('4001', 'E', 'Ricavi', 'EUR');
  INSERT INTO PDC (CONTO, SOTTOCONTO, CEPP, DESCR, VALUTA) VALUES ('4001', '0001', 'E', 'Vendite', 'EUR');
  INSERT INTO PDC (CONTO, SOTTOCONTO, CEPP, DESCR, VALUTA) VALUES ('4001', '0002', 'E', 'Acquisti', 'EUR');
  WHILE (I < %2) DO
  BEGIN
    INSERT INTO PDC (CONTO, SOTTOCONTO, PARTITARIO, CEPP, DESCR, VALUTA)
    VALUES (IIF(MOD(:I, 2) = 0, '1001', '2001'), '0001', 'P' || :I, 'P', 'Partitario ' || :I, 'EUR');
    I = I + 1;
  END
  I = 0;
  WHILE (I < %1) DO
  BEGIN
    INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DESCRIZIONE, CAUSALE, VALUTA, DARE, AVERE)
    VALUES (:I + 2, 1, DATEADD(MOD(:I, 365) DAY TO DATE '2024-01-01'),
            IIF(MOD(:I, 2) = 0, '1001-0001-P', '2001-0001-P') || MOD(:I, %2), 'Fattura', 10, 'EUR',
            IIF(MOD(:I, 2) = 0, 100 + MOD(:I, 7), 0), IIF(MOD(:I, 2) = 0, 0, 80 + MOD(:I, 5)));
    INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DESCRIZIONE, CAUSALE, VALUTA, DARE, AVERE)
    VALUES (:I + 2, 2, DATEADD(MOD(:I, 365) DAY TO DATE '2024-01-01'),
            IIF(MOD(:I, 2) = 0, '4001-0001', '4001-0002'), 'Fattura', 10, 'EUR',
            IIF(MOD(:I, 2) = 0, 0, 80 + MOD(:I, 5)), IIF(MOD(:I, 2) = 0, 100 + MOD(:I, 7), 0));
    I = I + 1;
  END
END)").arg(n).arg(partitari));
  } catch (const ErroreDatabase& e) {
    std::fprintf(stderr, "%s\n", e.testo().toUtf8().constData());
    return 1;
  }
  // The two codes must be among the 9001 accounts inserted above, and they are saved before the
  // first closing runs.
  dm.WriteStringIniFile("Conti", "Stato_Patrimoniale_Finale", "9001-0001");
  dm.WriteStringIniFile("Conti", "Stato_Patrimoniale_Iniziale", "9001-0002");
  dm.SaveIniFile();

  // Puts the journal back as it was seeded, so that each round closes the same year. The seeded
  // rows carry causal 10 and are not touched.
  auto togli = [&](const char* causali) {
    EseguiContabile(dm.Conn(), QStringLiteral("DELETE FROM REGISTRAZIONI WHERE CAUSALE IN (%1)").arg(QLatin1String(causali)));
  };
  EsitoAnnuale esito;
  std::vector<double> tempi, basi;
  int conti = 0;
  bool ok = true;
  for (int volta = 0; volta < 3 && ok; ++volta) {
    QElapsedTimer t;
    t.start();
    esito = ChiusuraRiaperturaConti(dm, 2024, true);
    tempi.push_back(double(t.nsecsElapsed()) / 1e6);
    // Exactly two registrations are required, which is also what makes the indexes 0 and 1 valid
    // in the checks after the loop.
    ok = esito.ok && esito.registrazioni.size() == 2;
    t.restart();
    // The floor needs the rows the closing has just returned, so it can only run second, and it is
    // skipped when the closing failed. A false result ends the loop.
    ok = ok && floor(dm.Conn(), esito.registrazioni, &conti);
    basi.push_back(double(t.nsecsElapsed()) / 1e6);
    // Runs after both times are stored, so the deletion weighs on neither.
    togli("90, 96, 99");
  }
  if (!ok) {
    std::fprintf(stderr, "chiusura non riuscita: %s\n", esito.errore.toUtf8().constData());
    return 1;
  }
  // The closing balances: assets and liabilities each against the closing account.
  double dare = 0, avere = 0;
  for (const RigaScritta& g : esito.registrazioni[0].righe) {
    dare += g.dare;
    avere += g.avere;
  }
  const int scritte = static_cast<int>(esito.registrazioni[0].righe.size() + esito.registrazioni[1].righe.size());
  // Half a cent absorbs the rounding of summed doubles. Each registration has one row per
  // sub-ledger plus two on the balance account: 2 * (2000 + 2) = 4004 rows in the full run, 84 in
  // the tiny one.
  if (std::fabs(dare - avere) > 0.005 || scritte != 2 * (partitari + 2)) {
    std::fprintf(stderr, "chiusura sbilanciata (%.2f / %.2f) o righe %d\n", dare, avere, scritte);
    return 1;
  }
  // With three rounds the median drops one slow round on either side.
  const double chiusura = orv::bench::Mediana(tempi), base = orv::bench::Mediana(basi);
  const double rapporto = chiusura / base;
  std::printf("%d righe, %d partitari, carico %s\n", 2 * n, partitari, orv::bench::carico().toUtf8().constData());
  std::printf("una istruzione SQL (%d saldi) e inserimento preparato di %d righe: %.1f ms\n", conti, scritte, base);
  std::printf("chiusura con riapertura: %.1f ms, rapporto %.2f (obiettivo <= 2.5)\n", chiusura, rapporto);
  return orv::bench::Piccolo() || rapporto <= 2.5 ? 0 : 1;
}
