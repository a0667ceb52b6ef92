// The data module's general services on a real database: a memory table uploaded into a table
// in one transaction, a table written to Excel in parts of 64000 rows, the selection marks, and
// the XML texts of the articles read back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "core/util/FileCsvExcel.h"
#include "platform/Excel.h"
#include "platform/dataset/MemTable.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::MemTable;
using orv::TipoDato;
using orv::test::CartellaListini;
using orv::test::EseguiSql;
using orv::test::ValoreSql;

// Tries the data module's general helpers on in-memory MemTable data and reads each result back
// from where it ended up: the database, the Excel files, the mark column or the parsed XML. A test
// declares the fields with AggiungiCampo, and righe then opens the table and fills it, so the
// fields have to come first. The module call follows. SetUp stops a test whose data module did not
// start, since the rest goes through dm.
class UtilitaListini : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dm); }
  CartellaListini cartella;
  std::unique_ptr<orv::TDMPexoral> dm = cartella.avvia();
};

// ASSERT macros return from the function they stand in, so this helper must be void. A failure
// here is recorded but does not stop the calling test.
void righe(MemTable& t, const QVector<QVector<QVariant>>& valori) {
  ASSERT_TRUE(t.Open());
  ASSERT_TRUE(t.AggiungiRighe(valori));
}

TEST_F(UtilitaListini, UploadSaltaLaRigaRifiutataEFallisceTuttoInsieme) {
  QSqlDatabase db = dm->Connessione();
  EseguiSql(db, "create table PROVA (ID integer not null primary key, NOME varchar(5))");
  // This older row tells whether the upload emptied the table first.
  EseguiSql(db, "insert into PROVA values (9, 'VECCH')");
  MemTable t;
  t.AggiungiCampo("CHIAVE", TipoDato::Intero);
  t.AggiungiCampo("TESTO", TipoDato::Testo, 30);
  // The second text has 12 characters: it fits the memory field of 30 but not the column of 5, so
  // the database is what refuses it.
  righe(t, {{1, "A"}, {2, "TROPPO LUNGO"}, {3, "C"}});
  // The two name lists pair up by position: CHIAVE goes to ID and TESTO to NOME.
  orv::EsitoUploadTabella e = dm->UploadTabella(t, "PROVA", {"ID", "NOME"}, {"CHIAVE", "TESTO"}, "(ID)", true);
  EXPECT_TRUE(e.ok) << e.errore.toStdString();
  EXPECT_EQ(e.scritte, 2);
  EXPECT_EQ(e.scartate, 1);
  // Row 9 was emptied out and row 2 refused, which leaves 1 and 3.
  EXPECT_EQ(ValoreSql(db, "select list(ID, ',') from (select ID from PROVA order by ID)").toString(), "1,3");

  // A failure other than a refused row undoes the emptying too.
  e = dm->UploadTabella(t, "PROVA", {"ID", "MANCA"}, {"CHIAVE", "TESTO"}, "(ID)", true);
  EXPECT_FALSE(e.ok);
  EXPECT_FALSE(e.errore.isEmpty());
  // The table still holds the two rows of the first upload, although this call too had asked for
  // emptying.
  EXPECT_EQ(ValoreSql(db, "select count(*) from PROVA").toInt(), 2);
  // Names that are not plain identifiers never reach the statement.
  e = dm->UploadTabella(t, "PROVA; delete from PROVA", {"ID"}, {"CHIAVE"}, "", false);
  EXPECT_FALSE(e.ok);
  e = dm->UploadTabella(t, "PROVA", {"ID"}, {"CHIAVE"}, "(ID) or 1=1", false);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(ValoreSql(db, "select count(*) from PROVA").toInt(), 2);
}

TEST_F(UtilitaListini, TabellaInExcelAPezziDiSessantaquattromila) {
  MemTable t;
  t.AggiungiCampo("SIGLA", TipoDato::Testo, 5);
  t.AggiungiCampo("N", TipoDato::Intero);
  QVector<QVector<QVariant>> valori;
  valori.reserve(130000);
  // 130000 rows make two full parts of 64000 and a last one of 2000.
  for (int i = 0; i < 130000; ++i) valori.push_back({QStringLiteral("ABB"), i});
  righe(t, valori);
  QString cartellaDest = cartella.cartella(), file = "MARCHE.XLS";
  dm->TableToXLS(t, cartellaDest, file, true, 1, "abb");
  const int attese[] = {64000, 64000, 2000};
  for (int parte = 1; parte <= 3; ++parte) {
    SCOPED_TRACE(parte);
    orv::CartellaExcel excel;
    const QString nome =
        orv::NomeFileExcelScritto(QDir(cartellaDest).filePath(QStringLiteral("MARCHE_%1.XLS").arg(parte)));
    ASSERT_TRUE(orv::ApriFileExcel(nome, excel, 1));
    // The header is repeated in every part, so the last rows are 64001, 64001 and 2001.
    EXPECT_EQ(excel.foglioAttivo()->ultimaRiga(), attese[parte - 1] + 1);  // with the header
  }
  // No empty fourth part may follow.
  EXPECT_FALSE(QFileInfo::exists(
      orv::NomeFileExcelScritto(QDir(cartellaDest).filePath(QStringLiteral("MARCHE_4.XLS")))));
  // A zip is expected next to the parts, its name starting with ABB although the call was given
  // abb.
  EXPECT_TRUE(QFileInfo::exists(QDir(cartellaDest).filePath("ABB_Small_1Y.zip")));
}

// A grid that shows only some codes of the table.
struct Griglia : orv::GrigliaSelezione {
  QString CampoColonna(const QString&) const override { return "CODICE"; }
  QVariantList ValoriMostrati(const QString&) const override { return {"B", "C"}; }
};

TEST_F(UtilitaListini, SegniDiSelezione) {
  MemTable t;
  t.AggiungiCampo("CODICE", TipoDato::Testo, 10);
  t.AggiungiCampo("SELEZIONATO", TipoDato::Testo, 1);
  righe(t, {{"A", "N"}, {"B", "N"}, {"C", "S"}, {"D", "N"}});
  // Joins the marks of all rows in order; the table starts as NNSN.
  auto segni = [&t] {
    QString s;
    for (int r = 0; r < t.RecordCount(); ++r) s += t.ValoreRiga(r, 1).toString();
    return s;
  };
  // Mode 0 acts on the current row alone, so the cursor is first put on A.
  t.First();
  dm->SelezionaRighe(t, 0, nullptr, "");
  EXPECT_EQ(segni(), "SNSN");
  // Mode 3 inverts every mark: SNSN becomes NSNS.
  dm->SelezionaRighe(t, 3, nullptr, "");
  EXPECT_EQ(segni(), "NSNS");
  // Mode 2 clears them all.
  dm->SelezionaRighe(t, 2, nullptr, "");
  EXPECT_EQ(segni(), "NNNN");
  Griglia griglia;
  // With a grid, mode 1 marks just the rows whose code the grid shows, B and C; without one,
  // below, it marks the whole table.
  dm->SelezionaRighe(t, 1, &griglia, "CODICE");
  EXPECT_EQ(segni(), "NSSN");
  dm->SelezionaRighe(t, 1, nullptr, "");
  EXPECT_EQ(segni(), "SSSS");
}

TEST_F(UtilitaListini, TestiXmlDegliArticoli) {
  MemTable t;
  t.AggiungiCampo("CODICE", TipoDato::Testo, 10);
  t.AggiungiCampo("PREZZO", TipoDato::Reale);
  t.AggiungiCampo("DATA", TipoDato::Data);
  t.AggiungiCampo("SELEZIONATO", TipoDato::Testo, 1);
  righe(t, {{"A&B", 40.5, QDate(2026, 3, 9), "S"}, {"C", 1234567.0, QVariant(), "N"}});
  // The last argument chooses the rows: 2 writes them all, 3 only those marked S.
  const QString xml = dm->FromTabellaToXML(t, "ARTICOLI", 2);
  EXPECT_EQ(dm->GetProvenienzaFromXML(xml), "ARTICOLI");
  QStringList valori;
  dm->GetValoreCampiFromXML("ARTICOLI", "CODICE", valori, xml);
  // The ampersand has to be escaped in the XML and come back unchanged.
  EXPECT_EQ(valori, (QStringList{"A&B", "C"}));
  dm->GetValoreCampiFromXML("ARTICOLI", "PREZZO", valori, xml);
  // Numbers come back with a decimal comma and without thousands separators.
  EXPECT_EQ(valori, (QStringList{"40,5", "1234567"}));
  dm->GetValoreCampiFromXML("ARTICOLI", "DATA", valori, xml);
  // A null date gives an empty text instead of being skipped, so the list keeps one value per row.
  EXPECT_EQ(valori, (QStringList{"09/03/2026", ""}));
  // Only the marked rows.
  dm->GetValoreCampiFromXML("ARTICOLI", "CODICE", valori, dm->FromTabellaToXML(t, "ARTICOLI", 3));
  EXPECT_EQ(valori, QStringList{"A&B"});
  EXPECT_TRUE(dm->FromTabellaToXML(t, "ALTRO", 2).isEmpty());

  // Text that is not XML, or another table: nothing.
  EXPECT_EQ(dm->GetProvenienzaFromXML("non è xml <"), "");
  dm->GetValoreCampiFromXML("ARTICOLI", "CODICE", valori, QVariant("non è xml <"));
  // The list still held A&B before the call, so a failed read must clear it.
  EXPECT_TRUE(valori.isEmpty());
  dm->GetValoreCampiFromXML("ALTRO", "CODICE", valori, xml);
  EXPECT_TRUE(valori.isEmpty());
}

}  // namespace
