// "Aggiorna P.D." of the accounting main window on a year of 200,000 journal rows, down to the
// last row, beside the floor of the same work: a bare forward-only read of the journal
// statement, every column of every row. Target: at most twice the floor, in the same run.
// Under CTest's tiny run (a few hundred rows) only the rows are checked, not the ratio.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/StrutturaLudrafin.h"
#include "accounting/core/TDM.h"
#include "accounting/ui/TFLudrafin.h"
#include "bench/LudrafinBench.h"
#include "bench/Misura.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/dataset/QueryDataSet.h"

using namespace orv::contabilita;

namespace {

double lettura(const QSqlDatabase& db, int nRighe) {
  QElapsedTimer t;
  t.start();
  QSqlQuery q(db);
  q.setForwardOnly(true);
  q.prepare(
      "select REGISTRAZIONI.*,PDC.DESCR AS LookConto  from REGISTRAZIONI\n"
      "left join PDC on REGISTRAZIONI.CONTOSOTTOCONTO=PDC.CSP\n"
      "where DATA>=:DaData\nAND DATA<=:AData\norder by DATA,NREG,NRIGA");
  q.bindValue(":DaData", QDate(2024, 1, 1));
  q.bindValue(":AData", QDate(2024, 12, 31));
  if (!q.exec()) return -1;
  qint64 righe = 0;
  const int colonne = q.record().count();
  QVariant v;
  while (q.next()) {
    for (int c = 0; c < colonne; ++c) v = q.value(c);
    ++righe;
  }
  return righe == nRighe ? t.nsecsElapsed() / 1e9 : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int nRighe = orv::bench::Dimensione(200000, 400);
  orv::preparaFirebirdEmbedded();
  orv::InterazioneRegistrata io;
  orv::InterazioneTemporanea conIo(io);
  QTemporaryDir dir;
  const QString db = orv::bench::creaLudrafin(dir.path());
  if (db.isEmpty()) return 1;
  TDM dm(dir.path());
  dm.AfterCreate();
  EseguiContabile(dm.Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, DESCR) VALUES ('1001', '0001', 'Cassa')");
  EseguiContabile(dm.Conn(), "INSERT INTO PDC (CONTO, SOTTOCONTO, DESCR) VALUES ('2001', '0001', 'Ricavi')");
  // Rows written by the server itself: 400 registrations a day of the year, two rows each.
  EseguiContabile(dm.Conn(), QStringLiteral(R"(EXECUTE BLOCK AS
DECLARE I INTEGER = 0;
BEGIN
  WHILE (I < %1) DO
  BEGIN
    INSERT INTO REGISTRAZIONI (NREG, NRIGA, DATA, CONTOSOTTOCONTO, DESCRIZIONE, VALUTA, DARE, AVERE,
                               NFATT, DFATT, NPROT)
    VALUES (:I / 2 + 1, MOD(:I, 2) + 1, DATEADD(MOD(:I / 2, 365) DAY TO DATE '2024-01-01'),
            IIF(MOD(:I, 2) = 0, '1001-0001', '2001-0001'), 'Registrazione di prova numero ' || :I,
            'EUR', IIF(MOD(:I, 2) = 0, 100.5, 0), IIF(MOD(:I, 2) = 1, 100.5, 0), :I, DATE '2024-01-01',
            LPAD(MOD(:I, 99999), 5, '0'));
    I = I + 1;
  END
END)").arg(nRighe));

  TFLudrafin finestra(dm, dir.path());
  finestra.show();
  finestra.EAnno->setValue(2024);
  double pavimento = 1e9, aggiorna = 1e9;
  for (int giro = 0; giro < 3; ++giro) {
    const double l = lettura(dm.Conn(), nRighe);
    if (l < 0) {
      std::fprintf(stderr, "lettura non riuscita\n");
      return 1;
    }
    pavimento = std::min(pavimento, l);
    QElapsedTimer t;
    t.start();
    finestra.actAggiornaPD();
    const double a = t.nsecsElapsed() / 1e9;
    if (dm.TRegistrazioni().RecordCount() != nRighe || finestra.rigaCorrente() != nRighe - 1) {
      std::fprintf(stderr, "righe %d, corrente %d\n", dm.TRegistrazioni().RecordCount(), finestra.rigaCorrente());
      return 1;
    }
    aggiorna = std::min(aggiorna, a);
  }
  const double rapporto = aggiorna / pavimento;
  std::printf("Aggiorna P.D. su %d righe: %.3f s; lettura nuda: %.3f s; rapporto %.2f (obiettivo <= 2)\n",
              nRighe, aggiorna, pavimento, rapporto);
  dm.RilasciaGiornale();
  return orv::bench::Piccolo() || rapporto <= 2.0 ? 0 : 1;
}
