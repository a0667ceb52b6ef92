// orv_aggiorna_struttura killed or signalled at chosen moments, started twice at once, or given a
// damaged file: the next run finds the database current, a damaged one is left as it is.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <signal.h>

#include "platform/CatalogoFb.h"
#include "platform/FbClient.h"
#include "platform/Interazione.h"
#include "schema/BloccoAdeguamento.h"
#include "schema/defaults/RecordPredefiniti.h"
#include "tests/schema/DatabaseSchemaTest.h"

namespace orv::test {
namespace {

QString programma() { return QStringLiteral(ORV_BIN_DIR) + "/orv_aggiorna_struttura"; }

using Fine = FineProcesso;

std::unique_ptr<QProcess> avvia(const QString& cartella, const QString& database,
                                bool daUccidere = false) {
  auto p = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", cartella);  // the log of a failed run goes to the Desktop
  p->setProcessEnvironment(env);
  if (daUccidere) blocchiPropri(*p, cartella);
  p->setProcessChannelMode(QProcess::MergedChannels);
  p->start(programma(), {"--cartella-programma", cartella, database});
  EXPECT_TRUE(p->waitForStarted(10000));
  return p;
}

Fine attendi(QProcess& p, int ms = 180000) { return attendiFine(p, ms); }

QStringList impronta(const QString& database) {
  QStringList righe;
  {
    QSqlDatabase c = apriDatabase(database, "impronta_schema");
    righe = CatalogoFb(c).Impronta();
    c.close();
  }
  QSqlDatabase::removeDatabase("impronta_schema");
  return righe;
}

// What an uninterrupted run of the tool leaves on a new file, made once per test program.
const QStringList& improntaRiferimento() {
  static const QStringList righe = [] {
    QTemporaryDir dir;
    const QString database = dir.filePath("OVRK.FDB");
    auto p = avvia(dir.path(), database);
    const Fine f = attendi(*p);
    EXPECT_EQ(f.codice, 0) << f.uscita.toStdString();
    return impronta(database);
  }();
  return righe;
}

bool temporaneoPresente(const QTemporaryDir& dir) {
  return !QDir(dir.path()).entryList({".OVRK.FDB.*.nuovo"}, QDir::Files | QDir::Hidden).isEmpty();
}

class Interruzioni : public DatabaseSchema {
 protected:
  void SetUp() override {
    if (!QFile::exists(programma())) GTEST_SKIP() << "build orv_aggiorna_struttura first";
  }
};

// Killed at moments from its first instant (the new file still under its temporary name) to
// the last steps: the file in place is a whole database or none, and the next run leaves what an
// uninterrupted one does.
class CreazioneInterrotta : public Interruzioni, public ::testing::WithParamInterface<int> {};

TEST_P(CreazioneInterrotta, LaRipresaArrivaAlloStessoCatalogo) {
  const QStringList& atteso = improntaRiferimento();
  ASSERT_FALSE(atteso.isEmpty());
  const QString database = dir.filePath("OVRK.FDB");
  auto p = avvia(dir.path(), database, true);
  if (GetParam() < 0) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return temporaneoPresente(dir); }, 30000));
  } else {
    QTest::qWait(GetParam());
  }
  test::segnala(*p, SIGKILL);
  attendi(*p);
  if (GetParam() < 0) {
    EXPECT_FALSE(QFileInfo::exists(database));
  }
  if (QFileInfo::exists(database)) {
    EXPECT_TRUE(FbClient::provaConnessione(database, "SYSDBA", "masterkey").ok);
  }
  auto ripresa = avvia(dir.path(), database);
  const Fine f = attendi(*ripresa);
  EXPECT_EQ(f.codice, 0) << f.uscita.toStdString();
  EXPECT_EQ(impronta(database), atteso);
  EXPECT_FALSE(temporaneoPresente(dir));
}

INSTANTIATE_TEST_SUITE_P(Momenti, CreazioneInterrotta, ::testing::Values(-1, 700, 3000, 6000));

TEST_F(Interruzioni, DueCreazioniSuUnFileMancante) {
  const QString database = dir.filePath("OVRK.FDB");
  auto a = avvia(dir.path(), database);
  auto b = avvia(dir.path(), database);
  for (QProcess* p : {a.get(), b.get()}) {
    const Fine f = attendi(*p);
    EXPECT_EQ(f.codice, 0) << f.uscita.toStdString();
  }
  apri(database);
  EXPECT_EQ(righeTracciati(), 1);
  EXPECT_EQ(tracciati->VersioneArchivio(), "5.64");
}

// The tool leaves a database as the program's first start does: with its default records, on a
// new file as on a current one that never got them.
class RecordDelloStrumento : public Interruzioni, public ::testing::WithParamInterface<bool> {};

TEST_P(RecordDelloStrumento, PagamentiScritti) {
  const bool nuovo = GetParam();
  const QString database = nuovo ? dir.filePath("OVRK.FDB") : copiaDatabaseCorrente(dir.path());
  if (!nuovo) {
    apri(database);
    ASSERT_TRUE(RecordPredefinitiDaCompletare(db));
    TearDown();
  }
  auto p = avvia(dir.path(), database);
  const Fine f = attendi(*p);
  EXPECT_EQ(f.codice, 0) << f.uscita.toStdString();
  apri(database);
  EXPECT_GT(valore(db, "SELECT COUNT(*) FROM PAGAMENTI").toInt(), 0);
  EXPECT_FALSE(RecordPredefinitiDaCompletare(db));
}

INSTANTIATE_TEST_SUITE_P(File, RecordDelloStrumento, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "Nuovo" : "CorrenteSenzaRecord";
                         });

// SIGTERM while the structure is being built: the run stops between two steps with a message
// and the signal's code, and the next run completes the database.
TEST_F(Interruzioni, SigtermDuranteLAdeguamento) {
  const QString database = dir.filePath("OVRK.FDB");
  auto p = avvia(dir.path(), database);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(database); }, 30000));
  QTest::qWait(1000);
  QElapsedTimer tempo;
  tempo.start();
  test::segnala(*p, SIGTERM);
  const Fine f = attendi(*p, 20000);
  EXPECT_LT(tempo.elapsed(), 5000);
  EXPECT_EQ(f.codice, 128 + SIGTERM) << f.uscita.toStdString();
  EXPECT_TRUE(f.uscita.contains("Adeguamento interrotto dal segnale SIGTERM")) << f.uscita.toStdString();
  auto ripresa = avvia(dir.path(), database);
  const Fine r = attendi(*ripresa);
  EXPECT_EQ(r.codice, 0) << r.uscita.toStdString();
  apri(database);
  EXPECT_EQ(tracciati->VersioneArchivio(), "5.64");
}

// Waiting for another copy's upgrade, a signal ends the wait at once.
TEST_F(Interruzioni, SigtermDuranteLAttesaDiUnAltraCopia) {
  apriCorrente();
  BloccoAdeguamento occupato(percorsoDb, "SYSDBA", "masterkey");
  ASSERT_TRUE(occupato.prova());
  auto p = avvia(dir.path(), percorsoDb);
  QTest::qWait(1500);
  EXPECT_EQ(p->state(), QProcess::Running);
  QElapsedTimer tempo;
  tempo.start();
  test::segnala(*p, SIGTERM);
  const Fine f = attendi(*p, 20000);
  EXPECT_LT(tempo.elapsed(), 2000);
  EXPECT_EQ(f.codice, 128 + SIGTERM) << f.uscita.toStdString();
  EXPECT_EQ(righeTracciati(), 1);
}

// A file whose version cannot be read gets no structure written into it.
class ArchivioDanneggiato : public Interruzioni {
 protected:
  // A current database whose TRACCIATI rows can no longer be reached: its pointer page holds
  // garbage.
  void preparaDanneggiato() {
    const QString percorso = copiaDatabaseCorrente(dir.path());
    qint64 pagina = 0, dimensione = 0;
    {
      QSqlDatabase c = apriDatabase(percorso, "danneggia");
      QSqlQuery q(c);
      ASSERT_TRUE(q.exec("SELECT P.RDB$PAGE_NUMBER, (SELECT MON$PAGE_SIZE FROM MON$DATABASE) "
                         "FROM RDB$PAGES P JOIN RDB$RELATIONS R ON R.RDB$RELATION_ID = "
                         "P.RDB$RELATION_ID WHERE R.RDB$RELATION_NAME = 'TRACCIATI' AND "
                         "P.RDB$PAGE_TYPE = 4") &&
                  q.next());
      pagina = q.value(0).toLongLong();
      dimensione = q.value(1).toLongLong();
      q = QSqlQuery();
      c.close();
    }
    QSqlDatabase::removeDatabase("danneggia");
    QFile f(percorso);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(pagina * dimensione));
    ASSERT_EQ(f.write(QByteArray(int(dimensione), 'Z')), dimensione);
    f.close();
    percorsoDb = percorso;
    dimensioneFile = QFileInfo(percorso).size();
  }
  qint64 dimensioneFile = 0;
};

TEST_F(ArchivioDanneggiato, LAdeguamentoSiFermaEDiceDiControllarlo) {
  preparaDanneggiato();
  apri(percorsoDb);
  InterazioneRegistrata interazione;
  tracciati->interazione = &interazione;
  EXPECT_FALSE(tracciati->ControlloTracciati());
  EXPECT_TRUE(tracciati->ArchivioIlleggibile());
  ASSERT_EQ(interazione.messaggi.size(), 1);
  EXPECT_TRUE(interazione.messaggi[0].testo.contains("va controllato prima di usarlo"));
  EXPECT_TRUE(interazione.messaggi[0].testo.contains("wrong page type"))
      << interazione.messaggi[0].testo.toStdString();
  EXPECT_EQ(interazione.messaggi[0].tipo, TMErrore);
  EXPECT_TRUE(tracciati->StringListErrori.isEmpty());
  EXPECT_FALSE(QFile::exists(dir.filePath("Desktop/LogAdeguamentoArchivi.txt")));
  TearDown();
  EXPECT_EQ(QFileInfo(percorsoDb).size(), dimensioneFile);
}

TEST_F(ArchivioDanneggiato, LoStrumentoEsceSenzaScrivere) {
  preparaDanneggiato();
  auto p = avvia(dir.path(), percorsoDb);
  const Fine f = attendi(*p);
  EXPECT_EQ(f.codice, 2);
  EXPECT_TRUE(f.uscita.contains("Archivio illeggibile, non modificato")) << f.uscita.toStdString();
  EXPECT_EQ(QFileInfo(percorsoDb).size(), dimensioneFile);
}

// A version table without its row on an archive holding data reads as no version at all: the
// whole structure would be rewritten over the data. It is refused as damaged, the file untouched.
TEST_F(ArchivioDanneggiato, TracciatiVuotaConIDatiNonSiAdegua) {
  const QString percorso = copiaDatabaseCorrente(dir.path());
  {
    QSqlDatabase c = apriDatabase(percorso, "svuota");
    QSqlQuery q(c);
    ASSERT_TRUE(q.exec("DELETE FROM TRACCIATI"));
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM ALIVA") && q.next());
    if (q.value(0).toInt() == 0) {
      ASSERT_TRUE(q.exec("INSERT INTO ALIVA (CODICE, DESCALIQUOTA, ALIQUOTA) VALUES ('T1', 'Prova', 1)"));
    }
    q = QSqlQuery();
    c.close();
  }
  QSqlDatabase::removeDatabase("svuota");
  const qint64 dimensione = QFileInfo(percorso).size();
  auto p = avvia(dir.path(), percorso);
  const Fine f = attendi(*p);
  EXPECT_EQ(f.codice, 2) << f.uscita.toStdString();
  EXPECT_TRUE(f.uscita.contains("Archivio illeggibile, non modificato: la tabella TRACCIATI non ha "
                                "la versione dell'archivio"))
      << f.uscita.toStdString();
  EXPECT_EQ(QFileInfo(percorso).size(), dimensione);
  QSqlDatabase c = apriDatabase(percorso, "dopo_svuota");
  QSqlQuery q(c);
  ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM TRACCIATI") && q.next());
  EXPECT_EQ(q.value(0).toInt(), 0);
  q = QSqlQuery();
  c.close();
  c = QSqlDatabase();
  QSqlDatabase::removeDatabase("dopo_svuota");
}

}  // namespace
}  // namespace orv::test
