// LudrafinRK --crea-aggiorna stopped at a chosen step (SIGKILL, SIGTERM), started twice at once,
// or started on a file another program made: the next run always finds the database complete.
// The step is chosen by holding a row the upgrade must write: the child waits on it, seen in
// MON$STATEMENTS, and is stopped there.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <signal.h>

#include "accounting/core/ErroreDatabase.h"
#include "accounting/core/Restructure.h"
#include "platform/CatalogoFb.h"
#include "platform/ConnessioneFb.h"
#include "tests/accounting/SupportoContabile.h"
#include "tests/support/TestSupport.h"

namespace orv::contabilita {
namespace {

QString programma() { return QDir(QStringLiteral(ORV_BIN_DIR)).filePath("LudrafinRK"); }

std::unique_ptr<QProcess> avvia(const QStringList& argomenti, const QString& blocchi = {}) {
  auto p = std::make_unique<QProcess>();
  p->setProcessChannelMode(QProcess::MergedChannels);
  if (!blocchi.isEmpty()) test::blocchiPropri(*p, blocchi);
  p->start(programma(), argomenti);
  EXPECT_TRUE(p->waitForStarted(10000));
  return p;
}

using Fine = test::FineProcesso;

Fine attendi(QProcess& p, int ms = 120000) { return test::attendiFine(p, ms); }

Fine esegui(const QStringList& argomenti) {
  auto p = avvia(argomenti);
  return attendi(*p);
}

QStringList impronta(const QString& database, const QString& nome) {
  QStringList righe;
  {
    QSqlDatabase c = test::apriDatabase(database, nome);
    righe = CatalogoFb(c).Impronta();
    c.close();
  }
  QSqlDatabase::removeDatabase(nome);
  return righe;
}

// Whether another attachment is running a statement that starts like `testo`.
bool inEsecuzione(const QSqlDatabase& spia, const QString& testo) {
  QSqlQuery q(spia);
  return q.exec("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT STARTING WITH '" +
                testo + "'") &&
         q.next() && q.value(0).toInt() > 0;
}

class Interruzioni : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo(programma()).isExecutable()) GTEST_SKIP() << "LudrafinRK not built";
  }
  void TearDown() override {
    blocco = QSqlDatabase();
    spia = QSqlDatabase();
    for (const QString& n : {QStringLiteral("blocco"), QStringLiteral("spia")})
      if (QSqlDatabase::contains(n)) {
        QSqlDatabase::database(n, false).close();
        QSqlDatabase::removeDatabase(n);
      }
  }

  // A database at version 31 with a journal row still in the old forms: its next upgrade runs
  // the migration with the journal's triggers off.
  void preparaVersioneTrentuno() {
    auto dm = cartella.apriTDM();
    QSqlDatabase db = dm->Conn();
    EseguiContabile(db, "INSERT INTO REGISTRAZIONI (NREG, DATA, NFATT, CODICEINT) VALUES "
                        "(1, '2019-01-01', '77', 'FATVEN123456789012345')");
    Restructure r(db, cartella.cartella());
    r.AttivaTriggerTabella("REGISTRAZIONI", false);
    EseguiContabile(db, "UPDATE REGISTRAZIONI SET NFATTTEMP = NFATT");
    r.AttivaTriggerTabella("REGISTRAZIONI", true);
    EseguiContabile(db, "UPDATE VERSIONE SET VERSIONE = 31");
  }

  // Holds the journal row, starts the upgrade and returns once it waits on the row inside the
  // migration.
  std::unique_ptr<QProcess> fermaNellaMigrazione() {
    blocco = test::apriDatabase(cartella.database(), "blocco");
    spia = test::apriDatabase(cartella.database(), "spia");
    EXPECT_TRUE(blocco.transaction());
    QSqlQuery q(blocco);
    EXPECT_TRUE(q.exec("UPDATE REGISTRAZIONI SET DESCRIZIONE = 'occupata' WHERE NREG = 1"));
    auto p = avvia({"--crea-aggiorna", cartella.cartella()});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return inEsecuzione(spia, "UPDATE REGISTRAZIONI SET NFATTTEMP"); }, 60000))
        << p->readAll().toStdString();
    return p;
  }

  void rilascia() { blocco.rollback(); }

  int triggerSpenti() {
    return ValoreContabile(spia, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1 "
                                 "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0")
        .toInt();
  }

  // The state a complete upgrade leaves: every trigger on, the row migrated once.
  void verificaCorrente() {
    QSqlDatabase c = test::apriDatabase(cartella.database(), "verifica");
    EXPECT_EQ(ValoreContabile(c, "SELECT VERSIONE FROM VERSIONE").toInt(), 36);
    EXPECT_EQ(ValoreContabile(c, "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_INACTIVE = 1 "
                                 "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0")
                  .toInt(),
              0);
    QSqlQuery q = ApriContabile(c, "SELECT NFATTTEMP, CODICEINT, DESCRIZIONE FROM REGISTRAZIONI");
    EXPECT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString(23, ' ') + "77");
    EXPECT_EQ(q.value(1).toString(), "FATVEN" + QString(10, ' ') + "123456789012345");
    q = QSqlQuery();
    c.close();
    c = QSqlDatabase();
    QSqlDatabase::removeDatabase("verifica");
  }

  test::CartellaLudrafin cartella;
  QSqlDatabase blocco, spia;
};

// Killed while the journal's triggers are off: the next run migrates and turns them on again,
// instead of reporting version 36 with the triggers off and the migration undone.
TEST_F(Interruzioni, UccisoConITriggerSpentiLaRipresaCompletaTutto) {
  preparaVersioneTrentuno();
  auto p = fermaNellaMigrazione();
  EXPECT_EQ(triggerSpenti(), 4);
  test::segnala(*p, SIGKILL);
  attendi(*p);
  rilascia();
  EXPECT_EQ(triggerSpenti(), 4);
  EXPECT_EQ(ValoreContabile(spia, "SELECT VERSIONE FROM VERSIONE").toInt(), 31);
  spia.close();
  blocco.close();
  const Fine ripresa = esegui({"--crea-aggiorna", cartella.cartella()});
  EXPECT_EQ(ripresa.codice, 0) << ripresa.uscita.toStdString();
  EXPECT_TRUE(ripresa.uscita.contains("Database aggiornato alla versione 36."));
  verificaCorrente();
}

// SIGTERM while the migration waits: the step finishes, the run stops at the next one with a
// message and the signal's code, the triggers on; the next run completes it.
TEST_F(Interruzioni, SigtermDuranteLaMigrazioneTerminaConUnMessaggio) {
  preparaVersioneTrentuno();
  auto p = fermaNellaMigrazione();
  test::segnala(*p, SIGTERM);
  QTest::qWait(300);
  rilascia();
  const Fine f = attendi(*p, 10000);
  EXPECT_EQ(f.codice, 128 + SIGTERM) << f.uscita.toStdString();
  EXPECT_TRUE(f.uscita.contains("interrotto dal segnale SIGTERM")) << f.uscita.toStdString();
  EXPECT_EQ(triggerSpenti(), 0);
  spia.close();
  blocco.close();
  const Fine ripresa = esegui({"--crea-aggiorna", cartella.cartella()});
  EXPECT_EQ(ripresa.codice, 0) << ripresa.uscita.toStdString();
  verificaCorrente();
}

// Held up inside the engine, the program cannot end by itself: the watchdog ends it within 5 s
// of the signal, a second signal at once.
struct CasoBloccato {
  const char* nome;
  bool secondoSegnale;
  int entroMs;
};
void PrintTo(const CasoBloccato& c, std::ostream* os) { *os << c.nome; }
class Bloccato : public Interruzioni, public ::testing::WithParamInterface<CasoBloccato> {};

TEST_P(Bloccato, TerminaComunque) {
  preparaVersioneTrentuno();
  auto p = fermaNellaMigrazione();
  QElapsedTimer tempo;
  test::segnala(*p, SIGTERM);
  tempo.start();
  if (GetParam().secondoSegnale) {
    QTest::qWait(200);
    test::segnala(*p, SIGTERM);
    tempo.restart();
  }
  const Fine f = attendi(*p, 20000);
  EXPECT_LT(tempo.elapsed(), GetParam().entroMs);
  EXPECT_EQ(f.codice, 128 + SIGTERM) << f.uscita.toStdString();
  rilascia();
}

INSTANTIATE_TEST_SUITE_P(Segnali, Bloccato,
                         ::testing::Values(CasoBloccato{"UnSegnale", false, 5000},
                                           CasoBloccato{"DueSegnali", true, 1000}),
                         [](const auto& info) { return std::string(info.param.nome); });

// The main program's first start leaves an empty file: the accounting start completes it.
TEST_F(Interruzioni, FileVuotoDelProgrammaPrincipaleCompletato) {
  test::CartellaLudrafin vuota(false);
  DestinazioneDb d;
  d.percorso = vuota.database();
  d.utente = "SYSDBA";
  d.password = "masterkey";
  ASSERT_TRUE(CreaDatabase(d).ok);
  const Fine f = esegui({"--crea-aggiorna", vuota.cartella()});
  EXPECT_EQ(f.codice, 0) << f.uscita.toStdString();
  EXPECT_TRUE(f.uscita.contains("Database aggiornato alla versione 36."));
  const Fine secondo = esegui({"--crea-aggiorna", vuota.cartella()});
  EXPECT_EQ(secondo.codice, 0) << secondo.uscita.toStdString();
}

// Two starts on a missing file: the second waits for the first, then finds it all done.
TEST_F(Interruzioni, DueCreazioniInsieme) {
  QTemporaryDir dir, riferimento;
  const QString cartellaNuova = QDir(dir.path()).filePath("nuova");
  ASSERT_EQ(esegui({"--crea-aggiorna", riferimento.path()}).codice, 0);
  auto a = avvia({"--crea-aggiorna", cartellaNuova});
  auto b = avvia({"--crea-aggiorna", cartellaNuova});
  for (QProcess* p : {a.get(), b.get()}) {
    const Fine f = attendi(*p);
    EXPECT_EQ(f.codice, 0) << f.uscita.toStdString();
    EXPECT_TRUE(f.uscita.contains("Database aggiornato alla versione 36.")) << f.uscita.toStdString();
  }
  EXPECT_EQ(impronta(QDir(cartellaNuova).filePath("LUDRAFIN.FDB"), "due_creazioni"),
            impronta(QDir(riferimento.path()).filePath("LUDRAFIN.FDB"), "riferimento"));
}

// A file whose first table was being made when the creating program was killed: the engine had
// laid out pages for the next table number and never recorded the table, so every table made
// with a key at that number failed ("cannot create index") and the structure lock was waited
// for in vain. The file (kept compressed) came from such a kill.
TEST_F(Interruzioni, PaginePerseDellaPrimaTabellaNonFermanoLaRipresa) {
  QTemporaryDir dir, riferimento;
  ASSERT_EQ(esegui({"--crea-aggiorna", riferimento.path()}).codice, 0);
  QFile compresso(QStringLiteral(ORV_TEST_DATA "/ludrafin_prima_tabella_interrotta.fdb.qz"));
  ASSERT_TRUE(compresso.open(QIODevice::ReadOnly));
  const QByteArray contenuto = qUncompress(compresso.readAll());
  ASSERT_FALSE(contenuto.isEmpty());
  const QString database = QDir(dir.path()).filePath("LUDRAFIN.FDB");
  {
    QFile f(database);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(contenuto), contenuto.size());
  }
  QElapsedTimer tempo;
  tempo.start();
  const Fine ripresa = esegui({"--crea-aggiorna", dir.path()});
  EXPECT_EQ(ripresa.codice, 0) << ripresa.uscita.toStdString();
  EXPECT_LT(tempo.elapsed(), 60000);
  EXPECT_EQ(impronta(database, "ripresa_pagine"),
            impronta(QDir(riferimento.path()).filePath("LUDRAFIN.FDB"), "riferimento_pagine"));
}

// Killed during its creation, at moments from the first instant to the last steps: the next
// run leaves what an uninterrupted one does.
class CreazioneInterrotta : public ::testing::TestWithParam<int> {};

TEST_P(CreazioneInterrotta, LaRipresaArrivaAlloStessoCatalogo) {
  if (!QFileInfo(programma()).isExecutable()) GTEST_SKIP() << "LudrafinRK not built";
  QTemporaryDir dir, riferimento;
  ASSERT_EQ(esegui({"--crea-aggiorna", riferimento.path()}).codice, 0);
  const QString database = QDir(dir.path()).filePath("LUDRAFIN.FDB");
  auto p = avvia({"--crea-aggiorna", dir.path()}, riferimento.path());
  if (GetParam() < 0) {
    // As soon as the file is in place: the first tables are being made.
    QElapsedTimer attesa;
    attesa.start();
    while (!QFileInfo::exists(database) && attesa.elapsed() < 30000 &&
           p->state() != QProcess::NotRunning)
      QThread::usleep(200);
  } else {
    QTest::qWait(GetParam());
  }
  test::segnala(*p, SIGKILL);
  attendi(*p);
  // Nothing that looks like the database unless the engine made it whole.
  if (QFileInfo::exists(database)) {
    EXPECT_TRUE(FbClient::provaConnessione(database, "SYSDBA", "masterkey").ok);
  }
  const Fine ripresa = esegui({"--crea-aggiorna", dir.path()});
  EXPECT_EQ(ripresa.codice, 0) << ripresa.uscita.toStdString();
  EXPECT_EQ(impronta(database, "ripresa"),
            impronta(QDir(riferimento.path()).filePath("LUDRAFIN.FDB"), "riferimento"));
  EXPECT_EQ(QDir(dir.path()).entryList({".LUDRAFIN.FDB.*"}, QDir::Files | QDir::Hidden), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Momenti, CreazioneInterrotta, ::testing::Values(-1, 60, 400, 1200, 2500));

}  // namespace
}  // namespace orv::contabilita
