// The catalogue's search frame and basket on a large price list.
//   bench_catalogo_listini [articles]   (default 1000000; 2000 under CTest)
// Targets: a prefix search until its first 100 rows are read into the frame's grid and painted within 1.5 x
// the bare PreparaQuery plus the fetch of 100 rows (same run, medians of five); a tick of an
// article with three discount sheets active and 500 articles already picked under 50 ms.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/DatabaseBench.h"
#include "bench/Misura.h"
#include "platform/FbClient.h"
#include "pricelist/data/ComandiListini.h"
#include "pricelist/data/StrutturaListino.h"
#include "pricelist/data/UDMPexoral.h"
#include "pricelist/ui/TFrameRicercaSuListino.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int articoli = orv::bench::Dimensione(1000000, 2000);
  if (argc > 1) articoli = std::max(1000, QString::fromLocal8Bit(argv[1]).toInt());
  QTemporaryDir dir;
  if (orv::preparaFirebirdEmbedded(QDir(dir.path()).filePath("firebird")).isEmpty()) return 2;
  if (orv::bench::Piccolo() && !orv::bench::creaDatabase(QDir(dir.path()).filePath("Pexoral.FDB")))
    return 2;
  orv::TDMPexoral dm(orv::AvvioListini{dir.path(), {}, {}});
  if (!dm.DataModuleCreate()) return 1;
  QSqlDatabase& db = dm.Connessione();
  if (!dm.CreaTabellaListino("BENCH")) return 1;

  // Manufacturer codes "A00".."Z99" spread over the partitions; a thousand articles each at a
  // million.
  QRandomGenerator g(20261227);
  QElapsedTimer t;
  t.start();
  dm.AttivaDisattivaIndiciTriggerListino("BENCH", false);
  db.transaction();
  {
    QHash<QString, QSqlQuery> preparate;
    for (int i = 0; i < articoli; ++i) {
      const QString sigla = QString(QChar(u'A' + int(g.bounded(26)))) +
                            QStringLiteral("%1").arg(g.bounded(100), 2, 10, QChar('0'));
      const QString tabella = orv::GetNomeTabella("BENCH", sigla);
      auto it = preparate.find(tabella);
      if (it == preparate.end()) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into %1 (SIGLACODICE, SIGLA, CODICE, DESCRIZIONE, "
                                 "PRZPUBBLICO, SC1) values (?, ?, ?, ?, ?, ?)")
                      .arg(tabella));
        it = preparate.insert(tabella, q);
      }
      const QString codice = QString::number(100000000 + i);
      it->addBindValue(sigla + codice);
      it->addBindValue(sigla);
      it->addBindValue(codice);
      it->addBindValue(QStringLiteral("ARTICOLO %1").arg(i));
      it->addBindValue(12.5);
      it->addBindValue(30.0);
      if (!it->exec()) {
        std::fprintf(stderr, "%s\n", qPrintable(it->lastError().text()));
        return 1;
      }
    }
  }
  db.commit();
  dm.AttivaDisattivaIndiciTriggerListino("BENCH", true);
  const double caricamento = double(t.nsecsElapsed()) / 1e9;

  const QString codice = QStringLiteral("M5");  // about 1 in 260 articles
  int righeNude = 0;
  const double nuda = orv::bench::MedianaMs([&] {
    orv::QueryListino q;
    if (dm.PreparaQuery(q, "", "BENCH", codice, "", false, -1, false) < 0) return;
    righeNude = 0;
    // A fetch reads the row's values, as any grid must.
    for (; righeNude < 100 && q.query.next(); ++righeNude)
      for (int c = 0; c < 52; ++c) q.query.value(c);
    q.chiudi();
  });

  orv::ComandiListini comandi(dm);
  orv::TFrameRicercaSuListino frame(dm, comandi);
  frame.resize(1200, 800);  // a window of the usual size: the rows it has room for are painted
  frame.InitFrame("BENCH", 16);
  frame.show();
  QApplication::processEvents();
  int righeMostrate = 0;
  const double mostrata = orv::bench::MedianaMs([&] {
    frame.EdCodice()->setEditText(codice);
    frame.Cerca(0);
    frame.Griglia()->viewport()->repaint();
    righeMostrate = frame.Modello().Lette();
  });

  // The basket: three sheets with a rule each, 500 articles picked, then one tick more.
  for (const char* s : {"S1", "S2", "S3"})
    if (dm.InserisciSchedaSconti(QStringLiteral("%1;BENCH;M50;;;;10;0;0;0;0;10;N;0;0;0;0;0;0;N;0;"
                                                "0;0;0;0;0;|")
                                     .arg(QLatin1String(s))) != QLatin1String("OK"))
      return 1;
  dm.TMemSchedeAttive.Close();
  dm.TMemSchedeAttive.Open();
  for (const char* s : {"S1", "S2", "S3"}) {
    dm.TMemSchedeAttive.Append();
    dm.TMemSchedeAttive.SetValue(0, QString::fromLatin1(s));
    dm.TMemSchedeAttive.Post();
  }
  frame.EdCodice()->setEditText(QString());
  frame.Cerca(0);
  frame.Modello().LeggiTutto();
  const int scelti = std::min(500, frame.Modello().Lette() - 6);
  for (int r = 0; r < scelti; ++r) frame.CommutaSelezione(r);
  std::vector<double> tempi;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer u;
    u.start();
    frame.CommutaSelezione(scelti + i);
    tempi.push_back(double(u.nsecsElapsed()) / 1e6);
  }
  const double spunta = orv::bench::Mediana(tempi);
  const int nelCarrello = dm.TMemSelezionati.RecordCount();

  std::printf("articoli %d (caricati in %.1f s), carico %s\n", articoli, caricamento,
              qPrintable(orv::bench::carico()));
  std::printf("ricerca \"%s\": PreparaQuery + 100 righe %.1f ms (%d righe); fino alle righe "
              "mostrate nella griglia %.1f ms (%d righe): %.2f x (obiettivo <= 1,5)\n",
              qPrintable(codice), nuda, righeNude, mostrata, righeMostrate,
              nuda > 0 ? mostrata / nuda : 0.0);
  std::printf("spunta con 3 schede e %d articoli nel carrello: %.1f ms (obiettivo < 50), "
              "carrello %d\n",
              scelti, spunta, nelCarrello);
  if (nelCarrello != scelti + 5) return 1;
  return 0;
}
