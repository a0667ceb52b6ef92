// gbak without a terminal: a cut backup, a gbak that asks or goes silent, never a wait without end.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/Gbak.h"
#include "platform/IstruzioniFb.h"
#include "tests/support/TestSupport.h"

namespace orv {
namespace {

// Fills in what the requests share; the program and the silence limit keep their defaults unless a
// test replaces them.
RichiestaGbak richiesta(const QStringList& argomenti) {
  RichiestaGbak r;
  r.argomenti = argomenti;
  r.utente = "SYSDBA";
  r.password = "masterkey";
  return r;
}

// A database whose backup spans many blocks, so that cutting it leaves a backup without its end.
QString databaseConDati(const QTemporaryDir& dir) {
  const QString percorso = test::creaDatabaseVuoto(dir.path(), "DATI.FDB");
  {
    // The handle lives in its own scope so that it is closed and destroyed before the name is
    // removed, and before gbak is started on the file.
    QSqlDatabase db = test::apriDatabase(percorso, "gbak_dati");
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
    // path.
    EXPECT_TRUE(EseguiControllato(db, "CREATE TABLE T (ID INTEGER, S VARCHAR(200))"));
    // Untouched text: the block's own variables are no placeholders.
    EXPECT_TRUE(EseguiControllato(
        db, "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 20000) DO BEGIN "
            "INSERT INTO T VALUES (:I, LPAD('x', 150, 'y')); I = I + 1; END END"));
    db.close();
  }
  QSqlDatabase::removeDatabase("gbak_dati");
  return percorso;
}

// A stand-in for gbak that writes `testo` and then waits.
QString programmaFinto(const QTemporaryDir& dir, const QByteArray& testo) {
  const QString percorso = dir.filePath("gbak-finto");
  QFile f(percorso);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  // The text becomes the format of the shell's printf, which turns a written \n into a line break,
  // so it must hold no single quote and no stray percent sign. With exec, sleep takes the place of
  // the shell: ending the process ends the wait too, and no child is left holding the output open.
  f.write("#!/bin/sh\nprintf '" + testo + "'\nexec sleep 60\n");
  f.close();
  // Done after closing, since Linux refuses to run a file that is still open for writing.
  f.setPermissions(f.permissions() | QFile::ExeOwner);
  return percorso;
}

TEST(Gbak, CopiaERipristino) {
  QTemporaryDir dir;
  const QString db = databaseConDati(dir);
  const QString copia = dir.filePath("DATI.gbak");
  const EsitoGbak b = EseguiGbak(richiesta({"-b", db, copia}));
  ASSERT_TRUE(b.ok) << b.errore.toStdString();
  const QString ripristino = dir.filePath("RIPRISTINO.FDB");
  const EsitoGbak r = EseguiGbak(richiesta({"-c", copia, ripristino}));
  ASSERT_TRUE(r.ok) << r.errore.toStdString();
  {
    QSqlDatabase c = test::apriDatabase(ripristino, "gbak_ripristino");
    {
      // Its transaction ends before the detach, or the attachment outlives the test.
      QSqlQuery q(c);
      ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM T") && q.next());
      EXPECT_EQ(q.value(0).toInt(), 20000);
    }
    c.close();
  }
  QSqlDatabase::removeDatabase("gbak_ripristino");
}

TEST(Gbak, CopiaTroncataFinisceSubitoConIlSuoMotivo) {
  QTemporaryDir dir;
  const QString copia = dir.filePath("DATI.gbak");
  ASSERT_TRUE(EseguiGbak(richiesta({"-b", databaseConDati(dir), copia})).ok);
  QFile f(copia);
  // ReadWrite keeps the contents; opening with WriteOnly alone would empty the file before the
  // cut.
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // The first third keeps a valid beginning, so the restore starts normally and runs out of data
  // midway.
  ASSERT_TRUE(f.resize(f.size() / 3));
  f.close();
  QElapsedTimer tempo;
  tempo.start();
  const EsitoGbak r = EseguiGbak(richiesta({"-c", copia, dir.filePath("RIPRISTINO.FDB")}));
  // A generous bound: it tells a restore that ends by itself from one left waiting for input, and
  // does not measure speed.
  EXPECT_LT(tempo.elapsed(), 30000);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.motivo, EsitoGbak::Motivo::FileIncompleto);
  EXPECT_TRUE(r.errore.startsWith("Il file di backup è incompleto o illeggibile.")) << r.errore.toStdString();
}

struct CasoFinto {
  const char* nome;
  QByteArray testo;
  int silenzioMs;
  EsitoGbak::Motivo atteso;
};
void PrintTo(const CasoFinto& c, std::ostream* os) { *os << c.nome; }
class GbakFinto : public ::testing::TestWithParam<CasoFinto> {};

TEST_P(GbakFinto, NonAttendeSenzaFine) {
  QTemporaryDir dir;
  // Neither file exists, which does not matter because the script ignores its arguments.
  RichiestaGbak r = richiesta({"-c", dir.filePath("x.gbak"), dir.filePath("x.fdb")});
  r.programma = programmaFinto(dir, GetParam().testo);
  r.silenzioMassimoMs = GetParam().silenzioMs;
  QElapsedTimer tempo;
  tempo.start();
  const EsitoGbak e = EseguiGbak(r);
  // The script sleeps for 60 seconds, so ending within 10 means that the call stopped it. In the
  // first case the silence limit is 60 seconds as well, so only recognising the question in the
  // output can end it in time; in the second the limit of 500 ms runs out and the reason is
  // Scaduto.
  EXPECT_LT(tempo.elapsed(), 10000);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.motivo, GetParam().atteso);
  EXPECT_FALSE(e.errore.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Casi, GbakFinto,
    ::testing::Values(
        CasoFinto{"ChiedeIlVolumeSeguente",
                  "Done with volume #1, \"x.gbak\"\\n\\tPress return to reopen that file, or type a "
                  "new\\n\\tname followed by return to open a different file.  Name: ",
                  60000, EsitoGbak::Motivo::FileIncompleto},
        CasoFinto{"TaceTroppo", "gbak:restoring domain X\\n", 500, EsitoGbak::Motivo::Scaduto}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Gbak, ProgrammaMancante) {
  QTemporaryDir dir;
  RichiestaGbak r = richiesta({"-b", "x", "y"});
  // A path inside a fresh temporary directory is sure not to exist.
  r.programma = dir.filePath("gbak-inesistente");
  const EsitoGbak e = EseguiGbak(r);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.motivo, EsitoGbak::Motivo::ProgrammaAssente);
}

}  // namespace
}  // namespace orv
