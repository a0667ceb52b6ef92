// Rows of a document from a worksheet written by the suite's own Excel writer: headers in any
// order, the defaults of missing columns and empty lines, the progress and its cancel button.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "documents/output/ImportaXLS.h"
#include "platform/Excel.h"
#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv::test;

// Writes small workbooks to disk, imports them into a new invoice and checks the rows that come
// out. SetUp registers the services and opens the new document, Foglio turns headings and lists of
// values into a file, and Colonna reads one field back over the document's rows. The tests cover
// default values, a progress that can be cancelled and a file that is not a workbook.
class ImportaCorpo : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    a.RegistraServizi();
    a.Nuovo({{"TIPODOC", "FAT"}, {"TIPODOC_FLAG", "VEN"}, {"DATAEMISS", QDate(2024, 5, 2)}});
  }
  // A workbook whose row 1 is `intestazioni` and whose rows follow.
  QString Foglio(const QStringList& intestazioni, const QList<QVariantList>& righe) {
    orv::CartellaExcel x;
    x.nuova("Righe");
    orv::FoglioExcel& f = x.foglio(1);
    for (int c = 0; c < intestazioni.size(); ++c) f.impostaCella(1, c + 1, intestazioni[c]);
    // Sheet cells count from 1 and row 1 holds the headings, so list row 0 lands on sheet row 2.
    // An invalid QVariant writes no cell, which is how a test makes an empty line.
    for (int r = 0; r < righe.size(); ++r)
      for (int c = 0; c < righe[r].size(); ++c)
        if (righe[r][c].isValid()) f.impostaCella(r + 2, c + 1, righe[r][c]);
    const QString file = QDir(a.cartella()).filePath("righe.xlsx");
    QString errore;
    EXPECT_TRUE(x.salva(file, &errore)) << errore.toStdString();
    return file;
  }
  QStringList Colonna(const char* campo) {
    QStringList v;
    for (int r = 0; r < a.righe().RecordCount(); ++r)
      v << a.righe().ValoreRiga(r, a.righe().FindField(campo)).toString();
    return v;
  }
};

TEST_F(ImportaCorpo, SenzaUmNeIvaIValoriPredefiniti) {
  // The headings are out of the usual order and one is in lower case, so columns must be matched
  // by name whatever the case. The second line has no cells at all.
  const QString file = Foglio({"prezzo", "DESCRIZIONE", "QTA"},
                              {{12.5, "Cavo", 2}, {QVariant(), QVariant(), QVariant()},
                               {3, "Tubo", 4}});
  ASSERT_TRUE(orv::ImportaCorpoXLS(a.doc(), file));
  // The empty line in the middle is kept as a row with defaults, not skipped.
  ASSERT_EQ(a.righe().RecordCount(), 3);
  EXPECT_EQ(Colonna("UM"), QStringList({"PZ", "PZ", "PZ"}));
  const QString iva = orv::CodiceIvaPredefinito(a.doc());
  EXPECT_EQ(Colonna("CODIVAART"), QStringList({iva, iva, iva}));
  EXPECT_EQ(Colonna("DESCRIZIONE"), QStringList({"Cavo", "", "Tubo"}));
  EXPECT_EQ(Colonna("TIPORIGA"), QStringList({"A", "A", "A"}));
  EXPECT_DOUBLE_EQ(a.DiRiga(10, "TOTPARZ").toDouble(), 25);
  // Rows are numbered by tens, so 30 is the third one, "Tubo", with 3 x 4 = 12.
  EXPECT_DOUBLE_EQ(a.DiRiga(30, "TOTPARZ").toDouble(), 12);
  EXPECT_EQ(Colonna("LTIPODOC"), QStringList({"FAT", "FAT", "FAT"}));
  // Ten rows or fewer show no progress.
  EXPECT_TRUE(a.interazione().avanzamenti.isEmpty());
}

TEST_F(ImportaCorpo, OltreDieciRigheConAvanzamentoAnnullabile) {
  QList<QVariantList> righe;
  for (int i = 1; i <= 12; ++i) righe.append({QStringLiteral("Riga %1").arg(i), i});
  // Twelve lines pass the limit of ten, so a progress opens, and the simulated user cancels it at
  // position 5.
  a.interazione().annullaAllaPosizione = 5;
  ASSERT_TRUE(orv::ImportaCorpoXLS(a.doc(), Foglio({"DESCRIZIONE", "QTA"}, righe)));
  ASSERT_EQ(a.interazione().avanzamenti.size(), 1);
  EXPECT_EQ(a.interazione().avanzamenti.first()->richiesta.titolo,
            "Importazione da foglio XLS...");
  EXPECT_TRUE(a.interazione().avanzamenti.first()->richiesta.annullabile);
  // The rows appended before the cancel stay.
  EXPECT_EQ(a.righe().RecordCount(), 5);
}

TEST_F(ImportaCorpo, UnFileCheNonEUnaCartellaDiLavoro) {
  const QString file = QDir(a.cartella()).filePath("righe.xls");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("non sono un foglio");
  // Closed before the import so that the text is on disk when the file is read.
  f.close();
  // The extension promises a workbook but the content is plain text: the import must return false
  // and add no row.
  EXPECT_FALSE(orv::ImportaCorpoXLS(a.doc(), file));
  EXPECT_EQ(a.righe().RecordCount(), 0);
}

}  // namespace
