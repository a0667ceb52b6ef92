// The accounting program's script and print switches, run as a reviewer runs them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "accounting/core/ErroreDatabase.h"
#include "tests/accounting/SupportoContabile.h"

namespace orv::contabilita {
namespace {

QString programma() { return QDir(QStringLiteral(ORV_BIN_DIR)).filePath("LudrafinRK"); }

// The program's own codes expected in these tests are 0, 1 and 2, so -1 is left to mean a run that
// did not start, did not end in time or crashed.
struct Uscita {
  int codice = -1;
  QByteArray testo;
};

// Only standard output is kept, so text on the error stream does not enter the JSON comparisons.
// Trimming drops the final line end and lets callers compare the whole answer.
Uscita esegui(const QStringList& argomenti) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");  // the switches need no display
  p.setProcessEnvironment(env);
  p.start(programma(), argomenti);
  Uscita u;
  // On a timeout the partial text is not read: the caller gets code -1 with an empty text, and the
  // QProcess destructor kills the child.
  if (!p.waitForFinished(120000)) return u;
  u.testo = p.readAllStandardOutput().trimmed();
  u.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return u;
}

class SenzaFinestra : public ::testing::Test {
 protected:
  // Each test works on its own copy of the upgraded database, so settings written by one do not
  // reach the next. The skip returns before the copy is made and leaves cartella null.
  void SetUp() override {
    if (!QFileInfo(programma()).isExecutable()) GTEST_SKIP() << "LudrafinRK not built";
    cartella = test::CartellaLudrafin::Aggiornata();
  }
  // Without text this only builds the path and creates nothing, which is how output files are
  // named. With text, the QFile closes at the end of the inner block, so the script is on disk
  // before the program starts.
  QString file(const QString& nome, const QByteArray& testo = {}) {
    const QString f = QDir(cartella->cartella()).filePath(nome);
    if (!testo.isEmpty()) {
      QFile s(f);
      EXPECT_TRUE(s.open(QIODevice::WriteOnly));
      s.write(testo);
    }
    return f;
  }
  std::unique_ptr<test::CartellaLudrafin> cartella;
};

TEST_F(SenzaFinestra, ScriptConMessaggiEDomandeRisposteSi) {
  // JavaScript counts months from zero: new Date(2023, 5, 1) is 1 June 2023, inside the months 1-6
  // of the command line.
  const QString js = file("prova.js", R"(function Esegui() {
  DM.Protocolla(false);
  var r = DM.InValuta("USD", "EUR", 1, "V", 1);
  return { anno: DM.RegIsPossible(new Date(2023, 5, 1), 1), conv: r, tot: DM.GetUltimaReg("2023") };
})");
  const Uscita u = esegui({"--esegui-script", cartella->cartella(), js, "--anno", "2023", "--mesi", "1-6"});
  ASSERT_EQ(u.codice, 0) << u.testo.toStdString();
  EXPECT_TRUE(u.testo.startsWith("{\"risultato\":")) << u.testo.toStdString();
  const QJsonObject j = QJsonDocument::fromJson(u.testo).object();
  EXPECT_EQ(j["risultato"].toObject()["anno"].toInt(), 0);
  EXPECT_EQ(j["risultato"].toObject()["conv"].toInt(), 0);
  EXPECT_EQ(j["risultato"].toObject()["tot"].toInt(), 2) << "number 1 stays for the opening entry";
  // Messages raised by the script come back in this array, in order; the exact count makes one
  // more or one less a failure.
  const QJsonArray m = j["messaggi"].toArray();
  ASSERT_EQ(m.size(), 2);
  EXPECT_TRUE(m[0].toString().startsWith("Attenzione: la procedura annullerà"));
  EXPECT_EQ(m[1].toString(), "Tasso di conversione non trovato.");
}

// nome ends up in the test's name, so it must be unique and free of spaces and punctuation.
struct CasoErrore {
  const char* nome;
  QByteArray sorgente;
  int codice;
  const char* contiene;
};
class ErroreScript : public SenzaFinestra, public ::testing::WithParamInterface<CasoErrore> {};

TEST_P(ErroreScript, UnaRigaDiErrore) {
  const QString js = file("e.js", GetParam().sorgente);
  const Uscita u = esegui({"--esegui-script", cartella->cartella(), js});
  EXPECT_EQ(u.codice, GetParam().codice);
  // Text that is not one valid JSON document parses to an empty object; errore is then an empty
  // string and the check below fails.
  const QJsonObject j = QJsonDocument::fromJson(u.testo).object();
  EXPECT_TRUE(j["errore"].toString().contains(GetParam().contiene)) << u.testo.toStdString();
}

// In the first case the \n after the brace puts the broken expression on the script's second line,
// hence "riga 2".
INSTANTIATE_TEST_SUITE_P(
    Tabella, ErroreScript,
    ::testing::Values(CasoErrore{"Sintassi", "function Esegui() {\n return 1 +;\n}", 1, "riga 2"},
                      CasoErrore{"Eccezione", "function Esegui() { throw new Error('No'); }", 1, "No"},
                      CasoErrore{"SenzaEsegui", "var x = 1;", 1, "Esegui"},
                      CasoErrore{"Database", "function Esegui() { DM.ExecSql('DROP TABLE NESSUNA'); }", 1,
                                 "NESSUNA"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST_F(SenzaFinestra, ArgomentiSbagliati) {
  // Code 2 marks arguments refused as such, code 1 a well-formed command that fails while running:
  // the last call names a folder that does not exist.
  EXPECT_EQ(esegui({"--esegui-script", cartella->cartella()}).codice, 2);
  EXPECT_EQ(esegui({"--esegui-script", cartella->cartella(), "x.js", "--anno", "20x3"}).codice, 2);
  EXPECT_EQ(esegui({"--stampa", cartella->cartella(), "prova"}).codice, 2);
  EXPECT_EQ(esegui({"--stampa", cartella->cartella(), "nessuna", file("x.txt")}).codice, 2);
  EXPECT_EQ(esegui({"--stampa", cartella->cartella(), "prova", file("x.txt"), "StampaP3=zero"}).codice, 2);
  EXPECT_EQ(esegui({"--stampa", cartella->cartella(), "prova", "/nessuna/cartella/x.txt", "righe=3"}).codice, 1);
  // The test only named x.txt and did not create it, so finding it would mean that a refused print
  // had still opened its output.
  EXPECT_FALSE(QFileInfo::exists(file("x.txt")));
}

TEST_F(SenzaFinestra, StampaProvaConIntestazioneDalleImpostazioni) {
  {
    // The inner block destroys dm before the program is started on the same folder.
    auto dm = cartella->apriTDM();
    dm->WriteStringIniFile("Default", "Ragione", "Impianti Rossi srl");
    dm->WriteStringIniFile("Default", "Indirizzo", "Via Roma 1");
    dm->WriteStringIniFile("Default", "Cap", "20100");
    dm->WriteStringIniFile("Default", "Citta", "Milano");
    dm->WriteStringIniFile("Default", "Provincia", "MI");
    dm->WriteStringIniFile("Default", "PartitaIVA", "01234567890");
    dm->WriteStringIniFile("Stampe", "StampaP4", "6");
  }
  const QString testo = file("prova.txt");
  Uscita u = esegui({"--stampa", cartella->cartella(), "prova", testo, "righe=70"});
  ASSERT_EQ(u.codice, 0);
  // The 70 rows take two pages of 72 lines, 2 x 72 = 144; the 57 rows of the next print fit on
  // one, 72 lines.
  EXPECT_EQ(u.testo, "{\"righe\":144,\"prima_pagina\":1,\"ultima_pagina\":2}");
  QFile f(testo);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QFile g(QDir(QStringLiteral(ORV_TEST_DATA)).filePath("prova_70_righe.txt"));
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), g.readAll());

  const QString aghi = file("prova.prn");
  // StampaP5=40 is the last page already used: numbering goes on from 40 + 1 = 41, and a single
  // page is both first and last.
  u = esegui({"--stampa", cartella->cartella(), "prova", aghi, "formato=aghi", "righe=57",
              "chiusura=asterisco", "StampaP5=40", "StampaP9=True", "--anno", "2023"});
  ASSERT_EQ(u.codice, 0);
  EXPECT_EQ(u.testo, "{\"righe\":72,\"prima_pagina\":41,\"ultima_pagina\":41}");
  QFile a(aghi);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  const QByteArray b = a.readAll();
  EXPECT_TRUE(b.startsWith("\x0FImpianti Rossi srl\x0A\x0D"));
  EXPECT_TRUE(b.endsWith("\x0A\x0D\x12"));
  EXPECT_TRUE(b.contains("Pagina 41/2023\x0A\x0D"));
  EXPECT_TRUE(b.contains("   ***\x0A\x0D"));

  const QString pdf = file("prova.pdf");
  u = esegui({"--stampa", cartella->cartella(), "prova", pdf, "formato=pdf", "righe=10", "StampaP7=False"});
  ASSERT_EQ(u.codice, 0);
  QFile p(pdf);
  ASSERT_TRUE(p.open(QIODevice::ReadOnly));
  EXPECT_TRUE(p.read(4) == "%PDF");
}

}  // namespace
}  // namespace orv::contabilita
