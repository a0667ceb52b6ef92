// Export of a print's memory tables into a copy of an Excel template.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "accounting/books/print/EsportaExcel.h"
#include "platform/Excel.h"
#include "platform/dataset/MemTable.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

// Three detail rows and two head rows in memory tables, plus a temporary folder that receives both
// the templates and the exports. The tests write a template with modello, export into a copy of
// it, and read the result back with leggi.
class EsportazioneExcel : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("LUDRAFIN_NO_OPEN", "1");
    righe.AggiungiCampo("ID", TipoDato::Intero);
    righe.AggiungiCampo("DATA", TipoDato::Data);
    righe.AggiungiCampo("IMPORTO", TipoDato::Reale);
    righe.AggiungiCampo("NOTA", TipoDato::Testo, 20);
    ASSERT_TRUE(righe.Open());
    // The IDs run 1, 2, 1, so an export linked on ID has to gather the first and third rows under
    // head 1 although they are not adjacent. The amounts differ on each row and identify it in the
    // checks.
    const QList<QVariantList> dati{{1, QDate(2024, 1, 2), 10.5, "x"},
                                   {2, QDate(2024, 1, 3), 20.0, "y"},
                                   {1, QDate(2024, 1, 4), 30.0, "z"}};
    for (const QVariantList& r : dati) {
      ASSERT_TRUE(righe.Append());
      // Values go in by position, so each list must follow the order of the AggiungiCampo calls
      // above.
      for (int c = 0; c < r.size(); ++c) righe.SetValue(c, r[c]);
      ASSERT_TRUE(righe.Post());
    }
    testa.AggiungiCampo("ID", TipoDato::Intero);
    testa.AggiungiCampo("DESCR", TipoDato::Testo, 20);
    ASSERT_TRUE(testa.Open());
    for (const QVariantList& r : QList<QVariantList>{{1, "Primo"}, {2, "Secondo"}}) {
      ASSERT_TRUE(testa.Append());
      testa.SetValue(0, r[0]);
      testa.SetValue(1, r[1]);
      ASSERT_TRUE(testa.Post());
    }
  }
  // Builds a template of a title, an optional head row, one detail row and a closing row: 4 rows
  // with heads, 3 without. The counter r advances only on the last cell written in a row. The two
  // variants have different file names, so they can share the folder.
  QString modello(bool conTesta) {
    CartellaExcel x;
    x.nuova("Stampa");
    FoglioExcel& f = *x.foglioAttivo();
    int r = 1;
    f.impostaCella(r++, 1, "Estratto conto");
    if (conTesta) {
      f.impostaCella(r, 1, "{{Master.ID}}");
      f.impostaCella(r++, 2, "Cliente {{Master.DESCR}}");
    }
    f.impostaCella(r, 1, "{{Table.ID}}");
    f.impostaCella(r, 2, "{{Table.DATA}}");
    f.impostaCella(r, 3, "{{Table.IMPORTO}}");
    f.impostaCella(r++, 4, "Nota: {{Table.NOTA}}");
    f.impostaCella(r, 1, "Fine");
    const QString file = QDir(dir.path()).filePath(conTesta ? "Template mastrino.xlsx" : "Template.xlsx");
    EXPECT_TRUE(x.salva(file));
    return file;
  }
  // Reads the first sheet into lists. Sheet cells count from 1 and the lists from 0, so r[2][3] in
  // a test is row 3, column 4.
  QList<QVariantList> leggi(const QString& file) {
    CartellaExcel x;
    EXPECT_TRUE(x.apri(file));
    QList<QVariantList> righe;
    const FoglioExcel& f = x.foglio(1);
    for (int r = 1; r <= f.ultimaRiga(); ++r) {
      QVariantList riga;
      for (int c = 1; c <= f.ultimaColonna(); ++c) riga << f.cella(r, c);
      righe << riga;
    }
    return righe;
  }

  QTemporaryDir dir;
  MemTable righe, testa;
};

TEST_F(EsportazioneExcel, TesteCollegateConLeLoroRighe) {
  const EsitoEsportazione e = EsportaTemplateExcel(modello(true), righe, &testa, "ID", dir.path());
  ASSERT_TRUE(e.ok) << e.errore.toStdString();
  const auto r = leggi(e.file);
  // Title, head 1 with its two rows, head 2 with its single row, closing row: 1 + 3 + 2 + 1 = 7.
  ASSERT_EQ(r.size(), 7);
  EXPECT_EQ(r[0][0].toString(), "Estratto conto");
  EXPECT_EQ(r[1][0].toInt(), 1);
  EXPECT_EQ(r[1][1].toString(), "Cliente Primo");
  EXPECT_DOUBLE_EQ(r[2][2].toDouble(), 10.5);
  EXPECT_EQ(r[2][3].toString(), "Nota: x");
  EXPECT_DOUBLE_EQ(r[3][2].toDouble(), 30.0);
  EXPECT_EQ(r[4][1].toString(), "Cliente Secondo");
  EXPECT_DOUBLE_EQ(r[5][2].toDouble(), 20.0);
  EXPECT_EQ(r[6][0].toString(), "Fine");
}

TEST_F(EsportazioneExcel, SenzaTesteTutteLeRigheEDueEsportazioniDistinte) {
  const QString m = modello(false);
  const EsitoEsportazione a = EsportaTemplateExcel(m, righe, nullptr, QString(), dir.path());
  const EsitoEsportazione b = EsportaTemplateExcel(m, righe, nullptr, QString(), dir.path());
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_NE(a.file, b.file);
  const auto r = leggi(a.file);
  // Without heads the detail row is repeated for all three records: title, 3 rows, closing row.
  ASSERT_EQ(r.size(), 5);
  EXPECT_EQ(r[1][1].toDate(), QDate(2024, 1, 2));
  EXPECT_EQ(leggi(m).size(), 3) << "the template stays as it was";
}

TEST_F(EsportazioneExcel, ModelloMancante) {
  // A template that does not exist is reported through the result, with ok false and a message,
  // not by an exception.
  const EsitoEsportazione e =
      EsportaTemplateExcel(QDir(dir.path()).filePath("manca.xlsx"), righe, nullptr, QString(), dir.path());
  EXPECT_FALSE(e.ok);
  EXPECT_FALSE(e.errore.isEmpty());
  // A bare template name is joined to the program folder, while an absolute path comes back
  // unchanged.
  EXPECT_EQ(PercorsoTemplate("Template stampa mastrino.xls", "/opt/programma"),
            "/opt/programma/Template stampa mastrino.xls");
  EXPECT_EQ(PercorsoTemplate("/altrove/t.xlsx", "/opt/programma"), "/altrove/t.xlsx");
}

}  // namespace
}  // namespace orv::contabilita
