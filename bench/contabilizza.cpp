// 500 first-note rows of invoices issued (DE) transferred to the accounting program as the first
// note's "Lancia trasferimento automatico" runs them: each through the document posting, the
// real accounting bridge and the accounting journal, then the row marked in the main database.
// Beside it, in the same run on a fresh copy of the same accounting database, the same 500
// registrations (the same lines and VAT line) entered through the journal services directly.
// Target: the transfer within 2 times the direct entry.
// On a shared machine one pass of each swings with the load: the two run in alternating order
// over several rounds, each round on fresh copies of the same prepared databases, and the
// median of the rounds' ratios is held to the target (the medians of the times beside it).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "accounting/core/TDM.h"
#include "apps/Orvilant_RK/ServiziAvvio.h"
#include "bench/DatabaseBench.h"
#include "bench/LudrafinBench.h"
#include "core/datamodule/TDM_RK.h"
#include "finance/primanota/BrogliaccioPN.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "platform/dataset/DataSetInCache.h"
#include "schema/defaults/RecordPredefiniti.h"

namespace {

// Milliseconds of the transfer of every first-note row; -1 on failure.
double Trasferimento(const QString& cartella, const QString& archivio, int n) {
  orv::TDM_RK dm(nullptr, cartella);
  if (!orv::bench::apri(dm.Connessione, archivio)) return -1;
  orv::RegistraServizi(dm);
  orv::BrogliaccioPN pn(dm);
  pn.Periodo.clear();
  pn.Anno.clear();
  if (!pn.Query()) return -1;
  pn.Seleziona(1);
  int posted = 0;
  pn.DopoContabilizza = [&posted](qint64, int r, const QString&) { posted += r > 0; };
  QElapsedTimer t;
  t.start();
  pn.TrasferimentoAutomatico();
  const double ms = t.nsecsElapsed() / 1e6;
  if (posted != n) {
    std::fprintf(stderr, "posted %d of %d\n", posted, n);
    return -1;
  }
  dm.Lancia_DLL_Ludrafin(QString(), "Finalizza", QVariantList{0}, nullptr);
  return ms;
}

// Milliseconds of the same registrations entered through the journal services; -1 on failure.
double Diretto(const QString& cartella, int n) {
  orv::contabilita::TDM tdm(cartella);
  tdm.AfterCreate();
  const QDate data(2024, 3, 15);
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < n; ++i) {
    const qint64 nreg = tdm.GetUltimaReg(2024);
    tdm.CopiaALocale(0, data);
    orv::DataSetInCache& r = tdm.TUnaReg();
    const struct {
      const char* conto;
      bool dare;
      double importo;
    } righe[] = {{"1001-0001-0001", true, 122}, {"2001-0001-0001", false, 22},
                 {"4001-0001-0001", false, 100}};
    int nriga = 0;
    for (const auto& l : righe) {
      r.Append();
      r.SetValue("NREG", nreg);
      r.SetValue("NRIGA", ++nriga);
      r.SetValue("DATA", data);
      r.SetValue("CAUSALE", 1);
      r.SetValue("LIBROIVA", 10);
      r.SetValue("DFATT", QDate(2024, 3, 10));
      r.SetValue("NFATT", QString::number(i + 1));
      r.SetValue("VALUTA", "EUR");
      r.SetValue("IVA_MP", "N");
      r.SetValue("CONTOSOTTOCONTO", QString::fromLatin1(l.conto));
      r.SetValue("DESCRIZIONE", "Fattura di VENDITA");
      r.SetValue(l.dare ? "DARE" : "AVERE", l.importo);
      r.SetValue("FATTURA", "S");
      if (!r.Post()) return -1;
    }
    orv::DataSetInCache& f = tdm.LocFatt();
    f.Append();
    f.SetValue("NREG", nreg);
    f.SetValue("ANNOREG", "2024");
    f.SetValue("CODIVA", "22");
    f.SetValue("VALUTA", "EUR");
    f.SetValue("IVA_PERC", 22.0);
    f.SetValue("IMPONIBILE", 100.0);
    f.SetValue("IVA", 22.0);
    f.SetValue("NONDED_PERC", 0.0);
    if (!f.Post() || !tdm.ConfermaRegistrazione(nreg, data, 1)) return -1;
  }
  return t.nsecsElapsed() / 1e6;
}

// Puts the prepared copy back in place of a database the last round wrote to.
bool Ripristina(const QString& modello, const QString& file) {
  QFile::remove(file);
  return QFile::copy(modello, file) &&
         QFile(file).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir fb, dir, diretta, modelli;
  if (orv::preparaFirebirdEmbedded(fb.path()).isEmpty()) return 2;
  orv::InterazioneRegistrata silenziosa;
  orv::InterazioneTemporanea nessunaFinestra(silenziosa);
  const int n = orv::bench::Dimensione(500, 5);
  const int giri = orv::bench::Dimensione(5, 1);
  const QString ponte = QDir(QCoreApplication::applicationDirPath()).filePath("../bin/libDLL_KQ.so");
  if (!QFile::link(QFileInfo(ponte).canonicalFilePath(), dir.filePath("libDLL_KQ.so"))) {
    std::fprintf(stderr, "accounting bridge not found: %s\n", qPrintable(ponte));
    return 2;
  }
  // The bridge opens the accounting database named beside it: every round keeps the folders
  // and gets fresh copies of the files.
  if (orv::bench::preparaContabilita(dir.path()).isEmpty() || orv::bench::creaLudrafin(diretta.path()).isEmpty()) return 2;
  const QString contabile = modelli.filePath("LUDRAFIN.FDB"), principale = modelli.filePath("OVRK.FDB");
  const QString archivio = dir.filePath("OVRK.FDB");
  if (!orv::bench::creaDatabase(archivio)) return 2;
  orv::bench::controlloTracciati(archivio, dir.path());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", "bench_archivio");
    if (!orv::bench::apri(db, archivio) || !orv::DoRecordPredefiniti(db)) return 2;
    QSqlQuery q(db);
    bool ok = q.exec("update or insert into ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA, DEDUCIBILITA) "
                     "values ('22', 'IVA 22', 22, 100) matching (CODICE)") &&
              q.exec("update or insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, CAUSALECONTABILE) "
                     "values ('FAT', 'Fattura', 'VEN', 1) matching (CODICE)") &&
              q.exec("insert into SOGGETTI (PROGRESSIVO, TIPOSOGG, RAGSOC, PARTITARIO) values "
                     "(1, 'C', 'CLIENTE', '1001-0001-0001')");
    db.transaction();
    QSqlQuery t(db), r(db), p(db);
    ok = ok &&
         t.prepare("insert into DOCT (PROGRESSIVO, TIPODOC, TIPODOC_FLAG, NUMERO, CODICE, DATAEMISS, "
                   "DATACREAZ, FILIDESTDOC, ANNO, CODIVA1, IMPO1, IVA1, TOTIMPONIBILE, TOTIVA, "
                   "TOTALEALORDORITENUTA, TOTALEANETTORITENUTA, TOTALEIVATO, RITACC, TRASPORTO, REGPN) "
                   "values (?, 'FAT', 'VEN', ?, ?, '2024-03-10', '2024-03-10', 1, 2024, '22', 100, 22, "
                   "100, 22, 122, 122, 122, 0, 0, 'S')") &&
         r.prepare("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, TIPORIGA, DESCRIZIONE, QTA, PREZZO, "
                   "TOTPARZ, CODIVAART, CONTABILITA, CALCOLALO) values (?, ?, 10, 'G', 'Riga', 1, 100, "
                   "100, '22', '4001-0001-0001', 'S')") &&
         p.prepare("insert into PN (PROGRESSIVO, DATA, OP1, OP2, OP3, TIPODOC, SUBTIPO, RIFDOC, NUMDOC, "
                   "VALIDATO, RAGSOC, RIFSOGG) values (?, '2024-03-15', 'NS. FATTURA', 'CLIENTE', '', "
                   "'DE', '', ?, ?, 'N', 'CLIENTE', 1)");
    for (int i = 1; ok && i <= n; ++i) {
      t.bindValue(0, i);
      t.bindValue(1, i);
      t.bindValue(2, QString::number(i));
      r.bindValue(0, i);
      r.bindValue(1, i);
      p.bindValue(0, i);
      p.bindValue(1, i);
      p.bindValue(2, i);
      ok = t.exec() && r.exec() && p.exec();
    }
    ok = ok && q.exec(QStringLiteral("alter sequence GEN_PN_ID restart with %1").arg(n + 1)) && db.commit();
    db.close();
    if (!ok) {
      std::fprintf(stderr, "main database not prepared\n");
      return 2;
    }
  }
  QSqlDatabase::removeDatabase("bench_archivio");
  if (!QFile::copy(dir.filePath("LUDRAFIN.FDB"), contabile) || !QFile::copy(archivio, principale)) return 2;

  std::vector<double> tempiTrasferimento, tempiDiretti, rapporti;
  std::printf("load average %s before the rounds\n", qPrintable(orv::bench::carico()));
  for (int giro = 0; giro < giri; ++giro) {
    if (!Ripristina(contabile, dir.filePath("LUDRAFIN.FDB")) || !Ripristina(principale, archivio) ||
        !Ripristina(contabile, diretta.filePath("LUDRAFIN.FDB")))
      return 2;
    // Alternating which goes first, so that a drift of the load weighs on both alike.
    double trasferimento = -1, diretto = -1;
    if (giro % 2 == 0) {
      trasferimento = Trasferimento(dir.path(), archivio, n);
      diretto = Diretto(diretta.path(), n);
    } else {
      diretto = Diretto(diretta.path(), n);
      trasferimento = Trasferimento(dir.path(), archivio, n);
    }
    if (trasferimento < 0 || diretto < 0) {
      std::printf("run failed\n");
      return 1;
    }
    tempiTrasferimento.push_back(trasferimento);
    tempiDiretti.push_back(diretto);
    rapporti.push_back(trasferimento / diretto);
    std::printf("round %d: transfer %.1f ms, direct %.1f ms, ratio %.2fx (load %s)\n", giro + 1,
                trasferimento, diretto, trasferimento / diretto, qPrintable(orv::bench::carico()));
    std::fflush(stdout);
  }
  const double trasferimento = orv::bench::Mediana(tempiTrasferimento);
  const double diretto = orv::bench::Mediana(tempiDiretti);
  std::printf("load average %s after the rounds\n", qPrintable(orv::bench::carico()));
  std::printf("%d first-note rows transferred through the bridge: median %.1f ms, %.2f ms a row\n", n,
              trasferimento, trasferimento / n);
  std::printf("the same registrations through the journal services: median %.1f ms, %.2f ms each\n",
              diretto, diretto / n);
  // Each round's two passes ran close in time, under much the same load: the median of their
  // ratios is what the target is held to.
  const double rapporto = orv::bench::Mediana(rapporti);
  std::printf("median of the rounds' ratios: %.2fx (from %.2fx to %.2fx), ratio of the medians %.2fx "
              "(target within 2x)\n",
              rapporto, *std::min_element(rapporti.begin(), rapporti.end()),
              *std::max_element(rapporti.begin(), rapporti.end()), trasferimento / diretto);
  return orv::bench::Piccolo() || rapporto <= 2 ? 0 : 1;
}
