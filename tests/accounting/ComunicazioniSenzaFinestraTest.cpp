// The tax communications' switches of the accounting program, run as a script runs them: the
// settlement communication with its JSON, the invoice-data list and files, the VAT checks by
// name; every file written passes xmllint against the official schema.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/accounting/books/LibriContabili.h"

namespace orv::contabilita {
namespace {

using test::Fattura;

struct Uscita {
  // Stays -1 when the program does not start, runs past the time limit or crashes, so it cannot be
  // taken for the codes 0, 1 and 2 the tests expect.
  int codice = -1;
  QJsonObject json;
  QByteArray errori;
};

// Gives each test its own upgraded database with one sale and one purchase, both in the third
// quarter of 2018, and its own folders for what the program writes. The books are filled in this
// process first; the program under test then works on them as a separate process.
class ComunicazioniSenzaFinestra : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running, so cartella is not used while still
    // null.
    if (!QFileInfo(test::ProgrammaLudrafin()).isExecutable()) GTEST_SKIP() << "LudrafinRK not built";
    cartella = test::CartellaLudrafin::Aggiornata();
    auto dm = cartella->apriTDM();
    test::PreparaLibri(*dm);
    // This number comes back in the expected file names, after the IT prefix.
    dm->WriteStringIniFile("Default", "CodiceFiscale", "01234567890");
    dm->WriteStringIniFile("Default", "PartitaIVA", "01234567890");
    EseguiContabile(dm->Conn(),
                    "UPDATE PDC SET PARTITAIVA = '07654321098', SEDE_INDIRIZZO = 'Via Roma', SEDE_COMUNE = 'Milano', "
                    "PROVINCIA = 'MI', SEDE_NAZIONE = 'IT' WHERE CSP IN ('1001-0001', '3001-0001')");
    Fattura(*dm, 2, QDate(2018, 7, 10), 1, "1", {{"22", 22, 1000, 220}});
    // The last figure, 40, is the percentage of the tax that is not deducted: of 22,00 the
    // settlement deducts 60%, which is 13,20.
    Fattura(*dm, 3, QDate(2018, 8, 12), 3, "F1", {{"22", 22, 100, 22, 40}}, "Fornitore");
    dm->SaveIniFile();
  }
  // Runs the program to its end and collects its exit code, its output parsed as JSON and its
  // error text. Output that is not a JSON object leaves json empty, so a later look at a key
  // yields an empty value.
  Uscita esegui(const QStringList& argomenti) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Whatever platform plugin the test run has chosen is not passed on: the switches must work
    // without one being set.
    env.remove("QT_QPA_PLATFORM");
    // The three folders lie inside dir, so the tests can look for files there and the temporary
    // folder takes them away at the end.
    env.insert("LUDRAFIN_DOCUMENTS", documenti());
    env.insert("LUDRAFIN_COMMON_DOCUMENTS", QDir(dir.path()).filePath("Comuni"));
    env.insert("LUDRAFIN_APPDATA", QDir(dir.path()).filePath("Dati"));
    p.setProcessEnvironment(env);
    p.start(test::ProgrammaLudrafin(), argomenti);
    Uscita u;
    if (!p.waitForFinished(120000)) return u;
    u.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    u.errori = p.readAllStandardError();
    // exitCode means nothing after a crash, so a crash is turned into -1.
    u.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return u;
  }
  QString documenti() const { return QDir(dir.path()).filePath("Documenti"); }
  // xmllint's own word on a file, offline through the installed catalog.
  void conforme(const QString& file, const QString& schema) {
    // Where xmllint is not installed the schema check is passed over and the rest of the test
    // still counts.
    if (QStandardPaths::findExecutable("xmllint").isEmpty()) return;
    // The schemas are looked up beside the program, and the catalog lets xmllint resolve their
    // imports with --nonet in force.
    const QDir xsd(QDir(QFileInfo(test::ProgrammaLudrafin()).absolutePath()).filePath("xsd/comunicazioni"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XML_CATALOG_FILES", xsd.filePath("catalog.xml"));
    p.setProcessEnvironment(env);
    p.start("xmllint", {"--nonet", "--noout", "--schema", xsd.filePath(schema), file});
    // A failed ASSERT here leaves this helper only; the calling test goes on.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << file.toStdString() << ": " << p.readAllStandardError().toStdString();
  }

  QTemporaryDir dir;
  std::unique_ptr<test::CartellaLudrafin> cartella;
};

TEST_F(ComunicazioniSenzaFinestra, Ivp18TrimestraleConJson) {
  // The negative credit of 10,00 is meant to come out as a previous debt of 10,00, and the advance
  // of 5,00 to be taken off the amount due.
  const Uscita u = esegui({"--lipe", cartella->cartella(), "T", "3", "--anno", "2018",
                           R"({"credito":"-10,00","CFDichiarante":"RSSMRA80A01F205X",
                               "CodiceCaricaDichiarante":"01 Rappresentante legale, negoziale o di fatto, socio amministratore",
                               "LiquidazioneGruppo":null,"stampa":true,"moduli":[{"Acconto":"5,00","Metodo":"1 - storico"}]})"});
  ASSERT_EQ(u.codice, 0) << u.errori.toStdString();
  const QString xml = u.json["xml"].toString();
  EXPECT_EQ(QFileInfo(xml).fileName(), "IT01234567890_LI_20183.xml");
  EXPECT_EQ(QFileInfo(u.json["pdf"].toString()).fileName(), "IT01234567890_IVP18_20183.pdf");
  EXPECT_TRUE(QFileInfo::exists(u.json["pdf"].toString()));
  EXPECT_TRUE(QDir(QDir(dir.path()).filePath("Dati/Ludrafin RK")).entryList(QDir::Files).isEmpty())
      << "no working page is left";
  const QJsonObject m = u.json["moduli"].toArray().first().toObject();
  EXPECT_EQ(m["Trimestre"].toInt(), 3);
  EXPECT_EQ(m["DebitoPrecedente"].toString(), "10,00") << "a previous debt within 25,82";
  EXPECT_EQ(m["IvaDetratta"].toString(), "13,20");
  // 220,00 on the sale less 13,20 deducted gives 206,80.
  EXPECT_EQ(m["IvaDovuta"].toString(), "206,80");
  // Interest is 1% of the tax due plus the previous debt: 216,80 gives 2,168, rounded to 2,17. The
  // advance does not lower this base.
  EXPECT_EQ(m["InteressiDovuti"].toString(), "2,17");
  // 206,80 + 10,00 + 2,17 - 5,00 = 213,97.
  EXPECT_EQ(m["ImportoDaVersare"].toString(), "213,97");
  conforme(xml, "lipe/ivp/main/fornituraIvp_2018_v1.xsd");
  QFile f(xml);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray t = f.readAll();
  // Of the choice "1 - storico" just the code goes into the file.
  EXPECT_TRUE(t.contains("<iv:Metodo>1</iv:Metodo>"));
  EXPECT_TRUE(t.contains("\r\n"));
  EXPECT_FALSE(t.startsWith("\xEF\xBB\xBF"));

  // Refused: nothing written.
  QFile::remove(xml);
  // A previous debt of 30,00 is over the 25,82 limit. The first run's file has been removed, so
  // finding none afterwards shows that the refused run wrote nothing.
  const Uscita r = esegui({"--lipe", cartella->cartella(), "T", "3", "--anno", "2018",
                           R"({"moduli":[{"DebitoPrecedente":"30,00"}]})"});
  EXPECT_EQ(r.codice, 1);
  EXPECT_TRUE(r.json["errore"].toString().contains("DebitoPrecedente"));
  EXPECT_FALSE(QFileInfo::exists(xml));
  // These arguments end with code 2, whereas figures that are turned down end with 1.
  EXPECT_EQ(esegui({"--lipe", cartella->cartella(), "X", "3"}).codice, 2);
  EXPECT_EQ(esegui({"--lipe", cartella->cartella(), "M", "5"}).codice, 2);
}

TEST_F(ComunicazioniSenzaFinestra, DatiFatturaElencoEFile) {
  const Uscita e = esegui({"--dati-fattura", cartella->cartella(), "spesometro", "6", "salva", "--anno", "2018"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_TRUE(QFileInfo::exists(e.json["elenco"].toString()));
  const QJsonArray righe = e.json["righe"].toArray();
  ASSERT_EQ(righe.size(), 2);
  EXPECT_EQ(righe[0].toObject()["TIPO"].toString(), "DTE");
  // The 40 given in SetUp shows here as its complement, 60, the deducted share.
  EXPECT_EQ(righe[1].toObject()["NONDED_PERC"].toDouble(), 60);
  EXPECT_EQ(righe[1].toObject()["Problemi"].toInt(), 24);
  const Uscita x = esegui({"--dati-fattura", cartella->cartella(), "spesometro", "6", "xml", "--anno", "2018"});
  ASSERT_EQ(x.codice, 0) << x.errori.toStdString();
  // The name joins the two-digit year and the two-digit interval: 2018 and 6 give 1806.
  EXPECT_EQ(QFileInfo(x.json["file_e"].toString()).fileName(), "IT01234567890_DF_1806E.xml");
  for (const char* k : {"file_e", "file_r"}) conforme(x.json[k].toString(), "datifattura/DatiFatturav2.1.xsd");
  const Uscita n = esegui({"--dati-fattura", cartella->cartella(), "esterometro", "5", "xml", "--anno", "2018"});
  // The interval is turned down with code 1 and a JSON error; the action "stampa" below, neither
  // "salva" nor "xml", ends with 2.
  EXPECT_EQ(n.codice, 1);
  EXPECT_EQ(n.json["errore"].toString(), "Tipo intervallo non valido.");
  EXPECT_EQ(esegui({"--dati-fattura", cartella->cartella(), "spesometro", "1", "stampa"}).codice, 2);
}

TEST_F(ComunicazioniSenzaFinestra, ControlliPerNome) {
  for (const char* nome : {"controllo-congruita", "registrazioni-doppie", "registrazioni-non-chiuse"}) {
    const QString file = QDir(dir.path()).filePath(QString(nome) + ".txt");
    const Uscita u = esegui({"--stampa", cartella->cartella(), nome, file, "--anno", "2018"});
    // The name goes into the message because the loop stops at the first check that fails.
    ASSERT_EQ(u.codice, 0) << nome << u.errori.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file)) << nome;
  }
}

}  // namespace
}  // namespace orv::contabilita
