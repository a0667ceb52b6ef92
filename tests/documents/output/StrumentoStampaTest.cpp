// orv_documento's "stampa": the buffers as JSON, the PDF written and stored in a DOCEXT made
// when missing, and the exit codes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "tests/documents/SupportoDocumenti.h"

namespace {

using namespace orv::test;

// Runs the orv_documento program as a separate process on a stored invoice and checks its JSON
// answer, its exit code and its error text. SetUp writes the invoice and closes the database,
// which the program then opens itself; a test that adds data must open it again and close it
// before the run. Stampa starts the program with a JSON request and packs the results into this
// struct. The accepted requests come first, then a parameterized suite of refused ones.
struct Uscita {
  int codice = -1;
  QJsonObject json;
  QString errori;
};

class StrumentoStampa : public DocumentoSuDatabase {
 protected:
  void SetUp() override {
    a.Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, NUMERO, SUFFISSO, DATAEMISS, RAGSOC1) "
             "values (50, 'FAT', 3, '', DATE '2024-03-05', 'Rossi Impianti')");
    a.Esegui("insert into DOCD (PROGRESSIVO, RIFTESTA, NRIGA, DESCRIZIONE, QTA, PREZZO, "
             "PREZZONETTO, TOTPARZ, NASCONDIPREZZI) values (1, 50, 10, 'Cavo', 2, 3, 3, 6, 'N')");
    // The tool opens the archive itself.
    a.db().close();
  }
  // Passes the database path, the command and the request as separate arguments, so the JSON needs
  // no shell quoting. Output that is not a JSON object leaves json empty, and the checks on its
  // keys then fail.
  Uscita Stampa(const QString& json) {
    QProcess p;
    p.start(QDir(ORV_BIN_DIR).filePath("orv_documento"),
            {a.percorsoDatabase(), "stampa", json});
    EXPECT_TRUE(p.waitForFinished(120000));
    Uscita u;
    // A crash gives -1, so it cannot be taken for one of the exit codes the tests expect, 0, 1 and
    // 2.
    u.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    u.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    u.errori = QString::fromUtf8(p.readAllStandardError());
    return u;
  }
};

TEST_F(StrumentoStampa, IBufferDelDocumento) {
  // The option sets the decimals of the detail price alone: C9 below is "3,000" while the row
  // total C12 stays "6,00".
  const Uscita u = Stampa(R"({"carica": 50, "opzioni": {"decimalidettaglio": 3}})");
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QJsonObject t = u.json["testa"].toObject();
  EXPECT_EQ(t["C3"].toString(), "FATTURA");
  EXPECT_EQ(t["C72"].toString(), "Rossi Impianti");
  EXPECT_FALSE(t.contains("F"));
  const QJsonArray r = u.json["righe"].toArray();
  ASSERT_EQ(r.size(), 1);
  EXPECT_EQ(r[0].toObject()["C9"].toString(), "3,000");
  EXPECT_EQ(r[0].toObject()["C12"].toString(), "6,00");
  // Without "uscita" the program returns the buffers and makes no PDF.
  EXPECT_FALSE(u.json.contains("pdf"));
}

TEST_F(StrumentoStampa, IlPdfScrittoEMemorizzatoInUnDocextNuovo) {
  // The file does not exist yet; the program must create the attachment database at this path.
  const QString docext = QDir(a.cartella()).filePath("DOCEXT.FDB");
  const Uscita u = Stampa(QStringLiteral(R"({"carica": 50, "uscita": "PDF", "docext": "%1"})")
                              .arg(docext));
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  EXPECT_TRUE(u.json["pdf"].toString().endsWith("FATTURA_3_20240305.pdf"));
  const QJsonObject allegato = u.json["allegato"].toObject();
  EXPECT_EQ(allegato["VER"].toString(), "1.0");
  EXPECT_EQ(allegato["NOME_ORIGINALE"].toString(), "FATTURA_3_20240305.pdf");
  EXPECT_EQ(allegato["ESTENSIONE"].toString(), "PDF");
  EXPECT_GT(allegato["ID"].toInteger(), 0);
  // The path is still reported, but the file itself is removed once the store holds it.
  EXPECT_FALSE(QFile::exists(u.json["pdf"].toString()));
  // The same print again is the next version of the same file in the same store.
  const Uscita ancora = Stampa(QStringLiteral(R"({"carica": 50, "uscita": "PDF", "docext": "%1"})")
                                   .arg(docext));
  ASSERT_EQ(ancora.codice, 0) << ancora.errori.toStdString();
  EXPECT_EQ(ancora.json["allegato"].toObject()["VER"].toString(), "2.0");
}

// Quotes not numbered yet, of one type: each file is named after its document's id, so one
// print does not take another's file; the store keeps each under its own name.
TEST_F(StrumentoStampa, DueDocumentiNonNumeratiHannoFileDistinti) {
  // SetUp left the database closed for the program, so it is opened to add the two quotes and
  // closed again before the first run.
  a.db().open();
  a.Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, RAGSOC1) values (51, 'OFF', 'Rossi')");
  a.Esegui("insert into DOCT (PROGRESSIVO, TIPODOC, DATAEMISS, RAGSOC1) values "
           "(52, 'OFF', DATE '2024-03-06', 'Bianchi')");
  // Guards the premise of the test: both quotes must be without number, whether the field is null
  // or empty, or the names would not fall back to the id.
  ASSERT_EQ(a.Sql("select count(*) from DOCT where PROGRESSIVO in (51, 52) and "
                  "coalesce(NUMERAZIONE, '') = ''").toInt(), 2);
  a.db().close();
  const QString docext = QDir(a.cartella()).filePath("DOCEXT.FDB");
  // Quote 51 has no issue date, so its name ends with a bare underscore; quote 52 has one and
  // shows it after the id.
  for (const auto& [id, nome] : {std::pair{51, "OFFERTA-PREVENTIVO_ID51_.pdf"},
                                 std::pair{52, "OFFERTA-PREVENTIVO_ID52_20240306.pdf"}}) {
    const Uscita u = Stampa(QStringLiteral(R"({"carica": %1, "uscita": "PDF", "docext": "%2"})")
                                .arg(id)
                                .arg(docext));
    ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
    EXPECT_EQ(QFileInfo(u.json["pdf"].toString()).fileName().toStdString(), nome);
    const QJsonObject allegato = u.json["allegato"].toObject();
    EXPECT_EQ(allegato["NOME_ORIGINALE"].toString().toStdString(), nome);
    // Both are at version 1.0: the second quote starts its own file and is not taken for a new
    // version of the first.
    EXPECT_EQ(allegato["VER"].toString(), "1.0");
  }
}

struct CasoRifiuto {
  const char* nome;
  const char* json;
  int codice;
};
// Shows the case name in failure messages in place of the struct's raw bytes.
void PrintTo(const CasoRifiuto& c, std::ostream* os) { *os << c.nome; }

// Derives from the normal fixture, so document 50 is there and the requests that name it are
// refused for their content, not for a missing document.
class StrumentoStampaRifiuta : public StrumentoStampa,
                               public ::testing::WithParamInterface<CasoRifiuto> {};

TEST_P(StrumentoStampaRifiuta, ConIlSuoCodice) {
  const Uscita u = Stampa(QString::fromUtf8(GetParam().json));
  EXPECT_EQ(u.codice, GetParam().codice) << u.errori.toStdString();
  // A refusal must also explain itself on the error stream, not just return a code.
  EXPECT_FALSE(u.errori.trimmed().isEmpty());
}

// Code 2 marks a request that is not acceptable: no document, an unknown key or an output not
// allowed here, as "EMail" is although the print function itself takes it. Code 1 marks a
// well-formed request for a document that is not in the database.
INSTANTIATE_TEST_SUITE_P(
    Casi, StrumentoStampaRifiuta,
    ::testing::Values(CasoRifiuto{"SenzaCarica", R"({"uscita": "PDF"})", 2},
                      CasoRifiuto{"ChiaveSconosciuta", R"({"carica": 50, "copie": 2})", 2},
                      CasoRifiuto{"UscitaNonAmmessa", R"({"carica": 50, "uscita": "EMail"})", 2},
                      CasoRifiuto{"DocumentoMancante", R"({"carica": 999})", 1}));

}  // namespace
