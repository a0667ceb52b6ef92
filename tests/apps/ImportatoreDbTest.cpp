// The headless importer tool as a script sees it: arguments, the JSON it answers, exit codes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "tests/support/Modelli.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs the importer as a separate process and checks what a script gets back: the exit code and
// the standard output, mostly parsed as JSON. One launcher starts the tool, feeds its input and
// waits for its end, and the tests compare the result with literal answers. Successive runs of a
// test share state through the files of its temporary folder, so their order matters: a group
// created twice must be found on the second run.
struct Esito {
  int codice = -1;
  QByteArray uscita;
  // Output that is not a JSON object gives an empty object, so a broken answer fails the
  // comparison that follows instead of stopping here.
  QJsonObject json() const { return QJsonDocument::fromJson(uscita).object(); }
};

Esito esegui(const QString& programma, const QStringList& argomenti, const QByteArray& ingresso = {}) {
  QProcess p;
  p.start(QStringLiteral(ORV_BIN_DIR "/") + programma, argomenti);
  EXPECT_TRUE(p.waitForStarted());
  if (!ingresso.isEmpty()) p.write(ingresso);
  // Closing comes after the write: the pending bytes are still delivered, then the tool sees the
  // end of its input. Without it, a tool that reads to the end would wait until the timeout.
  p.closeWriteChannel();
  EXPECT_TRUE(p.waitForFinished(600000));
  return {p.exitCode(), p.readAllStandardOutput()};
}

Esito strumento(const QStringList& argomenti, const QByteArray& ingresso = {}) {
  return esegui(QStringLiteral("orv_importatore_db"), argomenti, ingresso);
}

void scrivi(const QString& file, const QByteArray& testo) {
  QFile f(file);
  // An ASSERT leaves only this helper; the calling test goes on unless it checks for itself.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(testo);
}

struct CasoArgomenti {
  const char* nome;
  QStringList argomenti;
};
// GoogleTest finds this by argument type and prints the case name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const CasoArgomenti& c, std::ostream* os) { *os << c.nome; }
class ArgomentiErrati : public ::testing::TestWithParam<CasoArgomenti> {};

TEST_P(ArgomentiErrati, CodiceDueEUnErrore) {
  QTemporaryDir dir;
  QStringList a = GetParam().argomenti;
  // The cases are built before any temporary folder exists, so they carry a placeholder.
  // "<dir>/manca" becomes a path below a real folder, but one that nobody has created.
  a.replaceInStrings("<dir>", dir.path());
  const Esito e = strumento(a);
  EXPECT_EQ(e.codice, 2);
  EXPECT_TRUE(e.json().contains("errore")) << e.uscita.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Strumento, ArgomentiErrati,
    ::testing::Values(CasoArgomenti{"Nessuno", {}}, CasoArgomenti{"SoloCartella", {"<dir>"}},
                      CasoArgomenti{"ComandoIgnoto", {"<dir>", "cancella"}},
                      CasoArgomenti{"GruppoMancante", {"<dir>", "crea-gruppo"}},
                      CasoArgomenti{"RinominaSenzaNomi", {"<dir>", "connessione", "--rinomina", "A"}},
                      CasoArgomenti{"CartellaInesistente", {"<dir>/manca", "connessione"}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Strumento, CalcolaUnRisultatoPerRiga) {
  const Esito e = strumento({"calcola"},
                            "RoundMio 2.5 0 v\nRoundMio -2.5 0 v\nRoundMio 1.2345 2 v\n"
                            "CalcPrezzoVariato 100 + 10 2 v\nCalcPrezzoVariato 100 - 10 2 v\n"
                            "Percentuale 1 3\nPercentuale 5 0\nScostamento 80 100\n"
                            "CalcSconto 3 1\nScontoComposto 50 10 0 0 0 0\nComponiDueSconti 10 10\n");
  EXPECT_EQ(e.codice, 0);
  // Halves round away from zero (2.5 gives 3, -2.5 gives -3). A percentage over zero is 100. The
  // deviation from 80 to 100 is 20/80 = 25, the discount from 3 to 1 is 2/3 = 66.67. Discounts
  // chain rather than add: 50 then 10 leaves 45, hence 55, and 10 with 10 leaves 81, hence 19.
  EXPECT_EQ(e.uscita, "3\n-3\n1.23\n110\n90\n33.33\n100\n25\n66.67\n55\n19\n");
  const Esito errata = strumento({"calcola"}, "RoundMio 2.5\nCalcSconto 100 80\n");
  EXPECT_EQ(errata.codice, 2);
  // A line with missing arguments answers null and does not stop the next one, so output lines
  // stay paired with input lines; the exit code still reports the failure.
  EXPECT_EQ(errata.uscita, "null\n20\n");
}

TEST(Strumento, ConnessioneIncorporataERinominata) {
  QTemporaryDir dir;
  const QString db = orv::test::creaDatabaseVuoto(dir.path(), "Pexoral.FDB");
  const QString cartella = dir.path();
  Esito e = strumento({cartella, "connessione"});
  EXPECT_EQ(e.codice, 1);  // no CFGDB.txt
  EXPECT_FALSE(e.json().value("connesso").toBool());
  scrivi(dir.filePath("CFGDB.txt"), "[Generale]\nUser_Name=GESTORE\n[Listini]\nUser_Name=SYSDBA\nDatabase=" +
                                         db.toUtf8() + "\n");
  e = strumento({cartella, "connessione"});
  EXPECT_EQ(e.codice, 0) << e.uscita.toStdString();
  // The user comes from [Generale], although [Listini] names another one, while the database path
  // comes from [Listini]. The whole object is compared, so an extra key would fail too.
  EXPECT_EQ(e.json(), (QJsonObject{{"connesso", true}, {"incorporato", true}, {"utente", "GESTORE"},
                                   {"database", db}}));
  // The configured file is spelled Pexoral.FDB and the argument PEXORAL.FDB: the name must match
  // regardless of case, and the folder must be kept.
  e = strumento({cartella, "connessione", "--rinomina", "PEXORAL.FDB", "PEXORAL_I.FDB"});
  EXPECT_EQ(e.codice, 1);  // the second file is not there, and this command creates nothing
  EXPECT_EQ(e.json().value("database").toString(), dir.filePath("PEXORAL_I.FDB"));
}

// On a price-list database started by the library's own tool.
// The run's template when the fixture made it (that same tool's work), otherwise the tool here.
void listiniAvviati(const QString& cartella) {
  const QString modello =
      orv::test::modelloDellaFixture("listini/generale/Pexoral.FDB", "orv_listini_db");
  if (modello.isEmpty()) {
    ASSERT_EQ(esegui("orv_listini_db", {cartella}).codice, 0);
    return;
  }
  const QString db = orv::test::copiaModello(modello, cartella, "Pexoral.FDB");
  orv::test::copiaModello(QFileInfo(modello).dir().filePath("PEXORAL_I.FDB"), cartella,
                          "PEXORAL_I.FDB");
  // Written from the path of the copy, so that the tool works on this test's own database and not
  // on the template.
  scrivi(QDir(cartella).filePath("CFGDB.txt"),
         "[Generale]\nProtocol=Local\n[Listini]\nDatabase=" + db.toUtf8() + "\n");
}

TEST(Strumento, GruppoEImmagini) {
  QTemporaryDir dir;
  listiniAvviati(dir.path());
  // The ASSERT in the helper ends the helper alone; without this check the test would run on
  // against a folder with no database.
  if (HasFatalFailure()) return;
  Esito e = strumento({dir.path(), "crea-gruppo", "edil"});
  EXPECT_EQ(e.codice, 0);
  EXPECT_EQ(e.json(), (QJsonObject{{"gruppo", "EDIL"}, {"create", 27}, {"esistenti", 0}}));
  e = strumento({dir.path(), "crea-gruppo", "EDIL"});
  // The name is put in upper case, so "edil" and "EDIL" are one group: the second run creates
  // nothing and finds the same 27.
  EXPECT_EQ(e.json(), (QJsonObject{{"gruppo", "EDIL"}, {"create", 0}, {"esistenti", 27}}));
  e = strumento({dir.path(), "crea-gruppo", "X;Y"});
  EXPECT_EQ(e.codice, 1);
  EXPECT_TRUE(e.json().value("errore").toString().startsWith("Nome del listino non valido"));

  e = strumento({dir.path(), "immagini", "EDIL"});  // makes the image database
  EXPECT_EQ(e.codice, 0) << e.uscita.toStdString();
  EXPECT_EQ(e.json(), (QJsonObject{{"gruppo", "EDIL"}, {"immagini", QJsonObject{}}}));
  // Connection names are global to the process. The blocks below destroy the query and the handle
  // before removeDatabase, which needs them gone, and then the name can be used again.
  const QString nome = QUuid::createUuid().toString();
  {
    QSqlDatabase listini = orv::test::apriDatabase(dir.filePath("Pexoral.FDB"), nome);
    QSqlQuery q(listini);
    EXPECT_TRUE(q.exec("insert into EDIL_A (SIGLACODICE, SIGLA, CODICE) values ('ABB1', 'ABB', '1')"));
    EXPECT_TRUE(q.exec("insert into EDIL_A (SIGLACODICE, SIGLA, CODICE) values ('ABB2', 'ABB', '2')"));
    EXPECT_TRUE(q.exec("insert into EDIL_0 (SIGLACODICE, SIGLA, CODICE, EAN) values ('3M7', '3M', '7', '8001234567890')"));
    listini.close();
  }
  QSqlDatabase::removeDatabase(nome);
  {
    QSqlDatabase immagini = orv::test::apriDatabase(dir.filePath("PEXORAL_I.FDB"), nome);
    QSqlQuery q(immagini);
    q.prepare("insert into IMMAGINI (LISTINO, CODICE, ESTENSIONE) values ('EDIL', ?, ?)");
    const std::pair<const char*, const char*> righe[] = {
        {"ABB1", "JPG"}, {"ABB1", "PDF"}, {"ABB2", "JPG"}, {"ABB2", "PNG"},
        {"8001234567890", "JPG"}, {"", "PDF"}};
    for (const auto& [codice, estensione] : righe) {
      q.addBindValue(QString::fromLatin1(codice));
      q.addBindValue(QString::fromLatin1(estensione));
      EXPECT_TRUE(q.exec());
    }
    immagini.close();
  }
  QSqlDatabase::removeDatabase(nome);
  e = strumento({dir.path(), "immagini", "EDIL"});
  EXPECT_EQ(e.codice, 0) << e.uscita.toStdString();
  // The numbers are not row counts: ABB1 and ABB2 have two rows each. JPG and PNG both give 1 and
  // a PDF adds 2, so JPG with PDF is 3 and JPG with PNG stays 1. 3M7 is found through its EAN,
  // since its image is filed under 8001234567890.
  EXPECT_EQ(e.json(), (QJsonObject{{"gruppo", "EDIL"},
                                   {"immagini", QJsonObject{{"ABB1", 3}, {"ABB2", 1}, {"3M7", 1}}}}));
}

}  // namespace
