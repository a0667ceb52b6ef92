// Two copies starting on one database: the upgrade runs once. The bodies run on embedded
// Firebird and through a private server.
#include <QProcess>
#include <QSqlQuery>
#include <QTimer>

#include "schema/BloccoAdeguamento.h"
#include "schema/StrutturaDatabase.h"
#include "schema/defaults/RecordPredefiniti.h"
#include "tests/schema/DatabaseSchemaTest.h"

namespace orv::test {
namespace {

// The parameter: the database reached through the suite's private server (true) or embedded.
class Blocco : public DatabaseSchema, public ::testing::WithParamInterface<bool> {
 protected:
  static void SetUpTestSuite() {
    if (!ServerFirebird::installato()) return;
    server_ = std::make_unique<ServerFirebird>(QStringLiteral("masterkey"));
    if (!server_->avvia(&erroreServer_)) server_.reset();
  }
  static void TearDownTestSuite() { server_.reset(); }
  void SetUp() override {
    if (!GetParam()) return;
    if (!ServerFirebird::installato()) GTEST_SKIP() << "/usr/sbin/firebird missing";
    ASSERT_TRUE(server_) << erroreServer_.toStdString();
    server = server_.get();
  }

  static std::unique_ptr<ServerFirebird> server_;
  static QString erroreServer_;
};

std::unique_ptr<ServerFirebird> Blocco::server_;
QString Blocco::erroreServer_;

// Separate processes of the upgrade tool, which opens embedded files only.
class BloccoTraProcessi : public DatabaseSchema {};

TEST_P(Blocco, UnaSolaCopiaAllaVolta) {
  apriCorrente();
  BloccoAdeguamento primo(percorsoDb, "SYSDBA", "masterkey");
  BloccoAdeguamento secondo(percorsoDb, "SYSDBA", "masterkey");
  ASSERT_TRUE(primo.prova()) << primo.ultimoErrore().toStdString();
  EXPECT_FALSE(secondo.prova());
  EXPECT_FALSE(secondo.acquisisci(300));
  primo.rilascia();
  EXPECT_TRUE(secondo.prova()) << secondo.ultimoErrore().toStdString();
  EXPECT_FALSE(primo.prova());
}

TEST_P(Blocco, SecondaCopiaAttendeERileggeLaVersione) {
  apriCorrente();
  // This copy holds the lock as if it were upgrading; the other copy must wait for it.
  BloccoAdeguamento occupato(percorsoDb, "SYSDBA", "masterkey");
  ASSERT_TRUE(occupato.prova());
  TDMTracciati altra;
  configura(altra);
  altra.VERSIONE_ARCHIVI = "5.65";
  altra.AttesaBloccoMs = 500;
  EXPECT_FALSE(altra.ControlloTracciati());  // gave up waiting: nothing done
  EXPECT_EQ(righeTracciati(), 1);
  occupato.rilascia();
  EXPECT_TRUE(altra.ControlloTracciati());
  EXPECT_EQ(altra.VersioneArchivio(), "5.65");
}

// Two first starts at once: the copy that finds the records still missing while the other one
// writes them waits for it and finds them written, instead of writing the same keys again.
TEST_P(Blocco, RecordPredefinitiDellAltraCopiaAttesi) {
  apriCorrente();
  BloccoAdeguamento occupato(percorsoDb, "SYSDBA", "masterkey");
  ASSERT_TRUE(occupato.prova());
  QSqlDatabase altra = apriDatabase(percorsoDb, "altra_copia");
  bool scrittiDallAltra = false;
  QStringList erroriAltra;
  QTimer::singleShot(300, [&] {
    scrittiDallAltra = DoRecordPredefiniti(altra, &erroriAltra);
    occupato.rilascia();
  });
  StrutturaDatabase struttura(dir.path());
  QStringList errori;
  EXPECT_TRUE(struttura.DoRecordPredefiniti(db, &errori)) << errori.join('\n').toStdString();
  EXPECT_TRUE(scrittiDallAltra) << erroriAltra.join('\n').toStdString();
  EXPECT_EQ(valore(db, "SELECT COUNT(*) FROM ALIVA").toInt(), 5);
  EXPECT_FALSE(RecordPredefinitiDaCompletare(db));
  altra.close();
  altra = QSqlDatabase();
  QSqlDatabase::removeDatabase("altra_copia");
}

TEST_F(BloccoTraProcessi, DueProcessiSuUnDatabaseVuoto) {
  const QString programma = QStringLiteral(ORV_BIN_DIR) + "/orv_aggiorna_struttura";
  if (!QFile::exists(programma)) GTEST_SKIP() << "build orv_aggiorna_struttura first";
  const QString percorso = creaDatabaseVuoto(dir.path(), "OVRK.FDB");
  QProcess a, b;
  for (QProcess* p : {&a, &b}) {
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(programma, {"--cartella-programma", dir.path(), percorso});
  }
  for (QProcess* p : {&a, &b}) {
    ASSERT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
  }
  apri(percorso);
  EXPECT_EQ(righeTracciati(), 1);
  EXPECT_EQ(tracciati->VersioneArchivio(), "5.64");
  EXPECT_EQ(campiTabella(db, "DOCT").size(), 121);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// A start while another program works on the database: the check touches nothing it holds.
TEST_P(Blocco, AvvioConAltroProgrammaAlLavoro) {
  apriCorrente();
  QSqlDatabase altro = apriDatabase(percorsoDb, "altro_programma");
  {
    ASSERT_TRUE(altro.transaction());
    QSqlQuery q(altro);
    ASSERT_TRUE(q.exec("SELECT * FROM TRACCIATI"));
    ASSERT_TRUE(q.exec("UPDATE ARTICOLI SET CODART = CODART"));
    EXPECT_FALSE(tracciati->ControlloTracciati());
    EXPECT_TRUE(tracciati->StringListErrori.isEmpty());
    altro.rollback();
  }
  altro.close();
  altro = QSqlDatabase();
  QSqlDatabase::removeDatabase("altro_programma");
}

INSTANTIATE_TEST_SUITE_P(, Blocco, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Server" : "Embedded"; });

}  // namespace
}  // namespace orv::test
