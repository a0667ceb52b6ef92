// A document workbook read into an empty document: master data found or created in one
// transaction, ids remapped (holder, items, the job path), duplicates refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include "documents/output/ImportaXLS.h"
#include "platform/Excel.h"
#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv::test;
using Valori = QHash<QString, QVariant>;

// The fixture writes a workbook of six titled blocks, each block being a title, a row of column
// names and its records. Head and row blocks take their names from the document in memory, the
// master-data blocks from the database's own tables, so the workbook follows the schema the test
// runs on. Tests pass the saved file's path to XLSToDocumento, then look at the document in memory
// and at table counts taken before and after.
class CartellaDocumento : public DocumentoSuDatabase {
 protected:
  void SetUp() override { a.RegistraServizi(); }

  // The condition 1 = 0 returns no row, yet the result still describes the table's columns, so the
  // names are available even when the table is empty.
  QStringList Colonne(const QString& tabella) {
    QSqlQuery q(a.db());
    EXPECT_TRUE(q.exec("select * from " + tabella + " where 1 = 0"));
    QStringList c;
    for (int i = 0; i < q.record().count(); ++i) c << q.record().fieldName(i).toUpper();
    return c;
  }
  static QStringList Campi(const orv::MemTable& t) {
    QStringList c;
    for (const auto& f : t.Fields()) c << f.Nome.toUpper();
    return c;
  }
  // A block: title, the names, one row per record by the names' positions.
  int Blocco(orv::FoglioExcel& f, int riga, const QString& titolo, const QStringList& nomi,
             const QList<Valori>& record) {
    f.impostaCella(riga, 1, titolo);
    for (int c = 0; c < nomi.size(); ++c) f.impostaCella(riga + 1, c + 1, nomi[c]);
    int r = riga + 2;
    for (const Valori& v : record) {
      // Cells are placed by column name, not by the hash's own order, which is unspecified.
      // Columns that a record does not give stay empty.
      for (auto k = v.begin(); k != v.end(); ++k) {
        const int c = nomi.indexOf(k.key());
        // indexOf gives -1 for a key that is not among the names, so a misspelt column is reported
        // by its name.
        EXPECT_GE(c, 0) << k.key().toStdString();
        f.impostaCella(r, c + 1, k.value());
      }
      ++r;
    }
    // With the title on row 1 and the names on row 2, one record goes to row 3, r becomes 4 and
    // the next block starts at row 5, leaving row 4 empty.
    return r + 1;  // one empty row between blocks
  }
  // The ids 41, 900, 500, 12 and 15 belong to the workbook and tie its blocks together; the import
  // has to translate them. The code of job 15 is a parameter so that a test can make that one
  // record impossible to store.
  QString Cartella(const QString& codiceCommessa15 = "C-15") {
    orv::CartellaExcel x;
    x.nuova("Documento");
    orv::FoglioExcel& f = x.foglio(1);
    int r = Blocco(f, 1, "TESTATA_DOCUMENTO", Campi(a.testa()),
                   {{{"PROGRESSIVO", 41}, {"TIPODOC", "FAT"}, {"NUMERO", 77}, {"NUMERAZIONE", "77"},
                     {"ANNO", 2024}, {"DATAEMISS", "05/03/2024"}, {"FILIDESTDOC", 500},
                     {"ID_CLI", "SEDE"}, {"RAGSOC1", "Verdi Srl"}, {"COMMESSA", "12.15"},
                     {"_DESCRTIPODOC", "FATTURA"}}});
    r = Blocco(f, r, "DETTAGLIO_DOCUMENTO", Campi(a.righe()),
               {{{"PROGRESSIVO", 3}, {"RIFTESTA", 41}, {"NRIGA", 10}, {"ARTICOLO", 900},
                 {"DESCRIZIONE", "Cavo"}, {"QTA", 2}, {"PREZZO", 3}, {"CODIVAART", "022"}},
                {{"PROGRESSIVO", 4}, {"RIFTESTA", 41}, {"NRIGA", 20}, {"ARTICOLO", 0},
                 {"DESCRIZIONE", "Nota"}}});
    // CODLIS is added after the names read from the table, because the record gives a value for
    // it.
    r = Blocco(f, r, "ANAGRAFICA_ARTICOLI", Colonne("ARTICOLI") << "CODLIS",
               {{{"PROGRESSIVO", 900}, {"CODART", "X1"}, {"CODCOMPOSTO", "..X1"},
                 {"CODLIS", "MEF|X1"}}});
    r = Blocco(f, r, "CONNESSIONI_ARTICOLI", Colonne("CONNESSIONI"),
               {{{"ID", 70}, {"PROGRESSIVOART", 900}, {"LISTINO", "MEF"}}});
    r = Blocco(f, r, "ANAGRAFICHE_DOCUMENTO", Colonne("SOGGETTI"),
               {{{"PROGRESSIVO", 500}, {"TIPOSOGG", "C"}, {"IDENTIFICATIVO", "SEDE"},
                 {"RAGSOC", "Verdi Srl"}, {"PIVA", "01234567890"}}});
    // Job 15 has job 12 as its parent, which is the path "12.15" in the head's COMMESSA. Both jobs
    // point to subject 500 of the block before.
    Blocco(f, r, "COMMESSE_DOCUMENTO", Colonne("CANTIERI"),
           {{{"ID", 12}, {"PARENTID", 0}, {"CODICESTR", "C-12"}, {"COMMITTENTE", 500},
             {"CLIENTEFINALE", 500}},
            {{"ID", 15}, {"PARENTID", 12}, {"CODICESTR", codiceCommessa15}, {"COMMITTENTE", 500},
             {"CLIENTEFINALE", 500}}});
    const QString file = QDir(a.cartella()).filePath("documento.xlsx");
    // The file name is fixed and one test builds the workbook twice, so the earlier file goes
    // first.
    QFile::remove(file);
    QString errore;
    EXPECT_TRUE(x.salva(file, &errore)) << errore.toStdString();
    return file;
  }
  int Conta(const QString& tabella) { return a.Sql("select count(*) from " + tabella).toInt(); }
};

TEST_F(CartellaDocumento, AnagraficheCreateEIdRimappati) {
  // The counts are compared as differences, so records already in the database do not matter.
  const int articoli = Conta("ARTICOLI"), soggetti = Conta("SOGGETTI");
  ASSERT_TRUE(orv::XLSToDocumento(a.doc(), Cartella()))
      << a.interazione().testi().join('\n').toStdString();
  EXPECT_EQ(Conta("ARTICOLI"), articoli + 1);
  EXPECT_EQ(Conta("SOGGETTI"), soggetti + 1);
  const qint64 articolo = a.Sql("select PROGRESSIVO from ARTICOLI where CODCOMPOSTO = '..X1'").toLongLong();
  EXPECT_EQ(a.Sql("select count(*) from CONNESSIONI where PROGRESSIVOART = ?", {articolo}).toInt(), 1);
  const qint64 c12 = a.Sql("select ID from CANTIERI where CODICESTR = 'C-12'").toLongLong();
  const qint64 c15 = a.Sql("select ID from CANTIERI where CODICESTR = 'C-15'").toLongLong();
  ASSERT_GT(c12, 0);
  // The parent link must follow the new id of C-12, not the 12 written in the workbook.
  EXPECT_EQ(a.Sql("select PARENTID from CANTIERI where ID = ?", {c15}).toLongLong(), c12);
  // The job path 12.15 names the jobs as this database knows them.
  EXPECT_EQ(a.testa().Value("COMMESSA").toString(), QStringLiteral("%1.%2").arg(c12).arg(c15));
  const qint64 holder = a.Sql("select PROGRESSIVO from SOGGETTI where PIVA = '01234567890'").toLongLong();
  EXPECT_EQ(a.testa().Value("FILIDESTDOC").toLongLong(), holder);
  // The workbook's number 41 is dropped: the head is a record being inserted with number 0, and
  // below the rows' RIFTESTA changes from 41 to 0 to match.
  EXPECT_EQ(a.testa().Value("PROGRESSIVO").toLongLong(), 0);
  EXPECT_EQ(a.testa().State(), orv::StatoDataSet::Inserimento);
  ASSERT_EQ(a.righe().RecordCount(), 2);
  // Row 10 named item 900 in the workbook and must now carry the id the database gave to X1.
  EXPECT_EQ(a.DiRiga(10, "ARTICOLO").toLongLong(), articolo);
  EXPECT_EQ(a.DiRiga(10, "RIFTESTA").toLongLong(), 0);
  // A second import finds them all again.
  a.doc().CloseAllTabelle(false);
  // The same workbook is read again while the master data of the first import is still in the
  // database, so the counts must not grow a second time.
  ASSERT_TRUE(orv::XLSToDocumento(a.doc(), Cartella()));
  EXPECT_EQ(Conta("ARTICOLI"), articoli + 1);
  EXPECT_EQ(Conta("SOGGETTI"), soggetti + 1);
  EXPECT_EQ(a.Sql("select count(*) from CANTIERI where CODICESTR in ('C-12', 'C-15')").toInt(), 2);
}

TEST_F(CartellaDocumento, UnDocumentoGiaPresenteSiRifiuta) {
  ASSERT_TRUE(a.Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, NUMERO, DATAEMISS) values "
                       "(9, 'FAT', 77, DATE '2024-03-05')"));
  // The insert names neither NUMERAZIONE nor ANNO. This makes sure they hold 77 and 2024, the
  // workbook's values, before the test relies on the two documents being the same.
  ASSERT_EQ(a.Sql("select NUMERAZIONE || '|' || ANNO from DOCT").toString(), "77|2024");
  const int articoli = Conta("ARTICOLI");
  EXPECT_FALSE(orv::XLSToDocumento(a.doc(), Cartella()));
  ASSERT_EQ(a.interazione().messaggi.size(), 1);
  EXPECT_EQ(a.interazione().messaggi.first().testo,
            QString::fromUtf8("Si sta cercando di importare un documento già presente in archivio.\r"
                              "L'operazione NON è consentita per motivi di sicurezza.\r"
                              "FATTURA nr. 77  anno: 2024"));
  // An unchanged count shows that the refusal leaves no item behind, although X1 was unknown to
  // the database.
  EXPECT_EQ(Conta("ARTICOLI"), articoli);
}

TEST_F(CartellaDocumento, UnaCommessaCheNonEntraNonLasciaNullaDietro) {
  const int articoli = Conta("ARTICOLI"), soggetti = Conta("SOGGETTI"),
            connessioni = Conta("CONNESSIONI"), cantieri = Conta("CANTIERI");
  // A code longer than its column: the last write of the import fails.
  EXPECT_FALSE(orv::XLSToDocumento(a.doc(), Cartella(QString(300, u'X'))));
  // Items, subjects and connections come before the failing job, so equal counts here mean that
  // their inserts were undone too.
  EXPECT_EQ(Conta("ARTICOLI"), articoli);
  EXPECT_EQ(Conta("SOGGETTI"), soggetti);
  EXPECT_EQ(Conta("CONNESSIONI"), connessioni);
  EXPECT_EQ(Conta("CANTIERI"), cantieri);
  ASSERT_EQ(a.interazione().messaggi.size(), 1);
  EXPECT_TRUE(a.interazione().messaggi.first().testo.startsWith(
      "Importazione del documento non riuscita.\r"));
}

// Two failures must both end in false: a file that exists but holds plain text under an .xls name,
// and a path where there is no file.
TEST_F(CartellaDocumento, UnaCartellaCheNonSiApreDaFalso) {
  const QString file = QDir(a.cartella()).filePath("rotto.xls");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("niente");
  f.close();
  EXPECT_FALSE(orv::XLSToDocumento(a.doc(), file));
  EXPECT_FALSE(orv::XLSToDocumento(a.doc(), QDir(a.cartella()).filePath("manca.xlsx")));
}

}  // namespace
