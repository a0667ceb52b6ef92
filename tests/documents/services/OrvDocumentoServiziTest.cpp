// orv_documento's commands of the document services: row numbers, links, drag-XML values and a
// subject copied into a new head.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv::test;

using Risposta = UscitaStrumento;

// Each test here reaches the tool through this call, so a test states just the command and its
// arguments and then reads the exit code, the error text and the JSON from the result.
Risposta Strumento(Ambiente& a, const QStringList& argomenti) {
  return EseguiOrvDocumento(a.percorsoDatabase(), argomenti);
}

// The file is closed when `f` goes out of scope, so its text is on disk before the tool opens the
// returned path. The text is written as UTF-8.
QString File(Ambiente& a, const char* nome, const QString& testo) {
  const QString percorso = QDir(a.cartella()).filePath(QString::fromLatin1(nome));
  QFile f(percorso);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(testo.toUtf8());
  return percorso;
}

TEST_F(DocumentoSuDatabase, StrumentoNumeriDiRiga) {
  // The new numbers fall halfway between neighbours: 15 between 10 and 20, 25 between 20 and 30.
  const Risposta r = Strumento(a, {"numeri-riga", R"({"righe":[10,20,30],"nriga":20})"});
  ASSERT_EQ(r.codice, 0) << r.errori.toStdString();
  EXPECT_EQ(r.json.object(), (QJsonObject{{"prima", 10}, {"ultima", 30}, {"precedente", 15},
                                          {"successiva", 25}}));
  // Exit code 2 marks arguments the tool cannot use, here text that is not JSON and then no
  // argument.
  EXPECT_EQ(Strumento(a, {"numeri-riga", "non json"}).codice, 2);
  EXPECT_EQ(Strumento(a, {"numeri-riga"}).codice, 2);
}

TEST_F(DocumentoSuDatabase, StrumentoCollegamenti) {
  a.Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, NUMERO, DATAEMISS) values (20, 'FAT', 7, "
           "DATE '2024-03-05')");
  // Linking the same pair twice must succeed both times and still leave a single link, which the
  // one id listed below confirms.
  for (int volta = 0; volta < 2; ++volta) {
    const Risposta r = Strumento(a, {"collega", "10", "20", "FAT"});
    ASSERT_EQ(r.codice, 0) << r.errori.toStdString();
    EXPECT_EQ(r.json.object(), QJsonObject({{"ok", true}}));
  }
  const Risposta c = Strumento(a, {"collegamenti", "10"});
  ASSERT_EQ(c.codice, 0) << c.errori.toStdString();
  EXPECT_EQ(c.json.object(),
            (QJsonObject{{"DESTINAZIONE_T", "FAT_20|"},
                         {"id", QJsonArray{"20"}},
                         {"righe", QJsonArray{"FATTURA nr. 7 del 05/03/2024 (20)"}}}));
  // Unlinking takes the type and number as listed in DESTINAZIONE_T, without the closing bar.
  ASSERT_EQ(Strumento(a, {"scollega", "FAT_20", "0"}).codice, 0);
  EXPECT_EQ(a.Sql("select count(*) from DEST_TESTA").toInt(), 0);
  EXPECT_EQ(Strumento(a, {"collega", "dieci", "20", "FAT"}).codice, 2);
}

TEST_F(DocumentoSuDatabase, StrumentoValoriXml) {
  const QString f = File(a, "soggetti.xml",
                         "<SOGGETTI><RIGHE><RIGA><RAGSOC>Rossi</RAGSOC></RIGA>"
                         "<RIGA><RAGSOC>Bianchi</RAGSOC></RIGA></RIGHE></SOGGETTI>");
  const Risposta r = Strumento(a, {"xml-valori", "SOGGETTI", "RAGSOC", f});
  ASSERT_EQ(r.codice, 0) << r.errori.toStdString();
  EXPECT_EQ(r.json.array(), (QJsonArray{"Rossi", "Bianchi"}));
  // The file's root is SOGGETTI, so asking for another kind of data gives an empty list and not
  // the names.
  EXPECT_EQ(Strumento(a, {"xml-valori", "ARTICOLI_OV", "RAGSOC", f}).json.array(), QJsonArray());
  // A path with no file behind it is a failure of the work, code 1, not of the arguments.
  EXPECT_EQ(Strumento(a, {"xml-valori", "SOGGETTI", "RAGSOC", f + ".manca"}).codice, 1);
}

TEST_F(DocumentoSuDatabase, StrumentoSoggettoInTesta) {
  const QString f = File(a, "soggetto.xml",
                         "<SOGGETTI><RIGHE><RIGA><PROGRESSIVO>3</PROGRESSIVO><RAGSOC>Rossi"
                         "</RAGSOC><CITTA>Treviso</CITTA></RIGA></RIGHE></SOGGETTI>");
  const Risposta r = Strumento(a, {"soggetto-in-testa", "FAT", "1", f});
  ASSERT_EQ(r.codice, 0) << r.errori.toStdString();
  const QJsonObject t = r.json.object();
  EXPECT_EQ(t["TIPODOC_FLAG"].toString(), "VEN");
  EXPECT_EQ(t["FILIDESTDOC"].toInt(), 3);
  EXPECT_EQ(t["RAGSOC1"].toString(), "Rossi");
  EXPECT_EQ(t["CITTA2"].toString(), "Treviso");
  EXPECT_EQ(t["LISTINO"].toString(), "1");  // the price-list question cancelled
  // A document type that is not known is refused with code 1, even though the subject's file is
  // good.
  EXPECT_EQ(Strumento(a, {"soggetto-in-testa", "ZZZ", "1", f}).codice, 1);
}

}  // namespace
