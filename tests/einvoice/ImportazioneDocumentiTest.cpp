// The wholesalers' document import on a real main database and a real IMPORTATI.FDB made as the
// program's start makes it: each coding's reader on small files written from the readers' own
// layouts (dBase tables by shapelib), what a reading lists, how a broken file stops it, the
// imported marks, the ticks and the filter, and the received e-invoices listed through the real
// bridge from a loopback service.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "einvoice/ImportazioneDocumenti.h"
#include "platform/Excel.h"
#include "platform/Zip.h"
#include "platform/dataset/MemTable.h"
#include "tests/einvoice/FixtureImportaDoc.h"
#include "tests/einvoice/SupportoFatturaPA.h"
#include "tests/support/ScriviDbf.h"
#include "tests/support/ServerHttpLocale.h"

namespace orv::test {
namespace {

// A copy of one listed document, head and rows by field name. Being a copy, it keeps its values
// when a later reading or filter changes the tables.
struct Documento {
  QVariantMap testa;
  QList<QVariantMap> righe;
};

class ImportaDoc : public ::testing::Test {
 protected:
  // testa and dettaglio name the two tables of a coding that reads them by name, as coding 0 does.
  // Calling this twice for one coding leaves it with two rows, which SenzaAutorizzazione uses on
  // purpose.
  void Autorizza(const QString& codifica, const QString& testa = QString(),
                 const QString& dettaglio = QString()) {
    imp_.Autorizza(codifica, testa, dettaglio);
  }
  void Scrivi(const QString& nome, const QByteArray& contenuto) { imp_.Scrivi(nome, contenuto); }
  void Importato(const QString& codifica, const QString& chiave) { imp_.Importato(codifica, chiave); }
  // The reading of a coding over the folder, as the window runs it.
  QList<Documento> Leggi(ImportazioneDocumenti& imp, const QString& codifica,
                         const QString& periodo = "GIUGNO", bool riuscita = true) {
    // The coding must be set before reading; InitGrossista answers with the coding itself, or "-1"
    // when it is refused.
    EXPECT_EQ(imp.InitGrossista(codifica), codifica);
    // The year is fixed, so fixtures that depend on the period need dates in 2024. With riuscita
    // false the reading has to fail, yet the documents listed before the stop are still returned.
    EXPECT_EQ(imp.Leggi(periodo, "2024"), riuscita) << a.p.interazione.testi().join("|").toStdString();
    return Elenco(imp);
  }
  // Copies the heads first, then gives each row to the document whose CODUNIVOCO equals the row's
  // CODUNIVOCO2. A row with no such document is dropped silently. Both tables are left at their
  // end, so a test has to move to a record before using the current one.
  static QList<Documento> Elenco(ImportazioneDocumenti& imp) {
    QList<Documento> out;
    MemTable& l = imp.TListaDoc();
    MemTable& r = imp.TDettDoc();
    for (bool c = l.First(); c && !l.Eof(); c = l.Next()) {
      Documento d;
      for (const CampoDataSet& f : l.Fields()) d.testa.insert(f.Nome, l.Value(f.Nome));
      out << d;
    }
    for (bool c = r.First(); c && !r.Eof(); c = r.Next()) {
      QVariantMap m;
      for (const CampoDataSet& f : r.Fields()) m.insert(f.Nome, r.Value(f.Nome));
      for (Documento& d : out)
        if (d.testa.value("CODUNIVOCO") == m.value("CODUNIVOCO2")) d.righe << m;
    }
    return out;
  }
  Archivio a;
  Importati imp_{a.p};
  // A reference into imp_, so it must stay declared after it.
  const QString& cartella = imp_.cartella;
};

// Codings 1 and 2: the key is number "/" year; a key that comes back later gets its rows into
// the document already listed; a short line gives empty texts and default numbers.
TEST_F(ImportaDoc, Codifica1DocumentiPerChiave) {
  Autorizza("1");
  // Numbers are written as whole digits with implied decimals: a QTA of 2500 is read as 2.5 and an
  // IMPORTO of 1234500 as 12.345.
  const auto riga = [](const char* numero, const char* codice, const char* qta) {
    return Fissa(1, {}, {{"ANNO", "2024"}, {"NUMERO", numero}, {"DATA", "20240615"},
                         {"CODICE", codice}, {"DESCRIZIONE", "Tubo"}, {"UM", "NR"},
                         {"QTA", qta}, {"IMPORTO", "1234500"}, {"RIFORDINE", "ORD 9"}});
  };
  // The quantity is overwritten with text of the same width, 11 characters, so the fields after it
  // keep their columns.
  QByteArray nonNumero = riga("0004567", "A3", "1");
  nonNumero.replace(120, 11, "abc        ");
  // The last line ends after 14 characters: five zeros, the year 2024 and five characters of the
  // number, which gives the key 00099/2024.
  Scrivi("a.txt", riga("0004567", "A1", "2500") + riga("0004567", "A2", "1000") +
                      riga("0004568", "B1", "1000") + nonNumero +
                      QByteArray("00000202400099\r\n"));
  Scrivi("b.csv", riga("0009999", "X", "1"));  // not a file of this reader
  ImportazioneDocumenti imp(a.p.dm());
  const QList<Documento> d = Leggi(imp, "1");
  // The keys are 0004567, 0004568 and 00099, each with /2024. The number 0009999 from the csv file
  // must not appear.
  ASSERT_EQ(d.size(), 3);
  EXPECT_EQ(d[0].testa["CODUNIVOCO"], "0004567/2024");
  EXPECT_EQ(d[0].testa["NUMERAZIONE"], "0004567/2024");
  EXPECT_EQ(d[0].testa["DATAEMISS"].toDate(), QDate(2024, 6, 15));
  EXPECT_EQ(d[0].testa["RIFORDINE"], "ORD 9");
  EXPECT_EQ(d[0].testa["TIPO"], "DDT");
  EXPECT_EQ(d[0].testa["STATO"], "0");
  EXPECT_EQ(d[0].testa["LISTINO"], "LISMEF");
  EXPECT_EQ(d[0].testa["KEYGEST"], "07");
  // The third row comes after a row of 0004568 in the file, and still joins the first document.
  ASSERT_EQ(d[0].righe.size(), 3);
  EXPECT_EQ(d[0].righe[0]["CODICE2"], "A1");
  EXPECT_DOUBLE_EQ(d[0].righe[0]["QTA"].toDouble(), 2.5);
  EXPECT_DOUBLE_EQ(d[0].righe[0]["IMPORTO"].toDouble(), 12.345);
  EXPECT_DOUBLE_EQ(d[0].righe[0]["TOTRIGA"].toDouble(), 2.5 * 12.345);
  EXPECT_DOUBLE_EQ(d[0].righe[2]["QTA"].toDouble(), 0);  // no number: the default
  // ID runs over the whole reading and not per document: A1 is 1, A2 is 2, B1 of the other
  // document is 3, and this row is 4.
  EXPECT_EQ(d[0].righe[2]["ID"].toInt(), 4);
  EXPECT_EQ(d[1].righe.size(), 1);
  // The short line: what it holds of the number, the year, no date.
  EXPECT_EQ(d[2].testa["CODUNIVOCO"], "00099/2024");
  // An empty date text gives 1 January 2000, the same default that DataMEF checks below.
  EXPECT_EQ(d[2].testa["DATAEMISS"].toDate(), QDate(2000, 1, 1));
  EXPECT_EQ(d[2].righe.value(0)["DESCRIZIONE"], "");
  // Reading twice lists each document once.
  EXPECT_TRUE(imp.Leggi("GIUGNO", "2024"));
  EXPECT_EQ(Elenco(imp).size(), 3);
}

// Coding 3: document, row and price lines.
TEST_F(ImportaDoc, Codifica3PrezzoDallImportoDellaRiga) {
  Autorizza("3");
  // The RA lines carry the quantity but no price. The price comes from the RB line with the same
  // document and row number.
  const auto ra = [](const char* nriga, const char* qta) {
    return Fissa(3, "RA", {{"TIPO", "RA"}, {"DOCUMENTO", "DDT77"}, {"NRIGA", nriga},
                           {"CODICE", "12345"}, {"PREFISSO", "ABB"}, {"UM", "PZ"}, {"QTA", qta}});
  };
  const auto rb = [](const char* nriga, const char* importo) {
    return Fissa(3, "RB", {{"TIPO", "RB"}, {"DOCUMENTO", "DDT77"}, {"NRIGA", nriga},
                           {"IMPORTO", importo}});
  };
  // The RB lines come in the opposite order to the RA lines, so they can only be matched by
  // number. The line of an unknown type in between has to be skipped without stopping the reading.
  Scrivi("s.dat", Fissa(3, "TA", {{"TIPO", "TA"}, {"NUMERO", "DDT77"}, {"DATA", "20240603"}}) +
                      ra("1", "0") + ra("2", "400000") + "ZZ altro\r\n" + rb("2", "1000000") +
                      rb("1", "1000000"));
  ImportazioneDocumenti imp(a.p.dm());
  const QList<Documento> d = Leggi(imp, "3");
  ASSERT_EQ(d.size(), 1);
  ASSERT_EQ(d[0].righe.size(), 2);
  EXPECT_EQ(d[0].righe[1]["CODICE"], "ABB12345");
  EXPECT_EQ(d[0].righe[1]["NRIGA"].toInt(), 2);
  EXPECT_DOUBLE_EQ(d[0].righe[1]["QTA"].toDouble(), 4);
  // The RB line holds the amount of the whole row: 1000000 is read as 10, and 10 over a quantity
  // of 4 gives a unit price of 2.5.
  EXPECT_DOUBLE_EQ(d[0].righe[1]["IMPORTO"].toDouble(), 2.5);
  EXPECT_DOUBLE_EQ(d[0].righe[1]["TOTRIGA"].toDouble(), 10);
  // The row without quantity keeps its zero price.
  EXPECT_DOUBLE_EQ(d[0].righe[0]["IMPORTO"].toDouble(), 0);
  // A zero quantity leaves nothing to divide by, so price and total stay 0 although the RB line
  // holds an amount.
  EXPECT_DOUBLE_EQ(d[0].righe[0]["TOTRIGA"].toDouble(), 0);
}

// Coding 5: "BV" lists a delivery note, anything else an invoice; the row total with its two
// discounts.
TEST_F(ImportaDoc, Codifica5TipoETotaleRiga) {
  Autorizza("5");
  // BOLLA alone differs in kind between the two heads and decides DDT or FAT. CHIAVE ties the R
  // line to K1, so K2 has no rows.
  const auto t = [](const char* chiave, const char* bolla) {
    return Fissa(5, "T", {{"TIPO", "T"}, {"CHIAVE", chiave}, {"DATA", "20240610"},
                          {"NUMERO", "N1"}, {"BOLLA", bolla}, {"CAUSALE", "VENDITA"}});
  };
  Scrivi("e.txt", t("K1", "BV") + t("K2", "FV") +
                      Fissa(5, "R", {{"TIPO", "R"}, {"CHIAVE", "K1"}, {"PREFISSO", "BTC"},
                                     {"CODICE", "A5"}, {"QTA", "2"}, {"IMPORTO", "100"},
                                     {"SC1", "10"}, {"SC2", "50"}, {"PREFISSO2", "BTI"},
                                     {"CODICE2", "Z9"}}));
  ImportazioneDocumenti imp(a.p.dm());
  const QList<Documento> d = Leggi(imp, "5");
  ASSERT_EQ(d.size(), 2);
  EXPECT_EQ(d[0].testa["TIPO"], "DDT");
  EXPECT_EQ(d[1].testa["TIPO"], "FAT");
  EXPECT_EQ(d[0].testa["CAUSALE"], "VENDITA");
  ASSERT_EQ(d[0].righe.size(), 1);
  EXPECT_EQ(d[0].righe[0]["CODICE"], "BTCA5");
  EXPECT_EQ(d[0].righe[0]["CODICE2"], "BTIZ9");
  // The discounts apply one after the other: 2 x 100 is 200, less 10% is 180, less 50% is 90.
  // Added together as 60% they would give 80.
  EXPECT_DOUBLE_EQ(d[0].righe[0]["TOTRIGA"].toDouble(), 90);
}

// Codings 6, 7 and 8: each one's numbers and defaults, the key coming back, and the line whose
// date is none stopping the reading with the documents read before still listed.
TEST_F(ImportaDoc, Codifiche678) {
  // One coding with the file name its reader accepts, a good line, a line with an impossible date,
  // and the numbers expected from the good one.
  struct Caso {
    const char* codifica;
    const char* file;
    QList<Valori> righe;  // the last one breaks the date
    double qta, molt, importo, totriga;
  };
  // Coding 6 writes plain numbers with a decimal comma; 3 x 2,5 gives 7.5, and MOLT 10 does not
  // enter the total. The other two imply their decimals: in coding 7 a QTA of 250 is 2.5 and an
  // IMPORTO of 12500 is 12.5, while in coding 8 a QTA of 200000 is 2 and an IMPORTO of 125000 is
  // 12.5. There MOLT 2500 becomes the whole number 2.
  const QList<Caso> casi = {
      {"6", "m.dd0",
       {{{"PREFISSO", "DDT"}, {"NUMERO", "0000123"}, {"DATA", "15/06/2024"}, {"QTA", "3"},
         {"IMPORTO", "2,5"}, {"MOLT", "10"}, {"CODICE", "abc"}},
        {{"PREFISSO", "DDT"}, {"NUMERO", "0000124"}, {"DATA", "31/02/2024"}}},
       3, 10, 2.5, 7.5},
      {"7", "s.txt",
       {{{"NUMERO", "0000123"}, {"DATA", "20240615"}, {"QTA", "250"}, {"MOLT", "1"},
         {"IMPORTO", "12500"}, {"TOTRIGA", "31250"}, {"PREFISSO", "ab"}, {"CODICE", "c"}},
        {{"NUMERO", "0000124"}, {"DATA", "20241301"}}},
       2.5, 1, 12.5, 31.25},
      {"8", "c.txt",
       {{{"NUMERO", "0000000123"}, {"DATA", "2024-06-15"}, {"QTA", "200000"},
         {"IMPORTO", "125000"}, {"TOTRIGA", "25000"}, {"MOLT", "2500"}, {"CODICE", "abc"}},
        {{"NUMERO", "0000000124"}, {"DATA", "2024-13-01"}}},
       2, 2, 12.5, 25},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.codifica);
    // The folder is emptied for each coding, so no file of the previous case is left to be read.
    QDir(cartella).removeRecursively();
    QDir().mkpath(cartella);
    const int codifica = QString(c.codifica).toInt();
    Autorizza(c.codifica);
    // The good line is written twice to show that a repeated key adds a second row and no second
    // document. The broken line is therefore the third, as the message must say.
    const QByteArray prima = Fissa(codifica, {}, c.righe[0]);
    Scrivi(c.file, prima + prima + Fissa(codifica, {}, c.righe[1]));
    a.p.interazione.messaggi.clear();
    ImportazioneDocumenti imp(a.p.dm());
    const QList<Documento> d = Leggi(imp, c.codifica, "GIUGNO", false);
    // Only the good document is listed: the line with the impossible date leaves nothing behind.
    ASSERT_EQ(d.size(), 1);
    ASSERT_EQ(d[0].righe.size(), 2);
    EXPECT_EQ(d[0].testa["DATAEMISS"].toDate(), QDate(2024, 6, 15));
    const QVariantMap& r = d[0].righe[0];
    EXPECT_DOUBLE_EQ(r["QTA"].toDouble(), c.qta);
    EXPECT_DOUBLE_EQ(r["MOLT"].toDouble(), c.molt);
    EXPECT_DOUBLE_EQ(r["IMPORTO"].toDouble(), c.importo);
    EXPECT_DOUBLE_EQ(r["TOTRIGA"].toDouble(), c.totriga);
    // Codes come back in capitals; for coding 7 the prefix "ab" and the code "c" are joined as
    // well. Only the start is compared.
    EXPECT_TRUE(r["CODICE"].toString().startsWith("ABC")) << r["CODICE"].toString().toStdString();
    ASSERT_EQ(a.p.interazione.messaggi.size(), 1);
    EXPECT_TRUE(a.p.interazione.messaggi[0].testo.startsWith(
        QStringLiteral("Errore nel file %1, riga 3: data non valida").arg(c.file)))
        << a.p.interazione.messaggi[0].testo.toStdString();
    // The window is usable again: ticking posts and counts.
    imp.TListaDoc().First();
    EXPECT_TRUE(imp.Seleziona(true));
    EXPECT_EQ(imp.Selezionati(), 1);
  }
  // Coding 6's key keeps its blanks: the first 23 characters as they stand.
  ImportazioneDocumenti imp(a.p.dm());
  Scrivi("m.dd0", Fissa(6, {}, {{"PREFISSO", "DDT"}, {"NUMERO", "12"}, {"DATA", "15/06/2024"}}));
  // The file of the last case is still in the folder and is removed before this reading.
  QDir(cartella).remove("c.txt");
  // Coding 6 was authorised in the loop. A second Autorizza would give it two rows, and
  // InitGrossista would then refuse it.
  const QList<Documento> d = Leggi(imp, "6");
  ASSERT_EQ(d.size(), 1);
  // Prefix of 3 characters, number filled with blanks to 10 and date of 10 make up the 23.
  EXPECT_EQ(d[0].testa["CODUNIVOCO"], "DDT12        15/06/2024");
}

// Coding 11: the e-shop's single archive, unpacked; a header before 2020 is not listed, a row
// with only its gross price gets it as net; a folder holding more than the archive reads
// nothing.
TEST_F(ImportaDoc, Codifica11ArchivioDelPortale) {
  Autorizza("11");
  // The two texts are written outside the import folder, because that folder may hold nothing but
  // the archive.
  const QString t = QDir(a.p.cartella()).filePath("T_DOC.TXT");
  const QString r = QDir(a.p.cartella()).filePath("R_DOC.TXT");
  // The R line points to its head by a key made of year, date and number: 2024, 20240612 and
  // DDT0000001. The second head differs by its 2019 date, which keeps it out of the list.
  for (const auto& [file, testo] :
       QList<QPair<QString, QByteArray>>{
           {t, Fissa(11, "T", {{"ANNO", "2024"}, {"DATA", "20240612"}, {"NUMERO", "DDT0000001"},
                               {"CAUSALE", "VE"}}) +
                   Fissa(11, "T", {{"ANNO", "2019"}, {"DATA", "20190612"}, {"NUMERO", "DDT0000002"}})},
           {r, Fissa(11, "R", {{"CHIAVE", "202420240612DDT0000001"}, {"CODICE", "M1"},
                               {"DESCRIZIONE", "Cavo"}, {"LORDO", "1250"}, {"QTA", "0"},
                               {"NETTO", "0"}, {"MOLT", "0"}})}}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(testo);
  }
  ASSERT_TRUE(creaZip(QDir(cartella).filePath("mef.zip"), {t, r}));
  ImportazioneDocumenti imp(a.p.dm());
  const QList<Documento> d = Leggi(imp, "11");
  ASSERT_EQ(d.size(), 1);
  EXPECT_EQ(d[0].testa["CODUNIVOCO"], "202420240612DDT0000001");
  EXPECT_EQ(d[0].testa["CAUSALE"], "VE");
  ASSERT_EQ(d[0].righe.size(), 1);
  // NETTO is 0, so the price comes from LORDO, where 1250 means 12.50.
  EXPECT_DOUBLE_EQ(d[0].righe[0]["IMPORTO"].toDouble(), 12.5);
  EXPECT_DOUBLE_EQ(d[0].righe[0]["QTA"].toDouble(), 0);
  // A multiplier of 0 is turned into 1, while the quantity of 0 above stays as it is.
  EXPECT_EQ(d[0].righe[0]["MOLT"].toInt(), 1);

  // Nothing is read: the list stays as the last reading left it.
  Scrivi("altro.txt", "x");
  // The second file makes the reading fail before the list is touched, so the one document read
  // earlier is still there.
  EXPECT_FALSE(imp.Leggi("GIUGNO", "2024"));
  EXPECT_EQ(Elenco(imp).size(), 1);
  ASSERT_FALSE(a.p.interazione.messaggi.isEmpty());
  EXPECT_EQ(a.p.interazione.messaggi.last().testo,
            "Nella cartella specificata deve essere presente il solo file compresso scaricato "
            "dal portale MEF.\rImportazione annullata");
}

// Coding 0: the discount that brings the gross price to the row's net one, and the period.
TEST_F(ImportaDoc, Codifica0TabelleDbf) {
  // This coding is given the names of its head and detail tables. The files written below have to
  // carry the same names.
  Autorizza("0", "T_DDT.DBF", "D_DDT.DBF");
  // Two heads, 5 June and 5 July: only the first falls within GIUGNO 2024.
  ASSERT_TRUE(scriviDbf(QDir(cartella).filePath("T_DDT.DBF"),
                        {{"TEDT", 'C', 8}, {"TENR", 'C', 10}, {"TEANNO", 'N', 4}, {"TECDO", 'C', 20}},
                        {{"20240605", "100", 2024, "VENDITA"}, {"20240705", "101", 2024, "LUGLIO"}}));
  // The expected discount for one detail row: pun is the gross unit price and pu the net price of
  // the whole row.
  struct Caso {
    double pun, pu, qta, molt, sc1;
  };
  // 10 x 2 is 20 gross, so a net of 16 gives 20% and 19.99 gives 0.05%. At 19.995 the difference
  // is half a cent and no discount results. A net of 25 is above the gross, and that row, which
  // also has a zero multiplier, gets 0 too.
  const QList<Caso> casi = {{10, 16, 2, 1, 20}, {10, 19.99, 2, 1, 0.05}, {10, 19.995, 2, 1, 0},
                            {10, 25, 2, 0, 0}};
  QList<QVariantList> righe;
  for (const Caso& c : casi)
    righe << QVariantList{2024, "100", "AFO", "AIN", "Riga", "seconda", c.qta, c.molt, c.pun, c.pu, "022"};
  righe << QVariantList{2024, "101", "LUG", "", "Luglio", "", 1, 1, 1, 1, "022"};
  ASSERT_TRUE(scriviDbf(QDir(cartella).filePath("D_DDT.DBF"),
                        {{"FTANNO", 'N', 4}, {"FTNR", 'C', 10}, {"FTAFO", 'C', 20}, {"FTAIN", 'C', 20},
                         {"FTDEX1", 'C', 40}, {"FTDEX2", 'C', 40}, {"FTQTA", 'N', 12, 3},
                         {"FTMLT0", 'N', 6}, {"FTPUN", 'N', 12, 4}, {"FTPU", 'N', 12, 4},
                         {"FTAIV", 'C', 3}},
                        righe));
  ImportazioneDocumenti imp(a.p.dm());
  const QList<Documento> d = Leggi(imp, "0");
  ASSERT_EQ(d.size(), 1);  // July's document is outside the period
  // The key is the number followed by the date: 100 and 20240605.
  EXPECT_EQ(d[0].testa["CODUNIVOCO"], "10020240605");
  EXPECT_EQ(d[0].testa["CAUSALE"], "VENDITA");
  ASSERT_EQ(d[0].righe.size(), casi.size());
  for (int i = 0; i < casi.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(d[0].righe[i]["SC1"].toDouble(), casi[i].sc1);
    // FTDEX1 and FTDEX2 are joined with one blank between them.
    EXPECT_EQ(d[0].righe[i]["DESCRIZIONE"], "Riga seconda");
    EXPECT_EQ(d[0].righe[i]["IVA"], "022");
  }
  // A missing table stops the reading with its name.
  QFile::remove(QDir(cartella).filePath("D_DDT.DBF"));
  // The head table is still present, so the failure comes from the detail table alone. The message
  // gives row 0, since no record of it was reached.
  EXPECT_FALSE(imp.Leggi("GIUGNO", "2024"));
  EXPECT_TRUE(a.p.interazione.messaggi.last().testo.startsWith("Errore nel file D_DDT.DBF, riga 0"))
      << a.p.interazione.messaggi.last().testo.toStdString();
}

// Coding 4: one record per row; the records of one key make one document.
TEST_F(ImportaDoc, Codifica4DocumentiDbf) {
  Autorizza("4");
  // The three key fields come first. The price is spread over two others, NETTVE and RECUVT.
  const QList<CampoDbf> campi = {{"TIPOMV", 'C', 2},  {"ANNOMV", 'N', 4}, {"NUDOMV", 'N', 8},
                                 {"DTMOMV", 'N', 8},  {"CPCSVE", 'C', 20}, {"DESCVE", 'C', 40},
                                 {"QTAVE", 'N', 10, 2}, {"NETTVE", 'N', 10, 3}, {"RECUVT", 'N', 10, 3}};
  // The first and third records share a key and a different document stands between them, so the
  // rows have to be grouped by key and not by position.
  ASSERT_TRUE(scriviDbf(QDir(cartella).filePath("documenti.dbf"), campi,
                        {{"DS", 2024, 1532, 20240604, "C1", "Uno", 2, 10, 1},
                         {"SD", 2024, 7, 20240605, "C2", "Due", 1, 5, 0},
                         {"DS", 2024, 1532, 20240604, "C3", "Tre", 3, 2, 0}}));
  ImportazioneDocumenti imp(a.p.dm());
  const QList<Documento> d = Leggi(imp, "4");
  ASSERT_EQ(d.size(), 2);
  // Type, year and number joined with a bar. The number alone goes to NUMERAZIONE.
  EXPECT_EQ(d[0].testa["CODUNIVOCO"], "DS|2024|1532");
  EXPECT_EQ(d[0].testa["TIPO"], "Spedizione");
  EXPECT_EQ(d[0].testa["NUMERAZIONE"], "1532");
  EXPECT_EQ(d[1].testa["TIPO"], "Sped. diretta");
  ASSERT_EQ(d[0].righe.size(), 2);
  // RECUVT is taken off NETTVE: 10 - 1 is 9, and 2 pieces make 18.
  EXPECT_DOUBLE_EQ(d[0].righe[0]["IMPORTO"].toDouble(), 9);
  EXPECT_DOUBLE_EQ(d[0].righe[0]["TOTRIGA"].toDouble(), 18);
}

// Coding 9: the brand through the conversion table; a line short of a field stops the reading.
TEST_F(ImportaDoc, Codifica9MarcaConvertitaERigaCorta) {
  Autorizza("9");
  // The conversion turns the brand ABC of the list ELFI into XYZ of LISTINI_METEL. QQQ gets no
  // entry, to test the brand that has no conversion.
  a.sql("insert into TABCONVERSIONI (ID, DALISTINO, DASIGLA, ALISTINO, ASIGLA) values "
        "(1, 'ELFI', 'ABC', 'LISTINI_METEL', 'XYZ')");
  const auto riga = [](const char* chiave, const char* marca) {
    return Csv(9, {}, {{"CHIAVE", chiave}, {"DATA", "14/06/2024"}, {"MARCA", marca},
                       {"CODICE", "4567890"}, {"CODICE2", "4567890"}, {"QTA", "1,5"},
                       {"IMPORTO", "2"}, {"TOTRIGA", "3"}, {"RIFORDINE", "A"}, {"RIFORDINE2", "B"}});
  };
  Scrivi("elfi.csv", "titoli\r\n" + riga("D1", "ABC") + riga("D1", "QQQ") + riga("D2", "ABC") +
                         "D3;x\r\n");
  ImportazioneDocumenti imp(a.p.dm());
  const QList<Documento> d = Leggi(imp, "9", "GIUGNO", false);
  ASSERT_EQ(d.size(), 2);
  EXPECT_EQ(d[0].testa["RIFORDINE"], "A B");
  ASSERT_EQ(d[0].righe.size(), 2);
  // Only CODICE2 takes the converted brand. CODICE keeps the original one, and a brand without a
  // conversion is used as it stands.
  EXPECT_EQ(d[0].righe[0]["CODICE2"], "XYZ4567890");
  EXPECT_EQ(d[0].righe[1]["CODICE2"], "QQQ4567890");
  EXPECT_EQ(d[0].righe[0]["CODICE"], "ABC4567890");
  EXPECT_DOUBLE_EQ(d[0].righe[0]["QTA"].toDouble(), 1.5);
  EXPECT_EQ(a.p.interazione.messaggi.last().testo,
            "Errore nel file elfi.csv, riga 5: la riga ha 2 campi, ne servono 32");
}

// Coding 10: one document per file; a quantity ",5"; an empty number takes the file's place.
TEST_F(ImportaDoc, Codifica10UnDocumentoPerFile) {
  Autorizza("10");
  // The quantity has no digit before its comma and must still be read as 0.5.
  const QByteArray riga = Csv(10, "R", {{"CODICE", "C1"}, {"QTA", ",5"}, {"IMPORTO", "3,372"}});
  Scrivi("1.csv", Csv(10, "T", {{"CHIAVE", "B1"}, {"DATA", "01/06/2024"}}) + riga);
  Scrivi("2.csv", Csv(10, "T", {{"CHIAVE", "B2"}, {"DATA", "no"}}) + riga);
  // No number and two rows: the key has to be made up, and both rows must reach that same
  // document.
  Scrivi("3.csv", Csv(10, "T", {{"CHIAVE", ""}, {"RIFORDINE", "R3"}}) + riga + riga);
  ImportazioneDocumenti imp(a.p.dm());
  const QList<Documento> d = Leggi(imp, "10");
  ASSERT_EQ(d.size(), 3);
  // The place counts from 0, so the third file gets "2".
  EXPECT_EQ(d[2].testa["CODUNIVOCO"], "2");
  EXPECT_EQ(d[2].testa["RIFORDINE"], "R3");
  // Here a date that can't be read becomes today's date. In codings 6, 7 and 8 it stops the
  // reading.
  EXPECT_EQ(d[1].testa["DATAEMISS"].toDate(), QDate::currentDate());
  ASSERT_EQ(d[2].righe.size(), 2);
  EXPECT_DOUBLE_EQ(d[2].righe[0]["QTA"].toDouble(), 0.5);
  // 0.5 x 3.372 is 1.686, rounded to the cent.
  EXPECT_DOUBLE_EQ(d[2].righe[0]["TOTRIGA"].toDouble(), 1.69);
}

// Coding 12: the first data line is the document and a row; fewer than two lines: nothing.
TEST_F(ImportaDoc, Codifica12DocumentoERighe) {
  Autorizza("12");
  // Builds a data line usable both as head and as row, since this reader takes the first data line
  // as both. Only the VAT rate changes from line to line.
  const auto riga = [](const char* iva) {
    Valori v{{"CHIAVE", "E1"}, {"DATA", "03/06/2024"}, {"NETTO", "100"}, {"IVATO", "122"}};
    Valori r{{"MARCA", "BTI"}, {"CODICE", "C"}, {"QTA", "2"}, {"IMPORTO", "1,255"}, {"IVA", iva}};
    // One line carrying both layouts' fields.
    QStringList t = QString::fromUtf8(Csv(12, "T", v)).trimmed().split(';');
    // trimmed drops the line end, which would otherwise stick to the last field; it is put back
    // when the merged line is returned.
    QStringList f = QString::fromUtf8(Csv(12, "R", r)).trimmed().split(';');
    // Head values are laid over the row's line wherever they are not empty. The loop runs over the
    // head's fields, so the row layout must have at least as many.
    for (int i = 0; i < t.size(); ++i)
      if (!t[i].isEmpty()) f[i] = t[i];
    return f.join(';').toUtf8() + "\r\n";
  };
  Scrivi("a.csv", "titoli\r\n" + riga("22") + riga("10") + riga("22"));
  Scrivi("b.csv", "titoli\r\n");
  ImportazioneDocumenti imp(a.p.dm());
  const QList<Documento> d = Leggi(imp, "12");
  // The three data lines share the key E1. The second file holds only its titles and adds no
  // document.
  ASSERT_EQ(d.size(), 1);
  EXPECT_DOUBLE_EQ(d[0].testa["IVA"].toDouble(), 22);
  ASSERT_EQ(d[0].righe.size(), 3);
  // Numbering starts with the line that also served as head: it is not used up by the document.
  EXPECT_EQ(d[0].righe[0]["ID"].toInt(), 1);
  // The rate 22 becomes the code 022, while 10 gives an empty code here.
  EXPECT_EQ(d[0].righe[0]["IVA"], "022");
  EXPECT_EQ(d[0].righe[1]["IVA"], "");
  EXPECT_EQ(d[0].righe[0]["CODICE"], "BTIC");
  EXPECT_DOUBLE_EQ(d[0].righe[0]["TOTRIGA"].toDouble(), 2.51);
}

// The marks of what was imported, the ticks and the filter.
TEST_F(ImportaDoc, StatoSpunteEFiltro) {
  Autorizza("7");
  QByteArray testo;
  for (const char* n : {"A578", "570", "X12", "Y99"})
    testo += Fissa(7, {}, {{"NUMERO", n}, {"DATA", "20240615"}});
  Scrivi("n.txt", testo);
  // These keys are filled with blanks to seven characters, the form in which CODUNIVOCO holds them
  // for this coding.
  Importato("7", "A578   ");
  Importato("7", "570    ");
  Importato("7", "570    ");
  // X12 must still show state 0, because marks count only for their own coding.
  Importato("8", "X12    ");  // another coding's
  ImportazioneDocumenti imp(a.p.dm());
  int avvisi = 0;
  // Counts how often the list reports a changed selection, which is what a window needs to refresh
  // its button.
  imp.SelezioneCambiata = [&] { ++avvisi; };
  QList<Documento> d = Leggi(imp, "7");
  ASSERT_EQ(d.size(), 4);
  const QStringList stati = {d[0].testa["STATO"].toString(), d[1].testa["STATO"].toString(),
                             d[2].testa["STATO"].toString(), d[3].testa["STATO"].toString()};
  // One mark gives 1, two marks for the same key give 2, none gives 0.
  EXPECT_EQ(stati, (QStringList{"1", "2", "0", "0"}));

  struct Filtro {
    bool importati, daImportare;
    QString numero;
    int righe;
  };
  // The two flags work separately, and with both off nothing is shown. Blanks around the number
  // are ignored, but capitals count: "a5" does not find A578. A lone quote matches nothing and
  // must not break the filter. The last case shows all four again, which the row positions used
  // below rely on.
  for (const Filtro& f : QList<Filtro>{{false, false, "", 0}, {true, false, "", 2},
                                       {false, true, "", 2}, {true, true, "57", 2},
                                       {true, true, " 57 ", 2}, {true, true, "a5", 0},
                                       {true, true, "'", 0}, {true, true, "", 4}}) {
    imp.Filtra(f.importati, f.daImportare, f.numero);
    EXPECT_EQ(imp.TListaDoc().RecordCount(), f.righe) << f.numero.toStdString();
  }

  // Set back to zero so that only the three ticks below are counted, whatever the reading and the
  // filters have reported.
  avvisi = 0;
  for (int i = 0; i < 3; ++i) {
    // Seleziona works on the current record, so each document is made current first. Positions
    // count from 0.
    imp.TListaDoc().MoveTo(i);
    imp.Seleziona(true);
  }
  EXPECT_EQ(avvisi, 3);
  EXPECT_EQ(imp.DidascaliaImporta(), "Importa documenti selezionati (3)");
  for (int i = 0; i < 3; ++i) {
    imp.TListaDoc().MoveTo(i);
    imp.Seleziona(false);
  }
  // With no ticks left the caption has no number at all, not "(0)".
  EXPECT_EQ(imp.DidascaliaImporta(), "Importa documenti selezionati");

  // Forcing twice writes one row; removing deletes it and the next reading shows 0.
  imp.TListaDoc().MoveTo(2);
  // Confirms that position 2 is X12 before marks are written for it.
  ASSERT_EQ(imp.TListaDoc().Value("CODUNIVOCO"), "X12    ");
  EXPECT_TRUE(imp.ImpostaImportato(true));
  EXPECT_TRUE(imp.ImpostaImportato(true));
  // One row in spite of two calls, and the mark X12 has under coding 8 is not counted.
  EXPECT_EQ(imp.RigheImportate("X12    "), 1);
  // The state is read again from the stored marks, which shows that the 1 does not live in the
  // list alone. The reading rebuilds the list, so the position is set again.
  EXPECT_TRUE(imp.Leggi("GIUGNO", "2024"));
  imp.TListaDoc().MoveTo(2);
  EXPECT_EQ(imp.TListaDoc().Value("STATO").toString().toStdString(), "1");
  EXPECT_TRUE(imp.ImpostaImportato(false));
  EXPECT_EQ(imp.RigheImportate("X12    "), 0);
  EXPECT_TRUE(imp.Leggi("GIUGNO", "2024"));
  imp.TListaDoc().MoveTo(2);
  EXPECT_EQ(imp.TListaDoc().Value("STATO"), "0");
}

// Without a row for the coding (or with two) the coding is -1: nothing is read, force and
// remove do nothing.
TEST_F(ImportaDoc, SenzaAutorizzazione) {
  // The second call is deliberate: two rows for one coding are refused just like none.
  Autorizza("7");
  Autorizza("7");
  Scrivi("n.txt", Fissa(7, {}, {{"NUMERO", "A1"}, {"DATA", "20240615"}}));
  // Coding 7 has two rows, 8 has none, and "x" is not a number. All three end as -1.
  for (const char* codifica : {"7", "8", "x"}) {
    ImportazioneDocumenti imp(a.p.dm());
    EXPECT_EQ(imp.InitGrossista(codifica), "-1");
    EXPECT_EQ(imp.Provenienza, -1);
    EXPECT_EQ(imp.Didascalia, "Importazione documenti");
    // Reading still answers true, so the empty list is the only sign that nothing was read.
    EXPECT_TRUE(imp.Leggi("GIUGNO", "2024"));
    EXPECT_EQ(imp.TListaDoc().RecordCount(), 0);
    EXPECT_FALSE(imp.ImpostaImportato(true));
  }
}

// The folder button keeps the chosen folder in the coding's row, made its key first.
TEST_F(ImportaDoc, CartellaScelta) {
  Autorizza("5");
  ImportazioneDocumenti imp(a.p.dm());
  ASSERT_EQ(imp.InitGrossista("5"), "5");
  EXPECT_EQ(imp.Didascalia, "Importazione Voce 5");
  // Only the path is stored; the test does not create the folder.
  imp.ImpostaCartella("/tmp/altrove");
  // Queried on the connection that holds the authorisations, to check the stored row and not the
  // object's own copy.
  QSqlQuery q(a.p.dm().ConnessioneDocGrossisti);
  ASSERT_TRUE(q.exec("select CARTELLA from AUTORIZZAZIONI where CODIFICA='5'") && q.next());
  EXPECT_EQ(q.value(0), "/tmp/altrove");
  // Firebird lists the constraints in this system table. One entry shows that the key was created
  // along with the update.
  ASSERT_TRUE(q.exec("select count(*) from RDB$RELATION_CONSTRAINTS where "
                     "RDB$CONSTRAINT_NAME='PK_AUTORIZZAZIONI'") && q.next());
  EXPECT_EQ(q.value(0).toInt(), 1);
}

// The export writes the list with its rows, one line per row, as a workbook.
TEST_F(ImportaDoc, EsportaElencoConLeRighe) {
  Autorizza("7");
  // A1 has two rows and B2 one, so three lines are expected under the titles.
  Scrivi("n.txt", Fissa(7, {}, {{"NUMERO", "A1"}, {"DATA", "20240615"}, {"DESCRIZIONE", "Uno"}}) +
                      Fissa(7, {}, {{"NUMERO", "A1"}, {"DATA", "20240615"}, {"DESCRIZIONE", "Due"}}) +
                      Fissa(7, {}, {{"NUMERO", "B2"}, {"DATA", "20240615"}, {"DESCRIZIONE", "Tre"}}));
  ImportazioneDocumenti imp(a.p.dm());
  ASSERT_EQ(Leggi(imp, "7").size(), 2);
  const QString file = QDir(a.p.cartella()).filePath("elenco.xlsx");
  QString errore;
  ASSERT_TRUE(imp.EsportaElenco(file, &errore)) << errore.toStdString();
  // Cells by row and column, both counted from 1, with the titles in row 1.
  QMap<QPair<int, int>, QString> celle;
  ASSERT_TRUE(leggiCelleExcel(file, 1, [&](const CellaLetta& c, const InfoCartellaLetta&) {
    celle.insert({c.riga, c.colonna}, c.valore.toString());
    return true;
  }));
  int numerazione = 0, descrizione = 0;
  // The columns are found by their titles, so their order may change as long as both stay below
  // column 60. A 0 means the title was not found.
  for (int c = 1; c < 60; ++c) {
    if (celle.value({1, c}) == "NUMERAZIONE") numerazione = c;
    if (celle.value({1, c}) == "RIGA_DESCRIZIONE") descrizione = c;
  }
  ASSERT_GT(numerazione, 0);
  ASSERT_GT(descrizione, 0);
  EXPECT_EQ(celle.value({2, numerazione}), "A1     ");
  // The second line belongs to A1's second row: the document is repeated for each of its rows.
  EXPECT_EQ(celle.value({3, descrizione}), "Due");
  EXPECT_EQ(celle.value({4, numerazione}), "B2     ");
  // Row 4 is the last one; a further line would mean a row written twice.
  EXPECT_FALSE(celle.contains({5, numerazione}));
}

TEST(TipiFattureRicevute, OgniCodice) {
  // TD01, TD24 and TD26 share one name. A code without a name, such as TD27, and an empty code
  // both give an empty text and not a general one.
  const QList<QPair<const char*, const char*>> casi = {
      {"TD01", "Fattura"}, {"TD24", "Fattura"}, {"TD26", "Fattura"},
      {"TD02", "Acc./Ant. su fattura"}, {"TD03", "Acc./Ant. su parcella"},
      {"TD04", "Nota di credito"}, {"TD05", "Nota di Debito"}, {"TD06", "Parcella"},
      {"TD07", "Fattura semplificata"}, {"TD08", "Nota di credito semplificata"},
      {"TD27", ""}, {"", ""}};
  for (const auto& [codice, tipo] : casi) EXPECT_EQ(TipoDocumentoRicevuto(codice), tipo) << codice;
}

TEST(DataMEF, Parti) {
  // Year, month and day are cut from characters 1-4, 5-6 and 7-8. A part that is no number takes
  // its default, so "2024xx15" falls in January. Three numbers that form no date give an invalid
  // one. In "15/06/2024" the parts are "15/0", "6/" and "20": the first two are no numbers and
  // come from the text read as a date, the day is 20.
  const QList<QPair<const char*, QDate>> casi = {{"20240615", QDate(2024, 6, 15)},
                                                 {"2024xx15", QDate(2024, 1, 15)},
                                                 {"", QDate(2000, 1, 1)},
                                                 {"20241301", QDate()},
                                                 // A date text lends only the parts
                                                 // that are no number.
                                                 {"15/06/2024", QDate(2024, 6, 20)}};
  for (const auto& [testo, data] : casi) EXPECT_EQ(CalcolaDataMEF(testo), data) << testo;
}

// Coding 100 through the real bridge and a loopback service: the sender under CAUSALE, the kind
// by its code, the total read after its points became commas, the state from the documents'
// notes.
class FattureRicevute : public ImportaDoc {
 protected:
  // Everything the bridge needs is ready before the test body: the library in the test's folder,
  // the service address in the parameters, and the authorisation for coding 100.
  void SetUp() override {
    ASSERT_TRUE(QFile::link(QStringLiteral(ORV_BIN_DIR "/libUFEOV.so"),
                            QDir(a.p.cartella()).filePath("libUFEOV.so")));
    a.sql("update PARAMETRI set FPA_URL=?, FPA_UTENTE='utente', FPA_PWD='segreto'",
          {servizio.url(QString())});
    Autorizza("100");
  }
  // Publishes the June list and one XML per invoice, from pairs of serial, document type and
  // total. Identifier and file name follow the position, so the first invoice is IDSDI1 in
  // IT05550001231.xml.
  void Pubblica(const QList<QPair<QString, QPair<QString, QString>>>& fatture) {
    QByteArray elenco;
    QFile f(QStringLiteral(ORV_TEST_DATA "/ricevuta_completa.xml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray modello = f.readAll();
    int n = 0;
    for (const auto& [seriale, tipoTotale] : fatture) {
      ++n;
      elenco += (seriale + ";IDSDI" + QString::number(n) + ";2024-06-11;IT0555000123" +
                 QString::number(n) + ".xml\n")
                    .toUtf8();
      QByteArray xml = modello;
      // The text replaced must match the model file to the letter. If it differed, nothing would
      // be replaced and each invoice would keep the model's own type and total.
      xml.replace("<TipoDocumento>TD01</TipoDocumento>",
                  ("<TipoDocumento>" + tipoTotale.first + "</TipoDocumento>").toUtf8());
      xml.replace("<ImportoTotaleDocumento>500.00</ImportoTotaleDocumento>",
                  ("<ImportoTotaleDocumento>" + tipoTotale.second + "</ImportoTotaleDocumento>").toUtf8());
      servizio.pubblica("/ricevute/" + seriale, xml);
    }
    // The path carries the first and last day of June, so these invoices are found only when
    // GIUGNO 2024 is read.
    servizio.pubblica("/ricevute?dal=2024-06-01&al=2024-06-30", elenco);
  }
  // As a member it is already built when SetUp asks for its address, and it lasts for the whole
  // test.
  ServerHttpLocale servizio;
};

TEST_F(FattureRicevute, ElencateConIlLoroStato) {
  // The total of S2 is in the Italian form on purpose: turning points into commas makes it
  // "4,567,50", which is no number. S3 has a type without a name.
  Pubblica({{"S1", {"TD07", "4567.50"}}, {"S2", {"TD08", "4.567,50"}}, {"S3", {"TD27", "1"}}});
  // The identifier is found inside longer notes. S1 is in one document, S2 in two and S3 in none,
  // which gives the states 1, 2 and 0.
  a.sql("insert into DOCT (PROGRESSIVO, NOTE) values (90000, 'x [IdentificativoSDI=IDSDI1] y')");
  a.sql("insert into DOCT (PROGRESSIVO, NOTE) values (90001, '[IdentificativoSDI=IDSDI2]')");
  a.sql("insert into DOCT (PROGRESSIVO, NOTE) values (90002, '[IdentificativoSDI=IDSDI2]')");
  ImportazioneDocumenti imp(a.p.dm());
  const QList<Documento> d = Leggi(imp, "100");
  ASSERT_EQ(d.size(), 3);
  EXPECT_EQ(d[0].testa["CODUNIVOCO"], "S1");
  EXPECT_EQ(d[0].testa["TIPO"], "Fattura semplificata");
  EXPECT_EQ(d[1].testa["TIPO"], "Nota di credito semplificata");
  EXPECT_EQ(d[2].testa["TIPO"], "");
  EXPECT_EQ(d[0].testa["CAUSALE"], "Mario Rossi");
  EXPECT_EQ(d[0].testa["NUMERAZIONE"], "77/B");
  // The issue date comes from the invoice itself and lies in May. The invoice is listed under June
  // because the service is asked by date received.
  EXPECT_EQ(d[0].testa["DATAEMISS"].toDate(), QDate(2024, 5, 10));
  EXPECT_DOUBLE_EQ(d[0].testa["IMPORTOIVATO"].toDouble(), 4567.5);
  // A total that can't be read becomes 0 and does not stop the reading.
  EXPECT_DOUBLE_EQ(d[1].testa["IMPORTOIVATO"].toDouble(), 0);
  EXPECT_EQ(d[0].testa["RIFORDINE"], "11/06/2024");
  EXPECT_EQ(d[0].testa["IDENTSDI"], "IDSDI1");
  EXPECT_EQ(d[0].testa["NOMEFILESDI"], "IT05550001231.xml");
  EXPECT_EQ(d[2].testa["STATO"], "0");
  EXPECT_EQ(d[1].testa["STATO"], "2");
  EXPECT_TRUE(d[0].righe.isEmpty());
  // Unticking "already imported" hides those.
  imp.Filtra(false, true, QString());
  // Only S3 has not been imported, so it alone stays.
  EXPECT_EQ(imp.TListaDoc().RecordCount(), 1);
}

TEST_F(FattureRicevute, RispostaCheNonEUnElenco) {
  // An error status with a text that is no list counts as a successful reading of nothing: no
  // documents, and no message to the user.
  servizio.pubblicaRisposta("/ricevute?dal=2024-06-01&al=2024-06-30", 500, "ERRORE: rotto", {});
  ImportazioneDocumenti imp(a.p.dm());
  EXPECT_TRUE(Leggi(imp, "100").isEmpty());
  EXPECT_TRUE(a.p.interazione.messaggi.isEmpty());
  // The same request now gets an empty list, which must end in the same way.
  servizio.pubblica("/ricevute?dal=2024-06-01&al=2024-06-30", "");
  EXPECT_TRUE(Leggi(imp, "100").isEmpty());
}

}  // namespace
}  // namespace orv::test
