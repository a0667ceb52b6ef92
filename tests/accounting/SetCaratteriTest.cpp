// An accounting database on a server without UTF8 as its default character set (a creation cut
// short sets it last, and later runs used to complete it and write into it: accented text then
// failed): an empty one is made again in UTF8 at the next start, one holding data is refused and
// left as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <signal.h>

#include "platform/ConnessioneFb.h"
#include "platform/IstruzioniFb.h"
#include "tests/accounting/SupportoContabile.h"
#include "tests/support/ServerFirebird.h"
#include "tests/support/TestSupport.h"

namespace orv::contabilita {
namespace {

using test::ProgrammaLudrafin;

struct CasoNone {
  const char* nome;
  const char* sql;  // run on the new NONE database, after its creation
  bool rifatto;     // made again in UTF8 (else refused)
};
void PrintTo(const CasoNone& c, std::ostream* os) { *os << c.nome; }

class SetCaratteriNone : public ::testing::TestWithParam<CasoNone> {
 protected:
  static void SetUpTestSuite() { server_.avvia(); }
  static void TearDownTestSuite() { server_.ferma(); }
  void SetUp() override {
    if (!QFileInfo(ProgrammaLudrafin()).isExecutable()) GTEST_SKIP() << "LudrafinRK not built";
    ORV_SERVER_RICHIESTO(server_);
    QFile f(cartella_.filePath("CFGDB.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(server_->generale() + "[Ludrafin]\nDatabase=" + destinazione().percorso.toUtf8() + "\n");
  }

  DestinazioneDb destinazione() const {
    return server_->destinazione(QDir(dati_.path()).filePath("LUDRAFIN.FDB"));
  }

  test::FineProcesso creaAggiorna() { return test::EseguiLudrafin({"--crea-aggiorna", cartella_.path()}); }

  // The database as isql makes it by default: character set NONE.
  void creaNone(const QByteArray& sql) {
    const QString isql = QStandardPaths::findExecutable("isql-fb");
    ASSERT_FALSE(isql.isEmpty());
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isql, {"-q"});
    ASSERT_TRUE(p.waitForStarted(10000));
    p.write("CREATE DATABASE '" + destinazione().nomeCompleto().toUtf8() + "' USER 'SYSDBA' PASSWORD '" +
            server_->password().toUtf8() + "';\n" + sql + "\nCOMMIT;\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    ASSERT_EQ(valore("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE").toString(), "NONE");
  }

  QVariant valore(const QString& sql) {
    QVariant v;
    {
      // The test's own look, past the programs' opening and its checks.
      QSqlDatabase c = QSqlDatabase::addDatabase("QIBASE", "valore");
      ImpostaConnessione(c, destinazione());
      EXPECT_TRUE(c.open());
      QString errore;
      if (!PrimoValore(c, sql, {}, &v, &errore)) v = QStringLiteral("errore: ") + errore;
      c.close();
    }
    QSqlDatabase::removeDatabase("valore");
    return v;
  }

  static inline test::ServerDiSuite server_;
  QTemporaryDir cartella_, dati_;
};

TEST_P(SetCaratteriNone, VuotoRifattoConDatiRifiutato) {
  const CasoNone c = GetParam();
  creaNone(c.sql);
  const test::FineProcesso f = creaAggiorna();
  if (c.rifatto) {
    EXPECT_EQ(f.codice, 0) << f.uscita.toStdString();
    EXPECT_TRUE(f.uscita.contains("Database aggiornato alla versione 36.")) << f.uscita.toStdString();
    EXPECT_EQ(valore("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE").toString(), "UTF8");
    // Accented text goes in whole.
    EXPECT_EQ(valore("SELECT CHAR_LENGTH(CAST('àèìòù perché' AS VARCHAR(12))) FROM RDB$DATABASE").toInt(), 12);
  } else {
    EXPECT_EQ(f.codice, 1) << f.uscita.toStdString();
    EXPECT_TRUE(f.uscita.contains("non ha il set di caratteri UTF8 (ha NONE) e contiene dati "
                                  "(tabella CLIENTI): non viene usato né modificato."))
        << f.uscita.toStdString();
    EXPECT_EQ(valore("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE").toString(), "NONE");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM CLIENTI").toInt(), 1);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0").toInt(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    , SetCaratteriNone,
    ::testing::Values(
        CasoNone{"Vuoto", "", true},
        // What a first run completing a NONE file leaves before any row: its tables, the lock's row.
        CasoNone{"SoloTabelleVuote",
                 "CREATE TABLE PDC (CONTO VARCHAR(4)); CREATE TABLE STRUTTURA_BLOCCO (CHIAVE "
                 "VARCHAR(15)); COMMIT; INSERT INTO STRUTTURA_BLOCCO VALUES ('STRUTTURA');",
                 true},
        CasoNone{"ConDati",
                 "CREATE TABLE CLIENTI (NOME VARCHAR(40)); COMMIT; INSERT INTO CLIENTI VALUES ('Rossi');",
                 false}),
    [](const auto& info) { return std::string(info.param.nome); });

// Killed a moment into its creation on the server: the next run makes it whole, in UTF8.
class CreazioneInterrottaSuServer : public SetCaratteriNone {};

TEST_P(CreazioneInterrottaSuServer, LaRipresaLoFaInUtf8) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(ProgrammaLudrafin(), {"--crea-aggiorna", cartella_.path()});
  ASSERT_TRUE(p.waitForStarted(10000));
  QTest::qWait(std::atoi(GetParam().nome));
  test::segnala(p, SIGKILL);
  test::attendiFine(p, 10000);
  const test::FineProcesso f = creaAggiorna();
  EXPECT_EQ(f.codice, 0) << f.uscita.toStdString();
  EXPECT_TRUE(f.uscita.contains("Database aggiornato alla versione 36.")) << f.uscita.toStdString();
  EXPECT_EQ(valore("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE").toString(), "UTF8");
}

INSTANTIATE_TEST_SUITE_P(Millisecondi, CreazioneInterrottaSuServer,
                         ::testing::Values(CasoNone{"100", "", true}, CasoNone{"130", "", true},
                                           CasoNone{"160", "", true}),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
}  // namespace orv::contabilita
