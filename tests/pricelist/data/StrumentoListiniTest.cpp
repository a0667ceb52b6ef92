// orv_listini_db's commands on a started price-list database: the search as JSON, the basket
// as XML with its sheets, the sheet text form in and out, the exit codes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <signal.h>

#include "pricelist/data/UDMPexoral.h"
#include "tests/support/TestSupport.h"
#include "tests/support/pricelist/ListiniSupport.h"

namespace {

using orv::test::Articolo;
using orv::test::CartellaListini;

// Runs the orv_listini_db program as a child process and judges it by its exit code, standard
// output and standard error. The fixture fills a price-list folder with three articles and the
// discount sheet S1; esegui then passes that folder as the first argument and gathers the outcome
// in an Esito. The tests expect 0 for success, 1 for an unknown article or refused text, 2 for
// wrong arguments and 128 plus the signal number for an interruption. The signal test drives
// QProcess by hand, because it has to act while the program is still waiting for input.
struct Esito {
  int codice = -1;
  QByteArray uscita, errori;
};

class StrumentoListini : public ::testing::Test {
 protected:
  // The data module is a local variable, so it is gone before a test starts the program on the
  // same folder.
  void SetUp() override {
    auto dm = cartella.avvia();
    ASSERT_TRUE(dm);
    ASSERT_TRUE(dm->CreaTabellaListino("EDIL"));
    orv::test::InserisciArticoli(
        dm->Connessione(), "EDIL",
        {{"ABB", "123", "INTERRUTTORE BIPOLARE 16A", "", "", "", 40.5},
         {"BTI", "7", "Interruttore unipolare", "", "", "", 1200},
         {"ABB", "9", "PRESA SCHUKO", "", "", "", 3}});
    // The rule names EDIL and ABB and leaves the other keys empty. The basket tests see it as 10%:
    // 40.5 becomes 36.45.
    ASSERT_EQ(dm->InserisciSchedaSconti("S1;EDIL;ABB;;;;1000;0;0;0;0;1000;N;0;0;0;0;0;0;N;0;0;0;0;0;0;|"),
              "OK");
  }
  // Closing the write channel gives the child its end of input; a command reading its text would
  // otherwise wait until the five-minute limit. The output is read after the end, so it is
  // complete. The EXPECT checks do not stop the run, so an Esito comes back even when the start
  // failed.
  Esito esegui(const QStringList& argomenti, const QByteArray& ingresso = {}) {
    QProcess p;
    p.start(QStringLiteral(ORV_BIN_DIR "/orv_listini_db"), QStringList{cartella.cartella()} + argomenti);
    EXPECT_TRUE(p.waitForStarted());
    if (!ingresso.isEmpty()) p.write(ingresso);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(300000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
  }
  CartellaListini cartella;
};

TEST_F(StrumentoListini, CercaStampaLeRigheInOrdine) {
  // The lower-case text has to match both INTERRUTTORE and Interruttore and leave out PRESA
  // SCHUKO, hence two of the three articles.
  const Esito e = esegui({"cerca", "EDIL", "interruttore"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  const QJsonObject json = QJsonDocument::fromJson(e.uscita).object();
  EXPECT_EQ(json["conteggio"].toInt(), 2);
  const QJsonArray righe = json["righe"].toArray();
  ASSERT_EQ(righe.size(), 2);
  EXPECT_EQ(righe[0].toObject()["SIGLACODICE"].toString(), "ABB123");
  EXPECT_EQ(righe[0].toObject()["DESCRIZIONE"].toString(), "INTERRUTTORE BIPOLARE 16A");
  EXPECT_DOUBLE_EQ(righe[0].toObject()["PRZPUBBLICO"].toDouble(), 40.5);
  // Only the type is checked: the net price has to be a JSON number, not a string or null.
  EXPECT_TRUE(righe[0].toObject()["PRZNETTOBASE"].isDouble());
  EXPECT_EQ(righe[1].toObject()["SIGLACODICE"].toString(), "BTI7");
  // The same search narrowed by code: of its two hits only BTI7 is left.
  const Esito conCodice = esegui({"cerca", "EDIL", "interruttore", "--codice", "BTI"});
  ASSERT_EQ(conCodice.codice, 0);
  EXPECT_EQ(QJsonDocument::fromJson(conCodice.uscita).object()["conteggio"].toInt(), 1);
}

TEST_F(StrumentoListini, IlCarrelloPortaQuantitaPrezziESchede) {
  // A code may carry its quantity after an equals sign. It is typed with a point, 2.5, and leaves
  // in the XML with a decimal comma, 2,5.
  const Esito e = esegui({"carrello", "EDIL", "ABB123=2.5", "BTI7", "--schede", "S1"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  const QString xml = QString::fromUtf8(e.uscita);
  EXPECT_TRUE(xml.startsWith("<?xml")) << xml.toStdString();
  EXPECT_EQ(xml.count("<RIGA>"), 2);
  EXPECT_TRUE(xml.contains("<QTA>2,5</QTA>")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("<PRZPUBBLICO>40,5</PRZPUBBLICO>"));
  EXPECT_TRUE(xml.contains("<PRZPUBBLICO>1200</PRZPUBBLICO>"));  // no thousands separator
  EXPECT_TRUE(xml.contains("<DENOMINAZ_SCHEDA>S1</DENOMINAZ_SCHEDA>"));
  // The sheet's 10% on ABB's net price; BTI has no rule of it and keeps its own price.
  EXPECT_TRUE(xml.contains("<NEWBASE>36,45</NEWBASE>")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("<NEWBASE>1200</NEWBASE>")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("<LISTINO_PROVENIENZA>EDIL</LISTINO_PROVENIENZA>"));

  // One good code does not save the basket: a single unknown one gives code 1 and an empty output,
  // so no partial XML is printed.
  const Esito manca = esegui({"carrello", "EDIL", "ABB123", "NONCE"});
  EXPECT_EQ(manca.codice, 1);
  EXPECT_TRUE(manca.errori.contains("Articolo non trovato: NONCE")) << manca.errori.toStdString();
  EXPECT_TRUE(manca.uscita.isEmpty());
}

TEST_F(StrumentoListini, IlTrascinamentoDaUnaRigaConLaSchedaEQuantitaUno) {
  // No quantity is given, so the row carries 1; 36,45 is 40.5 less the sheet's 10%.
  const Esito e = esegui({"trascina", "EDIL", "ABB123", "--schede", "S1"});
  ASSERT_EQ(e.codice, 0) << e.errori.toStdString();
  const QString xml = QString::fromUtf8(e.uscita);
  EXPECT_EQ(xml.count("<RIGA>"), 1);
  EXPECT_TRUE(xml.contains("<SIGLACODICE>ABB123</SIGLACODICE>"));
  EXPECT_TRUE(xml.contains("<QTA>1</QTA>")) << xml.toStdString();
  EXPECT_TRUE(xml.contains("<NEWBASE>36,45</NEWBASE>")) << xml.toStdString();
  const Esito manca = esegui({"trascina", "EDIL", "NONCE"});
  EXPECT_EQ(manca.codice, 1);
  EXPECT_TRUE(manca.errori.contains("Articolo non trovato: NONCE")) << manca.errori.toStdString();
  EXPECT_TRUE(manca.uscita.isEmpty());
}

// SIGTERM while the tool waits for its input: it ends with 128 + the signal and inserts nothing
// (before, the text that came after the signal was inserted and the tool said 0).
TEST_F(StrumentoListini, SigtermNellAttesaDelTestoNonInserisceNulla) {
  QProcess p;
  p.start(QStringLiteral(ORV_BIN_DIR "/orv_listini_db"), {cartella.cartella(), "inserisci-scheda"});
  // On Linux this file shows the system call a process is blocked in, number first and arguments
  // after; on x86-64 number 0 is read, and 0x0 is descriptor 0.
  ASSERT_TRUE(p.waitForStarted());
  // Its main thread in read(0, ...): the database is open, the text awaited.
  const QString chiamata = QStringLiteral("/proc/%1/syscall").arg(p.processId());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The file is opened anew at each poll, because its content is a snapshot. A failed open
        // counts as not yet.
        QFile f(chiamata);
        return f.open(QIODevice::ReadOnly) && f.readAll().startsWith("0 0x0 ");
      },
      60000));
  // The signal has to go out before the text, or the insertion could finish first.
  ASSERT_TRUE(orv::test::segnala(p, SIGTERM));
  p.write("S3;EDIL;BTI;;;;550;0;0;0;0;550;N;0;0;0;0;0;0;N;0;0;0;0;0;0;|");
  p.closeWriteChannel();
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitCode(), 128 + SIGTERM);
  EXPECT_TRUE(p.readAllStandardError().contains("interrotto dal segnale SIGTERM"));
  // A second run of the program looks for S3 in the database; an empty export shows that nothing
  // was stored.
  EXPECT_EQ(esegui({"esporta-scheda", "S3"}).uscita.trimmed(), "");
}

// Every step is a process of its own, so a sheet read back here must have been stored for good by
// an earlier run.
TEST_F(StrumentoListini, LaSchedaEntraEsceESiCancella) {
  const QByteArray regola = "S2;EDIL;BTI;;;;550;0;0;0;0;550;N;0;0;0;0;0;0;N;0;0;0;0;0;0;|";
  Esito e = esegui({"inserisci-scheda"}, regola);
  EXPECT_EQ(e.codice, 0);
  EXPECT_EQ(e.uscita.trimmed(), "OK");
  e = esegui({"esporta-scheda", "S2"});
  EXPECT_EQ(e.codice, 0);
  EXPECT_EQ(e.uscita.trimmed(), regola);
  // A lone space is input without a rule: the answer NO goes to standard output and the exit code
  // is 1.
  e = esegui({"inserisci-scheda"}, " ");
  EXPECT_EQ(e.codice, 1);
  EXPECT_EQ(e.uscita.trimmed(), "NO");
  EXPECT_EQ(esegui({"elimina-scheda", "S2"}).codice, 0);
  EXPECT_EQ(esegui({"esporta-scheda", "S2"}).uscita.trimmed(), "");
}

struct CasoArgomenti {
  const char* nome;
  QStringList argomenti;
};
// googletest finds this overload through the parameter's namespace and prints the case name
// instead of the raw bytes of the struct.
void PrintTo(const CasoArgomenti& c, std::ostream* os) { *os << c.nome; }
class ArgomentiListini : public ::testing::TestWithParam<CasoArgomenti> {};

TEST_P(ArgomentiListini, CodiceDue) {
  QProcess p;
  p.start(QStringLiteral(ORV_BIN_DIR "/orv_listini_db"), QStringList{"/nessuna/cartella"} + GetParam().argomenti);
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_FALSE(p.readAllStandardError().isEmpty());
}

// The cases cover an unknown command, a missing argument, an option given to a command that does
// not take it, a quantity that is no number, one code too many and an option without its value.
// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Listini, ArgomentiListini,
    ::testing::Values(CasoArgomenti{"ComandoSconosciuto", {"ordina"}},
                      CasoArgomenti{"CercaSenzaTesto", {"cerca", "EDIL"}},
                      CasoArgomenti{"CodiceFuoriDallaRicerca", {"marche-metel", "--codice", "A"}},
                      CasoArgomenti{"SchedeFuoriDalCarrello", {"esporta-scheda", "S", "--schede", "S"}},
                      CasoArgomenti{"QuantitaNonNumerica", {"carrello", "EDIL", "ABB1=due"}},
                      CasoArgomenti{"TrascinaDueCodici", {"trascina", "EDIL", "ABB1", "ABB2"}},
                      CasoArgomenti{"CodiceSenzaValore", {"cerca", "EDIL", "x", "--codice"}}),
    [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
