#include "finance/scadenze/GraficoScadenze.h"

#include "core/util/FileCsvExcel.h"
#include "platform/Excel.h"
#include "platform/dataset/DataSet.h"

namespace orv {

bool ScriviGraficoScadenze(const DataSet& t, const QString& file, QString* errore) {
  CartellaExcel x;
  x.nuova(QStringLiteral("Andamento"));
  FoglioExcel& a = x.foglio(1);
  const QStringList titoli = {"ETICHETTA", "ENTRATE", "USCITE", "SALDO"};
  for (int c = 0; c < titoli.size(); ++c) a.impostaCella(1, c + 1, titoli[c]);
  const int et = t.FindField(QStringLiteral("ETICHETTA")), en = t.FindField(QStringLiteral("ENTRATE")),
            us = t.FindField(QStringLiteral("USCITE")), sa = t.FindField(QStringLiteral("SALDORIGA"));
  int riga = 1;
  double saldo = 0;
  QString corrente;
  for (int r = 0; r < t.RecordCount(); ++r) {
    const QString e = t.ValoreRiga(r, et).toString();
    if (riga == 1 || e != corrente) {
      corrente = e;
      ++riga;
      a.impostaCella(riga, 1, e);
      a.impostaCella(riga, 2, 0.0);
      a.impostaCella(riga, 3, 0.0);
    }
    a.impostaCella(riga, 2, a.cella(riga, 2).toDouble() + t.ValoreRiga(r, en).toDouble());
    a.impostaCella(riga, 3, a.cella(riga, 3).toDouble() + t.ValoreRiga(r, us).toDouble());
    saldo += t.ValoreRiga(r, sa).toDouble();
    a.impostaCella(riga, 4, saldo);
  }
  FoglioExcel& m = x.inserisciFoglio(2);
  m.rinomina(QStringLiteral("Movimenti"));
  const TabellaEsportazione tab = TabellaDaDataSet(t);
  for (int c = 0; c < tab.colonne.size(); ++c) m.impostaCella(1, c + 1, tab.colonne[c]);
  for (int r = 0; r < tab.righe.size(); ++r)
    for (int c = 0; c < tab.righe[r].size(); ++c) m.impostaCella(r + 2, c + 1, tab.righe[r][c]);
  if (riga > 1) {
    GraficoExcel g;
    g.riga = 2;
    g.colonna = 6;
    g.titolo = QStringLiteral("Entrate e uscite");
    for (int c = 2; c <= 3; ++c) g.serie.append({titoli[c - 1], 1, 2, riga, 1, c});
    x.aggiungiGrafico(g);
    g.riga = 18;
    g.titolo = QStringLiteral("Saldo");
    g.linee = true;
    g.serie = {{titoli[3], 1, 2, riga, 1, 4}};
    x.aggiungiGrafico(std::move(g));
  }
  return x.salva(NomeFileExcelScritto(file), errore);
}

}  // namespace orv
