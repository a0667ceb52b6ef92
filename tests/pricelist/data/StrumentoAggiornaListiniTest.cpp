// orv_listini_db's update commands on a started price-list database against a server on
// 127.0.0.1: the Metel brands, the outside party's lists and the wholesaler edition's brands run
// as their windows run them, with their JSON and exit codes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "platform/Excel.h"
#include "platform/IniFile.h"
#include "platform/RecordFissi.h"
#include "platform/Zip.h"
#include "pricelist/data/AggiornaGrossista.h"
#include "pricelist/data/AggiornaMetel.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/ServerHttpLocale.h"
#include "tests/support/TestSupport.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::test::CartellaListini;
using orv::test::RigaFissa;
using orv::test::EseguiSql;
using orv::test::ServerHttpLocale;
using orv::test::ValoreSql;

// Runs the program as a separate process on a database folder prepared by the fixture, with the
// download addresses in its settings pointing to a local HTTP server. A test publishes the files a
// command will fetch, runs the command, then checks the exit code, the JSON on standard output and
// the rows left in the database. The in-process data module shares that database with the program
// and serves to prepare and read rows. Settings must be saved before the module starts, and files
// published before the command runs.
struct Esito {
  int codice = -1;
  QByteArray uscita, errori;
  QJsonObject json() const { return QJsonDocument::fromJson(uscita).object(); }
};


// Base of the update tests. It owns the folder, the module opened on it and the server; derived
// fixtures add their own rows and files or choose a project.
class StrumentoAggiorna : public ::testing::Test {
 protected:
  // The project goes to the folder's constructor, since the folder is built before any SetUp runs.
  // Without an argument the project is an empty string.
  explicit StrumentoAggiorna(const QString& progetto = QString()) : cartella(progetto) {}
  void SetUp() override {
    // The addresses come from the running server, so they can only be written at run time. The
    // program gets this same folder as its first argument.
    orv::IniFile ini(QDir(cartella.cartella()).filePath("CFGDB.txt"));
    ini.carica();
    ini.impostaValore("Listini", "Metel_Ver2", server.url("/metel/"));
    ini.impostaValore("Listini", "Sito_XQ5", server.url("/"));
    ini.impostaValore("Listini", "Sito_Dravoni", server.url("/srv"));
    ini.impostaValore("Listini", "CODCLIDRAVONI", "12345");
    ini.impostaValore("Listini", "LISUTENTEDRAVONI", "01");
    ASSERT_TRUE(ini.salva());
    dm = cartella.avvia();
    ASSERT_TRUE(dm);
    // Start-up warnings count as failures, but non-fatal ones, so the log shows them all.
    for (const QString& a : cartella.avvisi) ADD_FAILURE() << a.toStdString();
  }
  QByteArray zip(const QList<std::pair<QString, QByteArray>>& file) { return orv::test::ZipDi(cartella.cartella(), file); }
  // Runs the program to its end and collects its result. The folder is placed before the arguments
  // given, so tests pass only options and command.
  Esito esegui(const QStringList& argomenti) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The user's data folder of the run, not the machine's.
    env.insert("HOME", cartella.cartella());
    env.insert("XDG_DATA_HOME", QDir(cartella.cartella()).filePath("dati"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORV_BIN_DIR "/orv_listini_db"), QStringList{cartella.cartella()} + argomenti);
    EXPECT_TRUE(p.waitForStarted());
    // Closing standard input means that a read by the program meets end of input instead of
    // waiting for the time limit of 300000 ms, five minutes.
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(300000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
  }
  // Reads the first value as an integer through the test's own connection, so it shows what the
  // finished program committed. A null or non-numeric value reads as 0.
  int valore(const char* sql) { return ValoreSql(dm->Connessione(), sql).toInt(); }

  // Declared before dm, which works inside this folder and is destroyed first.
  CartellaListini cartella;
  std::unique_ptr<orv::TDMPexoral> dm;
  ServerHttpLocale server;
};

class StrumentoAggiornaMetel : public StrumentoAggiorna {
 protected:
  void SetUp() override {
    StrumentoAggiorna::SetUp();
    // Puts the brand in the state of one never followed: not activated, last downloaded in 2000,
    // with a list dated 2026. Matching on SIGLA also covers a row that is already there.
    EseguiSql(dm->Connessione(),
              "update or insert into AZIENDEMETEL (SIGLA, RAGSOC, ULTAGG, DATAULTDWL, ATTIVATA) "
              "values ('ABB', 'ABB SPA', '2026-12-01', '2000-01-01', 0) matching (SIGLA)");
    // The records are built with the layout the loader itself uses, so a change of field positions
    // reaches the test data too.
    const auto& t = orv::AggiornaMetel::Tracciato();
    // The archive holds a heading line and two records. The heading is not a record, hence the two
    // rows expected by the tests.
    server.pubblica("/metel/ABBZIP.zip",
                    zip({{"ABB_MET.txt", "INTESTAZIONE\r\n" + RigaFissa(t, {{"SIGLACODICE", "ABB1"}, {"SIGLA", "ABB"}}) +
                                             RigaFissa(t, {{"SIGLACODICE", "ABB2"}, {"SIGLA", "ABB"}})}}));
  }
};

// The code is passed in lower case and reported in upper case, and loading the brand also
// activates it: ATTIVATA goes from 0 to 1.
TEST_F(StrumentoAggiornaMetel, UnaMarcaSeguitaECaricata) {
  const Esito e = esegui({"aggiorna-metel", "abb"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  // The brand list itself is not published: its code says so, the run goes on.
  EXPECT_EQ(e.json(), QJsonDocument::fromJson(R"({"marche_metel":107,"marche":[)"
                                              R"({"SIGLA":"ABB","esito":"S","righe":2,"scartate":0}]})")
                          .object());
  EXPECT_EQ(valore("select ATTIVATA from AZIENDEMETEL where SIGLA='ABB'"), 1);
  EXPECT_EQ(valore("select count(*) from MET_A where SIGLA='ABB'"), 2);
}

// The file has two records, and the run is stopped after the first. The brand is reported as not
// done, the exit code is 1, and the record already read is not kept.
TEST_F(StrumentoAggiornaMetel, InterrottaDopoUnaRiga) {
  const Esito e = esegui({"aggiorna-metel", "ABB", "--interrompi-dopo", "1"});
  EXPECT_EQ(e.codice, 1);
  EXPECT_EQ(e.json()["marche"].toArray()[0].toObject()["esito"].toString(), "N");
  EXPECT_EQ(valore("select count(*) from MET_A where SIGLA='ABB'"), 0);
}

// One unknown code refuses the whole command: the valid brand named before it is not loaded
// either, and the error stream names the unknown one.
TEST_F(StrumentoAggiornaMetel, UnaMarcaSconosciuta) {
  const Esito e = esegui({"aggiorna-metel", "ABB", "QQQ"});
  EXPECT_EQ(e.codice, 1);
  EXPECT_TRUE(e.errori.contains("QQQ")) << e.errori.toStdString();
  EXPECT_EQ(valore("select count(*) from MET_A where SIGLA='ABB'"), 0);
}

// A command line that must be refused, with the name shown for it in the test results.
struct CasoArgomenti {
  const char* nome;
  QStringList argomenti;
};
void PrintTo(const CasoArgomenti& c, std::ostream* os) { *os << c.nome; }
class ArgomentiAggiorna : public StrumentoAggiorna, public ::testing::WithParamInterface<CasoArgomenti> {};

// Code 2 means the arguments were wrong, as distinct from 1, a well-formed request that could not
// be carried out.
TEST_P(ArgomentiAggiorna, Rifiutati) { EXPECT_EQ(esegui(GetParam().argomenti).codice, 2); }

// Covers missing brand codes, an unknown list type, a wholesaler update without its project, a row
// limit of 0, and the limit used with a command that is not an update.
INSTANTIATE_TEST_SUITE_P(
    Listini, ArgomentiAggiorna,
    ::testing::Values(CasoArgomenti{"MetelSenzaSigle", {"aggiorna-metel"}},
                      CasoArgomenti{"TipoXQ5Sconosciuto", {"aggiorna-xq5", "5", "ABB"}},
                      CasoArgomenti{"XQ5SenzaSigle", {"aggiorna-xq5", "10"}},
                      CasoArgomenti{"GrossistaSenzaProgetto", {"aggiorna-grossista", "AB"}},
                      CasoArgomenti{"InterrompiZero", {"aggiorna-metel", "ABB", "--interrompi-dopo", "0"}},
                      CasoArgomenti{"InterrompiAltroComando", {"elenco", "0", "--interrompi-dopo", "3"}}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST_F(StrumentoAggiorna, UnListinoXQ5) {
  // Both workbooks leave row 1 empty and start their data on row 2. This first one lists the
  // available brands with their dates, the second holds the articles of one brand.
  orv::CartellaExcel elenco;
  elenco.nuova("Foglio1");
  elenco.foglio(1).impostaCella(2, 1, "ABB");
  elenco.foglio(1).impostaCella(2, 2, "ABB SPA");
  elenco.foglio(1).impostaCella(2, 3, QDate(2026, 12, 1));
  orv::CartellaExcel listino;
  listino.nuova("Foglio1");
  // Cells count from 1 and the list from 0, hence c - 1: column 2 gets the second string.
  for (int c = 1; c <= 3; ++c) listino.foglio(1).impostaCella(2, c, QStringList{"ABB1", "ABB", "1"}[c - 1]);
  const QString dir = QDir(cartella.cartella()).filePath("libri");
  QDir().mkpath(dir);
  ASSERT_TRUE(elenco.salva(QDir(dir).filePath("e.xlsx")));
  ASSERT_TRUE(listino.salva(QDir(dir).filePath("l.xlsx")));
  // Gives an empty array if the file cannot be opened, so a failure here shows up later as an
  // archive the program cannot use.
  auto leggi = [](const QString& f) {
    QFile x(f);
    return x.open(QIODevice::ReadOnly) ? x.readAll() : QByteArray();
  };
  // The entry is named .XLS although its bytes are those of an .xlsx workbook, so the import must
  // cope with that mismatch.
  server.pubblica("/DOWNLOADS/XQ5LIS/METEL_S1Y/ELENCO.ZIP", zip({{"ELENCO_1.XLS", leggi(QDir(dir).filePath("e.xlsx"))}}));
  server.pubblica("/DOWNLOADS/XQ5LIS/METEL_S1Y/ABB_SMALL_1Y.ZIP", zip({{"abb.xlsx", leggi(QDir(dir).filePath("l.xlsx"))}}));
  const Esito e = esegui({"aggiorna-xq5", "10", "abb"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json(), QJsonDocument::fromJson(R"({"listini":[{"GRUPPO":"LISTINI_METEL","SIGLA":"ABB","esito":"S","righe":1}]})")
                          .object());
  // The type is valid and only the brand is unknown, so this is a refused request, code 1, and not
  // a usage error.
  EXPECT_EQ(esegui({"aggiorna-xq5", "10", "QQQ"}).codice, 1);
}

// Same steps as the base, on a folder created for the wholesaler's project.
class StrumentoAggiornaGrossista : public StrumentoAggiorna {
 protected:
  StrumentoAggiornaGrossista() : StrumentoAggiorna("Dravoni") {}
};

// The four published files are tied together by the supplier code F00001: the registry gives the
// brand its supplier, the second file the date of its list, the third the discount and the last
// the article.
TEST_F(StrumentoAggiornaGrossista, RegistroScontiEMarchio) {
  const auto& tm = orv::AggiornaGrossista::TracciatoMarche();
  server.pubblica("/srv/Dravoni/MARCA.txt",
                  RigaFissa(tm, {{"SIGLA1", "AB"}, {"SIGLA2", "ABB"}, {"RAGSOC", "ABB SPA"}, {"SIGLA3", "F00001"}}));
  server.pubblica("/srv/Dravoni/LISTINO.TXT", RigaFissa(orv::AggiornaGrossista::TracciatoDate(),
                                                   {{"SIGLA3", "F00001"}, {"ANNO", "2026"}, {"MESE", "12"}, {"GIORNO", "20"}}));
  // LIS matches the user's list "01" set in the fixture, and CODSCO matches the CLASSE of the
  // article below, so this 50 percent applies to it.
  server.pubblica("/srv/Dravoni/JO00000.txt", RigaFissa(orv::AggiornaGrossista::TracciatoSconti(),
                                                   {{"CODFOR", "F00001"}, {"CODSCO", "01"}, {"LIS", "01"}, {"SC1", "50"}}));
  server.pubblica("/srv/Dravoni/JOIGAAB.txt",
                  RigaFissa(orv::AggiornaGrossista::TracciatoListino(),
                       {{"INTERNO", "1"}, {"SIGLA", "AB"}, {"CODICE", "X1"}, {"FORNITORE", "F00001"}, {"CLASSE", "01"},
                        {"PREZZO", "10,00"}}));
  const Esito e = esegui({"--progetto", "Dravoni", "aggiorna-grossista", "AB"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json(), QJsonDocument::fromJson(R"({"registro":"scaricato","sconti":"preparati","marche":[)"
                                              R"({"SIGLA":"AB","esito":"S","righe":1}]})")
                          .object());
  // A price of 10,00 less 50 percent gives 5.0, which shows that the discount was joined to the
  // article and the decimal comma understood.
  EXPECT_DOUBLE_EQ(ValoreSql(dm->Connessione(), "select PRZNETTOBASE from LISTINO_DRAVONI_A").toDouble(), 5.0);
  // The same day the registry and the conditions are only read.
  const Esito ancora = esegui({"--progetto", "Dravoni", "aggiorna-grossista", "AB"});
  EXPECT_EQ(ancora.json()["registro"].toString(), "attuale");
  EXPECT_EQ(ancora.json()["sconti"].toString(), "caricati");
  EXPECT_EQ(esegui({"--progetto", "Dravoni", "aggiorna-grossista", "QQ"}).codice, 1);
}

}  // namespace
