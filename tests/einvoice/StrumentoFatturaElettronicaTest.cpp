// The headless e-invoice tool run as reviewers and scripts run it, on the program folder of the
// tests' archive: its commands, outputs and exit codes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/Excel.h"
#include "platform/Zip.h"
#include "tests/einvoice/FixtureImportaDoc.h"
#include "tests/einvoice/FixturePreventivo.h"
#include "tests/einvoice/SupportoFatturaPA.h"
#include "tests/support/ServerHttpLocale.h"
#include "tests/support/Strumento.h"
#include "tests/support/TestSupport.h"

namespace orv::test {
namespace {

const QString kProgramma = QStringLiteral(ORV_BIN_DIR "/orv_fattura_elettronica");

using Uscita = EsitoStrumento;

class StrumentoFE : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so a build without the tool reports
    // skipped tests instead of failed ones.
    if (!QFile::exists(kProgramma)) GTEST_SKIP() << "build orv_fattura_elettronica first";
    a.Fattura();
  }
  // Puts the program folder and the database before the command's own arguments. Each call is a
  // new run of the tool, so what one command leaves for the next has to pass through the archive
  // or files on disk.
  Uscita Esegui(const QStringList& argomenti) {
    return eseguiStrumento(kProgramma,
                           QStringList{"--cartella-programma", a.p.cartella(),
                                       QDir(a.p.cartella()).filePath("Archivio/OVRK.FDB")} +
                               argomenti,
                           {.utente = a.p.utente()});
  }
  Archivio a{true};
};

TEST_F(StrumentoFE, ScriviInviabileEInviaSenzaServizio) {
  const QString file = QDir(a.p.cartella()).filePath("uscita.xml");
  Uscita u = Esegui({"scrivi", "100", file});
  EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json.value("nome_file").toString().toStdString(), "IT01234567890_00008.xml");
  EXPECT_EQ(u.json.value("progressivo_invio").toInt(), 8);
  EXPECT_EQ(u.json.value("anomalie").toArray().size(), 0);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray testo = f.readAll();
  // The file must not begin with the UTF-8 byte order mark.
  EXPECT_FALSE(testo.startsWith("\xEF\xBB\xBF"));
  // An empty text means that XmlLint had nothing to report.
  EXPECT_EQ(XmlLint(testo).toStdString(), "");

  u = Esegui({"inviabile", "100"});
  EXPECT_EQ(u.codice, 0);
  EXPECT_EQ(u.json.value("risultato").toString().toStdString(), "OK");

  // No service configured: made, kept with the document, state unchanged, said so.
  u = Esegui({"invia", "100", "abc"});
  // Exit code 2 stands for arguments the tool cannot accept; 1, in the other tests, for a command
  // that was understood but did not succeed.
  EXPECT_EQ(u.codice, 2);
  u = Esegui({"invia", "100"});
  EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
  // Neither OK nor an error text: with no service the result stays empty although the exit code is
  // 0, and the explanation goes to the error output.
  EXPECT_EQ(u.json.value("risultato").toString().toStdString(), "");
  EXPECT_TRUE(u.errori.contains("Servizio di invio non configurato: file XML generato e allegato, non inviato."))
      << u.errori.toStdString();
  // Null and empty both count as no state, and trimming removes the padding of a fixed-length
  // column.
  EXPECT_EQ(a.p.valore("select coalesce(FEL_ULTSTATO, '') from DOCT where PROGRESSIVO=100")
                .toString().trimmed().toStdString(), "");
  // The attachments are read through a connection of their own, ConneDocExt, so the query is made
  // on it directly.
  QSqlQuery q(a.p.dm().ConneDocExt);
  ASSERT_TRUE(q.exec("select count(*) from DOCUMENTI where PROPRIETARIO=100"));
  ASSERT_TRUE(q.next());
  // One attachment after four runs: scrivi, inviabile and the refused invia have added none beside
  // the one made by the last invia.
  EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST_F(StrumentoFE, DocumentoGiaInviatoEAnomalie) {
  // A document that already has a sending state must be refused by inviabile.
  a.sql("update DOCT set FEL_ULTSTATO='XML' where PROGRESSIVO=100");
  Uscita u = Esegui({"inviabile", "100"});
  EXPECT_EQ(u.codice, 1);
  EXPECT_EQ(u.json.value("risultato").toString().toStdString(),
            "ERRORE FATTURA nr. 15/A:  _DOCUMENTO_ già inviato ");
  // Without the tax regime the XML has an anomaly. The state set above is still there and does not
  // keep scrivi from writing the file.
  a.sql("update PARAMETRI set ALBO_REGFISC=null");
  const QString file = QDir(a.p.cartella()).filePath("anomalo.xml");
  u = Esegui({"scrivi", "100", file});
  EXPECT_EQ(u.codice, 1);
  // The file is written despite exit code 1, so its presence does not mean that the invoice is
  // complete; the anomalies tell that.
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_TRUE(u.json.value("anomalie").toArray().contains(
      "CedentePrestatore-->Regime fiscale  ASSENTE (inserire sigla in parametri)  "));
  // A document number that is not a number and an unknown command both end with 2, not with the 1
  // used for anomalies.
  EXPECT_EQ(Esegui({"scrivi", "x", file}).codice, 2);
  EXPECT_EQ(Esegui({"sconosciuto"}).codice, 2);
}

TEST_F(StrumentoFE, ImportaCampioneERifiutaFPR02) {
  const QString campioni = QStringLiteral(ORV_REFDATA "/fatturapa/samples/official/");
  a.sql("delete from ALIVA where CODICE='02S'");
  Uscita u = Esegui({"importa", campioni + "IT01234567890_FPR03.xml", "--risposte", "100"});
  EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
  // The file holds two invoice bodies, and each becomes a document.
  EXPECT_EQ(u.json.value("documenti").toArray().size(), 2);
  EXPECT_TRUE(u.json.value("messaggi").toArray().first().toString().startsWith("Nessun candidato"));
  u = Esegui({"importa", campioni + "IT01234567890_FPR02.xml"});
  EXPECT_EQ(u.codice, 1);
  EXPECT_TRUE(u.errori.contains("File non conforme al formato FatturaPA: ")) << u.errori.toStdString();
  // A rejected file still gives readable JSON with an empty document list; the reason is on the
  // error output.
  EXPECT_EQ(u.json.value("documenti").toArray().size(), 0);
}

// No purchase type preset for the invoice's kind: the types chosen on the fly are stored whole,
// one per body in order, also after a list's entry answered a VAT code's question. In order:
// the first file also creates the supplier.
TEST_F(StrumentoFE, ImportaColTipoSceltoAlVolo) {
  const QString campioni = QStringLiteral(ORV_REFDATA "/fatturapa/samples/official/");
  a.sql("delete from ALIVA where CODICE='02S'");
  // Takes away the preset that would settle the purchase type, so the tool has to ask for it.
  a.sql("update TIPODOCEM set TIPODOCPA=null where CODICE='RFA'");
  // A second purchase type, so that the stored type shows which answer was used. The matching
  // clause makes the statement work whether or not the row is already there.
  a.sql("update or insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, NUMERAZIONE) values "
        "('RFB', 'FATTURA FORNITORE B', 'ACQ', 'RFB') matching (CODICE)");
  struct Caso {
    const char* file;
    const char* aliquota;  // a second code at 22 %: the user picks one from a list
    const char* scelte;
    QStringList tipi;
    const char* iva;  // the rows' VAT code, when checked
  };
  // The answers in scelte are used in the order of the questions. In the third case 1 answers the
  // VAT list, which puts 22B on the rows, and RFB then answers the purchase type. Were the answers
  // out of step, the type or the VAT code would come out wrong.
  const Caso casi[] = {
      {"IT01234567890_FPR01.xml", nullptr, "RFA", {"RFA"}, nullptr},
      {"IT01234567890_FPR03.xml", nullptr, "RFB,RFA", {"RFB", "RFA"}, nullptr},
      {"IT01234567890_FPR01.xml", "('22B', 'I.V.A. 22% B', 22)", "1,RFB", {"RFB"}, "22B"},
  };
  for (const Caso& k : casi) {
    SCOPED_TRACE(k.scelte);
    // Inserted just before the case that needs it: the first two cases run while the archive does
    // not yet have this second code at 22 %.
    if (k.aliquota)
      a.sql(QStringLiteral("insert into ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA) values %1")
                .arg(QLatin1String(k.aliquota)));
    const Uscita u = Esegui({"importa", campioni + k.file, "--risposte", "100,100,100",
                             "--scelte", k.scelte});
    EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
    QStringList tipi;
    // The types are read back from the archive, so the check covers what was stored and not what
    // the tool says it stored.
    for (const QJsonValue id : u.json.value("documenti").toArray())
      tipi << a.p.valore("select TIPODOC from DOCT where PROGRESSIVO=?", {id.toInteger()})
                  .toString()
                  .trimmed();
    // Joining the types checks number and order at once: RFB,RFA differs from RFA,RFB and from a
    // single RFB.
    EXPECT_EQ(tipi.join(',').toStdString(), k.tipi.join(',').toStdString())
        << u.errori.toStdString();
    const qint64 primo = u.json.value("documenti").toArray().first().toInteger();
    // The query gives the distinct codes as one text, so a row left with another code would add it
    // to the list and fail the comparison. Rows with an empty or null code are left out by the
    // condition.
    if (k.iva)
      EXPECT_EQ(a.p.valore("select list(distinct trim(CODIVAART)) from DOCD where RIFTESTA=? "
                           "and CODIVAART>''", {primo})
                    .toString()
                    .toStdString(),
                k.iva);
  }
}

TEST_F(StrumentoFE, PreventivoInTreDocumenti) {
  a.sql("update or insert into TIPODOCEM (CODICE, DESCRIZIONE, FLAG_SYS, NUMERAZIONE) values "
        "('OFF', 'OFFERTA', 'OFF', 'OFF') matching (CODICE)");
  Testa t;
  t.trasporto_costo = "100";
  t.trasporto_prezzo = "150";
  // The first two levels of a row's code name the job: 01.02.05 goes to VILLA.01.02. The four rows
  // so fall under three jobs, 01.02 (one material, one labour), 01.03 and 02.01, and the transport
  // adds a row for each, which makes the seven rows expected below. Only 01.02 has a chapter
  // title.
  const QString f = ScriviPreventivo(a.p.cartella(), "villa", t,
                                     {M("01.02.05"), O("01.02.05", "2"), M("01.03.01"), M("02.01.01")},
                                     {Capitolo("01.02", "Quadri")});
  Uscita u = Esegui({"preventivo", f, "--soggetto", "5", "--scelte", "villa,1,2"});
  EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json.value("documenti").toArray().size(), 3);
  const QJsonArray righe = u.json.value("righe").toArray();
  ASSERT_EQ(righe.size(), 7);  // 3 materials, 1 labour, 3 transports
  const QJsonObject prima = righe.at(0).toObject();
  EXPECT_EQ(prima.value("COMMESSA").toString().toStdString(), "VILLA.01.02");
  EXPECT_EQ(prima.value("TIPO").toString().toStdString(), "M");
  EXPECT_EQ(prima.value("CODICE").toString().toStdString(), "ART1");
  EXPECT_DOUBLE_EQ(prima.value("PRZTOT").toDouble(), 20);
  const QJsonArray quote = u.json.value("percentuali").toArray();
  ASSERT_EQ(quote.size(), 3);
  // The share is a fraction rounded to two decimals: an unrounded third would fail this
  // comparison.
  EXPECT_DOUBLE_EQ(quote.at(0).toObject().value("PERC").toDouble(), 0.33);
  // The job's description is the chapter title Quadri in capitals.
  EXPECT_EQ(a.p.valore("select DESCRIZIONE from CANTIERI where CODICECOMPLETO = 'VILLA.01.02'")
                .toString()
                .toStdString(),
            "QUADRI");
  // No subject chosen: nothing made, exit 1; a missing twin: the menu's message.
  u = Esegui({"preventivo", f, "--scelte", "villa,1,2"});
  EXPECT_EQ(u.codice, 1);
  EXPECT_EQ(u.json.value("documenti").toArray().size(), 0);
  // Takes away the companion file and leaves f in place. It comes after the runs that need both.
  QFile::remove(QDir(a.p.cartella()).filePath("villa.QVS"));
  u = Esegui({"preventivo", f, "--soggetto", "5", "--scelte", "villa,1,2"});
  EXPECT_EQ(u.codice, 1);
  EXPECT_TRUE(u.json.value("messaggi").toArray().at(0).toString().startsWith("File: \r"))
      << u.errori.toStdString();
  // The companion file is still missing here, yet the code is 2 and not 1: the arguments are
  // checked before the files.
  EXPECT_EQ(Esegui({"preventivo", f, "--soggetto", "x"}).codice, 2);
}

TEST_F(StrumentoFE, ScaricaEDecomprimi) {
  ServerHttpLocale server;
  QTemporaryDir lavoro;
  // One good entry and one that would land outside the target, to see that the good one is still
  // unpacked.
  ASSERT_TRUE(scriviVociZip(lavoro.filePath("a.zip"), {{"uno.txt", "1"}, {"../fuori.txt", "x"}}));
  QFile z(lavoro.filePath("a.zip"));
  ASSERT_TRUE(z.open(QIODevice::ReadOnly));
  server.pubblica("/a.zip", z.readAll());
  Uscita u = Esegui({"scarica-file", server.url("/manca.zip"), lavoro.filePath("m.zip")});
  EXPECT_EQ(u.codice, 1);
  // Without --decomprimi the field file is a single text, ERR on failure; with it, the field is an
  // array of the unpacked files.
  EXPECT_EQ(u.json.value("file").toString().toStdString(), "ERR");
  u = Esegui({"scarica-file", server.url("/a.zip"), lavoro.filePath("giu/a.zip"), "--decomprimi"});
  // A skipped entry does not turn the run into a failure: the code stays 0, and the entry is named
  // on the error output.
  EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_TRUE(u.json.value("esito").toBool());
  EXPECT_EQ(u.json.value("file").toArray(), QJsonArray{lavoro.filePath("giu/uno.txt")});
  // The target is giu, so one level up is the temporary folder itself.
  EXPECT_FALSE(QFile::exists(lavoro.filePath("fuori.txt")));
  EXPECT_TRUE(u.errori.contains("../fuori.txt"));
  u = Esegui({"decomprimi", lavoro.filePath("a.zip"), lavoro.filePath("su")});
  EXPECT_EQ(u.codice, 0);
  EXPECT_EQ(u.json.value("file").toArray(), QJsonArray{lavoro.filePath("su/uno.txt")});
  QFile rotto(lavoro.filePath("rotto.zip"));
  ASSERT_TRUE(rotto.open(QIODevice::WriteOnly));
  rotto.write("PK rotto");
  // Closing writes the buffered bytes to disk; without it the tool, a separate process, could find
  // an empty file.
  rotto.close();
  u = Esegui({"decomprimi", lavoro.filePath("rotto.zip"), lavoro.filePath("su")});
  EXPECT_EQ(u.codice, 1);
  // The folder su still holds uno.txt from the run before, so the empty list shows that the tool
  // reports what this run unpacked and not what the folder contains.
  EXPECT_EQ(u.json.value("file").toArray().size(), 0);
  EXPECT_TRUE(u.errori.contains("Errore decompressione file zip."));
}

TEST_F(StrumentoFE, ModelloExcelConLeInterrogazioni) {
  QTemporaryDir lavoro;
  CartellaExcel m;
  m.nuova("Soggetti");
  // The part before the dot is the name given to the query on the command line, as in S=select;
  // the part after it is the column.
  m.foglio(1).impostaCella(1, 1, "{{S.RAGSOC}}");
  m.foglio(1).impostaCella(1, 2, "{{S.PROGRESSIVO}}");
  const QString modello = lavoro.filePath("modello.xlsx");
  ASSERT_TRUE(m.salva(modello));
  Uscita u = Esegui({"modello-excel", modello,
                     "S=select RAGSOC, PROGRESSIVO from SOGGETTI where PROGRESSIVO = 5"});
  EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
  CartellaExcel x;
  // The caller does not choose the name of the filled workbook; its path comes from the tool's
  // answer.
  ASSERT_TRUE(x.apri(u.json.value("file").toString()));
  EXPECT_EQ(x.foglio(1).cella(1, 1).toString().toStdString(), "Idraulica Rossi Srl");
  EXPECT_EQ(x.foglio(1).cella(1, 2).toInt(), 5);
  // The query is valid, as rdb$database is Firebird's own one-row table, so the missing template
  // is the one cause of the failure.
  u = Esegui({"modello-excel", lavoro.filePath("manca.xlsx"), "S=select 1 from rdb$database"});
  EXPECT_EQ(u.codice, 1);
  // Requires the key to be present with a null value: a missing key would read as undefined, for
  // which isNull is false.
  EXPECT_TRUE(u.json.value("file").isNull());
  // A statement that changes data is refused as a bad argument, like one without the equals sign.
  EXPECT_EQ(Esegui({"modello-excel", modello, "S=delete from SOGGETTI"}).codice, 2);
  EXPECT_EQ(Esegui({"modello-excel", modello, "senza-uguale"}).codice, 2);
}

// The import window's reading without a window: the list as shown after the reading and the
// filter, the popup's mark, a broken file and an unknown coding.
TEST_F(StrumentoFE, GrossistaLetturaFiltroEMarca) {
  Importati imp(a.p);
  imp.Autorizza("7");
  QByteArray testo;
  // Three records dated 15 June 2024, inside the period asked for below. The quantity has two
  // implied decimals, so 250 is read as 2.5.
  for (const char* n : {"A578", "570", "X12"})
    testo += Fissa(7, {}, {{"NUMERO", n}, {"DATA", "20240615"}, {"QTA", "250"},
                           {"DESCRIZIONE", QString("Riga di ") + n}});
  imp.Scrivi("n.txt", testo);
  // Marks 570 as already imported, which is why the second document has state 1 and the first
  // state 0.
  imp.Importato("7", "570");
  const QStringList giugno = {"--periodo", "GIUGNO", "--anno", "2024"};
  Uscita u = Esegui(QStringList{"grossista", "7"} + giugno);
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_EQ(u.json.value("codifica").toInt(), 7);
  const QJsonArray documenti = u.json.value("documenti").toArray();
  ASSERT_EQ(documenti.size(), 3);
  const QJsonObject primo = documenti.at(0).toObject();
  // The number keeps the padding of its seven-character field: A578 and three spaces. The
  // importato command below is given X12 padded in the same way.
  EXPECT_EQ(primo.value("CODUNIVOCO").toString(), "A578   ");
  EXPECT_EQ(primo.value("DATAEMISS").toString(), "2024-06-15");
  EXPECT_EQ(primo.value("STATO").toString(), "0");
  EXPECT_EQ(documenti.at(1).toObject().value("STATO").toString(), "1");
  const QJsonArray righe = primo.value("righe").toArray();
  ASSERT_EQ(righe.size(), 1);
  EXPECT_EQ(righe.at(0).toObject().value("DESCRIZIONE").toString(), "Riga di A578");
  EXPECT_DOUBLE_EQ(righe.at(0).toObject().value("QTA").toDouble(), 2.5);
  EXPECT_EQ(righe.at(0).toObject().value("ID").toInt(), 1);
  EXPECT_TRUE(u.json.value("importati").toArray().isEmpty());

  // The two filters work together: 57 is found inside both A578 and 570, but not in X12, and 570
  // then drops out because it is marked as imported. A578 remains.
  u = Esegui(QStringList{"grossista", "7", "--senza-importati", "--numero", "57"} + giugno);
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  ASSERT_EQ(u.json.value("documenti").toArray().size(), 1);
  EXPECT_EQ(u.json.value("documenti").toArray().at(0).toObject().value("NUMERAZIONE").toString(),
            "A578   ");

  // Forcing twice still leaves one row, so the mark is not duplicated; removing it brings the
  // count to 0.
  for (const auto& [comando, righeDopo] :
       QList<QPair<QString, int>>{{"forza", 1}, {"forza", 1}, {"rimuovi", 0}}) {
    u = Esegui(QStringList{"importato", "7", "X12    ", comando} + giugno);
    EXPECT_EQ(u.codice, 0) << u.errori.toStdString();
    EXPECT_EQ(u.json.value("righe").toInt(), righeDopo) << comando.toStdString();
  }
  // A number that is not among the documents read gets no mark.
  u = Esegui(QStringList{"importato", "7", "NONCE", "forza"} + giugno);
  EXPECT_EQ(u.codice, 1);
  EXPECT_EQ(u.json.value("righe").toInt(), 0);
  EXPECT_EQ(Esegui({"importato", "7", "X12", "boh"}).codice, 2);
  EXPECT_EQ(Esegui({"grossista"}).codice, 2);

  u = Esegui(QStringList{"grossista", "8"} + giugno);
  EXPECT_EQ(u.codice, 1);
  // With an unknown coding the field holds -1 instead of the number asked for.
  EXPECT_EQ(u.json.value("codifica").toInt(), -1);
  EXPECT_TRUE(u.errori.contains("Codifica non configurata: 8")) << u.errori.toStdString();

  // Adds a fourth record with month 13. The three good documents are still listed, but the exit
  // code becomes 1 and the message names the file, the line and the value found there.
  imp.Scrivi("n.txt", testo + Fissa(7, {}, {{"NUMERO", "B1"}, {"DATA", "20241301"}}));
  u = Esegui(QStringList{"grossista", "7"} + giugno);
  EXPECT_EQ(u.codice, 1);
  EXPECT_EQ(u.json.value("documenti").toArray().size(), 3);
  EXPECT_EQ(u.json.value("messaggi").toArray().at(0).toString(),
            "Errore nel file n.txt, riga 4: data non valida \"20241301\"");
}

}  // namespace
}  // namespace orv::test
