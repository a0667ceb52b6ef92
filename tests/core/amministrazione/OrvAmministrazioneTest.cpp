// The headless tool orv_amministrazione on a real main database: a lookup row posted through
// its page's rules, a sheet imported in batches, an "Utilità" entry, a template printed to a
// PDF read back; one JSON object on stdout and exit 0 ok, 1 refused, 2 bad arguments.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "core/config/Configurazione.h"
#include "platform/Excel.h"
#include "tests/support/jobs/ProgrammaDM.h"

namespace {

using namespace orv;

struct Esito {
  // -1 until the tool has run; Esegui puts -2 here when the process did not exit normally, so a
  // crash cannot pass for one of the tool's own codes 0, 1 and 2.
  int codice = -1;
  QJsonObject json;
  QByteArray errori;
};

// Starts the built tool from ORV_BIN_DIR as a separate process and waits up to three minutes for
// it to end. Standard error is kept only to explain a failed assertion.
Esito Esegui(const QStringList& argomenti) {
  QProcess p;
  p.start(QDir(QStringLiteral(ORV_BIN_DIR)).filePath("orv_amministrazione"), argomenti);
  EXPECT_TRUE(p.waitForStarted(10000));
  EXPECT_TRUE(p.waitForFinished(180000));
  Esito e;
  e.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
  // Trimming removes the final newline, so a single object gives one piece. Empty output also
  // gives one piece, which parses to an empty object.
  const QList<QByteArray> righe = p.readAllStandardOutput().trimmed().split('\n');
  EXPECT_EQ(righe.size(), 1) << "one JSON object on stdout";
  e.json = QJsonDocument::fromJson(righe.value(0)).object();
  e.errori = p.readAllStandardError();
  return e;
}

// Each test owns a program folder with its database. The tool opens that same archive from its own
// process, so what p reads afterwards is what the tool committed.
class OrvAmministrazione : public ::testing::Test {
 protected:
  QString archivio() const { return QDir(p.cartella()).filePath("Archivio/OVRK.FDB"); }
  test::ProgrammaDM p;
  QTemporaryDir dir;
};

// The three quotas sent add up to 90; the missing 10 goes to the first, which makes P1 40. The
// description is turned into capitals. The second call sends the same code without quotas, so the
// row is updated in place, keeps its 40 and stays the only R3.
TEST_F(OrvAmministrazione, UnaRigaNuovaPoiModificataPassaPerLeRegoleDellaPagina) {
  Esito e = Esegui({"tabella", "--archivio", archivio(), "--pagina", "7", "--riga",
                    R"({"CODICE":"R3","DESCR":"tre rate","P1":30,"P2":30,"P3":30,"MOVPN":"CASSA"})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json.value("P1").toDouble(), 40.0);  // the quotas make a hundred
  EXPECT_EQ(e.json.value("DESCR").toString(), "TRE RATE");
  e = Esegui({"tabella", "--archivio", archivio(), "--pagina", "7", "--riga",
              R"({"CODICE":"R3","DESCR":"rate"})"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json.value("DESCR").toString(), "RATE");
  EXPECT_EQ(e.json.value("P1").toDouble(), 40.0);
  EXPECT_EQ(p.valore("select count(*) from PAGAMENTI where CODICE = 'R3'").toInt(), 1);
}

struct CasoArgomenti {
  const char* nome;
  // Placeholders are needed because the cases are built before any fixture exists, when the
  // temporary paths are not yet known.
  QStringList argomenti;  // "@DB" stands for the archive, "@DIR" for the program folder
};
void PrintTo(const CasoArgomenti& c, std::ostream* os) { *os << c.nome; }

// WithParamInterface adds only the parameter; TestWithParam would bring in a second Test base next
// to the fixture's.
class ArgomentiErrati : public OrvAmministrazione,
                        public ::testing::WithParamInterface<CasoArgomenti> {};

// The placeholders are replaced in a copy, since the parameter itself is const. The refusal must
// give exit code 2 and still print a JSON object carrying the reason.
TEST_P(ArgomentiErrati, UscitaDueConIlMotivo) {
  QStringList a = GetParam().argomenti;
  a.replaceInStrings("@DB", archivio());
  a.replaceInStrings("@DIR", p.cartella());
  const Esito e = Esegui(a);
  EXPECT_EQ(e.codice, 2) << e.errori.toStdString();
  EXPECT_TRUE(e.json.contains("errore"));
}

// Each case is meant to be wrong in one point only: the "Forse" case, for instance, names an
// existing entry, so it is the answer that gets refused. The detail table has to be a plain name,
// which is why one followed by a second statement is turned down as an argument.
INSTANTIATE_TEST_SUITE_P(
    Casi, ArgomentiErrati,
    ::testing::Values(
        CasoArgomenti{"PaginaFuoriDalleTabelle",
                      {"tabella", "--archivio", "@DB", "--pagina", "11", "--riga", "{}"}},
        CasoArgomenti{"CampoSconosciuto",
                      {"tabella", "--archivio", "@DB", "--pagina", "2", "--riga",
                       R"({"CODICE":"22","NONCE":1})"}},
        CasoArgomenti{"TabellaDiDettaglioNonValida",
                      {"stampa", "--archivio", "@DB", "--modulo", "A.RTM", "--dettaglio",
                       "ALIVA; drop table ALIVA", "--pdf", "x.pdf"}},
        CasoArgomenti{"VoceSconosciuta", {"comando", "--cartella-programma", "@DIR", "Nessuna"}},
        CasoArgomenti{"RispostaNeSiNeNo",
                      {"comando", "--cartella-programma", "@DIR", "--risposta", "Forse",
                       "Forza ricostruzione archivi"}},
        CasoArgomenti{"ComandoSconosciuto", {"ripara"}}),
    [](const auto& i) { return std::string(i.param.nome); });

// The same 101 rows as in the import test, this time through the process. The whole JSON object is
// compared, so an extra key in the output would fail here.
TEST_F(OrvAmministrazione, UnFoglioDiCentounaRigheInDueLotti) {
  CartellaExcel x;
  x.nuova("Dati");
  FoglioExcel& f = x.foglio(1);
  const QStringList intestazioni{"ABI", "CAB", "BANCA"};
  for (int c = 0; c < 3; ++c) f.impostaCella(1, c + 1, intestazioni[c]);
  for (int r = 0; r < 101; ++r) {
    f.impostaCella(r + 2, 1, QString("05%1").arg(100 + r));
    f.impostaCella(r + 2, 2, "11101");
    f.impostaCella(r + 2, 3, "BANCA");
  }
  const QString foglio = dir.filePath("banche.xlsx");
  ASSERT_TRUE(x.salva(foglio));
  const Esito e = Esegui({"importa-foglio", "--archivio", archivio(), "--tabella", "BAPP",
                          "--foglio", foglio});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json, (QJsonObject{{"righe", 101}, {"lotti", 2}}));
  EXPECT_EQ(p.valore("select count(*) from BAPP where INTERNO = 'N'").toInt(), 101);

  // A sheet that cannot be read changes nothing.
  QFile rotto(dir.filePath("rotto.xlsx"));
  ASSERT_TRUE(rotto.open(QIODevice::WriteOnly));
  rotto.write("non un foglio");
  rotto.close();
  // Emptying is requested together with a file that is no spreadsheet. The sheet has to be read
  // before the table is touched, so the tool exits with 1 and the 101 rows remain.
  const Esito r = Esegui({"importa-foglio", "--archivio", archivio(), "--tabella", "BAPP",
                          "--foglio", rotto.fileName(), "--azzera"});
  EXPECT_EQ(r.codice, 1);
  EXPECT_EQ(r.json.value("errore").toString(),
            "Tabella di destinazione NON impostata.\nImpossibile procedere.");
  EXPECT_EQ(p.valore("select count(*) from BAPP where INTERNO = 'N'").toInt(), 101);
}

// This entry is given the program folder instead of an archive. One run in a new folder must leave
// the signal file there, since a second run would remove it again.
TEST_F(OrvAmministrazione, UnaVoceDelleUtilitaSenzaArchivio) {
  const QString segnale = QDir(p.cartella()).filePath(QString::fromLatin1(cfg::FileForzaRistrutturazione));
  const Esito e = Esegui({"comando", "--cartella-programma", p.cartella(), "Forza ricostruzione archivi"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_TRUE(e.json.value("messaggi").isArray());
  EXPECT_TRUE(QFile::exists(segnale));
}

// The head takes RAGSOC from PARAMETRI, while the block between the DETTAGLIO marks is repeated
// for each row of the detail table. Two ALIVA rows therefore give "10 ridotta" and "22 ordinaria"
// under one heading, all on one page. The table name is accepted in lower case.
TEST_F(OrvAmministrazione, UnTemplateStampatoInPdfConLaTestaEOgniRiga) {
  p.sql("insert into PARAMETRI (CODDITTA, RAGSOC) values ('000', 'Impianti Rossi')");
  p.sql("insert into ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA) values ('10', 'ridotta', 10)");
  p.sql("insert into ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA) values ('22', 'ordinaria', 22)");
  ASSERT_TRUE(p.dm().RegistraTemplate(
      "ALIQUOTE.RTM",
      p.file("aliquote.rtm", "<h1>{{RAGSOC}}</h1><!--DETTAGLIO--><p>{{CODICE}} {{DESCALIQUOTA}}</p>"
                             "<!--/DETTAGLIO-->"),
      false));
  const QString pdf = dir.filePath("aliquote.pdf");
  const Esito e = Esegui({"stampa", "--archivio", archivio(), "--modulo", "ALIQUOTE.RTM",
                          "--dettaglio", "aliva", "--pdf", pdf});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json.value("pdf").toString(), pdf);
  EXPECT_EQ(e.json.value("pagine").toInt(), 1);
  QProcess testo;
  // The dash sends the extracted text to standard output. pdftotext must be on the path; without
  // it the wait fails and so does the test.
  testo.start("pdftotext", {pdf, "-"});
  ASSERT_TRUE(testo.waitForFinished(30000));
  const QString letto = QString::fromUtf8(testo.readAllStandardOutput());
  EXPECT_TRUE(letto.contains("Impianti Rossi")) << letto.toStdString();
  EXPECT_TRUE(letto.contains("10 ridotta"));
  EXPECT_TRUE(letto.contains("22 ordinaria"));

  // A template name that was not registered is a refusal, exit code 1, rather than a bad argument,
  // and no PDF may be left behind.
  const Esito m = Esegui({"stampa", "--archivio", archivio(), "--modulo", "MANCA.RTM",
                          "--dettaglio", "ALIVA", "--pdf", dir.filePath("manca.pdf")});
  EXPECT_EQ(m.codice, 1);
  EXPECT_TRUE(m.json.value("errore").toString().startsWith("Template di stampa non trovato."));
  EXPECT_FALSE(QFile::exists(dir.filePath("manca.pdf")));
}

}  // namespace
