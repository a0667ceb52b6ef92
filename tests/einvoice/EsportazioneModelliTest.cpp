// The export of a component's datasets through an Excel template: rows repeated per record of the
// dataset they name, the workbook written under the export name and opened; a template not found
// writes nothing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QObject>

#include "einvoice/EsportazioneModelli.h"
#include "platform/Excel.h"
#include "platform/dataset/MemTable.h"
#include "tests/einvoice/SupportoFatturaPA.h"

namespace orv::test {
namespace {

// Builds an open two-column table and makes it a child of padre. The object name is what the
// template's placeholders refer to, so it must be set for the export to find the table. Each row
// needs two values, in the order CODICE, IMPORTO.
MemTable* Tabella(QObject* padre, const char* nome, const QList<QVariantList>& righe) {
  auto* t = new MemTable(padre);
  t->setObjectName(QLatin1String(nome));
  t->AggiungiCampo("CODICE", TipoDato::Testo, 20);
  t->AggiungiCampo("IMPORTO", TipoDato::Reale);
  EXPECT_TRUE(t->Open());
  for (const QVariantList& r : righe) {
    t->Append();
    t->SetValue(0, r.at(0));
    t->SetValue(1, r.at(1));
    t->Post();
  }
  return t;
}

// Reads a sheet back from cell 1,1, each row as wide as the last used column, with empty cells as
// invalid QVariants. A sheet number past the end gives an empty list.
QList<QVariantList> Celle(const QString& file, int foglio = 1) {
  CartellaExcel x;
  EXPECT_TRUE(x.apri(file)) << file.toStdString();
  QList<QVariantList> righe;
  if (foglio > x.numeroFogli()) return righe;
  const FoglioExcel& f = x.foglio(foglio);
  for (int r = 1; r <= f.ultimaRiga(); ++r) {
    QVariantList riga;
    for (int c = 1; c <= f.ultimaColonna(); ++c) riga << f.cella(r, c);
    righe << riga;
  }
  return righe;
}

TEST(EsportazioneModelli, OgniRigaRipetutaPerIlSuoDatasetEApertaUnaVolta) {
  Archivio a;
  QObject componente;
  Tabella(&componente, "CANTIERI", {{"MAIN", 10.5}, {"MAIN.01", 20.0}});
  Tabella(&componente, "Totali", {{"T", 30.5}});
  CartellaExcel m;
  m.nuova("Commesse");
  FoglioExcel& f = *m.foglioAttivo();
  f.impostaCella(1, 1, "Totali commessa");
  f.impostaCella(2, 1, "{{CANTIERI.CODICE}}");
  // The name is in lower case on purpose: datasets are matched without regard to case, as with
  // TOTALI further down for the table named Totali.
  f.impostaCella(2, 2, "{{cantieri.IMPORTO}}");
  // A placeholder alone in its cell keeps the number, as in the column before; inside other text
  // it becomes text, so 20.0 is written as "Euro 20".
  f.impostaCella(2, 3, "Euro {{CANTIERI.IMPORTO}}");
  f.impostaCella(3, 1, "Totale");
  f.impostaCella(3, 2, "{{TOTALI.IMPORTO}}");
  // A row naming an unknown dataset is left out: the expected sheet ends at the Totale row.
  f.impostaCella(4, 1, "{{SCONOSCIUTO.X}}");
  FoglioExcel& g = m.inserisciFoglio(2);
  g.impostaCella(1, 1, "{{Totali.CODICE}}");
  // The template is stored with the _template_ prefix, while the export is asked for by the name
  // without it.
  ASSERT_TRUE(m.salva(QDir(a.p.cartella()).filePath("_template_Totali commessa.xlsx")));

  a.p.dm().LanciaGenerico("Totali commessa.xlsx", &componente);
  ASSERT_EQ(a.p.interazione.fileMostrati.size(), 1);
  const QString file = a.p.interazione.fileMostrati.at(0);
  // The result does not take the template's name: it is written under the export name in a TEMP
  // folder.
  EXPECT_EQ(QFileInfo(file).fileName().toStdString(), "~Temp~OV~export_xls~0.xlsx");
  EXPECT_EQ(QFileInfo(QFileInfo(file).absolutePath()).fileName().toStdString(), "TEMP");
  const QList<QVariantList> attese{{"Totali commessa", QVariant(), QVariant()},
                                   {"MAIN", 10.5, "Euro 10.5"},
                                   {"MAIN.01", 20.0, "Euro 20"},
                                   {"Totale", 30.5, QVariant()}};
  EXPECT_EQ(Celle(file), attese);
  EXPECT_EQ(Celle(file, 2), (QList<QVariantList>{{"T"}}));
  EXPECT_TRUE(a.p.interazione.messaggi.isEmpty());
}

// A dataset with a row is present, so the missing template is the only reason for nothing being
// written.
TEST(EsportazioneModelli, ModelloNonTrovatoNessunFileNessunMessaggio) {
  Archivio a;
  QObject componente;
  Tabella(&componente, "CANTIERI", {{"MAIN", 1.0}});
  a.p.dm().LanciaGenerico("Manca.xlsx", &componente);
  EXPECT_TRUE(a.p.interazione.fileMostrati.isEmpty());
  EXPECT_TRUE(a.p.interazione.messaggi.isEmpty());
}

}  // namespace
}  // namespace orv::test
