// Print templates in MODSTTABELLE, free temporary names, attachments of records and the PDF of
// a document, on a started data module over real databases.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "jobs/TemplateDocumenti.h"
#include "platform/IstruzioniFb.h"
#include "platform/dataset/MemTable.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using orv::test::ProgrammaDM;

// An unreadable file gives the same empty array as an empty one, so the tests compare against
// content that is not empty.
QByteArray Leggi(const QString& percorso) {
  QFile f(percorso);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// With an empty name the template takes the name of its file in upper case: Fattura.html becomes
// FATTURA.HTML, under code 2 because the table was empty.
TEST(Template, AccantoAlProgrammaSoloSeRichiestoEInOgniCaso) {
  ProgrammaDM p;
  p.dm().RegistraTemplate(QString(), p.file("Fattura.html", "<p>dal database</p>"), false);
  EXPECT_EQ(p.valore("select MODULOSTAMPA from MODSTTABELLE where TABELLA = '2'").toString(),
            "FATTURA.HTML");
  const QString accanto = p.file("_template_fattura.html", "<p>accanto</p>");

  // With true, the `_template_` file beside the program wins and its own path comes back, with
  // nothing extracted. With false, the same template is written from the database to the user's
  // Temp folder, under the stored upper-case name whatever case was asked for.
  EXPECT_EQ(p.dm().ScaricaTemplate("fattura.html", true), accanto);
  const QString estratto = p.dm().ScaricaTemplate("fattura.HTML", false);
  EXPECT_EQ(estratto, QDir(p.utente()).filePath("Temp/FATTURA.HTML"));
  EXPECT_EQ(Leggi(estratto), "<p>dal database</p>");
  // A name found in neither place gives an empty path, not an exception.
  EXPECT_TRUE(p.dm().ScaricaTemplate("nessuno.html", true).isEmpty());
}

TEST(Template, IlNomeLettoDalDatabaseRestaNellaCartellaTemporanea) {
  ProgrammaDM p;
  // The stored name itself holds the parent steps. Followed from Temp, "../../" would lead to the
  // folder above the user's one, which is where the last check looks; only the final part of the
  // name may be used.
  p.sql("insert into MODSTTABELLE (TABELLA, MODULOSTAMPA, TEMPLATE_BLOB) values ('5', "
        "'../../FUORI.HTML', ?)",
        {QByteArray("x")});
  const QString f = p.dm().ScaricaTemplate("../../fuori.html", false);
  EXPECT_EQ(f, QDir(p.utente()).filePath("Temp/FUORI.HTML"));
  EXPECT_FALSE(QFile::exists(QDir(p.utente()).filePath("../FUORI.HTML")));
}

// Codes made of digits alone count, so the highest is 7 and the new code is 9. Reading the leading
// digits of "12A" or "20.1" would give 14 or 22 instead.
TEST(Template, UnNuovoPrendeIlCodiceNumericoPiuAltoPiuDue) {
  ProgrammaDM p;
  for (const char* t : {"3", "7", "12A", "20.1", "1-5", "ORDINI"})
    p.sql("insert into MODSTTABELLE (TABELLA, MODULOSTAMPA) values (?, ?)",
          {t, QStringLiteral("M%1").arg(t)});
  EXPECT_TRUE(p.dm().RegistraTemplate("bolla.html", p.file("b.html", "b"), true));
  EXPECT_EQ(p.valore("select TABELLA from MODSTTABELLE where MODULOSTAMPA = 'BOLLA.HTML'")
                .toString(),
            "9");
}

TEST(Template, LoStessoNomeChiedePrimaDiSovrascrivere) {
  ProgrammaDM p;
  ASSERT_TRUE(p.dm().RegistraTemplate("DDT.HTML", p.file("v1.html", "uno"), true));
  // The answer is set before the call, since the question is asked and answered inside
  // RegistraTemplate.
  p.interazione.risposte = {101};  // No
  EXPECT_FALSE(p.dm().RegistraTemplate("ddt.html", p.file("v2.html", "due"), true));
  // A single message after two registrations also shows that the first one, with no template of
  // that name yet, asked nothing.
  ASSERT_EQ(p.interazione.messaggi.size(), 1);
  EXPECT_EQ(p.interazione.messaggi[0].testo,
            "E' stato trovato un template con lo stesso nome.\rSovrascrivere il template "
            "esistente?");
  EXPECT_EQ(p.interazione.messaggi[0].pulsanti, QStringList({"Sì", "No"}));
  // After a No the old content must still be there: the question comes before the write.
  EXPECT_EQ(p.valore("select TEMPLATE_BLOB from MODSTTABELLE").toByteArray(), "uno");
  p.interazione.risposte = {100};  // Sì
  EXPECT_TRUE(p.dm().RegistraTemplate("ddt.html", p.file("v2.html", "due"), true));
  // A lower-case name finds the stored upper-case row instead of adding another one.
  EXPECT_EQ(p.valore("select count(*) from MODSTTABELLE").toInt(), 1);
  EXPECT_EQ(p.valore("select TEMPLATE_BLOB from MODSTTABELLE").toByteArray(), "due");
}

TEST(Template, UnFileIlleggibileNonScriveNulla) {
  ProgrammaDM p;
  // A missing source file ends in ErroreDati, and the count below shows that no row without
  // content stays behind.
  EXPECT_THROW(p.dm().RegistraTemplate("X.HTML", p.cartella() + "/manca.html", false),
               orv::ErroreDati);
  EXPECT_EQ(p.valore("select count(*) from MODSTTABELLE").toInt(), 0);
}

// The codes already in the table and the one that must come next, checked without a database.
struct CasoCodici {
  QStringList tabelle;
  const char* atteso;
};
class CodiceTabella : public ::testing::TestWithParam<CasoCodici> {};
TEST_P(CodiceTabella, PiuAltoNumeroPiuDue) {
  EXPECT_EQ(orv::ProssimoCodiceTabella(GetParam().tabelle), GetParam().atteso);
}
// With no usable number the count starts from zero and gives 2, also when the list holds just text
// and "-4". Spaces around a number are ignored, so " 10 " leads to 12, while a sign or letter
// after the digits, as in "8°", rules the code out.
INSTANTIATE_TEST_SUITE_P(
    Casi, CodiceTabella,
    ::testing::Values(CasoCodici{{}, "2"}, CasoCodici{{"3", "7"}, "9"},
                      CasoCodici{{"3", "7", "12A", "20.1", "1-5", "4#", "5@", "6/", "9'", "8°"}, "9"},
                      CasoCodici{{"FATTURE", "-4"}, "2"}, CasoCodici{{" 10 "}, "12"}));

TEST(NomeFileTemporaneo, ProvaDieciNomiNellOrdineESaltaQuelliOccupati) {
  ProgrammaDM p;
  const QString cartella = QDir(p.utente()).filePath("TEMP");
  // Builds the expected full path from the part that changes: "~2" gives ~Temp~OV~N~2.xls in the
  // user's TEMP folder.
  auto nome = [&](const char* suffisso) {
    return QDir(cartella).filePath(QStringLiteral("~Temp~OV~N") + suffisso + ".xls");
  };
  // The unnamed QFile is destroyed at the end of the statement, so the file exists but is closed
  // when the next call has to delete it.
  QFile(nome("~0")).open(QIODevice::WriteOnly);  // an old file goes and its name is used
  EXPECT_EQ(p.dm().CalcolaNomeFileTemporaneo("N", ".xls", QString()), nome("~0"));
  // A name that cannot be freed (here a folder) is skipped.
  QStringList attesi = {nome(""), nome("~2"), nome("~3"), nome("~4"), nome("~5"),
                        nome("~6"), nome("~7"), nome("~8"), nome("~9"), QString()};
  // The call above has removed the old file, so a folder can now take its name; mkpath would fail
  // if the file were still there.
  QDir().mkpath(nome("~0"));
  // Each name returned is turned into a folder at once, which forces the next call further down
  // the list. After "~0" comes the name with no suffix, not "~1", then "~2" to "~9"; with all ten
  // taken the result is an empty string.
  for (const QString& atteso : attesi) {
    EXPECT_EQ(p.dm().CalcolaNomeFileTemporaneo("N", ".xls", QString()), atteso);
    if (!atteso.isEmpty()) QDir().mkpath(atteso);
  }
  const QString altrove = QDir(p.cartella()).filePath("uscite");
  // A folder passed by the caller replaces the user's TEMP, and the names there start again from
  // "~0".
  EXPECT_EQ(p.dm().CalcolaNomeFileTemporaneo("R", ".pdf", altrove),
            QDir(altrove).filePath("~Temp~OV~R~0.pdf"));
}

TEST(AllegatiDiRecord, SiMemorizzanoESiRitrovanoPerProprietario) {
  ProgrammaDM p;
  EXPECT_FALSE(p.dm().EsisteDocumentoCollegato("DOCUMENTI", 12));
  EXPECT_TRUE(p.dm().InserisciDocumentoEsternoSuDB("FRAMEDOCSUDB", "DOCUMENTI", 12,
                                                   p.file("offerta.pdf", "pdf")));
  EXPECT_TRUE(p.dm().EsisteDocumentoCollegato("DOCUMENTI", 12));
  EXPECT_TRUE(p.dm().EsisteDocumentoCollegato("documenti", 12));
  EXPECT_FALSE(p.dm().EsisteDocumentoCollegato("DOCUMENTI", 13));
  // Owner 12 does have an attachment, yet a text that is more than a table name must find nothing.
  EXPECT_FALSE(p.dm().EsisteDocumentoCollegato("DOCUMENTI where 1=1 --", 12));
  EXPECT_TRUE(p.interazione.messaggi.isEmpty());

  // A missing file gives false and one message for the user, not an exception, and owner 14 is
  // left without an attachment.
  EXPECT_FALSE(p.dm().InserisciDocumentoEsternoSuDB("FRAMEDOCSUDB", "DOCUMENTI", 14,
                                                    p.cartella() + "/manca.pdf"));
  ASSERT_EQ(p.interazione.testi(), QStringList{"Impossibile memorizzare il documento allegato."});
  EXPECT_FALSE(p.dm().EsisteDocumentoCollegato("DOCUMENTI", 14));
}

// A command storing one attachment a document checks the store's structure once per connection:
// a procedure dropped meanwhile is made again only once the connection has been opened anew.
TEST(AllegatiDiRecord, LaStrutturaDellArchivioSiControllaUnaVoltaPerConnessione) {
  ProgrammaDM p;
  // Gives 1 or 0 as the procedure exists or not, read from Firebird's system table on the
  // documents connection. If the query fails, the expectation reports it and the empty value
  // counts as 0.
  const auto procedura = [&p] {
    QVariant n;
    EXPECT_TRUE(orv::PrimoValore(p.dm().ConneDocExt,
                                 "select count(*) from RDB$PROCEDURES where "
                                 "RDB$PROCEDURE_NAME = 'CLONA_DOC_DOCUMENTI'",
                                 {}, &n));
    return n.toInt();
  };
  const QString file = p.file("offerta.pdf", "pdf");
  // The first store makes the table; the second finds it whole.
  for (qint64 id : {12, 13})
    ASSERT_TRUE(p.dm().InserisciDocumentoEsternoSuDB("FRAMEDOCSUDB", "DOCUMENTI", id, file));
  ASSERT_EQ(procedura(), 1);
  ASSERT_TRUE(orv::EseguiControllato(p.dm().ConneDocExt, "drop procedure CLONA_DOC_DOCUMENTI"));
  // Storing succeeds without the procedure, and the count of 0 proves that the structure was not
  // checked again on the same connection.
  EXPECT_TRUE(p.dm().InserisciDocumentoEsternoSuDB("FRAMEDOCSUDB", "DOCUMENTI", 14, file));
  EXPECT_EQ(procedura(), 0);
  // Closing makes the next store open the connection again, and with it repeat the check that
  // recreates the procedure.
  p.dm().ConneDocExt.close();
  EXPECT_TRUE(p.dm().InserisciDocumentoEsternoSuDB("FRAMEDOCSUDB", "DOCUMENTI", 15, file));
  EXPECT_EQ(procedura(), 1);
  for (qint64 id : {12, 13, 14, 15}) EXPECT_TRUE(p.dm().EsisteDocumentoCollegato("DOCUMENTI", id)) << id;
  EXPECT_TRUE(p.interazione.messaggi.isEmpty());
}

TEST(AllegatiDiRecord, IlNomeDelPdfDiUnDocumento) {
  // The name joins type, numbering and date as yyyyMMdd with underscores. Slashes, backslashes and
  // inner dots become hyphens, outer spaces go and letters turn to upper case; a null date leaves
  // nothing after the last underscore.
  EXPECT_EQ(orv::NomePdfDocumento("FATTURA", "12/A", QDate(2024, 3, 5), 40),
            "FATTURA_12-A_20240305.pdf");
  EXPECT_EQ(orv::NomePdfDocumento(" nota.credito ", "3\\b", QDate(2024, 12, 31), 41),
            "NOTA-CREDITO_3-B_20241231.pdf");
  // Not numbered yet: the document's id in the numbering's place; without an id, as it was.
  EXPECT_EQ(orv::NomePdfDocumento("OFFERTA/PREVENTIVO", " ", QDate(), 42),
            "OFFERTA-PREVENTIVO_ID42_.pdf");
  EXPECT_EQ(orv::NomePdfDocumento("OFFERTA/PREVENTIVO", "", QDate(2024, 3, 6), 0),
            "OFFERTA-PREVENTIVO__20240306.pdf");
}

// One posted document whose expected file name is FATTURA_12-A_20240305.pdf. Its attachments
// belong to id 30, which is passed separately because the record has no id field.
class PdfDocumento : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.AggiungiCampo("DESCRIZIONE", orv::TipoDato::Testo, 25);
    doc.AggiungiCampo("NUMERAZIONE", orv::TipoDato::Testo, 25);
    doc.AggiungiCampo("DATAEMISS", orv::TipoDato::Data);
    ASSERT_TRUE(doc.Open());
    ASSERT_TRUE(doc.Append());
    doc.SetValue("DESCRIZIONE", "FATTURA");
    doc.SetValue("NUMERAZIONE", "12/A");
    doc.SetValue("DATAEMISS", QDate(2024, 3, 5));
    ASSERT_TRUE(doc.Post());
  }
  // A failed ASSERT here leaves just this helper: the calling test goes on and fails again at its
  // own checks.
  void allega(const QString& nome, const QByteArray& contenuto) {
    ASSERT_TRUE(p.dm().InserisciDocumentoSuDBCompresso("DOCUMENTI", 30, p.file(nome, contenuto)));
  }
  ProgrammaDM p;
  orv::MemTable doc;
};

// With a single attachment there is nothing to choose, so its name need not match the expected
// one.
TEST_F(PdfDocumento, UnSoloAllegatoSiApreQualunqueNome) {
  allega("scansione.pdf", "unico");
  EXPECT_TRUE(p.dm().VisualizzaDocumentoPDF(doc, "DOCUMENTI", 30));
  ASSERT_EQ(p.interazione.fileMostrati.size(), 1);
  EXPECT_EQ(QFileInfo(p.interazione.fileMostrati[0]).fileName(), "scansione.pdf");
  EXPECT_EQ(Leggi(p.interazione.fileMostrati[0]), "unico");
}

TEST_F(PdfDocumento, TraPiuAllegatiLaVersionePiuAltaDelNomeAtteso) {
  allega("altro.pdf", "altro");
  // Storing the same name ten times makes ten versions, each holding its own number, so the
  // content shown tells which one was picked. The lower-case name also shows that case is ignored
  // in the match.
  for (int v = 1; v <= 10; ++v) allega("fattura_12-a_20240305.pdf", QByteArray::number(v));
  EXPECT_TRUE(p.dm().VisualizzaDocumentoPDF(doc, "DOCUMENTI", 30));
  ASSERT_EQ(p.interazione.fileMostrati.size(), 1);
  // "10.0" is the latest, although as a text it sorts before "9.0".
  EXPECT_EQ(Leggi(p.interazione.fileMostrati[0]), "10");
}

TEST_F(PdfDocumento, UnDocumentoNonNumeratoRitrovaIlSuoPdf) {
  // Without a numbering the expected name is built on the owner's id, FATTURA_ID30_20240305.pdf.
  // The near twin with ID31 is stored first, so taking any similar name would show the wrong
  // content.
  doc.Edit();
  doc.SetValue("NUMERAZIONE", "");
  ASSERT_TRUE(doc.Post());
  allega("altro.pdf", "altro");
  allega("FATTURA_ID31_20240305.pdf", "nome simile");
  allega("FATTURA_ID30_20240305.pdf", "suo");
  EXPECT_TRUE(p.dm().VisualizzaDocumentoPDF(doc, "DOCUMENTI", 30));
  ASSERT_EQ(p.interazione.fileMostrati.size(), 1);
  EXPECT_EQ(Leggi(p.interazione.fileMostrati[0]), "suo");
}

TEST_F(PdfDocumento, SenzaIlNomeAttesoAvvisa) {
  allega("altro.pdf", "a");
  allega("ancora.pdf", "b");
  // Owner 30 has two files but neither bears the expected name, and owner 31 has none: both cases
  // give the same message and open nothing, rather than guess.
  EXPECT_FALSE(p.dm().VisualizzaDocumentoPDF(doc, "DOCUMENTI", 30));
  EXPECT_FALSE(p.dm().VisualizzaDocumentoPDF(doc, "DOCUMENTI", 31));
  EXPECT_TRUE(p.interazione.fileMostrati.isEmpty());
  EXPECT_EQ(p.interazione.testi(), QStringList({"Nessun PDF associato al documento.",
                                                "Nessun PDF associato al documento."}));
}

}  // namespace
