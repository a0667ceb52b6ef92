// Orvilant_RK --chiamate-listini on a program folder holding the built libTarvessa.so and a
// started price-list database: the program's own binding loads the library in its
// QApplication, answers one line at a time and keeps handling channel messages between lines
// (the real importer's progress).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "importer/ImportaElettroVeneta.h"
#include "platform/IniFile.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::test::CartellaListini;

// Talks to the program over its standard input and output, one JSON request and one JSON answer
// per line. SetUp prepares price list EDIL with two articles, writes the settings, links the
// library into the folder and starts the program on it; chiedi() then sends a line and waits for
// its answer, so requests never overlap. Commands act on the library's window, and their effect is
// read with a following "finestra" request. Closing the input ends the program, whose exit code
// tells whether a line could not be read.
class ChiamateListini : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      // The block ends the database module before the settings are written and the program opens
      // the same folder.
      auto dm = cartella.avvia();
      ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
      // The two articles are the source of the "2 di 2" expected from the search.
      orv::test::InserisciArticoli(dm->Connessione(), "EDIL",
                                   {{"ABB", "123", "INTERRUTTORE", "", "", "", 10},
                                    {"ABB", "124", "PRESA", "", "", "", 4}});
      orv::test::EseguiSql(dm->Connessione(),
                           "insert into ELENCOLIS (GRUPPO, SIGLA, DENOMINAZIONE) values (?, ?, ?)",
                           {"EDIL", "ABB", "Edilizia"});
    }
    // carica() comes before the changes so that the values already in CFGDB.txt are loaded when
    // the file is saved.
    orv::IniFile ini(QDir(cartella.cartella()).filePath("CFGDB.txt"));
    ini.carica();
    ini.impostaValore("Generale", "ImpostazioniGriglie", griglie());
    ini.impostaValore("Generale", "ListinoDefault", "NESSUNO");
    ASSERT_TRUE(ini.salva());
    ASSERT_TRUE(QFile::link(ORV_BIN_DIR "/libTarvessa.so",
                            QDir(cartella.cartella()).filePath("libTarvessa.so")));
    env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("HOME", home.path());
    env.remove("FIREBIRD");
    programma.setProcessEnvironment(env);
    // The executable runs from the build folder, so the program folder has to be given as an
    // argument.
    programma.start(ORV_BIN_DIR "/Orvilant_RK",
                    {"--chiamate-listini", "--cartella-programma", cartella.cartella()});
    ASSERT_TRUE(programma.waitForStarted(10000));
  }
  // Matters after a failed assertion, when the program is still waiting for lines; it has to stop
  // before the temporary folders are removed.
  void TearDown() override {
    if (programma.state() != QProcess::NotRunning) {
      programma.kill();
      programma.waitForFinished(5000);
    }
  }
  QString griglie() const { return QDir(cartella.cartella()).filePath("griglie"); }
  // Waits until a whole line has arrived, since an answer can come in pieces. On a timeout the
  // parsing yields an empty object, so the caller's checks on its fields fail as well instead of
  // blocking.
  QJsonObject chiedi(const QByteArray& riga) {
    programma.write(riga + "\n");
    EXPECT_TRUE(QTest::qWaitFor([this] { return programma.canReadLine(); }, 120000))
        << riga.toStdString() << programma.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(programma.readLine()).object();
  }

  // The process is declared after the folders it uses and is therefore destroyed before them.
  CartellaListini cartella;
  QTemporaryDir runtime, home, dati;
  QProcessEnvironment env;
  QProcess programma;
};

TEST_F(ChiamateListini, LaLibreriaVeraRispondeRigaPerRiga) {
  QJsonObject r = chiedi(R"(["listini","HideShow",[true]])");
  EXPECT_TRUE(r["caricata"].toBool());
  EXPECT_EQ(r["listaGrossisti"].toArray(), QJsonArray{"EDIL"});
  r = chiedi(R"(["finestra"])");
  EXPECT_TRUE(r["esiste"].toBool());
  EXPECT_TRUE(r["visibile"].toBool());
  EXPECT_EQ(r["titolo"].toString(), "Gestore listini");
  EXPECT_EQ(r["area_lavoro"].toArray().size(), 4);
  EXPECT_FALSE(r["avanzamento"].toObject()["visibile"].toBool());

  // A command without a return value answers null; what it did shows only in the window's state,
  // asked for next.
  r = chiedi(R"(["comando","interroga",["EDIL","ABB"]])");
  EXPECT_TRUE(r["risultato"].isNull());
  r = chiedi(R"(["finestra"])");
  EXPECT_EQ(r["pagina_attiva"].toString(), "Listino: EDIL");
  const QJsonObject ricerca = r["ricerca"].toObject();
  EXPECT_EQ(ricerca["righe"].toInt(), 2);
  EXPECT_EQ(ricerca["totale"].toInt(), 2);
  EXPECT_EQ(ricerca["stato"].toString(), "Articoli 2 di 2 rispondenti al criterio di ricerca");
  // An unknown command is still answered in risultato, with a text, whereas the SETICON call below
  // is reported in errore.
  EXPECT_EQ(chiedi(R"(["comando","Sconosciuto",[]])")["risultato"].toString(),
            "Procedura/Funzione Sconosciuto non implementata.");
  EXPECT_FALSE(chiedi(R"(["comando","SETICON",[1]])")["errore"].toString().isEmpty());

  EXPECT_TRUE(chiedi(R"(["menu","Memorizza posizione"])")["eseguito"].toBool());
  EXPECT_TRUE(QFile::exists(QDir(griglie()).filePath("_POS_LISTINI.txt")));
  EXPECT_FALSE(chiedi(R"(["menu","Nessuna voce"])")["eseguito"].toBool());
  // Valid JSON but not a request: it gets an errore answer, the program goes on to serve the next
  // line, and the exit code remembers it.
  EXPECT_FALSE(chiedi("[1]")["errore"].toString().isEmpty());
  EXPECT_TRUE(chiedi(R"(["chiudi"])")["chiusa"].toBool());
  // End of input is what makes the program leave its loop; without it the wait below would run
  // out.
  programma.closeWriteChannel();
  ASSERT_TRUE(programma.waitForFinished(60000));
  EXPECT_EQ(programma.exitCode(), 2);  // one line could not be read
}

// An importer runs as a third process while the program has no request pending, so the progress
// read afterwards can only have been taken in between two lines.
TEST_F(ChiamateListini, TraUnaRigaELAltraMostraLAvanzamentoDiMolvrade) {
  ASSERT_TRUE(chiedi(R"(["listini","HideShow",[true]])")["caricata"].toBool());
  const QString exe = QDir(cartella.cartella()).filePath("Molvrade");
  ASSERT_TRUE(QFile::copy(ORV_BIN_DIR "/Molvrade", exe));
  QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
  QFile listino(QDir(dati.path()).filePath("LISTINO.TXT"));
  ASSERT_TRUE(listino.open(QIODevice::WriteOnly));
  // Thirty records with codes 0 to 29, laid out by the importer's own record description and each
  // ended by CR LF. A record that the layout refuses would become an empty line.
  for (int i = 0; i < 30; ++i)
    listino.write(orv::ImportaElettroVeneta::Tracciato()
                      .scrivi({{"DESCRIZIONE", "ARTICOLO"}, {"CODICE", QString::number(i)},
                               {"SIGLA", "ABB"}, {"PRZPUBBLICO", "10,000"},
                               {"PRODUTTORE", "PROD"}, {"NPEZZI", "1"}})
                      .value_or(QByteArray()) +
                  "\r\n");
  listino.close();
  QProcess molvrade;
  // Same environment as the program, private runtime folder included, so both processes work with
  // the same one.
  molvrade.setProcessEnvironment(env);
  molvrade.start(exe, {"--senza-finestra", listino.fileName(), "NON_III", "", "", "", "NO_GAUGE"});
  ASSERT_TRUE(molvrade.waitForStarted(10000));
  // Blocks only the test; the program is a separate process and keeps handling messages meanwhile.
  ASSERT_TRUE(molvrade.waitForFinished(300000));
  EXPECT_EQ(molvrade.exitCode(), 0) << molvrade.readAllStandardError().toStdString();
  const QJsonObject avanzamento = chiedi(R"(["finestra"])")["avanzamento"].toObject();
  EXPECT_EQ(avanzamento["testo"].toString(), "Importazione listino ELETTROVENETA in corso... ");
  // The maximum remains after the bar is hidden, which shows that progress really arrived and was
  // not merely absent.
  EXPECT_GT(avanzamento["massimo"].toInt(), 0);
  EXPECT_FALSE(avanzamento["visibile"].toBool());  // hidden at "-1"
  const QJsonObject chiusa = chiedi(R"(["chiudi"])");
  EXPECT_TRUE(chiusa["chiusa"].toBool());
  programma.closeWriteChannel();
  ASSERT_TRUE(programma.waitForFinished(60000));
  // Each line sent in this test was a proper request, hence 0 and not the 2 of the test above.
  EXPECT_EQ(programma.exitCode(), 0);
}

}  // namespace
