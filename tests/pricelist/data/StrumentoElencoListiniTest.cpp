// orv_listini_db's list-panel commands: JSON out, exit 0 done, 1 refused with the reason on the
// error stream, 2 bad arguments; the real importer run from the program folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "importer/ImportaElettroVeneta.h"
#include "pricelist/data/UDMPexoral.h"
#include "tests/support/TestSupport.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::test::CartellaListini;
using orv::test::EseguiSql;
using orv::test::ValoreSql;

// Runs the program's list commands as a separate process on a small prepared database and checks
// exit code, JSON and error text. SetUp fills one group with two articles, its entry in the list
// panel and one brand not yet activated, then lets go of its data module. Each test is a chain of
// commands on that same database, so a step relies on what the earlier ones changed. Stored rows
// are counted through a module opened just for that query.
struct Esito {
  int codice = -1;
  QJsonObject json;
  QString errori;
};

class StrumentoElenco : public ::testing::Test {
 protected:
  void SetUp() override {
    // A local variable on purpose: it is released when SetUp ends, so the test process holds no
    // data module while the program works on the folder.
    auto dm = cartella.avvia();
    ASSERT_TRUE(dm);
    ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
    orv::test::InserisciArticoli(dm->Connessione(), "EDIL",
                                 {{"ABB", "1", "PRESA", "", "", "", 10.5}, {"ABB", "2", "SPINA", "", "", "", 2}});
    // Gives one of the two articles an old date, so the deletion by date has exactly one row to
    // find.
    EseguiSql(dm->Connessione(), "update EDIL_A set ULTAGGIORNAMENTO='2009-06-01' where SIGLACODICE='ABB1'");
    EseguiSql(dm->Connessione(),
              "insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE, TIPO, ULTIMOAGGIORNAMENTO) values "
              "('EDIL', 'ABB', 'ABB ITALIA', 'FILE', '2024-03-01')");
    // Empties the brand table first, so the brand inserted next is the only one and the counts for
    // activating and deactivating are known.
    EseguiSql(dm->Connessione(), "delete from AZIENDEMETEL");
    EseguiSql(dm->Connessione(),
              "insert into AZIENDEMETEL (SIGLA, RAGSOC, FLGSMF, ATTIVATA) values ('VIM', 'VIMAR', 1, 0)");
  }
  Esito esegui(const QStringList& argomenti) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables point to a temporary folder, so the run does not touch the settings or
    // runtime files of whoever starts the tests.
    env.insert("HOME", home.path());
    env.insert("XDG_RUNTIME_DIR", home.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ORV_BIN_DIR "/orv_listini_db"), QStringList{cartella.cartella()} + argomenti);
    EXPECT_TRUE(p.waitForStarted());
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(300000));
    // Output that is not a JSON object parses to an empty one, so a refused command leaves json
    // empty. Tests therefore check codice, and print errori, before they read fields.
    return {p.exitCode(), QJsonDocument::fromJson(p.readAllStandardOutput()).object(),
            QString::fromUtf8(p.readAllStandardError())};
  }
  // Opens a module for one query and drops it on return, so none stays open between two runs of
  // the program.
  int conta(const QString& sql) {
    auto dm = cartella.avvia();
    return ValoreSql(dm->Connessione(), sql).toInt();
  }
  CartellaListini cartella;
  QTemporaryDir home, dati;
};

TEST_F(StrumentoElenco, ArgomentiErratiPrimaDelDatabase) {
  // Values out of range, missing arguments, and options that do not fit: deletion type 6 needs a
  // real date, and 31 February is not one; type 1 takes no list number; a brand cannot be combined
  // with --tutte; an export needs a known format and a folder.
  const QStringList casi[] = {{"elenco", "9"},
                              {"elenco"},
                              {"cancella", "EDIL", "ABB", "5"},
                              {"cancella", "EDIL", "ABB", "6"},
                              {"cancella", "EDIL", "ABB", "6", "--data", "31/02/2020"},
                              {"cancella", "EDIL", "ABB", "7"},
                              {"cancella", "EDIL", "ABB", "1", "--listino", "3"},
                              {"disattiva"},
                              {"disattiva", "VIM", "--tutte"},
                              {"esporta", "EDIL", "ABB", "--formato", "pdf", "--cartella", "x"},
                              {"esporta", "EDIL", "ABB", "--formato", "ascii"},
                              {"pubblica", "5"},
                              {"rinomina-scheda", "A"},
                              {"importa", "x", "--tutte"}};
  for (const QStringList& c : casi) EXPECT_EQ(esegui(c).codice, 2) << c.join(' ').toStdString();
}

// The order matters: the list is read and exported while both articles exist, then one is deleted
// by date, and at the end the whole list goes.
TEST_F(StrumentoElenco, ElencoCancellaEdEsporta) {
  Esito e = esegui({"elenco", "0"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json["righe"].toArray(),
            (QJsonArray{QJsonObject{{"GRUPPO", "EDIL"},
                                    {"SIGLA", "ABB"},
                                    {"DENOMINAZIONE", "ABB ITALIA"},
                                    {"ULTIMOAGGIORNAMENTO", "2024-03-01"},
                                    {"TIPO", "FILE"}}}));
  e = esegui({"esporta", "EDIL", "ABB", "--formato", "ascii-2014", "--cartella", dati.path()});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json["esito"].toString(), "OK");
  EXPECT_EQ(e.json["file"].toArray().size(), 3);  // _LSP, _FSC, _FST
  EXPECT_TRUE(QFile::exists(QDir(dati.path()).filePath("ABB_LSP.txt")));
  // A brand without a list is refused with 1; the arguments themselves are well formed.
  e = esegui({"esporta", "EDIL", "XYZ", "--formato", "ascii", "--cartella", dati.path()});
  EXPECT_EQ(e.codice, 1);
  // Only the article dated 1 June 2009 lies before 1 January 2010, so one row is deleted and one
  // stays.
  e = esegui({"cancella", "EDIL", "ABB", "6", "--data", "01/01/2010"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json["cancellati"].toInt(), 1);
  EXPECT_EQ(conta("select count(*) from EDIL_A"), 1);
  e = esegui({"cancella", "EDIL", "ABB", "4"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(conta("select count(*) from ELENCOLIS"), 0);
  // Looks in Firebird's system table, because this deletion must also drop the group's tables and
  // not just empty them. The panel entry checked above disappears with them.
  EXPECT_EQ(conta("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME starting with 'EDIL_'"), 0);
}

TEST_F(StrumentoElenco, MarcheMetelSchedeEPubblicazione) {
  Esito e = esegui({"attiva-marche", "VIM"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json["attivati"].toInt(), 1);
  EXPECT_TRUE(e.json["messaggio"].toString().startsWith("Sono stati attivati nr. 1 nuovi listini."));
  EXPECT_EQ(esegui({"attiva-marche", "VIM"}).codice, 1);  // already activated
  e = esegui({"pubblica", "2"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_TRUE(e.json["cartella"].toString().endsWith("PUBBLICAZIONI/METFULL_1Y"));
  EXPECT_TRUE(e.json["file"].toVariant().toStringList().join(' ').contains("ELENCO.zip"));
  // The single brand activated at the start of the test is the one counted here.
  e = esegui({"disattiva", "--tutte"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json["disattivate"].toInt(), 1);
  // The new code is refused for its characters, and the reason must reach the error stream.
  e = esegui({"rinomina-scheda", "DEFAULT", "1NO"});
  EXPECT_EQ(e.codice, 1);
  EXPECT_TRUE(e.errori.contains("Codice contenente caratteri non validi.")) << e.errori.toStdString();
}

// Goes through the two refusals first, no list file and then no importer, before the run that
// succeeds.
TEST_F(StrumentoElenco, ImportaConIlVeroMolvradeDallaCartellaDelProgramma) {
  const QString listino = QDir(dati.path()).filePath("LISTINO NUOVO.TXT");
  Esito e = esegui({"importa", listino});
  EXPECT_EQ(e.codice, 1);  // no such file
  QFile f(listino);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Five fixed-width records, each closed by CR and LF. A record that cannot be built is written
  // as an empty line, which the count of five at the end would reveal.
  for (int i = 0; i < 5; ++i)
    f.write(orv::ImportaElettroVeneta::Tracciato()
                .scrivi({{"DESCRIZIONE", "ARTICOLO"}, {"CODICE", QString::number(i)}, {"SIGLA", "ABB"},
                         {"PRZPUBBLICO", "10,000"}, {"PRODUTTORE", "PROD"}, {"NPEZZI", "1"}})
                .value_or(QByteArray()) +
            "\r\n");
  // Closing flushes the buffered records, so the other process finds the complete file.
  f.close();
  // The list exists now, but the importer is looked for in the program folder, where it has not
  // been copied yet.
  e = esegui({"importa", listino, "--attendi"});
  EXPECT_EQ(e.codice, 1);
  EXPECT_TRUE(e.errori.contains("Modulo di importazione non trovato"));
  const QString exe = QDir(cartella.cartella()).filePath("Molvrade");
  // QFile::copy also carries over the permissions, so the copy can be executed.
  ASSERT_TRUE(QFile::copy(ORV_BIN_DIR "/Molvrade", exe));
  e = esegui({"importa", listino, "--attendi"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  EXPECT_EQ(e.json["programma"].toString(), exe);
  // The path contains a space and must stay one argument. The empty arguments must be passed as
  // well, since they hold the places of those that follow.
  EXPECT_EQ(e.json["argomenti"].toVariant().toStringList(),
            (QStringList{listino, "NON_III", "", "", "", "NO_GAUGE"}));
  // With --attendi the command waits for the importer, so its result can be part of the JSON: five
  // records in the file, five rows written.
  EXPECT_EQ(e.json["importatore"].toObject()["esito"].toString(), "ok");
  EXPECT_EQ(e.json["importatore"].toObject()["righe_scritte"].toInt(), 5);
}

}  // namespace
